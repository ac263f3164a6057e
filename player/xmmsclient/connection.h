// One daemon connection of our XMMS2 client library: hello handshake, requests
// with cookies, replies demultiplexed by cookie, and clean failure when the daemon
// goes away. The C calls in xmmsclient.cpp are thin wrappers around this.
//
// Usage:
//   auto conn = std::make_shared<xmmsclient::Connection>("xmms2-cli");
//   if (!conn->connect("unix:///tmp/sock")) puts(conn->lastError());
//   auto reply = conn->request(obj::kPlayback, cmd::kPlaybackStatus, {});
//   conn->wait(*reply);                       // reply->value / reply->errorText
//   conn->forget(*reply);                     // not interested any more: drop its reply later
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "player/xmmsclient/ipc_message.h"

namespace xmmsclient {

// The outcome of one request. Written once by whichever thread reads the reply,
// then published through `done`; read-only afterwards.
struct Reply {
  uint32_t cookie = 0;
  std::atomic<bool> done{false};
  bool failed = false;
  std::string errorText;  // when failed
  xmmsipc::Value value;   // when not failed

  void fail(std::string text);
};

class Connection {
 public:
  explicit Connection(std::string clientName) : clientName_(std::move(clientName)) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens the socket and says hello; null path means the default path.
  bool connect(const char* path);
  // Null when there is no error text.
  const char* lastError() const { return lastError_ ? lastError_->c_str() : nullptr; }

  // Sends one request at once. Never null: when it cannot be sent the reply
  // already holds the error.
  std::shared_ptr<Reply> request(uint32_t object, uint32_t command, std::vector<xmmsipc::Value> args);
  // Reads until the reply has arrived or the connection has failed.
  void wait(Reply& reply);
  // The caller has no more use for the reply; when it comes it is dropped.
  void forget(const Reply& reply);

 private:
  enum class State { Unconnected, Connected, Broken };

  std::shared_ptr<Reply> sendLocked(uint32_t object, uint32_t command, std::vector<xmmsipc::Value> args);
  void waitLocked(Reply& reply);
  bool receive(bool block);
  void dispatch(const xmmsipc::Frame& frame);
  void breakDown(const char* why);

  std::mutex mutex_;
  const std::string clientName_;
  State state_ = State::Unconnected;
  int fd_ = -1;
  uint32_t nextCookie_ = 0;
  std::optional<std::string> lastError_;
  xmmsipc::FrameReader reader_{xmmsipc::kMaxReplyPayload};
  std::map<uint32_t, std::shared_ptr<Reply>> pending_;
};

}  // namespace xmmsclient
