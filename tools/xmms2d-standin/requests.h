// The request layer of the stand-in daemon: one Session per client connection checks
// each request as strictly as a test daemon should, runs it on the shared DaemonState
// and says what to send back.
//
//   Session session(state, connectionId);
//   Outcome outcome = session.handle(frame);   // a whole frame from the socket
//   log(outcome.logLine); if (outcome.kind == Outcome::Fault) { log + close } else reply
//
// Four kinds of outcome:
// - Reply and Error: what the real daemon answers, including its error texts for a wrong
//   argument count or type ("Wrong number of arguments to seek_ms", "Error parsing arg 0
//   in volume_set") and for bad ids, positions, names and config keys.
// - Silent: a broadcast subscription or a signal request, which the daemon does not
//   answer; the session keeps its cookie (subscription()) for the messages the server
//   sends. Every broadcast of the protocol can be subscribed to; those the stand-in
//   cannot produce (volume, courier, media info reader) simply never come.
// - Fault: the client did something the real daemon would not answer at all (undecodable
//   payload, unknown command) or would silently misread (a string without its
//   terminating zero, an integer beyond 32 bits, a negative position, an unencoded URL,
//   a cookie out of sequence, a request before hello, a second subscription to one
//   broadcast, or one the stand-in never sends). The connection is to be closed without a
//   reply, so the client's test fails at once instead of hanging or passing by luck.
//
// Log lines name the request and its arguments, strings bare and integers in decimal:
//   hello 24 xmms2-cli          playback_start        playback_stop       playback_pause
//   playback_tickle             playback_playtime     seek_ms 150000 2    playback_status
//   playback_current_id         volume_set left 85    volume_get          set_next_rel -1
//   set_next 0                  current_active        list_entries _active
//   current_pos _active         radd _active file:///music    add_url _active file:///a.mp3
//   playlist_clear _active      playlist_shuffle _active 2    remove_entry _active 0
//   move_entry _active 0 2      get_value playlist.repeat_all set_value playlist.repeat_all 1
//   list_values   broadcast 1                 signal 8              get_info 42         quit
//   query_infos <coll> 0 2 [...] [...]    add_collection _active <coll>
//   insert_collection _active 0 <coll>    playlist_replace _active <coll> 1    load Party
//   coll_list Playlists  coll_get Party Playlists  coll_save Party Playlists <coll>
//   coll_rename Party Later Playlists     coll_remove Party Playlists  query <coll> {...}
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "player/xmmsclient/ipc_message.h"
#include "tools/xmms2d-standin/state.h"

struct Outcome {
    enum Kind { Reply, Error, Fault, Silent };
    Kind kind = Reply;
    xmmsipc::Value value;  // Reply: the result; Error: the error value
    std::string fault;     // Fault: what the client did wrong
    std::string logLine;   // the request as the log shows it; empty when it was not recognised
    // Error: set when the real daemon would have crashed on the request; the server logs
    // it as a refusal.
    std::string refusal;
    bool shutdown = false;  // quit: reply, then the quit broadcast, then every connection closes
};

// True for a request name as it appears in the log ("seek_ms", "radd", ...).
bool isRequestName(const std::string& name);

// The broadcast (xmmsipc::broadcast id) a change is sent as, and its value.
uint32_t broadcastOf(const Change& change, xmmsipc::Value& value);

class Session {
public:
    Session(DaemonState& state, int64_t connectionId)
        : state_(state), connectionId_(connectionId) {}

    Outcome handle(const xmmsipc::Frame& frame);
    // The cookie this client subscribed to a broadcast with, if it did.
    std::optional<uint32_t> subscription(uint32_t broadcast) const;

    struct Command;  // one row of the command table (requests.cpp)

private:
    using Args = std::vector<xmmsipc::Value>;

    Outcome run(const Command& command, const Args& args);
    Outcome subscribe(uint32_t command, uint32_t cookie, const Args& args);

    DaemonState& state_;
    int64_t connectionId_;
    uint32_t nextCookie_ = 0;
    bool greeted_ = false;
    std::map<uint32_t, uint32_t> subscriptions_;  // broadcast id -> cookie
    std::map<uint32_t, uint32_t> signals_;        // pending signal id -> cookie
};
