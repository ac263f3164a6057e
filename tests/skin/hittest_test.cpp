// Touch hit tests (the pure functions of skin/hittest.h): tables of touches
// with the state each leaves and what each means (the action the skin
// reports for the application to carry out).
#include "skin/hittest.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Names the action in failure messages: "Seek 150000", "Play".
void PrintTo(const TouchAction& action, std::ostream* os) {
    // Indexed by action.kind, so the order follows TouchAction::Kind.
    static const char* const names[] = {"None",           "Previous", "Play",   "Pause",
                                        "Stop",           "Next",     "Seek",   "SetVolume",
                                        "ToggleTimeMode", "Shuffle",  "Repeat", "Close"};
    *os << names[action.kind];
    // Only these kinds carry a value: the seek position in milliseconds, the volume level, and
    // repeat on (1) or off (0).
    if (action.kind == TouchAction::Seek || action.kind == TouchAction::SetVolume ||
        action.kind == TouchAction::Repeat)
        *os << " " << action.value;
}

namespace {

using Actions = std::vector<TouchAction>;

// A value-initialised action, the outcome expected from a touch that means nothing.
const TouchAction none{};
TouchAction act(TouchAction::Kind kind, long value = 0) { return {kind, value}; }

// Takes a hit test's outcome into `s`, as the skin does with its state.
Hit step(MainState& s, const Hit& hit) {
    // The new state is taken in before the hit is returned, so one expression can check the hit
    // and leave the state for the next line.
    s = hit.state;
    return hit;
}

// One state per test that its steps share, so each touch sees what the one before left.
class HitTest : public ::testing::Test {
protected:
    MainState state;
};

TEST_F(HitTest, TimeDisplayTogglesElapsedAndRemaining) {
    // Hits fill x 31..92 and y 26..38 inclusive, and each miss sits one pixel outside an edge. The
    // four hits bring the mode back to 0.
    const struct {
        unsigned int x, y;
        bool hit;
    } touches[] = {{50, 30, true},  {31, 26, true},  {92, 38, true},  {30, 30, false},
                   {93, 30, false}, {50, 25, false}, {50, 39, false}, {50, 30, true}};
    int mode = 0;
    for (const auto& t : touches) {
        EXPECT_EQ(step(state, hittest::timePressed(state, t.x, t.y)).action,
                  t.hit ? act(TouchAction::ToggleTimeMode) : none)
            << t.x << "," << t.y;
        if (t.hit) mode = 1 - mode;
        EXPECT_EQ(state.timeMode, mode) << t.x << "," << t.y;
    }
}

TEST_F(HitTest, VolumePressTakesOnlyTheBar) {
    // The bar is x 70..137, y 59..68. volumeX is x less 77, clamped to 0..54: x 100 gives 23, and
    // x 137 gives 60, clamped to 54. The largest unsigned x must stay a miss.
    const struct {
        unsigned int x, y;
        bool hit;
        int volumeX;
    } presses[] = {{100, 60, true, 23}, {70, 59, true, 0},          {137, 68, true, 54},
                   {69, 60, false, 0},  {138, 60, false, 0},        {100, 58, false, 0},
                   {100, 69, false, 0}, {4294967295u, 60, false, 0}};
    for (const auto& p : presses) {
        // A new state for each press, so a miss is seen to leave volumePressed false.
        MainState fresh;
        EXPECT_EQ(step(fresh, hittest::volumePressed(fresh, p.x, p.y)).taken, p.hit)
            << p.x << "," << p.y;
        EXPECT_EQ(fresh.volumePressed, p.hit);
        EXPECT_EQ(fresh.volumeX, p.volumeX);
    }
}

TEST_F(HitTest, VolumeDragSetsTheVolumeOnRelease) {
    ASSERT_TRUE(step(state, hittest::volumePressed(state, 100, 60)).taken);
    // x 110 gives 110 - 77 = 33.
    EXPECT_TRUE(step(state, hittest::volumeMoved(state, 110)).taken);
    EXPECT_EQ(state.volumeX, 33);
    EXPECT_FALSE(step(state, hittest::volumeMoved(state, 200)).taken);  // off the bar: thumb stays
    EXPECT_EQ(state.volumeX, 33);
    // The expected levels are volumeX * 85 / 54, rounded down: x 104 gives 27, and 27 * 85 / 54 =
    // 42.5 becomes 42; x 78 gives 1 and level 1.
    const struct {
        unsigned int x;
        int volumeX;
        long level;
    } releases[] = {{200, 54, 85}, {0, 0, 0}, {104, 27, 42}, {78, 1, 1}};
    for (const auto& r : releases) {
        // Each release needs a held thumb, and each release clears it.
        state.volumePressed = true;
        EXPECT_EQ(step(state, hittest::volumeReleased(state, r.x)).action,
                  act(TouchAction::SetVolume, r.level))
            << r.x;
        EXPECT_FALSE(state.volumePressed);
        EXPECT_EQ(state.volumeX, r.volumeX);
    }
}

TEST_F(HitTest, SeekBarTakesPressesOnlyWhilePlaying) {
    // Presses count only for status 1 or 2, and only on x 16..227, y 72..81; each miss sits one
    // pixel past an edge.
    const struct {
        int status;
        unsigned int x, y;
        bool hit;
    } presses[] = {{0, 122, 75, false}, {-1, 122, 75, false}, {1, 122, 75, true},
                   {1, 16, 72, true},   {1, 227, 81, true},   {1, 15, 75, false},
                   {1, 228, 75, false}, {1, 122, 71, false},  {1, 122, 82, false},
                   {2, 122, 75, true}};
    for (const auto& p : presses) {
        MainState fresh;
        // Each press starts from a new state with a 300-second song, so the bar has something to
        // seek in.
        fresh.status = p.status;
        fresh.songLength = 300;
        EXPECT_EQ(step(fresh, hittest::progressPressed(fresh, p.x, p.y)).taken, p.hit)
            << "status " << p.status << " at " << p.x << "," << p.y;
        EXPECT_EQ(fresh.progressDragging, p.hit);
    }
    state.status = 1;
    state.songLength = 300;
    ASSERT_TRUE(step(state, hittest::progressPressed(state, 122, 75)).taken);
    EXPECT_EQ(state.progressX, 122);
    // A move left of the bar clamps the thumb to 31, its leftmost position.
    step(state, hittest::progressMoved(state, 5));
    EXPECT_EQ(state.progressX, 31);
}

TEST_F(HitTest, SeekReleaseSeeksToTheThumbsShareOfTheSong) {
    // The seek is length * 1000 * (x - 31) / 182 milliseconds, with x clamped to 31..213. x 122 is
    // 91 of 182, half of 300 s, so 150000; x 32 gives 300000 / 182 = 1648, rounded down; x 5 and x
    // 239 clamp to the ends.
    const struct {
        unsigned int length, x;
        long ms;
    } releases[] = {
        {300, 122, 150000},     {300, 5, 0},
        {300, 239, 300000},     {300, 31, 0},
        {300, 32, 1648},        {23598, 213, 23598000},
        {23599, 213, 23599000},  // beyond what 32 bits hold
        {86400, 122, 43200000}, {4294967295u, 213, 4294967295000},
    };
    // At the bar's end, 23598 s gives 23598000 * 182 = 4294836000, just under 2^32; one second
    // more passes it. The last case needs 64 bits even for the result.
    for (const auto& r : releases) {
        state.songLength = r.length;
        // Each release needs a drag in progress.
        state.progressDragging = true;
        EXPECT_EQ(step(state, hittest::progressReleased(state, r.x)).action,
                  act(TouchAction::Seek, r.ms))
            << "length " << r.length << " at " << r.x;
        EXPECT_FALSE(state.progressDragging);
    }
}

// A stream (length 0) has no position to seek to: the bar takes no press,
// and a thumb held while the track became a stream seeks nowhere.
TEST_F(HitTest, AStreamHasNothingToSeekIn) {
    state.status = 1;
    state.songLength = 0;
    EXPECT_FALSE(step(state, hittest::progressPressed(state, 122, 75)).taken);
    EXPECT_FALSE(state.progressDragging);
    state.progressDragging = true;
    EXPECT_EQ(step(state, hittest::progressReleased(state, 122)).action, none);
    EXPECT_FALSE(state.progressDragging);
}

// Which hit test a Touch calls.
enum Kind { Press, Move, Release };

struct Touch {
    Kind kind;
    unsigned int x, y;
    bool answer;  // Press and Move only
};

struct ButtonCase {
    const char* name;
    std::vector<Touch> touches;
    Actions released;      // what each release meant, in order
    bool shuffle, repeat;  // toggled after all touches
};
// Names the case in test listings (instead of a dump of its bytes).
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

// Parametrised over ButtonCase and built on HitTest, so each case gets a new fixture state.
class Buttons : public HitTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(Buttons, ActOnTheButtonUnderTheFingerAtRelease) {
    const ButtonCase& c = GetParam();
    Actions released;
    // Press and Move answers are checked as they come. Each release's action is collected and
    // compared, in order, at the end.
    for (const Touch& t : c.touches) {
        switch (t.kind) {
            case Press:
                EXPECT_EQ(step(state, hittest::controlPressed(state, t.x, t.y)).taken, t.answer)
                    << t.x << "," << t.y;
                break;
            case Move:
                EXPECT_EQ(step(state, hittest::controlMoved(state, t.x, t.y)).taken, t.answer)
                    << t.x << "," << t.y;
                break;
            case Release:
                released.push_back(step(state, hittest::controlReleased(state, t.x, t.y)).action);
                break;
        }
    }
    EXPECT_EQ(released, c.released);
    EXPECT_EQ(state.shuffle, c.shuffle);
    EXPECT_EQ(state.repeat, c.repeat);
    // A release always lets go of every button.
    EXPECT_FALSE(state.controlBtnPressed || state.shufflePressed || state.repeatPressed);
    // No transport button index stays held either.
    EXPECT_EQ(state.controlBtnIndex, -1);
}

// A press and a release at the same point; the release's answer is not checked.
ButtonCase tap(const char* name, unsigned int x, unsigned int y, bool hit, TouchAction released,
               bool shuffle = false, bool repeat = false) {
    return {name, {{Press, x, y, hit}, {Release, x, y, false}}, {released}, shuffle, repeat};
}

// Repeat's value is the new setting: 1 turns it on, 0 turns it off.
const TouchAction previous = act(TouchAction::Previous), play = act(TouchAction::Play),
                  pause = act(TouchAction::Pause), stop = act(TouchAction::Stop),
                  next = act(TouchAction::Next), shuffle = act(TouchAction::Shuffle),
                  repeatOn = act(TouchAction::Repeat, 1), repeatOff = act(TouchAction::Repeat, 0);

// The transport strip spans x 15..128, y 88..105, with one button per 23 columns: 15..37 previous,
// 38..60 play, 61..83 pause, 84..106 stop and 107..128 next. Shuffle takes 159..204, the gap at
// 204 included, and repeat takes 205..231, both on rows 89..101. Slides act on the button under
// the finger at release, even after leaving every button. Shuffle taps leave state.shuffle false,
// while a repeat tap sets state.repeat and a second one clears it.
INSTANTIATE_TEST_SUITE_P(
    Skin, Buttons,
    ::testing::Values(
        tap("PrevLeftEdge", 15, 90, true, previous), tap("PrevRightEdge", 37, 105, true, previous),
        tap("Play", 38, 88, true, play), tap("PlayRightEdge", 60, 90, true, play),
        tap("TogglePlay", 61, 90, true, pause), tap("Stop", 84, 90, true, stop),
        tap("Next", 107, 90, true, next), tap("NextRightEdge", 128, 90, true, next),
        tap("RightOfTheStrip", 129, 90, false, none), tap("LeftOfTheStrip", 14, 90, false, none),
        tap("AboveTheStrip", 40, 87, false, none), tap("BelowTheStrip", 40, 106, false, none),
        tap("Shuffle", 170, 95, true, shuffle), tap("ShuffleLeftEdge", 159, 89, true, shuffle),
        tap("GapBelongsToShuffle", 204, 95, true, shuffle),
        tap("Repeat", 210, 95, true, repeatOn, false, true),
        tap("RepeatLeftEdge", 205, 95, true, repeatOn, false, true),
        tap("RepeatRightEdge", 231, 101, true, repeatOn, false, true),
        tap("RightOfRepeat", 232, 95, false, none), tap("BelowShuffle", 170, 102, false, none),
        ButtonCase{"SlideToAnotherButton",
                   {{Press, 40, 90, true}, {Move, 90, 90, true}, {Release, 90, 90, false}},
                   {stop},
                   false,
                   false},
        ButtonCase{"SlideOffAllButtons",
                   {{Press, 40, 90, true}, {Move, 40, 120, false}, {Release, 40, 120, false}},
                   {none},
                   false,
                   false},
        ButtonCase{"SlideOffAndBack",
                   {{Press, 40, 90, true}, {Move, 40, 120, false}, {Release, 110, 95, false}},
                   {next},
                   false,
                   false},
        ButtonCase{"SlideFromShuffleToRepeat",
                   {{Press, 170, 95, true}, {Move, 210, 95, true}, {Release, 210, 95, false}},
                   {repeatOn},
                   false,
                   true},
        ButtonCase{"SlideFromTransportToShuffle",
                   {{Press, 40, 90, true}, {Move, 170, 95, true}, {Release, 170, 95, false}},
                   {shuffle},
                   false,
                   false},
        ButtonCase{"SlideFromRepeatToTransport",
                   {{Press, 210, 95, true}, {Move, 20, 95, true}, {Release, 20, 95, false}},
                   {previous},
                   false,
                   false},
        ButtonCase{"ShuffleTwice",
                   {{Press, 170, 95, true},
                    {Release, 170, 95, false},
                    {Press, 180, 95, true},
                    {Release, 180, 95, false}},
                   {shuffle, shuffle},
                   false,
                   false},
        ButtonCase{"RepeatTwice",
                   {{Press, 210, 95, true},
                    {Release, 210, 95, false},
                    {Press, 220, 95, true},
                    {Release, 220, 95, false}},
                   {repeatOn, repeatOff},
                   false,
                   false}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

// A press sets at most one held flag: a transport button with its index 0..4, shuffle (the gap at
// 204 included) or repeat. x 129 holds nothing and leaves the index at -1.
TEST_F(HitTest, PressHoldsTheButtonUnderTheFinger) {
    const struct {
        unsigned int x, y;
        bool buttonPressed;
        int index;
        bool shufflePressed, repeatPressed;
    } presses[] = {{15, 88, true, 0, false, false},
                   {128, 105, true, 4, false, false},
                   {204, 95, false, -1, true, false},
                   {205, 95, false, -1, false, true},
                   {129, 95, false, -1, false, false}};
    for (const auto& p : presses) {
        MainState fresh;
        // .taken is read and dropped; only the state is checked.
        step(fresh, hittest::controlPressed(fresh, p.x, p.y)).taken;
        EXPECT_EQ(fresh.controlBtnPressed, p.buttonPressed) << p.x << "," << p.y;
        EXPECT_EQ(fresh.controlBtnIndex, p.index) << p.x << "," << p.y;
        EXPECT_EQ(fresh.shufflePressed, p.shufflePressed) << p.x << "," << p.y;
        EXPECT_EQ(fresh.repeatPressed, p.repeatPressed) << p.x << "," << p.y;
    }
}

TEST_F(HitTest, HeldStateFollowsTheFinger) {
    // A finger slides across the buttons. Moving from the transport strip onto shuffle or repeat
    // clears controlBtnPressed but keeps the last index, and sliding off every button resets it to
    // -1. A press far outside holds nothing.
    const struct {
        Kind kind;
        unsigned int x, y;
        bool buttonPressed;
        int index;
        bool shufflePressed, repeatPressed;
    } steps[] = {
        {Press, 40, 90, true, 1, false, false},   {Move, 90, 90, true, 3, false, false},
        {Move, 170, 95, false, 3, true, false},  // the index stays, undrawn
        {Move, 210, 95, false, 3, false, true},   {Move, 20, 100, true, 0, false, false},
        {Move, 20, 120, false, -1, false, false}, {Press, 300, 300, false, -1, false, false},
    };
    for (const auto& s : steps) {
        if (s.kind == Press)
            step(state, hittest::controlPressed(state, s.x, s.y)).taken;
        else
            step(state, hittest::controlMoved(state, s.x, s.y)).taken;
        EXPECT_EQ(state.controlBtnPressed, s.buttonPressed) << s.x << "," << s.y;
        EXPECT_EQ(state.controlBtnIndex, s.index) << s.x << "," << s.y;
        EXPECT_EQ(state.shufflePressed, s.shufflePressed) << s.x << "," << s.y;
        EXPECT_EQ(state.repeatPressed, s.repeatPressed) << s.x << "," << s.y;
    }
}

TEST_F(HitTest, CloseAreaIsTheTopRightCorner) {
    // The close area is x 223..239, y 0..12. The huge unsigned values are coordinates below zero
    // read as unsigned, and they must miss.
    const struct {
        unsigned int x, y;
        bool close;
    } points[] = {
        {223, 0, true},         {239, 12, true},  {222, 0, false}, {230, 13, false},
        {240, 5, false},        {4000, 5, false}, {0, 0, false},   {230, 4294967295u, false},
        {4294967294u, 5, false}};  // x -2 from a touch panel's edge
    for (const auto& p : points) {
        EXPECT_EQ(step(state, hittest::closePressed(state, p.x, p.y)).action,
                  p.close ? act(TouchAction::Close) : none)
            << p.x << "," << p.y;
    }
}

}  // namespace
