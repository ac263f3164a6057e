// Opening the framebuffer output: a Linux framebuffer device, asked for its
// geometry and pixel format, or a plain file that holds screens of a chosen
// size in a chosen format.
//
//   FramebufferOptions options;   // from the program's settings
//   std::string error;
//   std::unique_ptr<FramebufferOutput> out = openFramebufferOutput(options, error);
//   if (!out) ... print error (one line), exit 1, before anything is drawn
//
// A device (a character device) is mapped and the frame is converted to its
// format, turned, scaled and centred (see FramebufferOutput). A plain file
// holds screens of the options' size (by default exactly the frame: 240 x 320
// pixels, 320 x 240 when turned by 90 or 270) in the options' format,
// packed18 by default, rows packed tight; the frame is placed on it as on a
// device. Either way a screen under 240 pixels in either direction is refused.
//
// Pure functions and a factory; no state, safe on any thread.
#ifndef DISPLAY_FBDEVICE_H
#define DISPLAY_FBDEVICE_H

#include <linux/fb.h>

#include <memory>
#include <string>

#include "display/fboutput.h"

struct FramebufferOptions {
    std::string path = "/dev/fb0";
    // A format name (pixelformat.h). Empty: the device's own format, or
    // packed18 for a plain file; set for a device, it overrides the colour
    // order the device reports (its pixel size must match).
    std::string format;
    int rotation = 0;  // 0, 90, 180 or 270, clockwise
    int scale = 1;     // the largest whole scale up to this that fits
    // A plain file's screen size; 0: the turned frame's, 240 x 320 (320 x 240
    // turned by 90 or 270).
    int width = 0, height = 0;
};

// The layout of a device described by its screen information, with the
// options' format, rotation and scale (see fitFrame()). False with `error`
// (one line, naming the format found and the supported ones) for a format it
// cannot convert to, or a screen smaller than the smallest supported.
bool deviceLayout(const fb_var_screeninfo& var, const fb_fix_screeninfo& fix,
                  const FramebufferOptions& options, FramebufferLayout& layout, std::string& error);

// What the path in options.path holds, found the way openFramebufferOutput
// finds it, without keeping anything open: for the self-check.
struct FramebufferProbe {
    bool device = false;       // a character device; otherwise a plain file
    std::string name;          // the device's driver name; empty for a file
    std::string pixels;        // the device's pixels as it describes them
    FramebufferLayout layout;  // what an output would use, when `error` is empty
    int openError = 0;         // errno when the path does not open (EACCES: permission)
    std::string error;         // empty: usable; else what openFramebufferOutput says
};
FramebufferProbe probeFramebuffer(const FramebufferOptions& options);

// Opens the device or file at options.path. Null with a one-line `error`
// (starting "framebuffer PATH: ") when it cannot be opened or used.
std::unique_ptr<FramebufferOutput> openFramebufferOutput(const FramebufferOptions& options,
                                                         std::string& error);

#endif
