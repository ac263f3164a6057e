// The event socket's line protocol, shared by the platform's event loop and
// the phonectl tool.
//
// A client connects to the Unix stream socket at eventSocketPath() and sends
// one event a line:
//
//   mouse X Y BUTTONS     touch at (X, Y); BUTTONS nonzero while touched
//   key CODE press|release  Qt key code, decimal or 0x hex
//   focus in|out
//   property N
//   flip close|open       key 0x103C press / release
//   quit                  asks the application to quit
//
// Every line gets one reply line, in order: "ok" once the event has been
// handled, or "error: ..." for a line that was not understood (it changes
// nothing), or "error: application has quit" for lines after the end.
#ifndef PLATFORM_PROTOCOL_H
#define PLATFORM_PROTOCOL_H

#include <string>
#include <string_view>

#include "platform/platform.h"

// What one line asks for.
struct Command {
    enum Kind { Deliver, Quit, Invalid };
    Kind kind = Invalid;
    QWSEvent event;     // for Deliver
    std::string error;  // for Invalid: the reply's message
};

// Key code of the flip: pressed when it closes, released when it opens.
const unsigned short FLIP_KEY = 0x103C;
// Longest accepted line, without its line end.
const std::size_t MAX_LINE = 256;

Command parseCommand(std::string_view line);

// The reply line (with its line end) for a handled command.
std::string replyFor(const Command& command);
extern const char* const REPLY_OK;
extern const char* const REPLY_QUIT;

// The socket path: $BRELKO_EVENTS, else $XDG_RUNTIME_DIR/brelko-events, else
// "events" in the private directory /tmp/brelko-UID (created with mode 0700
// when `create`; refused when it is not ours alone). Returns false with a
// message in `error` when there is no usable path.
bool eventSocketPath(std::string& path, std::string& error, bool create);

#endif
