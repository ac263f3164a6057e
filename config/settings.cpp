// The settings table and the three places a setting comes from; see settings.h.
#include "config/settings.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "config/config.h"
#include "config/log.h"

#ifndef BRELKO_VERSION
// The text that --version prints when the build does not define a version.
#define BRELKO_VERSION "unknown"
#endif

namespace {

// Stores a value given as text; false with `error` set when the text is not
// a valid value (the setting is then left alone).
using Setter = bool (*)(Settings& settings, const std::string& value, std::string& error);

// One row per setting or flag. A null key, environment or option means the setting has no such
// source. A null argument makes the option a flag whose setter ignores the value. Rows without a
// key but with `sets` are option-only flags recorded under another row's key.
struct Entry {
    const char* key;          // in the file
    const char* environment;  // variable name
    const char* option;       // long option, without the dashes
    const char* argument;     // shown in --help; null for a flag
    const char* help;
    Setter set;
    // An option-only flag: the file key of the setting it sets.
    const char* sets = nullptr;
};

// Accepts plain decimal digits only, fully used and within [low, high]. "08" gives 8, while "", "
// 8", "+8" and "8x" are rejected. An overflowing "99999999999999999999" sets errno and is rejected
// too. `result` is written only on success, after the range check, so the narrowing cast cannot
// wrap.
bool toInt(const std::string& text, int low, int high, int& result, std::string& error) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    // Digits only: strtol alone would also take leading blanks and signs.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || *end != '\0' ||
        errno != 0 || value < low || value > high) {
        error = "'" + text + "' is not a whole number from " + std::to_string(low) + " to " +
                std::to_string(high);
        return false;
    }
    result = static_cast<int>(value);
    return true;
}

// Matching is exact and case-sensitive: "Yes" or "TRUE" is an error, not a truth value.
bool toBool(const std::string& text, bool& result, std::string& error) {
    for (const char* yes : {"1", "yes", "true", "on"}) {
        if (text == yes) {
            result = true;
            return true;
        }
    }
    for (const char* no : {"0", "no", "false", "off"}) {
        if (text == no) {
            result = false;
            return true;
        }
    }
    error = "'" + text + "' is not yes or no";
    return false;
}

bool notEmpty(const std::string& text, std::string& error) {
    if (!text.empty()) return true;
    error = "the value is empty";
    return false;
}

// Row order is the order of --help and the order in which environment variables are applied. The
// lookup loops do not stop at a match, so the last matching row wins.
const Entry entries[] = {
    {"skin", "BRELKO_SKIN", "skin", "NAME",
     "skin: a name under res/ or the skins folder, or a directory (default winamp)",
     [](Settings& s, const std::string& v, std::string& e) {
         // The comma expression stores the value and yields true, but only when notEmpty has
         // already passed.
         return notEmpty(v, e) && (s.skin = v, true);
     }},
    {"display", "BRELKO_DISPLAY", "display", "KIND",
     "where frames go: framebuffer (default), window, or null (nowhere; input only from the "
     "event socket)",
     [](Settings& s, const std::string& v, std::string& e) {
         if (v != "framebuffer" && v != "window" && v != "null") {
             e = "'" + v + "' is not framebuffer, window or null";
             return false;
         }
         s.display = v;
         return true;
     }},
    {nullptr, nullptr, "window", nullptr, "the same as --display window",
     [](Settings& s, const std::string&, std::string&) { return s.display = "window", true; },
     "display"},
    {"framebuffer", "FRAMEBUFFER", "framebuffer", "PATH",
     "framebuffer device or file (default /dev/fb0)",
     [](Settings& s, const std::string& v, std::string& e) {
         return notEmpty(v, e) && (s.framebuffer = v, true);
     }},
    {"fb_format", "BRELKO_FB_FORMAT", "fb-format", "NAME",
     "pixel format of a framebuffer file: packed18, rgb565, bgr565, rgb888, bgr888, xrgb8888, "
     "xbgr8888",
     [](Settings& s, const std::string& v, std::string& e) {
         return notEmpty(v, e) && (s.fbFormat = v, true);
     }},
    {"fb_rotate", "BRELKO_FB_ROTATE", "fb-rotate", "DEGREES",
     "turn the picture by 0, 90, 180 or 270 degrees",
     [](Settings& s, const std::string& v, std::string& e) {
         int degrees = 0;
         // toInt bounds the value to 0..270 and the check below keeps multiples of 90: "45" fails
         // here, "180" passes.
         if (!toInt(v, 0, 270, degrees, e)) return false;
         if (degrees % 90 != 0) {
             e = "'" + v + "' is not 0, 90, 180 or 270";
             return false;
         }
         s.fbRotate = degrees;
         return true;
     }},
    {"fb_scale", "BRELKO_FB_SCALE", "fb-scale", "N", "draw the picture N times larger",
     [](Settings& s, const std::string& v, std::string& e) {
         // toInt writes straight into the setting, but only when the text is valid.
         return toInt(v, 1, 16, s.fbScale, e);
     }},
    {"fb_size", "BRELKO_FB_SIZE", "fb-size", "WxH",
     "size of a framebuffer file's screen (default 240x320, 320x240 turned)",
     [](Settings& s, const std::string& v, std::string& e) {
         // "240x320" splits at the first "x" into "240" and "320". "240x320x1" fails because
         // "320x1" is no number. Any failure replaces toInt's message with the format message, and
         // neither dimension changes unless both parse.
         const size_t by = v.find('x');
         int width = 0, height = 0;
         if (by == std::string::npos || !toInt(v.substr(0, by), 1, 16384, width, e) ||
             !toInt(v.substr(by + 1), 1, 16384, height, e)) {
             e = "'" + v + "' is not WIDTHxHEIGHT in pixels";
             return false;
         }
         s.fbWidth = width;
         s.fbHeight = height;
         return true;
     }},
    {"input", "BRELKO_INPUT", "input", "DEVICES",
     "input devices or recordings, comma-separated, or none (default: every touch screen, key "
     "and lid device)",
     [](Settings& s, const std::string& v, std::string& e) {
         return notEmpty(v, e) && (s.input = v, true);
     }},
    {"touch_calibration", "BRELKO_TOUCH_CALIBRATION", "touch-calibration",
     "\"XMIN XMAX YMIN YMAX [swap]\"", "touch screen range in the device's units",
     [](Settings& s, const std::string& v, std::string& e) {
         return notEmpty(v, e) && (s.touchCalibration = v, true);
     }},
    {"window_scale", "BRELKO_WINDOW_SCALE", "window-scale", "N",
     "scale of the desktop window (default 2)",
     [](Settings& s, const std::string& v, std::string& e) {
         return toInt(v, 1, 8, s.windowScale, e);
     }},
    {"wait_for_daemon", "BRELKO_WAIT_FOR_DAEMON", nullptr, "yes|no",
     "at start, wait for the daemon instead of ending",
     [](Settings& s, const std::string& v, std::string& e) {
         // The file and environment row takes yes or no; the --wait-for-daemon flag row below can
         // only turn it on.
         return toBool(v, s.waitForDaemon, e);
     }},
    {nullptr, nullptr, "wait-for-daemon", nullptr,
     "at start, wait for the daemon instead of ending",
     [](Settings& s, const std::string&, std::string&) { return s.waitForDaemon = true, true; },
     "wait_for_daemon"},
    {"daemon_timeout", "BRELKO_DAEMON_TIMEOUT", "daemon-timeout", "SECONDS",
     "how long to wait for the daemon's answer before reconnecting (default 5)",
     [](Settings& s, const std::string& v, std::string& e) {
         return toInt(v, 1, 600, s.daemonTimeout, e);
     }},
    {"daemon_path", "XMMS_PATH", "daemon-path", "ADDRESS",
     "the daemon's address, e.g. unix:///tmp/xmms-ipc-$USER (default: the XMMS2 client "
     "configuration's)",
     [](Settings& s, const std::string& v, std::string& e) {
         return notEmpty(v, e) && (s.daemonPath = v, true);
     }},
    {"events", "BRELKO_EVENTS", "events", "PATH",
     "the socket that takes phone events (default $XDG_RUNTIME_DIR/brelko-events)",
     [](Settings& s, const std::string& v, std::string& e) {
         return notEmpty(v, e) && (s.events = v, true);
     }},
    {"no_start_events", "BRELKO_NO_START_EVENTS", nullptr, "yes|no",
     "leave out the start notification a phone sends a new program",
     [](Settings& s, const std::string& v, std::string& e) {
         // The key is negated: "yes" turns the start events off.
         bool off = false;
         if (!toBool(v, off, e)) return false;
         s.startEvents = !off;
         return true;
     }},
    {nullptr, nullptr, "no-start-events", nullptr,
     "leave out the start notification a phone sends a new program",
     [](Settings& s, const std::string&, std::string&) { return s.startEvents = false, true; },
     "no_start_events"},
    {"playlist_font", "BRELKO_PLAYLIST_FONT", "playlist-font", "PATH",
     "the playlist's font file (default DejaVu Sans)",
     [](Settings& s, const std::string& v, std::string& e) {
         return notEmpty(v, e) && (s.playlistFont = v, true);
     }},
    {"visualization", "BRELKO_VISUALIZATION", "visualization", "MODE",
     "the visualization area: analyser (default), oscilloscope or off; a tap on it switches "
     "and remembers",
     [](Settings& s, const std::string& v, std::string& e) {
         if (v != "analyser" && v != "oscilloscope" && v != "off") {
             e = "'" + v + "' is not analyser, oscilloscope or off";
             return false;
         }
         s.visualization = v;
         return true;
     }},
    {nullptr, nullptr, "check", nullptr,
     "print what the program would use (framebuffer, input devices, skin, settings, daemon) "
     "and why, then end: 0 when it could run, 1 with the first problem last",
     [](Settings& s, const std::string&, std::string&) { return s.check = true, true; }},
};

// Notes that `entry` set the setting from `from`, replacing an earlier place.
void noteOrigin(SettingsResult& result, const Entry& entry, const std::string& value,
                const std::string& from) {
    // Option-only flags are recorded under the key they set, so "--window" and "display = window"
    // share one origin.
    const char* key = entry.key ? entry.key : entry.sets;
    if (!key) return;  // --check is no setting
    SettingOrigin origin{key, value, from};
    // Keeps one origin per key, in first-seen order. Sources are applied file, then environment,
    // then options, so replacing the record names the place that gave the final value.
    for (SettingOrigin& known : result.origins) {
        if (known.key == key) {
            known = origin;
            return;
        }
    }
    result.origins.push_back(origin);
}

// Lists only rows that have an option: the wait_for_daemon and no_start_events key rows have none
// and appear through their flag rows.
void printHelp() {
    logOut(
        "Usage: brelko [OPTION]...\n"
        "A skinned remote control for the XMMS2 music daemon, drawn into a framebuffer "
        "or a window.\n\nOptions:\n");
    for (const Entry& entry : entries) {
        if (!entry.option) continue;
        std::string name = std::string("--") + entry.option;
        if (entry.argument) name += std::string(" ") + entry.argument;
        logOut("  %-36s %s\n", name.c_str(), entry.help);
    }
    logOut("  %-36s %s\n  %-36s %s\n", "--help", "print this help and end", "--version",
           "print the version and end");
    logOut("\nEnvironment variables (an option wins over them):\n");
    for (const Entry& entry : entries)
        if (entry.environment) logOut("  %-26s %s\n", entry.environment, entry.help);
    logOut(
        "\nThe settings file $XDG_CONFIG_HOME/brelko/brelko.conf (default "
        "~/.config/brelko/brelko.conf)\nholds \"key = value\" lines with these keys "
        "(the environment wins over it):\n ");
    for (const Entry& entry : entries)
        if (entry.key) logOut(" %s", entry.key);
    logOut("\n");
}

// A missing or unreadable file quietly leaves the defaults. Each line is split on its own,
// starting from Normal, so values cannot span lines here. A bad line is logged with its number,
// counted from 1, and skipped, leaving the setting as it was.
void readFile(SettingsResult& result, const std::string& path) {
    Settings& settings = result.settings;
    std::ifstream file(path);
    if (!file) return;  // no settings file: the defaults
    std::string line;
    for (int number = 1; std::getline(file, line); number++) {
        std::vector<std::string> fields;
        // getline has already removed the line feed; "\r" is a separator so lines ending in CRLF
        // still split cleanly.
        Config::split_line(fields, line, " =\t\r", '\\', '"', '#', Config::Normal);
        if (!fields.empty() && fields.back()[0] == '#') fields.pop_back();
        if (fields.empty()) continue;
        auto complain = [&](const std::string& what) {
            logErr("brelko: %s:%d: %s; line ignored\n", path.c_str(), number, what.c_str());
        };
        // "=" is a separator, so "key = value", "key=value" and "key value" all give two fields;
        // an unquoted "skin = my skin" gives three and is rejected.
        if (fields.size() != 2) {
            complain("expected 'key = value'");
            continue;
        }
        const Entry* found = nullptr;
        for (const Entry& entry : entries)
            if (entry.key && fields[0] == entry.key) found = &entry;
        std::string error;
        if (!found)
            complain("unknown key '" + fields[0] + "'");
        else if (!found->set(settings, fields[1], error))
            complain(fields[0] + ": " + error);
        else
            noteOrigin(result, *found, fields[1], path + ":" + std::to_string(number));
    }
}

}  // namespace

// XDG_CONFIG_HOME counts only when it is an absolute path. Otherwise HOME is used, and with HOME
// unset the result is "/.config/brelko/brelko.conf".
std::string settingsFilePath(EnvironmentLookup environment) {
    const char* config = environment("XDG_CONFIG_HOME");
    if (config && *config == '/') return std::string(config) + "/brelko/brelko.conf";
    const char* home = environment("HOME");
    return std::string(home ? home : "") + "/.config/brelko/brelko.conf";
}

// Each later source overwrites the earlier one: file, then environment, then command line. Bad
// file lines and variables are only logged, but the first bad argument ends parsing with status 2;
// --help and --version end it with status 0.
SettingsResult loadSettings(int argc, char** argv, EnvironmentLookup environment,
                            const std::string& filePath) {
    SettingsResult result;
    Settings& settings = result.settings;
    readFile(result, filePath);

    for (const Entry& entry : entries) {
        if (!entry.environment) continue;
        const char* value = environment(entry.environment);
        // An empty variable counts as unset, as the program always treated them.
        if (!value || !*value) continue;
        std::string error;
        if (!entry.set(settings, value, error))
            logErr("brelko: %s: %s; ignored\n", entry.environment, error.c_str());
        else
            noteOrigin(result, entry, value, std::string("variable ") + entry.environment);
    }

    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printHelp();
            result.exitStatus = 0;
            return result;
        }
        if (arg == "--version") {
            logOut("brelko %s\n", BRELKO_VERSION);
            result.exitStatus = 0;
            return result;
        }
        // Splits at the first "=", so "--events=a=b" gives the value "a=b". Without "=", an option
        // that takes a value consumes the next argument.
        std::string name = arg, value;
        bool hasValue = false;
        const size_t equals = arg.find('=');
        if (equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasValue = true;
        }
        const Entry* found = nullptr;
        for (const Entry& entry : entries)
            if (entry.option && name == std::string("--") + entry.option) found = &entry;
        // Records status 2 and returns a copy of the result built so far, so each caller of usage
        // returns at once.
        auto usage = [&](const std::string& what) {
            logErr("brelko: %s (try --help)\n", what.c_str());
            result.exitStatus = 2;
            return result;
        };
        if (!found) return usage("unknown option '" + arg + "'");
        // Even an empty "--window=" counts as a value and is refused.
        if (!found->argument && hasValue) return usage("option '" + name + "' takes no value");
        if (found->argument && !hasValue) {
            if (i + 1 >= argc) return usage("option '" + name + "' needs a value");
            // The next argument is taken as it is, even when it begins with "--".
            value = argv[++i];
        }
        std::string error;
        if (!found->set(settings, value, error)) return usage(name + ": " + error);
        noteOrigin(result, *found, value, "option " + name);
    }
    return result;
}

// Rewrites the whole file: every line whose first field is `key` becomes "key = value", other
// lines stay as they were, and the line is appended when none matched. A missing file yields a new
// one-line file. Returns an empty string on success, otherwise a message.
std::string storeSetting(const std::string& filePath, const std::string& key,
                         const std::string& value) {
    std::vector<std::string> lines;
    {
        std::ifstream file(filePath);
        for (std::string line; std::getline(file, line);) lines.push_back(line);
    }
    const std::string wanted = key + " = " + value;
    bool replaced = false;
    for (std::string& line : lines) {
        std::vector<std::string> fields;
        Config::split_line(fields, line, " =\t\r", '\\', '"', '#', Config::Normal);
        // A commented-out "# skin = x" splits into a single "#" field, so it is never replaced.
        if (!fields.empty() && fields[0] == key) {
            line = wanted;
            replaced = true;
        }
    }
    if (!replaced) lines.push_back(wanted);

    // Written whole beside it and renamed over it, so a crash leaves one or the other.
    std::error_code ignored;
    const std::filesystem::path path(filePath);
    // Errors here are ignored; a directory that could not be made shows up as the write failure
    // below.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    const std::string temporary = filePath + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const std::string& line : lines) out << line << '\n';
        // The stream's state after flush also reports a temporary file that could not be opened.
        if (!out.flush()) return "cannot write " + temporary;
    }
    // On failure the temporary file is removed and the original stays untouched.
    if (std::rename(temporary.c_str(), filePath.c_str()) != 0) {
        std::remove(temporary.c_str());
        return "cannot replace " + filePath + ": " + std::strerror(errno);
    }
    return "";
}
