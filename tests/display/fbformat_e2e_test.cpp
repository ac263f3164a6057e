// The real program writing its frames in every framebuffer format and
// rotation (BRELKO_FB_FORMAT, BRELKO_FB_ROTATE) and on screens of every size
// (BRELKO_FB_SIZE, BRELKO_FB_SCALE) to a plain file: after the same steps of
// the tour, each frame is the packed frame converted, turned, scaled and
// placed, pixel for pixel (on screens from 275 columns on, the classic
// layout's frame); and a touch on the play button where it is drawn plays,
// with the default skin and with an imported classic skin, whose own
// transport sheet the classic layout shows.
//
// The runs in other formats need the output to be chosen from these variables
// in main(); until then they are disabled, and only the packed runs (which
// check that the steps end on the same frame every time) run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "display/fboutput.h"
#include "display/pngimage.h"
#include "tests/app/brelkorun.h"
#include "tests/display/fbreference.h"
#include "tests/support/standin.h"

namespace {

// One short track, so that no title scrolls and a stopped player's screen
// depends only on the steps taken.
const char* const LIBRARY =
    "[1]\n"
    "url = file:///music/Band/01+Song.mp3\n"
    "artist = Band\n"
    "title = Song\n"
    "duration = 180000\n"
    "bitrate = 192000\n"
    "samplerate = 44100\n";

// Waits until the refresh thread has asked for the play time `ticks` more
// times, so that it has drawn everything since `from` at least once.
bool waitForTicks(const Standin& daemon, int ticks) {
    std::size_t from = daemon.log().size();
    for (int i = 0; i < ticks; ++i) {
        if (!daemon.waitForLine("playback_playtime", from)) return false;
        const std::vector<std::string> log = daemon.log();
        while (log[from] != "playback_playtime") ++from;
        ++from;
    }
    return true;
}

// The screen and the frame's place on it that the program should choose.
FramebufferLayout screenLayout(int width, int height, int rotation, int maxScale) {
    FramebufferLayout layout;
    layout.width = width;
    layout.height = height;
    layout.stride = width * 4;
    layout.rotation = rotation;
    std::string error;
    EXPECT_TRUE(fitFrame(layout, maxScale, error)) << error;
    return layout;
}

// The socket's line for a touch (down or up) on the middle of frame pixel
// (x, y) as placed on the screen.
std::string touchOn(const FramebufferLayout& layout, int x, int y, bool down) {
    int screenX, screenY;
    layout.toScreen(x, y, screenX, screenY);
    return "mouse " + std::to_string(screenX + layout.scale / 2) + " " +
           std::to_string(screenY + layout.scale / 2) + (down ? " 1" : " 0");
}

// The program's environment for a screen (empty size: the frame's own).
std::vector<std::string> screenEnvironment(const Standin& daemon, const std::string& format,
                                           int rotation, const std::string& size, int maxScale) {
    std::vector<std::string> environment = {
        "XMMS_PATH=" + daemon.path(), "BRELKO_NO_START_EVENTS=1", "BRELKO_FB_FORMAT=" + format,
        "BRELKO_FB_ROTATE=" + std::to_string(rotation),
        "BRELKO_FB_SCALE=" + std::to_string(maxScale)};
    if (!size.empty()) environment.push_back("BRELKO_FB_SIZE=" + size);
    return environment;
}

// The frame file after some steps of the tour (start, volume down, the time
// display toggled), taken once the flip has closed and refreshing stopped.
// `layout` says where the program places the frame, for the touch.
std::string tourFrame(const std::string& format, int rotation, const std::string& size = "",
                      const FramebufferLayout* layout = nullptr, int maxScale = 1) {
    Standin daemon(LIBRARY);
    EXPECT_TRUE(daemon.ok()) << daemon.error();
    BrelkoRun run(screenEnvironment(daemon, format, rotation, size, maxScale));
    EXPECT_TRUE(run.waitUntilListening()) << run.errorOutput();
    // Unless told otherwise the screen is the turned frame.
    const FramebufferLayout frameSized =
        screenLayout(rotation % 180 ? Canvas::HEIGHT : Canvas::WIDTH,
                     rotation % 180 ? Canvas::WIDTH : Canvas::HEIGHT, rotation, 1);
    const FramebufferLayout& where = layout ? *layout : frameSized;
    for (const std::string& line :
         {std::string("property 998"), std::string("focus in"), std::string("key 0x1017 press"),
          std::string("key 0x1017 press"), std::string("key 0x1017 press"),
          std::string("key 0x1017 press"), touchOn(where, 50, 30, true),
          touchOn(where, 50, 30, false)})
        EXPECT_EQ(run.send(line), "ok") << line;
    // Track details come every 11th tick, the title every 6th.
    EXPECT_TRUE(waitForTicks(daemon, 13));
    EXPECT_EQ(run.send("flip close"), "ok");
    std::string frame = run.frame();
    EXPECT_EQ(run.send("quit"), "ok");
    EXPECT_EQ(run.exitStatus(), 0);
    return frame;
}

class TourFrames : public testing::TestWithParam<PixelFormat> {};

TEST_P(TourFrames, AreThePackedFramesConvertedInEveryRotation) {
    const std::string packed = tourFrame("packed18", 0);
    ASSERT_EQ(packed.size(), size_t(Canvas::BUFFER_SIZE));
    const unsigned char* frame = reinterpret_cast<const unsigned char*>(packed.data());
    for (int rotation : {0, 90, 180, 270}) {
        SCOPED_TRACE(rotation);
        const std::string shown = tourFrame(pixelFormatName(GetParam()), rotation);
        const Bytes expected = referenceFrame(GetParam(), rotation, frame);
        ASSERT_EQ(shown.size(), expected.size());
        EXPECT_TRUE(Bytes(shown.begin(), shown.end()) == expected) << "frames differ";
    }
}

auto formatName = [](const testing::TestParamInfo<PixelFormat>& info) {
    return std::string(pixelFormatName(info.param));
};

// Packed frames unturned: the same frame from two runs.
TEST(PackedTourFrames, AreTheSameInEveryRun) {
    const std::string first = tourFrame("packed18", 0);
    ASSERT_EQ(first.size(), size_t(Canvas::BUFFER_SIZE));
    EXPECT_TRUE(tourFrame("packed18", 0) == first) << "frames differ";
}

struct ScreenSize {
    int width, height;
    std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};
const ScreenSize kScreens[] = {{240, 320}, {320, 240}, {480, 320}, {800, 480}};

TEST(SizedTourFrames, AreThePackedFramePlacedOnEveryScreenSize) {
    const unsigned char black[3] = {0, 0, 0};
    for (const ScreenSize& screen : kScreens) {
        SCOPED_TRACE(screen.name());
        const FramebufferLayout layout = screenLayout(screen.width, screen.height, 0, 3);
        // The layout's frame as it is: a packed screen of just its size.
        const ScreenSize frameSize{layout.frameWidth, layout.frameHeight};
        const FramebufferLayout frameLayout = screenLayout(frameSize.width, frameSize.height, 0, 1);
        ASSERT_EQ(frameLayout.frameWidth, layout.frameWidth);
        ASSERT_EQ(frameLayout.frameHeight, layout.frameHeight);
        const std::string packed = tourFrame("packed18", 0, frameSize.name(), &frameLayout);
        ASSERT_EQ(packed.size(), size_t(layout.frameWidth) * layout.frameHeight * 3);
        const unsigned char* frame = reinterpret_cast<const unsigned char*>(packed.data());
        const std::string shown = tourFrame("xrgb8888", 0, screen.name(), &layout, /*maxScale=*/3);
        ASSERT_EQ(shown.size(), size_t(screen.width) * screen.height * 4);
        Bytes expected;
        for (int sy = 0; sy < screen.height; ++sy)
            for (int sx = 0; sx < screen.width; ++sx) {
                int x, y;
                const bool onFrame = layout.toFrame(sx, sy, x, y);
                const Bytes pixel = referencePixel(
                    PixelFormat::Xrgb8888,
                    onFrame ? frame + (y * layout.frameWidth + x) * Canvas::BYTES_PER_PIXEL
                            : black);
                expected.insert(expected.end(), pixel.begin(), pixel.end());
            }
        EXPECT_TRUE(Bytes(shown.begin(), shown.end()) == expected) << "frames differ";
    }
}

// A classic skin imported into a private skins folder: the archive
// classicskin-sample makes from our own art, colours rotated (r, g, b) to
// (g, b, r), so its transport buttons are our CBUTTONS.PNG so tinted.
class ImportedSkin {
public:
    ImportedSkin() {
        char pattern[] = "/tmp/importedskin-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        dir = pattern;
        const std::string archive = dir + "/tint.wsz";
        ok = std::system((std::string(CLASSIC_SAMPLE) + " " + archive).c_str()) == 0 &&
             std::system(("XDG_DATA_HOME=" + dir + " " + SKIN_TOOL + " import " + archive +
                          " tint >/dev/null")
                             .c_str()) == 0;
    }
    ~ImportedSkin() {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    std::vector<std::string> environment() const {
        return {"XDG_DATA_HOME=" + dir, "BRELKO_SKIN=tint"};
    }
    bool ok = false;

private:
    std::string dir;
};

// The screen (xrgb8888) shows the tinted transport strip, CBUTTONS (0, 0)
// 114 x 18, at frame pixel (left, 88), each pixel `placed.scale` times.
::testing::AssertionResult showsTintedStrip(const std::string& screen,
                                            const FramebufferLayout& placed, int left) {
    PngImage sheet;
    if (sheet.init((std::string(SOURCE_DIR) + "/res/winamp/CBUTTONS.PNG").c_str()) != 0)
        return ::testing::AssertionFailure() << "no CBUTTONS.PNG";
    const unsigned char* pixels = sheet.getImage();
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 114; ++x) {
            const unsigned char* rgb = pixels + y * sheet.getRowBytes() + x * sheet.getChannels();
            unsigned char packed[3], want[4];
            Canvas::pack(packed, rgb[1], rgb[2], rgb[0]);
            convertPixels(PixelFormat::Xrgb8888, packed, 1, want);
            int sx, sy;
            placed.toScreen(left + x, 88 + y, sx, sy);
            for (int dy = 0; dy < placed.scale; ++dy)
                for (int dx = 0; dx < placed.scale; ++dx) {
                    const size_t at = (size_t(sy + dy) * placed.width + sx + dx) * 4;
                    if (screen.compare(at, 4, reinterpret_cast<const char*>(want), 4) != 0)
                        return ::testing::AssertionFailure()
                               << "screen (" << sx + dx << "," << sy + dy
                               << ") is not CBUTTONS pixel (" << x << "," << y << ") tinted";
                }
        }
    return ::testing::AssertionSuccess();
}

TEST(SizedScreens, ATouchOnThePlayButtonWhereItIsDrawnPlays) {
    const ImportedSkin imported;
    ASSERT_TRUE(imported.ok);
    for (const bool classicSkin : {false, true})
        for (const ScreenSize& screen : kScreens)
            for (int rotation : {0, 90}) {
                SCOPED_TRACE(screen.name() + " turned " + std::to_string(rotation) +
                             (classicSkin ? ", imported skin" : ", default skin"));
                const FramebufferLayout layout =
                    screenLayout(screen.width, screen.height, rotation, 2);
                Standin daemon(LIBRARY);
                ASSERT_TRUE(daemon.ok()) << daemon.error();
                std::vector<std::string> environment =
                    screenEnvironment(daemon, "xrgb8888", rotation, screen.name(), 2);
                if (classicSkin)
                    for (const std::string& entry : imported.environment())
                        environment.push_back(entry);
                BrelkoRun run(environment);
                ASSERT_TRUE(run.waitUntilListening()) << run.errorOutput();
                const size_t from = daemon.log().size();
                // The play button's middle: the second of the strip at (15, 88), 23 x 18
                // each; at (16, 88) in the classic layout.
                const bool classic = layout.frameWidth >= 275;
                const int stripLeft = classic ? 16 : 15;
                for (const std::string& line :
                     {std::string("property 998"), std::string("focus in"),
                      touchOn(layout, stripLeft + 23 + 11, 88 + 9, true),
                      touchOn(layout, stripLeft + 23 + 11, 88 + 9, false)})
                    EXPECT_EQ(run.send(line), "ok") << line;
                EXPECT_TRUE(daemon.waitForLine("playback_start", from));
                // The imported skin's own transport sheet, where the layout draws it.
                if (classicSkin && classic) {
                    EXPECT_TRUE(waitForTicks(daemon, 2));
                    EXPECT_TRUE(showsTintedStrip(run.frame(), layout, stripLeft));
                }
                EXPECT_EQ(run.send("quit"), "ok");
                EXPECT_EQ(run.exitStatus(), 0);
            }
}

TEST(SizedScreens, AScreenUnder240PixelsIsRefusedBeforeAnythingIsDrawn) {
    Standin daemon(LIBRARY);
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    BrelkoRun run(screenEnvironment(daemon, "xrgb8888", 0, "320x200", 1));
    EXPECT_EQ(run.exitStatus(), 1);
    EXPECT_NE(run.errorOutput().find(
                  "the 320 x 200 screen is smaller than the smallest supported, 240 x 240\n"),
              std::string::npos)
        << run.errorOutput();
    EXPECT_EQ(run.frame(), "");
}

INSTANTIATE_TEST_SUITE_P(Formats, TourFrames, testing::ValuesIn(ALL_PIXEL_FORMATS), formatName);

}  // namespace
