// The layout globals hold the values the main window is drawn and touched at.
#include "skin/geometry.h"

#include <gtest/gtest.h>

namespace {

// One global with its name, so a failing check says which global is wrong.
struct Global {
    const char* name;
    int value;
    int expected;
};

// The derived values agree with the bases listed. prBarMaxPos 182 is prBarWidth 212 less
// prBarGuideWidth 30, and prBarGuideBaseX 31 is prBarLeft 16 plus 15. volMaxPos 54 is volWidth 68
// less volGuideWidth 14, and volGuideBaseX 77 is volLeftX 70 plus 7.
TEST(Geometry, BaseAndDerivedValues) {
    const Global globals[] = {
        {"titleBarHeigth", titleBarHeigth, 15},
        {"playingLeft", playingLeft, 20},
        {"prBarLeft", prBarLeft, 16},
        {"prBarWidth", prBarWidth, 212},
        {"prBarHeigth", prBarHeigth, 10},
        {"prBarGuideWidth", prBarGuideWidth, 30},
        {"volLeftX", volLeftX, 70},
        {"volWidth", volWidth, 68},
        {"volHeigth", volHeigth, 10},
        {"volGuideWidth", volGuideWidth, 14},
        {"volMaxVal", volMaxVal, 85},
        {"volImageLineHeigth", volImageLineHeigth, 15},
        {"numBars", numBars, 27},
        {"controlWidth", controlWidth, 114},
        {"controlHeigth", controlHeigth, 18},
        {"controlBtnSpace", controlBtnSpace, 23},
        {"shuffleRepeatImgButtonHeight", shuffleRepeatImgButtonHeight, 13},
        {"shuffleRepeatImgButtonYDistance", shuffleRepeatImgButtonYDistance, 15},
        {"shuffleButtonWidth", shuffleButtonWidth, 45},
        {"repeatButtonWidth", repeatButtonWidth, 27},
        {"eqplWidth", eqplWidth, 21},
        {"eqplHeigth", eqplHeigth, 10},
        {"eqplBtnSpace", eqplBtnSpace, 22},
        {"eqplBtnImgInitY", eqplBtnImgInitY, 62},
        {"baseY", baseY, 0},
        {"timeTop", timeTop, 26},
        {"playPausTop", playPausTop, 28},
        {"timeLeft", timeLeft, 31},
        {"lengthLeft", lengthLeft, 102},
        {"titleLeft", titleLeft, 142},
        {"freqTop", freqTop, 43},
        {"bpsLeft", bpsLeft, 105},
        {"freqLeft", freqLeft, 151},
        {"monostTop", monostTop, 41},
        {"monoLeft", monoLeft, 176},
        {"stereoLeft", stereoLeft, 204},
        {"prBarTop", prBarTop, 72},
        {"prBarGuideBaseX", prBarGuideBaseX, 31},
        {"prBarMaxPos", prBarMaxPos, 182},
        {"volTopY", volTopY, 59},
        {"volMaxPos", volMaxPos, 54},
        {"volGuideBaseX", volGuideBaseX, 77},
        {"volImageGuideY", volImageGuideY, 422},
        {"controlTop", controlTop, 88},
        {"controlLeft", controlLeft, 15},
        {"shuffleRepeatTop", shuffleRepeatTop, 89},
        {"shuffleRepeatLeft", shuffleRepeatLeft, 159},
        {"repeatLeft", repeatLeft, 205},
        {"eqplTop", eqplTop, 59},
        {"eqplLeft", eqplLeft, 186},
    };
    // EXPECT_EQ does not stop the test, so one run reports every wrong global.
    for (const Global& g : globals) EXPECT_EQ(g.value, g.expected) << g.name;
}

}  // namespace
