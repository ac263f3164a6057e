// A bare protocol client for the stand-in's tests (see rawclient.h).
#include "tests/standin/rawclient.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

// Picks the transport from the URL's prefix. Any other prefix, or any failure on the way, leaves
// fd_ at -1, so connected() is false and send, read and finish do nothing.
RawClient::RawClient(const std::string& url) {
    if (url.compare(0, 7, "unix://") == 0) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::string path = url.substr(7);
        // sun_path must hold the path and its terminating NUL, so a longer path leaves the client
        // unconnected.
        if (path.size() >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    } else if (url.compare(0, 6, "tcp://") == 0) {
        std::string rest = url.substr(6);
        size_t colon = rest.rfind(':');
        addrinfo hints = {};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(rest.substr(0, colon).c_str(), rest.substr(colon + 1).c_str(), &hints,
                        &found) != 0)
            return;
        // Only the first address that getaddrinfo returns is tried.
        fd_ = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ >= 0 && connect(fd_, found->ai_addr, found->ai_addrlen) != 0) {
            close(fd_);
            fd_ = -1;
        }
        freeaddrinfo(found);
    }
}

RawClient::~RawClient() {
    if (fd_ >= 0) close(fd_);
}

void RawClient::send(const std::string& bytes) {
    size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error rather than raise SIGPIPE.
        // On any failure the remaining bytes are dropped without notice.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

RawClient::Reply RawClient::read(std::chrono::milliseconds timeout) {
    Reply reply;
    auto end = std::chrono::steady_clock::now() + timeout;
    xmmsipc::Frame frame;
    // Frames already buffered in reader_ are served before the socket is polled. So several
    // replies arriving in one read are returned by successive calls.
    while (reader_.next(frame) != xmmsipc::FrameReader::Status::Frame) {
        // The time left is recomputed on each pass, so the timeout bounds the whole read rather
        // than each poll.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd watched = {fd_, POLLIN, 0};
        if (fd_ < 0 || left.count() <= 0 || poll(&watched, 1, static_cast<int>(left.count())) <= 0)
            return reply;
        char buffer[4096];
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) return reply;
        reader_.append(buffer, static_cast<size_t>(n));
    }
    reply.received = true;
    reply.object = frame.header.object;
    reply.command = frame.header.command;
    reply.cookie = frame.header.cookie;
    // bytes is rebuilt by encoding the decoded header again and appending the raw payload.
    xmmsipc::encodeHeader(frame.header, reply.bytes);
    reply.bytes += frame.payload;
    xmmsipc::decodePayload(frame.payload, reply.value);
    return reply;
}

bool RawClient::closedByPeer(std::chrono::milliseconds timeout) {
    pollfd watched = {fd_, POLLIN, 0};
    if (fd_ < 0 || poll(&watched, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char byte;
    // Exactly one byte is read. End-of-file with nothing left in reader_ counts as closed, while a
    // byte that arrives instead is consumed and gives false.
    return ::read(fd_, &byte, 1) == 0 && reader_.pending() == 0;
}

bool RawClient::finish(std::chrono::milliseconds timeout) {
    if (fd_ < 0) return false;
    shutdown(fd_, SHUT_WR);
    auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd watched = {fd_, POLLIN, 0};
        if (left.count() <= 0 || poll(&watched, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buffer[4096];
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) return n == 0;
    }
}

RawClient::Reply RawClient::call(uint32_t object, uint32_t command,
                                 std::vector<xmmsipc::Value> args) {
    // cookie_ is taken before the increment, so the first call uses cookie 0.
    send(xmmsipc::encodeRequest(object, command, cookie_++, std::move(args)));
    return read();
}

bool RawClient::hello() {
    Reply reply = call(
        xmmsipc::obj::kMain, xmmsipc::cmd::kMainHello,
        {xmmsipc::Value::int64(xmmsipc::kProtocolVersion), xmmsipc::Value::string("xmms2-cli")});
    return reply.received && reply.command == xmmsipc::cmd::kReply;
}
