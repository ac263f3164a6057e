// Loading a skin directory: the progress lines, missing or broken sheets, a
// missing directory, the playlist colours of PLEDIT.TXT, and the state a new
// skin starts in.
#include <fstream>

#include "tests/skin/skinfixture.h"

namespace {

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string loadLines(const std::string& name, const int (&codes)[11]) {
    const char* files[] = {"MAIN",     "PLEDIT", "TEXT",    "NUMS_EX",  "PLAYPAUS", "MONOSTER",
                           "CBUTTONS", "POSBAR", "SHUFREP", "TITLEBAR", "VOLUME"};
    std::string text = "loading " + name + "\n";
    for (int i = 0; i < 11; i++) {
        text += "loading res/" + name + "/" + files[i] + ".PNG\n";
        text += std::to_string(codes[i]) + "\n";
    }
    return text;
}

TEST_F(SkinTest, LoadsACompleteSkinAndPrintsTwentyThreeLines) {
    writeProbeSkin(skinDir("winamp"));
    EXPECT_EQ(loadSkin("winamp"), 0);
    EXPECT_EQ(loadOutput, loadLines("winamp", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(skin->graphics, graphics.get());
    EXPECT_NE(skin->skinFont, nullptr);
    EXPECT_EQ(skin->mainImage.getWidth(), 275u);
    EXPECT_EQ(skin->volumeImage.getHeight(), 432u);
}

TEST_F(SkinTest, MissingAndBrokenSheetsAreReportedAndSkipped) {
    writeProbeSkin(skinDir("probe"));
    std::remove("res/probe/TEXT.PNG");
    writeFile("res/probe/VOLUME.PNG", "not a picture");
    EXPECT_EQ(loadSkin("probe"), 0);
    EXPECT_EQ(loadOutput, loadLines("probe", {0, 0, -5, 0, 0, 0, 0, 0, 0, 0, -2}));

    // Without TEXT the song information shows only the play state and the
    // channel indicators; without VOLUME the bar is not drawn at all.
    skin->setSongInfo(300, "Title", 44, 128, true);
    skin->setStatus(1, false, false);
    skin->drawTitle();
    skin->drawVolume();
    ExpectedFrame frame;
    frame.sprite(PLAYPAUS, 0, 0, 9, 9, 20, 28)
        .sprite(MONOSTER, 28, 12, 28, 12, 176, 41)
        .sprite(MONOSTER, 0, 0, 28, 12, 204, 41);
    EXPECT_TRUE(sameFrame(*canvas, frame));
}

TEST_F(SkinTest, MissingDirectoryLoadsNothingAndDrawsNothing) {
    EXPECT_EQ(loadSkin("absent"), 0);
    EXPECT_EQ(loadOutput, loadLines("absent", {-5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5}) +
                              "Config: Could not open res/absent/PLEDIT.TXT\n");
    skin->setSongInfo(300, "Not playing", 44, 128, true);
    skin->drawMain();
    skin->drawTitle();
    skin->drawProgresBar(10);
    skin->drawVolume();
    skin->drawControl();
    skin->drawEqpl();
    EXPECT_TRUE(sameFrame(*canvas, ExpectedFrame()));
}

struct ColorCase {
    const char* name;
    const char* pledit;  // null: no PLEDIT.TXT
    unsigned int normal, current, normalBG, selectedBG;
};
// Names the case in test listings (instead of a dump of its bytes).
void PrintTo(const ColorCase& c, std::ostream* os) { *os << c.name; }

class PleditColors : public SkinTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(PleditColors, AreReadFromSectionText) {
    const ColorCase& c = GetParam();
    writeProbeSkin(skinDir("probe"));
    if (c.pledit != nullptr)
        writeFile("res/probe/PLEDIT.TXT", c.pledit);
    else
        std::remove("res/probe/PLEDIT.TXT");
    loadSkin("probe");
    EXPECT_EQ(skin->colorNormal, c.normal);
    EXPECT_EQ(skin->colorCurrent, c.current);
    EXPECT_EQ(skin->colorNormalBG, c.normalBG);
    EXPECT_EQ(skin->colorSelectedBG, c.selectedBG);
}

// A keyword that is missing reuses the text of the one looked up before it.
INSTANTIATE_TEST_SUITE_P(
    Skin, PleditColors,
    ::testing::Values(
        ColorCase{"AllFour",
                  "[Text]\nNormal=00FF00\nCurrent=FFFFFF\nNormalBG=000000\nSelectedBG=0000FF\n",
                  0x00FF00, 0xFFFFFF, 0x000000, 0x0000FF},
        ColorCase{"OnlyNormal", "[Text]\nNormal=FF00\n", 0xFF00, 0xFF00, 0xFF00, 0xFF00},
        ColorCase{"GapReusesPrevious", "[Text]\nNormal=1\nNormalBG=3\n", 1, 1, 3, 3},
        ColorCase{"NumberSignStartsComments",
                  "[Text]\nNormal=#00FF00\nCurrent=#FFFFFF\nNormalBG=#000000\n"
                  "SelectedBG=#0000FF\n",
                  0, 0, 0, 0},
        ColorCase{"PrefixAndLowerCase", "[Text]\nNormal=0x1a2B\nCurrent=-1\n", 0x1A2B, 0xFFFFFFFF,
                  0xFFFFFFFF, 0xFFFFFFFF},
        ColorCase{"NotHexKeepsTheField", "[Text]\nNormal=zz\nCurrent=12zz\n", 0, 0x12, 0x12, 0x12},
        ColorCase{"TooLongSaturates", "[Text]\nNormal=123456789ABCDEF0123\n", 0xFFFFFFFF,
                  0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
        ColorCase{"OtherSection", "[Colors]\nNormal=FF\n", 0, 0, 0, 0},
        ColorCase{"NoFile", nullptr, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ColorCase>& info) { return std::string(info.param.name); });

TEST(SkinManagerState, StartsWithTheDefaultSongAndNothingHeld) {
    SkinManager skin;
    EXPECT_EQ(skin.songLength, 0u);
    EXPECT_EQ(skin.frequency, 44u);
    EXPECT_EQ(skin.bitrate, 64u);
    EXPECT_TRUE(skin.stereo);
    EXPECT_EQ(skin.title, nullptr);
    EXPECT_EQ(skin.titleScroll, -5);
    EXPECT_EQ(skin.status, 0);
    EXPECT_EQ(skin.controlBtnIndex, -1);
    EXPECT_EQ(skin.skinFont, nullptr);
    EXPECT_EQ(skin.graphics, nullptr);
    EXPECT_FALSE(skin.shuffle || skin.repeat || skin.progressDragging || skin.progressHold ||
                 skin.volumePressed || skin.controlBtnPressed || skin.shufflePressed ||
                 skin.repeatPressed);
    EXPECT_EQ(skin.progressX + skin.timeMode + skin.volumeX, 0);
    EXPECT_EQ(skin.colorNormal | skin.colorCurrent | skin.colorNormalBG | skin.colorSelectedBG, 0u);
}

TEST(SkinManagerState, SetSongInfoStoresAnUpperCaseCopy) {
    SkinManager skin;
    char title[] = "Not playing é";
    skin.setSongInfo(300, title, 48, 320, false);
    title[0] = 'X';  // the skin keeps its own copy
    EXPECT_STREQ(skin.title, "NOT PLAYING é");
    EXPECT_EQ(skin.songLength, 300u);
    EXPECT_EQ(skin.frequency, 48u);
    EXPECT_EQ(skin.bitrate, 320u);
    EXPECT_FALSE(skin.stereo);
    skin.setSongInfo(10, "b", 44, 128, true);
    EXPECT_STREQ(skin.title, "B");
    EXPECT_EQ(skin.titleScroll, -5);
}

}  // namespace
