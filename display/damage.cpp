// Row-by-row comparison of a frame with the one before; see damage.h.
#include "display/damage.h"

#include <cstring>

#include "display/canvas.h"

FrameDamage::FrameDamage() : previous(Canvas::BUFFER_SIZE) {}

const std::vector<FrameDamage::Span>& FrameDamage::update(const unsigned char* frame) {
    const int bpp = Canvas::BYTES_PER_PIXEL;
    spans.clear();
    for (int row = 0; row < Canvas::HEIGHT; row++) {
        const unsigned char* now = frame + row * Canvas::ROW_BYTES;
        const unsigned char* before = previous.data() + row * Canvas::ROW_BYTES;
        if (!known) {
            spans.push_back({row, 0, Canvas::WIDTH});
            continue;
        }
        if (std::memcmp(now, before, Canvas::ROW_BYTES) == 0) continue;
        int first = 0;
        while (std::memcmp(now + first * bpp, before + first * bpp, bpp) == 0) first++;
        int last = Canvas::WIDTH;
        while (std::memcmp(now + (last - 1) * bpp, before + (last - 1) * bpp, bpp) == 0) last--;
        spans.push_back({row, first, last});
    }
    std::memcpy(previous.data(), frame, Canvas::BUFFER_SIZE);
    known = true;
    return spans;
}
