// Benchmarks of our XMMS2 client library against the daemon stand-in:
//  - StatusRoundTrip: waited status queries per second (wall clock) over a unix socket;
//  - RefreshTickBytes: the bytes one refresh tick costs on the wire, measured by a
//    counting relay between client and stand-in. A refresh cycle is 11 ticks: the
//    play time every tick, the current id, its media library info and the status
//    on one of them. Counters: bytes per tick sent, received, and in total;
//  - ListLongPlaylist: a waited list_entries of the stand-in's --generate 10000
//    playlist, what a playlist view's first read costs;
//  - IdleBroadcastPoll: reading a subscribed connection's broadcasts when none came,
//    what a playlist view's refresh costs while nothing happens.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xmmsclient/xmmsclient.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "tests/support/standin.h"

namespace {

const char kLibrary[] =
    "[1]\n"
    "url = file:///home/demo/Music/Harbour+Lights/Low+Tide/01+-+Salt+on+the+Window.mp3\n"
    "artist = \"Harbour Lights\"\n"
    "title = \"Salt on the Window\"\n"
    "album = \"Low Tide\"\n"
    "tracknr = 1\n"
    "duration = 214000\n"
    "bitrate = 192000\n"
    "samplerate = 44100\n"
    "channels = 2\n";

constexpr int kTicksPerCycle = 11;

int listenUnix(const std::string& file) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, file.c_str(), sizeof addr.sun_path - 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 1) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int connectUnix(const std::string& file) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, file.c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Relays one connection to the daemon's socket and counts the bytes of each direction.
class CountingRelay {
public:
    CountingRelay(const std::string& listenFile, const std::string& daemonFile)
        : listener_(listenUnix(listenFile)), daemonFile_(daemonFile) {
        thread_ = std::thread([this] { run(); });
    }
    ~CountingRelay() {
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    bool ok() const { return listener_ >= 0; }
    uint64_t toDaemon() const { return toDaemon_; }
    uint64_t toClient() const { return toClient_; }
    void reset() { toDaemon_ = toClient_ = 0; }

private:
    void run() {
        pollfd accepting = {listener_, POLLIN, 0};
        while (!stop_ && poll(&accepting, 1, 100) <= 0) {
        }
        if (stop_) return;
        const int client = accept(listener_, nullptr, nullptr);
        const int daemon = connectUnix(daemonFile_);
        char buf[65536];
        while (!stop_ && client >= 0 && daemon >= 0) {
            pollfd fds[2] = {{client, POLLIN, 0}, {daemon, POLLIN, 0}};
            if (poll(fds, 2, 100) <= 0) continue;
            if (!pass(fds[0], client, daemon, toDaemon_, buf, sizeof buf) ||
                !pass(fds[1], daemon, client, toClient_, buf, sizeof buf))
                break;
        }
        if (client >= 0) close(client);
        if (daemon >= 0) close(daemon);
    }

    static bool pass(const pollfd& p, int from, int to, std::atomic<uint64_t>& count, char* buf,
                     size_t size) {
        if (!p.revents) return true;
        const ssize_t n = read(from, buf, size);
        if (n <= 0) return false;
        count += static_cast<uint64_t>(n);
        return send(to, buf, static_cast<size_t>(n), MSG_NOSIGNAL) == n;
    }

    int listener_;
    std::string daemonFile_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> toDaemon_{0}, toClient_{0};
    std::thread thread_;
};

xmmsc_connection_t* connectTo(benchmark::State& state, const std::string& path) {
    xmmsc_connection_t* c = xmmsc_init("xmms2-cli");
    if (!xmmsc_connect(c, path.c_str())) {
        state.SkipWithError("cannot connect to the stand-in");
        xmmsc_unref(c);
        return nullptr;
    }
    return c;
}

// One waited request whose reply must not be an error.
bool exchange(xmmsc_result_t* r) {
    xmmsc_result_wait(r);
    const bool ok = !xmmsc_result_iserror(r);
    xmmsc_result_unref(r);
    return ok;
}

void StatusRoundTrip(benchmark::State& state) {
    Standin daemon(kLibrary);
    if (!daemon.ok()) return state.SkipWithError(daemon.error().c_str());
    xmmsc_connection_t* c = connectTo(state, daemon.path());
    if (!c) return;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        xmmsc_result_t* r = xmmsc_playback_status(c);
        xmmsc_result_wait(r);
        uint32_t status = 0;
        if (!xmmsc_result_get_uint(r, &status))
            state.SkipWithError("status reply without a number");
        benchmark::DoNotOptimize(status);
        xmmsc_result_unref(r);
    }
    // Wall-clock rate: a round trip waits on the other process, which CPU time hides.
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["round_trips_per_s"] = static_cast<double>(state.iterations()) / elapsed.count();
    xmmsc_unref(c);
}
BENCHMARK(StatusRoundTrip)->UseRealTime();

void RefreshTickBytes(benchmark::State& state) {
    // The stand-in's log is off the path here: we only count what crosses the socket.
    Standin daemon(kLibrary);
    if (!daemon.ok()) return state.SkipWithError(daemon.error().c_str());
    const std::string relayFile = daemon.dir() + "/relay";
    CountingRelay relay(relayFile, daemon.path().substr(std::strlen("unix://")));
    if (!relay.ok()) return state.SkipWithError("cannot listen for the relay");
    xmmsc_connection_t* c = connectTo(state, "unix://" + relayFile);
    if (!c) return;
    // Something current, so that the info request returns a full property dict.
    if (!exchange(xmmsc_playback_start(c))) return state.SkipWithError("start failed");
    relay.reset();
    for (auto _ : state) {
        for (int tick = 0; tick < kTicksPerCycle; ++tick) {
            if (tick == 0) {
                xmmsc_result_t* idResult = xmmsc_playback_current_id(c);
                xmmsc_result_wait(idResult);
                uint32_t id = 0;
                xmmsc_result_get_uint(idResult, &id);
                xmmsc_result_unref(idResult);
                if (!exchange(xmmsc_medialib_get_info(c, id)) ||
                    !exchange(xmmsc_playback_status(c)))
                    state.SkipWithError("info or status failed");
            }
            if (!exchange(xmmsc_playback_playtime(c))) state.SkipWithError("playtime failed");
        }
    }
    xmmsc_unref(c);
    const double ticks = static_cast<double>(state.iterations()) * kTicksPerCycle;
    state.counters["sent_per_tick"] = static_cast<double>(relay.toDaemon()) / ticks;
    state.counters["received_per_tick"] = static_cast<double>(relay.toClient()) / ticks;
    state.counters["bytes_per_tick"] =
        static_cast<double>(relay.toDaemon() + relay.toClient()) / ticks;
}
BENCHMARK(RefreshTickBytes)->UseRealTime();

void ListLongPlaylist(benchmark::State& state) {
    Standin daemon("", {"--generate", "10000"});
    if (!daemon.ok()) return state.SkipWithError(daemon.error().c_str());
    xmmsc_connection_t* c = connectTo(state, daemon.path());
    if (!c) return;
    for (auto _ : state) {
        xmmsc_result_t* r = xmmsc_playlist_list_entries(c, nullptr);
        xmmsc_result_wait(r);
        size_t count = 0;
        for (; xmmsc_result_list_valid(r); xmmsc_result_list_next(r)) ++count;
        if (count != 10000) state.SkipWithError("not the 10000 entries");
        xmmsc_result_unref(r);
    }
    xmmsc_unref(c);
}
BENCHMARK(ListLongPlaylist)->UseRealTime()->Unit(benchmark::kMillisecond);

void IdleBroadcastPoll(benchmark::State& state) {
    Standin daemon(kLibrary);
    if (!daemon.ok()) return state.SkipWithError(daemon.error().c_str());
    xmmsc_connection_t* c = connectTo(state, daemon.path());
    if (!c) return;
    for (xmmsc_broadcast_t which :
         {XMMS_BROADCAST_PLAYLIST_CHANGED, XMMS_BROADCAST_PLAYLIST_CURRENT_POS,
          XMMS_BROADCAST_MEDIALIB_ENTRY_CHANGED})
        xmmsc_broadcast_subscribe(c, which);
    for (auto _ : state) {
        xmmsc_broadcast_read(c);
        xmmsc_broadcast_t which;
        if (xmmsc_result_t* b = xmmsc_broadcast_next(c, &which)) {
            state.SkipWithError("a broadcast nobody caused");
            xmmsc_result_unref(b);
        }
    }
    xmmsc_unref(c);
}
BENCHMARK(IdleBroadcastPoll);

}  // namespace

BENCHMARK_MAIN();
