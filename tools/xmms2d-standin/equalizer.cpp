// The stand-in's effect chain and equalizer rules (see equalizer.h).
#include "tools/xmms2d-standin/equalizer.h"

#include <cstdio>
#include <cstdlib>

namespace {

const char kSlotPrefix[] = "effect.order.";
const char kPrefix[] = "equalizer.";
// Ten legacy keys, legacy0 to legacy9, against 31 gain keys, gain00 to gain30; bandOf and
// activeGain treat the two sets separately.
const int kLegacyBands = 10;
const int kMaxBands = 31;
// Gains beyond plus or minus 20 are clamped by effectWrite and refused by effectFault.
const double kGainLimit = 20;

std::string legacyKey(int band) { return "equalizer.legacy" + std::to_string(band); }

// The band is zero-padded to two digits, so band 3 gives "equalizer.gain03" and band 30 gives
// "equalizer.gain30".
std::string gainKey(int band) {
    char name[32];
    std::snprintf(name, sizeof name, "equalizer.gain%02d", band);
    return name;
}

// A text shorter than the prefix compares unequal, so it never matches.
bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// These are the only layouts accepted; equalizerTrack turns any other count into 10.
bool validBandCount(int count) { return count == 10 || count == 15 || count == 25 || count == 31; }

// The slot number of an "effect.order.N" key, or -1.
int slotOf(const std::string& key) {
    if (!startsWith(key, kSlotPrefix)) return -1;
    const std::string digits = key.substr(std::char_traits<char>::length(kSlotPrefix));
    // Only digits may follow the prefix: "effect.order.07" gives 7, while "effect.order." and
    // "effect.order.1a" give -1.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::atoi(digits.c_str());
}

// The band a "legacyN" (legacy) or "gainNN" key sets, or -1.
int bandOf(const std::string& key, bool& legacy) {
    // Candidate keys are built and compared one band at a time; "equalizer.gain12" matches at band
    // 12 with legacy set false.
    for (int band = 0; band < kMaxBands; ++band) {
        if (band < kLegacyBands && key == legacyKey(band)) {
            legacy = true;
            return band;
        }
        if (key == gainKey(band)) {
            legacy = false;
            return band;
        }
    }
    return -1;
}

// Whether the key is a gain the playing equalizer reads (the preamp always is).
bool activeGain(const std::string& key, const EqualizerTrack& track) {
    if (key == "equalizer.preamp") return true;
    bool legacy = false;
    const int band = bandOf(key, legacy);
    if (band < 0) return false;
    // A legacy layout reads only legacyN keys; otherwise it reads only gains below the band count,
    // so with 15 bands gain14 is active and gain15 is not.
    return legacy ? track.legacy : !track.legacy && band < track.bands;
}

// A plain decimal: an optional minus, digits, optionally a point and more digits.
bool plainDecimal(const std::string& text) {
    // "-1.5" and "20" pass, while "1.", ".5", "+1", "1e1" and "" fail.
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        size_t decimals = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++decimals;
        if (decimals == 0) return false;
    }
    return digits > 0 && i == text.size();
}

bool holdsEqualizer(const ConfigValues& config) {
    // Slots are scanned from 0 up to the first missing key, so an equalizer named in a slot after
    // a gap is not found.
    for (int slot = 0;; ++slot) {
        auto found = config.find(kSlotPrefix + std::to_string(slot));
        if (found == config.end()) return false;
        if (found->second == "equalizer") return true;
    }
}

// An absent key reads as empty text, the same as a key set to "".
std::string lookup(const ConfigValues& config, const std::string& key) {
    auto found = config.find(key);
    return found == config.end() ? std::string() : found->second;
}

}  // namespace

void addEffectKeys(ConfigValues& config) {
    config[std::string(kSlotPrefix) + "0"] = "";
    config["equalizer.use_legacy"] = "1";
    config["equalizer.bands"] = "15";
    config["equalizer.preamp"] = "0.0";
    config["equalizer.extra_filtering"] = "0";
    config["equalizer.priority.audio/pcm"] = "50";
    for (int band = 0; band < kLegacyBands; ++band) config[legacyKey(band)] = "0.0";
    for (int band = 0; band < kMaxBands; ++band) config[gainKey(band)] = "0.0";
}

EqualizerTrack equalizerTrack(const ConfigValues& config) {
    EqualizerTrack track;
    track.inChain = holdsEqualizer(config);
    // A missing or empty use_legacy reads as 0 through atoi, so the layout is not legacy.
    track.legacy = std::atoi(lookup(config, "equalizer.use_legacy").c_str()) != 0;
    const int bands = std::atoi(lookup(config, "equalizer.bands").c_str());
    // A legacy layout forces 10 bands; otherwise a stored "20" or a missing count also yields 10.
    track.bands = track.legacy ? kLegacyBands : validBandCount(bands) ? bands : 10;
    return track;
}

bool isEffectKey(const std::string& key) { return slotOf(key) >= 0 || startsWith(key, kPrefix); }

std::vector<ConfigWrite> effectWrite(const ConfigValues& config, const std::string& key,
                                     const std::string& value, const EqualizerTrack* playing) {
    const std::string old = lookup(config, key);
    // Writing the value already stored produces no writes at all, not even slot registrations.
    if (old == value) return {};
    std::vector<ConfigWrite> writes;

    // Naming an effect registers its switch and the next, empty slot, each only if absent.
    const int slot = slotOf(key);
    // Clearing a slot with an empty value registers nothing.
    if (slot >= 0 && !value.empty()) {
        const std::string enabled = value + ".enabled";
        const std::string next = kSlotPrefix + std::to_string(slot + 1);
        if (!config.count(enabled)) writes.push_back({enabled, "1"});
        if (!config.count(next)) writes.push_back({next, ""});
    }

    // The clamping and band-reset rules below apply only while a track plays with the equalizer in
    // its chain.
    const bool through = playing && playing->inChain;
    if (through && activeGain(key, *playing)) {
        // The playing filter clamps; its rewrite is heard twice and the value sent never.
        const double gain = std::atof(value.c_str());
        // For example, "35" on an active band yields two writes of "20", which differ only in
        // their third field, and the original value is never written.
        if (gain > kGainLimit || gain < -kGainLimit) {
            const std::string clamped = gain > 0 ? "20" : "-20";
            writes.push_back({key, clamped, true, true});
            writes.push_back({key, clamped, false, true});
            return writes;
        }
    }
    if (through && key == "equalizer.bands") {
        // Every gainNN is reset at once; an invalid count is put back, twice.
        for (int band = 0; band < kMaxBands; ++band)
            if (lookup(config, gainKey(band)) != "0.0") writes.push_back({gainKey(band), "0.0"});
        if (validBandCount(std::atoi(value.c_str()))) {
            writes.push_back({key, value});
        } else {
            writes.push_back({key, old, false, true});
            writes.push_back({key, old, false, true});
        }
        return writes;
    }
    writes.push_back({key, value});
    return writes;
}

std::string effectFault(const ConfigValues& config, const std::string& key,
                        const std::string& value, bool playing) {
    // For example, `equalizer.bands "12"`; every fault text begins with this.
    const std::string quoted = key + " \"" + value + "\"";
    const int slot = slotOf(key);
    if (slot >= 0) {
        // In a slot only naming the equalizer is checked; any other effect name passes.
        if (value != "equalizer") return "";
        if (holdsEqualizer(config)) return quoted + ": the chain already holds the equalizer";
        if (!lookup(config, key).empty()) return quoted + ": the slot is not empty";
        return "";
    }
    if (!startsWith(key, kPrefix)) return "";
    const std::string name = key.substr(std::char_traits<char>::length(kPrefix));
    if (name == "enabled" || name == "use_legacy" || name == "extra_filtering") {
        if (value != "0" && value != "1") return quoted + ": a switch is \"0\" or \"1\"";
    } else if (name == "bands") {
        // Both tests are needed: atoi reads "15abc" as 15, but plainDecimal refuses it.
        if (!validBandCount(std::atoi(value.c_str())) || !plainDecimal(value))
            return quoted + ": the band count is 10, 15, 25 or 31";
    } else if (name == "preamp" || startsWith(name, "legacy") || startsWith(name, "gain")) {
        // plainDecimal runs before atof, so a form such as "1e1", which atof would read as 10, is
        // refused.
        if (!plainDecimal(value) || std::atof(value.c_str()) > kGainLimit ||
            std::atof(value.c_str()) < -kGainLimit)
            return quoted + ": a gain is a plain decimal from -20 to 20";
        bool legacy = false;
        if (bandOf(key, legacy) >= 0) {
            // The band is checked against the layout stored in config, not against the playing
            // track.
            const EqualizerTrack layout = equalizerTrack(config);
            if (!activeGain(key, layout)) return quoted + ": a band of the layout not in use";
        }
    }
    // A valid use_legacy or bands value still fails here while playing.
    if (playing && (name == "use_legacy" || name == "bands"))
        return quoted + ": the band layout changes only while stopped";
    return "";
}
