// The platform's source of window-system events: the listening event socket,
// its client connections, the SIGINT/SIGTERM catcher and the queue of
// commands waiting to be handled. Used by QApplication on the event-loop
// thread only.
//
// poll() reads whatever the sockets and signals offer into the queue, take()
// hands out the oldest command, and finish() sends its reply.
#ifndef PLATFORM_EVENTSOURCE_H
#define PLATFORM_EVENTSOURCE_H

#include <deque>
#include <map>
#include <string>

#include "platform/protocol.h"

// A queued command, the connection it came from (-1: the platform's own) and
// its place among that connection's lines.
struct QueuedCommand {
    int connection;
    unsigned long sequence;
    Command command;
};

class EventSource {
public:
    // Opens the event socket (see eventSocketPath) and installs the signal
    // handlers. Problems are reported on standard error, prefixed with
    // `programName`; the program then runs without that source.
    explicit EventSource(const std::string& programName);
    // Refuses the commands still queued, closes every connection and removes
    // the socket.
    ~EventSource();
    EventSource(const EventSource&) = delete;
    EventSource& operator=(const EventSource&) = delete;

    // Queues a command of the platform itself, answered to nobody.
    void queue(const Command& command);
    // Reads what has arrived; when `wait` and nothing is queued, first waits
    // until something arrives.
    void poll(bool wait);
    std::size_t queued() const { return pending.size(); }

    // Hands out the oldest queued command; it stays owed a reply.
    QueuedCommand take();
    // Sends the reply of a command that has been handled.
    void finish(const QueuedCommand& entry);

private:
    struct Connection {
        int fd;
        std::string input;                // bytes after the last complete line
        std::string output;               // replies not yet written
        bool discarding = false;          // inside a line that was too long
        bool closed = false;              // no more input: end of file or error
        int owed = 0;                     // queued lines still to be answered
        unsigned long queuedLines = 0;    // sequence number of the next line
        unsigned long answeredLines = 0;  // sequence number of the next reply
        // Replies of lines handled before an earlier line of the connection
        // (an event handler ran processEvents), held back until it is done.
        std::map<unsigned long, std::string> heldReplies;
    };
    void openSocket();
    void accept();
    void read(int id, Connection& connection);
    void queueCommand(int id, Connection& connection, const Command& command);
    // Queues a reply for output in the order of the connection's lines.
    void answer(Connection& connection, unsigned long sequence, const std::string& reply);
    void removeSocket();
    // Run by exit(): a program that ends without returning from main (as on
    // a failed start-up) leaves no socket file behind either.
    static void removeSocketAtExit();
    void flush(Connection& connection);
    void dropFinished();
    void report(const std::string& message) const;

    std::string program;
    std::string path;  // socket path, empty without a socket
    int listener = -1;
    unsigned long long socketInode = 0;
    int nextId = 0;
    std::map<int, Connection> connections;
    std::deque<QueuedCommand> pending;
};

#endif
