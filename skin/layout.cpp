// The two layouts' sprite tables and the choice between them; see layout.h.
#include "skin/layout.h"

#include <string>

#include "display/fboutput.h"

namespace {

// One row per group of MainGeometry's fields, in their order.
// clang-format off

// The phone's 240-pixel main window, cut from the converted sheets.
constexpr MainGeometry kPhone = {
    false,                                // classicSheets
    27, 240, 15,                          // title bar
    0,                                    // MAIN whole
    31, 26, {10, 22, 41, 53}, 62,         // time
    20, 28,                               // play state
    102,                                  // length
    142, 26, 17,                          // title text
    105, 151, 43,                         // rates
    0, 0, 0, 176, 204, 41,                // mono, stereo: halves of the sheet
    16, 72, 212, 10, 30, 212, 242,        // seek bar
    70, 59, 68, 10, 2,                    // volume
    14, 10, 59, 422, 0, 14, 54,
    15, 88, 114, 18, 23, 22,              // transport
    89, 13, 1, 29, 45, 159, 1, 27, 205,   // shuffle, repeat
    1, 23, 62, 74, 21, 10, 186, 208, 59,  // EQ, PL
    {223, 0, 17, 13},                     // close
};

// The classic 275 x 116 window, every sprite where classic players put it,
// cut from the sheets in their classic geometry.
constexpr MainGeometry kClassic = {
    true,
    27, 275, 14,
    116,
    36, 26, {12, 24, 42, 54}, 63,
    26, 28,
    -1,
    111, 27, 31,
    111, 156, 43,
    29, 27, 29, 212, 239, 41,
    16, 72, 248, 10, 29, 248, 278,
    107, 57, 68, 13, 0,
    14, 11, 58, 422, 15, 0, 51,
    16, 88, 114, 18, 23, 23,
    89, 15, 0, 28, 47, 164, 0, 28, 210,
    0, 23, 61, 73, 23, 12, 219, 242, 58,
    {258, 0, 17, 14},
};

// clang-format on

constexpr int kMainHeight = 116;

}  // namespace

const MainGeometry& phoneGeometry() { return kPhone; }
const MainGeometry& classicGeometry() { return kClassic; }

Layout layoutForCanvas(int width, int height, int scale) {
    Layout layout;
    layout.kind = width >= kClassicFrameWidth ? Layout::Kind::Classic : Layout::Kind::Phone;
    layout.width = width;
    layout.height = height;
    layout.scale = scale;
    const int mainWidth = layout.classic() ? kClassicFrameWidth : Canvas::WIDTH;
    layout.main = {0, 0, mainWidth, kMainHeight};
    layout.panel = {0, kMainHeight, mainWidth, height > kMainHeight ? height - kMainHeight : 0};
    layout.sprites = layout.classic() ? &kClassic : &kPhone;
    return layout;
}

bool chooseLayout(int screenWidth, int screenHeight, int rotation, int maxScale, Layout& layout) {
    FramebufferLayout frame;
    frame.width = screenWidth;
    frame.height = screenHeight;
    frame.stride = screenWidth * 4;
    frame.rotation = rotation;
    std::string error;
    if (!fitFrame(frame, maxScale, error)) return false;
    layout = layoutForCanvas(frame.frameWidth, frame.frameHeight, frame.scale);
    return true;
}
