// Equalizer presets: a few built-in curves and the user's own, saved ("save as")
// in a file of our settings folder, one preset per line:
//
//   # name = preamp, then the ten bands from 60 Hz to 16 kHz, in the daemon's units
//   SAVED 1 = 4.0 8.0 6.4 0.0 -2.4 0.0 0.0 3.2 4.8 4.8 4.8
//
//   std::vector<EqPreset> all = builtinPresets();
//   std::vector<EqPreset> mine = parsePresets(text);          // unreadable lines skipped
//   EqPreset saved = newPreset(mine, gains);                  // "SAVED n", n unused
//   std::string error = savePresets(presetsFilePath(settingsFile), mine);
//
// Gains are clamped to the daemon's range when read; names are upper case (the
// skin's text glyphs) and at most 16 characters.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "player/equalizer.h"

struct EqPreset {
    std::string name;
    std::array<double, equalizer::kSliders> gains{};  // the preamp first
    bool operator==(const EqPreset& o) const { return name == o.name && gains == o.gains; }
};

const std::vector<EqPreset>& builtinPresets();
std::vector<EqPreset> parsePresets(const std::string& text);
std::string formatPresets(const std::vector<EqPreset>& presets);
// A preset of `gains` under the first name "SAVED n" that `existing` does not use.
EqPreset newPreset(const std::vector<EqPreset>& existing,
                   const std::array<double, equalizer::kSliders>& gains);
// The presets file next to the settings file at `settingsFile`.
std::string presetsFilePath(const std::string& settingsFile);
// Reads the user's presets (none when the file is missing).
std::vector<EqPreset> loadPresets(const std::string& path);
// Writes them, creating the folder; empty on success, else why not.
std::string savePresets(const std::string& path, const std::vector<EqPreset>& presets);
