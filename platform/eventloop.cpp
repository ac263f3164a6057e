// One wait over every input source, and the queue of their commands.
#include "platform/eventloop.h"

#include <cerrno>

namespace {

// While this many commands wait, no source is read: a client that floods the
// loop is then held back by its kernel buffer instead of our memory.
const std::size_t MAX_QUEUED = 256;

}  // namespace

EventLoop::~EventLoop() {
    // Every refusal first: the sources it goes to must still exist.
    for (const QueuedCommand& entry : pending)
        if (entry.replyTo) entry.replyTo->handled(entry.token, true);
    pending.clear();
    while (!sources.empty()) sources.pop_back();
}

void EventLoop::add(std::unique_ptr<InputSource> source) { sources.push_back(std::move(source)); }

void EventLoop::push(const Command& command, InputSource* replyTo, unsigned long token) {
    QueuedCommand entry;
    entry.command = command;
    entry.replyTo = replyTo;
    entry.token = token;
    pending.push_back(std::move(entry));
}

void EventLoop::pushFollowUp(std::function<void()> work, InputSource* replyTo,
                             unsigned long token) {
    QueuedCommand entry;
    entry.command.kind = Command::Ignore;
    entry.replyTo = replyTo;
    entry.token = token;
    entry.followUp = true;
    entry.work = std::move(work);
    pending.push_back(std::move(entry));
}

bool EventLoop::takeFollowUp(QueuedCommand& entry) {
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (!it->followUp) continue;
        entry = std::move(*it);
        pending.erase(it);
        return true;
    }
    return false;
}

QueuedCommand EventLoop::take() {
    QueuedCommand entry = std::move(pending.front());
    pending.pop_front();
    return entry;
}

void EventLoop::poll(bool wait) {
    if (pending.size() >= MAX_QUEUED) return;
    descriptors.clear();
    int timeout = wait && pending.empty() ? -1 : 0;
    for (const auto& source : sources) {
        source->pollDescriptors(descriptors);
        int wanted = source->timeoutMs();
        if (wanted >= 0 && (timeout < 0 || wanted < timeout)) timeout = wanted;
    }
    int ready;
    do {
        ready = ::poll(descriptors.data(), descriptors.size(), timeout);
    } while (ready < 0 && errno == EINTR && timeout == 0);
    // A signal interrupted the wait: nothing is ready (its byte is read next time).
    if (ready < 0)
        for (pollfd& descriptor : descriptors) descriptor.revents = 0;
    for (const auto& source : sources) source->read(descriptors, *this);
}
