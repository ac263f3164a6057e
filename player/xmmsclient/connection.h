// One daemon connection of our XMMS2 client library: hello handshake, requests
// with cookies, replies demultiplexed by cookie, broadcast subscriptions whose
// messages are queued as they are read, and clean failure when the daemon goes
// away. The C calls in xmmsclient.cpp are thin wrappers around this.
//
// Usage:
//   xmmsclient::Connection conn("xmms2-cli");
//   if (!conn.connect("unix:///tmp/sock")) puts(conn.lastError());
//   xmmsclient::Reply reply;                  // the caller's; may be cleared and used again
//   conn.request(reply, obj::kPlayback, cmd::kPlaybackStatus, {});
//   conn.wait(reply);                         // reply.value / reply.errorText
//   conn.forget(reply);                       // not interested any more: drop its reply later
//   conn.subscribe(xmmsipc::broadcast::kPlaylistChanged);
//   conn.readAvailable();                     // what has arrived, without waiting
//   xmmsclient::Connection::Broadcast b;
//   while (conn.nextBroadcast(b)) ...         // b.broadcast, b.value; reads nothing
//
// A daemon that stops answering holds every wait until setTimeout's limit, if any.
//
// A wait reads up to its reply and no further: when it returns, every broadcast
// message the daemon sent before that reply is queued and none sent after it.
//
// Once its buffers have grown to the sizes in use, a request whose reply is a
// scalar allocates nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "player/xmmsclient/ipc_message.h"

namespace xmmsclient {

// The outcome of one request. Written once by whichever thread reads the reply,
// then published through `done`; read-only afterwards, until cleared for reuse.
struct Reply {
    uint32_t cookie = 0;
    std::atomic<bool> done{false};
    bool failed = false;
    std::string errorText;  // when failed
    xmmsipc::Value value;   // when not failed

    void fail(std::string text);
    // Back to the state of a new reply, for another request.
    void clear();
};

class Connection {
public:
    explicit Connection(std::string clientName);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the socket and says hello; null path means the default path.
    bool connect(const char* path);
    // Limits each later wait (socket opening, hello, reply, send) to `milliseconds`;
    // 0 waits for ever. A wait that runs out breaks the connection ("Timed out").
    void setTimeout(int milliseconds);
    bool connected();
    // Null when there is no error text.
    const char* lastError() const { return lastError_ ? lastError_->c_str() : nullptr; }

    // Sends one request at once; its outcome goes into `reply`, which must be new or
    // cleared, and must stay alive until it is done or forgotten. When the request
    // cannot be sent the reply already holds the error.
    void request(Reply& reply, uint32_t object, uint32_t command,
                 std::initializer_list<xmmsipc::Value> args);
    // Reads until the reply has arrived or the connection has failed.
    void wait(Reply& reply);
    // The caller has no more use for the reply; when it comes it is dropped.
    void forget(const Reply& reply);

    // One message of a subscribed broadcast.
    struct Broadcast {
        uint32_t broadcast = 0;  // xmmsipc::broadcast id
        xmmsipc::Value value;
    };
    // More messages than this waiting to be taken are dropped, all of them (see lost()).
    static constexpr size_t kMaxQueuedBroadcasts = 4096;

    // Sends a subscription (the daemon does not reply). False when not connected, when
    // already subscribed to it, or when the id names no broadcast.
    bool subscribe(uint32_t broadcast);
    // Reads what the socket holds without waiting, queuing broadcast messages and
    // handing replies to their requests. False when the connection is down.
    bool readAvailable();
    // Takes the oldest queued message, reading nothing. False when none is queued.
    bool nextBroadcast(Broadcast& out);
    // True once after queued messages were dropped.
    bool lost();

private:
    enum class State { Unconnected, Connected, Broken };

    struct Subscription {
        uint32_t cookie;
        uint32_t broadcast;
    };

    uint32_t takeCookie();
    bool write(const std::string& bytes);
    void sendLocked(Reply& reply, uint32_t object, uint32_t command,
                    std::initializer_list<xmmsipc::Value> args);
    void waitLocked(Reply& reply);
    void drainLocked();
    bool readSocket(bool block, const std::chrono::steady_clock::time_point* deadline = nullptr);
    bool dispatchBuffered(const Reply* awaited);
    void dispatch(const xmmsipc::Frame& frame);
    void queueBroadcast(const xmmsipc::Frame& frame);
    void breakDown(const char* why);

    std::mutex mutex_;
    const std::string clientName_;
    State state_ = State::Unconnected;
    int fd_ = -1;
    int timeoutMs_ = 0;
    uint32_t nextCookie_ = 0;
    std::optional<std::string> lastError_;
    xmmsipc::FrameReader reader_{xmmsipc::kMaxReplyPayload};
    // Kept between calls so their buffers keep their capacity.
    std::string outgoing_;
    xmmsipc::Frame incoming_;
    // Sent and not yet answered nor forgotten, oldest first (replies mostly come in order).
    std::vector<Reply*> pending_;
    std::vector<Subscription> subscriptions_;
    std::deque<Broadcast> broadcasts_;  // read and not yet taken, oldest first
    bool lost_ = false;
};

}  // namespace xmmsclient
