// Message framing of the XMMS2 IPC protocol (version 24): the 16-byte header,
// object and command ids, whole-message encode/decode and a stream reader that
// cuts a byte stream into frames.
//
// Usage:
//   std::string req = xmmsipc::encodeRequest(obj::kPlayback, cmd::kPlaybackSeekMs, cookie,
//                                            {Value::int64(30000), Value::int64(kSeekSet)});
//   xmmsipc::FrameReader reader(xmmsipc::kMaxReplyPayload);
//   reader.append(buf, n);
//   xmmsipc::Frame f;
//   while (reader.next(f) == FrameReader::Status::Frame) {
//     xmmsipc::Value payload;
//     bool ok = xmmsipc::decodePayload(f.payload, payload);  // error value when malformed
//   }
//
// Every integer of the header is a big-endian u32; the payload is one tagged value
// (for a request: a mixed list of the arguments).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "player/xmmsclient/ipc_value.h"

namespace xmmsipc {

constexpr int64_t kProtocolVersion = 24;
constexpr size_t kHeaderSize = 16;
constexpr const char* kDefaultTcpPort = "9667";
// Largest payload a client accepts; replies are at most tens of kilobytes.
constexpr uint32_t kMaxReplyPayload = 8u << 20;
// Buffers grown past this by one large message (a long playlist's ids) are
// released once it is handed out, so a burst does not stay resident.
constexpr size_t kKeptBufferCapacity = 256u << 10;
// Largest payload a daemon should accept; requests are tiny.
constexpr uint32_t kMaxRequestPayload = 1u << 20;

namespace obj {
constexpr uint32_t kSignal = 0;
constexpr uint32_t kMain = 1;
constexpr uint32_t kPlaylist = 2;
constexpr uint32_t kConfig = 3;
constexpr uint32_t kPlayback = 4;
constexpr uint32_t kMedialib = 5;
constexpr uint32_t kCollection = 6;
constexpr uint32_t kVisualization = 7;
constexpr uint32_t kMediainfoReader = 8;
constexpr uint32_t kXform = 9;
constexpr uint32_t kBindata = 10;
constexpr uint32_t kCollSync = 11;
constexpr uint32_t kCourier = 12;
constexpr uint32_t kIpcManager = 13;
constexpr uint32_t kCount = 14;  // ids from here on name no object
}  // namespace obj

namespace cmd {
// In replies.
constexpr uint32_t kReply = 0;
constexpr uint32_t kError = 1;
// In broadcasts and signals (object kSignal).
constexpr uint32_t kSignal = 32;
constexpr uint32_t kBroadcast = 33;
constexpr uint32_t kFirst = 32;  // every object's commands count up from here

constexpr uint32_t kMainHello = 32;
constexpr uint32_t kMainQuit = 33;
constexpr uint32_t kMainListPlugins = 34;
constexpr uint32_t kMainStats = 35;

constexpr uint32_t kPlaylistReplace = 32;
constexpr uint32_t kPlaylistSetNext = 33;
constexpr uint32_t kPlaylistSetNextRel = 34;
constexpr uint32_t kPlaylistAddUrl = 35;
constexpr uint32_t kPlaylistAddCollection = 36;
constexpr uint32_t kPlaylistRemoveEntry = 37;
constexpr uint32_t kPlaylistMoveEntry = 38;
constexpr uint32_t kPlaylistListEntries = 39;
constexpr uint32_t kPlaylistCurrentPos = 40;
constexpr uint32_t kPlaylistCurrentActive = 41;
constexpr uint32_t kPlaylistInsertUrl = 42;
constexpr uint32_t kPlaylistInsertCollection = 43;
constexpr uint32_t kPlaylistLoad = 44;
constexpr uint32_t kPlaylistRadd = 45;
constexpr uint32_t kPlaylistRinsert = 46;

constexpr uint32_t kConfigGetValue = 32;
constexpr uint32_t kConfigSetValue = 33;
constexpr uint32_t kConfigRegisterValue = 34;
constexpr uint32_t kConfigListValues = 35;

constexpr uint32_t kPlaybackStart = 32;
constexpr uint32_t kPlaybackStop = 33;
constexpr uint32_t kPlaybackPause = 34;
constexpr uint32_t kPlaybackTickle = 35;
constexpr uint32_t kPlaybackPlaytime = 36;
constexpr uint32_t kPlaybackSeekMs = 37;
constexpr uint32_t kPlaybackSeekSamples = 38;
constexpr uint32_t kPlaybackStatus = 39;
constexpr uint32_t kPlaybackCurrentId = 40;
constexpr uint32_t kPlaybackVolumeSet = 41;
constexpr uint32_t kPlaybackVolumeGet = 42;

constexpr uint32_t kMedialibGetInfo = 32;
constexpr uint32_t kMedialibImportPath = 33;
constexpr uint32_t kMedialibRehash = 34;
constexpr uint32_t kMedialibGetId = 35;
constexpr uint32_t kMedialibRemoveEntry = 36;
constexpr uint32_t kMedialibSetPropertyString = 37;
constexpr uint32_t kMedialibSetPropertyInt = 38;
constexpr uint32_t kMedialibRemoveProperty = 39;
constexpr uint32_t kMedialibMoveEntry = 40;
constexpr uint32_t kMedialibAddEntry = 41;

constexpr uint32_t kBindataRetrieve = 32;
constexpr uint32_t kBindataAdd = 33;
constexpr uint32_t kBindataRemove = 34;
constexpr uint32_t kBindataList = 35;
}  // namespace cmd

// Broadcasts and signals: the argument of a subscription (object kSignal), which
// then names every message of it.
namespace broadcast {
constexpr uint32_t kQuit = 0;
constexpr uint32_t kPlaylistChanged = 1;
constexpr uint32_t kPlaylistCurrentPos = 2;
constexpr uint32_t kPlaylistLoaded = 3;
constexpr uint32_t kConfigValueChanged = 4;
constexpr uint32_t kPlaybackStatus = 5;
constexpr uint32_t kPlaybackVolumeChanged = 6;
constexpr uint32_t kPlaybackCurrentId = 7;
constexpr uint32_t kPlaybackPlaytime = 8;  // a signal
constexpr uint32_t kMedialibEntryAdded = 9;
constexpr uint32_t kMedialibEntryChanged = 10;
constexpr uint32_t kMedialibEntryRemoved = 11;
constexpr uint32_t kCollectionChanged = 12;
constexpr uint32_t kMediainfoReaderStatus = 13;
constexpr uint32_t kMediainfoReaderUnindexed = 14;  // a signal
constexpr uint32_t kCourierMessage = 15;
constexpr uint32_t kCourierReady = 16;
constexpr uint32_t kClientConnected = 17;
constexpr uint32_t kClientDisconnected = 18;
}  // namespace broadcast

// True for the ids a broadcast subscription can name (not the two signals).
bool isBroadcast(uint32_t id);

// Kinds of playlist change (key "type" of a playlist-changed broadcast). Shuffle,
// clear and sort are never sent: they arrive as a replace.
namespace playlistChange {
constexpr int64_t kAdd = 0;
constexpr int64_t kInsert = 1;
constexpr int64_t kShuffle = 2;
constexpr int64_t kRemove = 3;
constexpr int64_t kClear = 4;
constexpr int64_t kMove = 5;
constexpr int64_t kSort = 6;
constexpr int64_t kUpdate = 7;
constexpr int64_t kReplace = 8;
}  // namespace playlistChange

// Playback status values.
constexpr int64_t kStatusStopped = 0;
constexpr int64_t kStatusPlaying = 1;
constexpr int64_t kStatusPaused = 2;
// Seek modes ("whence").
constexpr int64_t kSeekCur = 1;
constexpr int64_t kSeekSet = 2;
// Playlist position actions of replace.
constexpr int64_t kReplaceForgetPosition = 0;
constexpr int64_t kReplaceKeepPosition = 1;
constexpr int64_t kReplaceCurrentToFront = 2;  // the current entry first, the position 0

// The command's lower-case name as the daemon uses it in error texts
// ("seek_ms"), for main, playlist, config, playback, medialib, collection and bindata;
// null for any other pair.
const char* commandName(uint32_t object, uint32_t command);

struct Header {
    uint32_t object = 0;
    uint32_t command = 0;
    uint32_t cookie = 0;
    uint32_t length = 0;  // payload bytes after the header
};

struct Frame {
    Header header;
    std::string payload;
};

void encodeHeader(const Header& h, std::string& out);
// Reads a header from the first kHeaderSize bytes of `in` (which must hold them).
Header decodeHeader(std::string_view in);

// A whole message: header plus the encoded payload value.
std::string encodeMessage(uint32_t object, uint32_t command, uint32_t cookie, const Value& payload);
// A request: the arguments travel as a mixed list, every argument tagged.
std::string encodeRequest(uint32_t object, uint32_t command, uint32_t cookie,
                          std::vector<Value> args);
// The same request appended to `out`, so a caller can reuse one buffer.
void encodeRequestTo(std::string& out, uint32_t object, uint32_t command, uint32_t cookie,
                     const Value* args, size_t count);

// Decodes a frame's payload: exactly one value, no bytes left over. On failure
// returns false and sets `out` to an Error value naming the fault.
bool decodePayload(std::string_view payload, Value& out, bool strict = false);

// Cuts a byte stream into frames. Bytes may arrive in any pieces; a frame is
// complete once its header and announced payload are all there. A declared length
// above the limit is reported as Oversized, after which the stream is out of step
// and the reader stays Oversized.
class FrameReader {
public:
    enum class Status { Incomplete, Frame, Oversized };

    explicit FrameReader(uint32_t maxPayload) : maxPayload_(maxPayload) {}

    void append(const char* data, size_t n);
    Status next(Frame& out);
    // Bytes received but not yet handed out as a frame.
    size_t pending() const { return buffer_.size() - start_; }

private:
    uint32_t maxPayload_;
    std::string buffer_;
    size_t start_ = 0;  // first byte not yet handed out
    bool broken_ = false;
};

}  // namespace xmmsipc
