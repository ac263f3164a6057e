// The refresh thread in process, with ticks that record themselves: the
// cadence of the slower work, tick numbering per start, one thread however
// often it is started, and stop() both waking a waiting thread and waiting
// for a tick in progress. Nothing here measures time; a stop that failed to
// wake the thread would hang the test until its timeout.
#include "app/refreshthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

TEST(RefreshThread, SlowerWorkRunsOnTheThirdTickAndThenEvery11thOr6th) {
    const std::set<unsigned long> trackTicks = {3, 14, 25, 36};
    const std::set<unsigned long> titleTicks = {3, 9, 15, 21, 27, 33, 39};
    for (unsigned long tick = 1; tick <= 40; ++tick) {
        EXPECT_EQ(RefreshThread::fetchesTrack(tick), trackTicks.count(tick) == 1) << tick;
        EXPECT_EQ(RefreshThread::drawsTitle(tick), titleTicks.count(tick) == 1) << tick;
    }
}

// Ticks as they come: their numbers and threads, with a wait for a count.
class Ticks {
public:
    void record(unsigned long tick) {
        std::lock_guard<std::mutex> hold(lock);
        numbers.push_back(tick);
        threads.insert(std::this_thread::get_id());
        arrived.notify_all();
    }
    void waitFor(std::size_t count) {
        std::unique_lock<std::mutex> hold(lock);
        arrived.wait(hold, [&] { return numbers.size() >= count; });
    }
    std::vector<unsigned long> seen() {
        std::lock_guard<std::mutex> hold(lock);
        return numbers;
    }
    std::size_t threadCount() {
        std::lock_guard<std::mutex> hold(lock);
        return threads.size();
    }

private:
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<unsigned long> numbers;
    std::set<std::thread::id> threads;
};

TEST(RefreshThread, TicksCountFromOneAtEveryStartOnOneThread) {
    Ticks ticks;
    RefreshThread thread([&](unsigned long tick) { ticks.record(tick); }, milliseconds(0));
    EXPECT_FALSE(thread.isRunning());
    ASSERT_EQ(thread.start(), 0);
    EXPECT_EQ(thread.start(), 0);  // already running: no second thread
    EXPECT_TRUE(thread.isRunning());
    ticks.waitFor(20);
    thread.stop();
    EXPECT_FALSE(thread.isRunning());
    std::vector<unsigned long> first = ticks.seen();
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], i + 1);
    EXPECT_EQ(ticks.threadCount(), 1u);

    ASSERT_EQ(thread.start(), 0);
    ticks.waitFor(first.size() + 1);
    thread.stop();
    EXPECT_EQ(ticks.seen()[first.size()], 1u);
}

TEST(RefreshThread, StopWakesAThreadWaitingOutItsPeriod) {
    std::atomic<int> ran{0};
    RefreshThread thread([&](unsigned long) { ran++; }, hours(24));
    thread.stop();  // never started: returns at once
    for (int round = 0; round < 50; ++round) {
        ASSERT_EQ(thread.start(), 0);
        EXPECT_TRUE(thread.isRunning());
        thread.stop();
        EXPECT_FALSE(thread.isRunning());
    }
    EXPECT_EQ(ran, 0);
}

TEST(RefreshThread, StopDuringATickReturnsOnceItHasEnded) {
    std::atomic<int> begun{0}, ended{0};
    std::mutex lock;
    std::condition_variable started;
    RefreshThread thread(
        [&](unsigned long) {
            {
                std::lock_guard<std::mutex> hold(lock);
                begun++;
            }
            started.notify_all();
            for (int i = 0; i < 100; ++i) std::this_thread::yield();
            ended++;
        },
        milliseconds(0));
    for (int round = 1; round <= 50; ++round) {
        const int before = begun;
        ASSERT_EQ(thread.start(), 0);
        {
            std::unique_lock<std::mutex> hold(lock);
            started.wait(hold, [&] { return begun > before; });
        }
        thread.stop();
        EXPECT_EQ(ended, begun) << "round " << round;
    }
}

}  // namespace
