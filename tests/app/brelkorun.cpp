// The end-to-end test harness; see brelkorun.h.
#include "tests/app/brelkorun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

// Upper bound in milliseconds for every wait: connecting, each reply, each poll of a batch and
// counting frames.
const int PATIENCE_MS = 60000;

// A file that can't be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

BrelkoRun::BrelkoRun(const std::vector<std::string>& environment, const std::string& argv0,
                     const std::vector<std::string>& arguments) {
    char pattern[] = "/tmp/brelko-e2e-XXXXXX";
    // If the directory can't be made, no program starts: pid stays -1, so running() is false,
    // exitStatus() is -1 and the destructor removes nothing.
    if (!mkdtemp(pattern)) return;
    dir = pattern;
    framebuffer = dir + "/framebuffer";
    events = dir + "/events";
    output = dir + "/stdout";
    errors = dir + "/stderr";
    // The framebuffer file exists and is empty before the program starts, so frame() and
    // waitForFrames() have a file to look at, and a run that draws nothing leaves it at size 0.
    close(open(framebuffer.c_str(), O_CREAT | O_WRONLY, 0600));

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back("FRAMEBUFFER=" + framebuffer);
    env.push_back("BRELKO_EVENTS=" + events);
    env.push_back("XDG_CONFIG_HOME=" + dir + "/config");
    // Never the test machine's own keyboards or touch screens.
    env.push_back("BRELKO_INPUT=none");
    // Frames compared with a reference must not depend on the moment the
    // analyser's bars were caught; the tests of the visualization turn it on.
    env.push_back("BRELKO_VISUALIZATION=off");
#ifdef BRELKO_EMULATED
    // BRELKO_PATH is a script starting the emulator, and a script loses the argv[0]
    // it was started with; qemu-user takes the program's from here.
    env.push_back("QEMU_ARGV0=" + argv0);
#endif
    // The caller's entries come last, so they win over the inherited environment and the harness's
    // own settings in the pass below.
    env.insert(env.end(), environment.begin(), environment.end());
    // Later entries win: keep only the last of each name.
    std::vector<char*> envp;
    // An entry is kept only when no later entry has the same name; with FRAMEBUFFER=x followed by
    // FRAMEBUFFER=/dev/null, only the second reaches the program. envp points into env's strings,
    // which stay unchanged until execve.
    for (std::size_t i = 0; i < env.size(); ++i) {
        std::string name = env[i].substr(0, env[i].find('='));
        bool overridden = false;
        for (std::size_t j = i + 1; j < env.size() && !overridden; ++j)
            overridden = env[j].compare(0, name.size() + 1, name + "=") == 0;
        if (!overridden) envp.push_back(env[i].data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> words = {argv0};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid = fork();
    // The child sends standard output and error to the two files and starts in the source tree;
    // any failed step, or a failed execve, ends it with status 127.
    if (pid == 0) {
        int out = open(output.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        int err = open(errors.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(SOURCE_DIR) != 0)
            _exit(127);
        execve(BRELKO_PATH, argv.data(), envp.data());
        _exit(127);
    }
}

BrelkoRun::~BrelkoRun() {
    if (connection >= 0) close(connection);
    // A program still running is killed and reaped before its directory is removed.
    if (pid > 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (!dir.empty()) std::filesystem::remove_all(dir);
}

bool BrelkoRun::waitUntilListening() {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Only as much of the path as fits is copied, and the zeroed address keeps the last byte as
    // the terminator.
    events.copy(address.sun_path, sizeof address.sun_path - 1);
    // Each attempt uses a fresh socket, retried every 10 ms, and gives up at once when the program
    // has ended.
    for (int waited = 0; waited < PATIENCE_MS; waited += 10) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            connection = fd;
            return true;
        }
        close(fd);
        if (!running()) return false;
        poll(nullptr, 0, 10);
    }
    return false;
}

std::string BrelkoRun::send(const std::string& line) {
    std::string data = line + "\n";
    // MSG_NOSIGNAL turns a closed connection into an error instead of SIGPIPE, and a short write
    // also counts as no reply.
    if (connection < 0 ||
        ::send(connection, data.data(), data.size(), MSG_NOSIGNAL) != ssize_t(data.size()))
        return "<none>";
    return reply();
}

// The reader keeps unfinished lines between calls, including what sendBatch read while still
// writing.
std::string BrelkoRun::reply() { return replies.next(connection, PATIENCE_MS); }

std::vector<std::string> BrelkoRun::sendBatch(const std::vector<std::string>& lines) {
    std::string data;
    for (const std::string& line : lines) data += line + "\n";
    std::vector<std::string> answers;
    std::size_t sent = 0;
    // Write while reading, so neither side's buffer fills up and stalls the other.
    while (connection >= 0 && sent < data.size()) {
        pollfd both = {connection, POLLIN | POLLOUT, 0};
        if (poll(&both, 1, PATIENCE_MS) != 1) break;
        if (both.revents & POLLOUT) {
            ssize_t n = ::send(connection, data.data() + sent, data.size() - sent,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
            // EAGAIN means the socket's buffer is full; the next poll tries again once the program
            // has read some.
            if (n < 0 && errno != EAGAIN) break;
            if (n > 0) sent += static_cast<std::size_t>(n);
        }
        if (both.revents & POLLIN) {
            char chunk[4096];
            ssize_t n = read(connection, chunk, sizeof chunk);
            // A read of 0 means the program closed the connection.
            if (n <= 0) break;
            replies.feed(chunk, static_cast<std::size_t>(n));
        }
    }
    while (answers.size() < lines.size()) {
        answers.push_back(reply());
        if (answers.back() == "<none>") break;
    }
    return answers;
}

void BrelkoRun::signal(int number) {
    // An ended, reaped program gets no signal, since its pid may already belong to another
    // process.
    if (pid > 0 && !ended) kill(pid, number);
}

bool BrelkoRun::running() {
    if (pid <= 0 || ended) return false;
    // A non-blocking check; the status it collects is what exitStatus() reports later.
    if (waitpid(pid, &status, WNOHANG) == pid) ended = true;
    return !ended;
}

int BrelkoRun::exitStatus() {
    if (pid > 0 && !ended) {
        // A wait interrupted by a signal is retried.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ended = true;
    }
    // WIFEXITED is false for a program ended by a signal, which gives -1, as does a run that never
    // started.
    return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> BrelkoRun::outputLines() const {
    std::vector<std::string> lines;
    std::istringstream in(readFile(output));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string BrelkoRun::errorOutput() const { return readFile(errors); }

std::string BrelkoRun::frame() const { return readFile(framebuffer); }

bool BrelkoRun::waitForFrames(int count) {
    struct stat info;
    timespec last = {};
    if (stat(framebuffer.c_str(), &info) == 0) last = info.st_mtim;
    // The modification time is polled every 5 ms, so several writes within one interval count as
    // one frame; a negative count returns false at once.
    for (int waited = 0; waited < PATIENCE_MS && count > 0; waited += 5) {
        poll(nullptr, 0, 5);
        if (stat(framebuffer.c_str(), &info) == 0 &&
            (info.st_mtim.tv_sec != last.tv_sec || info.st_mtim.tv_nsec != last.tv_nsec)) {
            last = info.st_mtim;
            count--;
        }
    }
    return count == 0;
}
