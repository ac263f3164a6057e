// Tests of the fbshot tool: a painted frame comes back from the PNG with each
// 6-bit component stretched to 8 bits, frames in every format and rotation
// come back upright, and bad input gives a clear error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "config/log.h"
#include "display/pngimage.h"
#include "tests/display/canvastest.h"
#include "tests/display/fbfile.h"
#include "tests/display/fbreference.h"
#include "tests/display/pngfixture.h"

namespace {

// The tool's exit status and everything it wrote to standard error.
struct Outcome {
    int status;
    std::string errors;
};

// Runs the tool through the shell with standard error redirected to a file in dir. If the process
// did not exit normally, for example because a signal killed it, the status is -1.
Outcome fbshot(const TempDir& dir, const std::string& arguments) {
    const std::string errors = dir.file("stderr.txt");
    int raw = std::system((std::string(FBSHOT_PATH) + " " + arguments + " 2>" + errors).c_str());
    std::ifstream in(errors);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
            std::string(std::istreambuf_iterator<char>(in), {})};
}

TEST(Fbshot, PaintedFrameBecomesAnEightBitPng) {
    struct Case {
        int x, y;
        unsigned char colour[3];
        unsigned char shown[3];
    };
    // Each colour keeps six bits per component and is widened back by repeating its top bits. For
    // 0x12: 18 >> 2 = 4, and 4 << 2 | 4 >> 4 = 16 = 0x10. For 0x56: 21 gives 84 | 1 = 85 = 0x55.
    // For 128: 32 gives 130. For 3: 0 gives 0.
    const Case cases[] = {
        {0, 0, {255, 255, 255}, {255, 255, 255}},
        {239, 0, {255, 0, 0}, {255, 0, 0}},
        {0, 319, {8, 4, 252}, {8, 4, 255}},
        {239, 319, {0x12, 0x34, 0x56}, {0x10, 0x34, 0x55}},
        {100, 200, {128, 64, 3}, {130, 65, 0}},
        {1, 1, {0, 0, 0}, {0, 0, 0}},
    };
    TempDir dir;
    // One frame and a bit more: a device may hold more than one frame.
    FramebufferFile fb(Canvas::BUFFER_SIZE + 720, '\x7f');
    {
        auto canvas = quietCanvas();
        for (const Case& c : cases)
            canvas->setPixel(c.x, c.y, c.colour[0], c.colour[1], c.colour[2]);
        canvas->paint();
        LogCapture quiet;
        // The canvas is destroyed inside this block, before the tool runs.
        canvas.reset();
    }

    // With no options the tool uses its default format, which is the canvas's packed layout.
    Outcome run = fbshot(dir, fb.path + " " + dir.file("shot.png"));
    ASSERT_EQ(run.status, 0) << run.errors;
    // Success must print nothing on standard error.
    EXPECT_EQ(run.errors, "");
    PngImage shot;
    ASSERT_EQ(shot.init(dir.file("shot.png").c_str()), 0);
    ASSERT_EQ(shot.getWidth(), 240u);
    ASSERT_EQ(shot.getHeight(), 320u);
    const unsigned char* rgb = shot.getImage();
    ASSERT_NE(rgb, nullptr);
    for (const Case& c : cases) {
        const unsigned char* p = rgb + c.y * shot.getRowBytes() + c.x * 3;
        EXPECT_EQ(Pixel(p, p + 3), Pixel(c.shown, c.shown + 3)) << c.x << "," << c.y;
    }
}

TEST(Fbshot, ReadsEveryFormatAndRotationBackUpright) {
    TempDir dir;
    const Bytes frame = variedFrame(5);
    for (PixelFormat format : ALL_PIXEL_FORMATS) {
        for (int rotation : {0, 90, 180, 270}) {
            const std::string name =
                std::string(pixelFormatName(format)) + "-" + std::to_string(rotation);
            SCOPED_TRACE(name);
            // The file holds the frame converted and turned as a device would show it. Given the
            // same format and rotation, the tool must undo the turn.
            const Bytes file = referenceFrame(format, rotation, frame.data());
            const std::string raw = dir.write(name + ".raw", std::string(file.begin(), file.end()));
            Outcome run = fbshot(dir, "--format " + std::string(pixelFormatName(format)) +
                                          " --rotate " + std::to_string(rotation) + " " + raw +
                                          " " + dir.file(name + ".png"));
            ASSERT_EQ(run.status, 0) << run.errors;
            PngImage shot;
            ASSERT_EQ(shot.init(dir.file(name + ".png").c_str()), 0);
            ASSERT_EQ(shot.getWidth(), 240u);
            ASSERT_EQ(shot.getHeight(), 320u);
            const unsigned char* rgb = shot.getImage();
            ASSERT_NE(rgb, nullptr);
            // Each component as the format keeps it, widened by repeating its top bits.
            const int kept = bytesPerPixel(format) == 2 ? 5 : 6;
            auto widen = [](unsigned six, int bits) {
                unsigned v = six >> (6 - bits);
                // Repeats the top bits to fill 8. With 5 bits, six = 45 gives v = 22, and 22 << 3
                // | 22 >> 2 = 181. With 6 bits this is v << 2 | v >> 4.
                return static_cast<unsigned char>(v << (8 - bits) | v >> (2 * bits - 8));
            };
            int wrong = 0;
            for (int y = 0; y < 320 && wrong < 3; ++y)
                for (int x = 0; x < 240 && wrong < 3; ++x) {
                    const unsigned char* p = &frame[size_t(y) * Canvas::ROW_BYTES + x * 3];
                    // The three packed bytes form 18 bits: red in bits 12-17, green in 6-11, blue
                    // in 0-5.
                    const unsigned v = p[0] | p[1] << 8 | p[2] << 16;
                    const Pixel expected = {widen(v >> 12, kept), widen((v >> 6) & 63, 6),
                                            widen(v & 63, kept)};
                    const unsigned char* got = rgb + y * shot.getRowBytes() + x * 3;
                    if (Pixel(got, got + 3) != expected) {
                        ADD_FAILURE() << "pixel " << x << "," << y;
                        ++wrong;
                    }
                }
        }
    }
}

TEST(Fbshot, ReadsAWholeScreenOfTheSizeGivenAsItStands) {
    TempDir dir;
    // A 320 x 240 xrgb8888 screen whose every pixel tells its place.
    std::string file;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            file += {char(x), char(y), char(x >> 8), '\xff'};  // blue, green, red, unused
    const std::string raw = dir.write("screen.raw", file);
    Outcome run = fbshot(
        dir, "--size 320x240 --format xrgb8888 --rotate 90 " + raw + " " + dir.file("screen.png"));
    ASSERT_EQ(run.status, 0) << run.errors;
    PngImage shot;
    ASSERT_EQ(shot.init(dir.file("screen.png").c_str()), 0);
    ASSERT_EQ(shot.getWidth(), 320u);
    ASSERT_EQ(shot.getHeight(), 240u);
    int wrong = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const unsigned char* got = shot.getImage() + y * shot.getRowBytes() + x * 3;
            if (Pixel(got, got + 3) !=
                Pixel{(unsigned char)(x >> 8), (unsigned char)y, (unsigned char)x})
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(Fbshot, BadInputIsReportedClearly) {
    TempDir dir;
    const std::string shortFile = dir.write("short.raw", std::string(100, '\0'));
    // Exactly one 240 x 320 frame of three bytes per pixel, which is 230400 bytes.
    const std::string frame = dir.write("frame.raw", std::string(Canvas::BUFFER_SIZE, '\0'));
    const std::string usage =
        "usage: fbshot [--format NAME] [--rotate 0|90|180|270] [--size WxH] FRAMEBUFFER_FILE "
        "OUT.png\n";
    const std::string out = " " + dir.file("out.png");
    // Status 2 marks a malformed command line, which prints the usage text. Status 1 marks input
    // that could not be read or written. Format names must match in lower case, --scale is not an
    // option, and 307200 is 320 x 240 pixels at four bytes each.
    const struct {
        std::string arguments;
        int status;
        std::string message;
    } cases[] = {
        {"", 2, usage},
        {frame, 2, usage},
        {"--format rgb565 " + frame, 2, usage},
        {"--format RGB565 " + frame + out, 2,
         "fbshot: unknown format RGB565 (packed18, rgb565, bgr565, rgb888, bgr888, xrgb8888, "
         "xbgr8888)\n" +
             usage},
        {"--rotate 45 " + frame + out, 2, usage},
        {"--scale 2 " + frame + out, 2, usage},
        {"--size 320 " + frame + out, 2, usage},
        {"--size 0x240 " + frame + out, 2, usage},
        {"--size 320x240 --format xrgb8888 " + frame + out, 1,
         "fbshot: " + frame + " holds 230400 bytes, a 320 x 240 frame needs 307200\n"},
        {"--format xrgb8888 " + frame + out, 1,
         "fbshot: " + frame + " holds 230400 bytes, a 240 x 320 frame needs 307200\n"},
        {dir.file("missing.raw") + " " + dir.file("out.png"), 1,
         "fbshot: cannot open " + dir.file("missing.raw") + ": No such file or directory\n"},
        {shortFile + " " + dir.file("out.png"), 1,
         "fbshot: " + shortFile + " holds 100 bytes, a 240 x 320 frame needs 230400\n"},
        {frame + " " + dir.file("no/such/dir.png"), 1,
         "fbshot: cannot create " + dir.file("no/such/dir.png") + ": No such file or directory\n"},
    };
    for (const auto& c : cases) {
        Outcome run = fbshot(dir, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_EQ(run.errors, c.message) << c.arguments;
    }
    // No case may leave a picture behind, including those that fail only after opening their
    // input.
    EXPECT_FALSE(std::ifstream(dir.file("out.png")).good()) << "no picture from bad input";
}

}  // namespace
