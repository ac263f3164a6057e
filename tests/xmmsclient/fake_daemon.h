// A scripted stand-in for xmms2d inside a test: serves one unix socket in a private
// directory on its own thread, records every request frame and answers through a
// handler. Connections are served one after another.
//
// Usage:
//   FakeDaemon daemon;                                  // hello -> 1, anything else -> NONE
//   daemon.setHandler([](const xmmsipc::Frame& f) { return FakeDaemon::reply(f, Value::int64(5));
//   }); xmmsc_connect(c, daemon.url().c_str()); daemon.requests(); // frames received so far
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player/xmmsclient/ipc_message.h"

class FakeDaemon {
public:
    struct Action {
        std::string bytes;         // written back (may be empty: no answer)
        bool close = false;        // then close the connection
        bool stopReading = false;  // then shut down reading but keep the socket open
    };
    using Handler = std::function<Action(const xmmsipc::Frame&)>;

    FakeDaemon();
    ~FakeDaemon();

    std::string url() const { return "unix://" + socketPath_; }
    void setHandler(Handler handler);
    std::vector<xmmsipc::Frame> requests() const;

    // The usual success and error replies to a request frame.
    static Action reply(const xmmsipc::Frame& request, const xmmsipc::Value& value);
    static Action error(const xmmsipc::Frame& request, const std::string& text);
    // Hello answered with 1, every other request with NONE.
    static Action standard(const xmmsipc::Frame& request);

private:
    void serve();
    void serveConnection(int fd);

    std::string dir_, socketPath_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    mutable std::mutex mutex_;
    Handler handler_;
    std::vector<xmmsipc::Frame> requests_;
    std::thread thread_;
};
