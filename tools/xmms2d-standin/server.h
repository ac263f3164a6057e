// Sockets and the event loop of the stand-in daemon: listens on unix and loopback TCP
// addresses, serves any number of clients from one thread with poll(), cuts their byte
// streams into frames, hands each frame to the connection's Session and writes the
// reply, sends the broadcasts the state records to the clients subscribed to them, and
// keeps the request log.
//
//   Server server(state, options);
//   if (!server.listen("unix:///tmp/sock", error)) { ... }   // announces "listening on ..."
//   server.run();                       // until Server::requestStop() (signal handlers)
//
// Each connection's requests are answered one after another in arrival order. A request
// named in Options::delays holds up its connection (only) until its reply is sent; one in
// Options::hangUps closes the connection instead of being answered. A fault (see
// requests.h) is logged as "FAULT: ..." in the request log and on standard error, and
// closes that connection. Replies to the requests before a hang-up or a fault are
// still sent. A request the real daemon would crash on is answered with an error and
// logged as "REFUSED: ...". At quit (the request, SIGTERM or SIGINT) the subscribers
// get the quit broadcast before every connection closes.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/xmms2d-standin/options.h"
#include "tools/xmms2d-standin/state.h"

class Server {
public:
    Server(DaemonState& state, const Options& options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Opens the request log named in the options, if any.
    bool openLog(std::string& error);
    // Starts listening on one IPC URL; prints "listening on <url>" on standard output once
    // clients can connect (for a TCP port 0, with the port actually taken).
    bool listen(const std::string& url, std::string& error);
    // Serves clients until requestStop(); removes the unix socket files on the way out.
    void run();
    // Safe to call from a signal handler.
    static void requestStop();

private:
    struct Connection;
    struct Listener {
        int fd;
        std::string socketFile;  // unix sockets: removed at the end
    };

    void accept(const Listener& listener);
    // Reads what the client sent; false when the connection is to be closed.
    bool receive(Connection& c);
    // Handles the complete frames received, up to a reply that must wait; false when
    // the connection is to be closed once the replies already due have been sent.
    bool process(Connection& c);
    bool flush(Connection& c);
    // Sends the changes the state recorded to their subscribers; with `later`, those to
    // come after the current reply are put there instead.
    void announce(std::vector<Change>* later = nullptr);
    void broadcast(const std::vector<Change>& changes);
    void logLine(const std::string& line);
    void logFault(const Connection& c, const std::string& why);
    void logRefusal(const Connection& c, const std::string& why);
    // The quit broadcast to its subscribers, then every connection closed.
    void shutDown();
    void logFrame(const char* direction, const Connection& c, const std::string& bytes);

    DaemonState& state_;
    const Options& options_;
    FILE* log_ = nullptr;
    std::vector<Listener> listeners_;
    std::vector<std::unique_ptr<Connection>> connections_;
    int64_t nextConnectionId_ = 1;
    std::chrono::steady_clock::time_point started_;
    bool stopping_ = false;  // a client sent quit
};
