// The real program in a window on a private X server, against the daemon
// stand-in, as a user drives it: a click on the play button, Right, the
// flip closed with F2. The window then shows the frame that a program
// without a window writes to its framebuffer after the same steps, scaled;
// closing the window ends the program as cleanly as `phonectl quit`.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "skin/geometry.h"
#include "tests/app/brelkorun.h"
#include "tests/display/window/xserver.h"
#include "tests/support/standin.h"

namespace {

// Short titles, so none scrolls; long tracks, so the seek bar stays put.
const char* const LIBRARY =
    "[1]\n"
    "url = file:///music/Ana/01+Low+Tide.mp3\n"
    "artist = Ana\n"
    "title = \"Low Tide\"\n"
    "duration = 7200000\n"
    "bitrate = 192000\n"
    "samplerate = 44100\n"
    "[2]\n"
    "url = file:///music/Ana/02+Night+Bus.mp3\n"
    "artist = Ana\n"
    "title = \"Night Bus\"\n"
    "duration = 7200000\n"
    "bitrate = 256000\n"
    "samplerate = 48000\n";

const int WIDTH = 240;
const int HEIGHT = 320;
const int SCALE = 2;  // BRELKO_WINDOW_SCALE's default

// The centre of the play button, the second of the transport buttons.
const int PLAY_X = controlLeft + controlBtnSpace + controlBtnSpace / 2;
const int PLAY_Y = controlTop + controlHeigth / 2;

// The elapsed time, sign and four digits: two runs stop at different seconds.
bool inClock(int x, int y) {
    return x >= timeLeft && x < timeLeft + 62 && y >= timeTop && y < timeTop + 13;
}

// Waits until the log holds `count` lines equal to `line` from `from` on.
bool waitForLines(const Standin& daemon, const std::string& line, std::size_t from, int count) {
    for (;;) {
        std::vector<std::string> log = daemon.log();
        if (std::count(log.begin() + static_cast<long>(std::min(from, log.size())), log.end(),
                       line) >= count)
            return true;
        if (!daemon.waitForLineCount(log.size() + 1)) return false;
    }
}

// Played, skipped to the next track and shown with that track's details: a
// fetch of its details, a redraw of the title, and the next fetch.
bool playedAndSkipped(const Standin& daemon, std::size_t from) {
    return daemon.waitForLine("playback_start", from) &&
           daemon.waitForLine("set_next_rel 1", from) &&
           waitForLines(daemon, "get_info 2", from, 2);
}

// A framebuffer frame's pixel as 0x00RRGGBB, each 6-bit component stretched
// over 0..255 as fbshot shows it.
std::uint32_t colourAt(const std::string& frame, int x, int y) {
    const unsigned char* p =
        reinterpret_cast<const unsigned char*>(frame.data()) + (y * WIDTH + x) * 3;
    unsigned int packed = p[0] | p[1] << 8 | (p[2] & 0x03) << 16;
    auto expand = [](unsigned int six) { return (six << 2) | (six >> 4); };
    return expand(packed >> 12) << 16 | expand(packed >> 6 & 0x3F) << 8 | expand(packed & 0x3F);
}

// Where the window differs from `frame` scaled, outside the clock: empty when
// nowhere, else the first place and the count.
std::string difference(XServer& x, unsigned long window, const std::string& frame) {
    int width = 0, height = 0;
    std::vector<std::uint32_t> shown;
    if (!x.capture(window, width, height, shown)) return "window not readable";
    if (width != WIDTH * SCALE || height != HEIGHT * SCALE)
        return "size " + std::to_string(width) + "x" + std::to_string(height);
    int count = 0;
    std::string first;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (!inClock(x / SCALE, y / SCALE) &&
                shown[y * width + x] != colourAt(frame, x / SCALE, y / SCALE) && count++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
    return count ? "first at " + first + ", " + std::to_string(count) + " pixels" : "";
}

// The same steps through the event socket of a program without a window:
// the frame on its framebuffer once the flip has closed.
std::string framebufferFrame() {
    Standin daemon(LIBRARY);
    EXPECT_TRUE(daemon.ok()) << daemon.error();
    BrelkoRun app({"XMMS_PATH=" + daemon.path()});
    EXPECT_TRUE(app.waitUntilListening());
    std::string play = "mouse " + std::to_string(PLAY_X) + " " + std::to_string(PLAY_Y);
    for (const std::string& event : std::vector<std::string>{
             play + " 1", play + " 0", "key 0x1014 press", "key 0x1014 release"})
        EXPECT_EQ(app.send(event), "ok") << event;
    EXPECT_TRUE(playedAndSkipped(daemon, 0));
    EXPECT_EQ(app.send("flip close"), "ok");
    std::string frame = app.frame();
    EXPECT_EQ(app.send("quit"), "ok");
    EXPECT_EQ(app.exitStatus(), 0);
    return frame;
}

bool printed(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

TEST(WindowEndToEnd, ShowsThePlayingFrameAndEndsCleanlyWhenClosed) {
    XServer x;
    if (!x.ok()) GTEST_SKIP() << "the window goes untested: " << x.error();
    std::string reference = framebufferFrame();
    ASSERT_EQ(reference.size(), static_cast<std::size_t>(WIDTH * HEIGHT * 3));

    Standin daemon(LIBRARY);
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    BrelkoRun app({"XMMS_PATH=" + daemon.path(), "BRELKO_DISPLAY=window", "DISPLAY=" + x.display(),
                   "SDL_VIDEODRIVER=x11"});
    ASSERT_TRUE(app.waitUntilListening()) << app.errorOutput();
    unsigned long window = x.waitForWindow("brelko");
    ASSERT_NE(window, 0u) << "no window titled brelko; the program said: " << app.errorOutput();
    std::string id = std::to_string(window);
    // No window manager here gives the window the keyboard.
    ASSERT_TRUE(x.xdotool("windowfocus --sync " + id));
    // The event socket stays open beside the window.
    EXPECT_EQ(app.send("focus in"), "ok");

    ASSERT_TRUE(x.xdotool("mousemove --window " + id + " " + std::to_string(PLAY_X * SCALE + 1) +
                          " " + std::to_string(PLAY_Y * SCALE + 1) + " click 1"));
    ASSERT_TRUE(daemon.waitForLine("playback_start"));
    ASSERT_TRUE(x.xdotool("key Right"));
    ASSERT_TRUE(playedAndSkipped(daemon, 0));
    ASSERT_TRUE(x.xdotool("key F2"));

    // The window draws the frames the program makes as they come.
    std::string differs;
    for (int waited = 0; waited < 20000; waited += 100) {
        differs = difference(x, window, reference);
        if (differs.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(differs, "");

    ASSERT_TRUE(x.close(window));
    EXPECT_EQ(app.exitStatus(), 0);
    std::vector<std::string> lines = app.outputLines();
    EXPECT_TRUE(printed(lines, "Flip closed estado = 1"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Destroying canvas ... ");
    EXPECT_EQ(lines.back(), "Destroyed canvas ... ") << app.errorOutput();
}

}  // namespace
