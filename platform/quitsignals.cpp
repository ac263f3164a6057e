// The signal handler only writes a byte to a pipe, which the loop's poll sees.
#include "platform/quitsignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "config/log.h"

namespace {

// Written by the signal handler, read by the event loop. Process-wide, as a
// signal handler reaches no object; hence one QuitSignals at a time.
int signalPipe[2] = {-1, -1};
struct sigaction previousInt, previousTerm;

extern "C" void onQuitSignal(int) {
    int saved = errno;
    char byte = 'q';
    // A full pipe already holds a quit request.
    ssize_t ignored = write(signalPipe[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(const std::string& programName) {
    if (pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        logErr("%s: cannot catch SIGINT and SIGTERM: %s\n", programName.c_str(),
               std::strerror(errno));
        return;
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Other threads' blocking calls carry on; the loop's poll sees the pipe.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
}

QuitSignals::~QuitSignals() {
    if (signalPipe[0] < 0) return;
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    close(signalPipe[0]);
    close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void QuitSignals::pollDescriptors(std::vector<pollfd>& fds) {
    polled = signalPipe[0] >= 0;
    if (!polled) return;
    descriptor = fds.size();
    fds.push_back({signalPipe[0], POLLIN, 0});
}

void QuitSignals::read(const std::vector<pollfd>& ready, EventQueue& queue) {
    if (!polled || !ready[descriptor].revents) return;
    char bytes[64];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    queue.push(Command::deliver(UserEvent::of(UserEvent::Quit)));
}
