// Runs the real brelko program for end-to-end tests: a private directory
// with its framebuffer file, event socket, output files and XMMS2 client
// configuration; events sent over the socket (each waits for its reply); the
// exit status and output lines.
//
//   BrelkoRun run({"BRELKO_NO_START_EVENTS=1"});
//   ASSERT_TRUE(run.waitUntilListening());
//   EXPECT_EQ(run.send("quit"), "ok");
//   EXPECT_EQ(run.exitStatus(), 0);
//   run.outputLines();   // standard output, line by line
#ifndef TESTS_APP_BRELKORUN_H
#define TESTS_APP_BRELKORUN_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/linereader.h"

class BrelkoRun {
public:
    // Starts the program with these extra "NAME=value" environment entries,
    // this argv[0] and these arguments; the working directory is the source
    // tree (for res/).
    explicit BrelkoRun(const std::vector<std::string>& environment = {},
                       const std::string& argv0 = "brelko",
                       const std::vector<std::string>& arguments = {});
    ~BrelkoRun();
    BrelkoRun(const BrelkoRun&) = delete;
    BrelkoRun& operator=(const BrelkoRun&) = delete;

    // Waits (generously) until the program accepts events.
    bool waitUntilListening();
    // Sends one line and returns its reply line ("<none>" when none came).
    std::string send(const std::string& line);
    // Sends all lines at once, reading replies meanwhile; one reply per line.
    std::vector<std::string> sendBatch(const std::vector<std::string>& lines);
    // Sends a signal to the program.
    void signal(int number);
    // Waits for the program to end: its exit status, or -1 when it was killed.
    int exitStatus();
    // True while the program has not ended.
    bool running();

    std::vector<std::string> outputLines() const;
    std::string errorOutput() const;
    // The framebuffer file's current content.
    std::string frame() const;
    // Waits (generously) until the framebuffer has been written `count` more
    // times, as far as its modification time tells.
    bool waitForFrames(int count);

    const std::string& directory() const { return dir; }
    const std::string& socketPath() const { return events; }

private:
    // The next reply line, or "<none>".
    std::string reply();

    std::string dir, framebuffer, events, output, errors;
    pid_t pid = -1;
    int status = -1;
    bool ended = false;
    int connection = -1;
    LineReader replies;
};

#endif
