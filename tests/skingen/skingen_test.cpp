// Tests of the default skin: runs skingen into a temporary directory and
// checks what it wrote against the committed res/winamp, the sprite table,
// the layout the skin draws with, and the demands of opaque blitting (a
// sprite's edge must match the window beneath it, or a seam shows).
//
// A failure of CommittedSkinIsUpToDate after an art change means: rebuild
// the target skingen_update and commit res/winamp.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "skin/geometry.h"
#include "tools/skingen/sprites.h"

namespace fs = std::filesystem;
using skingen::kSheets;
using skingen::kSprites;

namespace {

struct Rect {
    int x, y, w, h;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
    }
    bool contains(Rect r) const {
        return r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= width &&
               r.y + r.h <= height;
    }
    bool same(Rect a, Rect b) const {
        for (int y = 0; y < a.h; ++y)
            for (int x = 0; x < a.w; ++x)
                if (at(a.x + x, a.y + y) != at(b.x + x, b.y + y)) return false;
        return true;
    }
};

Picture readPng(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    Picture pic;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return pic;
    }
    image.format = PNG_FORMAT_RGB;
    pic.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pic.rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << image.message;
        return Picture();
    }
    pic.width = image.width;
    pic.height = image.height;
    return pic;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class SkinGen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "skingen_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        tmp_ = pattern;
        out_ = tmp_ + "/winamp";
        // The tool creates the missing skin directory itself.
        status_ = std::system(("'" + std::string(SKINGEN_PATH) + "' '" + out_ + "'").c_str());
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        if (!tmp_.empty()) fs::remove_all(tmp_, ignored);
    }

    void SetUp() override { ASSERT_EQ(status_, 0) << "skingen failed"; }

    static Picture sheet(const std::string& file) { return readPng(out_ + "/" + file); }

    static std::string tmp_, out_;
    static int status_;
};

std::string SkinGen::tmp_, SkinGen::out_;
int SkinGen::status_ = -1;

TEST_F(SkinGen, CommittedSkinIsUpToDate) {
    std::vector<std::string> files = {"PLEDIT.TXT"};
    for (const auto& s : kSheets) files.push_back(s.file);
    for (const auto& f : files) {
        std::string fresh = readFile(out_ + "/" + f);
        EXPECT_FALSE(fresh.empty()) << f;
        EXPECT_TRUE(fresh == readFile(std::string(COMMITTED_SKIN_DIR) + "/" + f))
            << "res/winamp/" << f << " differs from skingen's output";
    }
}

TEST_F(SkinGen, SheetsHaveTheSizesOfTheSpriteTable) {
    for (const auto& s : kSheets) {
        Picture pic = sheet(s.file);
        EXPECT_EQ(pic.width, s.width) << s.file;
        EXPECT_EQ(pic.height, s.height) << s.file;
        for (const auto& sp : kSprites) {
            if (std::string(sp.file) != s.file) continue;
            EXPECT_TRUE(pic.contains({sp.x, sp.y, sp.w, sp.h})) << s.file << ": " << sp.what;
        }
    }
    Picture text = sheet("TEXT.PNG");
    for (const auto& cell : skingen::kTextCells)
        EXPECT_TRUE(text.contains({cell.x, cell.y, cell.w, 6})) << "glyph " << cell.c;
}

// The rectangles as the skin's drawing code derives them from the layout,
// independently of skingen's own table.
TEST_F(SkinGen, SheetsHoldEveryRectangleTheSkinCuts) {
    const int heldRow = 1 + 3 * shuffleRepeatImgButtonYDistance;
    struct Cut {
        const char* file;
        Rect r;
    } cuts[] = {
        {"MAIN.PNG", {0, 0, 240, controlTop + controlHeigth}},
        {"TITLEBAR.PNG", {27, 0, 240, titleBarHeigth}},
        {"POSBAR.PNG", {0, 0, prBarWidth, prBarHeigth}},
        {"POSBAR.PNG", {prBarWidth + prBarGuideWidth, 0, prBarGuideWidth, prBarHeigth}},
        {"NUMS_EX.PNG", {99, 0, 9, 13}},
        {"PLAYPAUS.PNG", {18, 0, 9, 9}},
        {"MONOSTER.PNG", {0, 12, stereoLeft - monoLeft, 12}},
        {"VOLUME.PNG", {0, volImageLineHeigth * numBars + 2, volWidth, volHeigth}},
        {"VOLUME.PNG", {volGuideWidth, volImageGuideY, volGuideWidth, volHeigth}},
        {"CBUTTONS.PNG", {0, 0, controlWidth, controlHeigth}},
        {"CBUTTONS.PNG", {controlBtnSpace * 4, controlHeigth, controlBtnSpace - 1, controlHeigth}},
        {"SHUFREP.PNG",
         {repeatButtonWidth + 2, heldRow, shuffleButtonWidth, shuffleRepeatImgButtonHeight}},
        {"SHUFREP.PNG", {1, heldRow, repeatButtonWidth, shuffleRepeatImgButtonHeight}},
        {"SHUFREP.PNG", {eqplBtnSpace + 1, eqplBtnImgInitY, eqplWidth, eqplHeigth}},
        {"TEXT.PNG", {136, 0, 6, 6}},  // '@', the widest glyph
        {"TEXT.PNG", {150, 6, 5, 6}},  // '#', the rightmost
        {"TEXT.PNG", {25, 12, 5, 6}},  // the blank cell
    };
    for (const auto& c : cuts)
        EXPECT_TRUE(sheet(c.file).contains(c.r)) << c.file << " at " << c.r.x << "," << c.r.y;
    // The indicators take half the sheet each; wider halves would overlap.
    EXPECT_EQ(sheet("MONOSTER.PNG").width / 2, stereoLeft - monoLeft);
}

// Sprites are copied opaque, so each sprite's corners must have the colour
// MAIN has at the corners of the sprite's place on screen.
TEST_F(SkinGen, SpriteEdgesMatchTheWindowBeneath) {
    struct Blit {
        const char* file;
        Rect src;
        int dstX, dstY;
    } blits[] = {
        {"TITLEBAR.PNG", {27, 0, 240, titleBarHeigth}, 0, 0},
        {"POSBAR.PNG", {0, 0, prBarWidth, prBarHeigth}, prBarLeft, prBarTop},
        {"POSBAR.PNG", {212, 0, 30, 10}, 100, prBarTop},
        {"POSBAR.PNG", {242, 0, 30, 10}, 100, prBarTop},
        {"NUMS_EX.PNG", {90, 0, 9, 13}, timeLeft, timeTop},
        {"NUMS_EX.PNG", {0, 0, 9, 13}, timeLeft + 10, timeTop},
        {"NUMS_EX.PNG", {81, 0, 9, 13}, timeLeft + 53, timeTop},
        {"PLAYPAUS.PNG", {0, 0, 9, 9}, playingLeft, playPausTop},
        {"MONOSTER.PNG", {28, 12, 28, 12}, monoLeft, monostTop},
        {"MONOSTER.PNG", {0, 0, 28, 12}, stereoLeft, monostTop},
        {"VOLUME.PNG", {0, 2, volWidth, volHeigth}, volLeftX, volTopY},
        {"VOLUME.PNG", {0, 407, volWidth, volHeigth}, volLeftX, volTopY},
        {"VOLUME.PNG", {0, volImageGuideY, 14, 10}, volLeftX + 20, volTopY},
        {"VOLUME.PNG", {14, volImageGuideY, 14, 10}, volLeftX + 20, volTopY},
        {"CBUTTONS.PNG", {0, 0, controlWidth, controlHeigth}, controlLeft, controlTop},
        {"CBUTTONS.PNG", {92, 18, 22, 18}, controlLeft + 92, controlTop},
        {"SHUFREP.PNG", {29, 46, 45, 13}, shuffleRepeatLeft, shuffleRepeatTop},
        {"SHUFREP.PNG", {1, 1, 27, 13}, repeatLeft, shuffleRepeatTop},
        {"SHUFREP.PNG", {1, 62, 21, 10}, eqplLeft, eqplTop},
        {"SHUFREP.PNG", {23, 62, 21, 10}, eqplLeft + eqplBtnSpace, eqplTop},
    };
    Picture main = sheet("MAIN.PNG");
    for (const auto& b : blits) {
        Picture pic = sheet(b.file);
        ASSERT_TRUE(pic.contains(b.src)) << b.file;
        for (int dy : {0, b.src.h - 1})
            for (int dx : {0, b.src.w - 1})
                EXPECT_EQ(pic.at(b.src.x + dx, b.src.y + dy), main.at(b.dstX + dx, b.dstY + dy))
                    << b.file << " (" << b.src.x << "," << b.src.y << ") corner +" << dx << ",+"
                    << dy;
    }
}

// Text cells are opaque 5 x 6 blocks: wherever the skin writes text, MAIN
// must be the plain colour of the blank cell. The title row runs to the
// screen edge because a short title's trailing blanks are drawn up to it.
TEST_F(SkinGen, TextAreasAreTheColourOfTheBlankGlyph) {
    Picture text = sheet("TEXT.PNG");
    const uint32_t blank = text.at(25, 12);
    for (int y = 12; y < 18; ++y)
        for (int x = 25; x < 30; ++x)
            ASSERT_EQ(text.at(x, y), blank) << "blank cell at " << x << "," << y;
    // Length and sample-rate digits are cut 4 wide: the fifth column stays blank.
    for (int d = 0; d < 10; ++d)
        for (int y = 6; y < 12; ++y) EXPECT_EQ(text.at(5 * d + 4, y), blank) << "digit " << d;

    Picture main = sheet("MAIN.PNG");
    const Rect areas[] = {
        {lengthLeft, timeTop, 34, 6},              // (mm:ss)
        {titleLeft, timeTop, 240 - titleLeft, 6},  // title
        {bpsLeft, freqTop, 15, 6},                 // bit rate
        {freqLeft, freqTop, 10, 6},                // sample rate
    };
    for (const Rect& a : areas)
        for (int y = a.y; y < a.y + a.h; ++y)
            for (int x = a.x; x < a.x + a.w; ++x)
                ASSERT_EQ(main.at(x, y), blank) << "MAIN at " << x << "," << y;
}

// Every state of a control must look different from its other states.
TEST_F(SkinGen, EveryStateHasItsOwnPicture) {
    auto cells = [](int n, int w, int h) {
        std::vector<Rect> r;
        for (int i = 0; i < n; ++i) r.push_back({w * i, 0, w, h});
        return r;
    };
    struct States {
        const char* file;
        std::vector<Rect> rects;
    } sets[] = {
        {"PLAYPAUS.PNG", {{0, 0, 9, 9}, {9, 0, 9, 9}, {18, 0, 9, 9}}},
        {"MONOSTER.PNG", {{0, 0, 28, 12}, {0, 12, 28, 12}}},
        {"MONOSTER.PNG", {{28, 0, 28, 12}, {28, 12, 28, 12}}},
        {"POSBAR.PNG", {{212, 0, 30, 10}, {242, 0, 30, 10}}},
        {"VOLUME.PNG", {{0, 422, 14, 10}, {14, 422, 14, 10}}},
        {"SHUFREP.PNG", {{1, 1, 27, 13}, {1, 16, 27, 13}, {1, 31, 27, 13}, {1, 46, 27, 13}}},
        {"SHUFREP.PNG", {{29, 1, 45, 13}, {29, 16, 45, 13}, {29, 31, 45, 13}, {29, 46, 45, 13}}},
        {"NUMS_EX.PNG", cells(12, 9, 13)},  // ten digits, blank and minus
    };
    for (int b = 0; b < 5; ++b)
        EXPECT_FALSE(sheet("CBUTTONS.PNG").same({23 * b, 0, 22, 18}, {23 * b, 18, 22, 18}))
            << "button " << b;
    for (const auto& set : sets) {
        Picture pic = sheet(set.file);
        for (size_t i = 0; i < set.rects.size(); ++i)
            for (size_t j = i + 1; j < set.rects.size(); ++j)
                EXPECT_FALSE(pic.same(set.rects[i], set.rects[j]))
                    << set.file << ": (" << set.rects[i].x << "," << set.rects[i].y
                    << ") looks like (" << set.rects[j].x << "," << set.rects[j].y << ")";
    }
}

TEST_F(SkinGen, VolumeBarFillsFurtherAtEveryStrip) {
    Picture vol = sheet("VOLUME.PNG");
    const Rect empty{0, 2, volWidth, volHeigth};
    int previous = 0;
    for (int i = 1; i <= numBars; ++i) {
        int changed = 0;
        for (int y = 0; y < volHeigth; ++y)
            for (int x = 0; x < volWidth; ++x)
                changed +=
                    vol.at(x, volImageLineHeigth * i + 2 + y) != vol.at(empty.x + x, empty.y + y);
        EXPECT_GT(changed, previous) << "strip " << i;
        previous = changed;
    }
}

// The colours must reach the skin loader, which reads them with Config and
// parses them as hex: "#RRGGBB" would be taken for a comment.
TEST_F(SkinGen, PlaylistColoursAreReadableHex) {
    Config colours(out_ + "/PLEDIT.TXT");
    std::vector<unsigned int> rgb;
    for (const char* key : {"Normal", "Current", "NormalBG", "SelectedBG"}) {
        std::string value;
        colours.getVar(key, value, "Text");
        unsigned int c = 0;
        EXPECT_EQ(std::sscanf(value.c_str(), "%x", &c), 1) << key << " = '" << value << "'";
        rgb.push_back(c);
    }
    EXPECT_NE(rgb[0], rgb[2]) << "text in the background colour";
    EXPECT_NE(rgb[1], rgb[3]) << "current entry in the selection colour";
}

}  // namespace
