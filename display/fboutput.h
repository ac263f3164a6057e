// A display output onto a framebuffer's memory: converts the canvas's packed
// frames to the device's pixel format, turns them by 0, 90, 180 or 270
// degrees, scales them by a whole factor and centres them on a screen that
// may be larger, on black. Only what changed since the last frame is
// converted and written (FrameDamage).
//
//   FramebufferLayout layout;              // from framebufferLayout() (fbdevice.h),
//   layout.format = PixelFormat::Rgb565;   // or by hand for a plain file
//   FramebufferOutput out(fd, layout, FramebufferOutput::Write);
//   out.present(canvas.getBuffer());
//
// Two ways to reach the device:
// - Map: the device memory is mapped and pixels are stored into it. This is
//   the way for real framebuffers: no system call per frame, and drivers of
//   small SPI panels see exactly the pages that changed (their deferred I/O),
//   where a write() makes them send the whole screen again.
// - Write: the output keeps a copy of the screen in memory and writes each
//   run of changed rows at its offset with pwrite(); for plain files (tests,
//   demos, fbshot) and for devices that cannot be mapped.
//
// The output owns the descriptor and closes it (and unmaps) when destroyed.
// Threads: one frame at a time (present() runs under the canvas's lock).
#ifndef DISPLAY_FBOUTPUT_H
#define DISPLAY_FBOUTPUT_H

#include <string>
#include <vector>

#include "display/canvas.h"
#include "display/damage.h"
#include "display/output.h"
#include "display/pixelformat.h"

struct FramebufferLayout {
    int width = Canvas::WIDTH;  // the visible screen, in device pixels
    int height = Canvas::HEIGHT;
    int stride = Canvas::ROW_BYTES;  // bytes from one device row to the next
    long offset = 0;                 // where the visible screen starts in the device
    PixelFormat format = PixelFormat::Packed18;
    int rotation = 0;  // clockwise turn of the frame: 0, 90, 180 or 270
    int scale = 1;     // each frame pixel becomes scale x scale device pixels
    // The frame (the canvas) as drawn: the phone's 240 x 320, or the classic
    // window's 275 columns (see fitFrame()).
    int frameWidth = Canvas::WIDTH;
    int frameHeight = Canvas::HEIGHT;
    // The frame's rows shown, from the top: fewer than frameHeight on a
    // screen too short for the whole lower panel.
    int rows = Canvas::HEIGHT;

    // The frame's size on the screen once turned and scaled.
    int placedWidth() const { return (rotation % 180 ? rows : frameWidth) * scale; }
    int placedHeight() const { return (rotation % 180 ? frameWidth : rows) * scale; }
    // The placed frame's top left corner on the screen: centred.
    int originX() const { return (width - placedWidth()) / 2; }
    int originY() const { return (height - placedHeight()) / 2; }
    // Empty when the layout can be used, otherwise why not (one line).
    std::string problem() const;

    // The frame pixel under screen pixel (screenX, screenY): the inverse of
    // the placement, used for every touch. False off the placed frame, where
    // (x, y) is still the inverse, beyond the frame's edges (or in the rows
    // not shown).
    bool toFrame(int screenX, int screenY, int& x, int& y) const;
    // The screen pixel at the top left of frame pixel (x, y)'s square.
    void toScreen(int x, int y, int& screenX, int& screenY) const;
};

// The smallest screen the picture is drawn on, in either direction.
inline constexpr int kSmallestScreen = Canvas::WIDTH;
// The classic main window's width: a screen at least this wide (once turned)
// gets the classic layout's frame, this wide and as tall as the screen
// allows at the chosen scale; a narrower one the phone's 240 x 320 frame.
inline constexpr int kClassicFrameWidth = 275;

// Chooses the frame's shape (frameWidth, frameHeight; see kClassicFrameWidth),
// layout.scale, the largest up to `maxScale` at which the frame's width and at
// least kSmallestScreen of its rows fit the screen turned by layout.rotation,
// and layout.rows, as many as then fit. False with a one-line `error` naming
// the screen's size and the smallest supported when even scale 1 does not fit.
bool fitFrame(FramebufferLayout& layout, int maxScale, std::string& error);

// Where frame pixel (x, y) lands in the frame of `rows` rows and `width`
// columns turned by `rotation`; the turned frame is rows x width for 90 and 270.
void turnPoint(int rotation, int x, int y, int& turnedX, int& turnedY, int rows = Canvas::HEIGHT,
               int width = Canvas::WIDTH);

class FramebufferOutput : public DisplayOutput {
public:
    enum Access { Map, Write };
    // Takes `fd` (closed when destroyed). The layout must have no problem().
    // Map falls back to Write when the device cannot be mapped.
    FramebufferOutput(int fd, const FramebufferLayout& layout, Access access);
    ~FramebufferOutput() override;
    FramebufferOutput(const FramebufferOutput&) = delete;
    FramebufferOutput& operator=(const FramebufferOutput&) = delete;

    bool present(const unsigned char* frame) override;

    const FramebufferLayout& layout() const { return shape; }
    int descriptor() const { return fd; }
    Access access() const { return mapping ? Map : Write; }

private:
    // Converts and places one changed span, noting the device rows it touched.
    void place(const unsigned char* frame, const FrameDamage::Span& span);
    void paintBackground();
    void markDirty(int top, int bottom, int left, int right);
    // Writes every run of dirty rows (Write access); false when the device refused.
    bool flush();
    unsigned char* at(int x, int y) {
        return screen + long(y) * shape.stride + long(x) * bytesPerPixel(shape.format);
    }

    int fd;
    FramebufferLayout shape;
    int originX, originY;  // the placed frame's top left corner on the screen
    unsigned char* mapping = nullptr;
    size_t mappedBytes = 0;
    std::vector<unsigned char> copy;       // the screen, for Write access
    unsigned char* screen;                 // the visible screen's first byte
    std::vector<unsigned char> converted;  // one span in the device's format
    struct Dirty {
        int left, right;  // device pixels; left == right: clean
    };
    std::vector<Dirty> dirty;  // per device row, for Write access
    FrameDamage damage;
    bool whole = true;  // the next present paints the whole screen
};

#endif
