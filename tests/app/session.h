// A daemon stand-in with a small library and the brelko program connected to
// it, for end-to-end tests; with helpers that read the program's behaviour
// from the stand-in's request log and from its output.
//
//   Session s;                       // state 0: no start notification
//   ASSERT_TRUE(s.ready());
//   s.send("property 998");
//   EXPECT_FALSE(s.refreshing());
//   EXPECT_EQ(s.close(), 0);
#ifndef TESTS_APP_SESSION_H
#define TESTS_APP_SESSION_H

#include <string>
#include <vector>

#include "tests/app/brelkorun.h"
#include "tests/support/standin.h"

extern const char* const TEST_LIBRARY;

class Session {
public:
    // `programEnvironment`: VAR=value entries for the program, over the defaults.
    explicit Session(const std::vector<std::string>& standinOptions = {}, bool startEvents = false,
                     const std::vector<std::string>& programEnvironment = {});

    // The stand-in is up and the program takes events.
    bool ready();
    std::string send(const std::string& line) { return app.send(line); }

    // Position in the request log, and the requests from there on.
    std::size_t mark() const { return daemon.log().size(); }
    std::vector<std::string> requestsSince(std::size_t mark) const;
    // Waits for `line` in the log at or after `mark`; the requests before it.
    bool waitForRequest(const std::string& line, std::size_t mark) const {
        return daemon.waitForLine(line, mark);
    }

    // Presses volume up and tells from the requests it makes whether the
    // refresh thread runs: stopped, the key first asks the daemon's level.
    // Not for the call state, where the key is left to the platform.
    bool refreshing();
    // The close gesture: a touch outside every control lifted in the close
    // area. The program's exit status.
    int close();

    // The event filter's lines of the output (focus, flip and call lines).
    std::vector<std::string> filterLines() const;

    Standin daemon;
    BrelkoRun app;
};

// Whether `requests` holds `request`.
bool contains(const std::vector<std::string>& requests, const std::string& request);

#endif
