// What the files of Xmms2Control share, and nothing else includes: the hold
// on the connection for one operation, the two ways a request goes out, and
// the few names more than one of them uses.
//
//   Exchange hold(*this);
//   if (!hold) return;                                   // no daemon: send nothing
//   Reply reply;
//   ask(*connection, reply, obj::kPlayback, cmd::kPlaybackStatus, {});
//   if (!reply.failed) ... reply.value ...
//   post(*connection, obj::kPlayback, cmd::kPlaybackStop, {});  // nobody reads the answer
#pragma once

#include <stdlib.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <mutex>

#include "player/xmms2control.h"
#include "player/xmmsclient/connection.h"

// Holds `exchange` for one public operation; false while there is no
// connection. On leaving, it notices a connection that broke meanwhile.
class Xmms2Control::Exchange {
public:
    explicit Exchange(Xmms2Control& control) : control(control), hold(control.exchange) {}
    ~Exchange() { control.noticeLoss(); }
    explicit operator bool() const { return control.linked; }

private:
    Xmms2Control& control;
    std::lock_guard<std::mutex> hold;
};

namespace xmms2control {

using xmmsclient::Reply;
using xmmsipc::Value;
namespace obj = xmmsipc::obj;
namespace cmd = xmmsipc::cmd;

const char kClientName[] = "xmms2-cli";
// The name that makes a playlist operation work on the active playlist.
const char kActivePlaylist[] = "_active";
// The daemon's repeat-all setting.
const char kRepeatAllKey[] = "playlist.repeat_all";
// How a failed media library read is told.
const char kInfoErrorFormat[] = "medialib get info returns error, %s\n";

// Sends a request whose answer nobody reads (it is dropped when it comes).
inline void post(xmmsclient::Connection& connection, uint32_t object, uint32_t command,
                 std::initializer_list<Value> args) {
    Reply reply;
    connection.request(reply, object, command, args);
    connection.forget(reply);
}

// Sends a request and waits for its answer (or the connection's failure) in `reply`.
inline void ask(xmmsclient::Connection& connection, Reply& reply, uint32_t object, uint32_t command,
                std::initializer_list<Value> args) {
    connection.request(reply, object, command, args);
    connection.wait(reply);
}

// The daemon clamps integer arguments to 32 signed bits; clamping here sends what it
// would use anyway instead of a value it silently changes.
inline Value clampedInt(uint32_t v) {
    return Value::int64(v > uint32_t{INT32_MAX} ? INT32_MAX : v);
}

// The daemon reads its repeat settings as C integers: leading digits, a word is 0.
inline int repeatFrom(const char* value) { return atoi(value) != 0 ? 1 : 0; }

}  // namespace xmms2control
