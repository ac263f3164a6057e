// libFuzzer target for parseCommand, the event socket's line parser. The input is
// one line as the socket hands it over. Besides crashes and sanitizer reports it
// checks that the reply is one printable line, that the first word alone decides
// the kind of event, and that a delivered event, written back as its line
// (lineFor), parses to the same event.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/protocol.h"

namespace {

void fail(const char* what, std::string_view line) {
    std::fprintf(stderr, "%s: '%.*s'\n", what, static_cast<int>(line.size()), line.data());
    std::abort();
}

std::string_view firstWord(std::string_view line) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    std::size_t end = line.find_first_of(" \t", start);
    return line.substr(start, end == std::string_view::npos ? end : end - start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const Command command = parseCommand(line);

    // The client reads one reply line per line it sent.
    const std::string reply = replyFor(command);
    if (reply.empty() || reply.back() != '\n') fail("reply without line end", line);
    for (std::size_t i = 0; i + 1 < reply.size(); ++i)
        if (reply[i] < 0x20 || reply[i] > 0x7E) fail("reply not one printable line", line);
    if (command.kind == Command::Invalid && command.error.empty())
        fail("refusal says nothing", line);

    std::string_view content = line;
    if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
    if (content.size() > MAX_LINE && command.kind != Command::Invalid)
        fail("overlong line accepted", line);

    const std::string_view name = firstWord(content);
    if (command.kind == Command::Ignore && name != "key" && name != "property")
        fail("ignored line of another word", line);
    if (command.kind != Command::Deliver) return 0;

    const UserEvent& event = command.event;
    bool kindFits = false;
    switch (event.kind) {
        case UserEvent::TouchDown:
        case UserEvent::TouchUp:
            kindFits = name == "mouse";
            break;
        case UserEvent::TouchMove:  // a line cannot tell a move from a landing
            break;
        case UserEvent::PlayPause:
        case UserEvent::Previous:
        case UserEvent::Next:
        case UserEvent::VolumeUp:
        case UserEvent::VolumeDown:
            kindFits = name == "key";
            break;
        case UserEvent::FlipClosed:
        case UserEvent::FlipOpened:
            kindFits = name == "flip" || name == "key";
            break;
        case UserEvent::FocusIn:
        case UserEvent::FocusOut:
            kindFits = name == "focus";
            break;
        case UserEvent::StartOrCall:
            kindFits = name == "property";
            break;
        case UserEvent::Quit:
            kindFits = name == "quit";
            break;
        case UserEvent::Text:
        case UserEvent::TouchHeld:
            kindFits = false;  // no line brings them
            break;
    }
    if (!kindFits) fail("event kind does not match its word", line);

    const Command again = parseCommand(lineFor(event) + "\r");
    if (again.kind != Command::Deliver || !(again.event == event))
        fail("the event's line parses to another event", line);
    return 0;
}
