// Tests of the drawing primitives and the built-in font.
#include "display/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "tests/display/canvastest.h"
#include "tests/display/fbfile.h"

namespace {

// SetUp fills the screen with this colour, so any pixel a call touches, even one painted black,
// shows up as changed.
const Pixel marker = packed(16, 32, 48);
const Pixel white = packed(255, 255, 255);
const Pixel black = packed(0, 0, 0);

class GraphicsTest : public testing::Test {
protected:
    void SetUp() override {
        canvas = quietCanvas();
        canvas->clear(16, 32, 48);
    }

    // Pixels of the canvas that are no longer the marker.
    std::vector<std::pair<int, int>> changed() const {
        // Scanned row by row, so the result is ordered by y, then x.
        std::vector<std::pair<int, int>> result;
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x)
                if (pixelAt(*canvas, x, y) != marker) result.emplace_back(x, y);
        return result;
    }

    // fb is declared before canvas, so it is built before canvas and destroyed after it.
    FramebufferFile fb;
    std::unique_ptr<Canvas> canvas;
};

// The two glyphs as published, "_" for a pixel that must stay untouched.
struct GlyphCase {
    // In each 8-character row of `picture`, '#' must be the foreground colour and '.' the
    // background colour.
    char code;
    const char* picture[9];
};
const GlyphCase shownGlyphs[] = {
    {'A',
     {"__..____", "_.##.___", ".#..#.__", ".#..#.__", ".####.__", ".#..#.__", ".#..#.__",
      "_.__.___", "________"}},
    {'0',
     {"__._____", "_.#.____", ".#.#.___", ".#.#.___", ".#.#.___", ".#.#.___", "_.#.____",
      "__._____", "________"}},
};

// The number of pixels drawChar should change; for example, "_.##.___" contributes 4.
size_t drawnPixels(const GlyphCase& glyph) {
    size_t n = 0;
    for (const char* row : glyph.picture)
        for (const char* p = row; *p; ++p) n += *p != '_';
    return n;
}

// Also shows that nothing outside the cell is touched.
TEST_F(GraphicsTest, DrawCharPaintsTheShownGlyphsExactly) {
    Graphics g(canvas.get());
    for (const GlyphCase& glyph : shownGlyphs)
        for (char code : {glyph.code, static_cast<char>(glyph.code | 0x80)}) {
            canvas->clear(16, 32, 48);
            g.drawChar(code, 20, 30, 255, 255, 255, 0, 0, 0);
            for (int r = 0; r < 9; ++r)
                for (int k = 0; k < 8; ++k) {
                    char want = glyph.picture[r][k];
                    // White foreground for '#', black background for '.', and the untouched marker
                    // for '_'.
                    Pixel expected = want == '#' ? white : want == '.' ? black : marker;
                    EXPECT_EQ(pixelAt(*canvas, 20 + k, 30 + r), expected)
                        << "glyph " << glyph.code << " code "
                        << int(static_cast<unsigned char>(code)) << " row " << r << " column " << k;
                }
            // Together with the per-cell check, the changed-pixel count being equal proves that
            // nothing outside the cell was painted.
            EXPECT_EQ(changed().size(), drawnPixels(glyph)) << "glyph " << glyph.code;
        }
}

TEST_F(GraphicsTest, CodesWithoutAGlyphDrawNothing) {
    Graphics g(canvas.get());
    // Control codes, and the same codes with the top bit set (0x80 to 0x9F), have no glyph.
    for (int code : {0, 0x0A, 0x1F, 0x80, 0x9F})
        g.drawChar(static_cast<char>(code), 10, 10, 255, 255, 255, 0, 0, 0);
    g.drawString("", 10, 10, 255, 255, 255, 0, 0, 0);
    EXPECT_TRUE(changed().empty());
}

TEST_F(GraphicsTest, DrawStringAdvancesSevenPixels) {
    Graphics g(canvas.get());
    // Compares drawString("AB") with 'A' drawn at x 10 and 'B' at x 17; the compared area, columns
    // 10 to 25 over 9 rows, covers both cells.
    g.drawString("AB", 10, 40, 255, 0, 0, 0, 0, 255);
    std::vector<Pixel> string;
    for (int y = 40; y < 49; ++y)
        for (int x = 10; x < 26; ++x) string.push_back(pixelAt(*canvas, x, y));

    canvas->clear(16, 32, 48);
    g.drawChar('A', 10, 40, 255, 0, 0, 0, 0, 255);
    g.drawChar('B', 17, 40, 255, 0, 0, 0, 0, 255);
    std::vector<Pixel> chars;
    for (int y = 40; y < 49; ++y)
        for (int x = 10; x < 26; ++x) chars.push_back(pixelAt(*canvas, x, y));
    EXPECT_EQ(string, chars);
}

// Every glyph keeps to the font's style: strokes wrapped on every side by
// outline, outline only next to a stroke, column 7 blank.
TEST(BuiltinFont, EveryGlyphIsOutlinedStrokesWithinSevenColumns) {
    // The table is 54 strings of 128 characters: codes 32 to 127 in 6 bands of 16 glyphs, each
    // band 9 rows tall and each glyph 8 columns wide.
    ASSERT_EQ(font_width, 8);
    ASSERT_EQ(font_height, 9);
    for (int row = 0; row < 54; ++row)
        ASSERT_EQ(std::string(font[row]).size(), 128u) << "row " << row;
    // For 'A' (65), the index is 33: band 2 and column 1, which is rows 18 to 26 and characters 8
    // to 15. Positions outside the cell read as blank, so a stroke on the cell border fails the
    // outline rule.
    auto at = [](int code, int r, int k) -> char {
        if (r < 0 || r > 8 || k < 0 || k > 7) return ' ';
        int i = code - 32;
        return font[(i >> 4) * 9 + r][(i & 15) * 8 + k];
    };
    for (int code = 32; code < 128; ++code)
        for (int r = 0; r < 9; ++r)
            for (int k = 0; k < 8; ++k) {
                char c = at(code, r, k);
                ASSERT_TRUE(c == '#' || c == '.' || c == ' ') << "code " << code;
                // A blank column 7 means drawString's 7-pixel step lets the next glyph begin
                // exactly where nothing of this one is drawn.
                if (k == 7) {
                    EXPECT_EQ(c, ' ') << "code " << code << " row " << r;
                }
                // The four neighbours: above, below, left and right.
                const int dr[] = {-1, 1, 0, 0}, dk[] = {0, 0, -1, 1};
                bool besideStroke = false;
                for (int d = 0; d < 4; ++d) {
                    char n = at(code, r + dr[d], k + dk[d]);
                    // A stroke may have only stroke or outline beside it, never a blank.
                    if (c == '#') {
                        EXPECT_NE(n, ' ') << "stroke without outline: code " << code << " row " << r
                                          << " column " << k;
                    }
                    besideStroke = besideStroke || n == '#';
                }
                // Outline appears only beside a stroke, and every blank beside a stroke must have
                // been outline.
                if (c == '.') {
                    EXPECT_TRUE(besideStroke)
                        << "stray outline: code " << code << " row " << r << " column " << k;
                }
                if (c == ' ') {
                    EXPECT_FALSE(besideStroke)
                        << "missing outline: code " << code << " row " << r << " column " << k;
                }
            }
}

TEST_F(GraphicsTest, RectanglesCoverTheirPixelsAndNoMore) {
    struct Case {
        const char* name;
        void (*draw)(Graphics&);
        std::vector<std::pair<int, int>> pixels;  // sorted by row, then column
    };
    // An inclusive run of pixels from x0 to x1 on row y.
    auto span = [](int x0, int x1, int y) {
        std::vector<std::pair<int, int>> v;
        for (int x = x0; x <= x1; ++x) v.emplace_back(x, y);
        return v;
    };
    auto join = [](std::vector<std::vector<std::pair<int, int>>> parts) {
        std::vector<std::pair<int, int>> v;
        for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
        return v;
    };
    const Case cases[] = {
        {"fillRect at the right edge", [](Graphics& g) { g.fillRect(230, 0, 20, 2, 1, 2, 3); },
         join({span(230, 239, 0), span(230, 239, 1)})},
        {"whiteBox", [](Graphics& g) { g.whiteBox(5, 7, 3, 2); },
         join({span(5, 7, 7), span(5, 7, 8)})},
        {"fillRect empty", [](Graphics& g) { g.fillRect(5, 5, 0, 9, 1, 2, 3); }, {}},
        {"drawRect closed outline", [](Graphics& g) { g.drawRect(10, 20, 3, 2, 1, 2, 3); },
         join({span(10, 13, 20), {{10, 21}, {13, 21}}, span(10, 13, 22)})},
        {"drawRect at the bottom edge", [](Graphics& g) { g.drawRect(0, 318, 2, 2, 1, 2, 3); },
         join({span(0, 2, 318), {{0, 319}, {2, 319}}})},
    };
    for (const Case& c : cases) {
        canvas->clear(16, 32, 48);
        Graphics g(canvas.get());
        c.draw(g);
        std::vector<std::pair<int, int>> got;
        for (auto [x, y] : changed()) got.emplace_back(x, y);
        // Puts the result in row-then-column order, matching the case lists.
        std::sort(got.begin(), got.end(), [](auto a, auto b) {
            return std::tie(a.second, a.first) < std::tie(b.second, b.first);
        });
        EXPECT_EQ(got, c.pixels) << c.name;
    }
    canvas->clear(16, 32, 48);
    Graphics g(canvas.get());
    g.whiteBox(0, 0, 1, 1);
    EXPECT_EQ(pixelAt(*canvas, 0, 0), white);
    // A later fillRect on the same pixel replaces the white.
    g.fillRect(0, 0, 1, 1, 8, 4, 252);
    EXPECT_EQ(pixelAt(*canvas, 0, 0), packed(8, 4, 252));
}

TEST(GraphicsBackground, SettersAndGetters) {
    // The background accessors need no canvas, so a null one is enough here.
    Graphics g(nullptr);
    EXPECT_EQ(g.getBgRed() + g.getBgGreen() + g.getBgBlue(), 0) << "starts black";
    // The one-argument forms set values: 0x123456 splits into red 0x12, green 0x34 and blue 0x56.
    g.getBgColor(0x123456);
    EXPECT_EQ(g.getBgRed(), 0x12);
    EXPECT_EQ(g.getBgGreen(), 0x34);
    EXPECT_EQ(g.getBgBlue(), 0x56);
    EXPECT_EQ(g.getBgColor(), 0x56);
    g.getBgRed(1);
    g.getBgGreen(2);
    g.getBgBlue(3);
    // The weights 100, 10 and 1 make each channel's value show separately in the sum.
    EXPECT_EQ(g.getBgRed() * 100 + g.getBgGreen() * 10 + g.getBgBlue(), 123);
}

}  // namespace
