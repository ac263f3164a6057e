// The refresh loop and its start/stop handshake; see refreshthread.h.
#include "app/refreshthread.h"

#include <system_error>
#include <utility>

RefreshThread::RefreshThread(Tick tick, std::chrono::milliseconds period)
    : tick(std::move(tick)), period(period) {}

RefreshThread::~RefreshThread() { stop(); }

int RefreshThread::start() {
    // A start while running returns 0 without a second thread.
    if (running) return 0;
    {
        std::lock_guard<std::mutex> hold(lock);
        // The flag left by an earlier stop() is cleared, or the new loop would end at its first
        // wait.
        stopRequested = false;
    }
    // Set before the thread exists, so isRunning() is already true when run() starts, and reset if
    // creation throws.
    running = true;
    try {
        worker = std::thread(&RefreshThread::run, this);
    } catch (const std::system_error& failure) {
        running = false;
        return failure.code().value();
    }
    return 0;
}

void RefreshThread::stop() {
    {
        std::lock_guard<std::mutex> hold(lock);
        stopRequested = true;
    }
    // The flag is set under the lock before notifying, so a waiting loop cannot miss it; join then
    // waits out a tick already running. With no thread, nothing is joined.
    wake.notify_one();
    if (worker.joinable()) worker.join();
}

void RefreshThread::run() {
    for (unsigned long count = 1;; ++count) {
        {
            std::unique_lock<std::mutex> hold(lock);
            // True when stop() asked, before or during the wait.
            if (wake.wait_for(hold, period, [this] { return stopRequested; })) break;
        }
        tick(count);
    }
    running = false;
}
