// The daemon's visualization channel: one registered id on a connection of its
// own, its data (spectrum, peak or PCM chunks) arriving outside the IPC
// connection, through SysV shared memory when the daemon is reached over a
// unix socket and through UDP otherwise (or when shared memory is refused).
//
//   VisualizationChannel vis;
//   VisOpen opened = vis.open("unix:///tmp/xmms-ipc-bob", VisType::Spectrum);
//   if (!opened.error.empty()) ...the daemon gave no channel; try again later...
//   VisChunk chunk;
//   switch (vis.readLatest(chunk)) {   // never waits
//       case VisRead::Chunk: ...chunk.values[0 .. chunk.size - 1]...
//       case VisRead::Nothing: ...nothing new has come due; keep showing the last...
//       case VisRead::Gone: ...the id or the daemon went: close() and open again...
//   }
//   vis.close();                        // shuts the id down and waits for the reply
//
// The handshake is the daemon's: query_version, register, set_properties, then
// init_shm or init_udp (followed by the "H" datagram). An id lives on in the
// daemon after its connection closes, so close() (and the destructor) shut it
// down first and wait for the answer. A segment is attached once, by us, and
// handed to the daemon once; a new open() makes a new segment and a new id.
//
// Chunks carry the time they will be heard; readLatest() hands out the newest
// whose time has come (a few are held back meanwhile) and skips those built
// before the last property change. One thread owns a channel.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xmmsclient {
class Connection;
}

enum class VisType { Spectrum, Peak, Pcm };
enum class VisTransport { None, SharedMemory, Udp };
enum class VisRead { Chunk, Nothing, Gone };

// One chunk as the daemon builds it; values in the daemon's units.
struct VisChunk {
    static constexpr int kMaxValues = 1024;
    int32_t seconds = 0;  // when it will be heard, the daemon's wall clock
    int32_t microseconds = 0;
    uint16_t format = 0;  // the property counter it was built under
    uint16_t size = 0;    // values present
    int16_t values[kMaxValues] = {};
};

// The outcome of open(): empty error on success.
struct VisOpen {
    std::string error;
    VisTransport transport = VisTransport::None;
};

// Decodes a slot or a datagram's chunk part (12 header bytes, then values, all
// big-endian); false when the bytes cannot hold what the header says.
bool decodeVisChunk(const unsigned char* bytes, size_t length, VisChunk& out);

class VisualizationChannel {
public:
    // The segment's size: 500 slots of one chunk each (12 + 2 * 1024 bytes).
    static constexpr size_t kSlotBytes = 12 + 2 * VisChunk::kMaxValues;
    static constexpr size_t kSlots = 500;
    // Datagram layouts.
    static constexpr size_t kHelloBytes = 5;
    static constexpr size_t kTimeBytes = 21;
    // A "T" is sent when a chunk shows fewer chunks of grace than this, at most once a second.
    static constexpr int kGraceRefresh = 1000;

    explicit VisualizationChannel(std::string clientName = "brelko-vis");
    ~VisualizationChannel();
    VisualizationChannel(const VisualizationChannel&) = delete;
    VisualizationChannel& operator=(const VisualizationChannel&) = delete;

    // Connects to the daemon at `ipcPath` (none: the library's default) and sets
    // up one id of `type` (stereo). `preferUdp` skips shared memory even on a
    // unix socket. Closes a channel already open first.
    VisOpen open(const std::optional<std::string>& ipcPath, VisType type, int timeoutMs = 5000,
                 bool preferUdp = false);
    bool isOpen() const { return id_ >= 0; }
    VisTransport transport() const { return transport_; }
    int id() const { return id_; }

    // Everything that has arrived, without waiting; see the header comment.
    VisRead readLatest(VisChunk& out);

    // Shuts the id down (waiting for the daemon's reply), then lets go of the
    // segment, the datagram socket and the connection. Safe to call twice.
    void close();

private:
    bool sendTime();
    VisRead drainShm();
    VisRead drainUdp();
    void hold(const VisChunk& chunk);
    std::string initShm();
    std::string initUdp(const std::string& ipcPath, int64_t port);

    const std::string clientName_;
    std::unique_ptr<xmmsclient::Connection> connection_;
    int id_ = -1;
    uint16_t format_ = 0;  // chunks built before this counter are stale
    VisTransport transport_ = VisTransport::None;
    // Shared memory.
    int shmId_ = -1;
    const unsigned char* segment_ = nullptr;
    int semaphores_ = -1;
    size_t nextSlot_ = 0;
    // UDP.
    int udp_ = -1;
    std::chrono::steady_clock::time_point lastTime_{};
    bool timeSent_ = false;
    int64_t offsetUs_ = 0;  // daemon clock minus ours
    std::vector<unsigned char> datagram_;
    // Chunks whose time has not come yet, oldest first (a ring).
    std::vector<VisChunk> held_;
    size_t heldFirst_ = 0, heldCount_ = 0;
    VisChunk scratch_;  // the chunk being read
};
