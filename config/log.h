// The one sink every library prints through: the program's lines on standard
// output (and its complaints on standard error) by default, with the same
// texts; a test, a benchmark or a tool captures or silences them by setting
// its own sink instead of redirecting the process's descriptors.
//
//   logOut("loading %s\n", name);            // printf-style, standard output
//   logErr("brelko: %s\n", error.c_str());   // standard error
//   LogCapture capture;                       // tests: collects while it lives
//   ... capture.out() ...
//
// Threads: any thread may print; each piece reaches the sink whole, in the
// order the calls took the sink's lock. Set the sink before threads print.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

enum class LogStream { Out, Err };

// Takes each printed piece exactly as formatted (a piece need not end a line).
using LogSink = std::function<void(LogStream, std::string_view)>;

void logOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logErr(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWrite(LogStream stream, std::string_view text);

// Installs `sink` (null: back to standard output and error) and returns the
// one it replaces.
LogSink setLogSink(LogSink sink);

// Collects what is printed while it lives, then puts the previous sink back.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string out() const;
    std::string err() const;
    // Forgets what was collected so far.
    void clear();

private:
    struct Texts;
    std::unique_ptr<Texts> texts;
    LogSink previous;
};
