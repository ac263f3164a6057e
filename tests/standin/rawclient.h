// A bare protocol client for the stand-in's tests: whole frames over a real socket,
// built and read with our wire codec, so that tests control every byte sent.
//
//   RawClient client(daemon.path());
//   ASSERT_TRUE(client.hello());
//   RawClient::Reply r = client.call(xmmsipc::obj::kPlayback, xmmsipc::cmd::kPlaybackStatus);
//   EXPECT_EQ(r.value, xmmsipc::Value::int64(0));
//
// Reads wait at most `timeout` (generous); a closed connection or a timeout gives a
// reply with `received` false.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "player/xmmsclient/ipc_message.h"

class RawClient {
public:
    struct Reply {
        bool received = false;
        uint32_t object = 0;
        uint32_t command = 0;  // xmmsipc::cmd::kReply or kError
        uint32_t cookie = 0;
        xmmsipc::Value value;
        std::string bytes;  // the whole frame as received
    };

    // `url` is "unix:///path" or "tcp://host:port".
    explicit RawClient(const std::string& url);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    void send(const std::string& bytes);
    Reply read(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True when the stand-in closes the connection without sending anything more.
    bool closedByPeer(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Says that nothing more will be sent and reads whatever comes until the stand-in
    // closes its end; true when it did within the timeout.
    bool finish(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Sends a request with the next cookie (counting from 0) and reads its reply.
    Reply call(uint32_t object, uint32_t command, std::vector<xmmsipc::Value> args = {});
    // The hello of protocol 24 as "xmms2-cli"; true on a successful reply.
    bool hello();
    uint32_t nextCookie() const { return cookie_; }

private:
    int fd_ = -1;
    uint32_t cookie_ = 0;
    xmmsipc::FrameReader reader_{xmmsipc::kMaxReplyPayload};
};
