// A source of user events (platform/userevent.h) for the event loop: the
// event socket, Linux input devices, a desktop window. The loop waits on
// every source's descriptors at once, then lets each source, in the order
// they were added, read what is ready; the commands they queue are handled in
// queue order.
//
//   class MySource : public InputSource {
//       void pollDescriptors(std::vector<pollfd>& fds) override { fds.push_back({fd, POLLIN, 0}); }
//       void read(const std::vector<pollfd>& ready, EventQueue& queue) override {
//           ... queue.push(command);
//       }
//   };
//   app.addSource(std::make_unique<MySource>(...));
//
// The application owns its sources and destroys them, last added first, when
// it is destroyed, after refusing the commands still queued. Everything runs
// on the event-loop thread (the one that runs exec()).
#ifndef PLATFORM_INPUTSOURCE_H
#define PLATFORM_INPUTSOURCE_H

#include <poll.h>

#include <cstddef>
#include <vector>

#include "platform/protocol.h"

class InputSource;

// The loop's queue of commands waiting to be handled, in arrival order.
class EventQueue {
public:
    virtual ~EventQueue() = default;
    // Queues `command`. When `replyTo` is set, its handled(token) runs once
    // the command has been handled (or refused at the end).
    virtual void push(const Command& command, InputSource* replyTo = nullptr,
                      unsigned long token = 0) = 0;
    virtual std::size_t size() const = 0;
};

class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends the descriptors the loop should wait on; none is fine.
    virtual void pollDescriptors(std::vector<pollfd>& fds) = 0;
    // Milliseconds after which read() wants to run even if no descriptor is
    // ready (for sources that must be pumped); -1 for never.
    virtual int timeoutMs() const { return -1; }
    // Reads what is ready without blocking and queues the events it makes.
    // Runs after every wait of the loop, whether or not this source's
    // descriptors are ready. `ready` is the vector pollDescriptors filled, in
    // the same order, with the poll results set, so a source may remember
    // where its own entries start. While many commands are queued the loop
    // handles them before it reads again, so sources need no limit of their own.
    virtual void read(const std::vector<pollfd>& ready, EventQueue& queue) = 0;
    // A command this source queued with a reply wanted has been handled;
    // `refused` when the application had ended before handling it.
    virtual void handled(unsigned long token, bool refused) {
        (void)token;
        (void)refused;
    }
};

#endif
