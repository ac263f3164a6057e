// Parsing of the event socket's lines and the choice of the socket's path.
// See platform/protocol.h for the line format.
#include "platform/protocol.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

const char* const REPLY_OK = "ok\n";
const char* const REPLY_QUIT = "error: application has quit\n";

namespace {

// Splits on runs of spaces and tabs only and drops empty words, so "key  0x1005\tpress" gives
// three words and a line of blanks gives none.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A word as it may be shown in a reply: printable, and short.
std::string quoted(std::string_view word) {
    std::string shown = "'";
    // Shows at most the first 32 characters, with each character outside printable ASCII replaced
    // by '?'; "..." marks a cut, so "ab\x01" shows as 'ab?'.
    for (char c : word.substr(0, 32)) shown += (c >= 0x20 && c < 0x7F) ? c : '?';
    if (word.size() > 32) shown += "...";
    return shown + "'";
}

// Decimal, or hexadecimal after "0x", with an optional leading minus sign.
bool parseNumber(std::string_view word, long long low, long long high, long long& value) {
    bool negative = !word.empty() && word[0] == '-';
    if (negative) word.remove_prefix(1);
    int base = 10;
    // The prefix needs at least one digit after it, so a bare "0x" stays whole and fails on its
    // 'x'. Example "-0x1F": the sign and the prefix are removed, 1*16+15 = 31, and the value is
    // -31.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        word.remove_prefix(2);
    }
    // Twelve digits keep the magnitude below 16^12, well inside long long, so the accumulation
    // cannot overflow before the range check.
    if (word.empty() || word.size() > 12) return false;
    long long magnitude = 0;
    for (char c : word) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        magnitude = magnitude * base + digit;
    }
    value = negative ? -magnitude : magnitude;
    // The range is checked after the sign is applied, so "-0" is 0, and an out-of-range number
    // fails the same way as a malformed one.
    return value >= low && value <= high;
}

// A default Command already has kind Invalid, so only the message is set.
Command invalid(std::string message) {
    Command command;
    command.error = std::move(message);
    return command;
}

// A well-formed line that stands for no user action.
Command ignored() {
    Command command;
    command.kind = Command::Ignore;
    return command;
}

// A key whose code and press or release map to no action becomes Ignore, which replyFor answers
// with ok.
Command deliverOrIgnore(std::optional<UserEvent::Kind> kind) {
    return kind ? Command::deliver(UserEvent::of(*kind)) : ignored();
}

// Accepts `word` when it is `yes` or `no`; `value` tells which.
bool parseChoice(std::string_view word, const char* yes, const char* no, bool& value) {
    if (word != yes && word != no) return false;
    value = word == yes;
    return true;
}

}  // namespace

Command parseCommand(std::string_view line) {
    // One trailing carriage return is dropped so that lines ending in CRLF are accepted; the
    // length limit applies to what remains.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > MAX_LINE) return invalid("line too long");
    std::vector<std::string_view> words = splitWords(line);
    if (words.empty()) return invalid("empty line");

    std::string_view name = words[0];
    std::size_t arguments = words.size() - 1;
    long long number;
    bool choice;

    if (name == "mouse") {
        if (arguments != 3) return invalid("usage: mouse X Y BUTTONS");
        long long x, y, buttons;
        if (!parseNumber(words[1], INT_MIN, INT_MAX, x) ||
            !parseNumber(words[2], INT_MIN, INT_MAX, y))
            return invalid("mouse: position is not a pair of integers: " + quoted(words[1]) + " " +
                           quoted(words[2]));
        if (!parseNumber(words[3], 0, INT_MAX, buttons))
            return invalid("mouse: BUTTONS is not a non-negative integer: " + quoted(words[3]));
        // Any nonzero BUTTONS gives TouchDown and 0 gives TouchUp. The socket never produces
        // TouchMove, so a drag arrives as a series of TouchDown lines.
        return Command::deliver(
            UserEvent::touch(buttons ? UserEvent::TouchDown : UserEvent::TouchUp,
                             static_cast<int>(x), static_cast<int>(y)));
    }
    if (name == "key") {
        if (arguments != 2) return invalid("usage: key CODE press|release");
        if (!parseNumber(words[1], 0, 0xFFFF, number))
            return invalid("key: CODE is not a key code 0..0xFFFF: " + quoted(words[1]));
        if (!parseChoice(words[2], "press", "release", choice))
            return invalid("key: expected press or release, got " + quoted(words[2]));
        // Releasing 0x103C yields FlipOpened; every other release yields nothing and is ignored.
        return deliverOrIgnore(actionForPhoneKey(static_cast<unsigned int>(number), choice));
    }
    if (name == "flip") {
        if (arguments != 1 || !parseChoice(words[1], "close", "open", choice))
            return invalid("usage: flip close|open");
        return Command::deliver(
            UserEvent::of(choice ? UserEvent::FlipClosed : UserEvent::FlipOpened));
    }
    if (name == "focus") {
        if (arguments != 1 || !parseChoice(words[1], "in", "out", choice))
            return invalid("usage: focus in|out");
        return Command::deliver(UserEvent::of(choice ? UserEvent::FocusIn : UserEvent::FocusOut));
    }
    if (name == "property") {
        if (arguments != 1) return invalid("usage: property N");
        if (!parseNumber(words[1], INT_MIN, INT_MAX, number))
            return invalid("property: N is not an integer: " + quoted(words[1]));
        // Any property number other than 998 is well-formed but stands for no action.
        if (number != START_OR_CALL_PROPERTY) return ignored();
        return Command::deliver(UserEvent::of(UserEvent::StartOrCall));
    }
    if (name == "quit") {
        if (arguments != 0) return invalid("usage: quit");
        return Command::deliver(UserEvent::of(UserEvent::Quit));
    }
    return invalid("unknown event " + quoted(name) +
                   " (expected mouse, key, flip, focus, property or quit)");
}

std::string replyFor(const Command& command) {
    // Deliver and Ignore both get ok; only Invalid carries its message into the reply.
    if (command.kind == Command::Invalid) return "error: " + command.error + "\n";
    return REPLY_OK;
}

std::string lineFor(const UserEvent& event) {
    switch (event.kind) {
        case UserEvent::TouchDown:
        case UserEvent::TouchMove:
        case UserEvent::TouchUp:
            // TouchMove is written with buttons 1, so parseCommand reads it back as TouchDown.
            return "mouse " + std::to_string(event.x) + " " + std::to_string(event.y) +
                   (event.kind == UserEvent::TouchUp ? " 0" : " 1");
        case UserEvent::FlipClosed:
            return "flip close";
        case UserEvent::FlipOpened:
            return "flip open";
        case UserEvent::FocusIn:
            return "focus in";
        case UserEvent::FocusOut:
            return "focus out";
        case UserEvent::StartOrCall:
            return "property " + std::to_string(START_OR_CALL_PROPERTY);
        case UserEvent::Quit:
            return "quit";
        case UserEvent::PlayPause:
        case UserEvent::Previous:
        case UserEvent::Next:
        case UserEvent::VolumeUp:
        case UserEvent::VolumeDown:
        case UserEvent::Text:       // no line types (the phone has no such keys)
        case UserEvent::TouchHeld:  // the program's own timer
            break;
    }
    // The remaining kinds land here. VolumeUp, for example, gives "key 0x1016 press". Text and
    // TouchHeld have no phone key and give "key 0x0 press", which parseCommand answers with ok and
    // ignores.
    char code[16];
    std::snprintf(code, sizeof code, "0x%X", phoneKeyFor(event.kind).value_or(0));
    return std::string("key ") + code + " press";
}

bool eventSocketPath(const std::string& chosen, std::string& path, std::string& error,
                     bool create) {
    // The order of preference is the chosen path, then the runtime directory, then the per-user
    // directory under /tmp.
    if (!chosen.empty()) {
        path = chosen;
        return true;
    }
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir && *runtimeDir) {
        path = std::string(runtimeDir) + "/brelko-events";
        return true;
    }
    // /tmp is shared: the directory must be ours and closed to everyone else,
    // or another user could stand in for the program or listen to it.
    std::string dir = "/tmp/brelko-" + std::to_string(getuid());
    // An existing directory is accepted here; whether or not it was just created, the check below
    // decides if it may be used.
    if (create && mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + dir + ": " + std::strerror(errno);
        return false;
    }
    struct stat info;
    // lstat does not follow a symbolic link, so a link planted under this name fails the S_ISDIR
    // test. A directory owned by someone else, or with any group or other permission bit set, is
    // also refused.
    if (lstat(dir.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
            error = dir + " is not a private directory of this user";
            return false;
        }
    } else if (create) {
        error = "cannot use " + dir + ": " + std::strerror(errno);
        return false;
    }
    // For uid 1000 this gives /tmp/brelko-1000/events.
    path = dir + "/events";
    return true;
}
