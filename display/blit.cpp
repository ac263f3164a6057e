// The sprite blitter: copies a decoded PngImage, or a rectangle of it, into
// the canvas back buffer, converting each pixel to the packed format. The
// clip is worked out once per blit; the rows are then converted in tight
// loops.
#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "display/canvas.h"
#include "display/pngimage.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BRELKO_X86_SIMD 1
#endif

namespace {

// Blend of an 8-bit component over the background, divided by 255 and
// rounded to nearest, exact for every input.
inline unsigned char blend(unsigned int alpha, unsigned int c, unsigned int background) {
    unsigned int t = alpha * c + (255 - alpha) * background + 128;
    return static_cast<unsigned char>((t + (t >> 8)) >> 8);
}

// Packs one R, G, B source pixel held in the low 24 bits of `rgb`
// (R lowest) into the low 18 bits of the result, byte 0 first.
inline uint32_t packWord(uint32_t rgb) {
    return ((rgb >> 18) & 0x3F) | ((rgb >> 4) & 0xFC0) | ((rgb << 10) & 0x3F000);
}

// Portable conversion, for any count; the vector version below hands it the
// pixels left at the end of a row.
void convertRgbScalar(unsigned char* dst, const unsigned char* src, int count) {
    // Four pixels (12 bytes) at a time as 32-bit words, on little-endian
    // hosts; memcpy keeps the unaligned accesses well defined and compiles
    // to plain loads and stores of the same widths.
    int i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; i + 4 <= count; i += 4, src += 12, dst += 12) {
        uint64_t in01;
        uint32_t in2;
        memcpy(&in01, src, 8);
        memcpy(&in2, src + 8, 4);
        uint32_t w0 = static_cast<uint32_t>(in01), w1 = static_cast<uint32_t>(in01 >> 32);
        uint32_t p0 = packWord(w0);
        uint32_t p1 = packWord((w0 >> 24) | (w1 << 8));
        uint32_t p2 = packWord((w1 >> 16) | (in2 << 16));
        uint32_t p3 = packWord(in2 >> 8);
        uint64_t out01 = p0 | uint64_t(p1) << 24 | uint64_t(p2) << 48;
        uint32_t out2 = (p2 >> 16) | (p3 << 8);
        memcpy(dst, &out01, 8);
        memcpy(dst + 8, &out2, 4);
    }
#endif
    for (; i < count; ++i, src += 3, dst += 3) Canvas::pack(dst, src[0], src[1], src[2]);
}

#ifdef BRELKO_X86_SIMD
// Moves each pixel's bytes into its own 32-bit lane in the order B, G, R, 0,
// and gathers the three low bytes of every lane back into 12 bytes.
#define SPREAD_BYTES 2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1
#define GATHER_BYTES 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1

__attribute__((target("avx2"))) void convertRgbAvx2(unsigned char* dst, const unsigned char* src,
                                                    int count) {
    const __m256i spread = _mm256_setr_epi8(SPREAD_BYTES, SPREAD_BYTES);
    const __m256i gather = _mm256_setr_epi8(GATHER_BYTES, GATHER_BYTES);
    const __m256i sixBits = _mm256_set1_epi8(0x3F);
    // Per lane B6 + 64 * G6 as one 16-bit sum and 16 * R6 as the other,
    // then the two summed as low + 256 * high: B6 | G6 << 6 | R6 << 12.
    const __m256i byteWeights = _mm256_set1_epi32(0x00104001);  // bytes 1, 64, 16, 0
    const __m256i wordWeights = _mm256_set1_epi32(0x01000001);  // words 1, 256
    int i = 0;
    // Eight pixels a step, four per 128-bit lane. Loads and stores move 16
    // bytes for 12, so a step needs ten pixels left: nothing outside the
    // row's clipped width is read or written.
    for (; i + 10 <= count; i += 8, src += 24, dst += 24) {
        __m256i v = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 12)), 1);
        v = _mm256_and_si256(_mm256_srli_epi16(v, 2), sixBits);  // every byte >> 2
        v = _mm256_shuffle_epi8(v, spread);
        v = _mm256_madd_epi16(_mm256_maddubs_epi16(v, byteWeights), wordWeights);
        v = _mm256_shuffle_epi8(v, gather);
        // Each lane holds 12 bytes of result and 4 of junk. Stored 16 bytes
        // at a time, low lane first: the high lane's store covers the low
        // one's junk, and the next step (or the tail) the high one's. The
        // ten pixels left keep both stores inside the row.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm256_castsi256_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 12), _mm256_extracti128_si256(v, 1));
    }
    convertRgbScalar(dst, src, count - i);
}
#endif

using RowConverter = void (*)(unsigned char*, const unsigned char*, int);

RowConverter pickRgbConverter() {
#ifdef BRELKO_X86_SIMD
    __builtin_cpu_init();  // a blit may run before the run-time's own set-up
    if (__builtin_cpu_supports("avx2")) return convertRgbAvx2;
#endif
    return convertRgbScalar;
}

void convertRgbRow(unsigned char* dst, const unsigned char* src, int count) {
    static const RowConverter convert = pickRgbConverter();
    convert(dst, src, count);
}

}  // namespace

void Canvas::convertRow(unsigned char* dst, const unsigned char* src, int count, int channels,
                        unsigned char bgRed, unsigned char bgGreen, unsigned char bgBlue) {
    if (channels == 3) {
        convertRgbRow(dst, src, count);
        return;
    }
    for (int i = 0; i < count; ++i, src += 4, dst += 3) {
        unsigned int alpha = src[3];
        if (alpha == 255)
            pack(dst, src[0], src[1], src[2]);
        else if (alpha == 0)
            pack(dst, bgRed, bgGreen, bgBlue);
        else
            pack(dst, blend(alpha, src[0], bgRed), blend(alpha, src[1], bgGreen),
                 blend(alpha, src[2], bgBlue));
    }
}

void Canvas::drawImage(PngImage* image, unsigned short x, unsigned short y, unsigned char red,
                       unsigned char green, unsigned char blue) {
    unsigned char* pixels = image->getImage();
    const unsigned int canvasWidth = unsigned(width), canvasHeight = unsigned(height);
    if (x >= canvasWidth || y >= canvasHeight || !pixels) return;
    unsigned int columns = std::min<unsigned int>(image->getWidth(), canvasWidth - x);
    unsigned int rows = std::min<unsigned int>(image->getHeight(), canvasHeight - y);
    blit(image, pixels, 0, 0, columns, rows, x, y, red, green, blue);
}

void Canvas::drawImage(PngImage* image, unsigned short srcX, unsigned short srcY,
                       unsigned short width, unsigned short height, unsigned short dstX,
                       unsigned short dstY, unsigned char red, unsigned char green,
                       unsigned char blue) {
    unsigned char* pixels = image->getImage();
    unsigned int sheetWidth = image->getWidth();
    unsigned int sheetHeight = image->getHeight();
    const unsigned int canvasWidth = unsigned(this->width), canvasHeight = unsigned(this->height);
    if (dstX >= canvasWidth || dstY >= canvasHeight || width == 0 || height == 0 ||
        srcX >= sheetWidth || srcY >= sheetHeight || !pixels)
        return;
    // The screen clip and the sheet clip, in unsigned arithmetic wide enough
    // that a source origin near 65535 cannot wrap.
    unsigned int columns =
        std::min({unsigned(width), canvasWidth - unsigned(dstX), sheetWidth - srcX});
    unsigned int rows =
        std::min({unsigned(height), canvasHeight - unsigned(dstY), sheetHeight - srcY});
    blit(image, pixels, srcX, srcY, columns, rows, dstX, dstY, red, green, blue);
}

// Copies an already clipped rectangle.
void Canvas::blit(PngImage* image, unsigned char* pixels, unsigned int srcX, unsigned int srcY,
                  unsigned int columns, unsigned int rows, unsigned int dstX, unsigned int dstY,
                  unsigned char red, unsigned char green, unsigned char blue) {
    const size_t rowBytes = image->getRowBytes();
    const int channels = image->getChannels();
    const unsigned char* src = pixels + srcY * rowBytes + size_t(srcX) * channels;
    const size_t canvasRowBytes = size_t(this->rowBytes());
    unsigned char* dst = buffer.data() + dstY * canvasRowBytes + dstX * BYTES_PER_PIXEL;
    for (unsigned int r = 0; r < rows; ++r, src += rowBytes, dst += canvasRowBytes)
        convertRow(dst, src, static_cast<int>(columns), channels, red, green, blue);
}
