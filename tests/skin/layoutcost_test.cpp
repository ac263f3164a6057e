// What the screen costs in bytes on every layout: for each screen size and
// rotation, the first frame on a new layout (a start, a turn, another
// screen) is written whole, once, and a second of idle playing (ten refresh
// ticks, the time moving on once) writes under 1% of the screen's bytes a
// tick. Bytes are counted as the kernel counts them (wchar of
// /proc/self/io) while a framebuffer output writes a frame file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "config/log.h"
#include "display/fboutput.h"
#include "display/graphics.h"
#include "display/nulloutput.h"
#include "skin/layout.h"
#include "skin/skinmanager.h"

namespace {

// Bytes this process has handed to write-family calls so far; -1 when the
// kernel does not count them.
long long bytesWritten() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return -1;
}

TEST(LayoutCost, ALayoutChangeIsOneFrameAndAnIdleTickUnderOnePercent) {
    if (bytesWritten() < 0) GTEST_SKIP() << "no write accounting in /proc/self/io";
    char pattern[] = "/tmp/layoutcost-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const struct {
        int width, height;
    } screens[] = {{240, 320}, {320, 240}, {480, 320}, {800, 480}};
    LogCapture quiet;  // the skin's loading and the canvases' closing lines
    for (const auto& screen : screens)
        for (int rotation : {0, 90}) {
            FramebufferLayout placed;
            placed.width = screen.width;
            placed.height = screen.height;
            placed.stride = screen.width * 4;
            placed.format = PixelFormat::Xrgb8888;
            placed.rotation = rotation;
            std::string error;
            ASSERT_TRUE(fitFrame(placed, 2, error)) << error;
            const Layout layout = layoutForCanvas(placed.frameWidth, placed.frameHeight);
            SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) +
                         " turned " + std::to_string(rotation) +
                         (layout.classic() ? ", classic" : ", phone"));
            const long long frameBytes = static_cast<long long>(placed.stride) * placed.height;

            Canvas canvas(std::make_unique<NullOutput>(), layout.width, layout.height);
            Graphics g(&canvas);
            SkinManager skin;
            skin.setLayout(layout);
            skin.load("winamp", &g);
            skin.setSongInfo(600, "KITE - LOW TIDE", 44, 192, true);
            skin.setStatus(1, false, false);
            skin.setVolume(40);

            const int fd = open((dir + "/screen").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            FramebufferOutput output(fd, placed, FramebufferOutput::Write);
            skin.drawMain();
            skin.drawTick(true, 61, true);
            long long before = bytesWritten();
            ASSERT_TRUE(output.present(canvas.getBuffer()));
            EXPECT_EQ(bytesWritten() - before, frameBytes);

            // The title rests; the time moves on by a second at the first tick.
            before = bytesWritten();
            for (int tick = 0; tick < 10; ++tick) {
                skin.drawTick(false, 62, true);
                ASSERT_TRUE(output.present(canvas.getBuffer()));
            }
            const long long perTick = (bytesWritten() - before) / 10;
            EXPECT_GT(perTick, 0);
            EXPECT_LE(perTick * 100, frameBytes) << perTick << " of " << frameBytes << " bytes";
        }
    std::filesystem::remove_all(dir);
}

}  // namespace
