// Test helpers for framebuffer formats: what a packed canvas frame should
// become in each pixel format and rotation, computed pixel by pixel from the
// colour components (independently of the converter under test), and
// reproducible varied frames.
#ifndef TESTS_DISPLAY_FBREFERENCE_H
#define TESTS_DISPLAY_FBREFERENCE_H

#include <cstdint>
#include <ostream>
#include <vector>

#include "display/canvas.h"
#include "display/pixelformat.h"

using Bytes = std::vector<unsigned char>;

// The device bytes of the packed pixel at `p`.
inline Bytes referencePixel(PixelFormat format, const unsigned char* p) {
    const unsigned r6 = (p[1] >> 4) | (p[2] & 3) << 4, g6 = (p[0] >> 6) | (p[1] & 15) << 2,
                   b6 = p[0] & 63;
    auto eight = [](unsigned six) { return static_cast<unsigned char>(six << 2 | six >> 4); };
    auto word16 = [](unsigned w) {
        return Bytes{static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8)};
    };
    switch (format) {
        case PixelFormat::Packed18:
            return Bytes(p, p + 3);
        case PixelFormat::Rgb565:
            return word16((r6 >> 1) << 11 | g6 << 5 | b6 >> 1);
        case PixelFormat::Bgr565:
            return word16((b6 >> 1) << 11 | g6 << 5 | r6 >> 1);
        case PixelFormat::Rgb888:
            return {eight(b6), eight(g6), eight(r6)};
        case PixelFormat::Bgr888:
            return {eight(r6), eight(g6), eight(b6)};
        case PixelFormat::Xrgb8888:
            return {eight(b6), eight(g6), eight(r6), 0xFF};
        case PixelFormat::Xbgr8888:
            return {eight(r6), eight(g6), eight(b6), 0xFF};
    }
    return {};
}

// The frame pixel shown at (x, y) of the frame turned by `rotation`.
inline void sourceOf(int rotation, int x, int y, int& frameX, int& frameY) {
    const int w = Canvas::WIDTH - 1, h = Canvas::HEIGHT - 1;
    const int table[4][2] = {{x, y}, {y, h - x}, {w - x, h - y}, {w - y, x}};
    frameX = table[rotation / 90][0];
    frameY = table[rotation / 90][1];
}

// The whole frame turned and converted, rows packed tight.
inline Bytes referenceFrame(PixelFormat format, int rotation, const unsigned char* frame) {
    const bool sideways = rotation % 180 != 0;
    const int width = sideways ? Canvas::HEIGHT : Canvas::WIDTH;
    const int height = sideways ? Canvas::WIDTH : Canvas::HEIGHT;
    Bytes out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int fx, fy;
            sourceOf(rotation, x, y, fx, fy);
            Bytes pixel = referencePixel(format, frame + fy * Canvas::ROW_BYTES + fx * 3);
            out.insert(out.end(), pixel.begin(), pixel.end());
        }
    return out;
}

// A canvas frame of varied pixels, different for each seed.
inline Bytes variedFrame(uint32_t seed) {
    Bytes frame(Canvas::BUFFER_SIZE);
    for (int i = 0; i < Canvas::WIDTH * Canvas::HEIGHT; ++i) {
        seed = seed * 1664525u + 1013904223u;
        Canvas::pack(&frame[size_t(i) * 3], seed >> 24, seed >> 16, seed >> 8);
    }
    return frame;
}

// Names a format in test listings (instead of a dump of its bytes).
inline void PrintTo(PixelFormat format, std::ostream* os) { *os << pixelFormatName(format); }

#endif
