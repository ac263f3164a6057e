// Loading a skin directory: the progress lines, missing or broken sheets, a
// missing directory, the playlist colours of PLEDIT.TXT, and the state a new
// skin starts in.
#include <png.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "config/log.h"
#include "display/nulloutput.h"
#include "skin/skinfiles.h"
#include "tests/skin/skinfixture.h"

namespace {

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Builds the log expected from a load: a header line, then for each of the eleven sheets its path
// line and the reader's code, 23 lines in all. The codes are indexed like files, and BrokenSheet
// indexes them by its Sheet value, so the two orders must agree.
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

// A probe skin whose sheets all read with code 0 loads with result 0 and no fallback lines. MAIN
// is 275 wide and VOLUME is 432 tall.
TEST_F(SkinTest, LoadsACompleteSkinAndPrintsTwentyThreeLines) {
    writeProbeSkin(skinDir("winamp"));
    EXPECT_EQ(loadSkin("winamp"), 0);
    EXPECT_EQ(loadOutput, loadLines("winamp", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(skin->graphics(), graphics.get());
    EXPECT_EQ(skin->sheets().mainImage.getWidth(), 275u);
    EXPECT_EQ(skin->sheets().volumeImage.getHeight(), 432u);
}

// The playing frame of the tests below: every region of the main window.
void drawPlayingFrame(SkinManager& skin) {
    // The song, status and volume are set before any draw call, so every region below is drawn
    // from that state.
    skin.setSongInfo(278, "Brelko Quartet", 44, 320, true);
    skin.setStatus(1, false, false);
    skin.setVolume(60);
    skin.drawMain();
    skin.drawTitle();
    skin.drawProgresBar(205);
    skin.drawVolume();
    skin.drawControl();
    skin.drawEqpl();
}

// The playing frame as skin `choice` draws it, on a canvas of its own.
std::vector<unsigned char> frameOf(const std::string& choice) {
    // Keeps this second skin's load lines out of the log the test checks.
    LogCapture quiet;
    auto canvas = std::make_unique<Canvas>(std::make_unique<NullOutput>());
    Graphics graphics(canvas.get());
    std::vector<unsigned char> frame;
    {
        SkinManager skin;
        skin.load(choice.c_str(), &graphics);
        drawPlayingFrame(skin);
        // Copies the whole canvas, BUFFER_SIZE bytes, so the caller can compare it byte for byte.
        frame.assign(canvas->getBuffer(), canvas->getBuffer() + Canvas::BUFFER_SIZE);
    }
    canvas.reset();
    return frame;
}

void writeBytes(const std::string& path, std::string_view bytes) {
    // Binary mode, so the bytes land on disk unchanged.
    std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
}

struct BrokenSheetCase {
    const char* name;
    Sheet sheet;
    // The reader gives 0 for "Truncated" and "AbsurdlyWide" as well, yet those sheets are still
    // replaced.
    int code;  // what the PNG reader answers for the file
    std::function<void(const std::string& path)> breakFile;
};
// Names the case in test listings instead of printing its bytes.
void PrintTo(const BrokenSheetCase& c, std::ostream* os) { *os << c.name; }

class BrokenSheet : public SkinTest, public ::testing::WithParamInterface<BrokenSheetCase> {};

// A sheet that cannot be used is replaced by the built-in skin's sheet alone:
// the frame is the one drawn when that single file is the built-in's.
TEST_P(BrokenSheet, IsTakenFromTheBuiltinSkin) {
    const BrokenSheetCase& c = GetParam();
    const std::string file = sheetFile(c.sheet);
    // "expected" is the probe skin with just this one sheet replaced by the built-in file's bytes;
    // "probe" is the same skin with that file broken.
    writeProbeSkin(skinDir("expected"));
    writeBytes(skinDir("expected") + "/" + file, builtinSkinFile(file));
    writeProbeSkin(skinDir("probe"));
    c.breakFile(skinDir("probe") + "/" + file);

    loadSkin("probe");
    // Every sheet reads with code 0 except the broken one, which gets its case's code.
    int codes[11] = {};
    codes[c.sheet] = c.code;
    std::string expected = loadLines("probe", codes);
    const std::string codeLine = "loading res/probe/" + file + "\n" + std::to_string(c.code) + "\n";
    // The fallback line goes right after the broken sheet's code line. For "Missing", TEXT is
    // followed by "loading res/probe/TEXT.PNG", "-5" and then "TEXT.PNG taken from the built-in
    // skin".
    expected.insert(expected.find(codeLine) + codeLine.size(),
                    file + " taken from the built-in skin\n");
    EXPECT_EQ(loadOutput, expected);

    drawPlayingFrame(*skin);
    // The whole canvas must match the frame drawn by the "expected" skin, so no other sheet may
    // fall back to the built-in one.
    EXPECT_TRUE(std::equal(canvas->getBuffer(), canvas->getBuffer() + Canvas::BUFFER_SIZE,
                           frameOf("expected").begin()));
}

INSTANTIATE_TEST_SUITE_P(
    Skin, BrokenSheet,
    ::testing::Values(
        BrokenSheetCase{"Missing", TEXT, -5, [](const std::string& p) { std::remove(p.c_str()); }},
        BrokenSheetCase{"NotAPicture", VOLUME, -2,
                        [](const std::string& p) { writeFile(p, "not a picture"); }},
        // The header reads, the pixels do not.
        BrokenSheetCase{"Truncated", MAIN, 0,
                        [](const std::string& p) {
                            // Keeps the first half of the file's bytes: enough for the header to
                            // read, not enough for the pixels.
                            std::ifstream in(p, std::ios::binary);
                            std::string bytes((std::istreambuf_iterator<char>(in)), {});
                            writeBytes(p, std::string_view(bytes).substr(0, bytes.size() / 2));
                        }},
        BrokenSheetCase{"AbsurdlyWide", POSBAR, 0,
                        [](const std::string& p) {
                            // Writes a valid RGB PNG of 2 rows, one column wider than
                            // kMaxSheetSide, with every byte 99.
                            png_image image{};
                            image.version = PNG_IMAGE_VERSION;
                            image.width = kMaxSheetSide + 1;
                            image.height = 2;
                            image.format = PNG_FORMAT_RGB;
                            const std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image), 99);
                            png_image_write_to_file(&image, p.c_str(), 0, pixels.data(), 0,
                                                    nullptr);
                        }}),
    [](const ::testing::TestParamInfo<BrokenSheetCase>& info) {
        // The case name becomes the test name's suffix.
        return std::string(info.param.name);
    });

TEST_F(SkinTest, MissingDirectoryShowsTheBuiltinSkin) {
    // Even with no directory the load answers 0. Each sheet reads -5 and falls back, and one more
    // line reports the missing PLEDIT.TXT.
    EXPECT_EQ(loadSkin("absent"), 0);
    std::string expected = "loading absent\n";
    for (const char* file : kSheetFiles) {
        expected += std::string("loading res/absent/") + file + "\n-5\n" + file +
                    " taken from the built-in skin\n";
    }
    EXPECT_EQ(loadOutput, expected + "Config: Could not open res/absent/PLEDIT.TXT\n");
    drawPlayingFrame(*skin);
    // The fallback frame must equal the one drawn from the source tree's res/winamp.
    EXPECT_TRUE(std::equal(canvas->getBuffer(), canvas->getBuffer() + Canvas::BUFFER_SIZE,
                           frameOf(BRELKO_SOURCE_DIR "/res/winamp").begin()));
}

struct ColorCase {
    const char* name;
    // Each colour field holds the value expected after loading.
    const char* pledit;  // null: no PLEDIT.TXT
    unsigned int normal, current, normalBG, selectedBG;
};
// Names the case in test listings (instead of a dump of its bytes).
void PrintTo(const ColorCase& c, std::ostream* os) { *os << c.name; }

class PleditColors : public SkinTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(PleditColors, AreReadFromSectionText) {
    const ColorCase& c = GetParam();
    writeProbeSkin(skinDir("probe"));
    // The path is relative, so it relies on the working directory being the one the fixture's
    // skins are written under.
    if (c.pledit != nullptr)
        writeFile("res/probe/PLEDIT.TXT", c.pledit);
    else
        std::remove("res/probe/PLEDIT.TXT");
    loadSkin("probe");
    // In "GapReusesPrevious" the missing Current takes Normal's 1 and the missing SelectedBG takes
    // NormalBG's 3. With "-1" the value saturates to 0xFFFFFFFF and the two missing keys after it
    // reuse that.
    EXPECT_EQ(skin->sheets().colorNormal, c.normal);
    EXPECT_EQ(skin->sheets().colorCurrent, c.current);
    EXPECT_EQ(skin->sheets().colorNormalBG, c.normalBG);
    EXPECT_EQ(skin->sheets().colorSelectedBG, c.selectedBG);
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
    const MainState s = skin.state();
    EXPECT_EQ(s.songLength, 0u);
    EXPECT_EQ(s.frequency, 44u);
    EXPECT_EQ(s.bitrate, 64u);
    EXPECT_TRUE(s.stereo);
    EXPECT_EQ(s.title, nullptr);
    // A new skin's title scroll starts at -5, and setSongInfo sets it back to that.
    EXPECT_EQ(s.titleScroll, -5);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.controlBtnIndex, -1);
    EXPECT_EQ(skin.graphics(), nullptr);
    EXPECT_FALSE(s.shuffle || s.repeat || s.progressDragging || s.progressHold || s.volumePressed ||
                 s.controlBtnPressed || s.shufflePressed || s.repeatPressed);
    // The three positions are checked through their sum.
    EXPECT_EQ(s.progressX + s.timeMode + s.volumeX, 0);
    const SkinSheets& sheets = skin.sheets();
    // The four colours ORed together are 0 only if each of them is 0.
    EXPECT_EQ(
        sheets.colorNormal | sheets.colorCurrent | sheets.colorNormalBG | sheets.colorSelectedBG,
        0u);
}

TEST(SkinManagerState, SetSongInfoStoresAnUpperCaseCopy) {
    SkinManager skin;
    // Only the ASCII letters change case; the two UTF-8 bytes of the accented letter come back
    // unchanged.
    char title[] = "Not playing \xC3\xA9";
    skin.setSongInfo(300, title, 48, 320, false);
    title[0] = 'X';  // the skin keeps its own copy
    MainState s = skin.state();
    ASSERT_NE(s.title, nullptr);
    EXPECT_EQ(*s.title, "NOT PLAYING \xC3\xA9");
    EXPECT_EQ(s.songLength, 300u);
    EXPECT_EQ(s.frequency, 48u);
    EXPECT_EQ(s.bitrate, 320u);
    EXPECT_FALSE(s.stereo);
    // A second call replaces the title and returns the scroll to -5.
    skin.setSongInfo(10, "b", 44, 128, true);
    s = skin.state();
    ASSERT_NE(s.title, nullptr);
    EXPECT_EQ(*s.title, "B");
    EXPECT_EQ(s.titleScroll, -5);
}

}  // namespace
