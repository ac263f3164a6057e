// The queue and the wait behind the application's event loop: the input
// sources, the commands they queued, and one poll over all their descriptors.
// Owned by the application object; used on the event-loop thread only.
//
// poll() lets the sources read what has arrived and take() hands out the
// oldest command; whoever handles it then tells its source (replyTo). A
// handler that must act once the commands queued before it are handled
// queues a follow-up (pushFollowUp), which take() hands out in its turn.
#ifndef PLATFORM_EVENTLOOP_H
#define PLATFORM_EVENTLOOP_H

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/inputsource.h"

// A queued command and whom to tell once it has been handled; or a
// handler's follow-up (`followUp` set: run `work`, if any, then tell).
struct QueuedCommand {
    Command command;
    InputSource* replyTo = nullptr;
    unsigned long token = 0;
    bool followUp = false;
    std::function<void()> work;
};

class EventLoop : public EventQueue {
public:
    EventLoop() = default;
    // Refuses the commands still queued, then destroys the sources, last added first.
    ~EventLoop() override;
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Not from inside a source's own calls.
    void add(std::unique_ptr<InputSource> source);

    void push(const Command& command, InputSource* replyTo = nullptr,
              unsigned long token = 0) override;
    std::size_t size() const override { return pending.size(); }
    // Queues a follow-up behind everything queued so far; `replyTo` is told
    // once it has run (the reply its command waits for).
    void pushFollowUp(std::function<void()> work, InputSource* replyTo = nullptr,
                      unsigned long token = 0);

    // Waits for the sources' descriptors (when `wait` and nothing is queued:
    // until one is ready or the shortest source timeout passes; otherwise not
    // at all), then lets every source read. Reads nothing while the queue is full.
    void poll(bool wait);
    // Hands out the oldest queued command.
    QueuedCommand take();
    // Takes the oldest follow-up out of the queue, leaving the commands
    // around it; false when none waits.
    bool takeFollowUp(QueuedCommand& entry);

private:
    std::vector<std::unique_ptr<InputSource>> sources;
    std::deque<QueuedCommand> pending;
    std::vector<pollfd> descriptors;  // kept between polls to reuse its memory
};

#endif
