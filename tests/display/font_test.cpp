// Tests of the FreeType text renderer on DejaVu Sans.
#include "display/font.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <set>
#include <utility>

#include "tests/display/canvastest.h"
#include "tests/display/fbfile.h"
#include "tests/display/pngfixture.h"

namespace {

// Every test here except the first and the last loads this system font, so those tests fail at
// their init() assertion when it is not installed.
const char* const dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using Points = std::set<std::pair<int, int>>;

// fb is declared before canvas, so it is constructed before canvas and destroyed after it; keep
// that order if the two are rearranged.
class FontTest : public testing::Test {
protected:
    // Each test gets a fresh canvas, so pixels drawn by one test never reach another.
    void SetUp() override { canvas = quietCanvas(); }

    // Every pixel that is not black must be exactly `colour`; returns them.
    Points painted(const Pixel& colour) const {
        Points points;
        // Scans the whole 240 by 320 screen, x across and y down; because any non-black pixel must
        // equal `colour`, an anti-aliased edge blended towards black fails the check.
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x) {
                Pixel p = pixelAt(*canvas, x, y);
                if (p == packed(0, 0, 0)) continue;
                EXPECT_EQ(p, colour) << "blended pixel at " << x << "," << y;
                points.emplace(x, y);
            }
        return points;
    }

    FramebufferFile fb;
    std::unique_ptr<Canvas> canvas;
};

// A Font whose init() failed, or was never called, answers -1 from every call and draws nothing.
TEST_F(FontTest, WithoutAFaceEverythingAnswersMinusOne) {
    TempDir dir;
    const std::string text = dir.write("font.ttf", "not a font at all, only text\n");
    const struct {
        const char* path;
        int code;
    } cases[] = {{nullptr, 0}, {text.c_str(), -3}, {"/nonexistent/font.ttf", -4}};
    for (const auto& c : cases) {
        // A new Font for each case, so one failed init() cannot affect the next case.
        Font font(canvas.get());
        if (c.path) {
            EXPECT_EQ(font.init(c.path), c.code) << c.path;
        }
        EXPECT_EQ(font.getNumFaces(), -1);
        EXPECT_EQ(font.setSize(0, 16), -1);
        EXPECT_EQ(font.drawString(10, 50, 0, "Hi", 255, 255, 255), -1);
    }
    // None of the failed drawString calls may have painted anything.
    EXPECT_TRUE(painted(packed(255, 255, 255)).empty());
}

TEST_F(FontTest, GlyphsStandOnTheBaselineAndAdvanceToTheRight) {
    Font font(canvas.get());
    ASSERT_EQ(font.init(dejaVu), 0) << "package fonts-dejavu-core missing?";
    EXPECT_EQ(font.getNumFaces(), 1);
    ASSERT_EQ(font.setSize(0, 16), 0);

    // The empty string returns 0 and draws nothing.
    EXPECT_EQ(font.drawString(20, 60, 0, "", 255, 255, 255), 0);
    EXPECT_TRUE(painted(packed(255, 255, 255)).empty()) << "empty string drew";

    const Pixel colour = packed(200, 100, 0);
    ASSERT_EQ(font.drawString(20, 60, 0, "H", 200, 100, 0), 0);
    Points one = painted(colour);
    ASSERT_FALSE(one.empty());
    // The bounds start at the screen's far edges (320 rows, 240 columns), so the first painted
    // pixel pulls each one in.
    int top = 320, bottom = 0, left = 240;
    for (auto [x, y] : one) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
    }
    // The pen's y is the baseline: an H has no descender, so its lowest painted row is exactly 60,
    // and at size 16 its top is no more than 16 rows above that.
    EXPECT_EQ(bottom, 60) << "the H should end on the baseline row";
    EXPECT_GE(top, 60 - 16);
    // The glyph starts right of the pen x, never on it.
    EXPECT_GT(left, 20);

    // "HH" is the first H plus a copy of it moved right along the same rows.
    canvas->clear(0, 0, 0);
    ASSERT_EQ(font.drawString(20, 60, 0, "HH", 200, 100, 0), 0);
    // The pixels of "HH" that are not in "H" form the second H, provided the two glyphs share no
    // pixel.
    Points two = painted(colour), second;
    std::set_difference(two.begin(), two.end(), one.begin(), one.end(),
                        std::inserter(second, second.end()));
    ASSERT_FALSE(second.empty());
    // A set of (x, y) pairs is ordered by x first, so begin() is the leftmost pixel of the second
    // H; for example, lefts of 22 and 33 give a shift of 11.
    int shift = second.begin()->first - left;
    EXPECT_GT(shift, 5);
    Points moved;
    for (auto [x, y] : one) moved.emplace(x + shift, y);
    // The second H must be an exact copy of the first at a whole-pixel offset, with every row
    // unchanged.
    EXPECT_EQ(second, moved);
}

// How far right of its own pen position the second glyph of a pair lands:
// the shift at which the first glyph alone plus the second alone, moved,
// give exactly the pair's pixels; -1 when no shift does.
int secondGlyphShift(Font& font, Canvas& canvas, const char* pair) {
    // Unlike painted(), this lambda accepts any non-black colour; it only collects the positions.
    auto draw = [&](const char* text) {
        canvas.clear(0, 0, 0);
        font.drawString(20, 60, 0, text, 255, 255, 255);
        Points points;
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x)
                if (pixelAt(canvas, x, y) != packed(0, 0, 0)) points.emplace(x, y);
        return points;
    };
    // One-character strings for each half of the pair; only the first two characters of `pair` are
    // used.
    const char first[] = {pair[0], 0}, second[] = {pair[1], 0};
    // Each glyph drawn alone also starts at pen x 20, so the shift that matches is the distance
    // the second glyph's pen moved inside the pair: its advance plus any kerning.
    Points both = draw(pair), alone1 = draw(first), alone2 = draw(second);
    // Tries offsets 1 to 39 and returns the first one that rebuilds the pair pixel for pixel.
    for (int shift = 1; shift < 40; ++shift) {
        Points joined = alone1;
        for (auto [x, y] : alone2) joined.emplace(x + shift, y);
        if (joined == both) return shift;
    }
    return -1;
}

TEST_F(FontTest, KerningPullsAPairTogether) {
    Font font(canvas.get());
    ASSERT_EQ(font.init(dejaVu), 0);
    ASSERT_EQ(font.setSize(0, 16), 0);
    int plain = secondGlyphShift(font, *canvas, "AA");
    int kerned = secondGlyphShift(font, *canvas, "AV");
    // -1 would mean that no whole-pixel offset rebuilt the pair, which leaves nothing to compare.
    ASSERT_GT(plain, 0);
    ASSERT_GT(kerned, 0);
    EXPECT_LT(kerned, plain) << "A and V should sit closer than A and A";
}

TEST_F(FontTest, RotatedTextRisesFromThePen) {
    Font font(canvas.get());
    ASSERT_EQ(font.init(dejaVu), 0);
    ASSERT_EQ(font.setSize(0, 16), 0);
    // The angle is in radians: M_PI / 2 turns the line a quarter turn, so it runs up the screen
    // from the pen at (100, 200).
    ASSERT_EQ(font.drawString(100, 200, M_PI / 2, "HHHH", 255, 255, 255), 0);
    Points points = painted(packed(255, 255, 255));
    ASSERT_FALSE(points.empty());
    int top = 320, bottom = 0, left = 240, right = 0;
    for (auto [x, y] : points) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
    }
    // Nothing may fall more than one row below the pen, the text must be over twice as tall as it
    // is wide, and every glyph must stay left of the pen's column.
    EXPECT_LE(bottom, 201);
    EXPECT_GT(bottom - top, 2 * (right - left)) << "text should run upward";
    EXPECT_LT(right, 101) << "glyphs of a counter-clockwise line lie left of the pen";
}

TEST_F(FontTest, TextRunningOffTheScreenIsClipped) {
    Font font(canvas.get());
    ASSERT_EQ(font.init(dejaVu), 0);
    ASSERT_EQ(font.setSize(0, 20), 0);
    const struct {
        // The coordinates are unsigned short, so the pen can lie below the 320-row screen, as the
        // bottom case does at y 330.
        unsigned short x, y;
        bool (*visible)(int x, int y);
    } cases[] = {
        {225, 100, [](int x, int) { return x > 225; }},       // right edge
        {10, 330, [](int, int y) { return y >= 330 - 20; }},  // bottom edge
        {0, 10, [](int, int y) { return y <= 10 + 6; }},      // top edge; descenders below
    };
    for (const auto& c : cases) {
        canvas->clear(0, 0, 0);
        // Drawing partly off the screen still reports success.
        EXPECT_EQ(font.drawString(c.x, c.y, 0, "WWWWjy", 255, 255, 255), 0);
        Points points = painted(packed(255, 255, 255));
        // Some part of the text must stay visible in every case.
        EXPECT_FALSE(points.empty()) << c.x << "," << c.y;
        for (auto [x, y] : points) EXPECT_TRUE(c.visible(x, y)) << x << "," << y;
    }
}

// Small text in a box: the measured width holds what is drawn, so text can
// be placed against a right edge; the clip keeps every pixel inside its box.
TEST_F(FontTest, MeasuredTextFitsItsWidthAndStaysInsideTheClip) {
    // Each text is measured in both rendering modes; the empty string must measure 0 and draw
    // nothing.
    const struct {
        const char* text;
        bool monochrome;
    } cases[] = {{"Hello, World", false},
                 {"Hello, World", true},
                 {"3:35", true},
                 {"AVATAR Wj", true},
                 {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new Font for each case, so the setClip() of the previous case does not carry over.
        Font font(canvas.get());
        ASSERT_EQ(font.init(dejaVu), 0);
        ASSERT_EQ(font.setSize(0, 10), 0);
        // painted() requires the exact colour in both modes, so even the non-monochrome mode must
        // not blend pixels.
        font.setMonochrome(c.monochrome);
        const int width = font.textWidth(c.text);
        canvas->clear(0, 0, 0);
        EXPECT_EQ(font.drawString(50, 100, 0, c.text, 255, 255, 255), 0);
        const Points points = painted(packed(255, 255, 255));
        // Width 0 exactly when nothing is drawn.
        EXPECT_EQ(points.empty(), width == 0);
        // The glyphs land one pixel right of the pen (see draw_font_bitmap).
        for (auto [x, y] : points) EXPECT_LE(x, 50 + width + 1) << x << "," << y;
        if (!points.empty()) {
            // The rightmost painted column is at most 4 short of the measured end; for example,
            // with a width of 60 at pen 50, the ink must end between columns 106 and 111.
            EXPECT_GE(std::max_element(points.begin(), points.end())->first, 50 + width - 4);
        }

        canvas->clear(0, 0, 0);
        // The clip box runs from (55, 95) up to, but not including, (70, 100), so with the
        // baseline at 100 only five rows above it show, in columns 55 to 69.
        font.setClip(55, 95, 70, 100);
        font.drawString(50, 100, 0, c.text, 255, 255, 255);
        for (auto [x, y] : painted(packed(255, 255, 255))) {
            EXPECT_TRUE(x >= 55 && x < 70 && y >= 95 && y < 100) << x << "," << y;
        }
    }
    // A Font without a face measures every text as 0.
    Font none(canvas.get());
    EXPECT_EQ(none.textWidth("Hi"), 0);
}

TEST_F(FontTest, BitmapCoverageOfAnyLevelPaintsTheFullColour) {
    Font font(canvas.get());
    // Two rows, three columns, rows stored four bytes apart.
    unsigned char coverage[] = {0, 1, 255, 0xEE, 0, 0, 7, 0xEE};
    const struct {
        int pitch;
        Points expected;
    } cases[] = {
        {4, {{12, 21}, {13, 21}, {13, 22}}},
        {-4, {{12, 22}, {13, 22}, {13, 21}}},  // bottom row stored first
    };
    for (const auto& c : cases) {
        canvas->clear(0, 0, 0);
        FT_Bitmap bitmap = {};
        bitmap.rows = 2;
        bitmap.width = 3;
        bitmap.pitch = c.pitch;
        bitmap.buffer = coverage;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        bitmap.num_grays = 256;
        // The arguments are the bitmap, the corner x and y, then red, green and blue.
        font.draw_font_bitmap(&bitmap, 10, 20, 10, 20, 30);
        EXPECT_EQ(painted(packed(10, 20, 30)), c.expected) << "pitch " << c.pitch;
    }
    // A corner at 65535 wraps to -1: only the pixels landing on the screen.
    canvas->clear(0, 0, 0);
    FT_Bitmap bitmap = {};
    bitmap.rows = 2;
    bitmap.width = 3;
    bitmap.pitch = 4;
    bitmap.buffer = coverage;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    // Traced with a corner of -1: column 1 of row 0 gives (1, 0), column 2 gives (2, 0), and the 7
    // in row 1 gives (2, 1).
    font.draw_font_bitmap(&bitmap, 65535, 65535, 10, 20, 30);
    EXPECT_EQ(painted(packed(10, 20, 30)), (Points{{1, 0}, {2, 0}, {2, 1}}));
}

}  // namespace
