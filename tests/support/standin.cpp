// Test fixture running xmms2d-standin on a private socket (see standin.h).
#include "tests/support/standin.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// How long the stand-in may take to come up or to end on SIGTERM.
const auto kProcessTimeout = std::chrono::seconds(10);
const auto kPollInterval = std::chrono::milliseconds(5);

std::string readWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Polls `done` until it holds or `timeout` passes.
template <typename Condition>
bool waitUntil(Condition done, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

// Reaps the child if it has ended; true when it has.
bool reaped(pid_t pid, int& status) { return waitpid(pid, &status, WNOHANG) == pid; }

}  // namespace

Standin::Standin(const std::string& libraryText, const std::vector<std::string>& options) {
    char pattern[] = "/tmp/standin-XXXXXX";
    if (!mkdtemp(pattern)) {
        error_ = "cannot create a temporary directory";
        return;
    }
    dir_ = pattern;
    path_ = "unix://" + dir_ + "/ipc";

    args_ = {STANDIN_PROGRAM, "--log", dir_ + "/requests.log"};
    if (!libraryText.empty()) {
        std::ofstream(dir_ + "/library.ini") << libraryText;
        args_.insert(args_.end(), {"--library", dir_ + "/library.ini"});
    }
    args_.insert(args_.end(), options.begin(), options.end());
    // Sockets open in the order given: once this last one is announced, all are ready.
    args_.insert(args_.end(), {"-i", path_});
    launch();
}

bool Standin::restart() {
    kill();
    // The new process starts its files afresh: keep what the last one wrote.
    for (const std::string& line : log()) earlierLog_.push_back(line);
    earlierOutput_ = output();
    launch();
    return ok();
}

void Standin::launch() {
    error_.clear();
    std::vector<char*> argv;
    for (std::string& arg : args_) argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::string outputFile = dir_ + "/output.txt";
    int outputFd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        dup2(outputFd, STDOUT_FILENO);
        dup2(outputFd, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(outputFd);
    if (pid_ < 0) {
        error_ = "cannot start " STANDIN_PROGRAM;
        return;
    }

    std::string ready = "listening on " + path_ + "\n";
    int status = 0;
    bool exited = false;
    bool up = waitUntil(
        [&] {
            exited = exited || reaped(pid_, status);
            return exited || readWhole(outputFile).find(ready) != std::string::npos;
        },
        kProcessTimeout);
    if (!up || exited) {
        error_ = std::string(exited ? "xmms2d-standin ended at start-up: "
                                    : "xmms2d-standin did not come up: ") +
                 readWhole(outputFile);
        if (exited) pid_ = -1;
    }
}

Standin::~Standin() {
    stop();
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

std::vector<std::string> Standin::log() const {
    std::vector<std::string> lines = earlierLog_;
    std::istringstream text(readWhole(dir_ + "/requests.log"));
    std::string line;
    // A line without its line end is still being written: leave it for the next look.
    while (std::getline(text, line) && !text.eof()) lines.push_back(line);
    return lines;
}

bool Standin::waitForLine(const std::string& line, size_t from,
                          std::chrono::milliseconds timeout) const {
    return waitUntil(
        [&] {
            std::vector<std::string> lines = log();
            for (size_t i = from; i < lines.size(); ++i)
                if (lines[i] == line) return true;
            return false;
        },
        timeout);
}

bool Standin::waitForLineCount(size_t count, std::chrono::milliseconds timeout) const {
    return waitUntil([&] { return log().size() >= count; }, timeout);
}

std::string Standin::output() const { return earlierOutput_ + readWhole(dir_ + "/output.txt"); }

void Standin::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

int Standin::stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    if (!waitUntil([&] { return reaped(pid_, status); }, kProcessTimeout)) {
        kill();
        return -1;
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
