// Equalizer presets (see eqpresets.h).
#include "player/eqpresets.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Longest name kept, in bytes. A longer name drops its whole line rather than being cut short.
const size_t kMaxName = 16;

// Strips spaces, tabs and carriage returns from both ends, and gives "" for all-blank text. For "
// A b\r", first is 1 and the last kept character is at 3, so substr(1, 3) gives "A b".
std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

// Built once, on the first call, and returned by reference, so callers may keep the reference for
// the program's life. Each row is a name followed by kSliders gains, the preamp first.
const std::vector<EqPreset>& builtinPresets() {
    // Our own curves: the preamp lifts what the bands take away, as the daemon's
    // flat equalizer is already quieter than none.
    static const std::vector<EqPreset> presets = {
        {"FLAT", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"ROCK", {4, 8, 6.4, 0, -2.4, -4, 0, 3.2, 6.4, 7.2, 7.2}},
        {"POP", {4, -1.6, 3.2, 5.6, 6.4, 4, 0, -1.6, -1.6, -0.8, -0.8}},
        {"CLASSICAL", {4, 0, 0, 0, 0, 0, 0, -4.8, -6.4, -6.4, -8}},
        {"BASS", {2.4, 11.2, 9.6, 6.4, 2.4, 0, -1.6, -2.4, -2.4, -2.4, -2.4}},
        {"TREBLE", {2.4, -2.4, -2.4, -2.4, -1.6, 0, 4, 8, 10.4, 11.2, 11.2}},
        {"VOCAL", {3.2, -3.2, -2.4, 0, 4.8, 6.4, 5.6, 2.4, 0, -1.6, -2.4}},
    };
    return presets;
}

// Skips blank lines, lines starting with '#' after trimming, and lines without '='. The name is
// the trimmed text before the first '=': 1 to kMaxName bytes, then upper-cased. Exactly kSliders
// numbers must follow, each clamped to ±kLimit, so "x = 30 ..." stores 20.
std::vector<EqPreset> parsePresets(const std::string& text) {
    std::vector<EqPreset> presets;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        if (trim(line).empty() || trim(line)[0] == '#' || equals == std::string::npos) continue;
        EqPreset preset;
        preset.name = trim(line.substr(0, equals));
        if (preset.name.empty() || preset.name.size() > kMaxName) continue;
        std::transform(preset.name.begin(), preset.name.end(), preset.name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        std::istringstream values(line.substr(equals + 1));
        size_t count = 0;
        double gain;
        // A token that is not a number stops extraction, so "1 2 x ..." leaves count at 2 and the
        // line is dropped.
        while (count < preset.gains.size() && values >> gain)
            preset.gains[count++] = std::clamp(gain, -equalizer::kLimit, equalizer::kLimit);
        std::string rest;
        // After kSliders numbers have been read, any further token, such as a twelfth number or a
        // word, rejects the line. The extraction succeeds only when something remains.
        if (count != preset.gains.size() || values >> rest) continue;
        // A later line with the same upper-cased name replaces the earlier one, and the preset
        // takes the later line's place at the end.
        presets.erase(std::remove_if(presets.begin(), presets.end(),
                                     [&](const EqPreset& p) { return p.name == preset.name; }),
                      presets.end());
        presets.push_back(preset);
    }
    return presets;
}

// parsePresets reads this text back. The header line starts with '#' and is skipped, and gainText
// writes clamped tenths, so accepted names round-trip with gains rounded to one decimal.
std::string formatPresets(const std::vector<EqPreset>& presets) {
    std::string text =
        "# Equalizer presets: name = preamp, then the ten bands from 60 Hz to 16 kHz\n";
    for (const EqPreset& preset : presets) {
        text += preset.name + " =";
        for (double gain : preset.gains) text += " " + equalizer::gainText(gain);
        text += "\n";
    }
    return text;
}

EqPreset newPreset(const std::vector<EqPreset>& existing,
                   const std::array<double, equalizer::kSliders>& gains) {
    // Tries "SAVED 1", "SAVED 2" and so on, returning the first name not already present. With n
    // existing presets at most n + 1 names are tried, so the loop always ends.
    for (int n = 1;; ++n) {
        const std::string name = "SAVED " + std::to_string(n);
        if (std::none_of(existing.begin(), existing.end(),
                         [&](const EqPreset& p) { return p.name == name; }))
            return {name, gains};
    }
}

std::string presetsFilePath(const std::string& settingsFile) {
    // "dir/settings.ini" gives "dir/eqpresets". A bare file name has an empty parent, so the
    // result is plain "eqpresets", relative to the working directory.
    return std::filesystem::path(settingsFile).parent_path() / "eqpresets";
}

// A file that cannot be opened yields no characters. The text is then empty and the result is no
// presets.
std::vector<EqPreset> loadPresets(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return parsePresets(text.str());
}

// Truncates the file and writes the formatPresets text in full. A directory failure returns that
// error's message. A failed write or close returns errno's text, or EIO's text when errno is zero.
// Success returns "".
std::string savePresets(const std::string& path, const std::vector<EqPreset>& presets) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) return ec.message();
    std::ofstream file(path, std::ios::trunc);
    file << formatPresets(presets);
    file.close();
    if (!file) return std::strerror(errno ? errno : EIO);
    return "";
}
