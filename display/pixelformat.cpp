// Pixel formats: names, sizes and the conversions; see pixelformat.h.
#include "display/pixelformat.h"

#include <cstdint>
#include <cstring>

const PixelFormat ALL_PIXEL_FORMATS[7] = {
    PixelFormat::Packed18, PixelFormat::Rgb565,   PixelFormat::Bgr565,   PixelFormat::Rgb888,
    PixelFormat::Bgr888,   PixelFormat::Xrgb8888, PixelFormat::Xbgr8888,
};

namespace {

// Names and sizes in the order of the enumeration.
const struct {
    const char* name;
    int bytes;
} FORMATS[] = {
    {"packed18", 3}, {"rgb565", 2},   {"bgr565", 2},   {"rgb888", 3},
    {"bgr888", 3},   {"xrgb8888", 4}, {"xbgr8888", 4},
};

uint32_t load(const unsigned char* p, int bytes) {
    uint32_t word = 0;
    for (int i = bytes - 1; i >= 0; --i) word = word << 8 | p[i];
    return word;
}

template <int Bytes>
void store(unsigned char* p, uint32_t word) {
    for (int i = 0; i < Bytes; ++i) p[i] = static_cast<unsigned char>(word >> (8 * i));
}

// The formats' words, from the 18-bit packed value (red in bits 12-17, green
// 6-11, blue 0-5). Components move as whole bit fields, so a pixel costs a
// handful of shifts and masks; bits above 17 never reach the result, so the
// value may carry the next pixel's bytes there. W is uint32_t or a vector of
// them, computing several pixels at once.
struct Rgb565 {
    static const int bytes = 2;
    template <class W>
    static W word(W v) {
        return ((v >> 2) & 0xF800) | ((v >> 1) & 0x07FF);
    }
};
struct Bgr565 {
    static const int bytes = 2;
    template <class W>
    static W word(W v) {
        return ((v & 0x3E) << 10) | ((v >> 1) & 0x07E0) | ((v >> 13) & 0x1F);
    }
};
// Six-bit fields placed at the top of their bytes gain their two top bits
// again at the bottom: x << 2 | x >> 4 for all three at once.
template <class W>
W widen(W spread) {
    return spread | ((spread >> 6) & 0x030303);
}
template <unsigned Filler>
struct Rgb {
    static const int bytes = Filler ? 4 : 3;
    template <class W>
    static W word(W v) {
        return widen(((v & 0x3F000) << 6) | ((v & 0xFC0) << 4) | ((v & 0x3F) << 2)) | Filler;
    }
};
template <unsigned Filler>
struct Bgr {
    static const int bytes = Filler ? 4 : 3;
    template <class W>
    static W word(W v) {
        return widen(((v & 0x3F000) >> 10) | ((v & 0xFC0) << 4) | ((v & 0x3F) << 18)) | Filler;
    }
};

template <class Format>
void convertScalar(const unsigned char* in, int count, unsigned char* out) {
    for (int i = 0; i < count; ++i, in += 3, out += Format::bytes)
        store<Format::bytes>(out, Format::word(uint32_t(in[0] | in[1] << 8 | in[2] << 16)));
}

// Four pixels at a time in the lanes of a 16-byte vector: one byte shuffle
// spreads four 3-byte pixels over four 32-bit lanes, the format's word is
// computed in every lane at once, and a second shuffle packs the lanes'
// low bytes. Vector extensions become SSSE3 on x86 (chosen at run time) and
// NEON on little-endian ARM; elsewhere the scalar loop does it all.
#if defined(__x86_64__) || defined(__i386__)
#define VECTOR_CODE __attribute__((target("ssse3")))
const char* const VECTOR_UNIT = "ssse3";
bool vectorsUsable() {
    static const bool usable = __builtin_cpu_supports("ssse3");
    return usable;
}
#elif (defined(__aarch64__) || defined(__ARM_NEON)) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define VECTOR_CODE
const char* const VECTOR_UNIT = "neon";
bool vectorsUsable() { return true; }
#endif

#ifdef VECTOR_CODE
typedef unsigned char Bytes16 __attribute__((vector_size(16)));
typedef uint32_t Words4 __attribute__((vector_size(16)));

template <class Format>
VECTOR_CODE void convertVector(const unsigned char* in, int count, unsigned char* out) {
    int i = 0;
    // Each step reads 16 bytes for its 12, so it stops two pixels early.
    for (; i + 6 <= count; i += 4, in += 12, out += 4 * Format::bytes) {
        Bytes16 bytes;
        std::memcpy(&bytes, in, sizeof bytes);
        Words4 words = Format::word(reinterpret_cast<Words4>(__builtin_shufflevector(
            bytes, bytes, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1)));
        Bytes16 packed = reinterpret_cast<Bytes16>(words);
        if (Format::bytes == 2)
            packed = __builtin_shufflevector(packed, packed, 0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1,
                                             -1, -1, -1, -1, -1);
        else if (Format::bytes == 3)
            packed = __builtin_shufflevector(packed, packed, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14,
                                             -1, -1, -1, -1);
        std::memcpy(out, &packed, 4 * Format::bytes);
    }
    convertScalar<Format>(in, count - i, out);
}
#endif

template <class Format>
void convertAll(const unsigned char* in, int count, unsigned char* out) {
#ifdef VECTOR_CODE
    if (vectorsUsable()) return convertVector<Format>(in, count, out);
#endif
    convertScalar<Format>(in, count, out);
}

unsigned char widen6(uint32_t six) { return static_cast<unsigned char>((six << 2) | (six >> 4)); }
unsigned char widen5(uint32_t five) {
    return static_cast<unsigned char>((five << 3) | (five >> 2));
}

}  // namespace

const char* pixelFormatName(PixelFormat format) { return FORMATS[int(format)].name; }

bool parsePixelFormat(std::string_view name, PixelFormat& format) {
    for (PixelFormat f : ALL_PIXEL_FORMATS)
        if (name == pixelFormatName(f)) {
            format = f;
            return true;
        }
    return false;
}

std::string pixelFormatNames() {
    std::string names;
    for (PixelFormat f : ALL_PIXEL_FORMATS)
        names += std::string(names.empty() ? "" : ", ") + pixelFormatName(f);
    return names;
}

int bytesPerPixel(PixelFormat format) { return FORMATS[int(format)].bytes; }

const char* pixelVectorUnit() {
#ifdef VECTOR_CODE
    if (vectorsUsable()) return VECTOR_UNIT;
#endif
    return "none";
}

void convertPixels(PixelFormat format, const unsigned char* packed, int count, unsigned char* out) {
    if (count <= 0) return;  // an empty run may come without any buffer
    switch (format) {
        case PixelFormat::Packed18:
            std::memcpy(out, packed, size_t(count) * 3);
            return;
        case PixelFormat::Rgb565:
            return convertAll<Rgb565>(packed, count, out);
        case PixelFormat::Bgr565:
            return convertAll<Bgr565>(packed, count, out);
        case PixelFormat::Rgb888:
            return convertAll<Rgb<0>>(packed, count, out);
        case PixelFormat::Bgr888:
            return convertAll<Bgr<0>>(packed, count, out);
        case PixelFormat::Xrgb8888:
            return convertAll<Rgb<0xFF000000u>>(packed, count, out);
        case PixelFormat::Xbgr8888:
            return convertAll<Bgr<0xFF000000u>>(packed, count, out);
    }
}

void decodePixel(PixelFormat format, const unsigned char* pixel, unsigned char rgb[3]) {
    const uint32_t w = load(pixel, bytesPerPixel(format));
    switch (format) {
        case PixelFormat::Packed18:
            rgb[0] = widen6((w >> 12) & 0x3F);
            rgb[1] = widen6((w >> 6) & 0x3F);
            rgb[2] = widen6(w & 0x3F);
            return;
        case PixelFormat::Rgb565:
        case PixelFormat::Bgr565: {
            const uint32_t high = widen5(w >> 11), low = widen5(w & 0x1F);
            const bool rgb565 = format == PixelFormat::Rgb565;
            rgb[0] = rgb565 ? high : low;
            rgb[1] = widen6((w >> 5) & 0x3F);
            rgb[2] = rgb565 ? low : high;
            return;
        }
        case PixelFormat::Rgb888:
        case PixelFormat::Xrgb8888:
            rgb[0] = (w >> 16) & 0xFF;
            rgb[1] = (w >> 8) & 0xFF;
            rgb[2] = w & 0xFF;
            return;
        case PixelFormat::Bgr888:
        case PixelFormat::Xbgr8888:
            rgb[0] = w & 0xFF;
            rgb[1] = (w >> 8) & 0xFF;
            rgb[2] = (w >> 16) & 0xFF;
            return;
    }
}
