// Tests of the sprite blitter: clipping of both blits to the screen and the
// sheet, the three-channel conversion and the four-channel blend.
#include <gtest/gtest.h>

#include <random>

#include "display/canvas.h"
#include "display/graphics.h"
#include "display/pngimage.h"
#include "tests/display/canvastest.h"
#include "tests/display/fbfile.h"
#include "tests/display/pngfixture.h"

namespace {

// The sheet is 275 pixels wide, wider than the 240-column screen, and 116 rows high, shorter than
// the 320-row screen. Both clip directions are therefore exercised.
const unsigned sheetWidth = 275, sheetHeight = 116;

// Source pixel (x, y) of the test sheet; blue stays below 128, so no sheet
// pixel equals the marker colour the canvas is cleared to.
Pixel sheetPixel(unsigned x, unsigned y) {
    // Red and green are the coordinate times 4, wrapping within unsigned char, so red returns to 0
    // at x = 64. For example, (10, 20) gives {40, 80, 120}.
    return {static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 4),
            static_cast<unsigned char>(((x + y) * 4) & 0x7F)};
}

// Its blue of 255 can never come from the sheet, so an untouched pixel is always told apart from a
// copied one.
const Pixel marker = {255, 1, 255};

class Blit : public testing::Test {
protected:
    // The sheet is built row by row as three bytes per pixel (825 bytes a row), written as a PNG
    // in the temporary folder and loaded. The canvas is then cleared to the marker.
    void SetUp() override {
        PngPicture picture;
        picture.width = sheetWidth;
        picture.height = sheetHeight;
        for (unsigned y = 0; y < sheetHeight; ++y) {
            std::vector<unsigned char> row;
            for (unsigned x = 0; x < sheetWidth; ++x) {
                Pixel p = sheetPixel(x, y);
                row.insert(row.end(), p.begin(), p.end());
            }
            picture.rows.push_back(row);
        }
        ASSERT_TRUE(writePng(dir.file("sheet.png"), picture));
        ASSERT_EQ(sheet.init(dir.file("sheet.png").c_str()), 0);
        canvas = quietCanvas();
        canvas->clear(marker[0], marker[1], marker[2]);
    }

    // Every screen pixel is the sheet's in the drawn rectangle, else the marker.
    void expectDrawn(const char* name, unsigned srcX, unsigned srcY, unsigned columns,
                     unsigned rows, unsigned dstX, unsigned dstY) {
        // Checking stops after five wrong pixels so that a bad blit gives a short report.
        int wrong = 0;
        for (unsigned y = 0; y < 320 && wrong < 5; ++y)
            for (unsigned x = 0; x < 240 && wrong < 5; ++x) {
                bool inside = x >= dstX && x < dstX + columns && y >= dstY && y < dstY + rows;
                // Inside the rectangle, screen pixel (x, y) must hold sheet pixel (srcX + x −
                // dstX, srcY + y − dstY).
                Pixel want = inside ? sheetPixel(srcX + x - dstX, srcY + y - dstY) : marker;
                // The expected colour goes through packed so that it compares in the same form
                // pixelAt returns.
                want = packed(want[0], want[1], want[2]);
                if (pixelAt(*canvas, x, y) != want) {
                    ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") "
                                  << (inside ? "not copied right" : "should be untouched");
                    ++wrong;
                }
            }
    }

    // Members are built in declaration order and destroyed in reverse, so fb exists before the
    // canvas is made and outlives it.
    FramebufferFile fb;
    TempDir dir;
    PngImage sheet;
    std::unique_ptr<Canvas> canvas;
};

// The whole-sheet blit clips to the screen. At (0, 0), 240 of the 275 columns fit. At (100, 250),
// 240 − 100 = 140 columns and 320 − 250 = 70 rows remain. At (239, 319) one pixel fits. A start on
// the right or bottom edge draws nothing.
TEST_F(Blit, WholeSheetClipsToTheScreen) {
    struct Case {
        unsigned short x, y;
        unsigned columns, rows;
    };
    const Case cases[] = {
        {0, 0, 240, 116}, {100, 250, 140, 70}, {239, 319, 1, 1}, {240, 0, 0, 0}, {0, 320, 0, 0},
    };
    for (const Case& c : cases) {
        canvas->clear(marker[0], marker[1], marker[2]);
        canvas->drawImage(&sheet, c.x, c.y, 9, 9, 9);
        std::string name = "at " + std::to_string(c.x) + "," + std::to_string(c.y);
        expectDrawn(name.c_str(), 0, 0, c.columns, c.rows, c.x, c.y);
    }
}

// The drawn columns are the smallest of width, 240 − dstX and 275 − srcX; rows work the same way
// with 320 and 116. For "sheet clip smaller", the sheet leaves 10 columns, the screen 40 and the
// request asks for 30, so 10 are drawn. For "huge request", 65535 × 65535 must still clip to 240 ×
// 116.
TEST_F(Blit, RegionClipsToTheScreenThenToTheSheet) {
    struct Case {
        const char* name;
        unsigned short srcX, srcY, width, height, dstX, dstY;
        unsigned columns, rows;
    };
    const Case cases[] = {
        {"inside", 10, 20, 30, 40, 50, 60, 30, 40},
        {"past right screen edge", 0, 0, 20, 20, 230, 0, 10, 20},
        {"past bottom screen edge", 0, 0, 20, 20, 0, 310, 20, 10},
        {"past sheet right and bottom", 270, 110, 20, 20, 0, 0, 5, 6},
        {"screen and sheet clip equal", 260, 0, 30, 5, 225, 0, 15, 5},
        {"screen clip smaller", 250, 0, 30, 5, 225, 0, 15, 5},
        {"sheet clip smaller", 265, 0, 30, 5, 200, 0, 10, 5},
        {"huge request", 0, 0, 65535, 65535, 0, 0, 240, 116},
        {"width 0", 0, 0, 0, 10, 0, 0, 0, 0},
        {"height 0", 0, 0, 10, 0, 0, 0, 0, 0},
        {"srcX at sheet width", 275, 0, 10, 10, 0, 0, 0, 0},
        {"srcY at sheet height", 0, 116, 10, 10, 0, 0, 0, 0},
        {"dstX 240", 0, 0, 10, 10, 240, 0, 0, 0},
        {"dstY 320", 0, 0, 10, 10, 0, 320, 0, 0},
    };
    for (const Case& c : cases) {
        canvas->clear(marker[0], marker[1], marker[2]);
        canvas->drawImage(&sheet, c.srcX, c.srcY, c.width, c.height, c.dstX, c.dstY, 9, 9, 9);
        expectDrawn(c.name, c.srcX, c.srcY, c.columns, c.rows, c.dstX, c.dstY);
    }
}

// Graphics passes both blits to the canvas. The whole sheet at (200, 300) clips to 40 columns and
// 20 rows.
TEST_F(Blit, GraphicsForwardsBothBlits) {
    Graphics g(canvas.get());
    g.drawImage(&sheet, 5, 6, 7, 8, 9, 10);
    expectDrawn("region", 5, 6, 7, 8, 9, 10);
    canvas->clear(marker[0], marker[1], marker[2]);
    g.drawImage(&sheet, 200, 300);
    expectDrawn("whole", 0, 0, 40, 20, 200, 300);
}

// init returns -5 for a missing file. A sheet whose image data is corrupted still loads with 0 but
// cannot be decoded. Standard error is captured so that decode messages stay out of the test
// output, then discarded. Neither sheet may change any pixel, with either blit.
TEST_F(Blit, SheetsThatDidNotLoadOrDecodeDrawNothing) {
    PngImage missing;
    EXPECT_EQ(missing.init(dir.file("missing.png").c_str()), -5);
    ASSERT_TRUE(corruptImageData(dir.file("sheet.png")));
    PngImage broken;
    ASSERT_EQ(broken.init(dir.file("sheet.png").c_str()), 0);
    testing::internal::CaptureStderr();
    for (PngImage* image : {&missing, &broken}) {
        canvas->drawImage(image, 0, 0, 0, 0, 0);
        canvas->drawImage(image, 0, 0, 100, 100, 0, 0, 0, 0, 0);
    }
    testing::internal::GetCapturedStderr();
    expectDrawn("failed sheets", 0, 0, 0, 0, 0, 0);
}

// A sheet 65,400 wide lets the source origin sit at 65,390. There srcX + width = 65,590 goes past
// the largest unsigned short.
TEST(BlitWideSheet, SourceOriginNear65535DoesNotWrap) {
    // 1-bit grey, alternating white and black from x = 0; 65,400 wide.
    FramebufferFile fb;
    TempDir dir;
    PngPicture picture;
    picture.width = 65400;
    picture.bitDepth = 1;
    picture.colorType = PNG_COLOR_TYPE_GRAY;
    picture.rows = {std::vector<unsigned char>(65400 / 8, 0xAA)};
    ASSERT_TRUE(writePng(dir.file("wide.png"), picture));
    PngImage sheet;
    ASSERT_EQ(sheet.init(dir.file("wide.png").c_str()), 0);
    auto canvas = quietCanvas();
    canvas->clear(marker[0], marker[1], marker[2]);

    // srcX + width passes 65535: the 10 columns left in the sheet are drawn.
    canvas->drawImage(&sheet, 65390, 0, 200, 5, 0, 0, 0, 0, 0);
    // Columns 0 to 9 alternate starting with white, because 65,390 is even. From column 10 on, the
    // marker stays.
    for (int x = 0; x < 12; ++x) {
        Pixel want = x >= 10                ? marker
                     : (65390 + x) % 2 == 0 ? Pixel{255, 255, 255}
                                            : Pixel{0, 0, 0};
        EXPECT_EQ(pixelAt(*canvas, x, 0), packed(want[0], want[1], want[2])) << x;
    }
    EXPECT_EQ(pixelAt(*canvas, 0, 1), packed(marker[0], marker[1], marker[2]))
        << "sheet has one row";
}

TEST(ConvertRow, ThreeChannelsPackEveryPixelOfAnyRowLength) {
    // The fixed seed makes the random rows the same on every run.
    std::mt19937 random(7);
    // Long enough for several vector steps plus every length of tail.
    for (int count = 0; count <= 40; ++count) {
        // dst has three spare bytes set to 0xEE. They must survive, which catches any write past
        // count pixels, including count 0.
        std::vector<unsigned char> src(count * 3), dst(count * 3 + 3, 0xEE);
        for (auto& b : src) b = static_cast<unsigned char>(random());
        Canvas::convertRow(dst.data(), src.data(), count, 3, 1, 2, 3);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(Pixel(&dst[i * 3], &dst[i * 3 + 3]),
                      packed(src[i * 3], src[i * 3 + 1], src[i * 3 + 2]))
                << "pixel " << i << " of " << count;
        EXPECT_EQ(Pixel(dst.end() - 3, dst.end()), Pixel(3, 0xEE))
            << "wrote past " << count << " pixels";
    }
}

// With four channels, each pixel is blended by its alpha over the background given as the last
// three arguments. Half alpha over black gives (200 × 128 + 127) / 255 = 100 for red. Alpha 1 of
// black over white gives (254 × 255 + 127) / 255 = 254.
TEST(ConvertRow, FourChannelsBlendAgainstTheBackground) {
    struct Case {
        Pixel rgba, background, result;
    };
    const Case cases[] = {
        {{200, 100, 50, 128}, {0, 0, 0}, {100, 50, 25}},
        {{200, 100, 50, 0}, {0, 0, 0}, {0, 0, 0}},
        {{200, 100, 50, 0}, {40, 80, 120}, {40, 80, 120}},
        {{200, 100, 50, 255}, {40, 80, 120}, {200, 100, 50}},
        {{255, 255, 255, 255}, {9, 9, 9}, {255, 255, 255}},
        {{0, 0, 0, 1}, {255, 255, 255}, {254, 254, 254}},
    };
    for (const Case& c : cases) {
        Pixel out(3);
        Canvas::convertRow(out.data(), c.rgba.data(), 1, 4, c.background[0], c.background[1],
                           c.background[2]);
        EXPECT_EQ(out, packed(c.result[0], c.result[1], c.result[2]))
            << int(c.rgba[0]) << "," << int(c.rgba[1]) << "," << int(c.rgba[2]) << " alpha "
            << int(c.rgba[3]);
    }

    // The blend is the exact rounded quotient by 255 for every input.
    for (int background : {0, 77, 255})
        for (int alpha = 1; alpha < 255; ++alpha)
            for (int c = 0; c < 256; ++c) {
                unsigned char rgba[4] = {static_cast<unsigned char>(c), 0, 0,
                                         static_cast<unsigned char>(alpha)};
                Pixel out(3);
                Canvas::convertRow(out.data(), rgba, 1, 4, static_cast<unsigned char>(background),
                                   0, 0);
                // Adding 127 before dividing by 255 rounds to the nearest value. ASSERT_EQ stops
                // at the first mismatch out of 3 × 254 × 256 = 195,072 checks.
                int exact = (alpha * c + (255 - alpha) * background + 127) / 255;
                ASSERT_EQ(out, packed(static_cast<unsigned char>(exact), 0, 0))
                    << "c " << c << " alpha " << alpha << " background " << background;
            }
}

}  // namespace
