// The stand-in daemon's request checks and command table (see requests.h).
#include "tools/xmms2d-standin/requests.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "player/xmmsclient/ipc_url.h"

using xmmsipc::Type;
using xmmsipc::Value;

namespace {

using Args = std::vector<Value>;

Outcome reply(Value value) {
    Outcome outcome;
    outcome.value = std::move(value);
    return outcome;
}

// An empty text is success with a NONE reply, anything else the daemon's error.
Outcome noneOrError(const std::string& error) {
    Outcome outcome;
    if (error.empty()) return outcome;
    outcome.kind = Outcome::Error;
    outcome.value = Value::error(error);
    return outcome;
}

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
    if (!xmmsipc::isEncodedUrl(url)) {
        why = "not an encoded URL: " + url;
        return true;
    }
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
Outcome playtime(DaemonState& s, const Args&) { return reply(Value::int64(s.playtime())); }
Outcome status(DaemonState& s, const Args&) { return reply(Value::int64(s.status())); }
Outcome currentId(DaemonState& s, const Args&) { return reply(Value::int64(s.currentId())); }

Outcome seekMs(DaemonState& s, const Args& a) {
    int64_t whence = a[1].integer;
    if (whence != xmmsipc::kSeekCur && whence != xmmsipc::kSeekSet)
        return fault("seek_ms with whence " + std::to_string(whence) + " (1 or 2 expected)");
    s.seek(a[0].integer, whence);
    return reply(Value::none());
}

Outcome volumeSet(DaemonState& s, const Args& a) {
    return noneOrError(s.setVolume(a[0].text, a[1].integer));
}

Outcome volumeGet(DaemonState& s, const Args&) {
    std::vector<VolumeChannel> channels;
    std::string error = s.getVolume(channels);
    std::vector<xmmsipc::DictEntry> entries;
    for (const VolumeChannel& c : channels) entries.push_back({c.name, Value::int64(c.volume)});
    return valueOrError(error, Value::dict(std::move(entries)));
}

Outcome setNextRel(DaemonState& s, const Args& a) {
    int32_t id = 0;
    std::string error = s.setNextRel(a[0].integer, id);
    return valueOrError(error, Value::int64(id));
}

Outcome setNext(DaemonState& s, const Args& a) {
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
    for (int32_t id : ids) items.push_back(Value::int64(id));
    return valueOrError(error, Value::list(std::move(items)));
}

Outcome currentPos(DaemonState& s, const Args& a) {
    std::string name;
    int64_t position = -1;
    std::string error = s.currentPos(a[0].text, name, position);
    return valueOrError(
        error, Value::dict({{"name", Value::string(name)}, {"position", Value::int64(position)}}));
}

Outcome addUrl(DaemonState& s, const Args& a) {
    std::string why;
    if (badUrl(a[1].text, true, why)) return fault("add_url: " + why);
    return noneOrError(s.addUrl(a[0].text, a[1].text));
}

Outcome radd(DaemonState& s, const Args& a) {
    std::string why;
    if (badUrl(a[1].text, false, why)) return fault("radd: " + why);
    return noneOrError(s.radd(a[0].text, a[1].text));
}

Outcome clear(DaemonState& s, const Args& a) {
    // Our client only ever clears; any other replacement is not imitated here.
    if (a[1] != Value::emptyIdList() || a[2].integer != xmmsipc::kReplaceForgetPosition)
        return fault("replace is handled only as a clear: an empty id list and action 0, got " +
                     xmmsipc::describe(a[1]) + " and " + std::to_string(a[2].integer));
    return noneOrError(s.clear(a[0].text));
}

Outcome getInfo(DaemonState& s, const Args& a) {
    const MediaEntry* entry = s.media(a[0].integer);
    if (!entry) return noneOrError("No such entry");
    // The daemon always adds "id" from source "server"; each key's sources form a dict.
    std::vector<xmmsipc::DictEntry> keys = {
        {"id", Value::dict({{"server", Value::int64(entry->id)}})}};
    for (const Property& p : entry->properties) {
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

// argTypes: one letter per argument, 'i' INT64, 's' STRING, 'c' COLL.
struct Session::Command {
    uint32_t object;
    uint32_t command;
    const char* logName;
    const char* argTypes;
    Outcome (*run)(DaemonState&, const Args&);
};

namespace {

namespace obj = xmmsipc::obj;
namespace cmd = xmmsipc::cmd;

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
    {obj::kPlaylist, cmd::kPlaylistReplace, "playlist_clear", "sci", clear},
    {obj::kPlaylist, cmd::kPlaylistSetNext, "set_next", "i", setNext},
    {obj::kPlaylist, cmd::kPlaylistSetNextRel, "set_next_rel", "i", setNextRel},
    {obj::kPlaylist, cmd::kPlaylistAddUrl, "add_url", "ss", addUrl},
    {obj::kPlaylist, cmd::kPlaylistListEntries, "list_entries", "s", listEntries},
    {obj::kPlaylist, cmd::kPlaylistCurrentPos, "current_pos", "s", currentPos},
    {obj::kPlaylist, cmd::kPlaylistCurrentActive, "current_active", "", currentActive},
    {obj::kPlaylist, cmd::kPlaylistRadd, "radd", "ss", radd},
    {obj::kMedialib, cmd::kMedialibGetInfo, "get_info", "i", getInfo},
};

const Session::Command* findCommand(uint32_t object, uint32_t command) {
    for (const Session::Command& c : kCommands)
        if (c.object == object && c.command == command) return &c;
    return nullptr;
}

// One argument as the log shows it: integers in decimal, strings bare with control
// bytes, blanks and backslashes escaped so that a line stays one line and splits
// at its blanks.
std::string renderArg(const Value& v) {
    if (v.is(Type::Int64)) return std::to_string(v.integer);
    if (!v.is(Type::String)) return xmmsipc::describe(v);
    if (v.text.empty()) return "\"\"";
    std::string out;
    for (unsigned char c : v.text) {
        if (c <= ' ' || c == '\\' || c == 0x7f) {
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
    std::string line = command.logName;
    // A clear shows only the playlist: the collection and action are checked instead.
    size_t shown = command.run == clear ? std::min<size_t>(args.size(), 1) : args.size();
    for (size_t i = 0; i < shown; ++i) line += " " + renderArg(args[i]);
    return line;
}

bool validClientName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-'))
            return false;
    return true;
}

}  // namespace

bool isRequestName(const std::string& name) {
    for (const Session::Command& c : kCommands)
        if (name == c.logName) return true;
    return false;
}

Outcome Session::handle(const xmmsipc::Frame& frame) {
    const xmmsipc::Header& header = frame.header;
    const Command* command = findCommand(header.object, header.command);
    if (!command) {
        const char* name = xmmsipc::commandName(header.object, header.command);
        return fault(std::string(name ? name : "unknown command") + " (object " +
                     std::to_string(header.object) + ", command " + std::to_string(header.command) +
                     ") is not answered by the stand-in");
    }
    if (header.cookie != nextCookie_)
        return fault("cookie " + std::to_string(header.cookie) + " out of sequence, expected " +
                     std::to_string(nextCookie_));
    ++nextCookie_;

    Value payload;
    if (!xmmsipc::decodePayload(frame.payload, payload, /*strict=*/true))
        return fault(std::string(command->logName) + ": undecodable payload: " + payload.text);
    if (!payload.is(Type::List) || payload.restriction != Type::None)
        return fault(std::string(command->logName) +
                     ": the arguments are not a mixed list: " + xmmsipc::describe(payload));

    Outcome outcome = run(*command, payload.items);
    outcome.logLine = logLine(*command, payload.items);
    return outcome;
}

Outcome Session::run(const Command& command, const Args& args) {
    if (command.run != nullptr && !greeted_)
        return fault(std::string(command.logName) + " before hello");

    const char* name = xmmsipc::commandName(command.object, command.command);
    if (args.size() != std::strlen(command.argTypes))
        return noneOrError(std::string("Wrong number of arguments to ") + name);
    for (size_t i = 0; i < args.size(); ++i) {
        Type wanted = command.argTypes[i] == 'i'   ? Type::Int64
                      : command.argTypes[i] == 's' ? Type::String
                                                   : Type::Coll;
        if (!args[i].is(wanted))
            return noneOrError("Error parsing arg " + std::to_string(i) + " in " + name);
        // The daemon clamps integers to 32 bits without a word; no correct client relies on it.
        if (wanted == Type::Int64 && (args[i].integer < INT32_MIN || args[i].integer > INT32_MAX))
            return fault(std::string(command.logName) + ": argument " + std::to_string(i) + " (" +
                         std::to_string(args[i].integer) + ") is outside the 32-bit range");
    }

    if (command.run) return command.run(state_, args);

    // hello: version, client name.
    if (!validClientName(args[1].text))
        return fault("hello with a client name other than ASCII letters, digits, _ and -: " +
                     renderArg(args[1]));
    if (args[0].integer != xmmsipc::kProtocolVersion) return noneOrError("Bad protocol version");
    greeted_ = true;
    return reply(Value::int64(connectionId_));
}
