// Touches follow the picture: on every screen size, rotation and scale, a
// touch on the middle of a transport button as drawn on the screen (where the
// screen's layout puts it: the phone's or, from 275 columns on, the classic
// window's), mapped back through the frame's placement
// (FramebufferLayout::toFrame, the one mapping every touch takes), presses
// and releases that button.
#include <gtest/gtest.h>

#include <string>

#include "display/fboutput.h"
#include "skin/hittest.h"
#include "skin/layout.h"

namespace {

struct Screen {
    int width, height;
};

// Portrait and landscape phone-sized screens, plus two wider landscape ones.
const Screen kScreens[] = {{240, 320}, {320, 240}, {480, 320}, {800, 480}};

std::string describe(const FramebufferLayout& layout) {
    return std::to_string(layout.width) + "x" + std::to_string(layout.height) + " turned " +
           std::to_string(layout.rotation) + " scale " + std::to_string(layout.scale);
}

// Uses 4 bytes a pixel for Xrgb8888. EXPECT rather than ASSERT, because ASSERT only works in
// functions that return void.
FramebufferLayout placed(const Screen& screen, int rotation, int maxScale) {
    FramebufferLayout layout;
    layout.width = screen.width;
    layout.height = screen.height;
    layout.stride = screen.width * 4;
    layout.format = PixelFormat::Xrgb8888;
    layout.rotation = rotation;
    std::string error;
    EXPECT_TRUE(fitFrame(layout, maxScale, error)) << error;
    return layout;
}

TEST(PlacedTouch, TheMiddleOfEachTransportButtonWorksItOnEveryScreen) {
    // The five transport buttons in order from left to right, buttonPitch apart.
    const TouchAction::Kind strip[] = {TouchAction::Previous, TouchAction::Play, TouchAction::Pause,
                                       TouchAction::Stop, TouchAction::Next};
    for (const Screen& screen : kScreens)
        for (int rotation : {0, 90, 180, 270})
            for (int maxScale : {1, 2, 3}) {
                const FramebufferLayout layout = placed(screen, rotation, maxScale);
                SCOPED_TRACE(describe(layout));
                const Layout drawn = layoutForCanvas(layout.frameWidth, layout.frameHeight);
                // A turn of 90 or 270 swaps the sides: 320 x 240 turned 90 is 240 across and gets
                // the phone layout.
                const int across = rotation % 180 ? screen.height : screen.width;
                EXPECT_EQ(drawn.classic(), across >= 275);
                const MainGeometry& g = *drawn.sprites;
                for (int button = 0; button < 5; ++button) {
                    // The middle of the button's middle pixel as drawn.
                    const int x = g.transportX + button * g.buttonPitch + g.buttonPitch / 2;
                    const int y = g.transportY + g.transportHeight / 2;
                    int screenX, screenY;
                    layout.toScreen(x, y, screenX, screenY);
                    // toScreen gives the top-left of the frame pixel's scale x scale block; adding
                    // scale / 2 lands inside it, one pixel in at scale 2.
                    screenX += layout.scale / 2;
                    screenY += layout.scale / 2;
                    int frameX = -1, frameY = -1;
                    ASSERT_TRUE(layout.toFrame(screenX, screenY, frameX, frameY));
                    MainState state;
                    // A new state for each button, and the release is given the state the press
                    // returned, so the two hits must be chained.
                    const Hit pressed =
                        hittest::controlPressed(state, unsigned(frameX), unsigned(frameY), g);
                    EXPECT_TRUE(pressed.taken) << "button " << button;
                    const Hit released = hittest::controlReleased(pressed.state, unsigned(frameX),
                                                                  unsigned(frameY), g);
                    EXPECT_EQ(released.action.kind, strip[button]) << "button " << button;
                }
            }
}

TEST(PlacedTouch, EveryScreenPixelOfTheFrameMapsBackToItsPixelAndNothingElseDoes) {
    for (const Screen& screen : kScreens)
        for (int rotation : {0, 90, 180, 270})
            for (int maxScale : {1, 2}) {
                const FramebufferLayout layout = placed(screen, rotation, maxScale);
                SCOPED_TRACE(describe(layout));
                int onFrame = 0, wrong = 0;
                for (int sy = 0; sy < screen.height; ++sy)
                    for (int sx = 0; sx < screen.width; ++sx) {
                        int x, y;
                        // Screen pixels outside the placed frame, such as side borders or rows
                        // that are not shown, are skipped.
                        if (!layout.toFrame(sx, sy, x, y)) continue;
                        ++onFrame;
                        int left, top;
                        layout.toScreen(x, y, left, top);
                        // The pixel must lie inside the scale x scale block of the frame pixel it
                        // maps to.
                        if (sx < left || sx >= left + layout.scale || sy < top ||
                            sy >= top + layout.scale)
                            ++wrong;
                    }
                EXPECT_EQ(wrong, 0);
                // Each frame pixel that is shown covers scale x scale screen pixels, and only rows
                // rows are shown. 800 x 480 unturned at scale 1 gives 275 x 480.
                EXPECT_EQ(onFrame, layout.frameWidth * layout.rows * layout.scale * layout.scale);
                // Just off each edge: beyond the frame, as a drag goes on.
                const int left = layout.originX(), top = layout.originY();
                const int right = left + layout.placedWidth(), bottom = top + layout.placedHeight();
                // One pixel beyond the left, right, top and bottom edges of the placed frame.
                const int offEdges[4][2] = {
                    {left - 1, top}, {right, top}, {left, top - 1}, {left, bottom}};
                for (const auto& p : offEdges) {
                    int x, y;
                    EXPECT_FALSE(layout.toFrame(p[0], p[1], x, y)) << p[0] << "," << p[1];
                    // Even when refused, toFrame must write coordinates, and they must lie outside
                    // the frame, so a drag past the edge reads as outside.
                    EXPECT_TRUE(x < 0 || x >= layout.frameWidth || y < 0 || y >= layout.rows)
                        << p[0] << "," << p[1] << " -> " << x << "," << y;
                }
            }
}

// The frame is the phone's 240 x 320 on screens under 275 columns (once
// turned), of which a short screen shows the top rows; from 275 columns on it
// is the classic window's 275 columns, as tall as the screen at the scale.
TEST(PlacedTouch, ScaleAndRowsFollowTheScreen) {
    // The origin is the frame's top-left on the screen as it stands. 800 x 480 at a limit of 3
    // places 275 columns at scale 2, so (800 - 550) / 2 = 125. 480 x 272 turned 90 places the
    // phone's 240 x 320 at (480 - 320) / 2 = 80 and (272 - 240) / 2 = 16.
    const struct {
        Screen screen;
        int rotation, maxScale;
        int frameWidth, scale, rows, originX, originY;
    } cases[] = {
        {{240, 320}, 0, 4, 240, 1, 320, 0, 0},    {{320, 240}, 0, 1, 275, 1, 240, 22, 0},
        {{320, 240}, 90, 1, 240, 1, 320, 0, 0},   {{480, 320}, 0, 2, 275, 1, 320, 102, 0},
        {{480, 320}, 270, 2, 275, 1, 480, 0, 22}, {{800, 480}, 0, 1, 275, 1, 480, 262, 0},
        {{800, 480}, 0, 3, 275, 2, 240, 125, 0},  {{800, 480}, 90, 3, 275, 1, 800, 0, 102},
        {{480, 272}, 90, 2, 240, 1, 320, 80, 16}, {{720, 1280}, 0, 4, 275, 2, 640, 85, 0},
    };
    for (const auto& c : cases) {
        const FramebufferLayout layout = placed(c.screen, c.rotation, c.maxScale);
        SCOPED_TRACE(describe(layout));
        EXPECT_EQ(layout.frameWidth, c.frameWidth);
        // A phone frame is always 320 rows high, even when fewer are shown; a classic frame is
        // exactly as high as its rows.
        EXPECT_EQ(layout.frameHeight, c.frameWidth == 240 ? 320 : c.rows);
        EXPECT_EQ(layout.scale, c.scale);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_EQ(layout.originX(), c.originX);
        EXPECT_EQ(layout.originY(), c.originY);
    }
}

TEST(PlacedTouch, AScreenUnder240PixelsEitherWayIsRefused) {
    for (const Screen screen : {Screen{239, 320}, Screen{320, 200}}) {
        FramebufferLayout layout;
        layout.width = screen.width;
        layout.height = screen.height;
        // Only the size is set; the screen is refused before the format matters, and the error
        // text is checked word for word.
        layout.stride = screen.width * 3;
        std::string error;
        EXPECT_FALSE(fitFrame(layout, 1, error));
        EXPECT_EQ(error, "the " + std::to_string(screen.width) + " x " +
                             std::to_string(screen.height) +
                             " screen is smaller than the smallest supported, 240 x 240");
    }
}

}  // namespace
