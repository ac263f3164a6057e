// The stand-in daemon's bindata store (cover art): bytes kept by the MD5 of their
// content, as the daemon names them. Part of DaemonState (see state.h).
#include <array>
#include <cmath>
#include <cstdint>

#include "tools/xmms2d-standin/state.h"

namespace {

// Rotates the 32-bit word left by n bits; every shift in kShift lies between 4 and 23, so neither
// shift here reaches 32.
uint32_t rotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

// Computes the MD5 digest of data and returns it as 32 lower-case hex digits, the form addBindata
// uses as the name of stored bytes. The message is padded, then folded 64 bytes at a time into
// four state words.
std::string md5Hex(const std::string& data) {
    static const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                   5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                   4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                   6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    // The 64 additive constants are computed once, on the first call, from the sine of 1 through
    // 64 scaled by 2^32.
    static const auto kTable = [] {
        std::array<uint32_t, 64> table{};
        for (int i = 0; i < 64; ++i)
            table[i] = static_cast<uint32_t>(std::fabs(std::sin(i + 1.0)) * 4294967296.0);
        return table;
    }();
    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::string message = data;
    // Padding is one 0x80 byte, then zeros until the length is 8 short of a multiple of 64, then
    // the bit length in 8 little-endian bytes. For example, 3 bytes of data pad to 56 and end at
    // 64, one chunk; 56 bytes of data already reach 57 with the 0x80 byte, so they pad to 120 and
    // end at 128, two chunks.
    message += static_cast<char>(0x80);
    while (message.size() % 64 != 56) message += '\0';
    const uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
    for (int i = 0; i < 8; ++i) message += static_cast<char>(bits >> (8 * i));
    for (size_t chunk = 0; chunk < message.size(); chunk += 64) {
        uint32_t word[16];
        // Each chunk is read as 16 little-endian words: with b running from 3 down to 0, the first
        // byte of each four lands in the low bits.
        for (int i = 0; i < 16; ++i) {
            word[i] = 0;
            for (int b = 3; b >= 0; --b)
                word[i] = (word[i] << 8) | static_cast<unsigned char>(message[chunk + 4 * i + b]);
        }
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        // Four rounds of 16 steps, each round with its own mixing function f and its own order g
        // in which the words are taken.
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            f += a + kTable[i] + word[g];
            a = d;
            d = c;
            c = b;
            b += rotateLeft(f, kShift[i]);
        }
        // The chunk's result is added onto the state, wrapping modulo 2^32.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
    }
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The digest is the four state words in order, each written low byte first, two hex digits per
    // byte.
    for (uint32_t part : state)
        for (int i = 0; i < 4; ++i) {
            const unsigned byte = (part >> (8 * i)) & 0xff;
            hex += digits[byte >> 4];
            hex += digits[byte & 15];
        }
    return hex;
}

// Stores bytes under their own digest and returns that name; storing equal bytes twice leaves one
// entry.
std::string DaemonState::addBindata(const std::string& bytes) {
    std::string hash = md5Hex(bytes);
    bindata_[hash] = bytes;  // the same bytes again: the same name
    return hash;
}

// Returns a pointer to the stored bytes rather than a copy, or nullptr when no entry has that
// name.
const std::string* DaemonState::bindata(const std::string& hash) const {
    auto found = bindata_.find(hash);
    return found == bindata_.end() ? nullptr : &found->second;
}

// True only when an entry of that name existed and was erased.
bool DaemonState::removeBindata(const std::string& hash) { return bindata_.erase(hash) > 0; }

// The names come out in the store's own iteration order.
std::vector<std::string> DaemonState::bindataNames() const {
    std::vector<std::string> names;
    for (const auto& stored : bindata_) names.push_back(stored.first);
    return names;
}
