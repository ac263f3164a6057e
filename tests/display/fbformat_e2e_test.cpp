// The real program writing its frames in every framebuffer format and
// rotation (BRELKO_FB_FORMAT, BRELKO_FB_ROTATE) to a plain file: after the
// same steps of the tour, each frame is the packed frame converted and turned,
// pixel for pixel.
//
// The runs in other formats need the output to be chosen from these variables
// in main(); until then they are disabled, and only the packed runs (which
// check that the steps end on the same frame every time) run.
#include <gtest/gtest.h>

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

// The frame file after some steps of the tour (start, volume down, the time
// display toggled), taken once the flip has closed and refreshing stopped.
std::string tourFrame(const std::string& format, int rotation) {
    Standin daemon(LIBRARY);
    EXPECT_TRUE(daemon.ok()) << daemon.error();
    BrelkoRun run({"XMMS_PATH=" + daemon.path(), "BRELKO_NO_START_EVENTS=1",
                   "BRELKO_FB_FORMAT=" + format, "BRELKO_FB_ROTATE=" + std::to_string(rotation)});
    EXPECT_TRUE(run.waitUntilListening()) << run.errorOutput();
    for (const char* line :
         {"property 998", "focus in", "key 0x1017 press", "key 0x1017 press", "key 0x1017 press",
          "key 0x1017 press", "mouse 50 30 1", "mouse 50 30 0"})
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

INSTANTIATE_TEST_SUITE_P(Formats, TourFrames, testing::ValuesIn(ALL_PIXEL_FORMATS), formatName);

}  // namespace
