// Framebuffer canvas: the back buffer, single-pixel writes and the hand-over
// of each frame to the display output.
#include "display/canvas.h"

#include <stdio.h>
#include <string.h>

#include <utility>

#include "config/log.h"
#include "display/output.h"

Canvas::Canvas() : Canvas(openFramebufferOutput(framebufferPath())) {}

Canvas::Canvas(std::unique_ptr<DisplayOutput> output, int width, int height)
    : output(std::move(output)),
      width(width),
      height(height),
      buffer(size_t(width) * height * BYTES_PER_PIXEL) {}

Canvas::~Canvas() {
    logOut("Destroying canvas ... \n");
    output.reset();
    logOut("Destroyed canvas ... \n");
}

void Canvas::clear(unsigned char red, unsigned char green, unsigned char blue) {
    unsigned char pixel[BYTES_PER_PIXEL];
    pack(pixel, red, green, blue);
    for (size_t i = 0; i < buffer.size(); i += BYTES_PER_PIXEL)
        memcpy(buffer.data() + i, pixel, BYTES_PER_PIXEL);
}

void Canvas::setPixel(unsigned short x, unsigned short y, unsigned char red, unsigned char green,
                      unsigned char blue) {
    if (x < width && y < height)
        pack(buffer.data() + y * rowBytes() + x * BYTES_PER_PIXEL, red, green, blue);
}

void Canvas::setPixelWhite(unsigned short x, unsigned short y) {
    if (x < width && y < height) {
        unsigned char* p = buffer.data() + y * rowBytes() + x * BYTES_PER_PIXEL;
        p[0] = 0xFF;
        p[1] = 0xFF;
        p[2] = 0x03;
    }
}

void Canvas::paint() {
    // A refused frame needs no handling here: the output sends the whole
    // next one, which repairs whatever this one left behind.
    if (output) output->present(buffer.data());
}
