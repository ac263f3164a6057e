// The whole program from start to end: output lines, install path, exit
// status, and the ways a run ends (quit line, SIGTERM, SIGINT).
#include "tests/app/brelkorun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

TEST(Startup, RunsUntilAskedToQuitAndClosesTheFramebufferLast)
{
    const struct {
        const char* argv0;
        const char* framebuffer;  // overrides the run's file when set
        int endSignal;            // 0: the "quit" line
        const char* installLine;
        const char* framebufferLine;  // nullptr: any descriptor above 2
    } cases[] = {
        {"/mnt/app/player/brelko", nullptr, 0, "Install path: /mnt/app/player/", nullptr},
        {"brelko", nullptr, SIGTERM, "Install path: ", nullptr},
        {"./brelko", nullptr, SIGINT, "Install path: ./", nullptr},
        {"/brelko", "/nonexistent/fb", 0, "Install path: /", "FrameBuffer: -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv0);
        Lines env = {"BRELKO_NO_START_EVENTS=1"};
        if (c.framebuffer)
            env.push_back(std::string("FRAMEBUFFER=") + c.framebuffer);
        BrelkoRun run(env, c.argv0);
        ASSERT_TRUE(run.waitUntilListening()) << run.errorOutput();
        EXPECT_EQ(run.send("focus in"), "ok");
        if (c.endSignal)
            run.signal(c.endSignal);
        else
            EXPECT_EQ(run.send("quit"), "ok");
        EXPECT_EQ(run.exitStatus(), 0);

        Lines lines = run.outputLines();
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0], "Open FrameBuffer ... ");
        if (c.framebufferLine) {
            EXPECT_EQ(lines[1], c.framebufferLine);
        } else {
            EXPECT_GT(std::stoi(lines[1].substr(lines[1].find(':') + 1)), 2) << lines[1];
        }
        EXPECT_EQ(lines[2], c.installLine);
        EXPECT_EQ(lines[3], "Destroying canvas ... ");
        EXPECT_EQ(lines[4], "Destroyed canvas ... ");
        EXPECT_EQ(run.errorOutput(), "");
        // Nothing is painted at start-up, and the socket goes with the program.
        if (!c.framebuffer) {
            EXPECT_EQ(run.frame(), "");
        }
        EXPECT_NE(access(run.socketPath().c_str(), F_OK), 0);
    }
}

}  // namespace
