// Benchmarks of the playlist view against the daemon stand-in with a
// generated 10,000-entry playlist, each step as the refresh thread runs it
// (follow the daemon, fetch the rows in view, draw, present):
//  - FirstFrame: from the list request to the first full frame of the view,
//    on a fresh connection. Counters: information requests, rows drawn;
//  - ScrollOneScreen: a drag by one screen's rows, then the refresh that
//    shows it. Counters: information requests, rows drawn;
//  - IdleTick: a refresh when nothing changed. Counters: requests sent, bytes
//    sent and received on the connection, rows drawn, screen rows of the
//    view the output had to write.
// Requests are counted in the stand-in's log, bytes by a relay between the
// client and the stand-in, written rows by the output's damage tracking.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/playlistmodel.h"
#include "config/log.h"
#include "display/canvas.h"
#include "display/damage.h"
#include "display/graphics.h"
#include "display/output.h"
#include "player/xmms2control.h"
#include "skin/playlistview.h"
#include "skin/skinmanager.h"
#include "tests/support/standin.h"

namespace {

constexpr int kEntries = 10000;

int unixSocket(const std::string& file, bool listening) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, file.c_str(), sizeof addr.sun_path - 1);
    const sockaddr* a = reinterpret_cast<const sockaddr*>(&addr);
    const bool ok = listening ? bind(fd, a, sizeof addr) == 0 && listen(fd, 4) == 0
                              : connect(fd, a, sizeof addr) == 0;
    if (!ok) {
        close(fd);
        return -1;
    }
    return fd;
}

// Relays each connection to the stand-in's socket, counting the bytes of each direction.
class CountingRelay {
public:
    CountingRelay(const std::string& listenFile, const std::string& daemonFile)
        : listener(unixSocket(listenFile, true)), daemonFile(daemonFile) {
        thread = std::thread([this] { run(); });
    }
    ~CountingRelay() {
        stop = true;
        thread.join();
        close(listener);
    }
    std::atomic<uint64_t> toDaemon{0}, toClient{0};

private:
    void run() {
        int client = -1, daemon = -1;
        while (!stop) {
            pollfd fds[3] = {{listener, POLLIN, 0}, {client, POLLIN, 0}, {daemon, POLLIN, 0}};
            if (poll(fds, 3, 20) <= 0) continue;
            if (fds[0].revents & POLLIN) {  // a new connection replaces the old one
                if (client >= 0) close(client), close(daemon);
                client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                daemon = unixSocket(daemonFile, false);
                continue;
            }
            if ((fds[1].revents & (POLLIN | POLLHUP)) && !pass(client, daemon, toDaemon)) {
                close(client), close(daemon);
                client = daemon = -1;
            }
            if (client >= 0 && (fds[2].revents & (POLLIN | POLLHUP)) &&
                !pass(daemon, client, toClient)) {
                close(client), close(daemon);
                client = daemon = -1;
            }
        }
        if (client >= 0) close(client), close(daemon);
    }
    static bool pass(int from, int to, std::atomic<uint64_t>& counter) {
        char buffer[65536];
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n <= 0) return false;
        counter += static_cast<uint64_t>(n);
        for (ssize_t sent = 0; sent < n;) {
            const ssize_t w = write(to, buffer + sent, static_cast<size_t>(n - sent));
            if (w <= 0) return false;
            sent += w;
        }
        return true;
    }

    int listener;
    std::string daemonFile;
    std::atomic<bool> stop{false};
    std::thread thread;
};

// An output that counts the rows of the view's area it would write.
class CountingOutput : public DisplayOutput {
public:
    bool present(const unsigned char* frame) override {
        for (const FrameDamage::Span& span : damage.update(frame))
            if (span.row >= PlaylistView::kTop) ++viewRows;
        return true;
    }
    FrameDamage damage;
    long viewRows = 0;
};

// The stand-in, the relay in front of it, and the program's side: the
// connection, the model, the skin and the view over a counting output.
struct Setup {
    Setup() : daemon("", {"--generate", std::to_string(kEntries)}) {
        const std::string socket = daemon.path().substr(std::strlen("unix://"));
        relay = std::make_unique<CountingRelay>(daemon.dir() + "/relay", socket);
        link.path = "unix://" + daemon.dir() + "/relay";
        link.reconnects = false;
        setenv("XDG_CONFIG_HOME", daemon.dir().c_str(), 1);
        auto counting = std::make_unique<CountingOutput>();
        output = counting.get();
        LogCapture quiet;  // the set-up lines are not the benchmark's
        canvas = std::make_unique<Canvas>(std::move(counting));
        graphics = std::make_unique<Graphics>(canvas.get());
        skin.load(SOURCE_DIR "/res/winamp", graphics.get());
    }
    // A fresh connection, model and view: nothing read or drawn yet.
    void connect() {
        LogCapture quiet;  // the set-up lines are not the benchmark's
        model.reset();
        control.reset();  // the relay serves one connection at a time
        std::string failure;
        control = Xmms2Control::open(link, failure);
        if (!control) throw std::runtime_error(failure);
        model = std::make_unique<PlaylistModel>(*control);
        view = std::make_unique<PlaylistView>(graphics.get(), canvas.get());
        view->openFont(PlaylistView::kDefaultFontPath);
        view->useSkin(skin.sheets());
    }
    // One refresh of the view, as MyApplication::refresh does it; rows drawn.
    int refresh() {
        model->follow();
        view->setEntries(model->size(), model->current(), time(nullptr));
        model->fetch(view->top(), PlaylistView::kRows);
        const int drawn = view->draw([this](int position) { return model->row(position); });
        canvas->paint();
        return drawn;
    }
    long infoRequests() const {
        const auto log = daemon.log();
        return std::count_if(log.begin(), log.end(),
                             [](const std::string& r) { return r.rfind("get_info ", 0) == 0; });
    }
    // Waits until the stand-in has logged every request sent so far.
    void settle() { control->currentId(); }

    Standin daemon;
    std::unique_ptr<CountingRelay> relay;
    DaemonLink link;  // to the relay
    CountingOutput* output = nullptr;
    std::unique_ptr<Canvas> canvas;
    std::unique_ptr<Graphics> graphics;
    SkinManager skin;
    std::unique_ptr<Xmms2Control> control;
    std::unique_ptr<PlaylistModel> model;
    std::unique_ptr<PlaylistView> view;
};

Setup& setup() {
    static Setup s;
    return s;
}

void FirstFrame(benchmark::State& state) {
    Setup& s = setup();
    long requests = 0, drawn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.connect();
        s.settle();
        const long before = s.infoRequests();
        state.ResumeTiming();
        drawn += s.refresh();
        state.PauseTiming();
        s.settle();
        requests += s.infoRequests() - before;
        state.ResumeTiming();
    }
    state.counters["info_requests"] =
        benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
    state.counters["rows_drawn"] = benchmark::Counter(drawn, benchmark::Counter::kAvgIterations);
}
BENCHMARK(FirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

void ScrollOneScreen(benchmark::State& state) {
    Setup& s = setup();
    s.connect();
    s.refresh();
    long requests = 0, drawn = 0;
    const unsigned int y = 300, screen = PlaylistView::kRows * PlaylistView::kRowHeight;
    for (auto _ : state) {
        state.PauseTiming();
        s.settle();
        const long before = s.infoRequests();
        state.ResumeTiming();
        // A finger moved up by one screen's rows; 100 screens stay within the list.
        s.view->press(100, y, 0);
        s.view->move(100, y - screen, 0);
        s.view->release(100, y - screen, 0);
        drawn += s.refresh();
        state.PauseTiming();
        s.settle();
        requests += s.infoRequests() - before;
        state.ResumeTiming();
    }
    state.counters["info_requests"] =
        benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
    state.counters["rows_drawn"] = benchmark::Counter(drawn, benchmark::Counter::kAvgIterations);
}
BENCHMARK(ScrollOneScreen)->Unit(benchmark::kMillisecond)->Iterations(100);

void IdleTick(benchmark::State& state) {
    Setup& s = setup();
    s.connect();
    s.refresh();
    s.settle();
    const size_t logged = s.daemon.log().size();
    const uint64_t sent = s.relay->toDaemon, received = s.relay->toClient;
    const long written = s.output->viewRows;
    long drawn = 0;
    for (auto _ : state) drawn += s.refresh();
    s.settle();  // one status query and its answer, taken off below
    const uint64_t settleSent = 16 + 12, settleReceived = 16 + 12;
    state.counters["requests"] =
        benchmark::Counter(static_cast<double>(s.daemon.log().size() - logged - 1),
                           benchmark::Counter::kAvgIterations);
    state.counters["bytes_sent"] =
        benchmark::Counter(static_cast<double>(s.relay->toDaemon - sent - settleSent),
                           benchmark::Counter::kAvgIterations);
    state.counters["bytes_received"] =
        benchmark::Counter(static_cast<double>(s.relay->toClient - received - settleReceived),
                           benchmark::Counter::kAvgIterations);
    state.counters["rows_drawn"] = benchmark::Counter(drawn, benchmark::Counter::kAvgIterations);
    state.counters["view_rows_written"] = benchmark::Counter(
        static_cast<double>(s.output->viewRows - written), benchmark::Counter::kAvgIterations);
}
BENCHMARK(IdleTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
