// The event socket server and signal catcher behind the platform's event loop.
//
// Lines are queued in the order they are read, each with its connection, and
// each connection's replies go out in the order of its lines, even when an
// event handler's processEvents() handles later lines first; so a client that
// sends several lines can match each reply to its line and wait for each.
// While many lines are queued or a client leaves its replies unread, its input
// is not read: the kernel's socket buffer then holds the sender back instead
// of our memory.
#include "platform/eventsource.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const std::size_t MAX_QUEUED = 256;
const std::size_t MAX_CONNECTIONS = 64;
const std::size_t MAX_OUTPUT = 64 * 1024;
const std::size_t READ_CHUNK = 4096;

// Written by the signal handler, read by the event loop.
int signalPipe[2] = {-1, -1};
// The source whose socket exit() has to remove, if any, and the process that
// opened it (a forked child's exit() must leave it alone).
EventSource* openSource = nullptr;
pid_t openSourceProcess = 0;
struct sigaction previousInt, previousTerm;

extern "C" void onQuitSignal(int) {
    int saved = errno;
    char byte = 'q';
    // A full pipe already holds a quit request.
    ssize_t ignored = write(signalPipe[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

bool fillAddress(sockaddr_un& address, const std::string& name) {
    if (name.size() >= sizeof address.sun_path) return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    return true;
}

}  // namespace

EventSource::EventSource(const std::string& programName) : program(programName) {
    if (pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) == 0) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        // Other threads' blocking calls carry on; the loop's poll sees the pipe.
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, &previousInt);
        sigaction(SIGTERM, &action, &previousTerm);
    } else {
        report(std::string("cannot catch SIGINT and SIGTERM: ") + std::strerror(errno));
    }
    openSocket();
    if (listener >= 0) {
        static const bool registered = std::atexit(removeSocketAtExit) == 0;
        (void)registered;
        openSource = this;
        openSourceProcess = getpid();
    }
}

EventSource::~EventSource() {
    if (openSource == this) openSource = nullptr;
    for (const QueuedCommand& entry : pending) {
        auto it = connections.find(entry.connection);
        if (it != connections.end()) {
            answer(it->second, entry.sequence, REPLY_QUIT);
            flush(it->second);
        }
    }
    for (auto& item : connections) close(item.second.fd);
    if (listener >= 0) {
        close(listener);
        removeSocket();
    }
    if (signalPipe[0] >= 0) {
        sigaction(SIGINT, &previousInt, nullptr);
        sigaction(SIGTERM, &previousTerm, nullptr);
        close(signalPipe[0]);
        close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
}

void EventSource::removeSocket() {
    // Only if nobody has replaced it meanwhile.
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && info.st_ino == socketInode) unlink(path.c_str());
}

void EventSource::removeSocketAtExit() {
    if (openSource && openSourceProcess == getpid()) openSource->removeSocket();
}

void EventSource::report(const std::string& message) const {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
}

void EventSource::openSocket() {
    std::string error;
    if (!eventSocketPath(path, error, true)) {
        report("no event socket: " + error);
        path.clear();
        return;
    }
    // Bound under a temporary name and renamed into place once listening, so
    // a client never finds the path without a listener behind it.
    std::string temporary = path + "." + std::to_string(getpid());
    sockaddr_un address, temporaryAddress;
    if (!fillAddress(address, path) || !fillAddress(temporaryAddress, temporary)) {
        report("event socket path too long: " + path);
        path.clear();
        return;
    }
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            report("no event socket: " + path + " exists and is not a socket");
            path.clear();
            return;
        }
        int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool live = probe >= 0 &&
                    connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (probe >= 0) close(probe);
        if (live) {
            report("no event socket: another program listens on " + path);
            path.clear();
            return;
        }
    }
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    unlink(temporary.c_str());
    bool ok = listener >= 0 &&
              bind(listener, reinterpret_cast<sockaddr*>(&temporaryAddress),
                   sizeof temporaryAddress) == 0 &&
              chmod(temporary.c_str(), 0600) == 0 && listen(listener, 64) == 0 &&
              rename(temporary.c_str(), path.c_str()) == 0 && lstat(path.c_str(), &info) == 0;
    if (!ok) {
        report("no event socket at " + path + ": " + std::strerror(errno));
        unlink(temporary.c_str());
        if (listener >= 0) close(listener);
        listener = -1;
        path.clear();
        return;
    }
    socketInode = info.st_ino;
}

void EventSource::queue(const Command& command) {
    pending.push_back(QueuedCommand{-1, 0, command});
}

QueuedCommand EventSource::take() {
    QueuedCommand entry = std::move(pending.front());
    pending.pop_front();
    return entry;
}

void EventSource::finish(const QueuedCommand& entry) {
    auto it = connections.find(entry.connection);
    if (it == connections.end()) return;
    it->second.owed--;
    answer(it->second, entry.sequence, replyFor(entry.command));
    flush(it->second);
    dropFinished();
}

void EventSource::answer(Connection& connection, unsigned long sequence, const std::string& reply) {
    if (sequence != connection.answeredLines) {
        connection.heldReplies[sequence] = reply;
        return;
    }
    connection.output += reply;
    connection.answeredLines++;
    for (auto held = connection.heldReplies.begin();
         held != connection.heldReplies.end() && held->first == connection.answeredLines;
         held = connection.heldReplies.erase(held)) {
        connection.output += held->second;
        connection.answeredLines++;
    }
}

void EventSource::flush(Connection& connection) {
    while (!connection.output.empty()) {
        ssize_t n = send(connection.fd, connection.output.data(), connection.output.size(),
                         MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            connection.output.erase(0, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // EAGAIN: poll() writes the rest; anything else: the client went away.
            if (!(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) {
                connection.output.clear();
                connection.closed = true;
            }
            return;
        }
    }
}

void EventSource::dropFinished() {
    for (auto it = connections.begin(); it != connections.end();) {
        Connection& connection = it->second;
        if (connection.closed && connection.owed == 0 && connection.output.empty()) {
            close(connection.fd);
            it = connections.erase(it);
        } else {
            ++it;
        }
    }
}

void EventSource::poll(bool wait) {
    std::vector<pollfd> fds;
    std::vector<int> ids;  // connection id of each entry of fds, -1 for the others
    bool room = pending.size() < MAX_QUEUED;
    if (signalPipe[0] >= 0) {
        fds.push_back({signalPipe[0], POLLIN, 0});
        ids.push_back(-1);
    }
    if (listener >= 0 && room && connections.size() < MAX_CONNECTIONS) {
        fds.push_back({listener, POLLIN, 0});
        ids.push_back(-1);
    }
    for (auto& item : connections) {
        Connection& connection = item.second;
        short events = 0;
        if (!connection.closed && room && connection.output.size() < MAX_OUTPUT) events |= POLLIN;
        if (!connection.output.empty()) events |= POLLOUT;
        if (events) {
            fds.push_back({connection.fd, events, 0});
            ids.push_back(item.first);
        }
    }
    int timeout = wait && pending.empty() ? -1 : 0;
    int ready;
    do {
        ready = ::poll(fds.data(), fds.size(), timeout);
    } while (ready < 0 && errno == EINTR && timeout == 0);
    if (ready <= 0) return;  // a signal interrupted the wait: its byte is read next time

    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        if (fds[i].fd == signalPipe[0]) {
            char bytes[64];
            while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
            }
            Command quit;
            quit.kind = Command::Quit;
            queue(quit);
        } else if (fds[i].fd == listener) {
            accept();
        } else {
            auto it = connections.find(ids[i]);
            if (it == connections.end()) continue;
            Connection& connection = it->second;
            if (fds[i].revents & POLLOUT) flush(connection);
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) read(it->first, connection);
        }
    }
    dropFinished();
}

void EventSource::accept() {
    for (;;) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        Connection connection;
        connection.fd = fd;
        connections.emplace(nextId++, std::move(connection));
    }
}

void EventSource::read(int id, Connection& connection) {
    char buffer[READ_CHUNK];
    ssize_t n;
    do {
        n = ::read(connection.fd, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
        // End of input: a last line without its line end still counts.
        if (!connection.input.empty() && !connection.discarding)
            queueCommand(id, connection, parseCommand(connection.input));
        connection.input.clear();
        connection.closed = true;
        return;
    }
    std::string_view data(buffer, static_cast<std::size_t>(n));
    while (!data.empty()) {
        std::size_t end = data.find('\n');
        std::string_view part = data.substr(0, end);
        if (connection.discarding) {
            // The rest of a line already answered as too long.
        } else if (connection.input.size() + part.size() > MAX_LINE + 1) {  // + 1 for a '\r'
            Command tooLong;
            tooLong.error = "line too long";
            queueCommand(id, connection, tooLong);
            connection.discarding = true;
            connection.input.clear();
        } else {
            connection.input.append(part);
        }
        if (end == std::string_view::npos) break;
        if (!connection.discarding) queueCommand(id, connection, parseCommand(connection.input));
        connection.input.clear();
        connection.discarding = false;
        data.remove_prefix(end + 1);
    }
}

void EventSource::queueCommand(int id, Connection& connection, const Command& command) {
    pending.push_back(QueuedCommand{id, connection.queuedLines++, command});
    connection.owed++;
}
