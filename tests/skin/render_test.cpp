// Main-window drawing with the probe skin: each drawing operation is checked
// against the whole canvas, so every sprite must come from the right sheet
// rectangle, land at the right place, and nothing else may be drawn.
#include "skin/mainwindow.h"
#include "tests/skin/skinfixture.h"

namespace {

class Render : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        // Every Render test starts with the probe skin loaded on the fixture's canvas.
        loadProbeSkin();
    }
};

TEST_F(Render, MainDrawsTheBackgroundClippedToTheScreenAndTheTitleBar) {
    skin->drawMain();
    ExpectedFrame frame;
    // MAIN is 275 wide, so only its first 240 columns land on screen. TITLEBAR's strip from column
    // 27 then covers the top 15 rows.
    frame.sprite(MAIN, 0, 0, 240, 116, 0, 0).sprite(TITLEBAR, 27, 0, 240, 15, 0, 0);
    EXPECT_TRUE(sameFrame(*canvas, frame));
}

// EQ is always off; PL is lit while the playlist shows, when the sheet has the lit row.
TEST_F(Render, EqIsDrawnOffAndPlLitWhileThePlaylistShows) {
    const struct {
        const char* what;
        bool shown;
        int sheetHeight;
        int plRow;
    } cases[] = {
        {"playlist shown", true, 85, 74},
        {"playlist hidden", false, 85, 62},
        {"shown, but the sheet ends before the lit row", true, 72, 62},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeProbeSheet(skinDir("probe") + "/SHUFREP.PNG", SHUFREP, {92, c.sheetHeight});
        loadSkin("probe");
        // The canvas is cleared first because drawEqpl paints only its two buttons and the rest
        // must read as nothing drawn.
        canvas->clear(0, 0, 0);
        MainState state;
        state.playlistShown = c.shown;
        mainwindow::drawEqpl(skin->sheets(), state, *graphics);
        ExpectedFrame frame;
        frame.sprite(SHUFREP, 1, 62, 21, 10, 186, 59).sprite(SHUFREP, 23, c.plRow, 21, 10, 208, 59);
        EXPECT_TRUE(sameFrame(*canvas, frame));
    }
}

// The seek bar with its thumb and the time display with its sign cell.
ExpectedFrame seekFrame(int thumbCentre, bool heldThumb, bool minus, const int (&digits)[4]) {
    ExpectedFrame frame;
    // The bar is 212 wide at (16, 72), and the 30-wide thumb is centred on thumbCentre, taken from
    // x 242 when held and 212 otherwise. The sign cell at x 31 is NUMS_EX x 99 for minus and 90
    // otherwise, and digit d is cut from x 9 * d.
    frame.sprite(POSBAR, 0, 0, 212, 10, 16, 72)
        .sprite(POSBAR, heldThumb ? 242 : 212, 0, 30, 10, thumbCentre - 15, 72)
        .sprite(NUMS_EX, minus ? 99 : 90, 0, 9, 13, 31, 26);
    const int x[] = {41, 53, 72, 84};
    for (int i = 0; i < 4; i++) frame.sprite(NUMS_EX, 9 * digits[i], 0, 9, 13, x[i], 26);
    return frame;
}

struct TimeCase {
    const char* name;
    unsigned int length, seconds;
    int timeMode;
    int thumbCentre;
    int digits[4];
};
// Names the case in test listings (instead of a dump of its bytes).
void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

class TimeDisplay : public Render, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TimeDisplay, ShowsTheClampedPlayTime) {
    const TimeCase& c = GetParam();
    MainState state;
    state.songLength = c.length;
    state.timeMode = c.timeMode;
    mainwindow::drawProgressBar(skin->sheets(), state, c.seconds, *graphics);
    // Without a length there is no remaining time: a stream counts up.
    const bool minus = c.timeMode == 1 && c.length > 0;
    EXPECT_TRUE(sameFrame(*canvas, seekFrame(c.thumbCentre, false, minus, c.digits)));
}

INSTANTIATE_TEST_SUITE_P(
    Skin, TimeDisplay,
    ::testing::Values(TimeCase{"ClampedToTheLength", 300, 754, 0, 213, {0, 5, 0, 0}},
                      TimeCase{"Elapsed", 3600, 754, 0, 69, {1, 2, 3, 4}},
                      TimeCase{"Remaining", 300, 100, 1, 91, {0, 3, 2, 0}},
                      TimeCase{"RemainingPastTheEnd", 300, 400, 1, 213, {0, 0, 0, 0}},
                      TimeCase{"LastFullMinute", 6000, 5999, 0, 212, {9, 9, 5, 9}},
                      TimeCase{"MinutesCappedAt99", 7000, 6005, 0, 187, {9, 9, 0, 5}},
                      TimeCase{"TenHours", 36000, 36000, 0, 213, {9, 9, 0, 0}},
                      TimeCase{"NoLengthAtTheStart", 0, 0, 0, 31, {0, 0, 0, 0}},
                      TimeCase{"NoLengthLater", 0, 5, 0, 31, {0, 0, 0, 5}},
                      TimeCase{"StreamAfterAWhile", 0, 754, 0, 31, {1, 2, 3, 4}},
                      TimeCase{"StreamInRemainingMode", 0, 7, 1, 31, {0, 0, 0, 7}}),
    [](const ::testing::TestParamInfo<TimeCase>& info) { return std::string(info.param.name); });

// Through the skin, which carries the hold from frame to frame.
TEST_F(Render, HeldThumbStaysOneFrameAfterRelease) {
    MainState start = skin->state();
    start.songLength = 300;
    // With 100 of 300 seconds played (shown as 01:40), the unheld thumb sits at 91; progressX 122
    // is where the finger holds it.
    start.progressX = 122;
    skin->setState(start);
    const struct {
        bool dragging;
        int thumbCentre;
        bool heldSprite;
        bool holdAfter;
    } frames[] = {
        {true, 122, true, true},     // held under the finger
        {false, 122, false, false},  // released: one frame at the release point
        {false, 91, false, false},   // then following the play time again
    };
    for (const auto& f : frames) {
        MainState state = skin->state();
        state.progressDragging = f.dragging;
        skin->setState(state);
        // Frames are drawn in sequence because progressHold, set while dragging, decides the first
        // frame after release.
        skin->drawProgresBar(100);
        EXPECT_TRUE(sameFrame(*canvas, seekFrame(f.thumbCentre, f.heldSprite, false, {0, 1, 4, 0})))
            << "thumb at " << f.thumbCentre;
        EXPECT_EQ(skin->state().progressHold, f.holdAfter);
    }
}

// Between ticks, a touch's redraw shows the time the last tick drew (or none
// while the daemon is away) with what the touches changed.
TEST_F(Render, ATouchRedrawShowsTheLastTicksTimeAndTheTouchedState) {
    for (const bool timeShown : {true, false}) {
        SCOPED_TRACE(timeShown ? "time shown" : "daemon away");
        loadSkin("probe");
        skin->setSongInfo(300, "Abc", 44, 128, true);
        skin->drawTick(false, 100, timeShown);
        // Cleared so that only what drawTouched paints is compared. The time press switches to
        // remaining mode, which gives -03:20, and with the daemon away the sign and four digit
        // cells are expected blank instead.
        canvas->clear(0, 0, 0);
        EXPECT_EQ(skin->verifyTimePressed(50, 30), TouchAction{TouchAction::ToggleTimeMode});
        EXPECT_TRUE(skin->verifyControlPressed(45, 95));  // play held
        skin->drawTouched();
        ExpectedFrame frame = seekFrame(91, false, true, {0, 3, 2, 0});
        if (!timeShown) {
            for (int x : {31, 41, 53, 72, 84}) frame.sprite(NUMS_EX, 90, 0, 9, 13, x, 26);
        }
        frame.sprite(VOLUME, 0, 2, 68, 10, 70, 59)
            .sprite(VOLUME, 0, 422, 14, 10, 70, 59)
            .sprite(CBUTTONS, 0, 0, 114, 18, 15, 88)
            .sprite(CBUTTONS, 23, 18, 22, 18, 38, 88)
            .sprite(SHUFREP, 29, 1, 45, 13, 159, 89)
            .sprite(SHUFREP, 1, 1, 27, 13, 205, 89)
            .sprite(SHUFREP, 1, 62, 21, 10, 186, 59)
            .sprite(SHUFREP, 23, 74, 21, 10, 208, 59);
        EXPECT_TRUE(sameFrame(*canvas, frame));
    }
}

struct VolumeCase {
    int volumeX;
    bool pressed;
    int strip;
};

TEST_F(Render, VolumeDrawsTheStripForTheLevelAndTheThumb) {
    const VolumeCase cases[] = {
        {0, false, 0},   {1, false, 0},   {2, false, 1},  {26, false, 13},
        {53, false, 26}, {54, false, 27}, {54, true, 27}, {0, true, 0},
    };
    // The strip row is 15 * strip + 2, and the cases fit strip = volumeX / 2. The thumb sits at 70
    // + volumeX and is cut from x 14 of row 422 while pressed.
    for (const VolumeCase& c : cases) {
        MainState state;
        state.volumeX = c.volumeX;
        state.volumePressed = c.pressed;
        mainwindow::drawVolume(skin->sheets(), state, *graphics);
        ExpectedFrame frame;
        frame.sprite(VOLUME, 0, 15 * c.strip + 2, 68, 10, 70, 59)
            .sprite(VOLUME, c.pressed ? 14 : 0, 422, 14, 10, 70 + c.volumeX, 59);
        EXPECT_TRUE(sameFrame(*canvas, frame)) << "volumeX " << c.volumeX;
    }
}

TEST_F(Render, VolumeSheetWithoutTheThumbRowDrawsTheBarAlone) {
    // At height 431 the sheet cannot hold the thumb's 10 rows from row 422, so only the bar is
    // drawn, strip 27 from row 15 * 27 + 2 = 407.
    writeProbeSheet("res/probe/VOLUME.PNG", VOLUME, {68, 431});
    loadSkin("probe");
    MainState state;
    state.volumeX = 54;
    mainwindow::drawVolume(skin->sheets(), state, *graphics);
    ExpectedFrame frame;
    frame.sprite(VOLUME, 0, 407, 68, 10, 70, 59);
    EXPECT_TRUE(sameFrame(*canvas, frame));
}

// The daemon's range is 0..100 and another client may set any of it; our cap
// is the full bar, and neither the strip nor the thumb may leave the bar.
TEST_F(Render, DaemonLevelsAboveTheCapShowTheFullBar) {
    const struct {
        unsigned short level;
        int strip, thumbX;
    } cases[] = {{0, 0, 70}, {85, 27, 124}, {86, 27, 124}, {100, 27, 124}};
    for (const auto& c : cases) {
        skin->setVolume(c.level);
        skin->drawVolume();
        ExpectedFrame frame;
        frame.sprite(VOLUME, 0, 15 * c.strip + 2, 68, 10, 70, 59)
            .sprite(VOLUME, 0, 422, 14, 10, c.thumbX, 59);
        EXPECT_TRUE(sameFrame(*canvas, frame)) << "level " << c.level;
    }
}

TEST_F(Render, SetVolumeScalesThePlayerLevelToTheThumb) {
    const struct {
        unsigned short level;
        int volumeX;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {42, 26}, {84, 53}, {85, 54}};
    for (const auto& c : cases) {
        EXPECT_EQ(withVolumeLevel(MainState(), c.level).volumeX, c.volumeX) << "level " << c.level;
    }
}

TEST_F(Render, TouchPositionsAreKeptOnTheBars) {
    const struct {
        int x, progressX, volumeX;
    } cases[] = {{-5, 31, 0},    {0, 31, 0},     {31, 31, 0},    {77, 77, 0},
                 {78, 78, 1},    {100, 100, 23}, {131, 131, 54}, {132, 132, 54},
                 {212, 212, 54}, {213, 213, 54}, {500, 213, 54}};
    for (const auto& c : cases) {
        EXPECT_EQ(withProgressX(MainState(), c.x).progressX, c.progressX) << "x " << c.x;
        EXPECT_EQ(withVolumeX(MainState(), c.x).volumeX, c.volumeX) << "x " << c.x;
    }
}

struct ControlCase {
    const char* name;
    bool buttonPressed;
    int buttonIndex;
    bool shuffle, shufflePressed, repeat, repeatPressed;
    int heldButton;  // -1: none drawn
    int shuffleRow, repeatRow;
};
// Names the case in test listings (instead of a dump of its bytes).
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class Controls : public Render, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(Controls, DrawTheHeldAndToggledStates) {
    const ControlCase& c = GetParam();
    MainState state;
    state.controlBtnPressed = c.buttonPressed;
    state.controlBtnIndex = c.buttonIndex;
    state.shuffle = c.shuffle;
    state.shufflePressed = c.shufflePressed;
    state.repeat = c.repeat;
    state.repeatPressed = c.repeatPressed;
    mainwindow::drawControl(skin->sheets(), state, *graphics);
    ExpectedFrame frame;
    frame.sprite(CBUTTONS, 0, 0, 114, 18, 15, 88);
    // A held button is drawn only when a press comes with an index of 0 or more, as sprite 23 * i
    // from row 18 at x 15 + 23 * i, over the unheld strip.
    if (c.heldButton >= 0)
        frame.sprite(CBUTTONS, 23 * c.heldButton, 18, 22, 18, 15 + 23 * c.heldButton, 88);
    frame.sprite(SHUFREP, 29, c.shuffleRow, 45, 13, 159, 89)
        .sprite(SHUFREP, 1, c.repeatRow, 27, 13, 205, 89);
    EXPECT_TRUE(sameFrame(*canvas, frame));
}

INSTANTIATE_TEST_SUITE_P(
    Skin, Controls,
    ::testing::Values(
        ControlCase{"NothingHeld", false, -1, false, false, false, false, -1, 1, 1},
        ControlCase{"FirstButtonHeld", true, 0, false, false, false, false, 0, 1, 1},
        ControlCase{"LastButtonHeld", true, 4, false, false, false, false, 4, 1, 1},
        ControlCase{"IndexWithoutPress", false, 2, false, false, false, false, -1, 1, 1},
        ControlCase{"PressWithoutIndex", true, -1, false, false, false, false, -1, 1, 1},
        ControlCase{"ShuffleLitWhileHeld", false, -1, false, true, false, false, -1, 46, 1},
        ControlCase{"ShuffleOnHeldRepeatOff", false, -1, true, true, false, false, -1, 46, 1},
        ControlCase{"RepeatOn", false, -1, false, false, true, false, -1, 1, 31},
        ControlCase{"RepeatOffHeld", false, -1, false, false, false, true, -1, 1, 16},
        ControlCase{"BothOnRepeatHeld", true, 1, true, false, true, true, 1, 31, 46}),
    [](const ::testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

}  // namespace
