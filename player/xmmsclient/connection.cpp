// Daemon connection: framing over the socket and matching replies by cookie; see connection.h.
#include "player/xmmsclient/connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "player/xmmsclient/transport.h"

namespace xmmsclient {

using xmmsipc::Value;

namespace {
const char kDisconnected[] = "Disconnected";
const char kNotRunning[] = "xmms2d is not running.";
const char kNotConnected[] = "Not connected";
const char kMalformedReply[] = "Malformed reply";
const char kTimedOut[] = "Timed out";
// The reference client keeps at most this much of a given path.
constexpr size_t kMaxPathLength = 254;
// Room reserved up front, so the usual requests and their bookkeeping never allocate.
constexpr size_t kReservedPending = 16;
constexpr size_t kReservedRequestBytes = 256;
}  // namespace

void Reply::fail(std::string text) {
    failed = true;
    errorText = std::move(text);
    done.store(true, std::memory_order_release);
}

void Reply::clear() {
    cookie = 0;
    done.store(false, std::memory_order_relaxed);
    failed = false;
    errorText.clear();
    value = Value();
}

Connection::Connection(std::string clientName) : clientName_(std::move(clientName)) {
    pending_.reserve(kReservedPending);
    outgoing_.reserve(kReservedRequestBytes);
}

Connection::~Connection() {
    if (fd_ >= 0) close(fd_);
}

bool Connection::connect(const char* path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Unconnected) {  // one connect per handle; nothing reconnects
        lastError_ = state_ == State::Connected ? "already connected" : kDisconnected;
        return false;
    }
    std::optional<std::string> url = path ? std::optional<std::string>(path) : defaultIpcPath();
    if (!url) {  // no path and no password entry to form one: the reference leaves no text
        lastError_.reset();
        return false;
    }
    if (url->size() > kMaxPathLength) url->resize(kMaxPathLength);
    fd_ = openIpcSocket(*url, timeoutMs_);
    if (fd_ < 0) {
        lastError_ = kNotRunning;
        return false;
    }
    if (timeoutMs_ > 0) {
        // A daemon that stops reading would otherwise hold a send for ever.
        const timeval limit{timeoutMs_ / 1000, (timeoutMs_ % 1000) * 1000};
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    state_ = State::Connected;
    lastError_.reset();
    Reply hello;
    sendLocked(hello, xmmsipc::obj::kMain, xmmsipc::cmd::kMainHello,
               {Value::int64(xmmsipc::kProtocolVersion), Value::string(clientName_)});
    waitLocked(hello);  // done or failed, so no longer pending when it goes out of scope
    if (!hello.failed && hello.value.is(xmmsipc::Type::Int64)) return true;
    // A refused hello leaves the connection unusable; its text (the daemon's, or
    // "Disconnected" from a connection already broken) becomes the last error.
    breakDown(hello.failed ? hello.errorText.c_str() : kMalformedReply);
    return false;
}

void Connection::setTimeout(int milliseconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    timeoutMs_ = std::max(milliseconds, 0);
}

bool Connection::connected() {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ == State::Connected;
}

void Connection::request(Reply& reply, uint32_t object, uint32_t command,
                         std::initializer_list<Value> args) {
    std::lock_guard<std::mutex> lock(mutex_);
    drainLocked();  // drop replies nobody waits for before they pile up
    sendLocked(reply, object, command, args);
}

// The reference client's counter, except that it never comes back to 0: the daemon
// takes a signal request with cookie 0 for none.
uint32_t Connection::takeCookie() {
    const uint32_t cookie = nextCookie_++;
    if (nextCookie_ == 0) nextCookie_ = 1;
    return cookie;
}

// Sends a whole message; false (the connection broken down) when the socket refuses.
bool Connection::write(const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            breakDown(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? kTimedOut
                                                                         : kDisconnected);
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

void Connection::sendLocked(Reply& reply, uint32_t object, uint32_t command,
                            std::initializer_list<Value> args) {
    if (state_ != State::Connected) {
        reply.fail(state_ == State::Broken ? kDisconnected : kNotConnected);
        return;
    }
    reply.cookie = takeCookie();
    outgoing_.clear();
    xmmsipc::encodeRequestTo(outgoing_, object, command, reply.cookie, args.begin(), args.size());
    if (!write(outgoing_)) {
        reply.fail(kDisconnected);
        return;
    }
    pending_.push_back(&reply);
}

void Connection::wait(Reply& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    waitLocked(reply);
}

void Connection::waitLocked(Reply& reply) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    while (!reply.done.load(std::memory_order_acquire) && state_ == State::Connected) {
        if (!dispatchBuffered(&reply) || reply.done.load(std::memory_order_acquire)) break;
        readSocket(true, timeoutMs_ > 0 ? &deadline : nullptr);
    }
    // Still open here means it was no longer pending when the connection broke: it never will be
    // answered.
    if (!reply.done.load(std::memory_order_acquire)) reply.fail(kDisconnected);
}

// Hands out what has arrived without waiting for more: the frames already read first,
// so that none is lost when the socket then reports the end.
void Connection::drainLocked() {
    if (state_ == State::Connected && dispatchBuffered(nullptr) && readSocket(false))
        dispatchBuffered(nullptr);
}

void Connection::forget(const Reply& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find(pending_.begin(), pending_.end(), &reply);
    if (it != pending_.end()) pending_.erase(it);
}

bool Connection::subscribe(uint32_t broadcast) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Connected || !xmmsipc::isBroadcast(broadcast)) return false;
    for (const Subscription& s : subscriptions_)
        if (s.broadcast == broadcast) return false;  // a second one would double every message
    const uint32_t cookie = takeCookie();
    const Value id = Value::int64(broadcast);
    outgoing_.clear();
    xmmsipc::encodeRequestTo(outgoing_, xmmsipc::obj::kSignal, xmmsipc::cmd::kBroadcast, cookie,
                             &id, 1);
    if (!write(outgoing_)) return false;
    subscriptions_.push_back({cookie, broadcast});
    return true;
}

bool Connection::readAvailable() {
    std::lock_guard<std::mutex> lock(mutex_);
    drainLocked();
    return state_ == State::Connected;
}

bool Connection::nextBroadcast(Broadcast& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (broadcasts_.empty()) return false;
    out = std::move(broadcasts_.front());
    broadcasts_.pop_front();
    return true;
}

bool Connection::lost() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(lost_, false);
}

// Reads once from the socket, waiting for data when `block` (until `deadline`
// when given, then breaking down). False when the connection has failed.
bool Connection::readSocket(bool block, const std::chrono::steady_clock::time_point* deadline) {
    char buffer[65536];
    for (;;) {
        if (block && deadline) {
            using namespace std::chrono;
            const auto left = duration_cast<milliseconds>(*deadline - steady_clock::now()).count();
            pollfd readable{fd_, POLLIN, 0};
            const int ready = left > 0 ? poll(&readable, 1, static_cast<int>(left)) : 0;
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) {
                breakDown(kTimedOut);
                return false;
            }
        }
        const ssize_t n = recv(fd_, buffer, sizeof buffer, block ? 0 : MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && !block && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n <= 0) {
            breakDown(kDisconnected);
            return false;
        }
        reader_.append(buffer, static_cast<size_t>(n));
        return true;
    }
}

// Hands out the complete frames read so far, up to and including the reply of
// `awaited` (all of them when null). False when the stream broke.
bool Connection::dispatchBuffered(const Reply* awaited) {
    for (;;) {
        if (awaited && awaited->done.load(std::memory_order_acquire)) return true;
        switch (reader_.next(incoming_)) {
            case xmmsipc::FrameReader::Status::Frame:
                dispatch(incoming_);
                if (incoming_.payload.capacity() > xmmsipc::kKeptBufferCapacity)
                    std::string().swap(incoming_.payload);
                break;
            case xmmsipc::FrameReader::Status::Incomplete:
                return true;
            case xmmsipc::FrameReader::Status::Oversized:
                breakDown(kDisconnected);
                return false;
        }
    }
}

void Connection::dispatch(const xmmsipc::Frame& frame) {
    // The object tells events from replies; a cookie alone could belong to either.
    if (frame.header.object == xmmsipc::obj::kSignal) {
        queueBroadcast(frame);
        return;
    }
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&frame](const Reply* r) { return r->cookie == frame.header.cookie; });
    if (it == pending_.end()) return;  // released before its reply came, or nobody's
    Reply* reply = *it;
    pending_.erase(it);
    Value payload;
    const bool decoded = xmmsipc::decodePayload(frame.payload, payload);
    if (decoded && frame.header.command == xmmsipc::cmd::kReply) {
        reply->value = std::move(payload);
        reply->done.store(true, std::memory_order_release);
    } else if (decoded && frame.header.command == xmmsipc::cmd::kError &&
               payload.is(xmmsipc::Type::Error)) {
        reply->fail(std::move(payload.text));
    } else {
        reply->fail(kMalformedReply);
    }
}

// Signals are never requested, so only broadcast messages of a subscription count;
// one that does not decode is dropped like a message of no subscription.
void Connection::queueBroadcast(const xmmsipc::Frame& frame) {
    if (frame.header.command != xmmsipc::cmd::kBroadcast) return;
    auto it =
        std::find_if(subscriptions_.begin(), subscriptions_.end(),
                     [&frame](const Subscription& s) { return s.cookie == frame.header.cookie; });
    Broadcast message;
    if (it == subscriptions_.end() || !xmmsipc::decodePayload(frame.payload, message.value)) return;
    if (broadcasts_.size() >= kMaxQueuedBroadcasts) {
        // A gap would go unnoticed in what is left, so nothing of it is kept.
        broadcasts_.clear();
        lost_ = true;
    }
    message.broadcast = it->broadcast;
    broadcasts_.push_back(std::move(message));
}

// Closes the socket and fails every pending reply with `why`; harmless when already broken.
void Connection::breakDown(const char* why) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    state_ = State::Broken;
    lastError_ = why;
    for (Reply* reply : pending_) reply->fail(why);
    pending_.clear();
}

}  // namespace xmmsclient
