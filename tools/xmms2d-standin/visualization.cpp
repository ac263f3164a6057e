// The stand-in daemon's visualization object; see visualization.h.
#include "tools/xmms2d-standin/visualization.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

using xmmsipc::Type;
using xmmsipc::Value;

namespace {

// The sample rate in frames per second; together with kChunkFrames it sets the chunk period and
// the tone's phase per frame.
constexpr int kRate = 44100;
constexpr int kChunkFrames = 512;
// A track's last chunk is shorter (this many frames for a 1 s track).
constexpr int kLastChunkFrames = 68;
constexpr double kToneHz = 1000;
constexpr double kToneAmplitude = 16384;
// One shared-memory slot holds one chunk: a 12-byte header (two 32-bit time fields, the 16-bit
// format counter and the 16-bit value count) plus up to 1024 16-bit values, which is 512 stereo
// PCM frames.
constexpr size_t kSlotBytes = 12 + 2 * 1024;
// Chunks are stamped with when they will be heard: this far ahead.
constexpr int64_t kLeadUs = 20000;
// After a stall, no more than this many chunks go out at once.
constexpr uint64_t kMaxBurst = 8;
// Integer nanoseconds: 1e9 * 512 / 44100 truncates to 11,609,977 ns, about 11.6 ms, so about 86
// chunks a second.
const std::chrono::nanoseconds kChunkPeriod(1000000000LL * kChunkFrames / kRate);

// Indexed by command minus kFirst, so the order must match kDaemonNames, kArgTypes and the case
// numbers in handle.
const char* const kNames[] = {"vis_query_version", "vis_register",     "vis_init_shm",
                              "vis_init_udp",      "vis_set_property", "vis_set_properties",
                              "vis_shutdown"};
// The daemon's own names, in its argument errors.
const char* const kDaemonNames[] = {"query_version", "register",       "init_shm", "init_udp",
                                    "set_property",  "set_properties", "shutdown"};
// One letter per argument: 'i' wants an Int64, 's' a String, and any other letter (here 'd') a
// Dict. An empty string means the command takes no arguments.
const char* const kArgTypes[] = {"", "", "is", "i", "iss", "id", "i"};
// Visualization commands are numbered 32 to 38; kFirst maps them to the table indices 0 to 6.
constexpr uint32_t kFirst = 32;

const char kInvalidId[] = "invalid server-side identifier provided";

// Works on a copy; the unsigned char cast keeps std::tolower defined for bytes above 127.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Appends big-endian, high byte first: 0x1234 appends 0x12 then 0x34.
void putBe16(std::string& out, uint16_t v) {
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v & 0xff);
}
void putBe32(std::string& out, uint32_t v) {
    putBe16(out, static_cast<uint16_t>(v >> 16));
    putBe16(out, static_cast<uint16_t>(v));
}
// Reads four bytes as a big-endian unsigned value; callers reinterpret it as int32_t where the
// field is signed.
uint32_t be32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Wall-clock microseconds since the epoch, not the steady Clock that tick schedules by. Chunk
// stamps and "T" differences are on this clock.
int64_t wallMicroseconds() {
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec;
}

// The sample at an absolute frame number, so successive chunks continue the sine without a phase
// jump. A period is 44.1 frames, so frame 11 lies about a quarter period in and gives nearly the
// full 16384.
double tone(uint64_t frame) {
    return kToneAmplitude * std::sin(2 * M_PI * kToneHz * static_cast<double>(frame) / kRate);
}

// The tone's spectrum by the daemon's rules: (L + R) / 131072 over 512 frames,
// Hann window, 512-point DFT, bin k = 2|X(k)| / 512 (bin 255 halved), times
// 32767, and 0 at or below 0.001. The tone repeats, so one chunk's stands for all.
const std::array<int16_t, 256>& toneSpectrum() {
    // Computed once, on the first call, by a direct O(N^2) DFT; later calls return the same array.
    static const std::array<int16_t, 256> bins = [] {
        std::array<int16_t, 256> out{};
        double x[kChunkFrames];
        for (int n = 0; n < kChunkFrames; ++n) {
            // Hann weight, 0 at n = 0 and 1 at n = 256.
            const double window = 0.5 * (1 - std::cos(2 * M_PI * n / kChunkFrames));
            // L and R are both the tone, so (L + R) is twice it.
            x[n] = 2 * tone(static_cast<uint64_t>(n)) / 131072 * window;
        }
        for (int k = 0; k < 256; ++k) {
            double re = 0, im = 0;
            for (int n = 0; n < kChunkFrames; ++n) {
                re += x[n] * std::cos(2 * M_PI * k * n / kChunkFrames);
                im -= x[n] * std::sin(2 * M_PI * k * n / kChunkFrames);
            }
            // Only bins 0 to 255 are kept. Each is scaled by 2/N so a full-scale sine would come
            // out near 1 before the 32767 factor.
            double magnitude = 2 * std::sqrt(re * re + im * im) / kChunkFrames;
            if (k == 255) magnitude /= 2;
            // Values at or below the 0.001 floor become 0. The rest are rounded and capped at
            // 32767 so the int16_t cast cannot overflow.
            out[k] = magnitude <= 0.001
                         ? 0
                         : static_cast<int16_t>(std::min(32767L, std::lround(magnitude * 32767)));
        }
        return out;
    }();
    return bins;
}

}  // namespace

// One registered visualization. It is heap-allocated, owned through ids_, and deleted only by
// remove.
struct VisualizationHub::Id {
    // Also the index in ids_, which remove uses to clear its slot.
    int64_t number = 0;
    // The connection that registered it; only connectionClosed reads it.
    int64_t owner = 0;
    // Raised by every set_property and set_properties, even failing ones, and written into each
    // chunk header. It wraps at 65536.
    uint16_t format = 0;
    std::string type = "pcm";
    // Set with atoi, so a non-numeric value gives 0, and send then treats the id as mono.
    int stereo = 1;
    bool hardwire = false;
    enum Transport { None, Udp, Shm } transport = None;
    // UDP: the address of the "H", and chunks left before it must be renewed.
    sockaddr_storage peer = {};
    // Stays 0 until an "H" arrives. Until then send sends nothing and nextChunk ignores the id.
    socklen_t peerLength = 0;
    // Counts down once per UDP chunk sent and is reset to grace_ by any valid datagram for the id.
    int grace = 0;
    // Shared memory: the client's segment, attached by us, and our semaphores.
    unsigned char* segment = nullptr;
    int shmId = -1;
    int semaphores = -1;
    // slots is the ring size taken from the segment size; slot is the next one send writes.
    size_t slots = 0, slot = 0;
};

VisualizationHub::VisualizationHub(int grace, bool pulse) : grace_(grace), pulse_(pulse) {}

VisualizationHub::~VisualizationHub() {
    // remove only nulls entries and never resizes ids_, so this loop stays valid while it deletes.
    for (Id* id : ids_)
        if (id) remove(*id, true);
    if (udp_ >= 0) close(udp_);
}

const char* VisualizationHub::requestName(uint32_t command) {
    // Returns null outside 32 to 38; handle relies on callers passing only commands this accepts,
    // since it indexes its tables without a check.
    if (command < kFirst || command >= kFirst + std::size(kNames)) return nullptr;
    return kNames[command - kFirst];
}

VisualizationHub::Id* VisualizationHub::find(int64_t number) {
    // Negative or past-the-end numbers and freed slots all give null.
    if (number < 0 || number >= static_cast<int64_t>(ids_.size())) return nullptr;
    return ids_[static_cast<size_t>(number)];
}

// Sends "K" only for UDP ids that have seen an "H". It detaches the client's segment without
// removing it, but removes our own semaphore set. The Id is deleted, so callers must not touch it
// afterwards.
void VisualizationHub::remove(Id& id, bool sayGone) {
    if (id.transport == Id::Udp && id.peerLength > 0 && sayGone)
        sendto(udp_, "K", 1, 0, reinterpret_cast<const sockaddr*>(&id.peer), id.peerLength);
    if (id.segment) shmdt(id.segment);
    if (id.semaphores >= 0) semctl(id.semaphores, 0, IPC_RMID);
    ids_[static_cast<size_t>(id.number)] = nullptr;
    delete &id;
}

std::string VisualizationHub::setProperty(Id& id, const std::string& rawKey,
                                          const std::string& rawValue) {
    // Keys and values compare case-insensitively, and the stored type is the lowered value.
    const std::string key = lower(rawKey), value = lower(rawValue);
    if (key == "type" && (value == "pcm" || value == "spectrum" || value == "peak")) {
        id.type = value;
        return "";
    }
    if (key == "stereo") {
        id.stereo = std::atoi(rawValue.c_str());
        return "";
    }
    if (key == "pcm.hardwire") {
        // Only the exact text "1" turns it on; anything else, including "true", turns it off.
        id.hardwire = rawValue == "1";
        return "";
    }
    // A timeframe is accepted when it parses to a non-zero number, but nothing stores it.
    if (key == "timeframe" && std::strtod(rawValue.c_str(), nullptr) != 0) return "";
    return "property could not be set!";
}

Outcome VisualizationHub::handle(int64_t connection, bool unixSocket, uint32_t command,
                                 const std::vector<Value>& args) {
    Outcome outcome;
    auto error = [&](const std::string& text) {
        outcome.kind = Outcome::Error;
        outcome.value = Value::error(text);
        return outcome;
    };
    auto fault = [&](const std::string& why) {
        outcome.kind = Outcome::Fault;
        outcome.fault = why;
        return outcome;
    };
    // Unsigned arithmetic: a command below kFirst wraps to a huge index, hence the requestName
    // precondition.
    const size_t index = command - kFirst;
    const char* types = kArgTypes[index];
    const std::string name = kDaemonNames[index];
    // Arity is checked before types. For example, init_udp with two arguments fails on the count
    // and never reaches the type loop.
    if (args.size() != std::strlen(types)) return error("Wrong number of arguments to " + name);
    for (size_t i = 0; i < args.size(); ++i) {
        const Type wanted = types[i] == 'i'   ? Type::Int64
                            : types[i] == 's' ? Type::String
                                              : Type::Dict;
        if (!args[i].is(wanted))
            return error("Error parsing arg " + std::to_string(i) + " in " + name);
    }

    switch (command - kFirst) {
        case 0:  // query_version
            outcome.value = Value::int64(1);
            return outcome;
        // Free slots are reused before the vector grows: with ids_ = {A, null, B}, the new id is
        // 1. With no gap, a null is appended and filled.
        case 1: {  // register: the lowest free id
            size_t number = 0;
            while (number < ids_.size() && ids_[number]) ++number;
            if (number == ids_.size()) ids_.push_back(nullptr);
            Id* id = new Id;
            id->number = static_cast<int64_t>(number);
            id->owner = connection;
            ids_[number] = id;
            outcome.value = Value::int64(id->number);
            return outcome;
        }
        // The id is not checked against the calling connection, so any connection can shut down
        // any id.
        case 6: {  // shutdown: NONE, also for unknown ids
            if (Id* id = find(args[0].integer)) remove(*id, true);
            outcome.value = Value::none();
            return outcome;
        }
        default:
            break;
    }

    // Every remaining command takes the id as its first argument; the types were already checked
    // above.
    Id* id = find(args[0].integer);
    if (!id) return error(kInvalidId);
    switch (command - kFirst) {
        case 2: {  // init_shm
            if (!unixSocket)
                return fault("init_shm over TCP: the daemon may be on another machine");
            if (id->transport != Id::None)
                return fault("init_shm for id " + std::to_string(id->number) +
                             ", which is set up already");
            char* end = nullptr;
            const long shmId = std::strtol(args[1].text.c_str(), &end, 10);
            // The whole string must be decimal digits (an optional sign allowed). "12x" and "" are
            // both rejected.
            if (args[1].text.empty() || *end != '\0') return error("couldn't parse shmid");
            void* at = shmat(static_cast<int>(shmId), nullptr, 0);
            if (at == reinterpret_cast<void*>(-1)) return error("couldn't attach to shared memory");
            shmid_ds info = {};
            // Read after our own attach, so a client that holds the segment once makes shm_nattch
            // 2. The mismatch is only logged, and setup goes on.
            shmctl(static_cast<int>(shmId), IPC_STAT, &info);
            id->segment = static_cast<unsigned char*>(at);
            id->shmId = static_cast<int>(shmId);
            id->transport = Id::Shm;
            if (info.shm_nattch != 2) {
                faults_.push_back("shared memory " + std::to_string(shmId) + " has " +
                                  std::to_string(info.shm_nattch) +
                                  " attachments after ours (the daemon aborts unless 2)");
            }
            // For example, a segment of 10 * 2060 bytes gives 10 slots. A segment smaller than one
            // slot gives 0 and fails below.
            id->slots = info.shm_segsz / kSlotBytes;
            id->semaphores = semget(IPC_PRIVATE, 2, IPC_CREAT | 0600);
            if (id->semaphores < 0 || id->slots == 0) {
                shmdt(id->segment);
                id->segment = nullptr;
                id->transport = Id::None;
                return error("couldn't create semaphore set");
            }
            // Semaphore 0 counts free slots and starts full; semaphore 1 counts filled slots and
            // starts at 0. The client is told the set's id.
            semctl(id->semaphores, 0, SETVAL, static_cast<int>(id->slots));
            semctl(id->semaphores, 1, SETVAL, 0);
            outcome.value = Value::int64(id->semaphores);
            return outcome;
        }
        case 3: {  // init_udp: on a loopback port of our own, told in the reply
            // One non-blocking socket serves every UDP id and is created on the first init_udp.
            if (udp_ < 0) {
                udp_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                sockaddr_in local = {};
                local.sin_family = AF_INET;
                // sin_port is left 0, so the kernel picks the port that getsockname reports below.
                local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                if (udp_ < 0 ||
                    bind(udp_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
                    if (udp_ >= 0) close(udp_);
                    udp_ = -1;
                    return error("Could not bind any vis sockets!");
                }
            }
            sockaddr_in bound = {};
            socklen_t length = sizeof bound;
            getsockname(udp_, reinterpret_cast<sockaddr*>(&bound), &length);
            id->transport = Id::Udp;
            outcome.value = Value::int64(ntohs(bound.sin_port));
            return outcome;
        }
        case 4: {  // set_property: the counter moves on, errors included
            ++id->format;
            const std::string problem = setProperty(*id, args[1].text, args[2].text);
            if (!problem.empty()) return error(problem);
            outcome.value = Value::int64(id->format);
            return outcome;
        }
        case 5: {  // set_properties: the valid pairs apply even when one fails
            ++id->format;
            std::string problem;
            // Every entry is applied; only the first error text is kept and returned.
            for (const xmmsipc::DictEntry& e : args[1].entries) {
                const std::string why = e.value.is(Type::String)
                                            ? setProperty(*id, e.key, e.value.text)
                                            : "property value could not be read!";
                if (problem.empty()) problem = why;
            }
            if (!problem.empty()) return error(problem);
            outcome.value = Value::int64(id->format);
            return outcome;
        }
    }
    return error(kInvalidId);  // not reached: every command is handled above
}

// Ids are kept alive after their owner disconnects; this only records a fault per id.
void VisualizationHub::connectionClosed(int64_t connection) {
    for (Id* id : ids_)
        if (id && id->owner == connection)
            faults_.push_back("connection " + std::to_string(connection) +
                              " closed without shutting down visualization id " +
                              std::to_string(id->number) + " (it outlives the connection)");
}

void VisualizationHub::receive() {
    unsigned char d[64];
    sockaddr_storage from = {};
    socklen_t fromLength = sizeof from;
    // Drains every queued datagram. On the non-blocking socket, recvfrom fails once the queue is
    // empty, which ends the loop.
    while (udp_ >= 0) {
        fromLength = sizeof from;
        const ssize_t n =
            recvfrom(udp_, d, sizeof d, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) return;
        const size_t length = static_cast<size_t>(n);
        const char kind = length > 0 ? static_cast<char>(d[0]) : '?';
        // "H" is a kind byte plus a 4-byte id. "T" adds 16 more bytes: the client's seconds and
        // microseconds at bytes 5 to 12, then 8 bytes that the reply replaces.
        const size_t wanted = kind == 'H' ? 5 : kind == 'T' ? 21 : 0;
        if (wanted == 0 || length != wanted) {
            faults_.push_back("a datagram of " + std::to_string(length) + " bytes starting with " +
                              std::to_string(length ? d[0] : 0) + " (\"H\" has 5, \"T\" 21)");
            continue;
        }
        // The id field is read as signed, so a high-bit value becomes negative and find rejects
        // it.
        Id* id = find(static_cast<int32_t>(be32(d + 1)));
        if (!id || id->transport != Id::Udp) {
            faults_.push_back(std::string("a \"") + kind + "\" datagram for id " +
                              std::to_string(static_cast<int32_t>(be32(d + 1))) +
                              ", which has no UDP stream");
            continue;
        }
        // Both "H" and "T" renew the grace.
        id->grace = grace_;
        datagramLines_.push_back(std::string("vis_udp ") + kind + " " + std::to_string(id->number));
        if (kind == 'H') {
            id->peer = from;
            id->peerLength = fromLength;
            continue;
        }
        // "T": the daemon's clock minus the client's stamp, in the last 8 bytes.
        const int64_t stamp = static_cast<int64_t>(static_cast<int32_t>(be32(d + 5))) * 1000000 +
                              static_cast<int32_t>(be32(d + 9));
        const int64_t difference = wallMicroseconds() - stamp;
        // The reply keeps the first 13 bytes and appends the difference as seconds and
        // microseconds. Both parts keep the sign: -1,500,000 us becomes -1 and -500,000, sent as
        // two's complement.
        std::string reply(reinterpret_cast<const char*>(d), 13);
        putBe32(reply, static_cast<uint32_t>(difference / 1000000));
        putBe32(reply, static_cast<uint32_t>(difference % 1000000));
        sendto(udp_, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from),
               fromLength);
    }
}

void VisualizationHub::send(Id& id, int frames) {
    std::vector<int16_t> values;
    const bool whole = frames == kChunkFrames;
    // Pulsing, the tone swells and fades once a second (for demonstrations).
    const double level =
        pulse_ ? 0.5 * (1 + std::cos(2 * M_PI * static_cast<double>(frame_) / kRate)) : 1;
    if (id.type == "spectrum") {
        // Only whole stereo chunks have a spectrum; bins at or below 32 are sent as 0.
        if (whole) {
            // A short chunk of spectrum type gets no values, so its header carries a count of 0.
            for (int16_t bin : toneSpectrum()) {
                const long v = std::lround(bin * level);
                // The cut at 32 applies after scaling by level, so fading bins drop to 0 early.
                values.push_back(static_cast<int16_t>(v <= 32 ? 0 : v));
            }
        }
    } else if (id.type == "peak") {
        int16_t peak = 0;
        for (int i = 0; i < frames; ++i)
            peak = std::max<int16_t>(
                peak, static_cast<int16_t>(std::abs(std::lround(level * tone(frame_ + i)))));
        // One peak value per channel: two when stereo is positive, else one.
        values.assign(id.stereo > 0 ? 2 : 1, peak);
    } else {
        for (int i = 0; i < frames; ++i)
            values.push_back(static_cast<int16_t>(std::lround(level * tone(frame_ + i))));
        // The tone is the same on both channels, so both layouts carry it twice.
        if (id.stereo > 0) values.insert(values.end(), values.begin(), values.end());
    }
    std::string chunk;
    const int64_t heard = wallMicroseconds() + kLeadUs;
    putBe32(chunk, static_cast<uint32_t>(heard / 1000000));
    putBe32(chunk, static_cast<uint32_t>(heard % 1000000));
    putBe16(chunk, id.format);
    // The count is in 16-bit values, not frames. For example, 512 stereo PCM frames give 1024.
    putBe16(chunk, static_cast<uint16_t>(values.size()));
    for (int16_t v : values) putBe16(chunk, static_cast<uint16_t>(v));

    if (id.transport == Id::Udp) {
        if (id.peerLength == 0) return;  // nothing before "H"
        // Chunks are counted against the grace; the decremented value rides in the datagram after
        // "V".
        --id.grace;
        std::string datagram = "V";
        putBe16(datagram, static_cast<uint16_t>(id.grace));
        datagram += chunk;
        sendto(udp_, datagram.data(), datagram.size(), 0,
               reinterpret_cast<const sockaddr*>(&id.peer), id.peerLength);
        // With the default grace of 2000 and no renewal, the id is dropped after 2000 chunks,
        // about 23 s.
        if (id.grace <= 0) {
            faults_.push_back("the UDP stream of visualization id " + std::to_string(id.number) +
                              " ran out of grace: no \"T\" renewed it");
            remove(id, true);
        }
        return;
    }
    if (id.transport != Id::Shm) return;
    shmid_ds info = {};
    // A failed IPC_STAT, for example because the segment was removed, is treated the same as the
    // client having detached.
    if (shmctl(id.shmId, IPC_STAT, &info) != 0 || info.shm_nattch == 1) {
        remove(id, false);  // the client let go
        return;
    }
    if (info.shm_nattch != 2) {
        faults_.push_back("shared memory of visualization id " + std::to_string(id.number) +
                          " has " + std::to_string(info.shm_nattch) +
                          " attachments (the daemon aborts unless 1 or 2)");
        remove(id, false);
        return;
    }
    sembuf take = {0, -1, IPC_NOWAIT};
    // Non-blocking take of a free slot. If the client has not drained any, the chunk is lost and
    // slot does not advance.
    if (semop(id.semaphores, &take, 1) != 0) return;  // no free slot: dropped
    std::memcpy(id.segment + id.slot * kSlotBytes, chunk.data(), chunk.size());
    // Ring order: the client must read the slots in the same cyclic order.
    id.slot = (id.slot + 1) % id.slots;
    sembuf give = {1, 1, 0};
    // Posting semaphore 1 tells the client a filled slot is ready.
    semop(id.semaphores, &give, 1);
}

void VisualizationHub::tick(Clock::time_point now, bool playing, int64_t track) {
    if (!playing) {
        playing_ = false;
        return;
    }
    // More than 8 periods behind (about 93 ms) counts as a stall. Five periods behind sends five
    // chunks in a row, but nine restarts the schedule.
    if (!playing_ || now - anchor_ > kChunkPeriod * static_cast<int>(kMaxBurst)) {
        // Starting, or after a stall: the stream goes on from now.
        playing_ = true;
        // Placing the anchor one period back makes the loop below send exactly one chunk at once.
        anchor_ = now - kChunkPeriod;
    }
    // track_ starts at -1, so the first track gets no short chunk. A change that happens during a
    // pause is caught on the next playing tick.
    if (track_ >= 0 && track != track_) {
        for (Id* id : ids_)
            if (id) send(*id, kLastChunkFrames);
        // frame_ is shared by every id, so all ids receive the same samples for a given chunk.
        frame_ += kLastChunkFrames;
    }
    track_ = track;
    while (anchor_ + kChunkPeriod <= now) {
        anchor_ += kChunkPeriod;
        // Iterates a copy of the pointer list, since send may remove an id partway through.
        for (Id* id : std::vector<Id*>(ids_))
            if (id) send(*id, kChunkFrames);
        frame_ += kChunkFrames;
    }
}

std::optional<VisualizationHub::Clock::time_point> VisualizationHub::nextChunk() const {
    if (!playing_) return std::nullopt;
    for (const Id* id : ids_)
        if (id && (id->transport == Id::Shm || id->peerLength > 0)) return anchor_ + kChunkPeriod;
    return std::nullopt;
}

std::vector<std::string> VisualizationHub::takeFaults() {
    std::vector<std::string> out;
    // Swapping hands over the accumulated list and leaves faults_ empty for the next batch.
    out.swap(faults_);
    return out;
}

std::vector<std::string> VisualizationHub::takeDatagramLines() {
    std::vector<std::string> out;
    out.swap(datagramLines_);
    return out;
}
