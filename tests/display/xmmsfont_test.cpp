// Tests of the skin bitmap fonts: which sheet cells are drawn where. Each
// call is compared with a reference canvas on which the expected cells were
// blitted directly; every sheet pixel has its own colour, so a wrong cell,
// size or position shows.
#include "display/xmmsfont.h"

#include <gtest/gtest.h>

#include <functional>

#include "display/graphics.h"
#include "display/pngimage.h"
#include "tests/display/canvastest.h"
#include "tests/display/fbfile.h"
#include "tests/display/pngfixture.h"

namespace {

// Distinct after the canvas drops the two low bits of each component.
PngPicture patternSheet(unsigned width, unsigned height, unsigned char tag) {
    // Each pixel encodes its own position: red holds x modulo 64, green holds y, and blue holds
    // the multiple of 64 in x plus the sheet's tag. For example, pixel (70, 3) of the text sheet
    // (tag 4) becomes red 24, green 12, blue 68. The shifts by two keep that information above the
    // bits the canvas drops.
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    for (unsigned y = 0; y < height; ++y) {
        std::vector<unsigned char> row;
        // Three bytes per pixel, red, green, blue, as PngPicture rows are written here.
        for (unsigned x = 0; x < width; ++x)
            row.insert(row.end(), {static_cast<unsigned char>((x & 63) << 2),
                                   static_cast<unsigned char>(y << 2),
                                   static_cast<unsigned char>(((x >> 6) << 6) | tag)});
        picture.rows.push_back(row);
    }
    return picture;
}

// One drawImage call that the reference canvas must receive for the font call to count as right.
struct Blit {
    bool large;  // NUMS_EX instead of TEXT
    unsigned short srcX, srcY, width, height, dstX, dstY;
};

// Small cells are always 6 pixels tall and taken from the text sheet, drawn on row 20 like every
// call in these tests.
Blit small(unsigned short srcX, unsigned short srcY, unsigned short width, unsigned short dstX) {
    return {false, srcX, srcY, width, 6, dstX, 20};
}

// Large digit cells are 9 by 13, taken from row 0 of the numbers sheet.
Blit large(unsigned short srcX, unsigned short dstX) { return {true, srcX, 0, 9, 13, dstX, 20}; }

struct Case {
    const char* name;
    std::function<void(XmmsFont&)> draw;
    std::vector<Blit> expected;
};

class XmmsFontTest : public testing::Test {
protected:
    // The text sheet is 155 by 18 and the numbers sheet 108 by 13, written as PNGs and loaded back
    // through PngImage.
    void SetUp() override {
        ASSERT_TRUE(writePng(dir.file("text.png"), patternSheet(155, 18, 4)));
        ASSERT_TRUE(writePng(dir.file("nums.png"), patternSheet(108, 13, 8)));
        ASSERT_EQ(text.init(dir.file("text.png").c_str()), 0);
        ASSERT_EQ(nums.init(dir.file("nums.png").c_str()), 0);
        canvas = quietCanvas();
        reference = quietCanvas();
    }

    // Both canvases start from the same colour, so only the drawn cells can differ; the whole
    // buffer is compared, which also catches stray pixels outside the expected cells.
    void check(const Case& c) {
        canvas->clear(1, 1, 1);
        reference->clear(1, 1, 1);
        Graphics g(canvas.get()), expected(reference.get());
        // The numbers sheet is passed before the text sheet.
        XmmsFont font(&g, &nums, &text);
        c.draw(font);
        for (const Blit& b : c.expected)
            expected.drawImage(b.large ? &nums : &text, b.srcX, b.srcY, b.width, b.height, b.dstX,
                               b.dstY);
        EXPECT_EQ(memcmp(canvas->getBuffer(), reference->getBuffer(), Canvas::BUFFER_SIZE), 0)
            << c.name;
    }

    FramebufferFile fb;
    TempDir dir;
    PngImage text, nums;
    std::unique_ptr<Canvas> canvas, reference;
};

TEST_F(XmmsFontTest, SmallTextDrawsTheCellOfEachByte) {
    // Each character advances 5 pixels from x 10, whatever width its cell has; that is why the
    // 6-wide at sign's last column is covered by the next glyph at x 15.
    auto text = [](const char* s) { return [s](XmmsFont& f) { f.drawSmallText(s, 10, 20); }; };
    const Case cases[] = {
        {"letters", text("AB"), {small(0, 0, 5, 10), small(5, 0, 5, 15)}},
        {"lower case shares the glyph", text("ab"), {small(0, 0, 5, 10), small(5, 0, 5, 15)}},
        {"Z, z and the double quote",
         text("Zz\""),
         {small(125, 0, 5, 10), small(125, 0, 5, 15), small(130, 0, 5, 20)}},
        {"digits and the narrow minus",
         text("1-2"),
         {small(5, 6, 5, 10), small(75, 6, 4, 15), small(10, 6, 5, 20)}},
        {"the wide at sign is overdrawn by the next glyph",
         text("@x"),
         {small(136, 0, 6, 10), small(115, 0, 5, 15)}},
        {"second-row punctuation",
         text("|.:()'!_+\\/[]^&%,=$#"),
         {small(50, 6, 5, 10),   small(55, 6, 5, 15),  small(60, 6, 5, 20),
          small(65, 6, 5, 25),   small(70, 6, 5, 30),  small(80, 6, 5, 35),
          small(85, 6, 5, 40),   small(90, 6, 5, 45),  small(95, 6, 5, 50),
          small(100, 6, 5, 55),  small(105, 6, 5, 60), small(110, 6, 5, 65),
          small(115, 6, 5, 70),  small(120, 6, 5, 75), small(125, 6, 5, 80),
          small(130, 6, 5, 85),  small(135, 6, 5, 90), small(140, 6, 5, 95),
          small(145, 6, 5, 100), small(150, 6, 5, 105)}},
        {"question mark", text("?9"), {small(15, 12, 5, 10), small(45, 6, 5, 15)}},
        {"blanks",
         text("\t *;<>`{}~\x7f\x80\xe9\xff"),
         {small(25, 12, 5, 10), small(25, 12, 5, 15), small(25, 12, 5, 20), small(25, 12, 5, 25),
          small(25, 12, 5, 30), small(25, 12, 5, 35), small(25, 12, 5, 40), small(25, 12, 5, 45),
          small(25, 12, 5, 50), small(25, 12, 5, 55), small(25, 12, 5, 60), small(25, 12, 5, 65),
          small(25, 12, 5, 70), small(25, 12, 5, 75)}},
        {"empty", text(""), {}},
    };
    for (const Case& c : cases) check(c);
}

// Digit d of the small font sits at column 5 × d on row 6. For 2147483647 the digits 2, 1, 4, 7,
// 4, 8, 3, 6, 4, 7 give source columns 10, 5, 20, 35, 20, 40, 15, 30, 20, 35. Zero and negative
// values draw nothing unless a padding width is given.
TEST_F(XmmsFontTest, NumbersDrawTheirDigitCells) {
    const Case cases[] = {
        {"zero", [](XmmsFont& f) { f.drawSmallNumbers(0, 10, 20); }, {}},
        {"negative", [](XmmsFont& f) { f.drawSmallNumbers(-3, 10, 20); }, {}},
        {"plain",
         [](XmmsFont& f) { f.drawSmallNumbers(2147483647, 10, 20); },
         {small(10, 6, 5, 10), small(5, 6, 5, 15), small(20, 6, 5, 20), small(35, 6, 5, 25),
          small(20, 6, 5, 30), small(40, 6, 5, 35), small(15, 6, 5, 40), small(30, 6, 5, 45),
          small(20, 6, 5, 50), small(35, 6, 5, 55)}},
        {"padded",
         [](XmmsFont& f) { f.drawSmallNumbers(7, 10, 20, 3); },
         {small(0, 6, 5, 10), small(0, 6, 5, 15), small(35, 6, 5, 20)}},
        {"longer than the padding",
         [](XmmsFont& f) { f.drawSmallNumbers(1234, 10, 20, 2); },
         {small(5, 6, 5, 10), small(10, 6, 5, 15), small(15, 6, 5, 20), small(20, 6, 5, 25)}},
        {"zero padded",
         [](XmmsFont& f) { f.drawSmallNumbers(0, 10, 20, 2); },
         {small(0, 6, 5, 10), small(0, 6, 5, 15)}},
        {"large digits",
         [](XmmsFont& f) { f.drawNumbers(305, 10, 20); },
         {large(27, 10), large(0, 22), large(45, 34)}},
        {"large zero", [](XmmsFont& f) { f.drawNumbers(0, 10, 20); }, {}},
    };
    for (const Case& c : cases) check(c);
}

}  // namespace
