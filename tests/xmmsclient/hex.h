// Hex helpers for byte-level tests: fromHex("00 00 00 01 | ...") ignores blanks and '|'.
#pragma once

#include <cctype>
#include <string>

// Each hex digit is kept as the high nibble until its partner arrives, so any other character
// (blank, '|', a line break) can sit anywhere, even between the two digits of a byte. For example,
// "0 a" gives one byte of value 10. A trailing odd digit is dropped.
inline std::string fromHex(const std::string& text) {
    std::string out;
    int high = -1;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
        const int v =
            std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

// Writes two lowercase digits per byte with single blanks between them, e.g. byte 42 becomes "2a",
// so two encodings compared as strings show in a test failure which byte differs.
inline std::string toHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out.push_back(' ');
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}
