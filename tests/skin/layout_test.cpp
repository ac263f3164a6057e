// The choice of layout from the screen: one table of screen size, rotation
// and scale limit against the layout, its canvas, scale and panel.
#include "skin/layout.h"

#include <gtest/gtest.h>

#include <string>

#include "skin/skinmanager.h"

namespace {

TEST(ChooseLayout, TheScreenDecidesLayoutCanvasScaleAndPanel) {
    using Kind = Layout::Kind;
    // Each case gives the screen's width, height, rotation and scale limit, then the layout that
    // must be chosen: its kind, canvas width and height, scale and panel rectangle.
    const struct {
        const char* name;
        int screenWidth, screenHeight, rotation, maxScale;
        Kind kind;
        int width, height, scale;
        LayoutRect panel;
    } cases[] = {
        {"portrait phone", 240, 320, 0, 1, Kind::Phone, 240, 320, 1, {0, 116, 240, 204}},
        {"phone turned", 320, 240, 90, 2, Kind::Phone, 240, 320, 1, {0, 116, 240, 204}},
        {"small landscape", 320, 240, 0, 1, Kind::Classic, 275, 240, 1, {0, 116, 275, 124}},
        {"3.5 inch", 480, 320, 0, 4, Kind::Classic, 275, 320, 1, {0, 116, 275, 204}},
        {"5 inch", 800, 480, 0, 4, Kind::Classic, 275, 240, 2, {0, 116, 275, 124}},
        {"5 inch, limit 1", 800, 480, 0, 1, Kind::Classic, 275, 480, 1, {0, 116, 275, 364}},
        {"5 inch upside down", 800, 480, 180, 2, Kind::Classic, 275, 240, 2, {0, 116, 275, 124}},
        {"5 inch portrait", 800, 480, 270, 4, Kind::Classic, 275, 800, 1, {0, 116, 275, 684}},
        {"just classic", 275, 240, 0, 1, Kind::Classic, 275, 240, 1, {0, 116, 275, 124}},
        {"just too narrow", 274, 400, 0, 1, Kind::Phone, 240, 320, 1, {0, 116, 240, 204}},
        {"wide phone", 480, 272, 90, 3, Kind::Phone, 240, 320, 1, {0, 116, 240, 204}},
        {"tall", 600, 1024, 0, 3, Kind::Classic, 275, 512, 2, {0, 116, 275, 396}},
    };
    // In every case the panel starts at row 116, under the main window, and fills the rest of the
    // canvas. For "tall", 600 x 1024 at a limit of 3 gives scale 2, a canvas 512 rows high, and a
    // panel 512 - 116 = 396 rows high.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        // A refused screen ends the whole test here, not just this case, because ASSERT returns
        // from the test body.
        ASSERT_TRUE(chooseLayout(c.screenWidth, c.screenHeight, c.rotation, c.maxScale, layout));
        EXPECT_EQ(layout.kind, c.kind);
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, c.height);
        EXPECT_EQ(layout.scale, c.scale);
        // The main window is always the top 116 rows across the full canvas width, whatever the
        // kind.
        EXPECT_EQ(layout.main, (LayoutRect{0, 0, c.width, 116}));
        EXPECT_EQ(layout.panel, c.panel);
        // The pointers are compared, not the tables, so a layout must point at the one shared
        // geometry table for its kind.
        EXPECT_EQ(layout.sprites, c.kind == Kind::Classic ? &classicGeometry() : &phoneGeometry());
    }
}

// Only kind, main, panel and sprites are compared; a default Layout's width, height and scale are
// not checked here.
TEST(ChooseLayout, TheDefaultIsThePhoneLayoutOfItsCanvas) {
    const Layout phone = layoutForCanvas(240, 320);
    const Layout plain;
    EXPECT_EQ(plain.kind, phone.kind);
    EXPECT_EQ(plain.main, phone.main);
    EXPECT_EQ(plain.panel, phone.panel);
    EXPECT_EQ(plain.sprites, phone.sprites);
}

// One pixel short in either direction is refused, as is 200 x 200; 240 itself is accepted, as the
// "portrait phone" case shows.
TEST(ChooseLayout, AScreenUnder240EitherWayGetsNone) {
    for (const auto& size : {std::pair{239, 320}, std::pair{320, 239}, std::pair{200, 200}}) {
        Layout layout;
        EXPECT_FALSE(chooseLayout(size.first, size.second, 0, 1, layout))
            << size.first << "x" << size.second;
    }
}

// Both tables keep every touch area inside their main window.
TEST(ChooseLayout, SpriteTablesStayInTheirWindow) {
    // One canvas per sprite table: 240 x 320 gives the phone table and 275 x 240 the classic one.
    for (const Layout& layout : {layoutForCanvas(240, 320), layoutForCanvas(275, 240)}) {
        const MainGeometry& g = *layout.sprites;
        SCOPED_TRACE(layout.classic() ? "classic" : "phone");
        // Shuffle and repeat are checked as one rectangle from shuffle's left edge to repeat's
        // right edge. The time area is taken as 13 rows high.
        const LayoutRect areas[] = {
            {g.transportX, g.transportY, g.transportWidth, g.transportHeight},
            {g.seekX, g.seekY, g.seekWidth, g.seekHeight},
            {g.volumeX, g.volumeY, g.volumeWidth, g.volumeHeight},
            {g.shuffleX, g.shufRepY, g.repeatX + g.repeatWidth - g.shuffleX, g.shufRepHeight},
            {g.plX, g.eqplY, g.eqplWidth, g.eqplHeight},
            {g.timeX, g.timeY, g.timeWidth, 13},
            g.close,
        };
        for (const LayoutRect& r : areas) {
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.right(), layout.main.width) << r.x << "," << r.y;
            EXPECT_LE(r.bottom(), layout.main.height) << r.x << "," << r.y;
        }
    }
}

// The skin's own hit tests answer where the layout draws the EQ and PL
// buttons, in the phone layout and in the classic window alike.
TEST(LayoutTouch, TheEqAndPlButtonsAnswerWhereTheLayoutDrawsThem) {
    // Each layout gets a new SkinManager, so the EQ toggle from the first pass cannot carry into
    // the second.
    for (const Layout& layout : {layoutForCanvas(240, 320), layoutForCanvas(275, 240)}) {
        SCOPED_TRACE(layout.classic() ? "classic" : "phone");
        SkinManager skin;
        skin.setLayout(layout);
        const MainGeometry& g = *layout.sprites;
        // EQ and PL share one row and one width, so a single y serves both presses.
        const unsigned y = unsigned(g.eqplY + g.eqplHeight / 2);
        EXPECT_EQ(skin.verifyEqButtonPressed(unsigned(g.eqX + g.eqplWidth / 2), y).kind,
                  TouchAction::ToggleEqualizer);
        // The press itself changes the state: once it returns, eqShown reads true.
        EXPECT_TRUE(skin.state().eqShown);
        EXPECT_EQ(skin.verifyPlaylistButtonPressed(unsigned(g.plX + g.eqplWidth / 2), y).kind,
                  TouchAction::TogglePlaylist);
    }
}

}  // namespace
