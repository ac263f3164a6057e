// End-to-end session helpers; see session.h.
#include "tests/app/session.h"

#include <algorithm>

const char* const TEST_LIBRARY =
    "[1]\n"
    "url = file:///music/Test+Artist/01+First+Song.mp3\n"
    "artist = \"Test Artist\"\n"
    "title = \"First Song\"\n"
    "duration = 215000\n"
    "bitrate = 192000\n"
    "samplerate = 44100\n"
    "[2]\n"
    "url = file:///music/Test+Artist/02+Second.mp3\n"
    "artist = \"Test Artist\"\n"
    "title = Second\n"
    "duration = 100000\n";

namespace {

// The daemon's path comes first, then the start-events switch only when `startEvents` is false,
// then the caller's entries, which are appended after both.
std::vector<std::string> environmentFor(const Standin& daemon, bool startEvents,
                                        const std::vector<std::string>& programEnvironment) {
    std::vector<std::string> env = {"XMMS_PATH=" + daemon.path()};
    if (!startEvents) env.push_back("BRELKO_NO_START_EVENTS=1");
    env.insert(env.end(), programEnvironment.begin(), programEnvironment.end());
    return env;
}

}  // namespace

// `daemon` is declared before `app`, so it is built first and environmentFor can read its path.
Session::Session(const std::vector<std::string>& standinOptions, bool startEvents,
                 const std::vector<std::string>& programEnvironment)
    : daemon(TEST_LIBRARY, standinOptions),
      app(environmentFor(daemon, startEvents, programEnvironment)) {}

bool Session::ready() {
    return daemon.ok() && app.waitUntilListening() && daemon.waitForLine("hello 24 xmms2-cli");
}

std::vector<std::string> Session::requestsSince(std::size_t mark) const {
    std::vector<std::string> log = daemon.log();
    // The min keeps a stale mark in range. A mark of 10 on a 7-line log gives an empty list.
    return std::vector<std::string>(log.begin() + static_cast<long>(std::min(mark, log.size())),
                                    log.end());
}

bool contains(const std::vector<std::string>& requests, const std::string& request) {
    return std::find(requests.begin(), requests.end(), request) != requests.end();
}

bool Session::refreshing() {
    std::size_t from = mark();
    if (send("key 0x1016 press") != "ok") return false;
    // While the thread runs the level is set without waiting: wait for it.
    for (;;) {
        std::vector<std::string> requests = requestsSince(from);
        auto set = std::find_if(requests.begin(), requests.end(), [](const std::string& r) {
            return r.rfind("volume_set ", 0) == 0;
        });
        // True when no volume_get comes before the first volume_set since `from`, meaning the key
        // set the level without asking first.
        if (set != requests.end()) return std::find(requests.begin(), set, "volume_get") == set;
        // Waits for one line more than already read; a failed wait ends the loop with false.
        if (!daemon.waitForLineCount(from + requests.size() + 1)) return false;
    }
}

int Session::close() {
    // Pressed on the main window away from its controls (below it lies the playlist).
    send("mouse 200 20 1");
    // The release point differs from the press point; the lift lands in the close area.
    send("mouse 230 5 0");
    return app.exitStatus();
}

std::vector<std::string> Session::filterLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : app.outputLines()) {
        // Lines of other parts may lack their line end and run into ours.
        std::size_t at = std::string::npos;
        // Keeps the earliest marker found, so text run in from other output is cut off before it.
        for (const char* marker : {"got focus", "lost focus", "Focus ", "Flip ", "***** CALL"})
            at = std::min(at, line.find(marker));
        if (at != std::string::npos) lines.push_back(line.substr(at));
    }
    return lines;
}
