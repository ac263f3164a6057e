// The event socket as an input source: the listening socket of
// platform/protocol.h and its client connections. Each line a client sends
// becomes one queued command, and the client gets the line's reply once the
// command has been handled. Created by the application object (phone/phone.h);
// event-loop thread only.
#ifndef PLATFORM_EVENTSOCKET_H
#define PLATFORM_EVENTSOCKET_H

#include <map>
#include <string>
#include <vector>

#include "platform/inputsource.h"

class EventSocket : public InputSource {
public:
    // Opens the event socket at eventSocketPath(chosenPath). Problems are
    // reported on standard error, prefixed with `programName`; the program
    // then runs without the socket.
    EventSocket(const std::string& programName, const std::string& chosenPath);
    // Closes every connection and removes the socket.
    ~EventSocket() override;
    EventSocket(const EventSocket&) = delete;
    EventSocket& operator=(const EventSocket&) = delete;

    void pollDescriptors(std::vector<pollfd>& fds) override;
    void read(const std::vector<pollfd>& ready, EventQueue& queue) override;
    void handled(unsigned long token, bool refused) override;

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
        // was done (its handler waits for the pending events), held back
        // until it is.
        std::map<unsigned long, std::string> heldReplies;
    };
    // A queued line: its connection, its place among that connection's
    // lines and the reply it gets once handled.
    struct Line {
        int connection;
        unsigned long sequence;
        std::string reply;
    };
    void openSocket(const std::string& chosenPath);
    void accept();
    void read(int id, Connection& connection, EventQueue& queue);
    void queueLine(int id, Connection& connection, const Command& command, EventQueue& queue);
    // Queues a reply for output in the order of the connection's lines.
    void answer(Connection& connection, unsigned long sequence, const std::string& reply);
    void removeSocket();
    void flush(Connection& connection);
    void dropFinished();
    void report(const std::string& message) const;

    std::string program;
    std::string path;  // socket path, empty without a socket
    int listener = -1;
    unsigned long long socketInode = 0;
    int nextId = 0;
    std::map<int, Connection> connections;
    std::map<unsigned long, Line> waiting;  // by token
    unsigned long nextToken = 0;
    // Where this source's entries start in the loop's descriptors, and the
    // connection id of each (-1 for the listener).
    std::size_t firstDescriptor = 0;
    std::vector<int> polled;
};

#endif
