// Reads reply lines from a socket for tests that talk to a line protocol.
//
//   LineReader replies;
//   std::string line = replies.next(fd, 20000);   // "<none>" on silence or end
//
// Bytes after the returned line stay buffered for the next call; feed() adds bytes a
// caller has read itself (e.g. while it was also writing).
#pragma once

#include <poll.h>
#include <unistd.h>

#include <string>

class LineReader {
public:
    // The next line without its line feed, or "<none>" when the connection ends,
    // fails or stays silent for timeoutMs.
    std::string next(int fd, int timeoutMs) {
        for (;;) {
            std::size_t end = buffered.find('\n');
            if (end != std::string::npos) {
                std::string line = buffered.substr(0, end);
                buffered.erase(0, end + 1);
                return line;
            }
            pollfd wait = {fd, POLLIN, 0};
            char chunk[4096];
            ssize_t n = 0;
            if (fd < 0 || poll(&wait, 1, timeoutMs) != 1 ||
                (n = read(fd, chunk, sizeof chunk)) <= 0)
                return "<none>";
            feed(chunk, static_cast<std::size_t>(n));
        }
    }

    void feed(const char* data, std::size_t size) { buffered.append(data, size); }

private:
    std::string buffered;
};
