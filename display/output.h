// A display output: where Canvas::paint() sends each finished frame, in the
// way of a small display driver. Opening is the output's construction
// (see openFramebufferOutput() and each output's own constructor), present()
// is called once per frame, closing is its destruction.
//
// Frames are always the canvas's back buffer: Canvas::HEIGHT rows of
// Canvas::ROW_BYTES bytes in the packed 18-bit layout (see Canvas::pack).
// An output converts, scales or places the frame as its device needs, and
// writes only what changed since the frame it presented last (FrameDamage).
//
// Threads: present() runs under the program's frame lock (app/screen.h), one frame at a
// time; an output that must do its work on another thread hands it over.
#ifndef DISPLAY_OUTPUT_H
#define DISPLAY_OUTPUT_H

#include <memory>
#include <string>

class DisplayOutput {
public:
    virtual ~DisplayOutput() = default;
    // Shows `frame`. False when the device refused it; the next present
    // then sends the whole frame again.
    virtual bool present(const unsigned char* frame) = 0;
};

// The framebuffer device's path: $FRAMEBUFFER when set and not empty,
// otherwise /dev/fb0.
std::string framebufferPath();

// Opens the framebuffer device (or a file standing in for one) at `path`
// for writing and the output that suits it, printing the program's two
// start-up lines "Open FrameBuffer ... " and "FrameBuffer: <descriptor>".
// Null when it cannot be opened; descriptor 0 also counts as no device and
// is left open, as the program always did.
std::unique_ptr<DisplayOutput> openFramebufferOutput(const std::string& path);

#endif
