// The on-screen keyboard of the search: where each key sits in the lower
// part of the panel (below the rows left for results), and which key a touch
// hits. Pure layout in the phone panel's coordinates (a panel 240 wide at
// x 0, y PlaylistView::kTop); a panel elsewhere moves it by its offset, as
// PlaylistView draws it and LowerPanel reads touches.
//
//   if (char c = keyboard::keyAt(x, y)) c == keyboard::kDelete ? erase() : type(c);
//   for (const keyboard::Key& k : keyboard::keys()) draw(k);
#pragma once

#include <string>
#include <vector>

namespace keyboard {

// The rows of results above the keyboard.
constexpr int kResultRows = 7;
constexpr int kKeyWidth = 24;
constexpr int kKeyHeight = 23;
constexpr int kKeyRows = 4;
constexpr int kWidth = 240;
constexpr char kDelete = '\b';

struct Key {
    char c;  // typed character, or kDelete
    int x, y, w, h;
    std::string label;
};

// The keys, left to right, top to bottom.
const std::vector<Key>& keys();
// The first screen row under the keyboard's top.
int top();
// The key under (x, y), or 0 for none.
char keyAt(int x, int y);

}  // namespace keyboard
