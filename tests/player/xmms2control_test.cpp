// Tests of Xmms2Control against the daemon stand-in over a real socket: what
// each operation sends (read from the stand-in's request log), what it
// returns and what it prints, and what it hears of another client's changes.
#include "player/xmms2control.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xmmsclient/xmmsclient.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config/log.h"
#include "player/formaturl.h"
#include "tests/support/standin.h"

namespace {

using Lines = std::vector<std::string>;

// The raw key that OtherClient writes; in the daemon's log the control's own requests show the
// same name.
const char repeatAllKey[] = "playlist.repeat_all";

// Long enough that songInfo cuts the artist to 98 characters for entry 5, whose url holds it too.
const std::string artist120(120, 'a');

// Media library of the stand-in; urls are stored encoded, as the daemon does.
const std::string library =
    "[1]\nurl = file:///music/Band/01+First.mp3\nartist = Band\ntitle = First\n"
    "duration = 215000\nbitrate = 192000\nsamplerate = 44100\n"
    "[2]\nurl = file:///music/Band/02+Second.mp3\nartist = Band\n"
    "[3]\nurl = file:///music/Band/03+Third.mp3\ntitle = Third\n"
    "[4]\nurl = file:///music/My%20Band/Best+Of%20All.final.mp3\n"
    "duration = 59999\nbitrate = 128000\nsamplerate = 22050\n"
    "[5]\nurl = file:///music/x/" +
    artist120 + ".mp3\nartist = " + artist120 +
    "\ntitle = Long\n"
    "[6]\nurl = file:///music/Band/Track+Six\n"
    "[7]\nurl = file:///music/Band/07.ogg\nartist = Unknown Artist\ntitle = Unknown Track\n"
    "album = Album\ncomment = Comment\ngenre = Genre\n"
    "[8]\nalbum = Nothing\n"
    "[9]\nurl = file:///music/v1.0/Track\n"
    "[10]\nurl = file:///music/Bad%zz.mp3\nduration = 70000000\n"
    "[playlists]\nDefault = 1,2,3\nSpare = 4\n";

// Environment variables set for one test and restored afterwards.
class ScopedEnv {
public:
    // The original state is saved only on the first set of a name, so setting a name twice still
    // restores what it held before the test; nullopt means unset, both when saving and when
    // applying.
    void set(const char* name, const std::optional<std::string>& value) {
        if (saved.find(name) == saved.end()) {
            const char* old = getenv(name);
            saved.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Puts back every name touched; each is independent, so the map's order does not matter.
    ~ScopedEnv() {
        for (auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    // A nullopt value marks a variable that was absent before the test.
    std::map<std::string, std::optional<std::string>> saved;
};

// A private configuration home whose cli.conf the test may write.
class ConfigHome {
public:
    // XDG_CONFIG_HOME points at the new directory for the object's lifetime, so the config reading
    // done when a control opens finds cli.conf here.
    ConfigHome() {
        char pattern[] = "/tmp/playerconf-XXXXXX";
        dir = mkdtemp(pattern);
        env.set("XDG_CONFIG_HOME", dir);
    }
    // The directory is removed in the body, before the members are destroyed and so before env
    // restores the variable.
    ~ConfigHome() { std::filesystem::remove_all(dir); }
    // Must run before the control opens, because opening is when cli.conf is read.
    void writeCliConf(const std::string& text) {
        std::filesystem::create_directories(dir + "/xmms2/clients");
        std::ofstream(dir + "/xmms2/clients/cli.conf") << text;
    }
    std::string cliConf() const { return dir + "/xmms2/clients/cli.conf"; }

    ScopedEnv env;
    std::string dir;
};

// A link to `path` that never reconnects.
DaemonLink onceTo(const std::string& path) {
    // Only the path and reconnects are set, and the other members keep their defaults. An empty
    // path is replaced by connect, or left empty so that the configuration picks the socket.
    DaemonLink link;
    link.path = path;
    link.reconnects = false;
    return link;
}

// Opens a control, or gives the failure's text.
std::unique_ptr<Xmms2Control> open(const DaemonLink& link, std::string* failure = nullptr) {
    // The EXPECT checks that the outcome matches what the caller asked for: a failure pointer
    // means a failure is expected and a null one means success, so an unexpected result fails the
    // test with its text.
    std::string text;
    std::unique_ptr<Xmms2Control> control = Xmms2Control::open(link, text);
    EXPECT_EQ(control == nullptr, failure != nullptr) << text;
    if (failure) *failure = text;
    return control;
}

// A stand-in with `options`, and a control connected to it through the link's path.
class PlayerTest : public ::testing::Test {
protected:
    // With a `link`, the control reconnects (see DaemonLink).
    void connect(const std::vector<std::string>& options = {},
                 std::optional<DaemonLink> link = std::nullopt) {
        // Every test built on connect starts from a known state: a new daemon with the shared
        // library, a control that printed exactly these two lines, and a log holding only the
        // hello.
        daemon = std::make_unique<Standin>(library, options);
        ASSERT_TRUE(daemon->ok()) << daemon->error();
        // Without a link, onceTo gives one that never reconnects; a given link keeps its other
        // settings. In both cases the path becomes the daemon's socket.
        DaemonLink chosen = link ? *link : onceTo("");
        chosen.path = daemon->path();
        LogCapture out;
        control = open(chosen);
        ASSERT_TRUE(control);
        // The control's opening output is checked here, so a later printedBy sees only what its
        // operation prints.
        ASSERT_EQ(out.out(), "config=" + home.cliConf() + "\npath =\n");
        ASSERT_EQ(daemon->log(), Lines{"hello 24 xmms2-cli"});
    }

    // Runs `op` and returns the requests it sent, in order. The stand-in logs
    // a request before answering it, so once a waited query has its answer,
    // every request sent before it is in the log.
    Lines requestsOf(const std::function<void()>& op) {
        // The first currentId waits for an answer, and the daemon logs each request before
        // answering, so mark counts only what op sends. The second call does the same for op's
        // requests, and its own "playback_current_id" is the last line, which end() - 1 drops. If
        // op left the control disconnected, the check on the last line fails.
        control->currentId();
        size_t mark = daemon->log().size();
        op();
        control->currentId();
        Lines log = daemon->log();
        EXPECT_EQ(log.back(), "playback_current_id");
        return Lines(log.begin() + mark, log.end() - 1);
    }

    // Runs `op` and returns what it printed.
    std::string printedBy(const std::function<void()>& op) {
        // The capture lives only around op, so output from setup or from other calls is not
        // counted.
        LogCapture out;
        op();
        return out.out();
    }

    // Declared first, so XDG_CONFIG_HOME is set before any control reads its configuration, and
    // the directory is removed only after the control and the daemon are destroyed.
    ConfigHome home;
    std::unique_ptr<Standin> daemon;
    std::unique_ptr<Xmms2Control> control;
};

// --- connection ---

TEST_F(PlayerTest, TheLinksPathWinsOverIpcpath) {
    // The ipcpath points at a socket that does not exist; connect's ASSERTs pass only if the
    // link's path was used instead.
    home.writeCliConf("ipcpath=unix:///nonexistent/socket\n");
    connect();
}

// With XMMS_PATH unset and an empty link path, the ipcpath in cli.conf is the only route to the
// daemon.
TEST_F(PlayerTest, ConnectsToTheIpcpathOfCliConf) {
    daemon = std::make_unique<Standin>(library);
    ASSERT_TRUE(daemon->ok()) << daemon->error();
    home.env.set("XMMS_PATH", std::nullopt);
    home.writeCliConf("ipcpath=" + daemon->path() + "\n");
    LogCapture out;
    control = open(onceTo(""));
    EXPECT_EQ(out.out(), "config=" + home.cliConf() + "\npath =\n");
    EXPECT_EQ(daemon->log(), Lines{"hello 24 xmms2-cli"});
}

// The default socket is /tmp/xmms-ipc- followed by the user's name. The test is skipped when that
// file exists, since the cleanup at the end removes it.
TEST_F(PlayerTest, WithoutXmmsPathOrIpcpathConnectsToTheDefaultSocket) {
    struct passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    std::string socket = std::string("/tmp/xmms-ipc-") + user->pw_name;
    if (access(socket.c_str(), F_OK) == 0) GTEST_SKIP() << socket << " is in use by another daemon";
    daemon = std::make_unique<Standin>(library, std::vector<std::string>{"-i", "unix://" + socket});
    ASSERT_TRUE(daemon->ok()) << daemon->error();
    home.env.set("XMMS_PATH", std::nullopt);
    LogCapture out;
    control = open(onceTo(""));  // a new cli.conf has ipcpath=NULL
    EXPECT_EQ(out.out(), "config=" + home.cliConf() + "\npath =\n");
    EXPECT_EQ(daemon->log(), Lines{"hello 24 xmms2-cli"});
    // The control and the daemon are closed before the socket file is removed, so that a later run
    // does not skip.
    control.reset();
    daemon.reset();
    std::filesystem::remove(socket);
}

// The configuration is read and printed before the connection fails, so the output still shows the
// config path.
TEST_F(PlayerTest, AMissingDaemonIsAFailure) {
    std::string failure;
    LogCapture out;
    EXPECT_FALSE(open(onceTo("unix://" + home.dir + "/no-daemon"), &failure));
    EXPECT_EQ(out.out(), "config=" + home.cliConf() + "\npath =\n");
    EXPECT_EQ(failure, "Could not connect to xmms2d: xmms2d is not running.");
}

// --- losing the daemon and finding it again ---

// Polls until the control's link is `up`; false after a generous while.
bool waitForLink(const Xmms2Control& control, bool up) {
    // Polls every 10 ms up to 3000 times, about 30 s, and checks once more after the loop so the
    // result reflects the state, not the counter.
    for (int i = 0; i < 3000 && control.connected() != up; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return control.connected() == up;
}

// The subscriptions among the requests, in any order.
std::set<std::string> subscriptions(const Lines& requests) {
    // A set, so the order of the subscriptions and any repeats do not matter.
    std::set<std::string> found;
    for (const std::string& r : requests)
        if (r.rfind("broadcast ", 0) == 0) found.insert(r);
    return found;
}

// This link reconnects, with a timeout of 5000. volume(40) leaves a last level and repeatAll
// subscribes, so the cases can show what is kept. After the kill, the first call reports the loss
// once. Every later call returns at once with no output: 0 for queries, -1 for toggleplay and
// currentPosition, the stored 40 for volume reads, and empty lists.
TEST_F(PlayerTest, WithoutADaemonEveryOperationReturnsAtOnceSayingNothing) {
    connect({}, DaemonLink{false, 5000});
    control->volume(40);
    control->repeatAll();
    daemon->kill();
    // Only this first failure is printed, with a line feed.
    EXPECT_EQ(printedBy([&] { control->playTime(); }),
              "Lost the connection to xmms2d: Disconnected\n");
    EXPECT_FALSE(control->connected());
    const struct {
        const char* name;
        std::function<long()> op;
        long result;
    } cases[] = {
        {"playTime", [&] { return long(control->playTime()); }, 0},
        {"currentId", [&] { return long(control->currentId()); }, 0},
        {"playbackStatus", [&] { return long(control->playbackStatus()); }, 0},
        {"toggleplay", [&] { return long(control->toggleplay()); }, -1},
        {"play", [&] { return long(control->play()); }, 0},
        {"volume, the last level", [&] { return long(control->volume()); }, 40},
        {"volumeRelNoWait, unchanged", [&] { return long(control->volumeRelNoWait(5)); }, 40},
        {"lastVolume", [&] { return long(control->lastVolume()); }, 40},
        {"setRepeatAll", [&] { return long(control->setRepeatAll(true)); }, 0},
        {"playlistIds", [&] { return long(control->playlistIds().size()); }, 0},
        {"currentPosition", [&] { return long(control->currentPosition()); }, -1},
        {"playPosition", [&] { return long(control->playPosition(0)); }, 0},
        {"takeEvents", [&] { return long(control->takeEvents().size()); }, 0},
    };
    // Cases expecting 0 could pass on the initial value alone; the silence check still covers
    // them.
    for (const auto& c : cases) {
        long result = 0;
        EXPECT_EQ(printedBy([&] { result = c.op(); }), "") << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
}

// Reading the playlist and repeat subscribes four plus one broadcasts, so 5. takeEvents empties
// the queue before the kill, so the later events can only come from the reconnect.
TEST_F(PlayerTest, AfterARestartFollowsAgainAndReadsAnew) {
    connect({"--volume-channels", "master=30"}, DaemonLink{false, 5000});
    control->playlistIds();
    control->repeatAll();
    EXPECT_EQ(control->volume(), 30);
    const std::set<std::string> followed = subscriptions(daemon->log());
    ASSERT_EQ(followed.size(), 5u);
    control->takeEvents();
    daemon->kill();
    LogCapture out;
    // playTime is what notices the loss; mark is taken after it, so only the restarted daemon's
    // lines are counted.
    control->playTime();
    const size_t mark = daemon->log().size();
    ASSERT_TRUE(daemon->restart()) << daemon->error();
    ASSERT_TRUE(waitForLink(*control, true));
    EXPECT_EQ(out.out(), "Lost the connection to xmms2d: Disconnected\nReconnected to xmms2d\n");
    // The link is up once the volume's answer came; the stand-in may log it a
    // moment later.
    ASSERT_TRUE(daemon->waitForLine("volume_get", mark));

    const Lines log = daemon->log();
    const Lines again(log.begin() + long(mark), log.end());
    ASSERT_FALSE(again.empty());
    // A reconnect repeats the hello, subscribes the same set again and ends by reading the volume,
    // which gives lastVolume 30 again. It then queues Reload and AllInfoChanged so that a view
    // reads everything anew.
    EXPECT_EQ(again.front(), "hello 24 xmms2-cli");
    EXPECT_EQ(subscriptions(again), followed);
    EXPECT_EQ(again.back(), "volume_get");
    EXPECT_EQ(control->lastVolume(), 30);
    std::vector<PlaylistEvent> events = control->takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, PlaylistEvent::Reload);
    EXPECT_EQ(events[1].kind, PlaylistEvent::AllInfoChanged);
    // Working again: a command reaches the new daemon.
    EXPECT_EQ(requestsOf([&] { control->stop(); }), Lines{"playback_stop"});
}

// The play time's answer is held far past the link's 200 timeout. The call gives up, returns 0 and
// drops the link, and the hello the daemon still answers brings it back.
TEST_F(PlayerTest, ADaemonSilentPastTheTimeoutCountsAsGone) {
    connect({"--delay", "playback_playtime=600000"}, DaemonLink{false, 200});
    LogCapture out;
    EXPECT_EQ(control->playTime(), 0u);
    EXPECT_FALSE(control->connected());
    // It still answers a hello, so the control comes back by itself.
    EXPECT_TRUE(waitForLink(*control, true));
    EXPECT_EQ(out.out(), "Lost the connection to xmms2d: Timed out\nReconnected to xmms2d\n");
}

// The killed daemon's socket file remains and refuses connections. Because this link waits at
// start, open still returns a control, which prints "Waiting for xmms2d" with the reason and then
// "Connected", not "Reconnected". At start it only reads the volume and subscribes to nothing.
TEST_F(PlayerTest, WaitsForTheDaemonAtStartWhenAsked) {
    daemon = std::make_unique<Standin>(library);
    ASSERT_TRUE(daemon->ok()) << daemon->error();
    daemon->kill();  // its socket file stays, refusing
    LogCapture out;
    control = open(DaemonLink{true, 1000, daemon->path()});
    ASSERT_TRUE(control);
    EXPECT_FALSE(control->connected());
    ASSERT_TRUE(daemon->restart()) << daemon->error();
    ASSERT_TRUE(waitForLink(*control, true));
    EXPECT_EQ(out.out(), "config=" + home.cliConf() +
                             "\npath =\nWaiting for xmms2d: xmms2d is not running.\n"
                             "Connected to xmms2d\n");
    // The stand-in may log the volume read a moment after answering it.
    ASSERT_TRUE(daemon->waitForLine("volume_get"));
    EXPECT_EQ(daemon->log(), (Lines{"hello 24 xmms2-cli", "volume_get"}));
}

// The --mute daemon does not answer the hello within the timeout. A link that does not wait fails
// to open; one that waits gives a disconnected control whose queries return 0 silently until reset
// ends the retries.
TEST_F(PlayerTest, AHungDaemonAtStartIsAFailureUnlessWaitedFor) {
    daemon = std::make_unique<Standin>(library, Lines{"--mute"});
    ASSERT_TRUE(daemon->ok()) << daemon->error();
    std::string failure;
    {
        // The inner scope ends the first capture before the second one starts.
        LogCapture out;
        EXPECT_FALSE(open(DaemonLink{false, 200, daemon->path()}, &failure));
        EXPECT_EQ(out.out(), "config=" + home.cliConf() + "\npath =\n");
        EXPECT_EQ(failure, "Could not connect to xmms2d: Timed out");
    }
    LogCapture out;
    control = open(DaemonLink{true, 200, daemon->path()});
    ASSERT_TRUE(control);
    EXPECT_FALSE(control->connected());
    EXPECT_EQ(control->playTime(), 0u);
    control.reset();  // stops retrying
    EXPECT_EQ(out.out(), "config=" + home.cliConf() + "\npath =\nWaiting for xmms2d: Timed out\n");
}

// --- playback commands ---

enum class Start { Stopped, Playing, Paused };

// From stopped or paused, toggleplay sends a status query and then the same two requests play
// sends; from playing it sends a status query and a pause. play tickles when already playing and
// starts otherwise.
TEST_F(PlayerTest, PlayAndToggleplayActOnTheStatus) {
    struct Case {
        Start start;
        bool toggle;  // toggleplay, else play
        Lines sent;
    };
    const Case cases[] = {
        {Start::Stopped, true, {"playback_status", "playback_status", "playback_start"}},
        {Start::Paused, true, {"playback_status", "playback_status", "playback_start"}},
        {Start::Playing, true, {"playback_status", "playback_pause"}},
        {Start::Stopped, false, {"playback_status", "playback_start"}},
        {Start::Paused, false, {"playback_status", "playback_start"}},
        {Start::Playing, false, {"playback_status", "playback_tickle"}},
    };
    connect();
    for (const Case& c : cases) {
        // The state is set up before requestsOf takes its mark, so those requests are not counted.
        control->stop();
        if (c.start != Start::Stopped) control->play();
        if (c.start == Start::Paused) control->pause();
        int result = -2;
        Lines sent =
            requestsOf([&] { result = c.toggle ? control->toggleplay() : control->play(); });
        // &c - cases is the case's index in the table.
        EXPECT_EQ(sent, c.sent) << "case " << (&c - cases);
        EXPECT_EQ(result, 0);
    }
}

// Relative jumps send set_next_rel and then a tickle; seek sends the time in ms followed by 2.
TEST_F(PlayerTest, CommandsSendTheirRequests) {
    struct Case {
        std::function<void(Xmms2Control&)> op;
        Lines sent;
    };
    const Case cases[] = {
        {[](Xmms2Control& c) { c.stop(); }, {"playback_stop"}},
        {[](Xmms2Control& c) { c.pause(); }, {"playback_pause"}},
        {[](Xmms2Control& c) { c.next(); }, {"set_next_rel 1", "playback_tickle"}},
        {[](Xmms2Control& c) { c.prev(); }, {"set_next_rel -1", "playback_tickle"}},
        {[](Xmms2Control& c) { c.jumpRel(2); }, {"set_next_rel 2", "playback_tickle"}},
        {[](Xmms2Control& c) { c.seek(150000); }, {"seek_ms 150000 2"}},
    };
    connect();
    for (const Case& c : cases) {
        std::string printed = printedBy([&] {
            EXPECT_EQ(requestsOf([&] { c.op(*control); }), c.sent) << "case " << (&c - cases);
        });
        EXPECT_EQ(printed, "");  // even the failed jumps are not looked at
    }
}

// play starts at the Default playlist's first entry, id 1, and next and prev move along its ids 1,
// 2 and 3.
TEST_F(PlayerTest, NextAndPrevMoveThroughThePlaylist) {
    connect();
    control->play();
    EXPECT_EQ(control->currentId(), 1u);
    control->next();
    EXPECT_EQ(control->currentId(), 2u);
    control->prev();
    EXPECT_EQ(control->currentId(), 1u);
}

// The refresh thread polls while the event-loop thread toggles: no poll may
// land between a toggle's status query and the command it decides on.
TEST_F(PlayerTest, EachOperationIsOneUnitBetweenThreads) {
    // The poller calls playTime without pause while this thread toggles. If a playback_playtime
    // ever fell between a toggle's status queries and its command, the checks on the lines before
    // that command fail. A count of commands equal to the toggles shows that none was lost.
    connect();
    std::atomic<bool> done{false};
    std::thread poller([&] {
        while (!done) control->playTime();
    });
    const int toggles = 100;
    for (int i = 0; i < toggles; ++i) control->toggleplay();
    done = true;
    poller.join();
    control->currentId();  // every request is logged once this answers

    Lines log = daemon->log();
    int commands = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i] == "playback_pause") {
            ++commands;
            EXPECT_EQ(log[i - 1], "playback_status") << "line " << i;
        } else if (log[i] == "playback_start" || log[i] == "playback_tickle") {
            ++commands;
            EXPECT_EQ(log[i - 1], "playback_status") << "line " << i;
            EXPECT_EQ(log[i - 2], "playback_status") << "line " << i;
        }
    }
    EXPECT_EQ(commands, toggles);
}

// --- volume ---

TEST_F(PlayerTest, VolumeRelNoWaitReadsOnceThenCapsAndWraps) {
    // An unread level costs one volume_get, which returns 40 here, and then the set. Results are
    // capped at 85 and floored at 0: known 3 with -5 wraps to a large sum above 190 and gives 0,
    // 85 + 105 = 190 is capped to 85, and 85 + 106 = 191 gives 0. Known 200 gives 80, because
    // volumeNoWait stored the capped 85.
    struct Case {
        std::optional<unsigned short> known;  // set first with volumeNoWait, else unread
        short delta;
        Lines sent;
        unsigned short result;
    };
    const Case cases[] = {
        {std::nullopt, 5, {"volume_get", "volume_set out 45"}, 45},
        {std::nullopt, -45, {"volume_get", "volume_set out 0"}, 0},
        {3, -5, {"volume_set out 0"}, 0},
        {83, 5, {"volume_set out 85"}, 85},
        {85, 5, {"volume_set out 85"}, 85},
        {200, -5, {"volume_set out 80"}, 80},
        {0, 0, {"volume_set out 0"}, 0},
        // Only a sum above 190 counts as having gone below zero.
        {85, 105, {"volume_set out 85"}, 85},
        {85, 106, {"volume_set out 0"}, 0},
    };
    for (const Case& c : cases) {
        // A fresh daemon and control for each case, so each starts with the level unread; the old
        // control goes first, before its daemon is replaced.
        control.reset();
        connect({"--volume-channels", "out=40"});
        // The set sent by volumeNoWait happens before requestsOf's mark, so it is not among the
        // case's requests.
        if (c.known) control->volumeNoWait(*c.known);
        unsigned short result = 0;
        EXPECT_EQ(requestsOf([&] { result = control->volumeRelNoWait(c.delta); }), c.sent)
            << "case " << (&c - cases);
        EXPECT_EQ(result, c.result) << "case " << (&c - cases);
        // The next step works from the stored level without asking again.
        EXPECT_EQ(requestsOf([&] { result = control->volumeRelNoWait(-1); }),
                  Lines{"volume_set out " + std::to_string(c.result ? c.result - 1 : 0)});
    }
}

// A level read from the daemon is known, even one above the cap.
TEST_F(PlayerTest, VolumeRelNoWaitWorksFromALevelRead) {
    // The 100 read is stored uncapped, and 100 - 5 = 95 is then capped to 85.
    connect({"--volume-channels", "out=100"});
    EXPECT_EQ(control->volume(), 100);
    unsigned short result = 0;
    EXPECT_EQ(requestsOf([&] { result = control->volumeRelNoWait(-5); }),
              Lines{"volume_set out 85"});
    EXPECT_EQ(result, 85);
}

// Both setters cap at 85. volume(200) on an unread level first reads it to learn the channels, and
// after that read volume(30) sends only the set.
TEST_F(PlayerTest, VolumeSettersCapAt85) {
    connect({"--volume-channels", "out=40"});
    EXPECT_EQ(requestsOf([&] { control->volumeNoWait(200); }), Lines{"volume_set out 85"});
    // A step of 0 reports the stored level without changing it.
    EXPECT_EQ(control->volumeRelNoWait(0), 85);
    EXPECT_EQ(requestsOf([&] { control->volume(200); }),
              (Lines{"volume_get", "volume_set out 85"}));
    EXPECT_EQ(control->volumeRelNoWait(0), 85);
    EXPECT_EQ(control->volume(), 85);
    EXPECT_EQ(requestsOf([&] { control->volume(30); }), Lines{"volume_set out 30"});
}

// The daemon's channels, as an output names them, decide what is read and set.
TEST_F(PlayerTest, VolumeFollowsTheDaemonsChannels) {
    // volume() reports the highest channel (left 60 and right 30 give 60), and a set goes to every
    // channel. When a channel named out is present, as in master=20,out=10, only out is read and
    // set. Before any read, volumeNoWait always sends to out.
    struct Case {
        std::string channels;
        unsigned short read;  // volume() at start
        Lines setAfterRead;   // volume(70) after that read
        Lines setUnread;      // volume(70) before any read
        Lines noWaitUnread;   // volumeNoWait(70) before any read
    };
    const Case cases[] = {
        {"out=40",
         40,
         {"volume_set out 70"},
         {"volume_get", "volume_set out 70"},
         {"volume_set out 70"}},
        {"left=60,right=30",
         60,
         {"volume_set left 70", "volume_set right 70"},
         {"volume_get", "volume_set left 70", "volume_set right 70"},
         {"volume_set out 70"}},
        {"master=20",
         20,
         {"volume_set master 70"},
         {"volume_get", "volume_set master 70"},
         {"volume_set out 70"}},
        {"front=20,rear=50",
         50,
         {"volume_set front 70", "volume_set rear 70"},
         {"volume_get", "volume_set front 70", "volume_set rear 70"},
         {"volume_set out 70"}},
        {"master=20,out=10",
         10,
         {"volume_set out 70"},
         {"volume_get", "volume_set out 70"},
         {"volume_set out 70"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        control.reset();
        connect({"--volume-channels", c.channels});
        unsigned short read = 0;
        std::string printed = printedBy([&] {
            EXPECT_EQ(requestsOf([&] { read = control->volume(); }), Lines{"volume_get"});
            EXPECT_EQ(read, c.read);
            EXPECT_EQ(requestsOf([&] { control->volume(70); }), c.setAfterRead);
            EXPECT_EQ(control->volume(), 70);
            // After a read, volumeNoWait sends one set for each channel learned.
            EXPECT_EQ(requestsOf([&] { control->volumeNoWait(10); }).size(), c.setAfterRead.size());
            EXPECT_EQ(control->volume(), 10);
        });
        EXPECT_EQ(printed, "");

        // The second control checks the paths taken before anything is read.
        control.reset();
        connect({"--volume-channels", c.channels});
        EXPECT_EQ(requestsOf([&] { control->volumeNoWait(70); }), c.noWaitUnread);
        EXPECT_EQ(requestsOf([&] { control->volume(70); }), c.setUnread);
        EXPECT_EQ(control->volume(), 70);
    }
}

// Without volume control, a failed read prints once, with no line feed, and gives 0. That read
// still counts as known, so volumeRelNoWait(5) works from 0 silently and returns 5. volume(50)
// prints the set failure and volumeNoWait stays silent. On a fresh control, the relative step
// prints the read failure and still returns 5.
TEST_F(PlayerTest, OutputWithoutVolumeControlReadsAsZero) {
    connect({"--no-volume"});
    const std::string getFailed = "Failed to get volume: operation not supported";
    const std::string setFailed = "Failed to set volume: operation not supported";
    unsigned short level = 99;
    EXPECT_EQ(printedBy([&] { level = control->volume(); }), getFailed);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(printedBy([&] { level = control->volumeRelNoWait(5); }),
              "");  // the read above counts
    EXPECT_EQ(level, 5);
    EXPECT_EQ(printedBy([&] { control->volume(50); }), setFailed);
    EXPECT_EQ(printedBy([&] { control->volumeNoWait(50); }), "");

    control.reset();
    connect({"--no-volume"});
    EXPECT_EQ(printedBy([&] { level = control->volumeRelNoWait(5); }), getFailed);
    EXPECT_EQ(level, 5);
}

// Two channels mean two sets, but only one failure line is printed.
TEST_F(PlayerTest, FailedSetOnSeveralChannelsIsReportedOnce) {
    connect({"--volume-channels", "left,right"});
    control->volume();
    daemon->kill();
    EXPECT_EQ(printedBy([&] { control->volume(20); }), "Failed to set volume: Disconnected");
}

// --- track information and status ---

TEST_F(PlayerTest, SongInfoFillsTheRecord) {
    // Numbers are scaled down with truncation: 192000 bit/s gives 192, 215000 ms gives 215, 59999
    // gives 59, and 22050 Hz gives 22. Absent tags become the "Unknown" texts. The url is decoded,
    // with '+' and %20 both becoming spaces. Case 10 has 70000000 ms, which is 70000 s, and 70000
    // - 65536 = 4464.
    struct Case {
        unsigned int id;
        std::string display, artist, title, album, url;
        unsigned short bitrate, duration, samplerate;
    };
    const std::string artist98 = artist120.substr(0, 98);
    const Case cases[] = {
        {1, "Band - First", "Band", "First", "Unknown", "file:///music/Band/01 First.mp3", 192, 215,
         44},
        {2, "Band - Unknown Track", "Band", "Unknown Track", "Unknown",
         "file:///music/Band/02 Second.mp3", 0, 0, 0},
        {3, "Unknown Artist - Third", "Unknown Artist", "Third", "Unknown",
         "file:///music/Band/03 Third.mp3", 0, 0, 0},
        // Neither artist nor title: the file name, decoded, up to its last dot.
        {4, "Best Of All.final", "Unknown Artist", "Unknown Track", "Unknown",
         "file:///music/My Band/Best Of All.final.mp3", 128, 59, 22},
        {5, artist98 + " - Long", artist98, "Long", "Unknown",
         "file:///music/x/" + artist120 + ".mp3", 0, 0, 0},
        // A file name without an extension is shown whole.
        {6, "Track Six", "Unknown Artist", "Unknown Track", "Unknown",
         "file:///music/Band/Track Six", 0, 0, 0},
        {7, "07", "Unknown Artist", "Unknown Track", "Album", "file:///music/Band/07.ogg", 0, 0, 0},
        // Nothing at all: the fallback url, shown whole.
        {8, "Unknown Track", "Unknown Artist", "Unknown Track", "Nothing", "Unknown Track", 0, 0,
         0},
        // Only the last path component's dots count.
        {9, "Track", "Unknown Artist", "Unknown Track", "Unknown", "file:///music/v1.0/Track", 0, 0,
         0},
        // A url that does not decode is kept as stored; 70000 s wraps in 16 bits.
        {10, "Bad%zz", "Unknown Artist", "Unknown Track", "Unknown", "file:///music/Bad%zz.mp3", 0,
         4464, 0},
    };
    connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SongInfo info;
        // Left-over bytes of an earlier use must not show through.
        memset(static_cast<void*>(&info), 'x', sizeof info);
        EXPECT_EQ(printedBy([&] { control->songInfo(c.id, &info); }), "");
        EXPECT_EQ(std::string(info.display), c.display);
        EXPECT_EQ(std::string(info.artist), c.artist);
        EXPECT_EQ(std::string(info.title), c.title);
        EXPECT_EQ(std::string(info.album), c.album);
        EXPECT_EQ(std::string(info.url), c.url);
        EXPECT_EQ(info.bitrate, c.bitrate);
        EXPECT_EQ(info.duration, c.duration);
        EXPECT_EQ(info.samplerate, c.samplerate);
        EXPECT_EQ(std::string(info.comment), c.id == 7 ? "Comment" : "");
        EXPECT_EQ(std::string(info.genre), c.id == 7 ? "Genre" : "");
    }
}

// After a successful read of entry 4, a failure prints its error and keeps the display. It puts
// "---" padded to ten characters in artist and title and zeroes bitrate and duration, but
// samplerate keeps the 22 of entry 4.
TEST_F(PlayerTest, SongInfoErrorKeepsTheDisplay) {
    connect();
    SongInfo info;
    control->songInfo(4, &info);
    EXPECT_EQ(printedBy([&] { control->songInfo(99, &info); }),
              "medialib get info returns error, No such entry\n");
    EXPECT_EQ(std::string(info.display), "Best Of All.final");
    EXPECT_EQ(std::string(info.artist), "---       ");
    EXPECT_EQ(std::string(info.title), "---       ");
    EXPECT_EQ(info.bitrate, 0);
    EXPECT_EQ(info.duration, 0);
    EXPECT_EQ(info.samplerate, 22);
}

// The refresh thread asks for the current entry's information again and
// again: a failure is printed once, and again after a success or another one.
TEST_F(PlayerTest, SongInfoTellsALastingFailureOnce) {
    // Failures are told apart by their text: entry 98 repeats "No such entry" and stays silent, a
    // success lets the same failure print again, and a lost daemon prints its different text once.
    // The connection does not come back, so the last read is that same failure again and prints
    // nothing.
    connect();
    const std::string noEntry = "medialib get info returns error, No such entry\n";
    const struct {
        unsigned int id;
        bool daemonGone;  // killed before this step
        std::string printed;
    } steps[] = {
        {99, false, noEntry},
        {99, false, ""},
        {98, false, ""},  // the same failure
        {4, false, ""},
        {99, false, noEntry},
        {99, true, "medialib get info returns error, Disconnected\n"},
        {4, false, ""},
    };
    SongInfo info;
    for (const auto& step : steps) {
        if (step.daemonGone) daemon->kill();
        EXPECT_EQ(printedBy([&] { control->songInfo(step.id, &info); }), step.printed)
            << "entry " << step.id;
    }
}

// As shown here, status -1 is stopped, 1 playing and 0 paused, and the id is 0 before anything
// plays. The play time is in whole seconds, truncated: 1999 ms gives 1.
TEST_F(PlayerTest, StatusAndPlayTime) {
    connect();
    EXPECT_EQ(control->playbackStatus(), -1);
    EXPECT_EQ(control->currentId(), 0u);
    control->play();
    EXPECT_EQ(control->playbackStatus(), 1);
    EXPECT_EQ(control->currentId(), 1u);
    control->pause();
    EXPECT_EQ(control->playbackStatus(), 0);
    control->seek(1999);
    EXPECT_EQ(control->playTime(), 1u);
    control->seek(2000);
    EXPECT_EQ(control->playTime(), 2u);
    control->stop();
    EXPECT_EQ(control->playbackStatus(), -1);
}

// This link does not reconnect, so every query fails and prints its own message without a line
// feed. refreshPlaylist prints its first six progress numbers, then the error and its final 7, and
// empties the list.
TEST_F(PlayerTest, QueriesReportAFailedDaemon) {
    connect();
    daemon->kill();
    struct Case {
        std::function<long()> query;
        long result;
        std::string printed;
    };
    const Case cases[] = {
        {[&] { return control->playbackStatus(); }, 0,
         "Failed to get playback status: Disconnected"},
        {[&] { return control->playTime(); }, 0, "Failed to get playback play time: Disconnected"},
        {[&] { return control->currentId(); }, 0, "Failed to get current id: Disconnected"},
        {[&] { return control->toggleplay(); }, -1, "Couldn't get playback status: Disconnected"},
        {[&] { return control->play(); }, 0, "Failed to get playback status: Disconnected"},
        {[&] { return control->volume(); }, 0, "Failed to get volume: Disconnected"},
        {[&] {
             control->plClear();
             return 0L;
         },
         0, "Disconnected"},
        {[&] {
             std::vector<SongInfo> list(2);
             control->refreshPlaylist(list);
             return static_cast<long>(list.size());
         },
         0, "1\n2\n3\n4\n5\n6\nDisconnected7\n"},
    };
    for (const Case& c : cases) {
        // 99 shows when a query does not return its fallback.
        long result = 99;
        EXPECT_EQ(printedBy([&] { result = c.query(); }), c.printed);
        EXPECT_EQ(result, c.result) << c.printed;
    }
}

// --- playlist ---

TEST_F(PlayerTest, RefreshPlaylistReadsEveryEntry) {
    // The list is resized from 5 to the playlist's 3 entries. The output holds progress numbers 1
    // to 6, then 7, 8 and "9 - display" for each entry, and a closing 7.
    connect();
    std::vector<SongInfo> list(5);
    Lines sent;
    std::string printed =
        printedBy([&] { sent = requestsOf([&] { control->refreshPlaylist(list); }); });
    EXPECT_EQ(sent, (Lines{"current_active", "list_entries Default", "get_info 1", "get_info 2",
                           "get_info 3"}));
    EXPECT_EQ(printed,
              "1\n2\n3\n4\n5\n6\n"
              "7\n8\n9 - Band - First\n"
              "7\n8\n9 - Band - Unknown Track\n"
              "7\n8\n9 - Unknown Artist - Third\n"
              "7\n");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[2].title, "Third");
}

// After the clear, a refresh prints only its setup numbers and the closing 7, and leaves the list
// empty.
TEST_F(PlayerTest, ClearEmptiesTheActivePlaylist) {
    connect();
    EXPECT_EQ(requestsOf([&] { control->plClear(); }), Lines{"playlist_clear _active"});
    std::vector<SongInfo> list(2);
    EXPECT_EQ(printedBy([&] { control->refreshPlaylist(list); }), "1\n2\n3\n4\n5\n6\n7\n");
    EXPECT_TRUE(list.empty());
}

// A url is sent as it is, and a failure the daemon reports is printed. A local directory is
// resolved through symlinks to its canonical path, which is why realMusic is canonical. A missing
// local path is refused without a request, and a regular file is silently not sent.
TEST_F(PlayerTest, AddDirAddsUrlsAndDirectories) {
    connect();
    const std::string music = daemon->dir() + "/music";
    std::filesystem::create_directories(music + "/sub");
    std::ofstream(music + "/sub/a.mp3") << "not really audio";
    std::ofstream(music + "/song.mp3") << "not really audio";
    std::filesystem::create_directory_symlink(music, daemon->dir() + "/link");
    const std::string realMusic = std::filesystem::canonical(music);
    struct Case {
        std::string path;
        Lines sent;
        std::string printed;
    };
    const Case cases[] = {
        {"file://" + music, {"radd _active file://" + music}, ""},
        {music, {"radd _active file://" + realMusic}, ""},
        {daemon->dir() + "/link", {"radd _active file://" + realMusic}, ""},
        {"file:///nonexistent",
         {"radd _active file:///nonexistent"},
         "Cannot add path 'file:///nonexistent': No such file or directory"},
        {"/nonexistent/dir", {}, "Ignoring invalid path '/nonexistent/dir'"},
        {music + "/song.mp3", {}, ""},
    };
    for (const Case& c : cases) {
        Lines sent;
        // Copied, because plAddDir takes a mutable char pointer.
        std::string path = c.path;
        EXPECT_EQ(printedBy([&] { sent = requestsOf([&] { control->plAddDir(path.data()); }); }),
                  c.printed);
        EXPECT_EQ(sent, c.sent) << c.path;
    }
}

// --- repeat, shuffle and the playlist view ---

// Another client of the same daemon, whose changes the control hears of.
class OtherClient {
public:
    // A separate libxmmsclient connection, whose changes reach the control only as broadcasts;
    // xmmsc_connect returns 1 on success.
    explicit OtherClient(const Standin& daemon) : c(xmmsc_init("other")) {
        EXPECT_EQ(xmmsc_connect(c, daemon.path().c_str()), 1);
    }
    ~OtherClient() { xmmsc_unref(c); }
    // Sends the request and waits for its answer.
    void run(xmmsc_result_t* request) {
        // Waiting makes the change complete before the caller goes on, and the test fails if it
        // was an error.
        xmmsc_result_wait(request);
        EXPECT_EQ(xmmsc_result_iserror(request), 0) << xmmsc_result_get_error(request);
        xmmsc_result_unref(request);
    }

    xmmsc_connection_t* c;
};

// The first repeatAll subscribes and reads once. Later calls send nothing and keep up through the
// broadcast: "2" reads as on through its leading digits, "yes" as off, and another key changes
// nothing. Setting the same value again still sends it.
TEST_F(PlayerTest, RepeatAllIsReadOnceThenFollowed) {
    connect();
    OtherClient other(*daemon);
    bool on = true;
    EXPECT_EQ(requestsOf([&] { on = control->repeatAll(); }),
              (Lines{"broadcast 4", "get_value playlist.repeat_all"}));
    EXPECT_FALSE(on);
    struct Case {
        const char* name;
        std::function<void()> change;
        Lines sent;  // by either client
        bool repeatAll;
    };
    const Case cases[] = {
        {"set here",
         [&] { EXPECT_TRUE(control->setRepeatAll(true)); },
         {"set_value playlist.repeat_all 1"},
         true},
        {"set again",
         [&] { EXPECT_TRUE(control->setRepeatAll(true)); },
         {"set_value playlist.repeat_all 1"},
         true},
        {"set elsewhere",
         [&] { other.run(xmmsc_config_set_value(other.c, repeatAllKey, "0")); },
         {"set_value playlist.repeat_all 0"},
         false},
        {"leading digits",
         [&] { other.run(xmmsc_config_set_value(other.c, repeatAllKey, "2")); },
         {"set_value playlist.repeat_all 2"},
         true},
        {"a word",
         [&] { other.run(xmmsc_config_set_value(other.c, repeatAllKey, "yes")); },
         {"set_value playlist.repeat_all yes"},
         false},
        {"another key",
         [&] { other.run(xmmsc_config_set_value(other.c, "playlist.repeat_one", "1")); },
         {"set_value playlist.repeat_one 1"},
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(requestsOf(c.change), c.sent) << c.name;
        // The change came in at the latest with the answer to requestsOf's query.
        EXPECT_EQ(requestsOf([&] { on = control->repeatAll(); }), Lines{}) << c.name;
        EXPECT_EQ(on, c.repeatAll) << c.name;
    }
}

// The shuffle's request is the only one sent, and afterwards the playlist still holds ids 1, 2 and
// 3 in some order.
TEST_F(PlayerTest, ShuffleSendsOneReplaceWithoutWaiting) {
    connect();
    EXPECT_EQ(requestsOf([&] { control->shufflePlaylist(); }), Lines{"playlist_shuffle _active 2"});
    std::vector<unsigned> ids = control->playlistIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<unsigned>{1, 2, 3}));
}

using Events = std::vector<PlaylistEvent>;

}  // namespace

// Beside PlaylistEvent, where the comparisons of the standard library find them.
bool operator==(const PlaylistEvent& a, const PlaylistEvent& b) {
    // Defined in the global namespace beside PlaylistEvent, so EXPECT_EQ on vectors of events and
    // PrintTo in gtest messages find these through argument lookup.
    return a.kind == b.kind && a.position == b.position && a.newPosition == b.newPosition &&
           a.id == b.id;
}

void PrintTo(const PlaylistEvent& e, std::ostream* os) {
    *os << "{kind " << e.kind << ", position " << e.position << ", new " << e.newPosition << ", id "
        << e.id << "}";
}

namespace {

// The first playlistIds subscribes four broadcasts and then reads the list; currentPosition is -1
// while nothing plays. Each step changes the playlist from the other client, and the view is kept
// up from the events alone. Only when an event does not fit is the list read again, and at the end
// it must match a fresh read.
TEST_F(PlayerTest, PlaylistViewReadsOnceThenFollowsAnotherClient) {
    connect();
    OtherClient other(*daemon);
    std::vector<unsigned> ids;
    EXPECT_EQ(requestsOf([&] { ids = control->playlistIds(); }),
              (Lines{"broadcast 1", "broadcast 2", "broadcast 3", "broadcast 10", "current_active",
                     "list_entries Default"}));
    EXPECT_EQ(ids, (std::vector<unsigned>{1, 2, 3}));
    int current = 0;
    EXPECT_EQ(requestsOf([&] { current = control->currentPosition(); }),
              Lines{"current_pos _active"});
    EXPECT_EQ(current, -1);

    using E = PlaylistEvent;
    struct Step {
        const char* name;
        std::function<xmmsc_result_t*(xmmsc_connection_t*)> change;
        Events events;
    };
    const Step steps[] = {
        {"add",
         [](auto* c) { return xmmsc_playlist_add_url(c, nullptr, "http://a.example/"); },
         {{E::Added, 3, -1, 11}, {E::InfoChanged, -1, -1, 11}}},
        {"jump", [](auto* c) { return xmmsc_playlist_set_next(c, 1); }, {{E::Position, 1}}},
        {"move",
         [](auto* c) { return xmmsc_playlist_move_entry(c, nullptr, 0, 2); },
         {{E::Moved, 0, 2, 1}, {E::Position, 0}}},
        {"remove",
         [](auto* c) { return xmmsc_playlist_remove_entry(c, nullptr, 3); },
         {{E::Removed, 3}}},
        {"another playlist",
         [](auto* c) { return xmmsc_playlist_add_url(c, "Spare", "http://b.example/"); },
         {{E::InfoChanged, -1, -1, 12}}},
        {"shuffle", [](auto* c) { return xmmsc_playlist_shuffle(c, nullptr); }, {{E::Reload}}},
        {"clear", [](auto* c) { return xmmsc_playlist_clear(c, nullptr); }, {{E::Reload}}},
        {"radd of nothing",
         [](auto* c) { return xmmsc_playlist_radd(c, nullptr, "file:///nonexistent-music"); },
         {}},
    };
    for (const Step& step : steps) {
        xmmsc_result_t* change = step.change(other.c);
        xmmsc_result_wait(change);
        xmmsc_result_unref(change);
        Events events;
        // Nothing but the query requestsOf makes first, which reads what came before it.
        EXPECT_EQ(requestsOf([&] { events = control->takeEvents(); }), Lines{}) << step.name;
        EXPECT_EQ(events, step.events) << step.name;
        for (const PlaylistEvent& e : events) {
            if (e.kind == E::Position) current = e.position;
            // Relies on the kinds that change the list being ordered no later than Moved; a false
            // result means the view is out of step and is read again.
            if (e.kind <= E::Moved && !applyPlaylistEvent(ids, e)) {
                ids = control->playlistIds();
                current = control->currentPosition();
            }
        }
        // The view kept up without reading the list again.
        EXPECT_EQ(ids, control->playlistIds()) << step.name;
        EXPECT_EQ(current, control->currentPosition()) << step.name;
        EXPECT_EQ(control->takeEvents(), Events{}) << step.name << ": the reads take their own";
    }
}

// A read swallows the events it already shows. playlistIds covers the Added event but leaves
// InfoChanged and Position, and currentPosition then covers the Position.
TEST_F(PlayerTest, ReadsLeaveOutTheChangesTheyShow) {
    connect();
    OtherClient other(*daemon);
    control->playlistIds();
    control->currentPosition();
    other.run(xmmsc_playlist_add_url(other.c, nullptr, "http://a.example/"));
    other.run(xmmsc_playlist_set_next(other.c, 3));
    EXPECT_EQ(control->playlistIds(), (std::vector<unsigned>{1, 2, 3, 11}));
    EXPECT_EQ(control->takeEvents(),
              (Events{{PlaylistEvent::InfoChanged, -1, -1, 11}, {PlaylistEvent::Position, 3}}));
    other.run(xmmsc_playlist_set_next(other.c, 0));
    EXPECT_EQ(control->currentPosition(), 0);
    EXPECT_EQ(control->takeEvents(), Events{});
}

// Changes pile up while nobody takes them: the view starts over.
TEST_F(PlayerTest, TooManyUntakenChangesBecomeOneReload) {
    // 2100 adds send 4200 broadcasts. The waited status request returns only after the daemon has
    // handled the adds before it, and currentId then takes in the backlog, which comes out as one
    // Reload and AllInfoChanged.
    connect();
    OtherClient other(*daemon);
    control->playlistIds();
    const int adds = 2100;  // two messages each, more than the client library keeps
    for (int n = 0; n < adds; ++n)
        xmmsc_result_unref(xmmsc_playlist_add_url(other.c, "Spare", "http://a.example/"));
    other.run(xmmsc_playback_status(other.c));
    control->currentId();  // reads them all
    EXPECT_EQ(control->takeEvents(),
              (Events{{PlaylistEvent::Reload}, {PlaylistEvent::AllInfoChanged}}));
}

enum class Playing { Stopped, Paused, Playing };

// In every state, playPosition sends set_next, a tickle and a start, and position 2 plays id 3;
// playPosition(0) resets for the next state. Past the end, set_next 3 is refused and nothing
// follows, and -1 sends nothing, so id 1 stays current.
TEST_F(PlayerTest, PlayPositionPlaysTheEntryInEveryState) {
    connect();
    for (Playing state : {Playing::Stopped, Playing::Paused, Playing::Playing}) {
        control->stop();
        if (state != Playing::Stopped) control->play();
        if (state == Playing::Paused) control->pause();
        bool played = false;
        EXPECT_EQ(requestsOf([&] { played = control->playPosition(2); }),
                  (Lines{"set_next 2", "playback_tickle", "playback_start"}));
        EXPECT_TRUE(played);
        EXPECT_EQ(control->currentId(), 3u);
        EXPECT_EQ(control->playbackStatus(), 1);
        control->playPosition(0);
    }
    // A position past the end is refused before anything restarts; a negative one is
    // not sent.
    bool played = true;
    EXPECT_EQ(requestsOf([&] { played = control->playPosition(3); }), Lines{"set_next 3"});
    EXPECT_FALSE(played);
    EXPECT_EQ(requestsOf([&] { played = control->playPosition(-1); }), Lines{});
    EXPECT_FALSE(played);
    EXPECT_EQ(control->currentId(), 1u);
}

// The refresh thread polls events and the repeat setting while the event-loop thread
// jumps and toggles: every event arrives once and in order, and the setting ends as set.
TEST_F(PlayerTest, ViewOperationsShareTheConnectionBetweenThreads) {
    // The refresh thread's positions must come out in the order of the taps. The last tap, n = 59,
    // is odd and sets repeat off, so repeatAll must end false. positions is touched by the main
    // thread only after the join.
    connect();
    control->playlistIds();
    control->repeatAll();
    std::atomic<bool> done{false};
    std::vector<int> positions;
    std::thread refresh([&] {
        while (!done) {
            control->repeatAll();
            for (const PlaylistEvent& e : control->takeEvents())
                if (e.kind == PlaylistEvent::Position) positions.push_back(e.position);
        }
    });
    const int taps = 60;
    for (int n = 0; n < taps; ++n) {
        control->playPosition(n % 3);
        control->setRepeatAll(n % 2 == 0);
    }
    done = true;
    refresh.join();
    control->currentId();  // every broadcast is in once this answers
    for (const PlaylistEvent& e : control->takeEvents())
        if (e.kind == PlaylistEvent::Position) positions.push_back(e.position);
    ASSERT_EQ(positions.size(), static_cast<size_t>(taps));
    for (int n = 0; n < taps; ++n) EXPECT_EQ(positions[n], n % 3) << n;
    EXPECT_FALSE(control->repeatAll());
}

// Added fits at any index from 0 to the size, and Removed only inside the list. Moved applies only
// when the id at its source is the event's id and the target is in range. Reload and Position are
// never applied, and a false result leaves the ids unchanged.
TEST(ApplyPlaylistEvent, FollowsTheDaemonsPositions) {
    using E = PlaylistEvent;
    struct Case {
        PlaylistEvent event;
        bool applied;
        std::vector<unsigned> after;  // from {1, 2, 3}
    };
    const Case cases[] = {
        {{E::Added, 3, -1, 9}, true, {1, 2, 3, 9}},
        {{E::Added, 0, -1, 9}, true, {9, 1, 2, 3}},
        {{E::Added, 4, -1, 9}, false, {1, 2, 3}},
        {{E::Added, -1, -1, 9}, false, {1, 2, 3}},
        {{E::Removed, 1}, true, {1, 3}},
        {{E::Removed, 3}, false, {1, 2, 3}},
        {{E::Moved, 0, 2, 1}, true, {2, 3, 1}},
        {{E::Moved, 2, 0, 3}, true, {3, 1, 2}},
        {{E::Moved, 0, 2, 2}, false, {1, 2, 3}},  // not the entry there: out of step
        {{E::Moved, 0, 3, 1}, false, {1, 2, 3}},
        {{E::Reload}, false, {1, 2, 3}},
        {{E::Position, 1}, false, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned> ids = {1, 2, 3};
        EXPECT_EQ(applyPlaylistEvent(ids, c.event), c.applied) << ::testing::PrintToString(c.event);
        EXPECT_EQ(ids, c.after) << ::testing::PrintToString(c.event);
    }
}

TEST(FormatUrl, UrlsPassAndLocalPathsResolve) {
    char pattern[] = "/tmp/formaturl-XXXXXX";
    const std::string dir = std::filesystem::canonical(mkdtemp(pattern));
    std::filesystem::create_directory(dir + "/real");
    std::filesystem::create_directory(dir + "/odd:name");
    std::filesystem::create_directory_symlink(dir + "/real", dir + "/link");
    std::ofstream(dir + "/file.txt") << "x";
    struct Case {
        std::string path;
        GFileTest test;
        const char* expected;  // null: no url
    };
    const std::string linkUrl = "file://" + dir + "/real";
    const std::string fileUrl = "file://" + dir + "/file.txt";
    const std::string oddUrl = "file://" + dir + "/odd:name";
    const Case cases[] = {
        {"http://example.invalid/stream", G_FILE_TEST_IS_DIR, "http://example.invalid/stream"},
        {"file:///does/not/exist", G_FILE_TEST_IS_DIR, "file:///does/not/exist"},
        {dir + "/link", G_FILE_TEST_IS_DIR, linkUrl.c_str()},
        {dir + "/link/../file.txt", G_FILE_TEST_EXISTS, fileUrl.c_str()},
        {dir + "/file.txt", G_FILE_TEST_IS_DIR, nullptr},
        {dir + "/odd:name", G_FILE_TEST_IS_DIR, oddUrl.c_str()},
        {"nothing:/here", G_FILE_TEST_EXISTS, nullptr},
        {dir + "/missing", G_FILE_TEST_EXISTS, nullptr},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        char* url = format_url(path.data(), c.test);
        if (c.expected)
            EXPECT_STREQ(url, c.expected) << c.path;
        else
            EXPECT_EQ(url, nullptr) << c.path << " gave " << url;
        // g_free does nothing with null, so the cases that give no url need no branch.
        g_free(url);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

// --- the equalizer ---

TEST_F(PlayerTest, TheEqualizerIsListedOnceThenFollowedWithTheClampEcho) {
    // equalizer() subscribes to the configuration broadcast and lists all values once; a fresh
    // daemon's chain is one empty slot. Later changes arrive as broadcasts: legacy4 fills gains[5]
    // because slider 0 is the preamp, and 99 comes back clamped to 20.
    connect({"--any-effect-values"});
    OtherClient other(*daemon);
    EqualizerValues eq;
    EXPECT_EQ(requestsOf([&] { eq = control->equalizer(); }),
              (Lines{"broadcast 4", "list_values"}));
    EXPECT_TRUE(eq.known);
    EXPECT_FALSE(eq.hasSwitch);
    EXPECT_EQ(eq.chain, (std::vector<std::string>{""}));
    other.run(xmmsc_config_set_value(other.c, "effect.order.0", "equalizer"));
    other.run(xmmsc_config_set_value(other.c, "equalizer.legacy4", "7.5"));
    other.run(xmmsc_playback_start(other.c));
    // Playing through the equalizer, the daemon clamps and echoes the clamped value.
    other.run(xmmsc_config_set_value(other.c, "equalizer.preamp", "99"));
    EXPECT_EQ(requestsOf([&] { eq = control->equalizer(); }), Lines{});
    EXPECT_TRUE(eq.hasSwitch && eq.enabled && eq.inChain());
    EXPECT_EQ(eq.gains[5], 7.5);
    EXPECT_EQ(eq.gains[0], 20.0);
}

TEST_F(PlayerTest, SwitchingTheEqualizerOnPutsItIntoTheChainFirst) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> before;  // by another client
        bool on;
        Lines sent;
        bool named;
    } cases[] = {
        {"a fresh daemon", {}, true, {"set_value effect.order.0 equalizer"}, true},
        {"after another effect",
         {{"effect.order.0", "visualization"}},
         true,
         {"set_value effect.order.1 equalizer"},
         true},
        {"in the chain, switched off",
         {{"effect.order.0", "equalizer"}, {"equalizer.enabled", "0"}},
         true,
         {"set_value equalizer.enabled 1"},
         false},
        {"switched off",
         {{"effect.order.0", "equalizer"}},
         false,
         {"set_value equalizer.enabled 0"},
         false},
        {"off without a switch", {}, false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new daemon for each case; the control is reset at the end of the loop, before the next
        // connect replaces the daemon.
        connect();
        {
            // The scope closes the other client before the control reads the state it set.
            OtherClient other(*daemon);
            for (const auto& [key, value] : c.before)
                other.run(xmmsc_config_set_value(other.c, key, value));
        }
        control->equalizer();
        bool named = false;
        EXPECT_EQ(requestsOf([&] { named = control->setEqualizerEnabled(c.on); }), c.sent);
        EXPECT_EQ(named, c.named);
        EqualizerValues eq = control->equalizer();
        EXPECT_EQ(eq.enabled, c.on);
        EXPECT_EQ(eq.inChain(), c.on || !c.before.empty());
        control.reset();
    }
}

// Gains go out as validated text: -3.04 becomes "-3.0", 31 is clamped to "20.0", and slider 10's
// key is legacy9.
TEST_F(PlayerTest, SendsGainsAsValidatedText) {
    connect();
    EXPECT_EQ(requestsOf([&] {
                  control->setEqualizerGain(0, -3.04);
                  control->setEqualizerGain(10, 31);
              }),
              (Lines{"set_value equalizer.preamp -3.0", "set_value equalizer.legacy9 20.0"}));
}
