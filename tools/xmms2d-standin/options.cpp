// Command line parsing of xmms2d-standin (see options.h).
#include "tools/xmms2d-standin/options.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "tools/xmms2d-standin/requests.h"

// Base-10 only, with the whole text consumed; "12x" fails at its "x", out-of-range text fails
// through errno, and the empty test is needed because strtoll on "" would end at once and yield 0
// as if valid.
bool parseInteger(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

const char* const kUsage =
    "Usage: xmms2d-standin [options]\n"
    "A stand-in for the XMMS2 daemon that speaks its IPC protocol (version 24).\n"
    "  -i, --ipc-socket URL       listen on URL (unix:///path or tcp://127.0.0.1:port;\n"
    "                             several separated by ';'); default unix:///tmp/xmms-ipc-<login>\n"
    "      --library FILE         media library and playlists (INI file)\n"
    "      --generate N           add N invented entries to the active playlist (1 to 1000000)\n"
    "      --volume-channels LIST the output's channels, NAME[=VOLUME],...; default left,right\n"
    "      --no-volume            an output without volume control\n"
    "      --repeat-all           start with playlist.repeat_all at 1: jumps and track ends wrap\n"
    "      --log FILE             log one line per request received\n"
    "      --log-frames           also log every frame received and sent, in hex\n"
    "      --delay REQUEST=MS     answer REQUEST (a log name, e.g. radd) MS milliseconds late\n"
    "      --hang-up REQUEST      close the connection instead of answering REQUEST\n"
    "      --mute                 accept and log requests but never answer (a hung daemon)\n"
    "      --any-effect-values    accept equalizer values our client must never send\n"
    "  -h, --help                 show this help\n";

// Always returns at least one part, and empty parts are kept: "a;;b;" gives "a", "", "b", "", and
// "" gives a single empty string.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

namespace {

// Replaces the default channels entirely; a bare NAME gets volume 50. "left=" fails on its empty
// number, "=30" on its empty name, and an empty list on its one empty item.
bool parseChannels(const std::string& list, std::vector<VolumeChannel>& channels,
                   std::string& error) {
    channels.clear();
    for (const std::string& item : split(list, ',')) {
        size_t equals = item.find('=');
        VolumeChannel channel;
        channel.name = item.substr(0, equals);
        channel.volume = 50;
        if (channel.name.empty() ||
            (equals != std::string::npos &&
             !parseInteger(item.substr(equals + 1), 0, 100, channel.volume))) {
            error =
                "--volume-channels: expected NAME or NAME=VOLUME (0 to 100), got \"" + item + "\"";
            return false;
        }
        channels.push_back(channel);
    }
    return true;
}

// Empty when the current user has no password entry, which parseOptions reports as an error.
std::string defaultIpcUrl() {
    const passwd* user = getpwuid(getuid());
    return user ? std::string("unix:///tmp/xmms-ipc-") + user->pw_name : std::string();
}

}  // namespace

ParseResult parseOptions(int argc, char** argv, Options& options, std::string& error) {
    // The defaults are set first so that --volume-channels can replace them.
    options.settings.channels = {{"left", 50}, {"right", 50}};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        // Only long options may carry "=VALUE"; "-i=x" is not split and ends up as an unknown
        // option.
        if (arg.compare(0, 2, "--") == 0 && arg.find('=') != std::string::npos) {
            value = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
            inlineValue = true;
        }
        auto takeValue = [&]() {
            if (inlineValue) return true;
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };

        // Options before -h have already been applied or rejected, so an earlier error wins over
        // help.
        if (arg == "-h" || arg == "--help") return ParseResult::Help;
        if (arg == "--no-volume" || arg == "--repeat-all" || arg == "--log-frames" ||
            arg == "--mute" || arg == "--any-effect-values") {
            // Flags reject an inline value such as "--mute=1".
            if (inlineValue) {
                error = arg + " takes no value";
                return ParseResult::Error;
            }
            if (arg == "--no-volume") options.settings.hasVolume = false;
            if (arg == "--repeat-all") options.settings.repeatAll = true;
            if (arg == "--log-frames") options.logFrames = true;
            if (arg == "--mute") options.mute = true;
            if (arg == "--any-effect-values") options.settings.effectChecks = false;
            continue;
        }
        if (arg != "-i" && arg != "--ipc-socket" && arg != "--library" && arg != "--generate" &&
            arg != "--log" && arg != "--volume-channels" && arg != "--delay" &&
            arg != "--hang-up") {
            error = "unknown option " + arg;
            return ParseResult::Error;
        }
        // The next word is taken even when it starts with "-", so "--log -i" makes "-i" the log
        // path.
        if (!takeValue()) return ParseResult::Error;

        if (arg == "-i" || arg == "--ipc-socket") {
            // Each -i adds to the list, and empty pieces are dropped, so "a;;b" gives two URLs and
            // ";" alone leaves the default in use.
            for (const std::string& url : split(value, ';'))
                if (!url.empty()) options.ipcUrls.push_back(url);
        } else if (arg == "--library") {
            // Repeated --library, --log or --generate keep the last value.
            options.libraryPath = value;
        } else if (arg == "--generate") {
            if (!parseInteger(value, 1, 1000000, options.generate)) {
                error = "--generate: expected a count from 1 to 1000000, got \"" + value + "\"";
                return ParseResult::Error;
            }
        } else if (arg == "--log") {
            options.logPath = value;
        } else if (arg == "--volume-channels") {
            if (!parseChannels(value, options.settings.channels, error)) return ParseResult::Error;
        } else {
            // Handles --hang-up and --delay. --hang-up keeps only the part before any "=", so
            // "radd=5" hangs up on radd.
            size_t equals = value.find('=');
            std::string request = value.substr(0, equals);
            int64_t ms = 0;
            if (!isRequestName(request)) {
                error = arg + ": unknown request name \"" + request + "\"";
                return ParseResult::Error;
            }
            if (arg == "--hang-up") {
                options.hangUps.insert(request);
            } else if (equals == std::string::npos ||
                       !parseInteger(value.substr(equals + 1), 0, 600000, ms)) {
                error = "--delay: expected REQUEST=MS (0 to 600000), got \"" + value + "\"";
                return ParseResult::Error;
            } else {
                // A later --delay for the same request overrides the earlier one.
                options.delays[request] = ms;
            }
        }
    }
    // The per-user default is used only when no -i gave a usable URL.
    if (options.ipcUrls.empty()) {
        std::string url = defaultIpcUrl();
        if (url.empty()) {
            error = "no -i given and the current user has no password entry for the default path";
            return ParseResult::Error;
        }
        options.ipcUrls.push_back(url);
    }
    return ParseResult::Run;
}
