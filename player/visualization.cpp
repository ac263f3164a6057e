// The daemon's visualization channel; see visualization.h.
#include "player/visualization.h"

#include <netdb.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "player/xmmsclient/connection.h"
#include "player/xmmsclient/ipc_message.h"
#include "player/xmmsclient/ipc_path.h"
#include "player/xmmsclient/transport.h"

using xmmsipc::Type;
using xmmsipc::Value;

namespace {

// Commands of the visualization object.
constexpr uint32_t kQueryVersion = 32;
constexpr uint32_t kRegister = 33;
constexpr uint32_t kInitShm = 34;
constexpr uint32_t kInitUdp = 35;
constexpr uint32_t kSetProperties = 37;
constexpr uint32_t kShutdown = 38;

// Future chunks held back: the daemon stamps them about 0.16 s ahead, 14 chunks.
constexpr size_t kHeldChunks = 64;
// A chunk stamped further ahead than this is shown at once: the clocks disagree.
constexpr int64_t kMaxLeadUs = 2000000;

// Reads two bytes with the high byte first; for example, bytes 0x01 0x02 give 258.
uint16_t be16(const unsigned char* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// The bytes are assembled as unsigned so the top byte never shifts into a signed int, and only the
// result is reinterpreted; for example, FF FF FF FE gives -2.
int32_t be32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 |
                                static_cast<uint32_t>(p[1]) << 16 |
                                static_cast<uint32_t>(p[2]) << 8 | p[3]);
}
// The inverse of be32, highest byte first; it fills the id and clock fields of the "H" and "T"
// datagrams.
void putBe32(unsigned char* p, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Uses the wall clock, not a steady one, because chunk stamps and the "T" exchange are in the
// daemon's wall clock; 3 s and 250000 µs give 3250000.
int64_t wallMicroseconds() {
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec;
}

// Spectrum, and any value outside the enumerators, falls through to "spectrum".
const char* typeName(VisType type) {
    switch (type) {
        case VisType::Peak:
            return "peak";
        case VisType::Pcm:
            return "pcm";
        case VisType::Spectrum:
            break;
    }
    return "spectrum";
}

// One request and its reply; the error text, or empty with `out` set.
std::string ask(xmmsclient::Connection& c, uint32_t command, std::initializer_list<Value> args,
                Value& out) {
    xmmsclient::Reply reply;
    c.request(reply, xmmsipc::obj::kVisualization, command, args);
    c.wait(reply);
    // A failure without error text still returns a non-empty string, because callers read an empty
    // string as success.
    if (reply.failed) return reply.errorText.empty() ? "no reply" : reply.errorText;
    out = std::move(reply.value);
    return "";
}

}  // namespace

// Layout: bytes 0-3 are seconds, 4-7 microseconds, 8-9 format and 10-11 the value count, then the
// values; 1024 values need exactly 2060 bytes (one slot), and 1025 are refused; `out` is written
// only after both checks pass.
bool decodeVisChunk(const unsigned char* bytes, size_t length, VisChunk& out) {
    if (length < 12) return false;
    const uint16_t size = be16(bytes + 10);
    if (size > VisChunk::kMaxValues || length < 12 + 2u * size) return false;
    out.seconds = be32(bytes);
    out.microseconds = be32(bytes + 4);
    out.format = be16(bytes + 8);
    out.size = size;
    // Each value is read unsigned and then reinterpreted, so 0xFFFF becomes -1.
    for (int i = 0; i < size; ++i) out.values[i] = static_cast<int16_t>(be16(bytes + 12 + 2 * i));
    return true;
}

VisualizationChannel::VisualizationChannel(std::string clientName)
    : clientName_(std::move(clientName)) {}

VisualizationChannel::~VisualizationChannel() { close(); }

VisOpen VisualizationChannel::open(const std::optional<std::string>& ipcPath, VisType type,
                                   int timeoutMs, bool preferUdp) {
    // Closing first shuts any old id down and drops its segment and socket before new ones are
    // made.
    close();
    VisOpen result;
    // An explicit path wins; with neither that nor a default, nothing is connected.
    const std::optional<std::string> path = ipcPath ? ipcPath : xmmsclient::defaultIpcPath();
    if (!path) {
        result.error = "no daemon address";
        return result;
    }
    connection_ = std::make_unique<xmmsclient::Connection>(clientName_);
    connection_->setTimeout(timeoutMs);
    if (!connection_->connect(path->c_str())) {
        const char* why = connection_->lastError();
        result.error = std::string("cannot connect: ") + (why ? why : "");
        connection_.reset();
        return result;
    }
    Value reply;
    // Each later step runs only while `error` is still empty, so the first failure skips the rest
    // and reaches the close below.
    std::string error = ask(*connection_, kQueryVersion, {}, reply);
    if (error.empty() && (!reply.is(Type::Int64) || reply.integer != 1))
        error = "unknown visualization version " + xmmsipc::describe(reply);
    if (error.empty()) error = ask(*connection_, kRegister, {}, reply);
    if (error.empty()) {
        // The id must fit a non-negative int, because -1 marks the channel as closed.
        if (reply.is(Type::Int64) && reply.integer >= 0 && reply.integer <= INT32_MAX)
            id_ = static_cast<int>(reply.integer);
        else
            error = "register gave " + xmmsipc::describe(reply);
    }
    if (error.empty()) {
        error = ask(*connection_, kSetProperties,
                    {Value::int64(id_), Value::dict({{"type", Value::string(typeName(type))},
                                                     {"stereo", Value::string("1")}})},
                    reply);
        // The reply's integer becomes the counter that hold() compares chunk formats against.
        if (error.empty()) format_ = static_cast<uint16_t>(reply.integer);
    }
    if (error.empty()) {
        const xmmsipc::IpcAddress address = xmmsipc::parseIpcPath(*path);
        const bool local = address.kind == xmmsipc::IpcAddress::Kind::Unix;
        // Shared memory only where the daemon surely sees our segments; UDP when
        // it refuses ours (another user, no SysV IPC) or across TCP.
        std::string shmError = local && !preferUdp ? initShm() : "not tried";
        if (!shmError.empty()) {
            error = ask(*connection_, kInitUdp, {Value::int64(id_)}, reply);
            if (error.empty() &&
                (!reply.is(Type::Int64) || reply.integer <= 0 || reply.integer > 65535))
                error = "init_udp gave " + xmmsipc::describe(reply);
            // An empty host tells initUdp to use loopback; over TCP the datagrams go to the
            // daemon's host.
            if (error.empty()) error = initUdp(local ? std::string() : address.host, reply.integer);
        }
    }
    // close() also shuts down an id already registered, so a half-made channel leaves nothing
    // behind in the daemon.
    if (!error.empty()) {
        close();
        result.error = error;
        return result;
    }
    // The ring is sized only on success, which readLatest relies on once id_ is set.
    held_.resize(kHeldChunks);
    heldFirst_ = heldCount_ = 0;
    result.transport = transport_;
    return result;
}

std::string VisualizationChannel::initShm() {
    // IPC_PRIVATE with IPC_EXCL makes a fresh segment on every open, readable only by this user;
    // its size is 500 * 2060 = 1030000 bytes.
    shmId_ = shmget(IPC_PRIVATE, kSlots * kSlotBytes, IPC_CREAT | IPC_EXCL | 0600);
    if (shmId_ < 0) return std::string("shmget: ") + std::strerror(errno);
    void* at = shmat(shmId_, nullptr, SHM_RDONLY);
    if (at == reinterpret_cast<void*>(-1)) {
        const std::string why = std::string("shmat: ") + std::strerror(errno);
        // On a failed attach, the segment is marked removed so it does not outlive this process.
        shmctl(shmId_, IPC_RMID, nullptr);
        shmId_ = -1;
        return why;
    }
    segment_ = static_cast<const unsigned char*>(at);
    Value reply;
    // The daemon is told the segment id as decimal text.
    std::string error = ask(*connection_, kInitShm,
                            {Value::int64(id_), Value::string(std::to_string(shmId_))}, reply);
    // Whatever the answer, the segment goes once the last of us lets go of it.
    shmctl(shmId_, IPC_RMID, nullptr);
    if (error.empty() && (!reply.is(Type::Int64) || reply.integer < 0 || reply.integer > INT32_MAX))
        error = "init_shm gave " + xmmsipc::describe(reply);
    if (!error.empty()) {
        shmdt(segment_);
        segment_ = nullptr;
        shmId_ = -1;
        return error;
    }
    // The reply is kept as the semaphore set that drainShm takes and gives, and reading starts at
    // slot 0.
    semaphores_ = static_cast<int>(reply.integer);
    nextSlot_ = 0;
    transport_ = VisTransport::SharedMemory;
    return "";
}

std::string VisualizationChannel::initUdp(const std::string& host, int64_t port) {
    // The daemon listens on every address; the unix socket's is this machine.
    addrinfo hints = {};
    hints.ai_socktype = SOCK_DGRAM;
    // An empty host is the unix-socket case, reached over IPv4 loopback; a TCP host may resolve to
    // either family, and only the first address found is used.
    hints.ai_family = host.empty() ? AF_INET : AF_UNSPEC;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int status =
        getaddrinfo(host.empty() ? "127.0.0.1" : host.c_str(), service.c_str(), &hints, &found);
    if (status != 0) return std::string("UDP address: ") + gai_strerror(status);
    // Non-blocking, so drainUdp's recv ends with EAGAIN instead of waiting; connecting fixes the
    // peer, so only its datagrams arrive and a refusal comes back as an error.
    udp_ = socket(found->ai_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const bool ok = udp_ >= 0 && ::connect(udp_, found->ai_addr, found->ai_addrlen) == 0;
    freeaddrinfo(found);
    if (!ok) return std::string("UDP socket: ") + std::strerror(errno);
    // 'H' followed by the id in bytes 1-4.
    unsigned char hello[kHelloBytes] = {'H'};
    putBe32(hello + 1, id_);
    if (send(udp_, hello, sizeof hello, 0) != static_cast<ssize_t>(sizeof hello))
        return std::string("UDP hello: ") + std::strerror(errno);
    transport_ = VisTransport::Udp;
    // Three header bytes ('V' and the grace count) plus one full slot: room for the largest chunk.
    datagram_.resize(3 + kSlotBytes);
    timeSent_ = false;
    offsetUs_ = 0;
    sendTime();  // the clock offset before the first chunk is due
    return "";
}

bool VisualizationChannel::sendTime() {
    // 'T', the id, then our seconds and microseconds in bytes 5-12; the rest stays zero, and the
    // daemon's answer puts its difference in bytes 13-20.
    unsigned char time[kTimeBytes] = {'T'};
    const int64_t now = wallMicroseconds();
    putBe32(time + 1, id_);
    putBe32(time + 5, static_cast<int32_t>(now / 1000000));
    putBe32(time + 9, static_cast<int32_t>(now % 1000000));
    // Taken on the steady clock, so the once-a-second limit ignores wall-clock jumps.
    lastTime_ = std::chrono::steady_clock::now();
    timeSent_ = true;
    return send(udp_, time, sizeof time, 0) == static_cast<ssize_t>(sizeof time);
}

void VisualizationChannel::hold(const VisChunk& chunk) {
    // Built before our properties applied: of another type.
    if (static_cast<int16_t>(chunk.format - format_) < 0) return;
    if (heldCount_ == held_.size()) {  // the oldest gives way
        heldFirst_ = (heldFirst_ + 1) % held_.size();
        --heldCount_;
    }
    // The next free place after the newest; for example, first 60 and count 10 of 64 give slot 6.
    held_[(heldFirst_ + heldCount_) % held_.size()] = chunk;
    ++heldCount_;
}

VisRead VisualizationChannel::drainShm() {
    VisChunk& chunk = scratch_;
    while (true) {
        // Semaphore 1 is taken without waiting for each slot read, and semaphore 0 is given back
        // only after the decode, so the slot is copied before it is released.
        sembuf take = {1, -1, IPC_NOWAIT};
        if (semop(semaphores_, &take, 1) != 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) return VisRead::Nothing;
            return VisRead::Gone;  // the id was removed: its semaphores are gone
        }
        // A slot that fails to decode still advances the ring and is given back, so it never
        // stalls the reading.
        const bool ok = decodeVisChunk(segment_ + nextSlot_ * kSlotBytes, kSlotBytes, chunk);
        nextSlot_ = (nextSlot_ + 1) % kSlots;
        sembuf give = {0, 1, 0};
        if (semop(semaphores_, &give, 1) != 0) return VisRead::Gone;
        if (ok) hold(chunk);
    }
}

VisRead VisualizationChannel::drainUdp() {
    VisChunk& chunk = scratch_;
    while (true) {
        const ssize_t n = recv(udp_, datagram_.data(), datagram_.size(), 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return VisRead::Nothing;
            return VisRead::Gone;  // e.g. refused: nobody listens there any more
        }
        const unsigned char* d = datagram_.data();
        const size_t length = static_cast<size_t>(n);
        if (length == 1 && d[0] == 'K') return VisRead::Gone;
        // For example, sent at 10.000000 s and answered at 10.040000 s gives a lag of 20000 µs; a
        // difference of 500000 then makes offsetUs_ 480000.
        if (length == kTimeBytes && d[0] == 'T') {
            // Half the round trip has passed since the daemon took its difference.
            const int64_t sent = static_cast<int64_t>(be32(d + 5)) * 1000000 + be32(d + 9);
            const int64_t difference = static_cast<int64_t>(be32(d + 13)) * 1000000 + be32(d + 17);
            const int64_t lag = (wallMicroseconds() - sent) / 2;
            offsetUs_ = difference - lag;
            continue;
        }
        // Byte 0 is 'V', bytes 1-2 the grace count, and the chunk starts at byte 3.
        if (length >= 3 && d[0] == 'V' && decodeVisChunk(d + 3, length - 3, chunk)) {
            const uint16_t grace = be16(d + 1);
            // The clock is resynchronized when the grace runs low, at most once a second, or at
            // once if no "T" has been sent yet.
            if (grace < kGraceRefresh &&
                (!timeSent_ ||
                 std::chrono::steady_clock::now() - lastTime_ >= std::chrono::seconds(1)))
                sendTime();
            hold(chunk);
        }
    }
}

VisRead VisualizationChannel::readLatest(VisChunk& out) {
    // After close(), id_ is -1 and connection_ is null, so this check comes before the connection
    // is used.
    if (id_ < 0) return VisRead::Gone;
    // A daemon that went away without a word (killed) says so only here.
    if (!connection_->readAvailable()) return VisRead::Gone;
    const VisRead drained = transport_ == VisTransport::SharedMemory ? drainShm() : drainUdp();
    if (drained == VisRead::Gone) return VisRead::Gone;
    const int64_t now = wallMicroseconds();
    bool found = false;
    while (heldCount_ > 0) {
        const VisChunk& c = held_[heldFirst_];
        // The stamp is moved to our clock; a stamp of 100.200000 s with an offset of 500000 gives
        // 99700000 µs.
        const int64_t heard =
            static_cast<int64_t>(c.seconds) * 1000000 + c.microseconds - offsetUs_;
        // Chunks come out in arrival order until one is due less than 2 s ahead; a chunk due or
        // stamped further ahead is handed out, so `out` ends as the newest such chunk.
        if (heard > now && heard - now < kMaxLeadUs) break;
        out = c;
        found = true;
        heldFirst_ = (heldFirst_ + 1) % held_.size();
        --heldCount_;
    }
    // Also Nothing when everything held is still ahead.
    return found ? VisRead::Chunk : VisRead::Nothing;
}

void VisualizationChannel::close() {
    // The shutdown is sent only for a registered id over a live connection, and its reply is
    // waited for and ignored.
    if (id_ >= 0 && connection_ && connection_->connected()) {
        Value ignored;
        ask(*connection_, kShutdown, {Value::int64(id_)}, ignored);
    }
    if (segment_) shmdt(segment_);
    segment_ = nullptr;
    // The segment was marked removed at init, so detaching is all that remains here.
    shmId_ = semaphores_ = -1;
    if (udp_ >= 0) ::close(udp_);
    udp_ = -1;
    connection_.reset();
    id_ = -1;
    transport_ = VisTransport::None;
    // The ring keeps its capacity; only its counts are reset.
    heldFirst_ = heldCount_ = 0;
}
