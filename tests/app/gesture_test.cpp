// Touch gestures with the real program: capture by the control a touch began
// on, copies to the screen (at once, without a refresh), and the close gesture.
#include <gtest/gtest.h>

#include "tests/app/session.h"

namespace {

using Lines = std::vector<std::string>;

// Screen points of the default skin's controls.
const char* const PRESS_VOLUME = "mouse 100 63 1";
const char* const PRESS_PLAY = "mouse 45 95 1";
const char* const PRESS_TIME = "mouse 50 30 1";
const char* const PRESS_NOTHING = "mouse 200 20 1";  // the main window away from its controls
const char* const RELEASE_ON_CLOSE = "mouse 230 5 0";

TEST(Gestures, TheControlATouchBeganOnTakesItsMovesAndRelease) {
    const struct {
        const char* name;
        Lines events;
        const char* expected;  // a request the gesture makes, or nullptr
        const char* absent;    // a request it must not make, or nullptr
        bool painted;          // the canvas was copied to the screen
        bool closes;           // the program ends with status 0
    } cases[] = {
        {"volume bar, release far away in the close area",
         {PRESS_VOLUME, "mouse 300 200 1", "mouse 120 300 1", RELEASE_ON_CLOSE},
         "volume_set left 85",
         nullptr,
         true,
         false},
        {"play button, slid off before release",
         {PRESS_PLAY, "mouse 200 200 1", RELEASE_ON_CLOSE},
         nullptr,
         "playback_start",
         true,
         false},
        {"play button tapped",
         {PRESS_PLAY, "mouse 45 95 0"},
         "playback_start",
         nullptr,
         true,
         false},
        {"time display, released on close",
         {PRESS_TIME, RELEASE_ON_CLOSE},
         nullptr,
         nullptr,
         true,
         true},
        {"nothing, moved over the volume bar, released on close",
         {PRESS_NOTHING, "mouse 100 63 1", RELEASE_ON_CLOSE},
         nullptr,
         "volume_set left 85",
         false,
         true},
        {"release on close without a press", {RELEASE_ON_CLOSE}, nullptr, nullptr, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        ASSERT_TRUE(s.ready());
        // Active, but without a focus-in the refresh thread never copies.
        s.send("property 998");
        std::size_t mark = s.mark();
        for (const std::string& line : c.events) EXPECT_EQ(s.send(line), "ok") << line;
        if (c.expected) {
            EXPECT_TRUE(s.waitForRequest(c.expected, mark))
                << ::testing::PrintToString(s.requestsSince(mark));
        }
        EXPECT_EQ(s.app.frame().size(), c.painted ? 230400u : 0u);
        if (c.closes) {
            EXPECT_EQ(s.app.exitStatus(), 0);
        } else {
            EXPECT_TRUE(s.app.running());
            EXPECT_EQ(s.close(), 0);
        }
        if (c.absent) {
            EXPECT_FALSE(contains(s.requestsSince(mark), c.absent));
        }
        Lines output = s.app.outputLines();
        ASSERT_GE(output.size(), 2u);
        EXPECT_EQ(output[output.size() - 2], "Destroying canvas ... ");
        EXPECT_EQ(output.back(), "Destroyed canvas ... ");
    }
}

// The pixels of a screen rectangle in the frame file (three bytes a pixel).
std::string area(const std::string& frame, int left, int top, int right, int bottom) {
    std::string pixels;
    for (int y = top; y < bottom; ++y)
        pixels += frame.substr(static_cast<size_t>((y * 240 + left) * 3),
                               static_cast<size_t>((right - left) * 3));
    return pixels;
}

// With the refresh thread never started, whatever a touch changes is on the
// screen by the time the touch is answered.
TEST(Gestures, ATouchIsOnTheScreenWithoutWaitingForARefresh) {
    Session s;
    ASSERT_TRUE(s.ready());
    const std::size_t mark = s.mark();
    auto timeDisplay = [&] { return area(s.app.frame(), 31, 26, 93, 39); };
    auto playButton = [&] { return area(s.app.frame(), 38, 88, 61, 106); };
    auto tapTime = [&] {
        EXPECT_EQ(s.send(PRESS_TIME), "ok");
        EXPECT_EQ(s.send("mouse 50 30 0"), "ok");
    };
    // The start-up song (5:00) as remaining and as elapsed time, in turn.
    tapTime();
    ASSERT_EQ(s.app.frame().size(), 230400u);
    const std::string remaining = timeDisplay();
    tapTime();
    const std::string elapsed = timeDisplay();
    tapTime();
    EXPECT_NE(remaining, elapsed);
    EXPECT_EQ(timeDisplay(), remaining);
    // The play button held, then let go as the finger slides off it.
    EXPECT_EQ(s.send(PRESS_PLAY), "ok");
    const std::string held = playButton();
    EXPECT_EQ(s.send("mouse 45 130 1"), "ok");
    EXPECT_NE(playButton(), held);
    EXPECT_EQ(s.send("mouse 45 130 0"), "ok");
    // No tick ran: the frames were the touches' own.
    EXPECT_FALSE(contains(s.requestsSince(mark), "playback_playtime"));
    EXPECT_FALSE(contains(s.requestsSince(mark), "playback_start"));
    EXPECT_EQ(s.close(), 0);
}

TEST(Gestures, SeekBarTakesTheGestureWhilePlaying) {
    Session s;
    ASSERT_TRUE(s.ready());
    s.send("key 0x1005 press");  // play
    s.send("property 998");
    std::size_t mark = s.mark();
    s.send("focus in");
    // The thread's first status fetch, and the play-time query after it: the
    // skin knows it is playing.
    ASSERT_TRUE(s.waitForRequest("playback_status", mark));
    mark = s.mark();
    ASSERT_TRUE(s.waitForRequest("playback_playtime", mark));

    mark = s.mark();
    for (const char* line :
         {"mouse 100 76 1", "mouse 400 500 1", "mouse 20 76 1", RELEASE_ON_CLOSE})
        EXPECT_EQ(s.send(line), "ok") << line;
    // Released at the right end: the seek goes to the end of the 215 s song.
    EXPECT_TRUE(s.waitForRequest("seek_ms 215000 2", mark))
        << ::testing::PrintToString(s.requestsSince(mark));
    EXPECT_TRUE(s.app.running());
    EXPECT_EQ(s.close(), 0);
}

}  // namespace
