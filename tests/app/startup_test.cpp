// The whole program from start to end: start-up order, install path, exit
// status, and the ways a run ends (quit line, SIGTERM, SIGINT, no daemon).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "tests/app/brelkorun.h"
#include "tests/support/standin.h"

namespace {

using Lines = std::vector<std::string>;

long indexOf(const Lines& lines, const std::string& line) {
    auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : it - lines.begin();
}

TEST(Startup, RunsUntilAskedToQuitAndClosesTheFramebufferLast) {
    const struct {
        const char* argv0;
        bool startEvents;         // the thread runs when the program is asked to end
        const char* framebuffer;  // overrides the run's file when set
        int endSignal;            // 0: the "quit" line
        const char* installLine;
    } cases[] = {
        {"/mnt/app/player/brelko", false, nullptr, 0, "Install path: /mnt/app/player/"},
        {"brelko", false, nullptr, SIGTERM, "Install path: "},
        {"./brelko", true, nullptr, SIGINT, "Install path: ./"},
        {"/brelko", true, "/nonexistent/fb", 0, "Install path: /"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv0);
        Standin daemon;
        ASSERT_TRUE(daemon.ok()) << daemon.error();
        Lines env = {"XMMS_PATH=" + daemon.path()};
        if (!c.startEvents) env.push_back("BRELKO_NO_START_EVENTS=1");
        if (c.framebuffer) env.push_back(std::string("FRAMEBUFFER=") + c.framebuffer);
        BrelkoRun run(env, c.argv0);
        ASSERT_TRUE(run.waitUntilListening()) << run.errorOutput();
        if (c.startEvents) {  // the thread has drawn
            ASSERT_TRUE(daemon.waitForLine("playback_playtime"));
        }
        if (c.endSignal) {
            run.signal(c.endSignal);
        } else {
            EXPECT_EQ(run.send("quit"), "ok");
        }
        EXPECT_EQ(run.exitStatus(), 0);

        Lines lines = run.outputLines();
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[0], "Open FrameBuffer ... ");
        if (c.framebuffer) {
            EXPECT_EQ(lines[1], "FrameBuffer: -1");
        } else {
            EXPECT_GT(std::stoi(lines[1].substr(lines[1].find(':') + 1)), 2) << lines[1];
        }
        // Player start-up (connection, then skin), then the install path.
        long connected = indexOf(lines, "path =");
        long skinLoaded = indexOf(lines, "loading winamp");
        long install = indexOf(lines, c.installLine);
        EXPECT_TRUE(connected > 1 && skinLoaded > connected && install > skinLoaded)
            << connected << " " << skinLoaded << " " << install;
        EXPECT_EQ(lines[lines.size() - 2], "Destroying canvas ... ");
        EXPECT_EQ(lines.back(), "Destroyed canvas ... ");
        EXPECT_EQ(run.errorOutput(), "");
        // Only the refresh thread has painted, and the socket goes with the program.
        if (!c.framebuffer) {
            EXPECT_EQ(run.frame().size(), c.startEvents ? 230400u : 0u);
        }
        EXPECT_NE(access(run.socketPath().c_str(), F_OK), 0);
    }
}

TEST(Startup, EndsWithStatusOneWithoutADaemon) {
    BrelkoRun run({"XMMS_PATH=unix:///nonexistent/ipc"});
    EXPECT_EQ(run.exitStatus(), 1);
    Lines lines = run.outputLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find("Could not connect to xmms2d"), std::string::npos)
        << lines[lines.size() - 2];
    EXPECT_EQ(lines.back(), "Destroyed canvas ... ");
    EXPECT_EQ(indexOf(lines, "loading winamp"), -1);
    // Ended at start-up, it still takes its event socket along.
    EXPECT_NE(access(run.socketPath().c_str(), F_OK), 0);
}

// The null display: nothing drawn, no device read, the event socket alone
// drives it, and the program plays and ends as on a framebuffer. The font
// setting reaches the playlist view.
TEST(Startup, NullDisplayPlaysAndQuitsWithoutTouchingTheFramebuffer) {
    Standin daemon;
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    BrelkoRun run({"XMMS_PATH=" + daemon.path(), "BRELKO_DISPLAY=null",
                   "BRELKO_PLAYLIST_FONT=/nonexistent/font.ttf"});
    ASSERT_TRUE(run.waitUntilListening()) << run.errorOutput();
    ASSERT_TRUE(daemon.waitForLine("playback_playtime"));  // the refresh thread runs
    EXPECT_EQ(run.send("key 0x1005 press"), "ok");
    EXPECT_TRUE(daemon.waitForLine("playback_start"));
    EXPECT_EQ(run.send("quit"), "ok");
    EXPECT_EQ(run.exitStatus(), 0);

    const Lines lines = run.outputLines();
    EXPECT_EQ(indexOf(lines, "Open FrameBuffer ... "), -1);
    EXPECT_GE(indexOf(lines, "loading winamp"), 0);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "Destroyed canvas ... ");
    EXPECT_EQ(run.errorOutput(), "brelko: cannot open the playlist font /nonexistent/font.ttf\n");
    EXPECT_EQ(run.frame().size(), 0u);
}

}  // namespace
