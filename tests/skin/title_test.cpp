// The song information area with the probe skin: play state, length, rates,
// channel indicators and the title with its scroll cycle.
#include <string>
#include <thread>

#include "tests/skin/skinfixture.h"

namespace {

class SongInfoArea : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        loadProbeSkin();
    }

    // The 17 title cells as glyphs ('\0' where nothing is drawn).
    std::string titleWindow() const {
        std::string cells;
        for (int k = 0; k < 17; k++) cells += glyphAt(*canvas, 142 + 5 * k, 26);
        return cells;
    }
};

struct Fields {
    int playCell;
    int length[4];
    int bitrate[3];
    int frequency[2];
    bool stereo;
    int half;           // half the MONOSTER width
    std::string title;  // as drawn, separator included
};

// Everything drawTitle draws, at the places the main window has for it.
ExpectedFrame songInfoFrame(const Fields& f) {
    ExpectedFrame frame;
    frame.sprite(PLAYPAUS, f.playCell, 0, 9, 9, 20, 28)
        .sprite(TEXT, 65, 6, 4, 6, 102, 26)
        .sprite(TEXT, 70, 6, 4, 6, 132, 26)
        .sprite(TEXT, 60, 6, 4, 6, 117, 26);
    const int lengthX[] = {107, 112, 122, 127};
    for (int i = 0; i < 4; i++) frame.sprite(TEXT, 5 * f.length[i], 6, 4, 6, lengthX[i], 26);
    for (int i = 0; i < 3; i++) frame.sprite(TEXT, 5 * f.bitrate[i], 6, 4, 6, 105 + 5 * i, 43);
    for (int i = 0; i < 2; i++) frame.sprite(TEXT, 5 * f.frequency[i], 6, 4, 6, 151 + 5 * i, 43);
    if (f.half > 0) {
        frame.sprite(MONOSTER, f.half, f.stereo ? 12 : 0, f.half, 12, 176, 41)
            .sprite(MONOSTER, 0, f.stereo ? 0 : 12, f.half, 12, 204, 41);
    }
    for (size_t k = 0; k < f.title.size(); k++) {
        const int x = 142 + 5 * static_cast<int>(k);
        if (x >= 240) break;
        const Point cell = textCell(f.title[k]);
        frame.sprite(TEXT, cell.x, cell.y, std::min(5, 240 - x), 6, x, 26);
    }
    return frame;
}

struct InfoCase {
    const char* name;
    unsigned int status, length, bitrate, frequency;
    bool stereo;
    Fields drawn;
};
// Names the case in test listings (instead of a dump of its bytes).
void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

class SongInfoFields : public SongInfoArea, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(SongInfoFields, AreDrawnFromTheStoredSong) {
    const InfoCase& c = GetParam();
    skin->setSongInfo(c.length, "Abc", c.frequency, c.bitrate, c.stereo);
    skin->setStatus(c.status, false, false);
    skin->drawTitle();
    EXPECT_TRUE(sameFrame(*canvas, songInfoFrame(c.drawn)));
}

// A leading digit of 10 or more draws whatever follows the digits in TEXT.
INSTANTIATE_TEST_SUITE_P(
    Skin, SongInfoFields,
    ::testing::Values(InfoCase{"Paused",
                               0,
                               300,
                               128,
                               44,
                               true,
                               {9, {0, 5, 0, 0}, {1, 2, 8}, {4, 4}, true, 28, "ABC     "}},
                      InfoCase{"Playing",
                               1,
                               3599,
                               64,
                               8,
                               false,
                               {0, {5, 9, 5, 9}, {0, 6, 4}, {0, 8}, false, 28, "ABC     "}},
                      InfoCase{"Stopped",
                               static_cast<unsigned int>(-1),
                               6000,
                               1411,
                               192,
                               true,
                               {18, {10, 0, 0, 0}, {14, 1, 1}, {19, 2}, true, 28, "ABC     "}},
                      InfoCase{"UnknownStatus",
                               2,
                               0,
                               0,
                               0,
                               true,
                               {18, {0, 0, 0, 0}, {0, 0, 0}, {0, 0}, true, 28, "ABC     "}}),
    [](const ::testing::TestParamInfo<InfoCase>& info) { return std::string(info.param.name); });

TEST_F(SongInfoArea, ChannelIndicatorsUseHalfTheSheetWidth) {
    const struct {
        int width;
        bool stereo;
        int half;
    } cases[] = {{56, true, 28}, {56, false, 28}, {57, true, 28}, {40, false, 20}, {1, true, 0}};
    for (const auto& c : cases) {
        writeProbeSheet("res/probe/MONOSTER.PNG", MONOSTER, {c.width, 24});
        loadSkin("probe");
        canvas->clear(0, 0, 0);
        skin->setSongInfo(300, "", 44, 128, c.stereo);
        skin->drawTitle();
        EXPECT_TRUE(sameFrame(
            *canvas,
            songInfoFrame({9, {0, 5, 0, 0}, {1, 2, 8}, {4, 4}, c.stereo, c.half, "     "})))
            << "MONOSTER width " << c.width << (c.stereo ? " stereo" : " mono");
    }
}

TEST_F(SongInfoArea, ShortTitlesAreDrawnWholeWithTheirSeparator) {
    const struct {
        const char* title;  // null: no title stored yet
        const char* drawn;
    } cases[] = {
        {nullptr, "NO TITLE     "},
        {"Not playing", "NOT PLAYING     "},
        {"caf\xC3\xA9", "CAF       "},                    // two bytes, two blanks
        {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPQ     "},  // last glyphs clipped
        {"ABCDEFGHIJKLMNO\xC3\xA9", "ABCDEFGHIJKLMNO       "},
    };
    for (const auto& c : cases) {
        loadSkin("probe");
        canvas->clear(0, 0, 0);
        if (c.title != nullptr) {
            skin->setSongInfo(300, c.title, 44, 128, true);
        } else {
            skin->songLength = 300;
            skin->bitrate = 128;
        }
        for (int call = 0; call < 3; call++) skin->drawTitle();
        EXPECT_TRUE(sameFrame(
            *canvas, songInfoFrame({9, {0, 5, 0, 0}, {1, 2, 8}, {4, 4}, true, 28, c.drawn})))
            << (c.title ? c.title : "no title");
        EXPECT_EQ(skin->titleScroll, -5);
    }
}

TEST_F(SongInfoArea, LongTitleScrollsThroughItsCycle) {
    const std::string title = "ABCDEFGHIJKLMNOPQRST";  // 20 bytes
    const std::string padded = title + std::string(22, ' ');
    skin->setSongInfo(300, title.c_str(), 44, 128, true);
    // Shown position per call: the start for five calls (six in later
    // cycles), then one glyph further per call up to the last byte.
    std::vector<int> positions(5, 0);
    for (int p = 1; p < 20; p++) positions.push_back(p);
    for (int i = 0; i < 6; i++) positions.push_back(0);
    for (int p = 1; p < 4; p++) positions.push_back(p);
    for (size_t call = 0; call < positions.size(); call++) {
        skin->drawTitle();
        EXPECT_EQ(titleWindow(), padded.substr(positions[call], 17)) << "call " << call + 1;
    }
}

TEST_F(SongInfoArea, ScrolledPieceNearTheEndIsShort) {
    skin->setSongInfo(300, "ABCDEFGHIJKLMNOPQRST", 44, 128, true);
    skin->titleScroll = 18;
    canvas->clear(0, 0, 0);
    skin->drawTitle();  // position 19: the last byte and the five blanks
    EXPECT_EQ(titleWindow(), std::string("T     ") + std::string(11, '\0'));
    EXPECT_EQ(skin->titleScroll, 19);
}

TEST_F(SongInfoArea, NewTitleKeepsTheScrollPositionUnlessItIsTooShort) {
    skin->setSongInfo(300, "ABCDEFGHIJKLMNOPQRST", 44, 128, true);
    skin->titleScroll = 9;
    skin->setSongInfo(300, "abcdefghijklmnopqrstuvwxyz", 44, 128, true);
    skin->drawTitle();
    EXPECT_EQ(titleWindow(), "KLMNOPQRSTUVWXYZ ");
    skin->titleScroll = 18;
    skin->setSongInfo(300, "ABCDEFGHIJKLMNOPQR", 44, 128, true);  // 18 bytes
    skin->drawTitle();
    EXPECT_EQ(skin->titleScroll, -5);
    EXPECT_EQ(titleWindow(), "ABCDEFGHIJKLMNOPQ");
}

// Touches change the skin's state while the refresh thread draws it, and the
// title may be replaced meanwhile: every title drawn must be one whole title.
TEST_F(SongInfoArea, DrawingWhileAnotherThreadChangesTheSkin) {
    const std::string first(30, 'A'), second(30, 'B');
    std::thread other([&] {
        for (int i = 0; i < 2000; i++) {
            skin->setSongInfo(300, (i % 2 ? first : second).c_str(), 44, 128, true);
            skin->verifyTimePressed(50, 30);
            skin->verifyControlMoved(170 + i % 50, 95);
            skin->calcVolX(i % 140);
            skin->setVolume(static_cast<unsigned short>(i % 86));
        }
    });
    for (int i = 0; i < 2000; i++) {
        skin->drawTitle();
        skin->drawProgresBar(i % 300);
        skin->drawVolume();
        skin->drawControl();
        const std::string shown = titleWindow();
        ASSERT_FALSE(shown.find('A') != std::string::npos && shown.find('B') != std::string::npos)
            << shown;
    }
    other.join();
}

}  // namespace
