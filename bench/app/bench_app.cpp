// bench_app: the platform's event path (one event sent over the event socket,
// delivered through the filter and answered, as phonectl and the tests use
// it), and the refresh thread: a start and stop while it waits, and its 100 ms
// period while signals keep arriving.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "app/refreshthread.h"
#include "phone/phone.h"

namespace {

class Counting : public ZApplication {
public:
    Counting(int& argc, char** argv, const ApplicationOptions& options)
        : ZApplication(argc, argv, QApplication::GuiClient, options) {}
    bool filterEvent(const UserEvent& event) override {
        delivered++;
        return ZApplication::filterEvent(event);
    }
    long delivered = 0;
};

// Sends `line` and waits for its reply; false when none came.
bool roundTrip(int fd, const std::string& line) {
    if (write(fd, line.data(), line.size()) != ssize_t(line.size())) return false;
    char reply[64];
    pollfd wait = {fd, POLLIN, 0};
    return poll(&wait, 1, 10000) == 1 && read(fd, reply, sizeof reply) > 0;
}

void BM_EventRoundTrip(benchmark::State& state) {
    char dir[] = "/tmp/bench-app-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    std::string path = std::string(dir) + "/events";
    ApplicationOptions options;
    options.eventSocket = path;
    options.startEvents = false;
    int argc = 1;
    char name[] = "bench_app";
    char* argv[] = {name, nullptr};
    Counting app(argc, argv, options);

    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    std::thread loop([&app] { app.exec(); });

    for (auto _ : state) {
        if (!roundTrip(fd, "mouse 120 160 1\n")) {
            state.SkipWithError("no reply");
            break;
        }
    }
    roundTrip(fd, "quit\n");
    loop.join();
    close(fd);
    state.counters["delivered"] = static_cast<double>(app.delivered);
    rmdir(dir);
}
BENCHMARK(BM_EventRoundTrip)->UseRealTime();

extern "C" void ignoreSignal(int) {}

// Real time from one tick to the next stays 100 ms although a signal arrives
// every 5 ms (at whichever thread the kernel picks, the waiting one included).
void BM_TickPeriodUnderSignals(benchmark::State& state) {
    struct sigaction action = {};
    action.sa_handler = ignoreSignal;  // no SA_RESTART: interrupted waits return early
    sigaction(SIGUSR1, &action, nullptr);
    std::mutex lock;
    std::condition_variable ticked;
    unsigned long last = 0;
    RefreshThread thread([&](unsigned long tick) {
        std::lock_guard<std::mutex> hold(lock);
        last = tick;
        ticked.notify_one();
    });
    std::atomic<bool> done{false};
    std::atomic<long> sent{0};
    std::thread interrupter([&] {
        while (!done) {
            kill(getpid(), SIGUSR1);
            sent++;
            usleep(5000);
        }
    });
    thread.start();
    {
        std::unique_lock<std::mutex> hold(lock);
        ticked.wait(hold, [&] { return last >= 1; });
    }
    for (auto _ : state) {
        std::unique_lock<std::mutex> hold(lock);
        const unsigned long seen = last;
        ticked.wait(hold, [&] { return last > seen; });
    }
    thread.stop();
    done = true;
    interrupter.join();
    state.counters["signals"] = static_cast<double>(sent);
    signal(SIGUSR1, SIG_DFL);
}
BENCHMARK(BM_TickPeriodUnderSignals)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A start and an at once stop: the stop wakes a thread waiting out its 100 ms
// period, so a round costs creating and joining the thread, not the period.
void BM_StartAndStopWhileWaiting(benchmark::State& state) {
    RefreshThread thread([](unsigned long) {});
    for (auto _ : state) {
        thread.start();
        thread.stop();
    }
}
BENCHMARK(BM_StartAndStopWhileWaiting)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
