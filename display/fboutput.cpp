// Framebuffer output: conversion, placement and the two ways of writing; see
// fboutput.h.
#include "display/fboutput.h"

#include <errno.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

// Returns the first problem found, checked in order: rotation, frame size, rows, scale, stride
// against width, then fit. The stride check multiplies in long.
std::string FramebufferLayout::problem() const {
    if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270)
        return "rotation " + std::to_string(rotation) + " is not 0, 90, 180 or 270";
    if (frameWidth < 1 || frameHeight < 1)
        return "a frame of " + std::to_string(frameWidth) + " x " + std::to_string(frameHeight) +
               " pixels cannot be shown";
    // `rows` counts frame rows from the top, so it may be fewer than frameHeight but never more.
    if (rows < 1 || rows > frameHeight)
        return std::to_string(rows) + " rows of the frame cannot be shown";
    if (scale < 1) return "scale " + std::to_string(scale) + " is not a positive whole number";
    if (width < 0 || height < 0 || offset < 0 || long(stride) < long(width) * bytesPerPixel(format))
        return "rows of " + std::to_string(stride) + " bytes cannot hold " + std::to_string(width) +
               " pixels of " + pixelFormatName(format);
    // The placed size uses `rows`, not frameHeight, so a short screen passes with the lower rows
    // cut off.
    if (placedWidth() > width || placedHeight() > height)
        return "the frame, " + std::to_string(placedWidth()) + " x " +
               std::to_string(placedHeight()) + " pixels, does not fit on the " +
               std::to_string(width) + " x " + std::to_string(height) + " screen";
    return "";
}

// `rows` and `width` are the unturned frame's height and width. At 90 with 320 rows, frame pixel
// (0, 0) lands at (319, 0), the top right corner, as a clockwise turn puts it.
void turnPoint(int rotation, int x, int y, int& turnedX, int& turnedY, int rows, int width) {
    switch (rotation) {
        case 90:
            turnedX = rows - 1 - y;
            turnedY = x;
            return;
        case 180:
            turnedX = width - 1 - x;
            turnedY = rows - 1 - y;
            return;
        case 270:
            turnedX = y;
            turnedY = width - 1 - x;
            return;
        default:
            turnedX = x;
            turnedY = y;
    }
}

bool FramebufferLayout::toFrame(int screenX, int screenY, int& x, int& y) const {
    const int left = originX(), top = originY();
    const bool inside = screenX >= left && screenY >= top && screenX < left + placedWidth() &&
                        screenY < top + placedHeight();
    // Rounded down on both sides of the origin, so that a finger dragged off
    // the frame goes on moving in frame pixels.
    auto down = [this](int distance) {
        // With scale 2: distance 3 gives 1, -1 gives -1 rather than 0, and -3 gives -2. Each frame
        // pixel thus spans exactly `scale` screen pixels on both sides of the origin.
        return distance >= 0 ? distance / scale : -((-distance + scale - 1) / scale);
    };
    const int turnedX = down(screenX - left), turnedY = down(screenY - top);
    // turnPoint() backwards.
    switch (rotation) {
        case 90:
            x = turnedY;
            y = rows - 1 - turnedX;
            break;
        case 180:
            x = frameWidth - 1 - turnedX;
            y = rows - 1 - turnedY;
            break;
        case 270:
            x = frameWidth - 1 - turnedY;
            y = turnedX;
            break;
        default:
            x = turnedX;
            y = turnedY;
    }
    return inside;
}

void FramebufferLayout::toScreen(int x, int y, int& screenX, int& screenY) const {
    int turnedX, turnedY;
    turnPoint(rotation, x, y, turnedX, turnedY, rows, frameWidth);
    // With scale 2 and origin (40, 0), unturned frame pixel (10, 5) starts at screen pixel (60,
    // 10).
    screenX = originX() + turnedX * scale;
    screenY = originY() + turnedY * scale;
}

bool fitFrame(FramebufferLayout& layout, int maxScale, std::string& error) {
    if (layout.width < kSmallestScreen || layout.height < kSmallestScreen) {
        error = "the " + std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                " screen is smaller than the smallest supported, " +
                std::to_string(kSmallestScreen) + " x " + std::to_string(kSmallestScreen);
        return false;
    }
    // At 90 and 270 the frame's width runs down the screen, so the screen's sides swap roles.
    const bool sideways = layout.rotation % 180 != 0;
    const int across = sideways ? layout.height : layout.width;
    const int down = sideways ? layout.width : layout.height;
    // A 320 x 240 screen unturned is 320 across, at least 275, so it gets the classic frame.
    // Turned by 90 it is 240 across and gets the phone's.
    const bool classic = across >= kClassicFrameWidth;
    layout.frameWidth = classic ? kClassicFrameWidth : Canvas::WIDTH;
    // For an 800 x 480 screen unturned with maxScale 4: min(4, 800 / 275, 480 / 240) is 2, and the
    // classic frame is then 480 / 2 = 240 rows. The outer max keeps the scale at least 1.
    layout.scale =
        std::max(1, std::min({maxScale, across / layout.frameWidth, down / kSmallestScreen}));
    // The classic frame takes every row the screen has; the phone's stays 320
    // rows, of which a short screen shows the top ones.
    layout.frameHeight = classic ? down / layout.scale : Canvas::HEIGHT;
    // A 240 x 240 screen unturned gets the phone frame at scale 1: 320 rows drawn, min(320, 240) =
    // 240 shown, the top ones.
    layout.rows = std::min(layout.frameHeight, down / layout.scale);
    error = layout.problem();
    return error.empty();
}

// `converted` holds one frame row at up to 4 bytes per device pixel. The damage tracker covers the
// whole frame, including rows the screen does not show.
FramebufferOutput::FramebufferOutput(int fd, const FramebufferLayout& layout, Access access)
    : fd(fd),
      shape(layout),
      originX(layout.originX()),
      originY(layout.originY()),
      converted(size_t(layout.frameWidth) * 4),
      damage(layout.frameWidth, layout.frameHeight) {
    const size_t screenBytes = size_t(shape.height) * shape.stride;
    if (access == Map) {
        // The mapping starts at byte 0 so that it covers the panning offset; `screen` then points
        // past that offset.
        mappedBytes = size_t(shape.offset) + screenBytes;
        void* mapped = mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        // A failed mmap leaves `mapping` null, and the code below falls back to the in-memory
        // copy. Only then is `dirty` allocated, which is why markDirty() returns early when
        // mapped.
        if (mapped != MAP_FAILED) mapping = static_cast<unsigned char*>(mapped);
    }
    if (mapping) {
        screen = mapping + shape.offset;
    } else {
        copy.resize(screenBytes);
        screen = copy.data();
        dirty.assign(size_t(shape.height), Dirty{0, 0});
    }
}

FramebufferOutput::~FramebufferOutput() {
    if (mapping) munmap(mapping, mappedBytes);
    if (fd >= 0) close(fd);
}

// The background is painted before the spans so they land on top of it. `whole` starts true, and
// FrameDamage's first update returns every row, so the first present draws the whole screen.
bool FramebufferOutput::present(const unsigned char* frame) {
    const std::vector<FrameDamage::Span>& spans = damage.update(frame);
    if (whole) paintBackground();
    whole = false;
    for (const FrameDamage::Span& span : spans) place(frame, span);
    // Mapped stores need no write. After a failed flush, what reached the device is unknown, so
    // the next present repaints the background and every row.
    if (mapping || flush()) return true;
    damage.invalidate();
    whole = true;
    return false;
}

void FramebufferOutput::paintBackground() {
    const int bpp = bytesPerPixel(shape.format);
    const unsigned char packedBlack[3] = {0, 0, 0};
    unsigned char black[4];
    convertPixels(shape.format, packedBlack, 1, black);
    // Fills the first row pixel by pixel, then copies it into each later row. Stepping by stride
    // leaves any padding bytes past `width` untouched.
    for (int x = 0; x < shape.width; ++x) std::memcpy(at(x, 0), black, bpp);
    for (int y = 1; y < shape.height; ++y)
        std::memcpy(at(0, y), at(0, 0), size_t(shape.width) * bpp);
    markDirty(0, shape.height, 0, shape.width);
}

void FramebufferOutput::place(const unsigned char* frame, const FrameDamage::Span& span) {
    // On a short screen the frame's lower rows are still drawn and tracked, but never placed.
    if (span.row >= shape.rows) return;  // below the rows the screen shows
    const int bpp = bytesPerPixel(shape.format), k = shape.scale, count = span.last - span.first;
    const unsigned char* packed = frame +
                                  size_t(span.row) * shape.frameWidth * Canvas::BYTES_PER_PIXEL +
                                  span.first * Canvas::BYTES_PER_PIXEL;
    // The first pixel's place in the turned frame, the step to the next one's
    // and the last one's.
    int x, y, nextX, nextY, lastX, lastY;
    const int rows = shape.rows, columns = shape.frameWidth;
    turnPoint(shape.rotation, span.first, span.row, x, y, rows, columns);
    // Turning is linear, so pixel i of the span lands at (x + i * stepX, y + i * stepY). At 90 the
    // step is (0, 1): a frame row runs down a screen column.
    turnPoint(shape.rotation, span.first + 1, span.row, nextX, nextY, rows, columns);
    turnPoint(shape.rotation, span.last - 1, span.row, lastX, lastY, rows, columns);
    // Marks the device rectangle from the span's first to its last turned pixel, scaled and offset
    // by the origin.
    markDirty(originY + std::min(y, lastY) * k, originY + (std::max(y, lastY) + 1) * k,
              originX + std::min(x, lastX) * k, originX + (std::max(x, lastX) + 1) * k);

    // Unturned at scale 1, the span's pixels are consecutive on one device row, so they are
    // converted straight into place.
    if (shape.rotation == 0 && k == 1) {  // the common case: straight into place
        convertPixels(shape.format, packed, count, at(originX + x, originY + y));
        return;
    }
    convertPixels(shape.format, packed, count, converted.data());
    const int stepX = nextX - x, stepY = nextY - y;
    for (int i = 0; i < count; ++i) {
        const unsigned char* pixel = converted.data() + i * bpp;
        // Each converted pixel is copied into a k x k square of device pixels.
        const int left = originX + (x + i * stepX) * k, top = originY + (y + i * stepY) * k;
        for (int row = 0; row < k; ++row) {
            unsigned char* out = at(left, top + row);
            for (int column = 0; column < k; ++column, out += bpp) std::memcpy(out, pixel, bpp);
        }
    }
}

void FramebufferOutput::markDirty(int top, int bottom, int left, int right) {
    if (mapping) return;
    for (int y = top; y < bottom; ++y) {
        Dirty& d = dirty[size_t(y)];
        // Each row keeps one interval. A clean row takes the new one; a dirty row widens to cover
        // both.
        if (d.left == d.right) {
            d = {left, right};
        } else {
            d.left = std::min(d.left, left);
            d.right = std::max(d.right, right);
        }
    }
}

bool FramebufferOutput::flush() {
    // A run of consecutive dirty rows goes out in one write, from its first
    // row's first dirty pixel to its last row's last: the clean bytes between
    // are in the copy too, and one call beats one per row.
    const int bpp = bytesPerPixel(shape.format);
    bool ok = true;
    for (int y = 0; y < shape.height;) {
        if (dirty[size_t(y)].left == dirty[size_t(y)].right) {
            ++y;
            continue;
        }
        int end = y;
        while (end + 1 < shape.height &&
               dirty[size_t(end) + 1].left != dirty[size_t(end) + 1].right)
            ++end;
        // Byte positions within the visible screen; adding shape.offset gives the file position.
        const long first = long(y) * shape.stride + long(dirty[size_t(y)].left) * bpp;
        const long last = long(end) * shape.stride + long(dirty[size_t(end)].right) * bpp;
        for (long done = first; ok && done < last;) {
            // Partial writes continue from where they stopped, and EINTR retries. Zero or any
            // other error ends this run and skips the runs after it.
            ssize_t n = pwrite(fd, copy.data() + done, size_t(last - done), shape.offset + done);
            if (n > 0) {
                done += n;
            } else if (n == 0 || errno != EINTR) {
                ok = false;
            }
        }
        // Marks are cleared even when the write failed, because present() then repaints
        // everything.
        for (; y <= end; ++y) dirty[size_t(y)] = {0, 0};
    }
    return ok;
}
