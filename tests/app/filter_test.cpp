// The event filter's state machine with the real program: start state, focus,
// flip, incoming calls, and the play/pause and volume keys.
#include <gtest/gtest.h>
#include <poll.h>

#include <ctime>

#include "tests/app/session.h"

namespace {

using Lines = std::vector<std::string>;

// Waits until the clock has moved `seconds` whole seconds past `since`.
void waitUntilPast(time_t since, int seconds) {
    while (time(nullptr) < since + seconds) poll(nullptr, 0, 50);
}

TEST(Filter, StartStateIgnoresFocusAndFlipUntilTheFirstNotification) {
    Session s;
    ASSERT_TRUE(s.ready());
    for (const char* line : {"focus in", "flip close", "flip open", "focus out"})
        EXPECT_EQ(s.send(line), "ok") << line;
    EXPECT_EQ(s.app.frame(), "");  // nothing drawn to the screen
    EXPECT_FALSE(s.refreshing());  // (its volume key probe draws the bar)

    std::size_t before = s.mark();
    s.send("property 998");
    EXPECT_TRUE(contains(s.requestsSince(before), "volume_get"));
    EXPECT_FALSE(s.refreshing());  // state 1, but no focus-in yet

    s.send("focus in");
    EXPECT_TRUE(s.refreshing());
    s.send("focus out");
    EXPECT_FALSE(s.refreshing());
    s.send("focus in");
    EXPECT_TRUE(s.refreshing());
    EXPECT_EQ(s.close(), 0);
    EXPECT_EQ(s.filterLines(),
              (Lines{"Focus in", "Flip closed estado = 0", "Flip openned estado = 0", "Focus out",
                     "Focus in", "lost focusFocus out", "got focusFocus in"}));
}

TEST(Filter, FlipClosingStopsAndOpeningResumes) {
    Session s;
    ASSERT_TRUE(s.ready());
    s.send("property 998");
    s.send("flip close");
    s.send("flip open");
    EXPECT_TRUE(s.refreshing());  // state 2
    s.send("flip close");
    EXPECT_FALSE(s.refreshing());
    s.send("focus out");  // after a closing: no "lost focus", the widget stays in front
    EXPECT_FALSE(s.refreshing());
    s.send("flip open");
    EXPECT_TRUE(s.refreshing());
    EXPECT_EQ(s.close(), 0);
    EXPECT_EQ(s.filterLines(),
              (Lines{"Flip closed estado = 1", "Flip openned estado = 2", "Flip closed estado = 2",
                     "Focus out", "Flip openned estado = 2"}));
}

TEST(Filter, CallsStopPlaybackAndHoldKeysUntilTheFlipOpens) {
    Session s;
    ASSERT_TRUE(s.ready());
    time_t before = time(nullptr);
    s.send("property 998");
    s.send("focus in");
    s.send("key 0x1005 press");  // playing
    std::size_t mark = s.mark();
    s.send("property 998");
    time_t after = time(nullptr);
    if (after - before <= 1) {  // surely within 2 seconds of the first: no call
        EXPECT_FALSE(contains(s.requestsSince(mark), "playback_stop"));
    }
    EXPECT_TRUE(s.refreshing());

    // A notification more than 2 seconds after the first is a call.
    waitUntilPast(after, 3);
    mark = s.mark();
    s.send("property 998");
    EXPECT_TRUE(contains(s.requestsSince(mark), "playback_stop"));

    // In the call, play/pause and volume are the platform's; tracks still change.
    // The track change's requests follow any the keys made.
    mark = s.mark();
    for (const char* line : {"key 0x1005 press", "key 0x1016 press", "key 0x1017 press", "focus in",
                             "key 0x1005 press", "key 0x1014 press"})
        EXPECT_EQ(s.send(line), "ok") << line;
    ASSERT_TRUE(s.waitForRequest("set_next_rel 1", mark));
    Lines requests = s.requestsSince(mark);
    for (const char* request : {"playback_start", "playback_pause", "volume_get"})
        EXPECT_FALSE(contains(requests, request)) << request;
    for (const std::string& request : requests)
        EXPECT_NE(request.rfind("volume_set", 0), 0u) << request;

    // Flip open during the call: its next opening resumes.
    s.send("flip close");
    s.send("flip open");
    EXPECT_TRUE(s.refreshing());

    // Flip closed during the call: the opening that answers it is ignored.
    s.send("flip close");
    s.send("property 998");  // every notification after a call is a call
    s.send("flip open");
    s.send("flip close");
    s.send("flip open");
    EXPECT_TRUE(s.refreshing());

    // A call whose event handling closes the program midway still ends cleanly.
    Lines replies =
        s.app.sendBatch({"property 998", "mouse 200 20 1", "mouse 230 5 0", "focus out"});
    EXPECT_EQ(replies, (Lines{"ok", "ok", "ok", "error: application has quit"}));
    EXPECT_EQ(s.app.exitStatus(), 0);
    EXPECT_EQ(s.filterLines(),
              (Lines{"Focus in", "***** CALL *****", "Focus in", "Flip closed estado = 4",
                     "Flip openned estado = 2", "Flip closed estado = 2", "***** CALL *****",
                     "Flip closed estado = 4", "Flip openned estado = 2", "***** CALL *****"}));
    Lines output = s.app.outputLines();
    EXPECT_EQ(output.back(), "Destroyed canvas ... ");
}

TEST(Filter, VolumeKeysStepByFiveWithinTheSkinsRange) {
    const struct {
        const char* level;  // the daemon's level at start
        const char* key;
        bool running;  // the refresh thread runs
        const char* set;
    } cases[] = {
        {"3", "0x1017", false, "volume_set left 0"},
        {"82", "0x1016", false, "volume_set left 85"},
        {"85", "0x1016", false, "volume_set left 85"},
        {"100", "0x1016", false, "volume_set left 85"},
        {"50", "0x1017", false, "volume_set left 45"},
        {"50", "0x1016", true, "volume_set left 55"},
        {"3", "0x1017", true, "volume_set left 0"},
        {"84", "0x1016", true, "volume_set left 85"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + c.key + (c.running ? " running" : " stopped"));
        Session s({"--volume-channels", std::string("left=") + c.level + ",right=" + c.level});
        ASSERT_TRUE(s.ready());
        if (c.running) {
            s.send("property 998");
            s.send("focus in");
        }
        std::size_t mark = s.mark();
        EXPECT_EQ(s.send(std::string("key ") + c.key + " press"), "ok");
        ASSERT_TRUE(s.waitForRequest(c.set, mark));
        // Stopped, the key asks the daemon's level first; running, it changes
        // the last known level without waiting.
        EXPECT_EQ(contains(s.requestsSince(mark), "volume_get"), !c.running);
        EXPECT_EQ(s.close(), 0);
    }
}

TEST(Filter, FirstPlayPauseOrButtonFetchesTheVolumeOnce) {
    const Lines enter = {"key 0x1005 press"};
    const Lines playButton = {"mouse 45 95 1", "mouse 45 95 0"};
    const struct {
        Lines first, second;
        const char* requests;  // status queries left out
    } cases[] = {
        {enter, enter, "playback_start volume_get playback_pause"},
        {playButton, playButton, "playback_start volume_get playback_tickle"},
        {enter, playButton, "playback_start volume_get playback_tickle"},
        {playButton, enter, "playback_start volume_get playback_pause"},
    };
    for (const auto& c : cases) {
        Session s;
        ASSERT_TRUE(s.ready());
        std::size_t mark = s.mark();
        for (const Lines* events : {&c.first, &c.second})
            for (const std::string& line : *events) s.send(line);
        // Start and pause are sent without waiting; the previous-track
        // requests come after them on the one connection.
        s.send("key 0x1012 press");
        ASSERT_TRUE(s.waitForRequest("set_next_rel -1", mark));
        std::string seen;
        for (const std::string& request : s.requestsSince(mark)) {
            if (request == "set_next_rel -1") break;
            if (request != "playback_status") seen += (seen.empty() ? "" : " ") + request;
        }
        EXPECT_EQ(seen, c.requests);
        EXPECT_EQ(s.close(), 0);
    }
}

}  // namespace
