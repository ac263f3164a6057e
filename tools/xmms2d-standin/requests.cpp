// The stand-in daemon's request checks and command table (see requests.h).
#include "tools/xmms2d-standin/requests.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "player/xmmsclient/collections.h"
#include "player/xmmsclient/ipc_url.h"
#include "tools/xmms2d-standin/collectionrequests.h"

using xmmsipc::Type;
using xmmsipc::Value;

namespace {

using Args = std::vector<Value>;

// A success that carries `value`; the outcome's kind is left at its default, the same one
// noneOrError returns for an empty error.
Outcome reply(Value value) {
    Outcome outcome;
    outcome.value = std::move(value);
    return outcome;
}

// An empty text is success with a NONE reply, anything else the daemon's error.
Outcome noneOrError(const std::string& error) {
    Outcome outcome;
    // An empty error returns the default outcome untouched, so the handlers that reply NONE can
    // share this path with those that may fail.
    if (error.empty()) return outcome;
    outcome.kind = Outcome::Error;
    outcome.value = Value::error(error);
    return outcome;
}

// The caller builds `value` even when `error` is set, and it is then dropped: a failed
// list_entries, for instance, sends only the error text and never a partial list.
Outcome valueOrError(const std::string& error, Value value) {
    return error.empty() ? reply(std::move(value)) : noneOrError(error);
}

Outcome fault(std::string why) {
    Outcome outcome;
    outcome.kind = Outcome::Fault;
    outcome.fault = std::move(why);
    return outcome;
}

// The encoded URL arguments of radd and add_url: a client that sends a raw path would
// have it misread by the daemon, which decodes whatever it gets. A URL without a scheme
// is a fault for add_url only: radd answers it with an error of its own.
bool badUrl(const std::string& url, bool needScheme, std::string& why) {
    // The encoding check comes first, so a raw path is refused with this reason before the scheme
    // or file checks look at it.
    if (!xmmsipc::isEncodedUrl(url)) {
        why = "not an encoded URL: " + url;
        return true;
    }
    // Only add_url passes needScheme; an encoded URL with no "://" goes on to radd, which answers
    // it with its own error.
    if (needScheme && url.find("://") == std::string::npos) {
        why = "URL without a scheme: " + url;
        return true;
    }
    if (url.compare(0, 7, "file://") == 0 && url.compare(0, 8, "file:///") != 0) {
        why = "file URL without an absolute path (three slashes): " + url;
        return true;
    }
    return false;
}

// The playback handlers forward to DaemonState and always reply NONE; none of them can return an
// error.
Outcome start(DaemonState& s, const Args&) {
    s.start();
    return reply(Value::none());
}
Outcome stop(DaemonState& s, const Args&) {
    s.stop();
    return reply(Value::none());
}
Outcome pause(DaemonState& s, const Args&) {
    s.pause();
    return reply(Value::none());
}
Outcome tickle(DaemonState& s, const Args&) {
    s.tickle();
    return reply(Value::none());
}
// These queries reply with the state's number as an INT64, unchecked.
Outcome playtime(DaemonState& s, const Args&) { return reply(Value::int64(s.playtime())); }
Outcome status(DaemonState& s, const Args&) { return reply(Value::int64(s.status())); }
Outcome currentId(DaemonState& s, const Args&) { return reply(Value::int64(s.currentId())); }

Outcome seekMs(DaemonState& s, const Args& a) {
    // Session::run has already checked both arguments are INT64 ("ii"); any whence other than
    // kSeekCur or kSeekSet is a fault, not a daemon error.
    int64_t whence = a[1].integer;
    if (whence != xmmsipc::kSeekCur && whence != xmmsipc::kSeekSet)
        return fault("seek_ms with whence " + std::to_string(whence) + " (1 or 2 expected)");
    s.seek(a[0].integer, whence);
    return reply(Value::none());
}

// The channel name and volume go to the state as they came; the state's text decides between NONE
// and an error.
Outcome volumeSet(DaemonState& s, const Args& a) {
    return noneOrError(s.setVolume(a[0].text, a[1].integer));
}

Outcome volumeGet(DaemonState& s, const Args&) {
    // getVolume fills the channels; on an error valueOrError drops the dict built from them.
    std::vector<VolumeChannel> channels;
    std::string error = s.getVolume(channels);
    std::vector<xmmsipc::DictEntry> entries;
    for (const VolumeChannel& c : channels) entries.push_back({c.name, Value::int64(c.volume)});
    return valueOrError(error, Value::dict(std::move(entries)));
}

// The offset is relative and may be negative, so unlike set_next there is no negativePosition
// check; `id` stays 0 unless the state sets it.
Outcome setNextRel(DaemonState& s, const Args& a) {
    int32_t id = 0;
    std::string error = s.setNextRel(a[0].integer, id);
    return valueOrError(error, Value::int64(id));
}

// The daemon takes a negative position and misapplies it without a word; no correct
// client sends one.
bool negativePosition(const char* request, const Args& a, size_t first, Outcome& refused) {
    // Every argument from `first` on is checked, so `first` skips a leading playlist name:
    // remove_entry and move_entry pass 1, set_next passes 0. The first negative one names the
    // fault.
    for (size_t i = first; i < a.size(); ++i) {
        if (a[i].integer < 0) {
            refused = fault(std::string(request) + " with the negative position " +
                            std::to_string(a[i].integer));
            return true;
        }
    }
    return false;
}

// set_next takes an absolute position, so a negative one is refused before the state sees it.
Outcome setNext(DaemonState& s, const Args& a) {
    Outcome refused;
    if (negativePosition("set_next", a, 0, refused)) return refused;
    int32_t id = 0;
    std::string error = s.setNext(a[0].integer, id);
    return valueOrError(error, Value::int64(id));
}

Outcome currentActive(DaemonState& s, const Args&) {
    std::string name;
    std::string error = s.currentActive(name);
    return valueOrError(error, Value::string(name));
}

Outcome listEntries(DaemonState& s, const Args& a) {
    std::vector<int32_t> ids;
    std::string error = s.listEntries(a[0].text, ids);
    std::vector<Value> items;
    items.reserve(ids.size());  // long generated playlists
    for (int32_t id : ids) items.push_back(Value::int64(id));
    return valueOrError(error, Value::list(std::move(items)));
}

// `position` starts at -1 and is replied as is unless currentPos sets it.
Outcome currentPos(DaemonState& s, const Args& a) {
    std::string name;
    int64_t position = -1;
    std::string error = s.currentPos(a[0].text, name, position);
    return valueOrError(
        error, Value::dict({{"name", Value::string(name)}, {"position", Value::int64(position)}}));
}

// The URL checks run before the state is touched, so a refused add_url changes nothing.
Outcome addUrl(DaemonState& s, const Args& a) {
    std::string why;
    if (badUrl(a[1].text, true, why)) return fault("add_url: " + why);
    return noneOrError(s.addUrl(a[0].text, a[1].text));
}

// radd passes needScheme false: a schemeless but encoded URL reaches the state, which produces
// radd's own error.
Outcome radd(DaemonState& s, const Args& a) {
    std::string why;
    if (badUrl(a[1].text, false, why)) return fault("radd: " + why);
    return noneOrError(s.radd(a[0].text, a[1].text));
}

// Only the position, argument 1, is checked; argument 0 is the playlist name.
Outcome removeEntry(DaemonState& s, const Args& a) {
    Outcome refused;
    if (negativePosition("remove_entry", a, 1, refused)) return refused;
    return noneOrError(s.removeEntry(a[0].text, a[1].integer));
}

// Both the source and the destination position, arguments 1 and 2, must be non-negative.
Outcome moveEntry(DaemonState& s, const Args& a) {
    Outcome refused;
    if (negativePosition("move_entry", a, 1, refused)) return refused;
    return noneOrError(s.moveEntry(a[0].text, a[1].integer, a[2].integer));
}

// The playlist a random order refers to; null for any other collection.
const std::string* shuffledPlaylist(const Value& coll) {
    // Only an order COLL with exactly two items, the second holding exactly one item, is looked
    // into; the name is that inner item's string attribute "reference". The pointer points into
    // `coll` and is valid only as long as it.
    if (coll.collType != xmmsipc::kCollOrder || coll.items.size() != 2 ||
        coll.items[1].items.size() != 1)
        return nullptr;
    for (const xmmsipc::DictEntry& e : coll.items[1].items[0].entries)
        if (e.key == "reference" && e.value.is(Type::String)) return &e.value.text;
    return nullptr;
}

// True for any order COLL whose attribute "type" is the string "random", whatever its operands.
bool randomOrder(const Value& coll) {
    if (!coll.is(Type::Coll) || coll.collType != xmmsipc::kCollOrder) return false;
    for (const xmmsipc::DictEntry& e : coll.entries)
        if (e.key == "type" && e.value == Value::string("random")) return true;
    return false;
}

// A clear (an empty id list, action 0) and a shuffle (a random order over a reference to
// the same playlist) are imitated with the daemon's quirks; any other random order is not.
// Every other collection replaces the entries as add_collection would choose them.
Outcome replace(DaemonState& s, const Args& a) {
    // Checks go in a fixed order: clear, then any non-random collection to replaceBy, then the
    // exact shuffle shape and action range, then the daemon's own errors, then whether the two
    // names are the same playlist.
    const std::string& name = a[0].text;
    const int64_t action = a[2].integer;
    // Both conditions are needed: an empty id list with action 1 or 2 is not a clear and goes on
    // to replaceBy like any other collection.
    if (a[1] == Value::emptyIdList() && action == xmmsipc::kReplaceForgetPosition)
        return noneOrError(s.clear(name));
    if (!randomOrder(a[1])) return collectionrequests::replaceBy(s, a);
    const std::string* shuffled = shuffledPlaylist(a[1]);
    // The comparison with randomOrderOf refuses extra attributes or operands that shuffledPlaylist
    // ignores; the action must lie from 0 to kReplaceCurrentToFront.
    if (!shuffled || a[1] != Value::randomOrderOf(*shuffled) || action < 0 ||
        action > xmmsipc::kReplaceCurrentToFront)
        return fault(
            "replace is handled only as a clear (an empty id list, action 0) or a shuffle (a "
            "random order over a playlist reference, action 0 to 2), got " +
            xmmsipc::describe(a[1]) + " and " + std::to_string(action));
    // The target playlist is checked before the reference, so when both are missing the reply is
    // "no such playlist!".
    if (!s.hasPlaylist(name)) return noneOrError("no such playlist!");
    if (!s.hasPlaylist(*shuffled))
        return noneOrError("Invalid collection: REFERENCE refers to inexistent collection.");
    // Sameness is asked of the state rather than decided by comparing the two names as text.
    if (!s.samePlaylist(name, *shuffled))
        return fault("replace of playlist " + name + " by a shuffle of " + *shuffled +
                     " is not imitated");
    return noneOrError(s.shuffle(name, action));
}

Outcome getValue(DaemonState& s, const Args& a) {
    std::string value;
    std::string error = s.configValue(a[0].text, value);
    return valueOrError(error, Value::string(value));
}

// A non-empty configFault text is a fault and stops the request; only then does setConfigValue's
// text become a NONE or an error reply.
Outcome setValue(DaemonState& s, const Args& a) {
    const std::string why = s.configFault(a[0].text, a[1].text);
    if (!why.empty()) return fault("set_value " + why);
    return noneOrError(s.setConfigValue(a[0].text, a[1].text));
}

Outcome listValues(DaemonState& s, const Args&) {
    std::vector<xmmsipc::DictEntry> entries;
    // The dict's key order is the order configValues yields.
    for (const auto& [key, value] : s.configValues())
        entries.push_back({key, Value::string(value)});
    return reply(Value::dict(std::move(entries)));
}

// The reply is whatever string registerConfigValue returns; this request has no error path here.
Outcome registerValue(DaemonState& s, const Args& a) {
    return reply(Value::string(s.registerConfigValue(a[0].text, a[1].text)));
}

// The daemon opens whatever file a name names; only names it hands out are sent.
bool badHash(const std::string& hash, Outcome& refused) {
    // A name must be exactly 32 characters, each 0-9 or a-f: an upper-case "A" or a path such as
    // "../x" fails. The loop still runs on a wrong length, but ok stays false.
    bool ok = hash.size() == 32;
    for (char c : hash) ok = ok && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    if (!ok) refused = fault("bindata name that is not 32 lower-case hex digits: " + hash);
    return !ok;
}

// A malformed name is a fault; a well-formed name the state does not know gets the daemon's "File
// not found!".
Outcome bindataRetrieve(DaemonState& s, const Args& a) {
    Outcome refused;
    if (badHash(a[0].text, refused)) return refused;
    const std::string* bytes = s.bindata(a[0].text);
    return bytes ? reply(Value::bin(*bytes)) : noneOrError("File not found!");
}

// The BIN argument is passed on as a[0].text, and the reply is the name the state returns.
Outcome bindataAdd(DaemonState& s, const Args& a) {
    return reply(Value::string(s.addBindata(a[0].text)));
}

// As with retrieve, a malformed name faults, while a well-formed name that cannot be removed gets
// the daemon's error.
Outcome bindataRemove(DaemonState& s, const Args& a) {
    Outcome refused;
    if (badHash(a[0].text, refused)) return refused;
    return noneOrError(s.removeBindata(a[0].text) ? "" : "Couldn't remove file");
}

Outcome bindataList(DaemonState& s, const Args&) {
    std::vector<Value> names;
    for (const std::string& name : s.bindataNames()) names.push_back(Value::string(name));
    return reply(Value::list(std::move(names)));
}

Outcome quit(DaemonState&, const Args&) {
    // quit still gets a normal NONE reply; the shutdown flag rides along with it.
    Outcome outcome = reply(Value::none());
    outcome.shutdown = true;
    return outcome;
}

// An unknown id is the daemon's error "No such entry", never a fault.
Outcome getInfo(DaemonState& s, const Args& a) {
    const MediaEntry* entry = s.media(a[0].integer);
    if (!entry) return noneOrError("No such entry");
    // The daemon always adds "id" from source "server"; each key's sources form a dict.
    std::vector<xmmsipc::DictEntry> keys = {
        {"id", Value::dict({{"server", Value::int64(entry->id)}})}};
    // Properties are grouped by key: the first one with a key adds a new dict, later ones add
    // another source to it. With id 7, ("artist", "plugin/id3v2", "A") and ("artist", "client/x",
    // "B") give {"id": {"server": 7}, "artist": {"plugin/id3v2": "A", "client/x": "B"}}. A
    // property keyed "id" joins the server's dict.
    for (const Property& p : entry->properties) {
        // isNumber chooses between INT64 and STRING; nothing else is sent.
        Value value = p.isNumber ? Value::int64(p.number) : Value::string(p.text);
        auto known = std::find_if(keys.begin(), keys.end(),
                                  [&](const xmmsipc::DictEntry& k) { return k.key == p.key; });
        if (known == keys.end()) {
            keys.push_back({p.key, Value::dict({{p.source, value}})});
        } else {
            known->value.entries.push_back({p.source, value});
        }
    }
    return reply(Value::dict(std::move(keys)));
}

}  // namespace

// argTypes: one letter per argument, 'i' INT64, 's' STRING, 'c' COLL, 'l' LIST, 'd' DICT,
// 'b' BIN.
struct Session::Command {
    // findCommand matches object and command together, and the first matching table entry wins.
    uint32_t object;
    uint32_t command;
    // The first word of each log line; isRequestName also accepts it as a request name.
    const char* logName;
    // Session::run compares its length with the argument count, then checks each argument's type
    // against its letter.
    const char* argTypes;
    // Null for hello, broadcast and signal, which the session answers itself.
    Outcome (*run)(DaemonState&, const Args&);
};

namespace {

namespace obj = xmmsipc::obj;
namespace cmd = xmmsipc::cmd;

// Table order matters only if two entries share an object and command. replace is listed under
// "playlist_clear", the name logLine keeps for clears.
const Session::Command kCommands[] = {
    {obj::kMain, cmd::kMainHello, "hello", "is", nullptr},  // handled by the session itself
    {obj::kPlayback, cmd::kPlaybackStart, "playback_start", "", start},
    {obj::kPlayback, cmd::kPlaybackStop, "playback_stop", "", stop},
    {obj::kPlayback, cmd::kPlaybackPause, "playback_pause", "", pause},
    {obj::kPlayback, cmd::kPlaybackTickle, "playback_tickle", "", tickle},
    {obj::kPlayback, cmd::kPlaybackPlaytime, "playback_playtime", "", playtime},
    {obj::kPlayback, cmd::kPlaybackSeekMs, "seek_ms", "ii", seekMs},
    {obj::kPlayback, cmd::kPlaybackStatus, "playback_status", "", status},
    {obj::kPlayback, cmd::kPlaybackCurrentId, "playback_current_id", "", currentId},
    {obj::kPlayback, cmd::kPlaybackVolumeSet, "volume_set", "si", volumeSet},
    {obj::kPlayback, cmd::kPlaybackVolumeGet, "volume_get", "", volumeGet},
    {obj::kSignal, cmd::kBroadcast, "broadcast", "i", nullptr},  // handled by the session itself
    {obj::kPlaylist, cmd::kPlaylistReplace, "playlist_clear", "sci", replace},
    {obj::kPlaylist, cmd::kPlaylistSetNext, "set_next", "i", setNext},
    {obj::kPlaylist, cmd::kPlaylistSetNextRel, "set_next_rel", "i", setNextRel},
    {obj::kPlaylist, cmd::kPlaylistAddUrl, "add_url", "ss", addUrl},
    {obj::kPlaylist, cmd::kPlaylistRemoveEntry, "remove_entry", "si", removeEntry},
    {obj::kPlaylist, cmd::kPlaylistMoveEntry, "move_entry", "sii", moveEntry},
    {obj::kPlaylist, cmd::kPlaylistListEntries, "list_entries", "s", listEntries},
    {obj::kPlaylist, cmd::kPlaylistCurrentPos, "current_pos", "s", currentPos},
    {obj::kPlaylist, cmd::kPlaylistCurrentActive, "current_active", "", currentActive},
    {obj::kPlaylist, cmd::kPlaylistRadd, "radd", "ss", radd},
    {obj::kConfig, cmd::kConfigGetValue, "get_value", "s", getValue},
    {obj::kConfig, cmd::kConfigSetValue, "set_value", "ss", setValue},
    {obj::kConfig, cmd::kConfigListValues, "list_values", "", listValues},
    {obj::kMedialib, cmd::kMedialibGetInfo, "get_info", "i", getInfo},
    {obj::kMain, cmd::kMainQuit, "quit", "", quit},
    {obj::kBindata, cmd::kBindataRetrieve, "bindata_retrieve", "s", bindataRetrieve},
    {obj::kBindata, cmd::kBindataAdd, "bindata_add", "b", bindataAdd},
    {obj::kBindata, cmd::kBindataRemove, "bindata_remove", "s", bindataRemove},
    {obj::kBindata, cmd::kBindataList, "bindata_list", "", bindataList},
    {obj::kSignal, cmd::kSignal, "signal", "i", nullptr},  // handled by the session itself
    {obj::kConfig, cmd::kConfigRegisterValue, "register_value", "ss", registerValue},
    {obj::kPlaylist, cmd::kPlaylistAddCollection, "add_collection", "sc",
     collectionrequests::addCollection},
    {obj::kPlaylist, cmd::kPlaylistInsertCollection, "insert_collection", "sic",
     collectionrequests::insertCollection},
    {obj::kPlaylist, cmd::kPlaylistLoad, "load", "s", collectionrequests::load},
    {obj::kCollection, cmd::kCollectionQueryInfos, "query_infos", "ciill",
     collectionrequests::queryInfos},
    {obj::kCollection, cmd::kCollectionQuery, "query", "cd", collectionrequests::query},
    {obj::kCollection, cmd::kCollectionList, "coll_list", "s", collectionrequests::list},
    {obj::kCollection, cmd::kCollectionGet, "coll_get", "ss", collectionrequests::get},
    {obj::kCollection, cmd::kCollectionSave, "coll_save", "ssc", collectionrequests::save},
    {obj::kCollection, cmd::kCollectionRename, "coll_rename", "sss", collectionrequests::rename},
    {obj::kCollection, cmd::kCollectionRemove, "coll_remove", "ss", collectionrequests::remove},
};

// A replace that shuffles, and one by any other collection than a clear's, are logged
// under names of their own.
const char kShuffleLogName[] = "playlist_shuffle";
// isRequestName accepts these two names as well as the table's.
const char kReplaceLogName[] = "playlist_replace";

// A linear search through the table for each request.
const Session::Command* findCommand(uint32_t object, uint32_t command) {
    for (const Session::Command& c : kCommands)
        if (c.object == object && c.command == command) return &c;
    return nullptr;
}

// One argument as the log shows it: integers in decimal, strings bare with control
// bytes, blanks and backslashes escaped so that a line stays one line and splits
// at its blanks.
std::string renderArg(const Value& v) {
    // Integers print in decimal and every type other than STRING through describe; an empty string
    // prints as "" so it still shows as a token.
    if (v.is(Type::Int64)) return std::to_string(v.integer);
    if (!v.is(Type::String)) return xmmsipc::describe(v);
    if (v.text.empty()) return "\"\"";
    std::string out;
    for (unsigned char c : v.text) {
        // "a b" becomes "a\x20b" and a backslash becomes "\x5c". Bytes from 0x80 up pass through
        // unchanged.
        if (c <= ' ' || c == '\\' || c == 0x7f) {
            // "\x" plus two hex digits plus the terminating NUL takes 5 bytes, within 8.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string logLine(const Session::Command& command, const Args& args) {
    if (command.run != replace) {
        std::string line = command.logName;
        for (const Value& arg : args) line += " " + renderArg(arg);
        return line;
    }
    // A clear shows only the playlist, a shuffle the playlist and the action: the
    // collection is checked instead.
    const bool collection = args.size() == 3 && args[1].is(Type::Coll);
    const bool shuffle = collection && shuffledPlaylist(args[1]) && randomOrder(args[1]);
    // An empty id list with action 0 is a clear and not "other". A clear of "Default" logs
    // "playlist_clear Default", a shuffle with action 1 logs "playlist_shuffle Default 1", and any
    // other collection logs the name, the described collection and the action.
    const bool other = collection && !shuffle && !randomOrder(args[1]) &&
                       !(args[1] == Value::emptyIdList() && args[2] == Value::int64(0));
    std::string line = shuffle ? kShuffleLogName : other ? kReplaceLogName : command.logName;
    if (!args.empty()) line += " " + renderArg(args[0]);
    if (other) line += " " + renderArg(args[1]);
    if (shuffle || other) line += " " + renderArg(args[2]);
    return line;
}

// Non-empty, ASCII letters, digits, '_' and '-' only: "my-client_2" passes, "my client" and ""
// fail.
bool validClientName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-'))
            return false;
    return true;
}

}  // namespace

// Every log name in the table counts, hello, broadcast and signal included.
bool isRequestName(const std::string& name) {
    for (const Session::Command& c : kCommands)
        if (name == c.logName) return true;
    return name == kShuffleLogName || name == kReplaceLogName;
}

// Maps one state change to its broadcast id and fills `value` with that broadcast's payload.
uint32_t broadcastOf(const Change& change, Value& value) {
    namespace b = xmmsipc::broadcast;
    switch (change.kind) {
        case Change::PlaylistChanged: {
            // The keys in the order a real daemon sent them.
            std::vector<xmmsipc::DictEntry> keys = {{"name", Value::string(change.name)}};
            // Optional fields appear only when set: an insert of id 17 at position 3 gives name,
            // id, position and type, while a replace with no current entry gives only name and
            // type.
            if (change.id) keys.push_back({"id", Value::int64(*change.id)});
            if (change.position) keys.push_back({"position", Value::int64(*change.position)});
            if (change.newPosition)
                keys.push_back({"newposition", Value::int64(*change.newPosition)});
            keys.push_back({"type", Value::int64(change.type)});
            value = Value::dict(std::move(keys));
            return b::kPlaylistChanged;
        }
        case Change::CurrentPosition:
            value = Value::dict({{"name", Value::string(change.name)},
                                 {"position", Value::int64(change.position.value_or(-1))}});
            return b::kPlaylistCurrentPos;
        case Change::ConfigValue:
            value = Value::dict({{change.name, Value::string(change.value)}});
            return b::kConfigValueChanged;
        case Change::MediaChanged:
            // An unset id is sent as 0, as in the other id-only broadcasts below.
            value = Value::int64(change.id.value_or(0));
            return b::kMedialibEntryChanged;
        case Change::MediaAdded:
            value = Value::int64(change.id.value_or(0));
            return b::kMedialibEntryAdded;
        case Change::CollectionChanged: {
            std::vector<xmmsipc::DictEntry> keys = {{"name", Value::string(change.name)}};
            // "newname" is sent only when newName is non-empty; the namespace travels in
            // change.value.
            if (!change.newName.empty()) keys.push_back({"newname", Value::string(change.newName)});
            keys.push_back({"namespace", Value::string(change.value)});
            keys.push_back({"type", Value::int64(change.type)});
            value = Value::dict(std::move(keys));
            return b::kCollectionChanged;
        }
        case Change::PlaylistLoaded:
            value = Value::string(change.name);
            return b::kPlaylistLoaded;
        case Change::ClientConnected:
            value = Value::int64(change.id.value_or(0));
            return b::kClientConnected;
        case Change::ClientDisconnected:
            value = Value::int64(change.id.value_or(0));
            return b::kClientDisconnected;
    }
    return b::kQuit;  // not reached: every kind is handled above
}

// Returns the cookie the client subscribed with, so a broadcast can go out under it; nullopt when
// the client never subscribed to that id.
std::optional<uint32_t> Session::subscription(uint32_t broadcast) const {
    auto found = subscriptions_.find(broadcast);
    if (found == subscriptions_.end()) return std::nullopt;
    return found->second;
}

// Each frame runs lookup, cookie check, decode, argument-shape check, dispatch and logging, in
// that order; the first failure returns.
Outcome Session::handle(const xmmsipc::Frame& frame) {
    const xmmsipc::Header& header = frame.header;
    const Command* command = findCommand(header.object, header.command);
    if (!command) {
        const char* name = xmmsipc::commandName(header.object, header.command);
        return fault(std::string(name ? name : "unknown command") + " (object " +
                     std::to_string(header.object) + ", command " + std::to_string(header.command) +
                     ") is not answered by the stand-in");
    }
    // Unknown commands fault before this check, so they neither meet nor advance the expected
    // cookie.
    if (header.cookie != nextCookie_)
        return fault("cookie " + std::to_string(header.cookie) + " out of sequence, expected " +
                     std::to_string(nextCookie_));
    // The cookie is taken before decoding, so a frame with an undecodable payload still uses up
    // its cookie.
    ++nextCookie_;

    Value payload;
    // Decoding is strict; on failure payload.text carries the reason shown in the fault.
    if (!xmmsipc::decodePayload(frame.payload, payload, /*strict=*/true))
        return fault(std::string(command->logName) + ": undecodable payload: " + payload.text);
    // The arguments must be a LIST with no restricted item type.
    if (!payload.is(Type::List) || payload.restriction != Type::None)
        return fault(std::string(command->logName) +
                     ": the arguments are not a mixed list: " + xmmsipc::describe(payload));

    // Requests to the signal object, broadcast and signal, go to subscribe; all others go to run.
    Outcome outcome = command->object == xmmsipc::obj::kSignal
                          ? subscribe(header.command, header.cookie, payload.items)
                          : run(*command, payload.items);
    // The log line is made for every outcome, faults and errors included.
    outcome.logLine = logLine(*command, payload.items);
    return outcome;
}

// The daemon answers no subscription, not even a wrong one (it only logs why it drops
// it): whatever our client could get wrong here is a fault.
Outcome Session::subscribe(uint32_t command, uint32_t cookie, const Args& args) {
    const bool signal = command == xmmsipc::cmd::kSignal;
    const std::string what = signal ? "signal request" : "broadcast subscription";
    // Both kinds need a prior hello.
    if (!greeted_) return fault(what + " before hello");
    if (args.size() != 1 || !args[0].is(Type::Int64))
        return fault(what + " with arguments other than one integer: " +
                     xmmsipc::describe(Value::list(args)));
    const int64_t id = args[0].integer;
    // An id is known when it lies from 0 to kClientDisconnected; isBroadcast then splits
    // broadcasts from signals, and each request must name its own kind.
    const bool known = id >= 0 && id <= xmmsipc::broadcast::kClientDisconnected;
    if (!signal && (!known || !xmmsipc::isBroadcast(static_cast<uint32_t>(id))))
        return fault("broadcast subscription to " + std::to_string(id) +
                     ", which is no broadcast (the daemon would never send anything)");
    if (signal && (!known || xmmsipc::isBroadcast(static_cast<uint32_t>(id))))
        return fault("signal request for " + std::to_string(id) +
                     ", which is no signal (the daemon would never answer it)");
    // A signal request must carry a non-zero cookie.
    if (signal && cookie == 0)
        return fault("signal request with cookie 0 (the daemon never answers it)");
    std::map<uint32_t, uint32_t>& table = signal ? signals_ : subscriptions_;
    // A duplicate id in the same table is a fault; otherwise the cookie is kept for later
    // messages.
    if (!table.emplace(static_cast<uint32_t>(id), cookie).second)
        return fault(signal ? "a second request for signal " + std::to_string(id) +
                                  " while one is pending (the daemon answers only the last)"
                            : "a second subscription to broadcast " + std::to_string(id) +
                                  " (the daemon would send every message twice)");
    Outcome outcome;
    // Silent: no reply is sent for a successful subscription.
    outcome.kind = Outcome::Silent;
    return outcome;
}

Outcome Session::run(const Command& command, const Args& args) {
    // hello has no run function, so it is the only table command that may come before greeting.
    if (command.run != nullptr && !greeted_)
        return fault(std::string(command.logName) + " before hello");

    const char* name = xmmsipc::commandName(command.object, command.command);
    // A wrong count is the daemon's error, worded with the protocol's command name rather than the
    // log name.
    if (args.size() != std::strlen(command.argTypes))
        return noneOrError(std::string("Wrong number of arguments to ") + name);
    for (size_t i = 0; i < args.size(); ++i) {
        const char letter = command.argTypes[i];
        // Each letter picks one type, and any letter not listed, 'c' among them, means COLL.
        Type wanted = letter == 'i'   ? Type::Int64
                      : letter == 's' ? Type::String
                      : letter == 'l' ? Type::List
                      : letter == 'd' ? Type::Dict
                      : letter == 'b' ? Type::Bin
                                      : Type::Coll;
        // The first mismatching argument, counted from 0, gives the error.
        if (!args[i].is(wanted))
            return noneOrError("Error parsing arg " + std::to_string(i) + " in " + name);
        // The daemon clamps integers to 32 bits without a word; no correct client relies on it.
        if (wanted == Type::Int64 && (args[i].integer < INT32_MIN || args[i].integer > INT32_MAX))
            return fault(std::string(command.logName) + ": argument " + std::to_string(i) + " (" +
                         std::to_string(args[i].integer) + ") is outside the 32-bit range");
    }

    // Every table command with a run function ends here; only hello goes on below.
    if (command.run) return command.run(state_, args);

    // hello: version, client name.
    if (!validClientName(args[1].text))
        return fault("hello with a client name other than ASCII letters, digits, _ and -: " +
                     renderArg(args[1]));
    // A version mismatch is the daemon's error, and the session stays ungreeted.
    if (args[0].integer != xmmsipc::kProtocolVersion) return noneOrError("Bad protocol version");
    // The session is marked greeted and its client reported as connected before the reply, which
    // is its connection id.
    greeted_ = true;
    state_.reportClient(connectionId_, true);
    return reply(Value::int64(connectionId_));
}
