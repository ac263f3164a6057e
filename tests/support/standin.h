// Test fixture: runs xmms2d-standin (our stand-in for the XMMS2 daemon) on a private
// unix socket in a fresh temporary directory, and reads its request log.
//
//   Standin daemon("[1]\ntitle = Hey\nduration = 215000\n", {"--volume-channels", "master"});
//   ASSERT_TRUE(daemon.ok()) << daemon.error();
//   setenv("XMMS_PATH", daemon.path().c_str(), 1);     // "unix:///tmp/standin-XXXXXX/ipc"
//   ... let the code under test talk to it ...
//   EXPECT_TRUE(daemon.waitForLine("playback_start"));
//   EXPECT_EQ(daemon.log(), (std::vector<std::string>{"hello 24 xmms2-cli", "playback_start"}));
//   daemon.kill();                                      // the daemon goes away, mid-session
//   ASSERT_TRUE(daemon.restart());                      // and comes back on the same socket
//
// The library text is written to a file and passed with --library (empty text: no
// library file; the stand-in then has an empty playlist "Default"); `options` are
// further command line options of the stand-in (see tools/xmms2d-standin/options.h).
// The log holds one line per request ("seek_ms 150000 2", "volume_set left 85", ...)
// and "FAULT: ..." lines for requests the real daemon would not answer.
//
// Waiting helpers poll the log until the condition holds or the timeout passes (default
// 10 s, generous for a loaded machine); they never sleep a fixed time. The destructor
// stops the stand-in and removes the directory. The stand-in is killed if the thread
// that created the fixture ends, so create it in the test's own thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class Standin {
public:
    explicit Standin(const std::string& libraryText = "",
                     const std::vector<std::string>& options = {});
    ~Standin();
    Standin(const Standin&) = delete;
    Standin& operator=(const Standin&) = delete;

    // False when the stand-in did not come up; error() then says why (with its output).
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // The IPC path clients connect to: "unix://" followed by the socket's absolute path.
    const std::string& path() const { return path_; }
    // The private temporary directory (removed by the destructor); tests may put music
    // trees for radd here.
    const std::string& dir() const { return dir_; }

    // Every log line so far.
    std::vector<std::string> log() const;
    // Waits until a line at index `from` or later equals `line`; true when it did.
    bool waitForLine(const std::string& line, size_t from = 0,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Waits until the log holds at least `count` lines.
    bool waitForLineCount(size_t count,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // What the stand-in printed on standard output and standard error.
    std::string output() const;

    // The daemon goes away at once (SIGKILL): connections drop, the socket file stays
    // behind and refuses new connections.
    void kill();
    // Starts the stand-in again as it was first started, on the same socket, after
    // killing it if it runs; false (error() says why) when it did not come up. It
    // starts afresh (stopped, its library as given); log() and output() go on from
    // where the last one's ended.
    bool restart();
    // Ends the stand-in with SIGTERM and returns its exit status (-1 if it had to be
    // killed or was not running).
    int stop();

private:
    void launch();

    std::vector<std::string> args_;
    std::vector<std::string> earlierLog_;
    std::string earlierOutput_;
    std::string dir_;
    std::string path_;
    std::string error_;
    pid_t pid_ = -1;
};
