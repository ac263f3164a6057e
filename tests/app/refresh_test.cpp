// The refresh thread with the real program: the start sequence and cadence
// read from the daemon's request log, a daemon that dies mid-run, and a storm
// of events while the thread refreshes (the ThreadSanitizer build runs it too).
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/app/session.h"

namespace {

using Lines = std::vector<std::string>;

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The requests of each tick, a tick ending with its play-time query. The
// playlist view's requests (its subscriptions, not the repeat button's
// config one, its one read of the list and
// its rows' information, one query_infos a screen) are left out: the track's get_info is the one
// right after the current id.
std::vector<Lines> ticks(const Lines& requests) {
    std::vector<Lines> result(1);
    std::string previous;
    for (const std::string& request : requests) {
        const bool track = startsWith(request, "get_info ") && previous == "playback_current_id";
        previous = request;
        if (!track && (startsWith(request, "get_info ") ||
                       (startsWith(request, "broadcast ") && request != "broadcast 4") ||
                       startsWith(request, "current_") || startsWith(request, "list_entries ") ||
                       startsWith(request, "query_infos ")))
            continue;
        result.back().push_back(track ? "get_info" : request);
        if (request == "playback_playtime") result.emplace_back();
    }
    result.pop_back();
    return result;
}

TEST(Refresh, StartsOnTheStartNotificationWithTrackAndStatusEveryEleventhTick) {
    Session s({}, true);
    ASSERT_TRUE(s.ready());
    const std::size_t tickCount = 26;
    // Let a second focus-in try to start the thread again mid-way.
    ASSERT_TRUE(s.daemon.waitForLine("playback_status"));
    s.send("focus in");
    for (std::size_t lines = s.mark(); ticks(s.requestsSince(2)).size() < tickCount;
         lines = s.mark())
        ASSERT_TRUE(s.daemon.waitForLineCount(lines + 1));
    EXPECT_EQ(s.app.frame().size(), 230400u);
    EXPECT_EQ(s.close(), 0);

    Lines requests = s.daemon.log();
    ASSERT_GE(requests.size(), 2u);
    // The connection, then the start notification's volume fetch.
    EXPECT_EQ(requests[0], "hello 24 xmms2-cli");
    EXPECT_EQ(requests[1], "volume_get");
    std::vector<Lines> seen = ticks(Lines(requests.begin() + 2, requests.end()));
    ASSERT_GE(seen.size(), tickCount);
    for (std::size_t tick = 1; tick <= tickCount; ++tick) {
        Lines expected = {"playback_playtime"};
        if (tick % 11 == 3)
            expected = {"playback_current_id", "get_info", "playback_status", "playback_playtime"};
        // The repeat setting is read once, then followed through its broadcast.
        if (tick == 3)
            expected.insert(expected.end() - 1, {"broadcast 4", "get_value playlist.repeat_all"});
        EXPECT_EQ(seen[tick - 1], expected) << "tick " << tick;
    }
}

TEST(Refresh, KeepsRunningWhenTheDaemonDies) {
    Session s({}, true);
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.daemon.waitForLine("playback_status"));
    s.daemon.kill();
    // The thread goes on drawing: the status it can no longer read shows as paused.
    EXPECT_TRUE(s.app.waitForFrames(1));
    EXPECT_EQ(s.send("key 0x1005 press"), "ok");
    EXPECT_EQ(s.send("key 0x1016 press"), "ok");
    EXPECT_EQ(s.close(), 0);
    Lines output = s.app.outputLines();
    ASSERT_GE(output.size(), 2u);
    EXPECT_EQ(output.back(), "Destroyed canvas ... ");
    // The loss is said once; the refresh thread's queries fail without a word.
    // (A failure text printed just before it has no line end of its own, so
    // the loss may share its line.)
    std::string all;
    for (const std::string& line : output) all += line + "\n";
    const std::string loss = "Lost the connection to xmms2d: Disconnected\n";
    const std::size_t first = all.find(loss);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(all.find(loss, first + 1), std::string::npos);
    EXPECT_EQ(all.find("Failed to get playback play time"), std::string::npos);
}

// With nothing played, every track fetch asks for an entry that does not
// exist: the failure is printed once, not every 1.1 s.
TEST(Refresh, ALastingFailureIsPrintedOnce) {
    Session s({}, true);
    ASSERT_TRUE(s.ready());
    auto fetches = [&s] {
        const Lines log = s.daemon.log();
        return std::count(log.begin(), log.end(), "get_info 0");
    };
    while (fetches() < 3) ASSERT_TRUE(s.daemon.waitForLineCount(s.mark() + 1));
    EXPECT_EQ(s.close(), 0);
    std::string all;
    for (const std::string& line : s.app.outputLines()) all += line + "\n";
    const std::string failure = "medialib get info returns error, No such entry\n";
    const std::size_t first = all.find(failure);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(all.find(failure, first + 1), std::string::npos);
}

TEST(Refresh, AStormOfTouchesAndKeysWhileRefreshing) {
    Session s({}, true);
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.daemon.waitForLine("playback_playtime"));
    // Presses on every control, moves, releases away from the close area,
    // keys, and focus changes that stop and restart the thread.
    const char* const presses[] = {"100 63", "45 95",  "20 95",  "70 95", "95 95",  "115 95",
                                   "170 95", "200 95", "100 76", "50 30", "190 62", "200 300"};
    const char* const others[] = {"key 0x1012 press", "key 0x1014 press", "key 0x1016 press",
                                  "key 0x1017 press", "key 0x1005 press", "key 0x1016 release",
                                  "focus out",        "focus in",         "property 5"};
    Lines events;
    unsigned int random = 12345;
    auto next = [&random](unsigned int range) {
        random = random * 1103515245u + 12345u;
        return (random >> 16) % range;
    };
    while (events.size() < 3000) {
        events.push_back(std::string("mouse ") + presses[next(12)] + " 1");
        events.push_back("mouse " + std::to_string(next(240)) + " " +
                         std::to_string(20 + next(300)) + " 1");
        events.push_back("mouse " + std::to_string(next(240)) + " " +
                         std::to_string(20 + next(300)) + " 0");
        events.push_back(others[next(9)]);
    }
    events.push_back("focus in");
    Lines replies = s.app.sendBatch(events);
    EXPECT_EQ(std::count(replies.begin(), replies.end(), "ok"), static_cast<long>(events.size()));
    EXPECT_EQ(s.close(), 0);
    EXPECT_EQ(s.app.errorOutput(), "");
    EXPECT_EQ(s.app.outputLines().back(), "Destroyed canvas ... ");
}

}  // namespace
