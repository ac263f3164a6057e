// The desktop window in a private X server: what the server shows after a
// frame, that an unchanged frame is not drawn again, frames from another
// thread, and real mouse, key and close events from the server.
#include "display/window/desktopwindow.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "display/canvas.h"
#include "tests/display/window/xserver.h"
#include "tests/platform/describe.h"

namespace {

const char* const TITLE = "brelko window test";

// The commands the window queued, in the event socket's words.
class RecordingQueue : public EventQueue {
public:
    void push(const Command& command, InputSource*, unsigned long) override {
        commands.push_back(describe(command.event));
    }
    std::size_t size() const override { return commands.size(); }
    std::vector<std::string> commands;
};

// A frame whose every pixel differs from its neighbours in all six bits of
// red and green, so a pixel scaled from the wrong place shows; `shift`
// varies blue between frames.
// The phone layout's 240 x 320 unless another size is given.
struct Picture {
    explicit Picture(int shift, int width = Canvas::WIDTH, int height = Canvas::HEIGHT)
        : width(width),
          height(height),
          frame(size_t(width) * height * Canvas::BYTES_PER_PIXEL),
          colours(size_t(width) * height) {
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) set(x, y, x * 4, y * 4, (x + y + shift) * 12);
    }
    void set(int x, int y, int red, int green, int blue) {
        Canvas::pack(&frame[(size_t(y) * width + x) * Canvas::BYTES_PER_PIXEL], red & 0xFF,
                     green & 0xFF, blue & 0xFF);
        // The window shows each 6-bit component stretched over 0..255.
        auto shown = [](int c) { return static_cast<std::uint32_t>((c & 0xFC) | (c & 0xFF) >> 6); };
        colours[y * width + x] = shown(red) << 16 | shown(green) << 8 | shown(blue);
    }
    int width, height;
    std::vector<unsigned char> frame;
    std::vector<std::uint32_t> colours;  // what the window shows, unscaled
};

class DesktopWindowTest : public testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "no X server for the window: " << server.error();
        setenv("DISPLAY", server.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("WAYLAND_DISPLAY");
    }

    std::unique_ptr<DesktopWindow> open(int scale, int width = Canvas::WIDTH,
                                        int height = Canvas::HEIGHT) {
        WindowSettings settings;
        settings.scale = scale;
        settings.width = width;
        settings.height = height;
        settings.title = TITLE;
        std::string error;
        std::unique_ptr<DesktopWindow> window = DesktopWindow::open(settings, error);
        EXPECT_TRUE(window) << error;
        return window;
    }

    // Where the window's picture differs from `picture` scaled by `scale`,
    // as "x,y" of the first difference and the count; empty when it does not.
    std::string difference(const Picture& picture, int scale) {
        int width = 0, height = 0;
        std::vector<std::uint32_t> shown;
        if (!server.capture(server.waitForWindow(TITLE), width, height, shown))
            return "window not readable";
        if (width != picture.width * scale || height != picture.height * scale)
            return "size " + std::to_string(width) + "x" + std::to_string(height);
        std::string first;
        int count = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if (shown[y * width + x] !=
                    picture.colours[y / scale * picture.width + x / scale]) {
                    if (count++ == 0) first = std::to_string(x) + "," + std::to_string(y);
                }
        return count ? "first at " + first + ", " + std::to_string(count) + " pixels" : "";
    }

    // Reads until `count` commands came (or a generous while passed).
    std::vector<std::string> readCommands(DesktopWindow& window, std::size_t count) {
        RecordingQueue queue;
        for (int waited = 0; queue.size() < count && waited < 20000; waited += 10) {
            window.read({}, queue);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return queue.commands;
    }

    XServer server;
    RecordingQueue queue;
};

class DesktopWindowScale : public DesktopWindowTest, public testing::WithParamInterface<int> {};

TEST_P(DesktopWindowScale, ShowsTheFrameScaledWithoutBlur) {
    std::unique_ptr<DesktopWindow> window = open(GetParam());
    ASSERT_TRUE(window);
    Picture picture(0);
    window->output()->present(picture.frame.data());
    window->read({}, queue);
    EXPECT_EQ(window->framesShown(), 1u);
    EXPECT_EQ(difference(picture, GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(, DesktopWindowScale, testing::Values(1, 2, 3));

// The classic layout's canvas, 275 columns: the window takes its size.
TEST_F(DesktopWindowTest, TakesTheSizeOfTheLayoutsCanvas) {
    std::unique_ptr<DesktopWindow> window = open(2, 275, 240);
    ASSERT_TRUE(window);
    Picture picture(0, 275, 240);
    window->output()->present(picture.frame.data());
    window->read({}, queue);
    EXPECT_EQ(window->framesShown(), 1u);
    EXPECT_EQ(difference(picture, 2), "");
}

TEST_F(DesktopWindowTest, DrawsOnlyAChangedFrameAndAllOfItsChanges) {
    std::unique_ptr<DesktopWindow> window = open(2);
    ASSERT_TRUE(window);
    std::unique_ptr<DisplayOutput> output = window->output();
    Picture picture(0);
    output->present(picture.frame.data());
    window->read({}, queue);
    output->present(picture.frame.data());
    window->read({}, queue);
    window->read({}, queue);
    EXPECT_EQ(window->framesShown(), 1u);

    // Changes far apart, so the changed area spans rows and columns.
    picture.set(239, 3, 255, 255, 255);
    picture.set(0, 150, 0, 0, 0);
    for (int y = 300; y < 310; y++)
        for (int x = 120; x < 125; x++) picture.set(x, y, 200, 16, 96);
    output->present(picture.frame.data());
    window->read({}, queue);
    EXPECT_EQ(window->framesShown(), 2u);
    EXPECT_EQ(difference(picture, 2), "");
}

TEST_F(DesktopWindowTest, ShowsTheLastFramePresentedFromAnotherThread) {
    std::unique_ptr<DesktopWindow> window = open(1);
    ASSERT_TRUE(window);
    std::unique_ptr<DisplayOutput> output = window->output();
    std::vector<Picture> pictures;
    for (int shift = 0; shift < 8; shift++) pictures.emplace_back(shift);
    std::thread refresh([&] {
        for (const Picture& picture : pictures) output->present(picture.frame.data());
    });
    for (int i = 0; i < 8; i++) window->read({}, queue);
    refresh.join();
    window->read({}, queue);
    EXPECT_GE(window->framesShown(), 1u);
    EXPECT_EQ(difference(pictures.back(), 1), "");

    // The canvas keeps its output after the window has gone.
    window.reset();
    EXPECT_TRUE(output->present(pictures.front().frame.data()));
}

TEST_F(DesktopWindowTest, TakesTheServersMouseKeysAndClose) {
    std::unique_ptr<DesktopWindow> window = open(2);
    ASSERT_TRUE(window);
    unsigned long id = server.waitForWindow(TITLE);
    ASSERT_NE(id, 0u);
    std::string on = " --window " + std::to_string(id) + " ";
    // Without a window manager nothing gives the window the focus, which
    // capturing the mouse needs.
    ASSERT_TRUE(server.xdotool("windowfocus --sync " + std::to_string(id)));
    EXPECT_EQ(readCommands(*window, 1), std::vector<std::string>{"focus in"});

    // A drag that ends outside the window, right and below it.
    ASSERT_TRUE(server.xdotool("mousemove" + on + "21 41 mousedown 1 mousemove" + on +
                               "101 61 mousemove" + on + "700 700 mouseup 1"));
    EXPECT_EQ(readCommands(*window, 4),
              (std::vector<std::string>{"touch down 10 20", "touch move 50 30",
                                        "touch move 350 350", "touch up 350 350"}));

    ASSERT_TRUE(server.xdotool("key Return Right F2 f F3"));
    EXPECT_EQ(readCommands(*window, 5),
              (std::vector<std::string>{"play/pause", "next", "flip closed", "flip opened",
                                        "start or call"}));

    ASSERT_TRUE(server.close(id));
    EXPECT_EQ(readCommands(*window, 1), std::vector<std::string>{"quit"});
}

}  // namespace
