// The real program when the daemon goes and comes back, or hangs: the title
// and the time show it, events are still answered, and everything comes back
// with the daemon.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "skin/geometry.h"
#include "tests/app/session.h"

namespace {

using Lines = std::vector<std::string>;

const int kRowBytes = 240 * 3;

// The pixels of a width x height area of a frame, row after row.
std::string area(const std::string& frame, int left, int top, int width, int height) {
    std::string pixels;
    for (int y = top; y < top + height; ++y)
        pixels += frame.substr(static_cast<size_t>(y * kRowBytes + left * 3),
                               static_cast<size_t>(width * 3));
    return pixels;
}

// The time display's cell at `offset`: 0 is the sign, blank while counting up.
std::string timeCell(const std::string& frame, int offset) {
    return area(frame, timeLeft + offset, timeTop, 9, 13);
}

std::string titleText(const std::string& frame) { return area(frame, titleLeft, timeTop, 85, 6); }

// The minutes' first digit looks like the blank sign cell: the time is blanked.
bool timeBlank(const std::string& frame) {
    return frame.size() == 230400 && timeCell(frame, 10) == timeCell(frame, 0);
}

// Waits (generously) until `holds` is true of the screen. Frames are written
// only where they change, so the file is polled rather than waited on.
bool waitForFrame(BrelkoRun& app, const std::function<bool(const std::string&)>& holds) {
    for (int tries = 0; tries < 3000; ++tries) {
        if (holds(app.frame())) return true;
        poll(nullptr, 0, 20);
    }
    return false;
}

long count(const Lines& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

TEST(Reconnect, TitleTimeAndKeysComeBackWithTheDaemon) {
    Session s({}, true);
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.daemon.waitForLine("playback_status"));
    ASSERT_TRUE(waitForFrame(s.app, [](const std::string& f) { return !timeBlank(f); }));
    const std::string titleBefore = titleText(s.app.frame());

    s.daemon.kill();
    ASSERT_TRUE(waitForFrame(s.app, timeBlank));
    const std::string titleGone = titleText(s.app.frame());
    EXPECT_NE(titleGone, titleBefore);
    // Keys and touches are answered, and do nothing.
    EXPECT_EQ(s.send("key 0x1005 press"), "ok");
    EXPECT_EQ(s.send("key 0x1016 press"), "ok");

    const size_t mark = s.mark();
    ASSERT_TRUE(s.daemon.restart()) << s.daemon.error();
    ASSERT_TRUE(s.daemon.waitForLine("playback_playtime", mark));
    // The first refresh after the hello and the volume fetches the track and status.
    const Lines again = s.requestsSince(mark);
    ASSERT_GE(again.size(), 6u);
    // The subscriptions (the repeat button's and the playlist's) come back
    // before the volume.
    Lines core;
    for (const std::string& line : again)
        if (line.rfind("broadcast ", 0) != 0) core.push_back(line);
    EXPECT_NE(std::find(again.begin(), again.end(), "broadcast 4"), again.end());
    ASSERT_GE(core.size(), 5u);
    EXPECT_EQ(Lines(core.begin(), core.begin() + 3),
              (Lines{"hello 24 xmms2-cli", "volume_get", "playback_current_id"}));
    EXPECT_EQ(core[4], "playback_status");
    ASSERT_TRUE(waitForFrame(
        s.app, [&](const std::string& f) { return !timeBlank(f) && titleText(f) != titleGone; }));

    const size_t keys = s.mark();
    EXPECT_EQ(s.send("key 0x1005 press"), "ok");
    EXPECT_TRUE(s.waitForRequest("playback_start", keys));
    EXPECT_EQ(s.close(), 0);
    const Lines output = s.app.outputLines();
    EXPECT_EQ(count(output, "Lost the connection to xmms2d: Disconnected"), 1);
    EXPECT_EQ(count(output, "Reconnected to xmms2d"), 1);
    EXPECT_EQ(output.back(), "Destroyed canvas ... ");
}

TEST(Reconnect, ADaemonThatStopsAnsweringTimesOutAndIsReconnected) {
    Standin daemon(TEST_LIBRARY, {"--delay", "playback_playtime=600000"});
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    BrelkoRun app({"XMMS_PATH=" + daemon.path(), "BRELKO_DAEMON_TIMEOUT=1"});
    ASSERT_TRUE(app.waitUntilListening());
    ASSERT_TRUE(daemon.waitForLine("playback_playtime"));
    // Events are answered while the refresh thread waits, and after.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(app.send("key 0x1016 press"), "ok");
    ASSERT_TRUE(waitForFrame(app, timeBlank));
    ASSERT_TRUE(daemon.waitForLine("hello 24 xmms2-cli", 1));
    EXPECT_EQ(app.send("quit"), "ok");
    EXPECT_EQ(app.exitStatus(), 0);
    const Lines output = app.outputLines();
    EXPECT_GE(count(output, "Lost the connection to xmms2d: Timed out"), 1);
    EXPECT_GE(count(output, "Reconnected to xmms2d"), 1);
}

TEST(Reconnect, AHungDaemonAtStartEndsTheProgramUnlessItWaits) {
    const struct {
        const char* name;
        Lines environment;
        int exitStatus;
        const char* line;  // found in the output
    } cases[] = {
        {"ends", {}, 1, "Could not connect to xmms2d: Timed out"},
        {"waits", {"BRELKO_WAIT_FOR_DAEMON=yes"}, 0, "Waiting for xmms2d: Timed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Standin daemon("", {"--mute"});
        ASSERT_TRUE(daemon.ok()) << daemon.error();
        Lines env = c.environment;
        env.insert(env.end(), {"XMMS_PATH=" + daemon.path(), "BRELKO_DAEMON_TIMEOUT=1"});
        BrelkoRun app(env);
        if (c.exitStatus == 0) {
            ASSERT_TRUE(app.waitUntilListening());
            ASSERT_TRUE(waitForFrame(app, timeBlank));
            EXPECT_EQ(app.send("key 0x1005 press"), "ok");
            EXPECT_EQ(app.send("quit"), "ok");
        }
        EXPECT_EQ(app.exitStatus(), c.exitStatus);
        const Lines output = app.outputLines();
        EXPECT_TRUE(std::any_of(output.begin(), output.end(), [&](const std::string& line) {
            return line.find(c.line) != std::string::npos;
        })) << c.line;
    }
}

}  // namespace
