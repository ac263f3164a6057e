// The event socket's line grammar: every accepted form and every refusal.
#include "platform/protocol.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/platform/describe.h"

namespace {

// Folds a Command into one string so that a single table column can hold every outcome: Ignore
// becomes "ignored", Invalid becomes "error: " plus its text, and a delivered command goes to the
// shared describe of its event.
std::string describe(const Command& command) {
    if (command.kind == Command::Ignore) return "ignored";
    if (command.kind == Command::Invalid) return "error: " + command.error;
    return ::describe(command.event);
}

// The cases fix how lenient the grammar is: spaces and tabs around and between words, a trailing
// carriage return, and key codes in decimal or in hex with 0x or 0X. Any nonzero BUTTONS means
// touch down, both ends of int are kept, and an unmapped code, an unmapped release or a negative
// property is ignored rather than refused. 4156 is 0x103c, so its release reads as the flip
// opening.
TEST(Protocol, AcceptedLines) {
    const struct {
        const char* line;
        const char* parsed;
    } cases[] = {
        {"mouse 50 30 1", "touch down 50 30"},
        {"mouse -5 400 0", "touch up -5 400"},
        {"mouse 2147483647 -2147483648 7", "touch down 2147483647 -2147483648"},
        {"  mouse\t1   2 0  ", "touch up 1 2"},
        {"mouse 1 2 0\r", "touch up 1 2"},
        {"key 0x1005 press", "play/pause"},
        {"key 0x1012 press", "previous"},
        {"key 4116 press", "next"},
        {"key 0x1016 press", "volume up"},
        {"key 0x1017 press", "volume down"},
        {"key 0x103c press", "flip closed"},
        {"key 4156 release", "flip opened"},
        {"key 4116 release", "ignored"},
        {"key 0XFFFF press", "ignored"},
        {"flip close", "flip closed"},
        {"flip open", "flip opened"},
        {"focus in", "focus in"},
        {"focus out", "focus out"},
        {"property 998", "start or call"},
        {"property -3", "ignored"},
        {"quit", "quit"},
    };
    // Streaming the line names the failing input in the message.
    for (const auto& c : cases) EXPECT_EQ(describe(parseCommand(c.line)), c.parsed) << c.line;
}

// A refusal names its cause, and that text is checked too. Event names are case-sensitive, a
// control byte shows as '?', the number of words must be exact, and a value one past int or past
// 0xFFFF is refused rather than wrapped. The last line is refused for its length even though its
// zeros would parse as BUTTONS.
TEST(Protocol, RefusedLinesSayWhy) {
    const struct {
        std::string line;
        const char* error;
    } cases[] = {
        {"", "error: empty line"},
        {" \t", "error: empty line"},
        {"jump 1",
         "error: unknown event 'jump' (expected mouse, key, flip, focus, property or quit)"},
        {"Focus in",
         "error: unknown event 'Focus' (expected mouse, key, flip, focus, property or quit)"},
        {std::string("fo\x01us in"),
         "error: unknown event 'fo?us' (expected mouse, key, flip, focus, property or quit)"},
        {"mouse 1 2", "error: usage: mouse X Y BUTTONS"},
        {"mouse 1 2 3 4", "error: usage: mouse X Y BUTTONS"},
        {"mouse x 2 1", "error: mouse: position is not a pair of integers: 'x' '2'"},
        {"mouse 2147483648 0 1",
         "error: mouse: position is not a pair of integers: '2147483648' '0'"},
        {"mouse 1 2 -1", "error: mouse: BUTTONS is not a non-negative integer: '-1'"},
        {"mouse 1 2 1x", "error: mouse: BUTTONS is not a non-negative integer: '1x'"},
        {"key 0x10000 press", "error: key: CODE is not a key code 0..0xFFFF: '0x10000'"},
        {"key -1 press", "error: key: CODE is not a key code 0..0xFFFF: '-1'"},
        {"key 0x press", "error: key: CODE is not a key code 0..0xFFFF: '0x'"},
        {"key 4101 down", "error: key: expected press or release, got 'down'"},
        {"key 4101", "error: usage: key CODE press|release"},
        {"flip", "error: usage: flip close|open"},
        {"flip shut", "error: usage: flip close|open"},
        {"focus", "error: usage: focus in|out"},
        {"focus on", "error: usage: focus in|out"},
        {"property", "error: usage: property N"},
        {"property 99999999999", "error: property: N is not an integer: '99999999999'"},
        {"quit now", "error: usage: quit"},
        {"mouse 1 2 " + std::string(MAX_LINE, '0'), "error: line too long"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(parseCommand(c.line)), c.error) << c.line;
}

// Each user event has a line that brings it back (a move comes back as a
// touch down: the line does not tell them apart).
TEST(Protocol, EveryUserEventHasItsLine) {
    // Walks the kinds as integers from PlayPause to Quit, so those two must be the first and last
    // of one contiguous run; touch gives every kind the position (3, -4), which the touch kinds
    // must carry through the round trip.
    for (int kind = UserEvent::PlayPause; kind <= UserEvent::Quit; ++kind) {
        const UserEvent event = UserEvent::touch(static_cast<UserEvent::Kind>(kind), 3, -4);
        const Command command = parseCommand(lineFor(event));
        // Non-touch events are rebuilt with UserEvent::of, so the coordinates they do not use drop
        // out of the comparison.
        UserEvent expected = event.isTouch() ? event : UserEvent::of(event.kind);
        if (event.kind == UserEvent::TouchMove) expected.kind = UserEvent::TouchDown;
        // Asserting first stops the loop at a kind whose line is not delivered, where comparing
        // events would tell nothing.
        ASSERT_EQ(command.kind, Command::Deliver) << lineFor(event);
        EXPECT_EQ(describe(command.event), describe(expected)) << lineFor(event);
    }
}

// A refusal's reply is the text describe shows, with a line feed added; the accepted commands here
// all reply "ok".
TEST(Protocol, RepliesEndInALineFeed) {
    EXPECT_EQ(replyFor(parseCommand("focus in")), "ok\n");
    EXPECT_EQ(replyFor(parseCommand("key 0x1030 press")), "ok\n");
    EXPECT_EQ(replyFor(parseCommand("quit")), "ok\n");
    EXPECT_EQ(replyFor(parseCommand("hop")),
              "error: unknown event 'hop' (expected mouse, key, flip, focus, property or quit)\n");
}

// Restores an environment variable at the end of a test.
class SavedEnv {
public:
    // Records whether the variable existed as well as its value, so the destructor can tell unset
    // from empty and put back either.
    explicit SavedEnv(const char* name) : name(name) {
        const char* value = std::getenv(name);
        had = value != nullptr;
        if (had) saved = value;
    }
    ~SavedEnv() {
        if (had)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the literals used here do.
    const char* name;
    bool had;
    std::string saved;
};

// BRELKO_EVENTS holds a path that no case expects, so neither an explicit path nor the
// runtime-directory route takes it. Without XDG_RUNTIME_DIR the path falls back to a per-user
// directory under /tmp, which the call passing true creates.
TEST(Protocol, SocketPathIsTheChosenOneElseFollowsTheEnvironment) {
    // Both variables are put back when the test ends, even when an ASSERT ends it early.
    SavedEnv events("BRELKO_EVENTS"), runtime("XDG_RUNTIME_DIR");
    std::string path, error;

    setenv("BRELKO_EVENTS", "/not/read/ev", 1);
    setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
    ASSERT_TRUE(eventSocketPath("/some/where/ev", path, error, false));
    EXPECT_EQ(path, "/some/where/ev");

    // An empty choice joins the runtime directory and "brelko-events", so /run/user/7 gives
    // /run/user/7/brelko-events.
    ASSERT_TRUE(eventSocketPath("", path, error, false));
    EXPECT_EQ(path, "/run/user/7/brelko-events");

    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(eventSocketPath("", path, error, true)) << error;
    std::string dir = "/tmp/brelko-" + std::to_string(getuid());
    EXPECT_EQ(path, dir + "/events");
    struct stat info;
    // lstat rather than stat, so a symlink at that path fails the directory check instead of being
    // followed; once the type bits are masked off, the mode must be exactly 0700.
    ASSERT_EQ(lstat(dir.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
