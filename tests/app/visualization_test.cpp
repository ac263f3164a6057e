// The visualization area with the real program: while the stand-in plays its
// 1 kHz tone the analyser's bar over 1 kHz is lit in the framebuffer file and
// the bars far from it are not; paused, the area comes to rest and the
// program writes nothing more; a tap switches the mode and the settings file
// remembers it; the id is shut down before the program ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "display/canvas.h"
#include "player/xmmsclient/connection.h"
#include "skin/analyser.h"
#include "skin/viscolor.h"
#include "tests/app/session.h"

namespace {

constexpr VisArea kArea = kPhoneVisArea;

// Plays or pauses through a connection of the test's own, as another client would.
void playback(const Session& s, uint32_t command) {
    xmmsclient::Connection c("test-remote");
    ASSERT_TRUE(c.connect(s.daemon.path().c_str()));
    xmmsclient::Reply reply;
    c.request(reply, xmmsipc::obj::kPlayback, command, {});
    c.wait(reply);
    ASSERT_FALSE(reply.failed) << reply.errorText;
}

// Pixels of bar `bar` (3 columns) in the analyser's colours, 2 to 17 and the peak.
int litPixels(const std::string& frame, int bar) {
    int lit = 0;
    for (int y = kArea.y; y < kArea.y + kArea.height; ++y) {
        for (int x = kArea.x + 4 * bar; x < kArea.x + 4 * bar + 3; ++x) {
            const char* pixel = frame.data() + (y * Canvas::WIDTH + x) * 3;
            for (int c = kVisAnalyserTop; c <= kVisPeak; ++c) {
                if (c >= kVisScopeCentre && c < kVisPeak) continue;
                const VisColor& colour = builtinVisColors()[c];
                unsigned char packed[3];
                Canvas::pack(packed, colour.red, colour.green, colour.blue);
                if (std::string(pixel, 3) == std::string(reinterpret_cast<char*>(packed), 3)) {
                    ++lit;
                    break;
                }
            }
        }
    }
    return lit;
}

// Waits, frame by frame, until `done` holds for the framebuffer's content.
template <typename Done>
bool waitForFrame(Session& s, Done done) {
    for (int n = 0; n < 300; ++n) {
        if (done(s.app.frame())) return true;
        if (!s.app.waitForFrames(1)) return done(s.app.frame());
    }
    return false;
}

timespec modified(const std::string& path) {
    struct stat info = {};
    stat(path.c_str(), &info);
    return info.st_mtim;
}

TEST(Visualization, TheTonesBandIsLitWhilePlayingAndTheAreaRestsWhenPaused) {
    Session s({}, true, {"BRELKO_VISUALIZATION=analyser"});
    ASSERT_TRUE(s.ready());
    playback(s, xmmsipc::cmd::kPlaybackStart);
    ASSERT_TRUE(s.daemon.waitForLine("vis_register"));

    // Ten bars of 0.8 octave from 86 Hz: 1 kHz is in bar 4 (690 .. 1380 Hz).
    std::string shown;
    EXPECT_TRUE(waitForFrame(s, [&](const std::string& frame) {
        shown = frame;
        return litPixels(frame, 4) >= 3 * 12;
    }));
    for (int bar : {0, 1, 2, 6, 7, 8, 9}) EXPECT_EQ(litPixels(shown, bar), 0) << "bar " << bar;

    const size_t paused = s.mark();
    playback(s, xmmsipc::cmd::kPlaybackPause);
    EXPECT_TRUE(waitForFrame(s, [&](const std::string& frame) {
        for (int bar = 0; bar < 10; ++bar)
            if (litPixels(frame, bar) > 0) return false;
        return true;
    }));
    // The program learns of the pause at its next status fetch and shows it at
    // that tick; from the tick after, everything rests: eleven more ticks (one
    // fetches the status again) change nothing and write nothing, as far as
    // the file's modification time tells.
    auto waitForTicks = [&](size_t from, int ticks) {
        for (size_t lines = s.mark();; lines = s.mark()) {
            const std::vector<std::string> since = s.requestsSince(from);
            if (std::count(since.begin(), since.end(), "playback_playtime") >= ticks) return true;
            if (!s.daemon.waitForLineCount(lines + 1)) return false;
        }
    };
    ASSERT_TRUE(s.waitForRequest("playback_status", paused));
    ASSERT_TRUE(waitForTicks(s.mark(), 2));
    const std::string file = s.app.directory() + "/framebuffer";
    const std::string rested = s.app.frame();
    const timespec then = modified(file);
    ASSERT_TRUE(waitForTicks(s.mark(), 11));
    EXPECT_TRUE(s.app.frame() == rested);
    const timespec now = modified(file);
    EXPECT_TRUE(now.tv_sec == then.tv_sec && now.tv_nsec == then.tv_nsec);
    // Nothing about the visualization was asked meanwhile either.
    for (const std::string& line : s.requestsSince(paused)) EXPECT_NE(line.rfind("vis_", 0), 0u);

    EXPECT_EQ(s.close(), 0);
    // The id went before the program: shut down, and no fault about it.
    const std::vector<std::string> log = s.daemon.log();
    EXPECT_TRUE(contains(log, "vis_shutdown 0"));
    for (const std::string& line : log)
        EXPECT_EQ(line.rfind("FAULT", 0), std::string::npos) << line;
}

TEST(Visualization, ATapSwitchesTheModeAndTheSettingsRememberIt) {
    Session s({}, true, {"BRELKO_VISUALIZATION=analyser"});
    ASSERT_TRUE(s.ready());
    const std::string settings = s.app.directory() + "/config/brelko/brelko.conf";
    const int x = kArea.x + 5, y = kArea.y + 5;
    const std::string press = "mouse " + std::to_string(x) + " " + std::to_string(y) + " 1";
    const std::string release = "mouse " + std::to_string(x) + " " + std::to_string(y) + " 0";
    auto remembered = [&] {
        std::ifstream in(settings);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    for (const char* mode : {"oscilloscope", "off", "analyser"}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(s.send(press), "ok");
        ASSERT_EQ(s.send(release), "ok");
        const std::string wanted = std::string("visualization = ") + mode + "\n";
        bool seen = false;
        for (int n = 0; n < 1000 && !seen; ++n) {  // the thread writes it at its next frame
            seen = remembered() == wanted;
            if (!seen) usleep(10000);
        }
        EXPECT_EQ(remembered(), wanted);
    }
    EXPECT_EQ(s.close(), 0);
}

}  // namespace
