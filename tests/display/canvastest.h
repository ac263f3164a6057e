// Test helpers around a Canvas: construction without its start-up lines on
// the test output, and reading back packed pixels.
#ifndef TESTS_DISPLAY_CANVASTEST_H
#define TESTS_DISPLAY_CANVASTEST_H

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "config/log.h"
#include "display/canvas.h"

inline std::unique_ptr<Canvas> quietCanvas() {
    LogCapture quiet;
    return std::make_unique<Canvas>();
}

using Pixel = std::vector<unsigned char>;

inline Pixel pixelAt(const Canvas& canvas, int x, int y) {
    const unsigned char* p =
        canvas.getBuffer() + y * Canvas::ROW_BYTES + x * Canvas::BYTES_PER_PIXEL;
    return Pixel(p, p + 3);
}

inline Pixel packed(unsigned char red, unsigned char green, unsigned char blue) {
    Pixel p(3);
    Canvas::pack(p.data(), red, green, blue);
    return p;
}

#endif
