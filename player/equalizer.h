// The daemon's classic ten-band equalizer as our client sees it: its values as
// plain numbers, the configuration keys behind each slider, the text we send for a
// gain (validated and clamped by us, as the daemon checks nothing while stopped), and
// the throttle that keeps a dragged slider to ten writes a second.
//
// Sliders: 0 is the preamp ("equalizer.preamp"), 1 to 10 the legacy bands
// ("equalizer.legacy0" to "legacy9", 60 Hz to 16 kHz). Gains are in the daemon's own
// units, -20 to 20 (not decibels), 0 in the middle.
//
//   EqualizerValues eq;
//   applyEqualizerChange(eq, "equalizer.legacy4", "12.5");   // eq.gains[5] == 12.5
//   gainText(25.0)                                           // "20.0"
//   WriteThrottle throttle;
//   if (throttle.offer(slider, gain, now)) send(slider, gain);
//   for (auto [slider, gain] : throttle.due(now)) send(slider, gain);   // each tick
//
// Plain values and pure functions; WriteThrottle is not locked.
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace equalizer {

constexpr int kBands = 10;
constexpr int kSliders = kBands + 1;  // the preamp first
constexpr double kLimit = 20.0;       // the daemon's range is -kLimit .. kLimit

// The configuration key of a slider, 0..kSliders-1.
std::string sliderKey(int slider);
// The slider a key sets, or -1.
int sliderOfKey(const std::string& key);
// What the daemon makes of a gain's text (the leading number, 0 for none), kept
// within the range as the playing filter would.
double gainFromText(const char* text);
// The text we send for a gain: clamped to the range, one decimal ("-12.5", "0.0").
std::string gainText(double gain);

}  // namespace equalizer

// The equalizer's state in the daemon.
struct EqualizerValues {
    bool known = false;      // read since the connection came up
    bool hasSwitch = false;  // "equalizer.enabled" exists (a chain named it once)
    bool enabled = false;
    std::array<double, equalizer::kSliders> gains{};
    // "effect.order.0", "effect.order.1", ... as far as they exist.
    std::vector<std::string> chain;

    // Some slot of the chain names the equalizer.
    bool inChain() const;
    bool operator==(const EqualizerValues& o) const {
        return known == o.known && hasSwitch == o.hasSwitch && enabled == o.enabled &&
               gains == o.gains && chain == o.chain;
    }
    bool operator!=(const EqualizerValues& o) const { return !(*this == o); }
};

// Takes one configuration value (from a listing or a change broadcast); false when
// the key is none of the equalizer's or the chain's.
bool applyEqualizerChange(EqualizerValues& values, const std::string& key, const char* value);

// At most one write per slider per `gap`; a value offered too early waits, and only
// the latest waiting value of a slider goes out.
class WriteThrottle {
public:
    using Clock = std::chrono::steady_clock;
    explicit WriteThrottle(Clock::duration gap = std::chrono::milliseconds(100)) : gap(gap) {}

    // A slider's new gain at `now`: true when it is to be sent now (counted as sent),
    // false when it waits for due().
    bool offer(int slider, double gain, Clock::time_point now);
    // The waiting gains whose gap has passed at `now`, taken out and counted as sent,
    // in slider order.
    std::vector<std::pair<int, double>> due(Clock::time_point now);
    bool waiting() const;

private:
    struct Slot {
        bool sent = false;
        Clock::time_point lastSent;
        bool waiting = false;
        double gain = 0;
    };
    Clock::duration gap;
    std::array<Slot, equalizer::kSliders> slots;
};
