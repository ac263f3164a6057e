// The sprite blitter: copies a decoded PngImage, or a rectangle of it, into
// the canvas back buffer, converting each pixel to the packed format. The
// clip is worked out once per blit; the rows are then converted in tight
// loops.
#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "display/canvas.h"
#include "display/pngimage.h"

namespace {

// Blend of an 8-bit component over the background, divided by 255 and
// rounded to nearest, exact for every input.
inline unsigned char blend(unsigned int alpha, unsigned int c, unsigned int background)
{
    unsigned int t = alpha * c + (255 - alpha) * background + 128;
    return static_cast<unsigned char>((t + (t >> 8)) >> 8);
}

// Packs one R, G, B source pixel held in the low 24 bits of `rgb`
// (R lowest) into the low 18 bits of the result, byte 0 first.
inline uint32_t packWord(uint32_t rgb)
{
    return ((rgb >> 18) & 0x3F) | ((rgb >> 4) & 0xFC0) | ((rgb << 10) & 0x3F000);
}

void convertRgbRow(unsigned char* dst, const unsigned char* src, int count)
{
    // Four pixels (12 bytes) at a time as three 32-bit words in, three out,
    // on little-endian hosts; memcpy keeps the unaligned accesses well
    // defined and compiles to plain loads and stores.
    int i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; i + 4 <= count; i += 4, src += 12, dst += 12) {
        uint32_t w[3];
        memcpy(w, src, 12);
        uint32_t p0 = packWord(w[0]);
        uint32_t p1 = packWord((w[0] >> 24) | (w[1] << 8));
        uint32_t p2 = packWord((w[1] >> 16) | (w[2] << 16));
        uint32_t p3 = packWord(w[2] >> 8);
        uint32_t out[3] = {p0 | (p1 << 24), (p1 >> 8) | (p2 << 16), (p2 >> 16) | (p3 << 8)};
        memcpy(dst, out, 12);
    }
#endif
    for (; i < count; ++i, src += 3, dst += 3)
        Canvas::pack(dst, src[0], src[1], src[2]);
}

}  // namespace

void Canvas::convertRow(unsigned char* dst, const unsigned char* src, int count, int channels,
                        unsigned char bgRed, unsigned char bgGreen, unsigned char bgBlue)
{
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

void Canvas::drawImage(PngImage* image, unsigned short x, unsigned short y,
                       unsigned char red, unsigned char green, unsigned char blue)
{
    unsigned char* pixels = image->getImage();
    if (x >= WIDTH || y >= HEIGHT || !pixels)
        return;
    unsigned int columns = std::min<unsigned int>(image->getWidth(), WIDTH - x);
    unsigned int rows = std::min<unsigned int>(image->getHeight(), HEIGHT - y);
    blit(image, pixels, 0, 0, columns, rows, x, y, red, green, blue);
}

void Canvas::drawImage(PngImage* image, unsigned short srcX, unsigned short srcY,
                       unsigned short width, unsigned short height,
                       unsigned short dstX, unsigned short dstY,
                       unsigned char red, unsigned char green, unsigned char blue)
{
    unsigned char* pixels = image->getImage();
    unsigned int sheetWidth = image->getWidth();
    unsigned int sheetHeight = image->getHeight();
    if (dstX >= WIDTH || dstY >= HEIGHT || width == 0 || height == 0 ||
        srcX >= sheetWidth || srcY >= sheetHeight || !pixels)
        return;
    // The screen clip and the sheet clip, in unsigned arithmetic wide enough
    // that a source origin near 65535 cannot wrap.
    unsigned int columns = std::min({unsigned(width), WIDTH - unsigned(dstX), sheetWidth - srcX});
    unsigned int rows = std::min({unsigned(height), HEIGHT - unsigned(dstY), sheetHeight - srcY});
    blit(image, pixels, srcX, srcY, columns, rows, dstX, dstY, red, green, blue);
}

// Copies an already clipped rectangle.
void Canvas::blit(PngImage* image, unsigned char* pixels, unsigned int srcX, unsigned int srcY,
                  unsigned int columns, unsigned int rows, unsigned int dstX, unsigned int dstY,
                  unsigned char red, unsigned char green, unsigned char blue)
{
    const size_t rowBytes = image->getRowBytes();
    const int channels = image->getChannels();
    const unsigned char* src = pixels + srcY * rowBytes + size_t(srcX) * channels;
    unsigned char* dst = buffer + dstY * ROW_BYTES + dstX * BYTES_PER_PIXEL;
    for (unsigned int r = 0; r < rows; ++r, src += rowBytes, dst += ROW_BYTES)
        convertRow(dst, src, static_cast<int>(columns), channels, red, green, blue);
}
