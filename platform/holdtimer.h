// The event loop's hold timer: armed when a finger lands, it delivers one
// TouchHeld event once the hold time has passed, so that what a long press
// opens shows while the finger is still down. Whoever follows touches
// decides whether the finger is still resting where it landed.
//
//   auto timer = std::make_unique<HoldTimer>();
//   HoldTimer* hold = timer.get();
//   app.addSource(std::move(timer));          // the loop owns it
//   hold->arm(600);                           // on a touch down (event-loop thread)
//   ...the loop delivers UserEvent::TouchHeld when 600 ms have passed...
//
// Event-loop thread only. Arming again restarts it; disarm() forgets it.
#pragma once

#include <chrono>
#include <vector>

#include "platform/inputsource.h"

class HoldTimer : public InputSource {
public:
    using Clock = std::chrono::steady_clock;

    void arm(int milliseconds) {
        due = Clock::now() + std::chrono::milliseconds(milliseconds);
        armed = true;
    }
    void disarm() { armed = false; }
    bool isArmed() const { return armed; }

    void pollDescriptors(std::vector<pollfd>&) override {}
    int timeoutMs() const override {
        if (!armed) return -1;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
        // Rounded up, so the loop does not wake just before the time and spin.
        return left <= 0 ? 0 : static_cast<int>(left) + 1;
    }
    void read(const std::vector<pollfd>&, EventQueue& queue) override {
        if (!armed || Clock::now() < due) return;
        armed = false;
        queue.push(Command::deliver(UserEvent::of(UserEvent::TouchHeld)));
    }

private:
    bool armed = false;
    Clock::time_point due{};
};
