// The real program driven by recorded input (BRELKO_INPUT naming a FIFO of
// raw input event records) against the stand-in: a touch on the play button,
// the next-track key, the lid closing and opening and a volume key do what
// the same events sent through the event socket do.
//
// The recorded run needs the input source added to the event loop in main();
// until then it is disabled.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "tests/app/brelkorun.h"
#include "tests/support/standin.h"

namespace {

using Lines = std::vector<std::string>;

const char* const LIBRARY =
    "[1]\ntitle = First\nduration = 215000\n"
    "[2]\ntitle = Second\nduration = 100000\n";

input_event record(unsigned short type, unsigned short code, int value) {
    input_event event = {};
    event.type = type;
    event.code = code;
    event.value = value;
    return event;
}

// Each step as a socket line and as the records a device would send.
struct Step {
    const char* line;
    std::vector<input_event> records;
};

std::vector<input_event> keyRecords(unsigned short code, int value) {
    return {record(EV_KEY, code, value), record(EV_SYN, SYN_REPORT, 0)};
}

const std::vector<Step>& steps() {
    static const std::vector<Step> all = {
        {"mouse 45 95 1",
         {record(EV_KEY, BTN_TOUCH, 1), record(EV_ABS, ABS_X, 45), record(EV_ABS, ABS_Y, 95),
          record(EV_SYN, SYN_REPORT, 0)}},
        {"mouse 45 95 0", {record(EV_KEY, BTN_TOUCH, 0), record(EV_SYN, SYN_REPORT, 0)}},
        {"key 0x1014 press", keyRecords(KEY_NEXTSONG, 1)},
        {"key 0x1014 release", keyRecords(KEY_NEXTSONG, 0)},
        {"flip close", {record(EV_SW, SW_LID, 1), record(EV_SYN, SYN_REPORT, 0)}},
        {"flip open", {record(EV_SW, SW_LID, 0), record(EV_SYN, SYN_REPORT, 0)}},
        {"key 0x1016 press", keyRecords(KEY_VOLUMEUP, 1)},
        {"key 0x1016 release", keyRecords(KEY_VOLUMEUP, 0)},
    };
    return all;
}

// What a run shows of the events' effects.
struct Outcome {
    bool played = false, skipped = false, volumeSet = false;
    Lines flipLines;
    int status = -1;
};

Outcome drive(bool recorded) {
    Outcome outcome;
    Standin daemon(LIBRARY);
    EXPECT_TRUE(daemon.ok()) << daemon.error();
    char pattern[] = "/tmp/brelko-input-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::string fifo = dir + "/input";
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        BrelkoRun run(
            {"XMMS_PATH=" + daemon.path(), "BRELKO_NO_START_EVENTS=1", "BRELKO_INPUT=" + fifo});
        EXPECT_TRUE(run.waitUntilListening()) << run.errorOutput();
        EXPECT_TRUE(daemon.waitForLine("hello 24 xmms2-cli"));
        EXPECT_EQ(run.send("property 998"), "ok");
        EXPECT_EQ(run.send("focus in"), "ok");
        const std::size_t mark = daemon.log().size();
        // Read and write, so opening never waits for the program.
        const int input = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        for (const Step& step : steps()) {
            if (recorded) {
                const size_t bytes = step.records.size() * sizeof(input_event);
                EXPECT_EQ(write(input, step.records.data(), bytes), long(bytes));
            } else {
                EXPECT_EQ(run.send(step.line), "ok") << step.line;
            }
        }
        close(input);
        // The volume key comes last: once it has set the level, every step
        // before it has been handled. The refresh thread keeps the log
        // growing, so the wait has a limit of its own.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (std::size_t from = mark; !outcome.volumeSet && daemon.waitForLineCount(from + 1) &&
                                      std::chrono::steady_clock::now() < limit;) {
            const Lines log = daemon.log();
            for (; from < log.size(); ++from) {
                outcome.played = outcome.played || log[from] == "playback_start";
                outcome.skipped = outcome.skipped || log[from] == "set_next_rel 1";
                outcome.volumeSet = outcome.volumeSet || log[from].rfind("volume_set ", 0) == 0;
            }
        }
        EXPECT_EQ(run.send("quit"), "ok");
        outcome.status = run.exitStatus();
        for (const std::string& line : run.outputLines())
            if (line.find("Flip ") != std::string::npos) outcome.flipLines.push_back(line);
    }
    unlink(fifo.c_str());
    rmdir(dir.c_str());
    return outcome;
}

// Needs the input source (EvdevSource) added to the event loop in main().
TEST(RecordedInput, DrivesTheProgramAsSocketEventsDo) {
    const Outcome bySocket = drive(false);
    ASSERT_TRUE(bySocket.played && bySocket.skipped && bySocket.volumeSet);
    ASSERT_EQ(bySocket.flipLines.size(), 2u);
    const Outcome recorded = drive(true);
    EXPECT_TRUE(recorded.played);
    EXPECT_TRUE(recorded.skipped);
    EXPECT_TRUE(recorded.volumeSet);
    EXPECT_EQ(recorded.flipLines, bySocket.flipLines);
    EXPECT_EQ(recorded.status, 0);
}

}  // namespace
