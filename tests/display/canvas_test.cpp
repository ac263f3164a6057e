// Tests of the framebuffer canvas: pixel packing, bounds, start-up lines, the
// frames handed to its output and what reaches the device.
#include "display/canvas.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "config/log.h"
#include "display/output.h"
#include "tests/display/canvastest.h"
#include "tests/display/fbfile.h"

namespace {

// A colour and the three bytes setPixel must leave in the buffer for it. The colour (8, 4, 252) is
// used again by the clear test.
struct PackCase {
    unsigned char r, g, b;
    unsigned char bytes[3];
};

const PackCase packCases[] = {
    {255, 255, 255, {0xFF, 0xFF, 0x03}},    {255, 0, 0, {0x00, 0xF0, 0x03}},
    {0, 255, 0, {0xC0, 0x0F, 0x00}},        {0, 0, 255, {0x3F, 0x00, 0x00}},
    {8, 4, 252, {0x7F, 0x20, 0x00}},        {3, 3, 3, {0x00, 0x00, 0x00}},
    {0x12, 0x34, 0x56, {0x55, 0x43, 0x00}},
};

TEST(Canvas, SetPixelPacksEighteenBits) {
    FramebufferFile fb;
    auto canvas = quietCanvas();
    for (const PackCase& c : packCases) {
        canvas->setPixel(5, 7, c.r, c.g, c.b);
        // A row takes 720 bytes (240 pixels × 3), so pixel (5, 7) starts at 7 × 720 + 5 × 3 =
        // 5,055.
        const unsigned char* p = canvas->getBuffer() + 7 * 720 + 5 * 3;
        EXPECT_EQ(p[0], c.bytes[0]) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(p[1], c.bytes[1]) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(p[2], c.bytes[2]) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST(Canvas, ClearUsesTheSamePacking) {
    FramebufferFile fb;
    auto canvas = quietCanvas();
    canvas->clear(8, 4, 252);
    const unsigned char* buf = canvas->getBuffer();
    // Every three-byte pixel of the whole buffer must hold the bytes that packCases gives for (8,
    // 4, 252).
    for (int i = 0; i < Canvas::BUFFER_SIZE; i += 3) {
        ASSERT_EQ(buf[i], 0x7F) << i;
        ASSERT_EQ(buf[i + 1], 0x20) << i;
        ASSERT_EQ(buf[i + 2], 0x00) << i;
    }
}

TEST(Canvas, PixelWritesOutsideTheScreenChangeNothing) {
    FramebufferFile fb;
    auto canvas = quietCanvas();
    // (240, 319) is one column past the last pixel of the last row. It must not wrap into another
    // pixel. (65535, 65535) checks very large coordinates.
    const unsigned short outside[][2] = {{240, 0}, {0, 320}, {65535, 65535}, {240, 319}};
    for (const auto& xy : outside) {
        canvas->setPixel(xy[0], xy[1], 255, 255, 255);
        canvas->setPixelWhite(xy[0], xy[1]);
    }
    const unsigned char* buf = canvas->getBuffer();
    for (int i = 0; i < Canvas::BUFFER_SIZE; ++i) ASSERT_EQ(buf[i], 0) << "byte " << i;

    // The last pixel of the screen is the last three bytes of the buffer.
    canvas->setPixelWhite(239, 319);
    // Pixel (239, 319) starts at 319 × 720 + 239 × 3 = 230,397. Byte 230,396 belongs to pixel 238
    // and stays zero.
    EXPECT_EQ(buf[230397], 0xFF);
    EXPECT_EQ(buf[230398], 0xFF);
    EXPECT_EQ(buf[230399], 0x03);
    EXPECT_EQ(buf[230396], 0x00);
}

TEST(Canvas, ConstructionPrintsTheDescriptorAndDestructionItsLines) {
    FramebufferFile fb;
    LogCapture log;
    auto canvas = std::make_unique<Canvas>();
    std::string opened = log.out();
    EXPECT_EQ(opened.rfind("Open FrameBuffer ... \nFrameBuffer: ", 0), 0u) << opened;
    // The descriptor number is read from just after the first ": " in the start-up text.
    int fd = atoi(opened.c_str() + opened.find(": ") + 2);
    EXPECT_GT(fd, 0);
    EXPECT_EQ(opened, "Open FrameBuffer ... \nFrameBuffer: " + std::to_string(fd) + "\n");

    log.clear();
    canvas.reset();
    EXPECT_EQ(log.out(), "Destroying canvas ... \nDestroyed canvas ... \n");
    // fcntl failing on that number shows that the destructor closed the descriptor.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "descriptor still open";
}

// A path that cannot be opened is logged as descriptor -1. Drawing and paint still run without a
// device, and the same closing lines follow.
TEST(Canvas, MissingDeviceIsReportedAndPaintDoesNothing) {
    FramebufferFile fb;
    setenv("FRAMEBUFFER", "/nonexistent-dir/fb", 1);
    LogCapture log;
    {
        Canvas canvas;
        canvas.setPixelWhite(0, 0);
        canvas.paint();
    }
    EXPECT_EQ(log.out(),
              "Open FrameBuffer ... \nFrameBuffer: -1\n"
              "Destroying canvas ... \nDestroyed canvas ... \n");
}

TEST(Canvas, DescriptorZeroCountsAsNoDevice) {
    // With standard input closed the device opens as descriptor 0, which
    // paint() and the destructor treat as no device: nothing is written and
    // the descriptor is left alone.
    FramebufferFile fb;
    int savedStdin = dup(0);                          // -1 when it is closed already
    if (savedStdin < 0) open("/dev/null", O_RDONLY);  // hold 0 so that capturing cannot take it
    LogCapture log;
    // Standard input is closed only after capturing has started, so the canvas's open gets the
    // lowest free descriptor, 0.
    close(0);
    {
        Canvas canvas;
        canvas.setPixelWhite(0, 0);
        canvas.paint();
    }
    // The descriptor is checked before standard input is restored, because dup2 would make 0 open
    // again either way.
    bool stillOpen = fcntl(0, F_GETFD) != -1;
    if (savedStdin >= 0) {
        dup2(savedStdin, 0);
        close(savedStdin);
    } else {
        close(0);
    }
    ASSERT_EQ(log.out(),
              "Open FrameBuffer ... \nFrameBuffer: 0\n"
              "Destroying canvas ... \nDestroyed canvas ... \n");
    EXPECT_TRUE(fb.contents().empty()) << "paint wrote to descriptor 0";
    EXPECT_TRUE(stillOpen) << "the destructor closed descriptor 0";
}

TEST(Canvas, PaintWritesTheWholeFrameFromOffsetZero) {
    // A device larger than a frame: bytes past the frame must stay untouched,
    // and repeated paints must not move on past the first frame.
    FramebufferFile fb(Canvas::BUFFER_SIZE + 100, '\x55');
    auto canvas = quietCanvas();
    canvas->paint();
    std::vector<unsigned char> data = fb.contents();
    ASSERT_EQ(data.size(), size_t(Canvas::BUFFER_SIZE + 100));
    for (int i = 0; i < Canvas::BUFFER_SIZE; ++i)
        ASSERT_EQ(data[i], 0) << "fresh canvas is black, byte " << i;

    // The red pixel at the last position lands in the last three bytes of the file. Painting twice
    // shows that the second frame is written from offset 0 too.
    canvas->setPixel(239, 319, 255, 0, 0);
    canvas->paint();
    canvas->paint();
    data = fb.contents();
    ASSERT_EQ(data.size(), size_t(Canvas::BUFFER_SIZE + 100));
    EXPECT_EQ(data[230397], 0x00);
    EXPECT_EQ(data[230398], 0xF0);
    EXPECT_EQ(data[230399], 0x03);
    // Bytes past the frame still hold the device's filler 0x55.
    for (size_t i = Canvas::BUFFER_SIZE; i < data.size(); ++i) ASSERT_EQ(data[i], 0x55) << i;
}

// Keeps a copy of every frame presented and says when it is closed.
class RecordingOutput : public DisplayOutput {
public:
    // Only a reference to the vector is kept, so the vector must outlive the output.
    explicit RecordingOutput(std::vector<std::vector<unsigned char>>& frames) : frames(frames) {}
    ~RecordingOutput() override { logOut("output closed\n"); }
    bool present(const unsigned char* frame) override {
        frames.emplace_back(frame, frame + Canvas::BUFFER_SIZE);
        return true;
    }

private:
    std::vector<std::vector<unsigned char>>& frames;
};

// A canvas given its own output prints no opening lines. The output is destroyed between the two
// closing lines. The first frame holds only pixel (3, 4) white, at 4 × ROW_BYTES + 3 × 3. The
// second frame equals the buffer after the red pixel is set.
TEST(Canvas, PaintHandsEachFrameToItsOutputWhichClosesBetweenTheClosingLines) {
    std::vector<std::vector<unsigned char>> frames;
    LogCapture log;
    {
        Canvas canvas(std::make_unique<RecordingOutput>(frames));
        canvas.setPixelWhite(3, 4);
        canvas.paint();
        canvas.setPixel(5, 6, 255, 0, 0);
        canvas.paint();
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[1], std::vector<unsigned char>(canvas.getBuffer(),
                                                        canvas.getBuffer() + Canvas::BUFFER_SIZE));
        std::vector<unsigned char> first(Canvas::BUFFER_SIZE, 0);
        Canvas::pack(&first[4 * Canvas::ROW_BYTES + 3 * 3], 255, 255, 255);
        EXPECT_EQ(frames[0], first);
    }
    EXPECT_EQ(log.out(), "Destroying canvas ... \noutput closed\nDestroyed canvas ... \n");
}

}  // namespace
