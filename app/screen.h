// The program's screen: the canvas (its device opened on construction and
// closed on destruction), the Graphics that the skin draws with, and the
// frame lock.
//
// Threads: the refresh thread redraws the changing parts of the main window
// and presents them every tick (MyApplication::refresh); the event-loop
// thread redraws the whole window on focus-in and on an honoured flip
// opening, and redraws and presents what touches change right after each
// (EventFilter, MyApplication::present). Each of
// these runs whole under the one frame lock, so no frame on the screen mixes
// the two threads' half-drawn work. Draw only through draw(),
// drawAndPresent() and present().
//
//   Screen screen;
//   skin.load("winamp", screen.graphics());
//   screen.drawAndPresent([&] { skin.drawVolume(); });
#ifndef APP_SCREEN_H
#define APP_SCREEN_H

#include <memory>
#include <mutex>
#include <utility>

#include "display/canvas.h"
#include "display/graphics.h"
#include "display/output.h"

class Screen {
public:
    // The framebuffer of $FRAMEBUFFER (or /dev/fb0), as the phone had.
    Screen() : drawing(&canvas_) {}
    // Frames of width x height (the layout's canvas) go to `output`.
    explicit Screen(std::unique_ptr<DisplayOutput> output, int width = Canvas::WIDTH,
                    int height = Canvas::HEIGHT)
        : canvas_(std::move(output), width, height), drawing(&canvas_) {}
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // What a skin draws with; bind it once, before any thread draws.
    Graphics* graphics() { return &drawing; }
    // The canvas under graphics(), for text drawn straight onto it.
    Canvas* canvas() { return &canvas_; }

    // Runs `draw` under the frame lock; the next present shows it.
    template <typename Draw>
    void draw(Draw&& draw) {
        std::lock_guard<std::mutex> hold(frameLock);
        draw();
    }
    // Runs `draw` and copies the canvas to the device, as one frame.
    template <typename Draw>
    void drawAndPresent(Draw&& draw) {
        std::lock_guard<std::mutex> hold(frameLock);
        draw();
        canvas_.paint();
    }
    // Copies the canvas as it stands to the device.
    void present() {
        std::lock_guard<std::mutex> hold(frameLock);
        canvas_.paint();
    }

private:
    Canvas canvas_;
    Graphics drawing;
    std::mutex frameLock;
};

#endif
