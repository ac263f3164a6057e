// Touch gestures with the real program: capture by the control a touch began
// on, copies to the screen, and the close gesture.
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
