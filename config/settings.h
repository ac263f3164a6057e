// The program's settings: which skin, where frames go, which input devices,
// how to treat the daemon. Each setting can come from the settings file
// ($XDG_CONFIG_HOME/brelko/brelko.conf), an environment variable or a
// command-line option; an option wins over the environment, the environment
// over the file, the file over the built-in default.
//
//   SettingsResult r = loadSettings(argc, argv, std::getenv, settingsFilePath(std::getenv));
//   if (r.exitStatus >= 0) return r.exitStatus;   // --help, --version or a usage error
//   use(r.settings);
//
// Problems in the file or the environment print one line each on standard
// error and leave that setting as it was; a bad option is a usage error.
#pragma once

#include <string>
#include <vector>

struct Settings {
    std::string skin = "winamp";          // a name under res/ or the skins folder, or a path
    std::string display = "framebuffer";  // or "window", or "null" (no picture, no input devices)
    std::string framebuffer;              // the device or file; empty: $FRAMEBUFFER or /dev/fb0
    std::string fbFormat;                 // a pixel format name; empty: the device's own
    int fbRotate = 0;                     // 0, 90, 180 or 270 degrees
    int fbScale = 1;                      // integer scale on a larger screen
    int fbWidth = 0, fbHeight = 0;        // a framebuffer file's screen; 0: the frame's size
    std::string input;                    // input devices, comma-separated; empty: detect
    std::string touchCalibration;         // "xmin xmax ymin ymax [swap]"
    int windowScale = 2;                  // integer scale of the desktop window
    bool waitForDaemon = false;           // at start, wait for the daemon instead of ending
    int daemonTimeout = 5;                // seconds a request may wait for its answer
    std::string daemonPath;               // the daemon's address; empty: the client configuration's
    std::string events;                   // the event socket; empty: in XDG_RUNTIME_DIR
    bool startEvents = true;              // the start notification and focus-in at the first run
    std::string playlistFont;             // the playlist's font file; empty: DejaVu Sans
    std::string visualization = "analyser";  // or "oscilloscope" or "off"; a tap switches it
    bool check = false;                      // print what a run would use and why, then end
};

// Where a setting in force came from, for the self-check's report.
struct SettingOrigin {
    std::string key;    // the settings file's name for it
    std::string value;  // as given; empty for a flag option
    std::string from;   // "PATH:LINE", "variable NAME" or "option --NAME"
};

struct SettingsResult {
    Settings settings;
    int exitStatus = -1;  // -1: run; otherwise end the program with this status
    // The settings given anywhere, in the order they were first given, each
    // with the place that won.
    std::vector<SettingOrigin> origins;
};

// Looks up an environment variable: null when it is not set.
using EnvironmentLookup = const char* (*)(const char* name);

// The settings file's path for this user (XDG_CONFIG_HOME, else HOME/.config).
std::string settingsFilePath(EnvironmentLookup environment);

// Reads the file (a missing file is no problem), then the environment, then
// argv. --help and --version print on standard output, problems on standard
// error (through the log sink).
SettingsResult loadSettings(int argc, char** argv, EnvironmentLookup environment,
                            const std::string& filePath);

// Remembers one setting in the settings file: the line that sets `key` gets
// `value`, or a line "key = value" is added; the file and its folder are made
// when missing, every other line is kept. Empty on success, else why not.
std::string storeSetting(const std::string& filePath, const std::string& key,
                         const std::string& value);
