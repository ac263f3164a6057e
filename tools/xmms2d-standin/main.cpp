// xmms2d-standin: a stand-in for the XMMS2 daemon for tests and demos where no real
// daemon is installed. It speaks IPC protocol version 24 on unix and loopback TCP
// sockets, imitates what a remote control sees of the daemon (playback, playlists,
// media library, volume, configuration values, broadcasts), logs every request it
// receives one line each, and refuses
// loudly what the real daemon would not answer. See options.h for the command line.
//
//   xmms2d-standin -i unix:///tmp/sock --library tools/xmms2d-standin/demo-library.ini --log
//   requests.log
#include <csignal>
#include <cstdio>

#include "tools/xmms2d-standin/collections.h"
#include "tools/xmms2d-standin/libraryfile.h"
#include "tools/xmms2d-standin/options.h"
#include "tools/xmms2d-standin/server.h"
#include "tools/xmms2d-standin/state.h"

namespace {

void onStopSignal(int) { Server::requestStop(); }

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    switch (parseOptions(argc, argv, options, error)) {
        case ParseResult::Help:
            std::fputs(kUsage, stdout);
            return 0;
        case ParseResult::Error:
            std::fprintf(stderr, "xmms2d-standin: %s (see --help)\n", error.c_str());
            return 2;
        case ParseResult::Run:
            break;
    }

    DaemonState state(options.settings);
    if (options.libraryPath.empty()) {
        state.addPlaylist("Default", {});
    } else if (!loadLibrary(options.libraryPath, state, error)) {
        std::fprintf(stderr, "xmms2d-standin: %s\n", error.c_str());
        return 1;
    }
    generateLibrary(state, options.generate);
    // What the library views sort, group and search by, ready before the first client.
    prepareIndexes(state, {"artist", "album"}, {"artist", "album", "title"});

    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction stop = {};
    stop.sa_handler = onStopSignal;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);

    Server server(state, options);
    bool ready = server.openLog(error);
    for (size_t i = 0; ready && i < options.ipcUrls.size(); ++i)
        ready = server.listen(options.ipcUrls[i], error);
    if (!ready) {
        std::fprintf(stderr, "xmms2d-standin: %s\n", error.c_str());
        return 1;
    }
    server.run();
    return 0;
}
