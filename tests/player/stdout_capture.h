// Test helpers for code that reports on standard output: StdoutCapture
// collects what the process writes to file descriptor 1 while it lives, and
// runInChild runs a function in a forked child and returns its exit status
// and output (for code that ends the process).
#pragma once

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class StdoutCapture {
public:
    StdoutCapture() {
        fflush(stdout);
        saved = dup(1);
        file = tmpfile();
        dup2(fileno(file), 1);
    }
    ~StdoutCapture() {
        restore();
        fclose(file);
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Everything written so far; ends the capture.
    std::string text() {
        restore();
        std::string out;
        rewind(file);
        char chunk[4096];
        size_t got;
        while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) out.append(chunk, got);
        return out;
    }

private:
    void restore() {
        if (saved < 0) return;
        fflush(stdout);
        dup2(saved, 1);
        close(saved);
        saved = -1;
    }

    int saved = -1;
    FILE* file = nullptr;
};

struct ChildResult {
    int exitStatus;  // -1 when the child did not exit normally
    std::string output;
};

template <class Body>
ChildResult runInChild(Body body) {
    fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0) return {-1, "pipe failed"};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        close(fds[1]);
        body();
        fflush(stdout);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char chunk[4096];
    ssize_t got;
    while ((got = read(fds[0], chunk, sizeof chunk)) > 0) out.append(chunk, got);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}
