// Row-by-row comparison of a frame with the one before; see damage.h.
#include "display/damage.h"

#include <cstring>

#include "display/canvas.h"

FrameDamage::FrameDamage(int width, int height)
    : width(width), height(height), previous(size_t(width) * height * Canvas::BYTES_PER_PIXEL) {}

// Refills `spans` on every call, so the returned reference holds only until the next update. Until
// a frame is known, each row is one whole span.
const std::vector<FrameDamage::Span>& FrameDamage::update(const unsigned char* frame) {
    const int bpp = Canvas::BYTES_PER_PIXEL;
    const size_t rowBytes = size_t(width) * bpp;
    spans.clear();
    for (int row = 0; row < height; row++) {
        const unsigned char* now = frame + row * rowBytes;
        const unsigned char* before = previous.data() + row * rowBytes;
        if (!known) {
            spans.push_back({row, 0, width});
            continue;
        }
        if (std::memcmp(now, before, rowBytes) == 0) continue;
        // Both scans below end because the whole-row memcmp already found a difference. `first`
        // stops at the leftmost differing pixel and `last` one past the rightmost: if only pixels
        // 3 and 7 differ, the span is 3 to 8.
        int first = 0;
        while (std::memcmp(now + first * bpp, before + first * bpp, bpp) == 0) first++;
        int last = width;
        while (std::memcmp(now + (last - 1) * bpp, before + (last - 1) * bpp, bpp) == 0) last--;
        spans.push_back({row, first, last});
    }
    // Copied only after the comparison, so the next call compares against this frame.
    std::memcpy(previous.data(), frame, previous.size());
    known = true;
    return spans;
}
