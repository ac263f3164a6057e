// Linux input devices as a source of user events: a touch screen's first
// contact becomes touches, the player's keys (see the key table in
// platform/userkeys.cpp) their actions, the lid switch the flip.
//
//   EvdevOptions options;
//   std::string error;
//   setDeviceList(options, "/dev/input/event2,/tmp/touch.fifo");  // or "" or "none"
//   std::unique_ptr<EvdevSource> source = EvdevSource::open(options, error);
//   if (!source) ... print error, exit 1
//   app.addSource(std::move(source));
//
// Devices are read with libevdev. Without a device list, every
// /dev/input/event* that is a touch screen, has one of the keys, or has the
// lid switch is opened, and so is one that appears there later (watched with
// inotify), such as a device plugged in again. A device that cannot be
// opened is reported in one line on standard error and skipped; one that
// goes away is dropped.
//
// Recordings stand in for devices in tests and demos: a listed path that is a
// FIFO or a regular file carries raw `struct input_event` records. There is
// no device to ask for axis ranges, so touch positions in a recording are
// screen pixels unless a calibration says otherwise. A FIFO is opened for reading and writing, so
// it never ends and any number of writers may come and go; a regular file is dropped at its end.
//
// Everything runs on the event-loop thread.
#ifndef PLATFORM_EVDEVSOURCE_H
#define PLATFORM_EVDEVSOURCE_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/inputsource.h"

// Declared only, so that including this header brings in none of the
// kernel's KEY_ macros, which clash with the program's own key names.
struct input_event;
struct libevdev;

// How a touch device's readings map onto the screen: the readings at the
// screen's left, right, top and bottom edges (xmin > xmax for an inverted
// axis). With `swap` the device's X axis runs along the screen's height, so
// xmin and xmax are readings of its Y axis.
struct TouchCalibration {
    int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool swap = false;
};

// Reads "xmin xmax ymin ymax [swap]"; false with a one-line `error`.
bool parseTouchCalibration(std::string_view text, TouchCalibration& calibration,
                           std::string& error);

// Turns one device's event records into user events. Touch
// positions are scaled to the screen's pixels and clamped to its edges; where
// the picture sits on the screen is the application's business (it maps
// every touch through the display's placement, FramebufferLayout::toFrame).
class InputTranslator {
public:
    // `singleTouch` maps ABS_X/ABS_Y, `multiTouch` the multi-touch positions,
    // onto a screen of `width` x `height` pixels.
    InputTranslator(const TouchCalibration& singleTouch, const TouchCalibration& multiTouch,
                    int width, int height);
    // Screen pixels for both, as for recordings.
    InputTranslator(int width, int height);

    // Key presses and the lid are queued at once, touches when their SYN_REPORT
    // completes them. After SYN_DROPPED the records up to the next
    // SYN_REPORT are ignored, as the kernel asks.
    void feed(const input_event& event, EventQueue& queue);

private:
    static const int SLOTS = 16;  // contacts beyond these are never the first one
    struct Contact {
        int id = -1;  // tracking id; -1: no contact in the slot
        int x = 0, y = 0;
        bool fresh = false;  // began since the last SYN_REPORT
    };

    void report(EventQueue& queue);
    void toScreen(int rawX, int rawY, const TouchCalibration& axes, int& x, int& y) const;

    TouchCalibration single, multi;
    int width, height;
    bool dropping = false;
    bool multiTouch = false;  // the device speaks the multi-touch protocol
    bool touching = false;    // single touch: BTN_TOUCH down
    int singleX = 0, singleY = 0;
    Contact contacts[SLOTS];
    int slot = 0;
    int followed = -1;  // the slot of the contact that drives the mouse
    bool pressed = false;
    int shownX = 0, shownY = 0;  // the last mouse position sent
};

// What a device offers that the program uses.
struct DeviceKinds {
    bool touch = false;      // absolute X/Y or multi-touch positions, with a touch button
    bool keys = false;       // one of the mapped keys
    bool lid = false;        // the lid switch
    bool lidClosed = false;  // ... and the lid is closed now
    bool pointer = false;    // a touch pad's axes and button, which move a pointer
    bool any() const { return touch || keys || lid; }
};
DeviceKinds classifyDevice(const libevdev* device);

// One input device or recording as the program finds it: open and
// classified, or why it is not used. The source keeps what it opens; the
// self-check reports it and lets it close.
//
//   InputProbe probe = probeInput("/dev/input/event3", true);
//   if (!probe.used()) ... probe.skipped says why (quietly when !probe.reported)
class InputProbe {
public:
    InputProbe() = default;
    ~InputProbe();
    InputProbe(InputProbe&& other) noexcept;
    InputProbe& operator=(InputProbe&&) = delete;

    bool used() const { return skipped.empty(); }

    std::string path;
    bool recording = false;  // a FIFO or a regular file of records
    std::string name;        // the device's own name; empty for a recording
    DeviceKinds kinds;
    std::string skipped;        // empty: used; otherwise why not, in one line
    bool reported = false;      // a run prints `skipped` on standard error
    int openError = 0;          // errno when the path did not open (EACCES: permission)
    int fd = -1;                // owned while used
    libevdev* evdev = nullptr;  // owned; null for a recording
};

// Opens and classifies `path`. A `discovered` path (found in the input
// directory rather than named) that is no device or offers nothing the
// program uses is skipped without a word; a named one is used whatever it offers.
InputProbe probeInput(const std::string& path, bool discovered);

// The device's own axis ranges as calibrations (single touch, multi-touch).
void deviceAxes(const libevdev* device, TouchCalibration& singleTouch,
                TouchCalibration& multiTouch);

struct EvdevOptions {
    bool discover = true;                       // look for devices in `directory`
    std::vector<std::string> devices;           // else these paths
    std::string calibration;                    // empty: each device's own axis ranges
    int screenWidth = 240, screenHeight = 320;  // the screen touched, in pixels
    std::string directory = "/dev/input";
};

// Sets the devices from a comma-separated list: empty discovers them,
// "none" reads no device.
void setDeviceList(EvdevOptions& options, const std::string& list);

// The paths the options name, or the event* entries of their directory in the
// order of their numbers, as the source opens them.
std::vector<std::string> inputPaths(const EvdevOptions& options);

class EvdevSource : public InputSource {
public:
    // Opens the devices; null with `error` only for options that cannot be
    // used (a bad calibration), not for missing devices.
    static std::unique_ptr<EvdevSource> open(const EvdevOptions& options, std::string& error);
    ~EvdevSource() override;

    void pollDescriptors(std::vector<pollfd>& fds) override;
    // 0 while events of the devices' state at start (a closed lid) wait.
    int timeoutMs() const override;
    void read(const std::vector<pollfd>& ready, EventQueue& queue) override;

    // The paths being read, in the order they were opened.
    std::vector<std::string> devicePaths() const;

private:
    struct Device;
    EvdevSource() = default;
    // `plugged`: found after start; a node already gone again, or denied
    // until udev sets its permissions, is not reported.
    void add(const std::string& path, bool onlyUseful, bool plugged = false);
    void watchDirectory(const std::string& path);
    // Opens the devices that have appeared in the watched directory.
    void readDirectory();
    // Reads what `device` has; false when it has ended or gone away.
    bool readDevice(Device& device, EventQueue& queue);

    TouchCalibration calibration;
    bool calibrated = false;
    int screenWidth = 240, screenHeight = 320;
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<Command> atStart;  // queued on the first read
    int watch = -1;                // inotify on `directory` while discovering, else -1
    std::string directory;
};

#endif
