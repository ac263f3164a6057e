// SIGINT and SIGTERM as an input source: each queues a quit command behind the
// events already read. Installs its handlers when created and restores the
// previous ones when destroyed; one instance at a time, as the handler writes
// to a process-wide pipe. Created by the application object; event-loop thread only.
#ifndef PLATFORM_QUITSIGNALS_H
#define PLATFORM_QUITSIGNALS_H

#include <string>
#include <vector>

#include "platform/inputsource.h"

class QuitSignals : public InputSource {
public:
    // A failure is reported on standard error, prefixed with `programName`;
    // the signals then keep their previous handling.
    explicit QuitSignals(const std::string& programName);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    void pollDescriptors(std::vector<pollfd>& fds) override;
    void read(const std::vector<pollfd>& ready, EventQueue& queue) override;

private:
    std::size_t descriptor = 0;  // index of the pipe in the loop's descriptors
    bool polled = false;
};

#endif
