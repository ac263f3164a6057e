// Our default skin (res/winamp) loads cleanly and every sprite of a playing
// frame is cut whole from its sheet: the canvas shows exactly the sheet's
// pixels at each place, none clipped by a sheet that is too small.
#include <unistd.h>

#include <functional>

#include "tests/skin/skinfixture.h"

namespace {

// A rectangle of one sheet and the place where the canvas should show it. sheet is a pointer to a
// SkinSheets member, so one list can name sprites from any sheet.
struct Sprite {
    PngImage SkinSheets::*sheet;
    int srcX, srcY, width, height, dstX, dstY;
};

::testing::AssertionResult showsSprite(const Canvas& canvas, PngImage& sheet, const Sprite& s) {
    // A null image means the sheet was not decoded; this is reported instead of being read.
    const unsigned char* pixels = sheet.getImage();
    if (pixels == nullptr) return ::testing::AssertionFailure() << "sheet not decoded";
    // A sheet smaller than the sprite fails here, before any pixel past its edge is read.
    if (s.srcX + s.width > static_cast<int>(sheet.getWidth()) ||
        s.srcY + s.height > static_cast<int>(sheet.getHeight()))
        return ::testing::AssertionFailure()
               << "sheet of " << sheet.getWidth() << " x " << sheet.getHeight() << " too small";
    for (int y = 0; y < s.height; y++) {
        for (int x = 0; x < s.width; x++) {
            // Row stride and channel count come from the sheet, so a sheet with more than three
            // channels is read correctly. Only its first three bytes are compared.
            const unsigned char* rgb =
                pixels + (s.srcY + y) * sheet.getRowBytes() + (s.srcX + x) * sheet.getChannels();
            unsigned char packed[3];
            // The sheet pixel goes through the canvas's own packing first, so the expected pixel
            // is what the canvas can hold.
            Canvas::pack(packed, rgb[0], rgb[1], rgb[2]);
            const unsigned char* shown =
                canvas.getBuffer() + (s.dstY + y) * Canvas::ROW_BYTES + (s.dstX + x) * 3;
            if (shown[0] != packed[0] || shown[1] != packed[1] || shown[2] != packed[2])
                return ::testing::AssertionFailure()
                       << "differs at (" << s.dstX + x << "," << s.dstY + y << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The index-th character of the title as a 5 x 6 glyph. It lands at x 142 + 5 * index on row 26,
// so glyph('R', 1) sits at 147.
Sprite glyph(char c, int index) {
    const Point cell = textCell(c);
    return {&SkinSheets::textImage, cell.x, cell.y, 5, 6, 142 + 5 * index, 26};
}

TEST_F(SkinTest, DefaultSkinDrawsEverySpriteWhole) {
    // The repository's skin is linked under res/, relative to the working directory. symlink fails
    // if the link already exists, and that stops the test.
    ASSERT_EQ(symlink(BRELKO_SOURCE_DIR "/res/winamp", "res/winamp"), 0);
    loadSkin("winamp");
    std::string expectedOutput = "loading winamp\n";
    // Each sheet loads in this order, and each load is followed by a line "0". The whole log is
    // compared as one string, so the order matters.
    for (const char* file : {"MAIN", "PLEDIT", "TEXT", "NUMS_EX", "PLAYPAUS", "MONOSTER",
                             "CBUTTONS", "POSBAR", "SHUFREP", "TITLEBAR", "VOLUME"})
        expectedOutput += std::string("loading res/winamp/") + file + ".PNG\n0\n";
    EXPECT_EQ(loadOutput, expectedOutput);

    skin->setSongInfo(278, "Brelko Quartet", 44, 320, true);
    skin->setStatus(1, false, false);
    skin->setVolume(60);
    // Half the MONOSTER width, used as the width of each indicator and as the x of the second
    // half.
    const int half = static_cast<int>(skin->sheets().monoStereoImage.getWidth()) / 2;
    // Steps run in order on one skin and one canvas, so state set by one step stays for the next.
    // After each draw, every listed sprite must be there whole.
    const struct {
        const char* what;
        std::function<void()> draw;
        std::vector<Sprite> sprites;
    } steps[] = {
        {"background",
         [&] { skin->drawMain(); },
         {{&SkinSheets::mainImage, 0, 15, 240, 101, 0, 15},
          {&SkinSheets::titleBarImage, 27, 0, 240, 15, 0, 0}}},
        {"seek bar and time",
         [&] { skin->drawProgresBar(205); },
         {{&SkinSheets::posBarImage, 0, 0, 150 - 16, 10, 16, 72},
          {&SkinSheets::posBarImage, 212, 0, 30, 10, 150, 72},
          {&SkinSheets::numImage, 90, 0, 9, 13, 31, 26},
          {&SkinSheets::numImage, 0, 0, 9, 13, 41, 26},
          {&SkinSheets::numImage, 27, 0, 9, 13, 53, 26},
          {&SkinSheets::numImage, 18, 0, 9, 13, 72, 26},
          {&SkinSheets::numImage, 45, 0, 9, 13, 84, 26}}},
        {"volume",
         [&] { skin->drawVolume(); },
         {{&SkinSheets::volumeImage, 0, 287, 38, 10, 70, 59},
          {&SkinSheets::volumeImage, 0, 422, 14, 10, 108, 59}}},
        {"buttons",
         [&] { skin->drawControl(); },
         {{&SkinSheets::cButtonsImage, 0, 0, 114, 18, 15, 88},
          {&SkinSheets::shuffleRepImage, 29, 1, 45, 13, 159, 89},
          {&SkinSheets::shuffleRepImage, 1, 1, 27, 13, 205, 89}}},
        {"held and toggled buttons",
         [&] {
             // This holds transport button 2 and repeat, with shuffle on, so the expected sprites
             // come from the held rows: CBUTTONS row 18 and SHUFREP rows 31 and 16.
             MainState state = skin->state();
             state.controlBtnPressed = true;
             state.controlBtnIndex = 2;
             state.shuffle = true;
             state.repeatPressed = true;
             skin->setState(state);
             skin->drawControl();
         },
         {{&SkinSheets::cButtonsImage, 46, 18, 22, 18, 61, 88},
          {&SkinSheets::shuffleRepImage, 29, 31, 45, 13, 159, 89},
          {&SkinSheets::shuffleRepImage, 1, 16, 27, 13, 205, 89}}},
        {"EQ and PL",
         [&] { skin->drawEqpl(); },
         {{&SkinSheets::shuffleRepImage, 1, 62, 21, 10, 186, 59},
          {&SkinSheets::shuffleRepImage, 23, 74, 21, 10, 208, 59}}},  // lit: the list shows
        {"song information",
         [&] { skin->drawTitle(); },
         {{&SkinSheets::playPauseImage, 0, 0, 9, 9, 20, 28},
          {&SkinSheets::textImage, 65, 6, 4, 6, 102, 26},
          {&SkinSheets::textImage, 0, 6, 4, 6, 107, 26},
          {&SkinSheets::textImage, 20, 6, 4, 6, 112, 26},
          {&SkinSheets::textImage, 60, 6, 4, 6, 117, 26},
          {&SkinSheets::textImage, 15, 6, 4, 6, 122, 26},
          {&SkinSheets::textImage, 40, 6, 4, 6, 127, 26},
          {&SkinSheets::textImage, 70, 6, 4, 6, 132, 26},
          {&SkinSheets::textImage, 15, 6, 4, 6, 105, 43},
          {&SkinSheets::textImage, 10, 6, 4, 6, 110, 43},
          {&SkinSheets::textImage, 0, 6, 4, 6, 115, 43},
          {&SkinSheets::textImage, 20, 6, 4, 6, 151, 43},
          {&SkinSheets::textImage, 20, 6, 4, 6, 156, 43},
          {&SkinSheets::monoStereoImage, half, 12, half, 12, 176, 41},
          {&SkinSheets::monoStereoImage, 0, 0, half, 12, 204, 41},
          glyph('B', 0),
          glyph('R', 1),
          glyph('K', 4),
          glyph(' ', 6),
          glyph('T', 13),
          glyph(' ', 14),
          glyph(' ', 18)}},
    };
    for (const auto& step : steps) {
        step.draw();
        for (const Sprite& s : step.sprites) {
            // The pointer to member picks the Sprite's sheet from the skin's sheets.
            EXPECT_TRUE(showsSprite(*canvas, skin->sheets().*(s.sheet), s))
                << step.what << ": sprite from (" << s.srcX << "," << s.srcY << ") at (" << s.dstX
                << "," << s.dstY << ")";
        }
    }
}

}  // namespace
