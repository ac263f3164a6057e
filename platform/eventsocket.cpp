// The event socket server, the platform's first input source.
//
// Lines are queued in the order they are read, each with its connection, and
// each connection's replies go out in the order of its lines, even when a
// line's handling waits for the lines behind it (a handler's follow-up); so a client that
// sends several lines can match each reply to its line and wait for each.
// While a client leaves its replies unread (or the loop's queue is full), its
// input is not read: the kernel's socket buffer then holds the sender back
// instead of our memory.
#include "platform/eventsocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "config/log.h"

namespace {

const std::size_t MAX_CONNECTIONS = 64;
const std::size_t MAX_OUTPUT = 64 * 1024;
const std::size_t READ_CHUNK = 4096;

bool fillAddress(sockaddr_un& address, const std::string& name) {
    if (name.size() >= sizeof address.sun_path) return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    return true;
}

}  // namespace

EventSocket::EventSocket(const std::string& programName, const std::string& chosenPath)
    : program(programName) {
    openSocket(chosenPath);
}

EventSocket::~EventSocket() {
    for (auto& item : connections) close(item.second.fd);
    if (listener >= 0) {
        close(listener);
        removeSocket();
    }
}

void EventSocket::removeSocket() {
    // Only if nobody has replaced it meanwhile.
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && info.st_ino == socketInode) unlink(path.c_str());
}

void EventSocket::report(const std::string& message) const {
    logErr("%s: %s\n", program.c_str(), message.c_str());
}

void EventSocket::openSocket(const std::string& chosenPath) {
    std::string error;
    if (!eventSocketPath(chosenPath, path, error, true)) {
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

void EventSocket::handled(unsigned long token, bool refused) {
    auto line = waiting.find(token);
    if (line == waiting.end()) return;
    // A connection stays until its last line has been answered.
    Connection& connection = connections.at(line->second.connection);
    connection.owed--;
    answer(connection, line->second.sequence, refused ? REPLY_QUIT : line->second.reply);
    flush(connection);
    waiting.erase(line);
    dropFinished();
}

void EventSocket::answer(Connection& connection, unsigned long sequence, const std::string& reply) {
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

void EventSocket::flush(Connection& connection) {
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

void EventSocket::dropFinished() {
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

void EventSocket::pollDescriptors(std::vector<pollfd>& fds) {
    firstDescriptor = fds.size();
    polled.clear();
    if (listener >= 0 && connections.size() < MAX_CONNECTIONS) {
        fds.push_back({listener, POLLIN, 0});
        polled.push_back(-1);
    }
    for (auto& item : connections) {
        Connection& connection = item.second;
        short events = 0;
        if (!connection.closed && connection.output.size() < MAX_OUTPUT) events |= POLLIN;
        if (!connection.output.empty()) events |= POLLOUT;
        if (events) {
            fds.push_back({connection.fd, events, 0});
            polled.push_back(item.first);
        }
    }
}

void EventSocket::read(const std::vector<pollfd>& ready, EventQueue& queue) {
    for (std::size_t i = 0; i < polled.size(); ++i) {
        short revents = ready[firstDescriptor + i].revents;
        if (!revents) continue;
        if (polled[i] < 0) {
            accept();
            continue;
        }
        // Connections only go at the end, in dropFinished().
        Connection& connection = connections.at(polled[i]);
        if (revents & POLLOUT) flush(connection);
        if (revents & (POLLIN | POLLHUP | POLLERR)) read(polled[i], connection, queue);
    }
    dropFinished();
}

void EventSocket::accept() {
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

void EventSocket::read(int id, Connection& connection, EventQueue& queue) {
    char buffer[READ_CHUNK];
    ssize_t n;
    do {
        n = ::read(connection.fd, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
        // End of input: a last line without its line end still counts.
        if (!connection.input.empty() && !connection.discarding)
            queueLine(id, connection, parseCommand(connection.input), queue);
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
            queueLine(id, connection, tooLong, queue);
            connection.discarding = true;
            connection.input.clear();
        } else {
            connection.input.append(part);
        }
        if (end == std::string_view::npos) break;
        if (!connection.discarding)
            queueLine(id, connection, parseCommand(connection.input), queue);
        connection.input.clear();
        connection.discarding = false;
        data.remove_prefix(end + 1);
    }
}

void EventSocket::queueLine(int id, Connection& connection, const Command& command,
                            EventQueue& queue) {
    unsigned long token = nextToken++;
    waiting[token] = Line{id, connection.queuedLines++, replyFor(command)};
    connection.owed++;
    queue.push(command, this, token);
}
