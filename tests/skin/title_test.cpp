// The song information area with the probe skin: play state, length, rates,
// channel indicators and the title with its scroll cycle.
#include <string>
#include <thread>

#include "skin/mainwindow.h"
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
    std::string length;     // between the brackets: "05:00"
    std::string bitrate;    // three cells
    std::string frequency;  // two cells
    bool stereo;
    int half;           // half the MONOSTER width
    std::string title;  // as drawn, separator included
};

// The left four columns of the TEXT cell of each character, 5 pixels apart:
// the number fields' sprites.
void numberField(ExpectedFrame& frame, const std::string& text, int x, int y) {
    const std::string punctuation = "|.:()-";  // TEXT's digit row, from x 50
    for (char c : text) {
        const size_t p = punctuation.find(c);
        const Point cell =
            p != std::string::npos ? Point{50 + 5 * static_cast<int>(p), 6} : textCell(c);
        frame.sprite(TEXT, cell.x, cell.y, 4, 6, x, y);
        x += 5;
    }
}

// Everything drawTitle draws, at the places the main window has for it.
ExpectedFrame songInfoFrame(const Fields& f) {
    ExpectedFrame frame;
    frame.sprite(PLAYPAUS, f.playCell, 0, 9, 9, 20, 28);
    numberField(frame, "(" + f.length + ")", 102, 26);
    numberField(frame, f.bitrate, 105, 43);
    numberField(frame, f.frequency, 151, 43);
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

// Numbers too wide for their cells take a compact form of digits and letters:
// hours and minutes past 99:59, "1K4" for 1411 kbit/s, the top two digits of
// 192 kHz; a stream's length is dashes.
INSTANTIATE_TEST_SUITE_P(
    Skin, SongInfoFields,
    ::testing::Values(
        InfoCase{"Paused", 0, 300, 128, 44, true, {9, "05:00", "128", "44", true, 28, "ABC     "}},
        InfoCase{
            "Playing", 1, 3599, 64, 8, false, {0, "59:59", "064", "08", false, 28, "ABC     "}},
        InfoCase{"Stopped",
                 static_cast<unsigned int>(-1),
                 6000,
                 1411,
                 192,
                 true,
                 {18, "01H40", "1K4", "19", true, 28, "ABC     "}},
        InfoCase{
            "UnknownStatus", 2, 0, 0, 0, true, {18, "--:--", "000", "00", true, 28, "ABC     "}},
        InfoCase{"WidestPlainNumbers",
                 1,
                 5999,
                 999,
                 99,
                 true,
                 {0, "99:59", "999", "99", true, 28, "ABC     "}},
        InfoCase{"FirstWideNumbers",
                 1,
                 6300,
                 1000,
                 100,
                 true,
                 {0, "01H45", "1K0", "10", true, 28, "ABC     "}},
        InfoCase{"LongestEntry",
                 1,
                 65535,
                 65535,
                 65,
                 true,
                 {0, "18H12", "65K", "65", true, 28, "ABC     "}}),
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
        EXPECT_TRUE(
            sameFrame(*canvas, songInfoFrame({9, "05:00", "128", "44", c.stereo, c.half, "     "})))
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
            MainState state = skin->state();
            state.songLength = 300;
            state.bitrate = 128;
            skin->setState(state);
        }
        for (int call = 0; call < 3; call++) skin->drawTitle();
        EXPECT_TRUE(sameFrame(*canvas, songInfoFrame({9, "05:00", "128", "44", true, 28, c.drawn})))
            << (c.title ? c.title : "no title");
        EXPECT_EQ(skin->state().titleScroll, -5);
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
    MainState state = withSongInfo(MainState(), 300, "ABCDEFGHIJKLMNOPQRST", 44, 128, true);
    state.titleScroll = 18;
    state = scrollTitle(state);  // position 19: the last byte and the five blanks
    mainwindow::drawTitle(skin->sheets(), state, *graphics);
    EXPECT_EQ(titleWindow(), std::string("T     ") + std::string(11, '\0'));
    EXPECT_EQ(state.titleScroll, 19);
}

TEST_F(SongInfoArea, NewTitleStartsFromItsBeginning) {
    const char alphabet[] = "abcdefghijklmnopqrstuvwxyz";
    MainState state = withSongInfo(MainState(), 300, alphabet, 44, 128, true);
    state.titleScroll = 9;
    state = withSongInfo(state, 300, alphabet, 44, 128, true);  // the same: goes on
    state = scrollTitle(state);
    mainwindow::drawTitle(skin->sheets(), state, *graphics);
    EXPECT_EQ(titleWindow(), "KLMNOPQRSTUVWXYZ ");
    state = scrollTitle(withSongInfo(state, 300, "ABCDEFGHIJKLMNOPQRST", 44, 128, true));
    mainwindow::drawTitle(skin->sheets(), state, *graphics);
    EXPECT_EQ(state.titleScroll, -4);
    EXPECT_EQ(titleWindow(), "ABCDEFGHIJKLMNOPQ");
}

// A short title after a long one: the cells the long one covered right of the
// new text are blank, not the old title's glyphs.
TEST_F(SongInfoArea, ShorterTitleLeavesNothingOfTheOldOne) {
    skin->setSongInfo(300, "The Quiet Engines - Low Tide", 44, 128, true);
    for (int call = 0; call < 8; call++) skin->drawTitle();  // scrolled a little
    skin->setSongInfo(300, "Brief", 44, 128, true);
    skin->drawTitle();
    std::string cells;  // to the screen's edge
    for (int k = 0; k < 20; k++) cells += glyphAt(*canvas, 142 + 5 * k, 26);
    EXPECT_EQ(cells, "BRIEF" + std::string(12, ' ') + std::string(3, '\0'));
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
