// The equalizer's values, keys and write throttle (see equalizer.h).
#include "player/equalizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace equalizer {

namespace {

// Key of slider 0. Slider 1 and up use kLegacyPrefix plus slider - 1, so slider 5 is
// "equalizer.legacy4".
const char kPreampKey[] = "equalizer.preamp";
const char kLegacyPrefix[] = "equalizer.legacy";
const char kSwitchKey[] = "equalizer.enabled";
const char kSlotPrefix[] = "effect.order.";

}  // namespace

std::string sliderKey(int slider) {
    // Any negative slider is also given the preamp key.
    if (slider <= 0) return kPreampKey;
    return kLegacyPrefix + std::to_string(slider - 1);
}

// Compares against each slider's key in turn. "equalizer.legacy9" gives 10; any other key,
// "equalizer.legacy10" among them, gives -1.
int sliderOfKey(const std::string& key) {
    for (int slider = 0; slider < kSliders; ++slider)
        if (key == sliderKey(slider)) return slider;
    return -1;
}

double gainFromText(const char* text) {
    // The daemon reads gains with atof: the leading number counts, a word is 0.
    const double gain = std::atof(text);
    // atof can return infinity or NaN for such words; these become 0 instead of being clamped to
    // an edge.
    if (!std::isfinite(gain)) return 0;
    return std::clamp(gain, -kLimit, kLimit);
}

std::string gainText(double gain) {
    if (!std::isfinite(gain)) gain = 0;
    // Tenths, so that a value sent and read back is the same number.
    long tenths = std::lround(std::clamp(gain, -kLimit, kLimit) * 10);
    char text[48];
    std::snprintf(text, sizeof text, "%s%ld.%ld", tenths < 0 ? "-" : "", std::labs(tenths) / 10,
                  std::labs(tenths) % 10);
    return text;
}

}  // namespace equalizer

bool EqualizerValues::inChain() const {
    // Only a slot exactly equal to "equalizer" counts.
    return std::find(chain.begin(), chain.end(), "equalizer") != chain.end();
}

// Keys are tried as slider keys first, then the switch, then "effect.order.N". For N, the chain
// grows to N + 1 entries, with empty strings in slots not yet seen. "effect.order.2" on an empty
// chain leaves size 3, with only [2] set.
bool applyEqualizerChange(EqualizerValues& values, const std::string& key, const char* value) {
    const int slider = equalizer::sliderOfKey(key);
    if (slider >= 0) {
        values.gains[slider] = equalizer::gainFromText(value);
        return true;
    }
    if (key == equalizer::kSwitchKey) {
        values.hasSwitch = true;
        // atoi gives 0 for "0" and for text without a leading number, both of which mean off.
        values.enabled = std::atoi(value) != 0;
        return true;
    }
    const size_t prefix = sizeof equalizer::kSlotPrefix - 1;
    if (key.compare(0, prefix, equalizer::kSlotPrefix) != 0) return false;
    const std::string digits = key.substr(prefix);
    // At most three digits, so stoul cannot overflow and the chain stays under 1000 slots.
    if (digits.empty() || digits.size() > 3 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const size_t slot = std::stoul(digits);
    if (values.chain.size() <= slot) values.chain.resize(slot + 1);
    values.chain[slot] = value;
    return true;
}

// A slider's first offer is always sent, and after that one per gap. An early offer stores its
// gain and waits. A later offer that is on time clears the wait, since its own newer value goes
// out. With a 100 ms gap: sent at 0, offers at 40 and 70 wait with 70's gain, and due(100) returns
// it.
bool WriteThrottle::offer(int slider, double gain, Clock::time_point now) {
    if (slider < 0 || slider >= equalizer::kSliders) return false;
    Slot& slot = slots[slider];
    if (!slot.sent || now - slot.lastSent >= gap) {
        slot.sent = true;
        slot.lastSent = now;
        slot.waiting = false;
        return true;
    }
    slot.waiting = true;
    slot.gain = gain;
    return false;
}

std::vector<std::pair<int, double>> WriteThrottle::due(Clock::time_point now) {
    std::vector<std::pair<int, double>> out;
    for (int slider = 0; slider < equalizer::kSliders; ++slider) {
        Slot& slot = slots[slider];
        if (!slot.waiting || now - slot.lastSent < gap) continue;
        slot.waiting = false;
        // Counting the waiting value as sent restarts that slider's gap, so the next offer within
        // 100 ms waits again.
        slot.lastSent = now;
        out.emplace_back(slider, slot.gain);
    }
    return out;
}

// True while any slider holds a gain that due() has not yet returned.
bool WriteThrottle::waiting() const {
    return std::any_of(slots.begin(), slots.end(), [](const Slot& s) { return s.waiting; });
}
