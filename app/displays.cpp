// The display backend table and its entries; see displays.h.
#include "app/displays.h"

#include <sys/stat.h>

#include <string>
#include <utility>

#include "config/log.h"
#include "display/fbdevice.h"
#include "display/nulloutput.h"
#include "display/window/desktopwindow.h"
#include "platform/evdevsource.h"

namespace {

// Every outcome of this backend reads the Linux input devices. The early return for a plain file
// leaves `placement` and `layout` at the values they came in with, so only a real device or a file
// opened with options gets a placement and layout measured from the output.
bool openFramebuffer(const Settings& settings, OpenedDisplay& display) {
    display.readsInputDevices = true;
    FramebufferOptions options;
    options.path = settings.framebuffer.empty() ? "/dev/fb0" : settings.framebuffer;
    options.format = settings.fbFormat;
    options.rotation = settings.fbRotate;
    options.scale = settings.fbScale;
    options.width = settings.fbWidth;
    options.height = settings.fbHeight;
    struct stat info;
    // Only a character device counts as a device; a missing path or a regular file gives false
    // here.
    const bool device = stat(options.path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
    // Either no width was set, or the width and height equal the canvas exactly; any other size
    // needs the full open below.
    const bool frameSized =
        options.width == 0 || (options.width == Canvas::WIDTH && options.height == Canvas::HEIGHT);
    // A plain file in the packed layout is written as the phone's device was.
    if (!device && options.format.empty() && options.rotation == 0 && frameSized) {
        // The file is opened by path alone. Setting a format, a rotation or another size sends
        // even a plain file through the options path instead.
        display.output = openFramebufferOutput(options.path);
        return true;
    }
    logOut("Open FrameBuffer ... \n");
    std::string error;
    std::unique_ptr<FramebufferOutput> output = openFramebufferOutput(options, error);
    if (!output) {
        logErr("brelko: %s\n", error.c_str());
        return false;
    }
    logOut("FrameBuffer: %d\n", output->descriptor());
    // The layout is fitted to the frame the output reports, at its scale, so the canvas matches
    // what the device shows.
    display.placement = output->layout();
    display.layout = layoutForCanvas(display.placement.frameWidth, display.placement.frameHeight,
                                     display.placement.scale);
    display.output = std::move(output);
    return true;
}

// Without a screen to fit, the window and the null display take the layout
// of a screen of the frame file's size when one is set (fb_size), else the
// phone's; the window shows its canvas at the window scale.
void useLayoutOfFrameSize(const Settings& settings, OpenedDisplay& display) {
    // The frame-size layout is used only when fb_size is positive and chooseLayout accepts it.
    // Otherwise `display.layout` keeps whatever value it already had.
    if (settings.fbWidth > 0 &&
        chooseLayout(settings.fbWidth, settings.fbHeight, 0, 1, display.layout))
        display.layout = layoutForCanvas(display.layout.width, display.layout.height);
    FramebufferLayout& placed = display.placement;
    // The placement is the plain frame, with screen and frame the same size and one row per layout
    // row, so a touch in frame pixels maps onto itself.
    placed.width = placed.frameWidth = display.layout.width;
    placed.height = placed.frameHeight = placed.rows = display.layout.height;
    placed.stride = placed.width * Canvas::BYTES_PER_PIXEL;
}

bool openWindow(const Settings& settings, OpenedDisplay& display) {
    useLayoutOfFrameSize(settings, display);
    WindowSettings options;
    options.scale = settings.windowScale;
    options.width = display.layout.width;
    options.height = display.layout.height;
    std::string error;
    std::unique_ptr<DesktopWindow> window = DesktopWindow::open(options, error);
    if (!window) {
        logErr("brelko: cannot open the window: %s\n", error.c_str());
        return false;
    }
    // The output must be taken before the window is moved into `input`, since `window` is empty
    // after the move.
    display.output = window->output();
    display.input = std::move(window);
    return true;
}

bool openNull(const Settings& settings, OpenedDisplay& display) {
    useLayoutOfFrameSize(settings, display);
    display.output = std::make_unique<NullOutput>();
    return true;
}

// Names are compared exactly, and the first entry that matches opens the display.
const struct {
    const char* name;
    bool (*open)(const Settings& settings, OpenedDisplay& display);
} backends[] = {
    {"framebuffer", openFramebuffer},
    {"window", openWindow},
    {"null", openNull},
};

}  // namespace

bool openDisplay(const Settings& settings, OpenedDisplay& display) {
    for (const auto& backend : backends)
        if (settings.display == backend.name) return backend.open(settings, display);
    logErr("brelko: no display called '%s'\n", settings.display.c_str());
    return false;
}

bool openInputDevices(const Settings& settings, const OpenedDisplay& display,
                      std::unique_ptr<InputSource>& devices) {
    // When the backend needs no devices and the settings name none, `devices` stays null and the
    // result is still true.
    if (!display.readsInputDevices && settings.input.empty()) return true;
    EvdevOptions options;
    setDeviceList(options, settings.input);
    options.calibration = settings.touchCalibration;
    // The devices are told the placement's screen size; filterEvent later maps their screen pixels
    // back onto the frame.
    options.screenWidth = display.placement.width;
    options.screenHeight = display.placement.height;
    std::string error;
    devices = EvdevSource::open(options, error);
    if (!devices) {
        logErr("brelko: %s\n", error.c_str());
        return false;
    }
    return true;
}
