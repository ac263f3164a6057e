// libFuzzer target for parseCommand, the event socket's line parser. The input is
// one line as the socket hands it over. Besides crashes and sanitizer reports it
// checks that the reply is one printable line, that the first word alone decides
// the kind of command, and that an accepted event, written back in its canonical
// form (hexadecimal key codes), parses to the same event.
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

std::string canonical(const QWSEvent& e) {
    char text[80];
    switch (e.type) {
        case QWSEvent::Mouse:
            std::snprintf(text, sizeof text, "mouse %d %d %d", e.x, e.y, e.buttons);
            break;
        case QWSEvent::Key:
            std::snprintf(text, sizeof text, "key 0x%X %s", e.keyCode,
                          e.isPress ? "press" : "release");
            break;
        case QWSEvent::Focus:
            std::snprintf(text, sizeof text, "focus %s", e.getFocus ? "in" : "out");
            break;
        case QWSEvent::PropertyNotify:
            std::snprintf(text, sizeof text, "property %d", e.property);
            break;
        default:
            return "";
    }
    return text;
}

bool same(const QWSEvent& a, const QWSEvent& b) {
    return a.type == b.type && a.x == b.x && a.y == b.y && a.buttons == b.buttons &&
           a.getFocus == b.getFocus && a.keyCode == b.keyCode && a.isPress == b.isPress &&
           a.property == b.property;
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
    if (command.kind == Command::Quit && name != "quit") fail("quit from another word", line);
    if (command.kind != Command::Deliver) return 0;

    const QWSEvent& event = command.event;
    const bool typeFits =
        (event.type == QWSEvent::Mouse && name == "mouse") ||
        (event.type == QWSEvent::Key && name == "key") ||
        (event.type == QWSEvent::Key && name == "flip" && event.keyCode == FLIP_KEY) ||
        (event.type == QWSEvent::Focus && name == "focus") ||
        (event.type == QWSEvent::PropertyNotify && name == "property");
    if (!typeFits) fail("event type does not match its word", line);
    if (event.type == QWSEvent::Mouse && event.buttons < 0) fail("negative buttons", line);

    const Command again = parseCommand(canonical(event) + "\r");
    if (again.kind != Command::Deliver || !same(again.event, event))
        fail("canonical form parses to another event", line);
    return 0;
}
