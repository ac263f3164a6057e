// The refresh thread: from start() to stop() it waits one period (100 ms)
// and then runs one tick, over and over. The program's tick
// (MyApplication::refresh) asks the player for the play time, now and then
// for the track and the status, has the skin redraw its changing parts and
// presents the frame; fetchesTrack() and drawsTitle() give the cadence of
// the slower parts.
//
//   RefreshThread thread([&](unsigned long tick) { ... });
//   thread.start();  // a second start while running does nothing
//   thread.stop();   // wakes a waiting thread at once; during a tick, it
//                    // returns once that tick has ended
//
// Threads: start(), stop() and destruction belong to one controlling thread
// (the event loop); isRunning() may be asked from any thread. The tick runs
// on the refresh thread alone.
#ifndef APP_REFRESHTHREAD_H
#define APP_REFRESHTHREAD_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class RefreshThread {
public:
    // One tick's work; `tick` counts from 1 at every start.
    using Tick = std::function<void(unsigned long tick)>;
    static constexpr std::chrono::milliseconds kPeriod{100};

    explicit RefreshThread(Tick tick, std::chrono::milliseconds period = kPeriod);
    ~RefreshThread();  // stops the thread
    RefreshThread(const RefreshThread&) = delete;
    RefreshThread& operator=(const RefreshThread&) = delete;

    bool isRunning() const { return running; }
    // 0, or the error number of creating the thread.
    int start();
    void stop();

    // The ticks that fetch the track and the status: 3, 14, 25, ... (every
    // 11th from the third), and those that draw the title: 3, 9, 15, ...
    // (every 6th), so the text shows about 300 ms after every start.
    static bool fetchesTrack(unsigned long tick) { return tick >= 3 && (tick - 3) % 11 == 0; }
    static bool drawsTitle(unsigned long tick) { return tick >= 3 && (tick - 3) % 6 == 0; }

private:
    void run();

    const Tick tick;
    const std::chrono::milliseconds period;
    std::atomic<bool> running{false};  // from a successful start until the loop has ended
    std::mutex lock;                   // guards stopRequested
    std::condition_variable wake;      // signalled by stop()
    bool stopRequested = false;
    std::thread worker;
};

#endif
