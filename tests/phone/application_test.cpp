// The application's event loop over the event socket: delivery order,
// replies, partial lines, several clients, exit, handlers' follow-ups,
// signals, the start notification, the socket's safety, the touch sound, the
// phonectl tool and a second application; and further input sources beside
// the socket.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/log.h"
#include "phone/phone.h"
#include "platform/inputsource.h"
#include "tests/platform/describe.h"
#include "tests/support/linereader.h"

namespace {

const int REPLY_TIMEOUT_MS = 20000;

// Records what its filter sees; `react` may act on an event (exit, follow up).
class Recorder : public ZApplication {
public:
    Recorder(int& argc, char** argv, const ApplicationOptions& options)
        : ZApplication(argc, argv, QApplication::GuiClient, options) {}

    // Records the description before react runs and before the base class handles the event, so
    // react can end the loop or schedule follow-ups in the middle of delivery. The quit line never
    // reaches this filter, so it never shows in seen.
    bool filterEvent(const UserEvent& event) override {
        std::string name = describe(event);
        seen.push_back(name);
        if (react) react(name);
        return ZApplication::filterEvent(event);
    }

    std::vector<std::string> seen;
    std::function<void(const std::string&)> react;
};

// One connection to the event socket, used from a client thread.
class Client {
public:
    // The zeroed address keeps the path null-terminated, because the copy stops one byte short of
    // sun_path.
    explicit Client(const std::string& path) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { close(fd); }

    bool connected;

    // The ASSERT ends only this call on a short write; the test is still marked failed.
    void send(const std::string& data) {
        ASSERT_EQ(write(fd, data.data(), data.size()), ssize_t(data.size()));
    }
    // Half-closes the connection so that the server sees end of input and takes a final line that
    // has no line end.
    void endInput() { shutdown(fd, SHUT_WR); }

    // The next reply line, or "<none>" when the connection ends or stays silent.
    std::string reply() { return lines.next(fd, REPLY_TIMEOUT_MS); }

    std::vector<std::string> replies(int count) {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i) lines.push_back(reply());
        return lines;
    }

private:
    int fd;
    LineReader lines;
};

class EventLoop : public ::testing::Test {
protected:
    // Each test gets its own directory and socket path. Start events are off so that seen holds
    // only what the client sends.
    void SetUp() override {
        char pattern[] = "/tmp/platform-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = dir + "/events";
        options.eventSocket = path;
        options.startEvents = false;
        // For phonectl, which finds the socket there.
        setenv("BRELKO_EVENTS", path.c_str(), 1);
    }
    // Joins in case a test did not. The socket is removed before the directory, because rmdir only
    // succeeds on an empty directory.
    void TearDown() override {
        if (client.joinable()) client.join();
        unlink(path.c_str());
        rmdir(dir.c_str());
    }

    // Runs `talk` on a client thread while the application's loop runs.
    int run(Recorder& app, std::function<void()> talk) {
        client = std::thread(std::move(talk));
        int result = app.exec();
        return result;
    }

    std::string dir, path;
    ApplicationOptions options;
    int argc = 1;
    char name[8] = "tester";
    // Null-terminated, with argc counting only the program name.
    char* argv[2] = {name, nullptr};
    std::thread client;
};

using Lines = std::vector<std::string>;

TEST_F(EventLoop, DeliversInOrderAndAnswersEveryLine) {
    Lines replies;
    int result;
    {
        // The application is destroyed before the join: the refusal of the line after quit comes
        // only as the application goes, and the client waits for all six replies.
        Recorder app(argc, argv, options);
        result = run(app, [&] {
            Client c(path);
            // One write: the events before quit are all handled, the one after is refused.
            c.send("focus in\nbogus\nkey 0x1005 press\nflip close\nquit\nfocus out\n");
            replies = c.replies(6);
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(app.seen, (Lines{"focus in", "play/pause", "flip closed"}));
    }
    client.join();
    EXPECT_EQ(
        replies,
        (Lines{"ok",
               "error: unknown event 'bogus' (expected mouse, key, flip, focus, property or quit)",
               "ok", "ok", "ok", "error: application has quit"}));
}

TEST_F(EventLoop, JoinsLinesSplitAcrossWritesAndTakesALastLineWithoutLineEnd) {
    Recorder app(argc, argv, options);
    Lines replies;
    run(app, [&] {
        Client c(path);
        // One line is split over four writes and ends in "\r\n"; the final "quit" has no line end
        // and is taken only after endInput.
        for (const char* piece : {"mou", "se 1 2 1\nfo", "cus", " in\r\n", "qu", "it"})
            c.send(piece);
        c.endInput();
        replies = c.replies(3);
    });
    client.join();
    EXPECT_EQ(app.seen, (Lines{"touch down 1 2", "focus in"}));
    EXPECT_EQ(replies, (Lines{"ok", "ok", "ok"}));
}

TEST_F(EventLoop, OverlongLineIsRefusedAloneAndTheNextLineStillWorks) {
    Recorder app(argc, argv, options);
    Lines replies;
    run(app, [&] {
        Client c(path);
        // The 5000-character line is refused as a whole. Mouse with button 0 is described as a
        // touch up.
        c.send("property " + std::string(5000, '7') + "\nmouse 5 0 0\nquit\n");
        replies = c.replies(3);
    });
    client.join();
    EXPECT_EQ(app.seen, (Lines{"touch up 5 0"}));
    EXPECT_EQ(replies, (Lines{"error: line too long", "ok", "ok"}));
}

TEST_F(EventLoop, ClientsTakingTurnsAreServedInTheOrderTheyWrote) {
    Recorder app(argc, argv, options);
    run(app, [&] {
        // Each client waits for its reply before the other writes, so the order of handling is
        // fixed.
        Client a(path), b(path);
        a.send("mouse 1 0 0\n");
        EXPECT_EQ(a.reply(), "ok");
        b.send("mouse 2 0 0\n");
        EXPECT_EQ(b.reply(), "ok");
        a.send("mouse 3 0 0\n");
        EXPECT_EQ(a.reply(), "ok");
        b.send("quit\n");
        EXPECT_EQ(b.reply(), "ok");
    });
    client.join();
    EXPECT_EQ(app.seen, (Lines{"touch up 1 0", "touch up 2 0", "touch up 3 0"}));
}

TEST_F(EventLoop, ExitEndsTheLoopAfterTheCurrentEvent) {
    Recorder app(argc, argv, options);
    // Calling exit from inside the filter lets the current event finish. The third mouse line is
    // never seen, and only two replies are read.
    app.react = [&](const std::string& event) {
        if (event == "touch up 7 0") app.exit(7);
    };
    Lines replies;
    EXPECT_EQ(run(app,
                  [&] {
                      Client c(path);
                      c.send("mouse 1 0 0\nmouse 7 0 0\nmouse 2 0 0\n");
                      replies = c.replies(2);
                  }),
              7);
    client.join();
    EXPECT_EQ(app.seen, (Lines{"touch up 1 0", "touch up 7 0"}));
    EXPECT_EQ(replies, (Lines{"ok", "ok"}));
}

TEST_F(EventLoop, FollowUpsRunOnceThePendingEventsAreHandled) {
    Recorder app(argc, argv, options);
    Lines trace;
    // The follow-up captures the event by value, because the description passed in does not
    // outlive this call.
    app.react = [&](const std::string& event) {
        trace.push_back("begin " + event);
        app.afterPendingEvents([&trace, event] { trace.push_back("after " + event); });
        trace.push_back("end " + event);
    };
    Lines replies;
    run(app, [&] {
        Client c(path);
        c.send("mouse 1 0 0\nmouse 2 0 0\nbogus\nmouse 3 0 0\nquit\n");
        replies = c.replies(5);
    });
    client.join();
    // The first event's follow-up waits for the rest; theirs, asked for
    // inside that wait, run at once.
    EXPECT_EQ(trace, (Lines{"begin touch up 1 0", "end touch up 1 0", "begin touch up 2 0",
                            "after touch up 2 0", "end touch up 2 0", "begin touch up 3 0",
                            "after touch up 3 0", "end touch up 3 0", "after touch up 1 0"}));
    // Replies keep the order of the lines, though the first line finished last.
    EXPECT_EQ(
        replies,
        (Lines{"ok", "ok",
               "error: unknown event 'bogus' (expected mouse, key, flip, focus, property or quit)",
               "ok", "ok"}));
}

TEST_F(EventLoop, AFollowUpRunsEvenWhenAPendingEventEndsTheLoop) {
    Lines trace, replies;
    {
        Recorder app(argc, argv, options);
        // The follow-up from the first event is still pending when the second event ends the loop;
        // it must run all the same.
        app.react = [&](const std::string& event) {
            if (event == "touch up 1 0") app.afterPendingEvents([&] { trace.push_back("after"); });
            if (event == "touch up 2 0") app.exit(2);
        };
        EXPECT_EQ(run(app,
                      [&] {
                          Client c(path);
                          c.send("mouse 1 0 0\nmouse 2 0 0\nmouse 3 0 0\n");
                          replies = c.replies(3);
                      }),
                  2);
        EXPECT_EQ(trace, Lines{"after"});
        EXPECT_EQ(app.seen, (Lines{"touch up 1 0", "touch up 2 0"}));
    }
    client.join();
    // The line after the end is refused once the application goes.
    EXPECT_EQ(replies, (Lines{"ok", "ok", "error: application has quit"}));
}

TEST_F(EventLoop, SigtermAsksToQuitAfterEarlierEvents) {
    Recorder app(argc, argv, options);
    int result = run(app, [&] {
        Client c(path);
        c.send("focus out\n");
        EXPECT_EQ(c.reply(), "ok");
        // The signal is raised from the client thread only after the reply, so focus out is
        // handled first; the loop then returns 0.
        kill(getpid(), SIGTERM);
    });
    client.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(app.seen, (Lines{"focus out"}));
}

TEST_F(EventLoop, StartNotificationComesFirstUnlessSwitchedOff) {
    // The fixture is reused across both rounds, so the client thread is joined before the next run
    // starts a new one. With start events on, "start or call" and "focus in" come before the
    // client's line.
    for (bool startEvents : {true, false}) {
        options.startEvents = startEvents;
        Recorder app(argc, argv, options);
        run(app, [&] {
            Client c(path);
            c.send("focus out\nquit\n");
            c.replies(2);
        });
        client.join();
        Lines expected = {"focus out"};
        if (startEvents) expected = {"start or call", "focus in", "focus out"};
        EXPECT_EQ(app.seen, expected) << "start events " << startEvents;
    }
}

TEST_F(EventLoop, SocketIsPrivateAndRemovedAtTheEnd) {
    {
        // The socket exists as soon as the application is built, with mode 0600, and its
        // destructor removes it.
        Recorder app(argc, argv, options);
        struct stat info;
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(EventLoop, NeverReplacesAFileOrAListeningSocket) {
    // A plain file at the path stays as it is.
    int file = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, "keep", 4), 4);
    close(file);
    { Recorder app(argc, argv, options); }
    struct stat info;
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 4);
    unlink(path.c_str());

    // Nor a socket another program listens on.
    int other = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(other, 1), 0);
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    ino_t otherInode = info.st_ino;
    {
        // The inode stays the other program's, both while the application lives and after it has
        // gone.
        Recorder app(argc, argv, options);
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_ino, otherInode);
    }
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_ino, otherInode);
    close(other);
}

TEST_F(EventLoop, TouchSoundRingsOncePerTouchUnlessSwitchedOff) {
    for (bool sound : {true, false}) {
        // The bell goes to the error log once per touch. Three lines press, but the second press
        // comes before any release, so only two bells are expected.
        LogCapture log;
        {
            Recorder app(argc, argv, options);
            app.enableTouchSound(sound);
            run(app, [&] {
                Client c(path);
                c.send("mouse 1 1 1\nmouse 2 2 1\nmouse 2 2 0\nmouse 5 5 1\nmouse 5 5 0\nquit\n");
                c.replies(6);
            });
            client.join();
        }
        EXPECT_EQ(log.err(), sound ? "\a\a" : "") << "sound " << sound;
    }
}

// The first application stays the one; a second one says so and does nothing.
TEST_F(EventLoop, ASecondApplicationIsRefusedWithoutEndingTheProcess) {
    // The second application logs the refusal, creates no socket of its own and returns 1 from
    // exec, while the first stays the instance.
    Recorder first(argc, argv, options);
    LogCapture log;
    ApplicationOptions elsewhere = options;
    elsewhere.eventSocket = dir + "/second";
    Recorder second(argc, argv, elsewhere);
    EXPECT_EQ(log.err(), "QApplication: only one application object may exist\n");
    EXPECT_TRUE(first.isActive());
    EXPECT_FALSE(second.isActive());
    EXPECT_EQ(QApplication::instance(), &first);
    EXPECT_NE(access(elsewhere.eventSocket.c_str(), F_OK), 0);
    EXPECT_EQ(second.exec(), 1);
}

TEST_F(EventLoop, PhonectlSendsItsEventsAndSaysWhatWasRefused) {
    const struct {
        const char* command;  // phonectl's arguments and redirections
        int status;
        Lines delivered;
        const char* message;  // part of its error output, or "" for none
    } cases[] = {
        {"tap 50 30", 0, {"touch down 50 30", "touch up 50 30"}, ""},
        {"key 0x1005 press", 0, {"play/pause"}, ""},
        {"flip open", 0, {"flip opened"}, ""},
        {"focus sideways", 1, {}, "phonectl: focus sideways: error: usage: focus in|out"},
        {"- < INPUT",
         1,
         {"focus in", "start or call"},
         "phonectl: bogus: error: unknown event 'bogus'"},
        {"tap 50", 2, {}, "usage: phonectl"},
        {"", 2, {}, "usage: phonectl"},
        {"--help >/dev/null", 0, {}, ""},
    };
    // phonectl's input file and its captured error output, both inside the test's directory.
    const std::string input = dir + "/input", errors = dir + "/errors";
    {
        std::FILE* file = std::fopen(input.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("focus in\nbogus\nproperty 998\n", file);
        std::fclose(file);
    }
    Recorder app(argc, argv, options);
    std::vector<int> statuses;
    std::vector<std::string> messages;
    run(app, [&] {
        // After each command a mouse event at x = −1 − i marks where that case's events end, so
        // case 0 ends at "touch up -1 0", case 1 at "touch up -2 0" and so on.
        Client marker(path);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            std::string command = cases[i].command;
            std::size_t at = command.find("INPUT");
            if (at != std::string::npos) command.replace(at, 5, input);
            // system runs the command through the shell, so the redirections in a case and the one
            // to the errors file take effect.
            int status = std::system((PHONECTL_PATH " " + command + " 2>" + errors).c_str());
            // −1 when phonectl did not exit normally, for example when it was killed by a signal.
            statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            std::FILE* file = std::fopen(errors.c_str(), "r");
            char text[512] = "";
            if (file) {
                // Reads at most 511 bytes and terminates them, so text is always a valid string.
                text[std::fread(text, 1, sizeof text - 1, file)] = '\0';
                std::fclose(file);
            }
            messages.push_back(text);
            // Marks where this case's events end.
            marker.send("mouse " + std::to_string(-1 - static_cast<int>(i)) + " 0 0\n");
            // Waiting for the marker's reply means the marker has been handled before the next
            // phonectl runs.
            marker.reply();
        }
        marker.send("quit\n");
        marker.reply();
    });
    client.join();
    unlink(input.c_str());
    unlink(errors.c_str());

    ASSERT_EQ(statuses.size(), std::size(cases));
    auto event = app.seen.begin();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].command);
        EXPECT_EQ(statuses[i], cases[i].status);
        // The events between the previous marker and this one belong to the case.
        auto end = std::find(event, app.seen.end(),
                             "touch up " + std::to_string(-1 - static_cast<int>(i)) + " 0");
        EXPECT_EQ(Lines(event, end), cases[i].delivered);
        // An empty expected message is found in any output, hence the exact check that follows for
        // it.
        EXPECT_NE(messages[i].find(cases[i].message), std::string::npos) << messages[i];
        if (!*cases[i].message) {
            EXPECT_EQ(messages[i], "");
        }
        // Skips past the marker; if the marker is missing, the walk stays at the end.
        event = end == app.seen.end() ? end : end + 1;
    }
    // Nobody listening: a clear failure.
    std::string command = "BRELKO_EVENTS=" + dir + "/nobody " PHONECTL_PATH " focus in 2>/dev/null";
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
}

// A source over a pipe the test writes lines to; each line's reply ("ok" or
// "refused") goes back through a second pipe. `log` records the replies and
// the source's end, in order. The pipes stay the test's.
class PipeSource : public InputSource {
public:
    PipeSource(int input, int replies, Lines& log) : input(input), replies(replies), log(log) {}
    ~PipeSource() override { log.push_back("destroyed"); }

    // Remembers the index of its entry, so that read can find its own result in the vector the
    // loop polled.
    void pollDescriptors(std::vector<pollfd>& fds) override {
        first = fds.size();
        fds.push_back({input, POLLIN, 0});
    }
    // One read of at most 512 bytes; only complete lines within it are queued. The test writes
    // each batch in a single short write.
    void read(const std::vector<pollfd>& ready, EventQueue& queue) override {
        if (!ready[first].revents) return;
        char buffer[512];
        ssize_t n = ::read(input, buffer, sizeof buffer);
        // A failed read or end of file counts as no data.
        std::string_view data(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
        for (std::size_t end; (end = data.find('\n')) != data.npos; data.remove_prefix(end + 1)) {
            lines.emplace_back(data.substr(0, end));
            // The token is the line's index in lines, so handled can find the text again.
            queue.push(parseCommand(lines.back()), this, lines.size() - 1);
        }
    }
    // Refused is reported for lines that arrive after quit. Lines that fail to parse, such as
    // "bogus", still come here as not refused.
    void handled(unsigned long token, bool refused) override {
        log.push_back((refused ? "refused " : "ok ") + lines.at(token));
        std::string reply = refused ? "refused\n" : "ok\n";
        ASSERT_EQ(write(replies, reply.data(), reply.size()), ssize_t(reply.size()));
    }

private:
    int input, replies;
    Lines& log;
    Lines lines;  // by token
    std::size_t first = 0;
};

TEST_F(EventLoop, AddedSourceIsPolledWithTheSocketAndDeliveredInArrivalOrder) {
    int input[2], replies[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(replies), 0);
    Lines log;
    {
        Recorder app(argc, argv, options);
        // The application takes ownership of the source, which is destroyed with it; "destroyed"
        // therefore ends the log.
        app.addSource(std::make_unique<PipeSource>(input[0], replies[1], log));
        run(app, [&] {
            LineReader fromPipe;
            auto viaPipe = [&](const std::string& lines, int count) {
                EXPECT_EQ(write(input[1], lines.data(), lines.size()), ssize_t(lines.size()));
                Lines got;
                for (int i = 0; i < count; ++i)
                    got.push_back(fromPipe.next(replies[0], REPLY_TIMEOUT_MS));
                return got;
            };
            Client c(path);
            EXPECT_EQ(viaPipe("mouse 1 0 0\n", 1), Lines{"ok"});
            c.send("mouse 2 0 0\n");
            EXPECT_EQ(c.reply(), "ok");
            EXPECT_EQ(viaPipe("mouse 3 0 0\n", 1), Lines{"ok"});
            c.send("focus in\n");
            EXPECT_EQ(c.reply(), "ok");
            EXPECT_EQ(viaPipe("mouse 4 0 0\nbogus\nquit\nmouse 5 0 0\n", 3),
                      (Lines{"ok", "ok", "ok"}));
        });
        client.join();
        EXPECT_EQ(app.seen, (Lines{"touch up 1 0", "touch up 2 0", "touch up 3 0", "focus in",
                                   "touch up 4 0"}));
    }
    // The line after quit is refused while its source still exists.
    EXPECT_EQ(log, (Lines{"ok mouse 1 0 0", "ok mouse 3 0 0", "ok mouse 4 0 0", "ok bogus",
                          "ok quit", "refused mouse 5 0 0", "destroyed"}));
    // The source never closes its descriptors, so all four pipe ends are closed here.
    for (int fd : {input[0], input[1], replies[0], replies[1]}) close(fd);
}

// A source without descriptors that wants to be read every `timeout` ms
// (-1: never) and queues "mouse N 0 0" on each read until it has queued
// `count`, then quit; with `count` 0 it queues nothing.
class TimedSource : public InputSource {
public:
    TimedSource(int timeout, int count) : timeout(timeout), count(count) {}

    void pollDescriptors(std::vector<pollfd>&) override {}
    int timeoutMs() const override { return timeout; }
    void read(const std::vector<pollfd>&, EventQueue& queue) override {
        // With count 3, successive reads queue mouse 1, 2 and 3 and then quit; every read after
        // that queues nothing.
        if (count == 0 || queued > count) return;
        Command command = parseCommand(
            queued < count ? "mouse " + std::to_string(queued + 1) + " 0 0" : std::string("quit"));
        queue.push(command);
        queued++;
    }

private:
    int timeout, count;
    int queued = 0;
};

TEST_F(EventLoop, SourcesWithoutDescriptorsArePumpedAtTheShortestTimeout) {
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    Recorder app(argc, argv, options);
    // One source never wants a timed read and one wants one each hour, so only the 1 ms source can
    // make the loop wake in time.
    app.addSource(std::make_unique<TimedSource>(-1, 0));
    app.addSource(std::make_unique<TimedSource>(3600 * 1000, 0));
    app.addSource(std::make_unique<TimedSource>(1, 3));
    run(app, [&] {
        // Only if the loop never wakes for the short timeout: end it, visibly.
        pollfd finished = {done[0], POLLIN, 0};
        // The main thread writes to done once exec returns; only on a timeout does the client end
        // the loop, and its mouse −1 then shows in seen.
        if (poll(&finished, 1, REPLY_TIMEOUT_MS) == 0) Client(path).send("mouse -1 0 0\nquit\n");
    });
    ASSERT_EQ(write(done[1], "x", 1), 1);
    client.join();
    EXPECT_EQ(app.seen, (Lines{"touch up 1 0", "touch up 2 0", "touch up 3 0"}));
    close(done[0]);
    close(done[1]);
}

// Queues `perRead` events on every read, as a flooding device would, until it
// has queued `total`, then quit; records how many commands waited at each read.
class FloodSource : public InputSource {
public:
    FloodSource(int perRead, int total, std::vector<std::size_t>& waiting)
        : perRead(perRead), total(total), waiting(waiting) {}

    void pollDescriptors(std::vector<pollfd>&) override {}
    // A zero timeout asks to be read on every round of the loop.
    int timeoutMs() const override { return 0; }
    void read(const std::vector<pollfd>&, EventQueue& queue) override {
        // After quit has been queued, queued exceeds total and reads stop. Each read records the
        // queue's length before it adds anything.
        if (queued > total) return;
        waiting.push_back(queue.size());
        for (int i = 0; i < perRead && queued < total; ++i)
            queue.push(parseCommand("mouse " + std::to_string(++queued) + " 0 0"));
        if (queued == total) {
            queue.push(parseCommand("quit"));
            queued++;
        }
    }

private:
    int perRead, total;
    std::vector<std::size_t>& waiting;
    int queued = 0;
};

TEST_F(EventLoop, ReadsNoSourceWhileTheQueueIsFull) {
    std::vector<std::size_t> waiting;
    Recorder app(argc, argv, options);
    app.addSource(std::make_unique<FloodSource>(100, 1000, waiting));
    // No client thread here; the source alone fills the queue and ends the loop.
    app.exec();
    Lines expected;
    for (int i = 1; i <= 1000; ++i) expected.push_back("touch up " + std::to_string(i) + " 0");
    EXPECT_EQ(app.seen, expected);
    // exec() handles one command per round; without the loop's cap of 256 the
    // queue would grow by 99 a round.
    ASSERT_FALSE(waiting.empty());
    EXPECT_LT(*std::max_element(waiting.begin(), waiting.end()), 256u);
}

}  // namespace
