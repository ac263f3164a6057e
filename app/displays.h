// The display backends, chosen by name from one table: where frames go and
// which events come with them.
//
//   framebuffer  a Linux framebuffer device or a frame file; Linux input
//                devices are read unless BRELKO_INPUT names others
//   window       a desktop window, which is also the source of its mouse
//                and key events
//   null         nothing is shown and no device is read: only the event
//                socket drives the program (benchmarks, previews, tests)
//
//   OpenedDisplay display;
//   if (!openDisplay(settings, display)) return 1;   // the reason is printed
//   Screen screen(std::move(display.output));
//   if (display.input) app.addSource(std::move(display.input));
#ifndef APP_DISPLAYS_H
#define APP_DISPLAYS_H

#include <memory>

#include "config/settings.h"
#include "display/fboutput.h"
#include "display/output.h"
#include "platform/inputsource.h"
#include "skin/layout.h"

struct OpenedDisplay {
    // Null for a framebuffer file that does not open: the program runs
    // without one, as it always has.
    std::unique_ptr<DisplayOutput> output;
    // The backend's own events (the window's), if it has any.
    std::unique_ptr<InputSource> input;
    // Linux input devices are read even when the settings name none.
    bool readsInputDevices = false;
    // Where the frame sits on the screen: every touch, in screen pixels, is
    // mapped back through it (the window's own input is already in frame
    // pixels, so there it is the plain frame).
    FramebufferLayout placement;
    // The layout drawn: its canvas is placement's frame.
    Layout layout;
};

// Opens the backend that settings.display names. False, after one line on
// standard error, when the program cannot go on.
bool openDisplay(const Settings& settings, OpenedDisplay& display);

// The Linux input devices (or recordings) the settings ask for, if any, into
// `devices`. False, after one line on standard error, when they cannot be used.
bool openInputDevices(const Settings& settings, const OpenedDisplay& display,
                      std::unique_ptr<InputSource>& devices);

#endif
