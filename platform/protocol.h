// The event socket's line protocol, shared by the platform's event loop and
// the phonectl tool.
//
// A client connects to the Unix stream socket at eventSocketPath() and sends
// one event a line:
//
//   mouse X Y BUTTONS     touch at screen pixel (X, Y); BUTTONS nonzero while touched
//   key CODE press|release  the phone's key code, decimal or 0x hex
//   focus in|out
//   property N            the phone's notification N (998: start or call)
//   flip close|open       key 0x103C press / release
//   quit                  asks the application to quit
//
// Every line gets one reply line, in order: "ok" once the event has been
// handled, or "error: ..." for a line that was not understood (it changes
// nothing), or "error: application has quit" for lines after the end. A
// well-formed line that stands for no user action (another key, a key's
// release, another property) is answered "ok" and changes nothing.
#ifndef PLATFORM_PROTOCOL_H
#define PLATFORM_PROTOCOL_H

#include <string>
#include <string_view>

#include "platform/userevent.h"

// What one line (or another source's input) asks for.
struct Command {
    enum Kind { Deliver, Ignore, Invalid };
    Kind kind = Invalid;
    UserEvent event;    // for Deliver
    std::string error;  // for Invalid: the reply's message

    static Command deliver(const UserEvent& event) {
        Command command;
        command.kind = Deliver;
        command.event = event;
        return command;
    }
};

// The phone's notification that starts the program, and later brings calls.
const int START_OR_CALL_PROPERTY = 998;
// Longest accepted line, without its line end.
const std::size_t MAX_LINE = 256;

Command parseCommand(std::string_view line);

// The reply line (with its line end) for a handled command.
std::string replyFor(const Command& command);
extern const char* const REPLY_OK;
extern const char* const REPLY_QUIT;

// The line that brings `event` (a touch as `mouse X Y 1|0`, keys with their
// phone key codes in hexadecimal).
std::string lineFor(const UserEvent& event);

// The socket path: `chosen` when not empty (programs pass $BRELKO_EVENTS),
// else $XDG_RUNTIME_DIR/brelko-events, else "events" in the private
// directory /tmp/brelko-UID (created with mode 0700 when `create`; refused
// when it is not ours alone). Returns false with a message in `error` when
// there is no usable path.
bool eventSocketPath(const std::string& chosen, std::string& path, std::string& error, bool create);

#endif
