// Message framing of the XMMS2 IPC protocol; see ipc_message.h.
#include "player/xmmsclient/ipc_message.h"

#include <iterator>

namespace xmmsipc {

// Looks up the name in a per-object table that lists the commands in id order from cmd::kFirst, so
// a command's index in its table is the command minus kFirst.
const char* commandName(uint32_t object, uint32_t command) {
    static const char* const kMain[] = {"hello", "quit", "list_plugins", "stats"};
    static const char* const kPlaylist[] = {
        "replace",      "set_next",          "set_next_rel", "add_url",     "add_collection",
        "remove_entry", "move_entry",        "list_entries", "current_pos", "current_active",
        "insert_url",   "insert_collection", "load",         "radd",        "rinsert"};
    static const char* const kConfig[] = {"get_value", "set_value", "register_value",
                                          "list_values"};
    static const char* const kPlayback[] = {"start",      "stop",       "pause",        "tickle",
                                            "playtime",   "seek_ms",    "seek_samples", "status",
                                            "current_id", "volume_set", "volume_get"};
    static const char* const kMedialib[] = {"get_info",         "import_path",
                                            "rehash",           "get_id",
                                            "remove_entry",     "set_property_string",
                                            "set_property_int", "remove_property",
                                            "move_entry",       "add_entry"};
    static const char* const kCollection[] = {"get",    "list",        "save",
                                              "remove", "find",        "rename",
                                              "query",  "query_infos", "idlist_from_playlist"};
    static const char* const kBindata[] = {"retrieve", "add", "remove", "list"};
    struct Table {
        uint32_t object;
        const char* const* names;
        size_t count;
    };
    static const Table kTables[] = {
        {obj::kMain, kMain, std::size(kMain)},
        {obj::kPlaylist, kPlaylist, std::size(kPlaylist)},
        {obj::kConfig, kConfig, std::size(kConfig)},
        {obj::kPlayback, kPlayback, std::size(kPlayback)},
        {obj::kMedialib, kMedialib, std::size(kMedialib)},
        {obj::kCollection, kCollection, std::size(kCollection)},
        {obj::kBindata, kBindata, std::size(kBindata)},
    };
    // Example: object obj::kPlayback with command 37 passes both bounds and 37 - 32 = 5 picks
    // "seek_ms". Command 31 fails the kFirst test before the unsigned subtraction could wrap. An
    // object with no table, such as kSignal, falls through to null.
    for (const Table& t : kTables)
        if (t.object == object && command >= cmd::kFirst && command - cmd::kFirst < t.count)
            return t.names[command - cmd::kFirst];
    return nullptr;
}

bool isBroadcast(uint32_t id) {
    // Accepts ids 0 through 18 except 8 and 14, the two ids the header marks as signals.
    return id <= broadcast::kClientDisconnected && id != broadcast::kPlaybackPlaytime &&
           id != broadcast::kMediainfoReaderUnindexed;
}

namespace {

// putU32 over bytes already in place.
void setU32(std::string& out, size_t at, uint32_t v) {
    // Writes v big-endian over four bytes that must already exist from `at` on: k = 0 takes bits
    // 31..24 and k = 3 takes bits 7..0.
    for (size_t k = 0; k < 4; ++k) out[at + k] = static_cast<char>((v >> (24 - 8 * k)) & 0xff);
}

}  // namespace

// Appends exactly kHeaderSize bytes, in the order object, command, cookie, length, which
// decodeHeader reads back at offsets 0, 4, 8 and 12.
void encodeHeader(const Header& h, std::string& out) {
    putU32(out, h.object);
    putU32(out, h.command);
    putU32(out, h.cookie);
    putU32(out, h.length);
}

Header decodeHeader(std::string_view in) {
    return Header{getU32(in, 0), getU32(in, 4), getU32(in, 8), getU32(in, 12)};
}

std::string encodeMessage(uint32_t object, uint32_t command, uint32_t cookie,
                          const Value& payload) {
    // The payload is encoded first so that its size is known for the header's length word.
    std::string body = encode(payload);
    std::string out;
    out.reserve(kHeaderSize + body.size());
    encodeHeader(Header{object, command, cookie, static_cast<uint32_t>(body.size())}, out);
    out += body;
    return out;
}

std::string encodeRequest(uint32_t object, uint32_t command, uint32_t cookie,
                          std::vector<Value> args) {
    std::string out;
    encodeRequestTo(out, object, command, cookie, args.data(), args.size());
    return out;
}

void encodeRequestTo(std::string& out, uint32_t object, uint32_t command, uint32_t cookie,
                     const Value* args, size_t count) {
    // Remembering where this message starts lets the length be patched even when `out` already
    // holds earlier messages.
    const size_t start = out.size();
    // Length 0 is a placeholder until the body has been appended.
    encodeHeader(Header{object, command, cookie, 0}, out);
    // The body of a mixed list, written in place instead of building a list value.
    putU32(out, static_cast<uint32_t>(Type::List));
    // Restriction None makes the list mixed, so each argument below is written with its own type
    // tag.
    putU32(out, static_cast<uint32_t>(Type::None));
    putU32(out, static_cast<uint32_t>(count));
    for (size_t k = 0; k < count; ++k) encodeTo(args[k], out);
    constexpr size_t kLengthAt = 12;  // the header's last word, known only now
    // With no arguments the body is only the tag, restriction and count words, so 12 is written.
    // One Int64 argument adds a 4-byte tag and 8 bytes of value, giving 24.
    setU32(out, start + kLengthAt, static_cast<uint32_t>(out.size() - start - kHeaderSize));
}

bool decodePayload(std::string_view payload, Value& out, bool strict) {
    size_t used = 0;
    if (!decode(payload, out, &used, strict)) return false;
    // decode reports how many bytes the value used. Example: a 20-byte payload whose value ends
    // after 12 bytes gives the error "8 bytes after the value".
    if (used != payload.size()) {
        out = Value::error(std::to_string(payload.size() - used) + " bytes after the value");
        return false;
    }
    return true;
}

void FrameReader::append(const char* data, size_t n) {
    // Compacts only when the consumed prefix is at least half the buffer, so each erase moves no
    // more bytes than it frees. Example: 100 buffered bytes with start_ at 60 shrink to 40 before
    // the new data goes in. start_ is reset so that it still marks the first unread byte.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {  // drop consumed bytes before growing
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(data, n);
}

FrameReader::Status FrameReader::next(Frame& out) {
    // Once a length was refused, the following bytes can't be relied on to start a frame, so every
    // later call also reports Oversized.
    if (broken_) return Status::Oversized;
    if (pending() < kHeaderSize) return Status::Incomplete;
    const std::string_view rest = std::string_view(buffer_).substr(start_);
    const Header h = decodeHeader(rest);
    // The limit is checked as soon as the header is in, before waiting for the payload, so a huge
    // announced length is refused without being buffered.
    if (h.length > maxPayload_) {
        broken_ = true;
        return Status::Oversized;
    }
    if (rest.size() - kHeaderSize < h.length) return Status::Incomplete;
    out.header = h;
    out.payload.assign(rest.substr(kHeaderSize, h.length));
    // Advancing start_ instead of erasing keeps next cheap when several frames arrived in one
    // append; append compacts later.
    start_ += kHeaderSize + h.length;
    // Once everything has been handed out the buffer is emptied outright, and capacity grown past
    // kKeptBufferCapacity is given back.
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
        if (buffer_.capacity() > kKeptBufferCapacity) buffer_.shrink_to_fit();
    }
    return Status::Frame;
}

}  // namespace xmmsipc
