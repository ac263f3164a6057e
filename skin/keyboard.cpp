// The search keyboard's layout; see keyboard.h.
#include "skin/keyboard.h"

#include "skin/playlistview.h"

namespace keyboard {

namespace {

std::vector<Key> layout() {
    static const char* const rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    std::vector<Key> out;
    const int left = 0;
    // The rows hold 10, 10, 9 and 7 keys, each 24 wide.
    for (int r = 0; r < kKeyRows; ++r) {
        const int y = top() + r * kKeyHeight;
        int x = left;
        for (const char* c = rows[r]; *c; ++c, x += kKeyWidth)
            out.push_back({*c, x, y, kKeyWidth, kKeyHeight, std::string(1, *c)});
        // Row 2 ends at x 216, so Del fills the last 24 columns; row 3 ends at 168, so Space is 72
        // wide.
        if (r == 2) out.push_back({kDelete, x, y, left + kWidth - x, kKeyHeight, "Del"});
        if (r == 3) out.push_back({' ', x, y, left + kWidth - x, kKeyHeight, "Space"});
    }
    return out;
}

}  // namespace

int top() { return PlaylistView::kFirstRowTop + kResultRows * PlaylistView::kRowHeight; }

const std::vector<Key>& keys() {
    // The layout is built once, on the first call, and every later call returns the same vector.
    static const std::vector<Key> all = layout();
    return all;
}

char keyAt(int x, int y) {
    for (const Key& k : keys())
        if (x >= k.x && x < k.x + k.w && y >= k.y && y < k.y + k.h) return k.c;
    return 0;
}

}  // namespace keyboard
