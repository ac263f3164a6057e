// Sockets, event loop and request log of the stand-in daemon (see server.h).
#include "tools/xmms2d-standin/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include "player/xmmsclient/ipc_message.h"
#include "player/xmmsclient/ipc_path.h"
#include "tools/xmms2d-standin/requests.h"

namespace {

using Clock = std::chrono::steady_clock;

// A client that sends requests without reading its replies is not read from while
// this much output waits for it.
const size_t kMaxPendingOutput = 8u << 20;

// Written to by signal handlers, watched by the event loop.
int stopPipe[2] = {-1, -1};

// Milliseconds from `now` until `at`, rounded up and never negative, for poll().
int millisecondsUntil(Clock::time_point at, Clock::time_point now) {
    // duration_cast truncates, so one millisecond is added to round up and poll() never wakes just
    // before the deadline: 2.4 ms left gives 2 + 1 = 3; a deadline 5.2 ms past gives -5 + 1 = -4,
    // which is clamped to 0.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at - now).count() + 1;
    return static_cast<int>(std::max<int64_t>(left, 0));
}

// Keeps the existing status flags and adds O_NONBLOCK; false if either fcntl call fails.
bool setNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Reads errno when called, so it must come straight after the failing call, before anything else
// can change errno.
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

bool isLoopback(const sockaddr* address) {
    if (address->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
    if (address->sa_family == AF_INET6)
        return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    return false;
}

// Two lowercase hex digits per byte with a space after every four bytes, so the bytes 00 01 02 03
// 04 print as "00010203 04"; the unsigned char cast keeps bytes from 0x80 up from indexing below
// the table.
std::string hexBytes(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % 4 == 0) out += ' ';
        out += digits[static_cast<unsigned char>(bytes[i]) >> 4];
        out += digits[static_cast<unsigned char>(bytes[i]) & 15];
    }
    return out;
}

}  // namespace

// Owns the client socket: the destructor closes it, so erasing a Connection from connections_ is
// what closes the connection. The session gets the same number as the connection, so logs and
// reportClient name it consistently.
struct Server::Connection {
    Connection(int socket, int64_t number, DaemonState& state)
        : fd(socket), id(number), session(state, number), reader(xmmsipc::kMaxRequestPayload) {}
    ~Connection() { close(fd); }

    int fd;
    int64_t id;
    Session session;
    xmmsipc::FrameReader reader;
    std::string out;  // replies not yet written
    // A delayed reply, due at `due`: nothing more is read from this client until it
    // has been sent.
    std::string delayed;
    // Meaningful only while waiting() is true.
    Clock::time_point due;
    bool waiting() const { return !delayed.empty(); }
};

Server::Server(DaemonState& state, const Options& options)
    : state_(state), options_(options), started_(std::chrono::steady_clock::now()) {
    // The stop pipe is process-wide and made only once, so a later Server reuses it; the write end
    // is non-blocking so requestStop() inside a signal handler cannot block on a full pipe, and
    // both ends are close-on-exec.
    if (stopPipe[0] < 0 && pipe(stopPipe) == 0) {
        setNonBlocking(stopPipe[1]);
        fcntl(stopPipe[0], F_SETFD, FD_CLOEXEC);
        fcntl(stopPipe[1], F_SETFD, FD_CLOEXEC);
    }
}

Server::~Server() {
    // Client connections close first (their destructors close the sockets), then the listeners,
    // whose unix socket files are removed.
    connections_.clear();
    for (const Listener& listener : listeners_) {
        close(listener.fd);
        if (!listener.socketFile.empty()) unlink(listener.socketFile.c_str());
    }
    if (log_) fclose(log_);
}

void Server::requestStop() {
    // Only write() is used, which may run in a signal handler; if the pipe is full the write
    // fails, but the byte already in the pipe wakes poll() anyway.
    if (stopPipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(stopPipe[1], &byte, 1);
        (void)ignored;
    }
}

bool Server::openLog(std::string& error) {
    // No log path means no log; logLine() checks log_ before writing anything.
    if (options_.logPath.empty()) return true;
    log_ = fopen(options_.logPath.c_str(), "w");
    if (!log_) error = systemError("cannot open the log " + options_.logPath);
    return log_ != nullptr;
}

bool Server::listen(const std::string& url, std::string& error) {
    // Read by the client library's rules, so that a URL leads both to the same socket.
    const xmmsipc::IpcAddress address = xmmsipc::parseIpcPath(url);
    std::string announced;
    int fd = -1;

    if (address.kind == xmmsipc::IpcAddress::Kind::Unix) {
        sockaddr_un local = {};
        local.sun_family = AF_UNIX;
        // sun_path must also hold the terminating zero, so a path exactly as long as the array is
        // refused too.
        if (address.socketFile.size() >= sizeof local.sun_path) {
            error = "cannot listen on " + url + ": the socket path is too long";
            return false;
        }
        std::memcpy(local.sun_path, address.socketFile.c_str(), address.socketFile.size() + 1);
        // Every failure after socket() goes through here, so the descriptor is closed on each
        // error path.
        auto fail = [&](const std::string& why) {
            error = "cannot listen on " + url + ": " + why;
            if (fd >= 0) close(fd);
            return false;
        };
        sockaddr* name = reinterpret_cast<sockaddr*>(&local);
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return fail(std::strerror(errno));
        if (bind(fd, name, sizeof local) != 0) {
            // Only EADDRINUSE is recoverable; any other bind error fails at once.
            if (errno != EADDRINUSE) return fail(std::strerror(errno));
            // A socket file left behind by a daemon that is gone is taken over; a live one is not.
            int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            // A connect() that succeeds means some process still accepts on the file.
            bool live = probe >= 0 && connect(probe, name, sizeof local) == 0;
            if (probe >= 0) close(probe);
            if (live) return fail("another daemon is listening there");
            struct stat existing;
            // lstat() does not follow a symlink, so only an actual socket file is ever unlinked.
            if (lstat(address.socketFile.c_str(), &existing) != 0 || !S_ISSOCK(existing.st_mode))
                return fail("a file that is not a socket is in the way");
            unlink(address.socketFile.c_str());
            if (bind(fd, name, sizeof local) != 0) return fail(std::strerror(errno));
        }
        if (::listen(fd, 16) != 0) return fail(std::strerror(errno));
        listeners_.push_back({fd, address.socketFile});
        announced = "unix://" + address.socketFile;
    } else if (address.kind == xmmsipc::IpcAddress::Kind::Tcp) {
        // Looked up as the client looks it up: IPv6 only in brackets, the loopback
        // address for an empty host.
        addrinfo hints = {};
        hints.ai_socktype = SOCK_STREAM;
        // The hints restrict the lookup to one family, so a bracketed host resolves only to IPv6
        // and any other host only to IPv4.
        hints.ai_family = address.ipv6 ? AF_INET6 : AF_INET;
        addrinfo* found = nullptr;
        // A null host without AI_PASSIVE makes getaddrinfo return the loopback address; only the
        // first result is used below.
        int status = getaddrinfo(address.host.empty() ? nullptr : address.host.c_str(),
                                 address.port.c_str(), &hints, &found);
        if (status != 0) {
            error = "cannot listen on " + url + ": " + gai_strerror(status);
            return false;
        }
        // A test daemon has no business on the network.
        if (!isLoopback(found->ai_addr)) {
            freeaddrinfo(found);
            error = "cannot listen on " + url + ": only loopback addresses are served";
            return false;
        }
        fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        // SO_REUSEADDR lets the port be bound again while connections from an earlier run linger
        // in TIME_WAIT.
        if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        bool ok =
            fd >= 0 && bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, 16) == 0;
        freeaddrinfo(found);
        sockaddr_storage bound = {};
        socklen_t length = sizeof bound;
        // getsockname() gives the address actually bound, so for port 0 the announced URL carries
        // the port the kernel picked.
        if (!ok || getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
            error = systemError("cannot listen on " + url);
            if (fd >= 0) close(fd);
            return false;
        }
        // INET6_ADDRSTRLEN is large enough for either family's text form.
        char text[INET6_ADDRSTRLEN] = "";
        if (bound.ss_family == AF_INET6) {
            const sockaddr_in6* in6 = reinterpret_cast<const sockaddr_in6*>(&bound);
            inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
            announced =
                std::string("tcp://[") + text + "]:" + std::to_string(ntohs(in6->sin6_port));
        } else {
            const sockaddr_in* in4 = reinterpret_cast<const sockaddr_in*>(&bound);
            inet_ntop(AF_INET, &in4->sin_addr, text, sizeof text);
            announced = std::string("tcp://") + text + ":" + std::to_string(ntohs(in4->sin_port));
        }
        listeners_.push_back({fd, ""});
    } else {
        error = "cannot listen on " + url + ": neither a unix nor a tcp address";
        return false;
    }
    // A non-blocking listener keeps accept4() from stalling the loop when a client leaves between
    // poll() and accept.
    setNonBlocking(fd);
    // Flushed at once so that a process waiting on standard output sees the line as soon as
    // clients can connect.
    std::printf("listening on %s\n", announced.c_str());
    std::fflush(stdout);
    return true;
}

void Server::run() {
    while (true) {
        std::vector<pollfd> watched;
        // Slot 0 is the stop pipe, then one slot per listener, then one per connection in
        // connections_ order; the index arithmetic below depends on this layout.
        watched.push_back({stopPipe[0], POLLIN, 0});
        for (const Listener& listener : listeners_) watched.push_back({listener.fd, POLLIN, 0});
        int timeout = -1;
        Clock::time_point now = Clock::now();
        // Woken when the playing track ends, so that subscribers hear of the next one then.
        if (std::optional<Clock::time_point> end = state_.trackEnd())
            timeout = millisecondsUntil(*end, now);
        for (const auto& c : connections_) {
            short events = 0;
            // Not read while a delayed reply is pending or 8 MiB of output is waiting; POLLOUT is
            // asked only when something is queued.
            if (!c->waiting() && c->out.size() < kMaxPendingOutput) events |= POLLIN;
            if (!c->out.empty()) events |= POLLOUT;
            watched.push_back({c->fd, events, 0});
            if (c->waiting()) {
                int wait = millisecondsUntil(c->due, now);
                // The timeout is the earliest of the track end and every pending delayed reply; -1
                // (no deadline) is replaced by the first one found.
                timeout = timeout < 0 ? wait : std::min(timeout, wait);
            }
        }
        if (poll(watched.data(), watched.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            std::perror("xmms2d-standin: poll");
            return;
        }
        // Any activity on the stop pipe ends the loop; the pipe is never read.
        if (watched[0].revents) {
            shutDown();
            return;
        }
        state_.catchUp();
        // Changes the state recorded since the last round go out before any new request is read.
        announce();

        // Handle the connections polled above before accepting new ones (their pollfds follow).
        size_t first = 1 + listeners_.size();
        // Both vectors are indexed like connections_ as it was polled; new connections are only
        // appended at the end of the round, so the indices stay aligned with watched.
        std::vector<bool> keep(connections_.size(), true), reported(connections_.size(), false);
        for (size_t i = 0; i < connections_.size(); ++i) {
            short revents = watched[first + i].revents;
            if (revents & (POLLERR | POLLNVAL)) {
                keep[i] = false;
            } else if (revents & (POLLIN | POLLHUP)) {
                // POLLHUP is handled by reading, so data sent just before the hang-up is still
                // taken; the end of stream shows up as a read of 0.
                keep[i] = receive(*connections_[i]);
            }
            // Clients that went away are announced before anything the others asked in the
            // same round is answered.
            if (!keep[i]) {
                state_.reportClient(connections_[i]->id, false);
                reported[i] = true;
            }
        }
        announce();
        for (size_t i = 0; i < connections_.size(); ++i) {
            Connection& c = *connections_[i];
            // Once due, a delayed reply is queued and logged, and process() below goes on reading
            // that client's buffered frames.
            if (keep[i] && c.waiting() && Clock::now() >= c.due) {
                logFrame(">", c, c.delayed);
                c.out += c.delayed;
                c.delayed.clear();
            }
            // Runs even when nothing new was read, since frames left buffered behind a delayed
            // reply must be handled now.
            if (keep[i]) keep[i] = process(c);
        }
        // After every request was handled, so that the broadcasts one client's request
        // caused for the others go out in the same round. Replies already due go out even
        // when the connection is about to be closed.
        for (size_t i = 0; i < connections_.size(); ++i)
            if (!connections_[i]->out.empty() && !flush(*connections_[i])) keep[i] = false;
        if (stopping_) {
            shutDown();
            return;
        }
        // Erased from the back so that the indices still to be visited stay valid; reported[i]
        // keeps a client from being reported twice.
        for (size_t i = connections_.size(); i-- > 0;) {
            if (keep[i]) continue;
            if (!reported[i]) state_.reportClient(connections_[i]->id, false);
            connections_.erase(connections_.begin() + i);
        }
        announce();
        for (size_t i = 0; i < listeners_.size(); ++i)
            if (watched[1 + i].revents & POLLIN) accept(listeners_[i]);
    }
}

void Server::accept(const Listener& listener) {
    // One connection per listener per round; others waiting keep the listener readable and are
    // accepted in later rounds. Ids count up from 1.
    int fd = accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // the client gave up already, or out of descriptors: it may retry
    connections_.push_back(std::make_unique<Connection>(fd, nextConnectionId_++, state_));
}

bool Server::receive(Connection& c) {
    char buffer[65536];
    // At most one 64 KiB read per round; EAGAIN and EINTR keep the connection, a read of 0 (end of
    // stream) or any other error closes it.
    ssize_t n = read(c.fd, buffer, sizeof buffer);
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    if (n == 0) return false;
    c.reader.append(buffer, static_cast<size_t>(n));
    return true;
}

bool Server::process(Connection& c) {
    // Stops at an incomplete frame or once a reply is parked in c.delayed, so later requests are
    // not answered before it.
    while (!c.waiting()) {
        xmmsipc::Frame frame;
        xmmsipc::FrameReader::Status status = c.reader.next(frame);
        if (status == xmmsipc::FrameReader::Status::Incomplete) return true;
        if (status == xmmsipc::FrameReader::Status::Oversized) {
            logFault(c, "a frame announces a payload over " +
                            std::to_string(xmmsipc::kMaxRequestPayload) + " bytes");
            return false;
        }
        if (options_.logFrames) {
            std::string bytes;
            // The header is encoded again so the frame log shows the request bytes whole.
            xmmsipc::encodeHeader(frame.header, bytes);
            logFrame("<", c, bytes + frame.payload);
        }
        if (frame.header.length == 0) {
            logFault(c, "a frame with an empty payload (object " +
                            std::to_string(frame.header.object) + ", command " +
                            std::to_string(frame.header.command) + ")");
            return false;
        }

        Outcome outcome = c.session.handle(frame);
        if (!outcome.logLine.empty()) logLine(outcome.logLine);
        if (outcome.kind == Outcome::Fault) {
            logFault(c, outcome.fault);
            return false;
        }
        if (!outcome.refusal.empty()) logRefusal(c, outcome.refusal);
        if (outcome.shutdown) stopping_ = true;
        // With mute, this request queues nothing at all, neither its reply nor broadcasts.
        if (options_.mute) continue;  // what it changed goes out to nobody (see broadcast)
        // The request name is the first word of the log line: "seek_ms 150000 2" gives "seek_ms";
        // an unrecognised request gives an empty name.
        std::string request = outcome.logLine.substr(0, outcome.logLine.find(' '));
        // What the request caused goes out before its reply (to every subscriber), except
        // what the daemon would only do afterwards.
        std::vector<Change> later;
        // Changes not marked afterReply are broadcast now, before this reply; the others are
        // collected in `later`.
        announce(&later);
        // A hang-up still sends the deferred broadcasts; replies already in c.out are flushed by
        // run() before the close.
        if (options_.hangUps.count(request)) {
            broadcast(later);
            return false;
        }
        if (outcome.kind != Outcome::Silent) {
            // The reply echoes the request's object and cookie so the client can match it.
            uint32_t command =
                outcome.kind == Outcome::Error ? xmmsipc::cmd::kError : xmmsipc::cmd::kReply;
            std::string message = xmmsipc::encodeMessage(frame.header.object, command,
                                                         frame.header.cookie, outcome.value);
            auto delay = options_.delays.find(request);
            // A delayed reply is logged only when it is actually queued (in run()).
            if (delay != options_.delays.end()) {
                c.due = Clock::now() + std::chrono::milliseconds(delay->second);
                c.delayed = std::move(message);
            } else {
                c.out += message;
                logFrame(">", c, message);
            }
        }
        // Queued after the reply, so on this connection these broadcasts follow it in the byte
        // stream.
        broadcast(later);
        // Frames after quit are left unread; true keeps the connection so its queued replies are
        // flushed before shutDown().
        if (stopping_) return true;  // nothing after quit is answered
    }
    return true;
}

void Server::announce(std::vector<Change>* later) {
    // takeChanges() empties the state's record, so each change is broadcast at most once.
    std::vector<Change> changes = state_.takeChanges();
    std::vector<Change> now;
    for (Change& change : changes) (later && change.afterReply ? *later : now).push_back(change);
    broadcast(now);
}

void Server::broadcast(const std::vector<Change>& changes) {
    if (options_.mute) return;
    for (const Change& change : changes) {
        xmmsipc::Value value;
        // broadcastOf() fills `value`; one encoded message per subscriber, carrying that client's
        // own cookie.
        const uint32_t broadcast = broadcastOf(change, value);
        for (const auto& c : connections_) {
            const std::optional<uint32_t> cookie = c->session.subscription(broadcast);
            if (!cookie) continue;
            std::string message = xmmsipc::encodeMessage(xmmsipc::obj::kSignal,
                                                         xmmsipc::cmd::kBroadcast, *cookie, value);
            logFrame(">", *c, message);
            c->out += message;
        }
    }
}

bool Server::flush(Connection& c) {
    while (!c.out.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // that would end the process.
        ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        // EAGAIN leaves the rest in c.out for the next POLLOUT; a partial send only drops the
        // bytes written.
        if (n < 0) return errno == EAGAIN || errno == EINTR;
        c.out.erase(0, static_cast<size_t>(n));
    }
    return true;
}

void Server::logLine(const std::string& line) {
    if (!log_) return;
    // Fault texts may quote what a client sent: control bytes must not split the line.
    for (unsigned char c : line) {
        // A newline in a fault text is written as \x0a, so every log entry stays on one line.
        if (c < ' ' || c == 0x7f) {
            std::fprintf(log_, "\\x%02x", c);
        } else {
            std::fputc(c, log_);
        }
    }
    std::fputc('\n', log_);
    // Flushed per line so the log can be read while the daemon runs.
    std::fflush(log_);
}

void Server::logFault(const Connection& c, const std::string& why) {
    std::string line = "FAULT: connection " + std::to_string(c.id) + ": " + why;
    logLine(line);
    // Also on standard error, so a fault shows even without a request log.
    std::fprintf(stderr, "xmms2d-standin: %s\n", line.c_str());
}

void Server::logRefusal(const Connection& c, const std::string& why) {
    std::string line = "REFUSED: connection " + std::to_string(c.id) + ": " + why;
    logLine(line);
    std::fprintf(stderr, "xmms2d-standin: %s\n", line.c_str());
}

void Server::shutDown() {
    // The quit broadcast carries the seconds the daemon has been up; then every
    // connection closes, as at the real daemon's orderly shutdown.
    const int64_t seconds =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started_).count();
    for (const auto& c : connections_) {
        std::optional<uint32_t> cookie = c->session.subscription(xmmsipc::broadcast::kQuit);
        if (!cookie) continue;
        std::string message =
            xmmsipc::encodeMessage(xmmsipc::obj::kSignal, xmmsipc::cmd::kBroadcast, *cookie,
                                   xmmsipc::Value::int64(seconds));
        logFrame(">", *c, message);
        c->out += message;
    }
    for (const auto& c : connections_) {
        // Blocking now: the last messages are written whole before the socket closes.
        int flags = fcntl(c->fd, F_GETFL);
        // Blocking sends make flush() write everything or fail; its result is not checked because
        // every connection is closed next either way.
        if (flags >= 0) fcntl(c->fd, F_SETFL, flags & ~O_NONBLOCK);
        flush(*c);
    }
    connections_.clear();
}

void Server::logFrame(const char* direction, const Connection& c, const std::string& bytes) {
    if (options_.logFrames)
        logLine(std::string(direction) + " " + std::to_string(c.id) + " " + hexBytes(bytes));
}
