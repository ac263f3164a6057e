// The daemon's effect chain and equalizer rules as configuration values, for the
// stand-in's state: the keys a fresh daemon has, what one write causes (keys
// registered, values clamped, gains reset) with the broadcasts in the daemon's order,
// and what our client must never send.
//
//   ConfigValues config;
//   addEffectKeys(config);                                   // a fresh daemon's keys
//   EqualizerTrack track = equalizerTrack(config);           // at every track start
//   for (const ConfigWrite& w : effectWrite(config, key, value, playing ? &track : nullptr))
//       ... w.store: set config[w.key]; w.broadcast: report it ...
//   std::string why = effectFault(config, key, value, playing);   // non-empty: a fault
//
// No audio: "playing through the equalizer" is a track that started while some
// effect.order slot named "equalizer", and has not stopped since.
#pragma once

#include <map>
#include <string>
#include <vector>

using ConfigValues = std::map<std::string, std::string>;

// What the equalizer of the current track was built with at its start.
struct EqualizerTrack {
    bool inChain = false;
    bool legacy = true;  // the legacy ten bands, or `bands` gainNN keys
    int bands = 10;
};

// One consequence of a write, in order: a value stored (`store`) and/or sent to the
// config broadcast's subscribers (`broadcast`).
struct ConfigWrite {
    std::string key;
    std::string value;
    bool store = true;
    bool broadcast = true;
};

// Adds the effect chain's first slot and the equalizer's keys with their defaults.
void addEffectKeys(ConfigValues& config);

// The equalizer as a track starting now would have it.
EqualizerTrack equalizerTrack(const ConfigValues& config);

// True for the keys effectWrite has rules for (the chain's slots, the equalizer's keys).
bool isEffectKey(const std::string& key);

// What setting an existing effect key to `value` does. `playing` is the current
// track's equalizer while a track plays or is paused, null while stopped. Empty when
// the value is the one stored.
std::vector<ConfigWrite> effectWrite(const ConfigValues& config, const std::string& key,
                                     const std::string& value, const EqualizerTrack* playing);

// Why a write is a fault of our client (values it must validate itself, keys of the
// layout not in use, layout changes while playing, a second or misplaced
// "equalizer" in the chain); empty when the write is sound.
std::string effectFault(const ConfigValues& config, const std::string& key,
                        const std::string& value, bool playing);
