// Command line of xmms2d-standin.
//
//   xmms2d-standin [-i URL | --ipc-socket URL]... [--library FILE] [--generate N]
//                  [--log FILE] [--volume-channels NAME[=VOLUME],...] [--no-volume]
//                  [--repeat-all] [--log-frames] [--delay REQUEST=MS]... [--hang-up REQUEST]...
//                  [--mute] [--any-effect-values]
//
// -i / --ipc-socket take the daemon's IPC URLs (unix:///path, tcp://127.0.0.1:9667;
// several separated by ";"); the default is unix:///tmp/xmms-ipc-<login>. Long options
// also take their value after "=".
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/xmms2d-standin/state.h"

struct Options {
    std::vector<std::string> ipcUrls;
    std::string libraryPath;                // empty: an empty media library and playlist "Default"
    int64_t generate = 0;                   // invented entries appended to the active playlist
    std::string logPath;                    // empty: no request log
    bool logFrames = false;                 // also log every frame in hex
    Settings settings;                      // volume channels, repeat-all at the start
    std::map<std::string, int64_t> delays;  // request name -> milliseconds before its reply
    std::set<std::string> hangUps;          // request names answered by closing the connection
    bool mute = false;                      // read and log requests, send nothing at all
};

enum class ParseResult { Run, Help, Error };

// Fills `options`; on Error, `error` holds a one-line reason.
ParseResult parseOptions(int argc, char** argv, Options& options, std::string& error);

// Whole text as a decimal integer within [low, high]; false leaves `out` alone.
bool parseInteger(const std::string& text, int64_t low, int64_t high, int64_t& out);

// The parts between separators, empty ones included ("a,,b" gives "a", "", "b").
std::vector<std::string> split(const std::string& text, char separator);

// The --help text.
extern const char* const kUsage;
