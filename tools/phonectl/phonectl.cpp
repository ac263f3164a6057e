// phonectl: sends events to a running program over its event socket, the way
// the phone's keys, touch screen, flip and framework would.
//
//   phonectl key 0x1005 press     phonectl flip close
//   phonectl focus in             phonectl property 998
//   phonectl mouse 50 30 1        phonectl tap 50 30   (touch, then release)
//   phonectl quit                 phonectl -           (lines from standard input)
//
// Each event is sent once the previous one has been handled, so a script's
// events take effect in order. Exit status 0 when every event was accepted.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/protocol.h"

namespace {

const int REPLY_TIMEOUT_MS = 30000;

int usage(FILE* out = stderr, int status = 2) {
    std::fprintf(out,
                 "usage: phonectl mouse X Y BUTTONS | tap X Y | key CODE press|release |\n"
                 "                focus in|out | property N | flip close|open | quit | -\n"
                 "Sends to the socket in $BRELKO_EVENTS, else $XDG_RUNTIME_DIR/brelko-events,\n"
                 "else /tmp/brelko-UID/events.\n");
    return status;
}

class Link {
public:
    ~Link() {
        if (fd >= 0) close(fd);
    }

    bool open(const std::string& path) {
        sockaddr_un address;
        std::memset(&address, 0, sizeof address);
        if (path.size() >= sizeof address.sun_path) {
            std::fprintf(stderr, "phonectl: socket path too long: %s\n", path.c_str());
            return false;
        }
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::fprintf(stderr, "phonectl: cannot reach %s: %s\n", path.c_str(),
                         std::strerror(errno));
            return false;
        }
        return true;
    }

    // Sends one line and waits for its reply; false when it was refused.
    bool send(const std::string& line) {
        std::string data = line + "\n";
        for (std::size_t done = 0; done < data.size();) {
            ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                std::fprintf(stderr, "phonectl: sending failed: %s\n", std::strerror(errno));
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        std::string reply;
        if (!readLine(reply)) return false;
        if (reply != "ok") {
            std::fprintf(stderr, "phonectl: %s: %s\n", line.c_str(), reply.c_str());
            return false;
        }
        return true;
    }

private:
    bool readLine(std::string& line) {
        for (;;) {
            std::size_t end = buffered.find('\n');
            if (end != std::string::npos) {
                line = buffered.substr(0, end);
                buffered.erase(0, end + 1);
                return true;
            }
            pollfd wait = {fd, POLLIN, 0};
            int ready = poll(&wait, 1, REPLY_TIMEOUT_MS);
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) {
                std::fprintf(stderr, "phonectl: no reply within %d s\n", REPLY_TIMEOUT_MS / 1000);
                return false;
            }
            char chunk[512];
            ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                std::fprintf(stderr,
                             "phonectl: the program closed the connection without a reply\n");
                return false;
            }
            buffered.append(chunk, static_cast<std::size_t>(n));
        }
    }

    int fd = -1;
    std::string buffered;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words[0] == "-h" || words[0] == "--help") return usage(stdout, 0);
    std::vector<std::string> lines;
    bool fromInput = words.size() == 1 && words[0] == "-";
    if (words[0] == "tap") {
        // A tap is a touch and its release at the same place.
        if (words.size() != 3) return usage();
        lines.push_back("mouse " + words[1] + " " + words[2] + " 1");
        lines.push_back("mouse " + words[1] + " " + words[2] + " 0");
    } else if (!fromInput) {
        std::string line;
        for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
        lines.push_back(line);
    }

    std::string path, error;
    const char* chosen = std::getenv("BRELKO_EVENTS");
    if (!eventSocketPath(chosen ? chosen : "", path, error, false)) {
        std::fprintf(stderr, "phonectl: %s\n", error.c_str());
        return 1;
    }
    Link link;
    if (!link.open(path)) return 1;
    bool allAccepted = true;
    if (fromInput) {
        std::string line;
        while (std::getline(std::cin, line)) allAccepted = link.send(line) && allAccepted;
    } else {
        for (const std::string& line : lines)
            if (!link.send(line)) return 1;
    }
    return allAccepted ? 0 : 1;
}
