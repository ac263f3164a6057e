// The C calls of <xmmsclient/xmmsclient.h> over Connection: handles, requests,
// broadcasts, result getters (over getters.h, with its source preference), URL decoding.
#include "xmmsclient/xmmsclient.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "player/xmmsclient/connection.h"
#include "player/xmmsclient/getters.h"
#include "player/xmmsclient/ipc_url.h"
#include "player/xmmsclient/transport.h"

using xmmsclient::Connection;
using xmmsclient::Reply;
using xmmsipc::Type;
using xmmsipc::Value;
namespace obj = xmmsipc::obj;
namespace cmd = xmmsipc::cmd;

namespace xmmsclient {
// Declared here because the result struct below holds a shared pointer to it before its
// definition.
struct Innards;
}

struct xmmsc_result_St {
    // Shared ownership lets a result outlive its handle, since xmmsc_unref deletes only the
    // handle.
    std::shared_ptr<xmmsclient::Innards>
        innards;  // null for a result that failed before reaching a connection
    Reply reply;
    // Index into reply.value.items, moved by xmmsc_result_list_next and read by current().
    size_t cursor = 0;               // list position
    // A std::list never moves its existing strings on push_back, so every pointer already returned
    // stays valid until clear() or release.
    std::list<std::string> decoded;  // texts handed out by xmmsc_result_decode_url (stable
                                     // addresses, no allocation while empty)

    void clear() {
        // Resets everything a reused spare could leak into its next request.
        reply.clear();
        cursor = 0;
        decoded.clear();
    }
};

namespace xmmsclient {

// What a handle and its results share: the connection, and released results kept
// for the next requests so that a request cycle allocates no result object.
struct Innards {
    // Reserving up front means pushing up to kMaxSpare spares never allocates while spareLock is
    // held.
    explicit Innards(const char* clientName) : connection(clientName) { spare.reserve(kMaxSpare); }

    // A thread's request or two at a time, or a burst of volume changes, fit in here.
    static constexpr size_t kMaxSpare = 8;
    Connection connection;
    // Guards only `spare`, since results can be released from several threads at once.
    std::mutex spareLock;
    std::vector<std::unique_ptr<xmmsc_result_t>> spare;  // cleared, no innards
};

}  // namespace xmmsclient

struct xmmsc_connection_St {
    std::shared_ptr<xmmsclient::Innards> innards;
};

namespace {

// The playlist name used whenever a call is given a null playlist.
const char kActivePlaylist[] = "_active";

// Only ASCII letters, digits, '_' and '-' are accepted, and null or empty names are refused;
// "my-client_2" passes, but "my client" does not.
bool validClientName(const char* name) {
    if (!name || !*name) return false;
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-'))
            return false;
    }
    return true;
}

// Such a result has no innards, so wait does nothing, iserror reports 1, and unref deletes it
// instead of keeping it as a spare.
xmmsc_result_t* failedResult(const char* why) {
    auto* res = new xmmsc_result_t;
    res->reply.fail(why);
    return res;
}

// A result object for the connection: a kept spare when there is one.
xmmsc_result_t* newResult(xmmsc_connection_t* c) {
    xmmsclient::Innards& innards = *c->innards;
    std::unique_ptr<xmmsc_result_t> res;
    {
        // The lock is held only while taking a spare; any new allocation happens outside it.
        std::lock_guard<std::mutex> lock(innards.spareLock);
        if (!innards.spare.empty()) {
            res = std::move(innards.spare.back());
            innards.spare.pop_back();
        }
    }
    if (!res) res = std::make_unique<xmmsc_result_t>();
    // Spares are stored without innards, so the handle's innards are attached on every hand-out.
    res->innards = c->innards;
    return res.release();
}

xmmsc_result_t* send(xmmsc_connection_t* c, uint32_t object, uint32_t command,
                     std::initializer_list<Value> args) {
    if (!c) return failedResult("Not connected");
    xmmsc_result_t* res = newResult(c);
    // The result is returned whatever request does, and any outcome is read later through its
    // reply.
    c->innards->connection.request(res->reply, object, command, args);
    return res;
}

// The daemon clamps integer arguments to 32 signed bits; clamping here sends what it
// would use anyway instead of a value it silently changes.
Value clampedInt(uint32_t v) {
    // Values above INT32_MAX become INT32_MAX; 3000000000 becomes 2147483647, and smaller values
    // pass through unchanged.
    return Value::int64(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

Value playlistName(const char* playlist) {
    return Value::string(playlist ? playlist : kActivePlaylist);
}

// The value the getters read: the reply's value, or the current element of a list.
const Value* current(xmmsc_result_t* res) {
    // Nothing is readable until the reply is done (this acquire pairs with the release store that
    // publishes the value) and has not failed.
    if (!res || !res->reply.done.load(std::memory_order_acquire) || res->reply.failed)
        return nullptr;
    const Value& v = res->reply.value;
    // For a non-list the whole value is read; for a list only the element at the cursor is read,
    // and null is returned once the cursor is past the end.
    if (!v.is(Type::List)) return &v;
    return res->cursor < v.items.size() ? &v.items[res->cursor] : nullptr;
}

const Value* dictEntry(xmmsc_result_t* res, const char* key) {
    return xmmsclient::property(current(res), key);
}

// These wrappers refuse a null output pointer and turn the bool into the C API's 1 or 0.
int readUint(const Value* v, uint32_t* r) { return r && xmmsclient::readUint(v, *r) ? 1 : 0; }

int readInt(const Value* v, int32_t* r) { return r && xmmsclient::readInt(v, *r) ? 1 : 0; }

int readString(const Value* v, const char** r) {
    return r && xmmsclient::readString(v, *r) ? 1 : 0;
}

}  // namespace

extern "C" {

xmmsc_connection_t* xmmsc_init(const char* clientname) {
    // An invalid name returns null before anything is allocated.
    if (!validClientName(clientname)) return nullptr;
    return new xmmsc_connection_t{std::make_shared<xmmsclient::Innards>(clientname)};
}

int xmmsc_connect(xmmsc_connection_t* c, const char* ipcpath) {
    return c && c->innards->connection.connect(ipcpath) ? 1 : 0;
}

// Only the handle's reference is dropped; the connection lives on while any result still holds the
// innards.
void xmmsc_unref(xmmsc_connection_t* c) { delete c; }

void xmmsc_set_timeout(xmmsc_connection_t* c, int milliseconds) {
    if (c) c->innards->connection.setTimeout(milliseconds);
}

int xmmsc_is_connected(xmmsc_connection_t* c) {
    return c && c->innards->connection.connected() ? 1 : 0;
}

const char* xmmsc_get_last_error(xmmsc_connection_t* c) {
    return c ? c->innards->connection.lastError() : nullptr;
}

void xmmsc_result_wait(xmmsc_result_t* res) {
    // A result that failed before reaching a connection returns immediately.
    if (res && res->innards) res->innards->connection.wait(res->reply);
}

void xmmsc_result_unref(xmmsc_result_t* res) {
    // Taking ownership at once means every early return deletes the result.
    std::unique_ptr<xmmsc_result_t> owned(res);
    if (!owned || !owned->innards) return;
    // Moved out first: kept as a spare, the result must not keep the innards alive.
    const std::shared_ptr<xmmsclient::Innards> innards = std::move(owned->innards);
    // The connection is told to stop tracking this reply before it is cleared and possibly reused.
    innards->connection.forget(owned->reply);
    owned->clear();
    // Taken after `innards`, so it is released before the last result may end the innards.
    std::lock_guard<std::mutex> lock(innards->spareLock);
    // Once kMaxSpare results are kept, further ones are deleted by `owned` when the function ends.
    if (innards->spare.size() < xmmsclient::Innards::kMaxSpare)
        innards->spare.push_back(std::move(owned));
}

int xmmsc_result_iserror(xmmsc_result_t* res) {
    // A pending reply is not an error: a result counts as one only when it is both done and
    // failed.
    return res && res->reply.done.load(std::memory_order_acquire) && res->reply.failed ? 1 : 0;
}

const char* xmmsc_result_get_error(xmmsc_result_t* res) {
    // The text remains valid until the result is released.
    return xmmsc_result_iserror(res) ? res->reply.errorText.c_str() : nullptr;
}

int xmmsc_result_get_uint(xmmsc_result_t* res, uint32_t* r) { return readUint(current(res), r); }
int xmmsc_result_get_int(xmmsc_result_t* res, int32_t* r) { return readInt(current(res), r); }
int xmmsc_result_get_string(xmmsc_result_t* res, const char** r) {
    return readString(current(res), r);
}

int xmmsc_result_get_dict_entry_uint(xmmsc_result_t* res, const char* key, uint32_t* r) {
    return readUint(dictEntry(res, key), r);
}
int xmmsc_result_get_dict_entry_int(xmmsc_result_t* res, const char* key, int32_t* r) {
    return readInt(dictEntry(res, key), r);
}
int xmmsc_result_get_dict_entry_string(xmmsc_result_t* res, const char* key, const char** r) {
    return readString(dictEntry(res, key), r);
}

// Returns 0 when the current value is not a dict. Integers are passed inside the pointer argument
// itself rather than pointed to.
int xmmsc_result_dict_foreach(xmmsc_result_t* res, xmmsc_dict_foreach_func func, void* user_data) {
    const Value* v = current(res);
    if (!v || !func || !v->is(Type::Dict)) return 0;
    for (const xmmsipc::DictEntry& e : v->entries) {
        const Value& item = e.value;
        uint32_t u;
        int32_t i;
        // Each entry is tried as an unsigned integer, then as a signed one, then as a string;
        // anything else is reported as NONE with a null value.
        if (readUint(&item, &u))
            func(e.key.c_str(), XMMSC_RESULT_VALUE_TYPE_UINT32,
                 reinterpret_cast<const void*>(uintptr_t{u}), user_data);
        else if (readInt(&item, &i))
            func(e.key.c_str(), XMMSC_RESULT_VALUE_TYPE_INT32,
                 reinterpret_cast<const void*>(intptr_t{i}), user_data);
        else if (item.is(Type::String))
            func(e.key.c_str(), XMMSC_RESULT_VALUE_TYPE_STRING, item.text.c_str(), user_data);
        else
            func(e.key.c_str(), XMMSC_RESULT_VALUE_TYPE_NONE, nullptr, user_data);
    }
    return 1;
}

int xmmsc_result_list_valid(xmmsc_result_t* res) {
    // True only while the reply is a list and the cursor still points at an element.
    return current(res) && res->reply.value.is(Type::List) ? 1 : 0;
}

int xmmsc_result_list_next(xmmsc_result_t* res) {
    // The cursor advances only while the list is valid. With two elements it is valid at 0 and 1,
    // then the second next moves it to 2, where valid becomes 0 and further calls leave it there.
    if (!xmmsc_result_list_valid(res)) return 0;
    ++res->cursor;
    return 1;
}

const char* xmmsc_result_decode_url(xmmsc_result_t* res, const char* string) {
    std::string decoded;
    // When decoding fails, null is returned and nothing is stored.
    if (!res || !string || !xmmsipc::urlDecode(string, decoded)) return nullptr;
    // Every call keeps one more string, so memory grows until the result is released or reused.
    res->decoded.push_back(std::move(decoded));
    return res->decoded.back().c_str();
}

xmmsc_result_t* xmmsc_playback_start(xmmsc_connection_t* c) {
    return send(c, obj::kPlayback, cmd::kPlaybackStart, {});
}
xmmsc_result_t* xmmsc_playback_stop(xmmsc_connection_t* c) {
    return send(c, obj::kPlayback, cmd::kPlaybackStop, {});
}
xmmsc_result_t* xmmsc_playback_pause(xmmsc_connection_t* c) {
    return send(c, obj::kPlayback, cmd::kPlaybackPause, {});
}
xmmsc_result_t* xmmsc_playback_tickle(xmmsc_connection_t* c) {
    return send(c, obj::kPlayback, cmd::kPlaybackTickle, {});
}
xmmsc_result_t* xmmsc_playback_playtime(xmmsc_connection_t* c) {
    return send(c, obj::kPlayback, cmd::kPlaybackPlaytime, {});
}
xmmsc_result_t* xmmsc_playback_status(xmmsc_connection_t* c) {
    return send(c, obj::kPlayback, cmd::kPlaybackStatus, {});
}
xmmsc_result_t* xmmsc_playback_current_id(xmmsc_connection_t* c) {
    return send(c, obj::kPlayback, cmd::kPlaybackCurrentId, {});
}
xmmsc_result_t* xmmsc_playback_volume_get(xmmsc_connection_t* c) {
    return send(c, obj::kPlayback, cmd::kPlaybackVolumeGet, {});
}

// Milliseconds beyond INT32_MAX are clamped before sending.
xmmsc_result_t* xmmsc_playback_seek_ms(xmmsc_connection_t* c, uint32_t milliseconds) {
    // Protocol 24 has no one-argument seek: an absolute seek is seek_ms(ms, SET).
    return send(c, obj::kPlayback, cmd::kPlaybackSeekMs,
                {clampedInt(milliseconds), Value::int64(xmmsipc::kSeekSet)});
}

xmmsc_result_t* xmmsc_playback_volume_set(xmmsc_connection_t* c, const char* channel,
                                          uint32_t volume) {
    // A null channel fails locally without contacting the daemon.
    if (!channel) return failedResult("No channel given");
    return send(c, obj::kPlayback, cmd::kPlaybackVolumeSet,
                {Value::string(channel), clampedInt(volume)});
}

xmmsc_result_t* xmmsc_playlist_set_next_rel(xmmsc_connection_t* c, int32_t pos) {
    // Negative positions are allowed here, because the move is relative.
    return send(c, obj::kPlaylist, cmd::kPlaylistSetNextRel, {Value::int64(pos)});
}

xmmsc_result_t* xmmsc_playlist_current_active(xmmsc_connection_t* c) {
    return send(c, obj::kPlaylist, cmd::kPlaylistCurrentActive, {});
}

xmmsc_result_t* xmmsc_playlist_list_entries(xmmsc_connection_t* c, const char* playlist) {
    return send(c, obj::kPlaylist, cmd::kPlaylistListEntries, {playlistName(playlist)});
}

xmmsc_result_t* xmmsc_playlist_radd(xmmsc_connection_t* c, const char* playlist, const char* url) {
    if (!url) return failedResult("No URL given");
    // The URL is encoded before it is sent.
    return send(c, obj::kPlaylist, cmd::kPlaylistRadd,
                {playlistName(playlist), Value::string(xmmsipc::urlEncode(url))});
}

xmmsc_result_t* xmmsc_playlist_clear(xmmsc_connection_t* c, const char* playlist) {
    // Protocol 24 clears by replacing the contents with an empty id list.
    return send(c, obj::kPlaylist, cmd::kPlaylistReplace,
                {playlistName(playlist), Value::emptyIdList(),
                 Value::int64(xmmsipc::kReplaceForgetPosition)});
}

xmmsc_result_t* xmmsc_medialib_get_info(xmmsc_connection_t* c, uint32_t id) {
    return send(c, obj::kMedialib, cmd::kMedialibGetInfo, {clampedInt(id)});
}

xmmsc_result_t* xmmsc_playlist_set_next(xmmsc_connection_t* c, int32_t pos) {
    // A negative position fails locally with the daemon's own wording for this error.
    if (pos < 0) return failedResult("Can't set pos outside the current playlist!");
    return send(c, obj::kPlaylist, cmd::kPlaylistSetNext, {Value::int64(pos)});
}

xmmsc_result_t* xmmsc_playlist_current_pos(xmmsc_connection_t* c, const char* playlist) {
    return send(c, obj::kPlaylist, cmd::kPlaylistCurrentPos, {playlistName(playlist)});
}

xmmsc_result_t* xmmsc_playlist_add_url(xmmsc_connection_t* c, const char* playlist,
                                       const char* url) {
    if (!url) return failedResult("No URL given");
    return send(c, obj::kPlaylist, cmd::kPlaylistAddUrl,
                {playlistName(playlist), Value::string(xmmsipc::urlEncode(url))});
}

// Negative positions are refused with the texts the daemon gives for positions past the
// end: it would take them and count from the end, leaving its current position wrong.
xmmsc_result_t* xmmsc_playlist_remove_entry(xmmsc_connection_t* c, const char* playlist,
                                            int32_t pos) {
    if (pos < 0) return failedResult("Entry was not in list!");
    return send(c, obj::kPlaylist, cmd::kPlaylistRemoveEntry,
                {playlistName(playlist), Value::int64(pos)});
}

xmmsc_result_t* xmmsc_playlist_move_entry(xmmsc_connection_t* c, const char* playlist, int32_t from,
                                          int32_t to) {
    // `to` is checked first, so when both positions are negative the error text is "Cannot move
    // entry outside playlist".
    if (to < 0) return failedResult("Cannot move entry outside playlist");
    if (from < 0) return failedResult("Entry was not in list!");
    return send(c, obj::kPlaylist, cmd::kPlaylistMoveEntry,
                {playlistName(playlist), Value::int64(from), Value::int64(to)});
}

xmmsc_result_t* xmmsc_playlist_shuffle(xmmsc_connection_t* c, const char* playlist) {
    // Protocol 24 shuffles by replacing the contents with themselves in random order.
    const char* name = playlist ? playlist : kActivePlaylist;
    return send(c, obj::kPlaylist, cmd::kPlaylistReplace,
                {Value::string(name), Value::randomOrderOf(name),
                 Value::int64(xmmsipc::kReplaceCurrentToFront)});
}

xmmsc_result_t* xmmsc_config_get_value(xmmsc_connection_t* c, const char* key) {
    if (!key) return failedResult("No key given");
    return send(c, obj::kConfig, cmd::kConfigGetValue, {Value::string(key)});
}

xmmsc_result_t* xmmsc_config_set_value(xmmsc_connection_t* c, const char* key, const char* value) {
    // Both a key and a value are required.
    if (!key || !value) return failedResult("No key or value given");
    return send(c, obj::kConfig, cmd::kConfigSetValue, {Value::string(key), Value::string(value)});
}

int xmmsc_broadcast_subscribe(xmmsc_connection_t* c, xmmsc_broadcast_t which) {
    return c && c->innards->connection.subscribe(static_cast<uint32_t>(which)) ? 1 : 0;
}

int xmmsc_broadcast_read(xmmsc_connection_t* c) {
    return c && c->innards->connection.readAvailable() ? 1 : 0;
}

xmmsc_result_t* xmmsc_broadcast_next(xmmsc_connection_t* c, xmmsc_broadcast_t* which) {
    if (!c || !which) return nullptr;
    xmmsclient::Connection::Broadcast message;
    // With no broadcast waiting, null is returned and *which is left unchanged.
    if (!c->innards->connection.nextBroadcast(message)) return nullptr;
    xmmsc_result_t* res = newResult(c);
    res->reply.value = std::move(message.value);
    // A broadcast result never fails, and the release store makes its value visible to getters
    // that load `done` with acquire.
    res->reply.done.store(true, std::memory_order_release);
    *which = static_cast<xmmsc_broadcast_t>(message.broadcast);
    return res;
}

int xmmsc_broadcast_lost(xmmsc_connection_t* c) {
    return c && c->innards->connection.lost() ? 1 : 0;
}

const char* xmmsc_userconfdir_get(char* buf, int len) {
    // A non-positive length leaves buf untouched.
    if (!buf || len <= 0) return nullptr;
    const std::optional<std::string> dir = xmmsclient::userConfigDir();
    if (!dir) return nullptr;
    // A path too long for buf is silently truncated to len - 1 bytes plus the zero. With len 10,
    // "/home/me/.config/xmms2" becomes "/home/me/".
    std::snprintf(buf, static_cast<size_t>(len), "%s", dir->c_str());
    return buf;
}

}  // extern "C"
