// Scripted in-test daemon; see fake_daemon.h.
#include "tests/xmmsclient/fake_daemon.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

FakeDaemon::FakeDaemon() : handler_(&FakeDaemon::standard) {
    char tmpl[] = "/tmp/xmmsclient-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    socketPath_ = dir_ + "/ipc";
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, socketPath_.c_str());
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listenFd_, 4) != 0 || pipe(wakePipe_) != 0)
        throw std::runtime_error("cannot listen");
    thread_ = std::thread([this] { serve(); });
}

FakeDaemon::~FakeDaemon() {
    (void)!write(wakePipe_[1], "x", 1);
    thread_.join();
    close(listenFd_);
    close(wakePipe_[0]);
    close(wakePipe_[1]);
    unlink(socketPath_.c_str());
    rmdir(dir_.c_str());
}

void FakeDaemon::setHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

std::vector<xmmsipc::Frame> FakeDaemon::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

FakeDaemon::Action FakeDaemon::reply(const xmmsipc::Frame& request, const xmmsipc::Value& value) {
    return {xmmsipc::encodeMessage(request.header.object, xmmsipc::cmd::kReply,
                                   request.header.cookie, value)};
}

FakeDaemon::Action FakeDaemon::error(const xmmsipc::Frame& request, const std::string& text) {
    return {xmmsipc::encodeMessage(request.header.object, xmmsipc::cmd::kError,
                                   request.header.cookie, xmmsipc::Value::error(text))};
}

FakeDaemon::Action FakeDaemon::standard(const xmmsipc::Frame& request) {
    if (request.header.object == xmmsipc::obj::kMain &&
        request.header.command == xmmsipc::cmd::kMainHello)
        return reply(request, xmmsipc::Value::int64(1));
    return reply(request, xmmsipc::Value::none());
}

void FakeDaemon::serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        if (fds[0].revents) {
            const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) serveConnection(fd);
        }
    }
}

void FakeDaemon::serveConnection(int fd) {
    xmmsipc::FrameReader reader(xmmsipc::kMaxRequestPayload);
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
        if (fds[1].revents) break;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        reader.append(buffer, static_cast<size_t>(n));
        xmmsipc::Frame frame;
        bool closing = false, deaf = false;
        while (!closing && !deaf && reader.next(frame) == xmmsipc::FrameReader::Status::Frame) {
            Action action;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(frame);
                action = handler_(frame);
            }
            // Deaf before answering, so a client that has the answer will find writes failing.
            if (action.stopReading) shutdown(fd, SHUT_RD);
            if (!action.bytes.empty())
                (void)!send(fd, action.bytes.data(), action.bytes.size(), MSG_NOSIGNAL);
            closing = action.close;
            deaf = action.stopReading;
        }
        if (closing) break;
        if (deaf) {  // hold the socket open until shutdown
            pollfd wake = {wakePipe_[0], POLLIN, 0};
            while (poll(&wake, 1, -1) < 0 && errno == EINTR) {
            }
            break;
        }
    }
    close(fd);
}
