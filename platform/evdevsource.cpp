// Linux input devices and recordings as an event source; see evdevsource.h.
#include "platform/evdevsource.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "config/log.h"

namespace {

// Wraps the touch as a command that delivers it.
Command touch(UserEvent::Kind kind, int x, int y) {
    return Command::deliver(UserEvent::touch(kind, x, y));
}

// A closed lid (true) becomes FlipClosed and an open one FlipOpened.
Command lid(bool closed) {
    return Command::deliver(UserEvent::of(closed ? UserEvent::FlipClosed : UserEvent::FlipOpened));
}

// `value` on the axis whose readings are `from` and `to` at the screen's two
// edges, as a pixel of a screen `size` pixels long, clamped to it.
int scaleAxis(int value, int from, int to, int size) {
    // Equal ends would divide by zero, so every reading maps to pixel 0. The ratio keeps its sign
    // for an inverted axis. For example, with from 4095, to 0 and a size of 240, reading 0 gives
    // (0-4095)/(0-4095)*239 = 239. With from 0 and to 4095, reading 2048 gives 0.50012*239 =
    // 119.53, which rounds to 120.
    if (from == to) return 0;
    const double at = (double(value) - from) / (double(to) - from) * (size - 1);
    // Readings outside the range are clamped to the first or last pixel rather than rejected.
    return int(std::lround(std::clamp(at, 0.0, size - 1.0)));
}

// strtol itself accepts leading whitespace and a sign, and stops at the first non-digit. The whole
// text must still be consumed. The empty check is needed because strtol on "" leaves end at the
// terminator and would pass as 0.
bool parseInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    // Cleared first so that an ERANGE set by strtol is told apart from a stale errno.
    errno = 0;
    long n = std::strtol(text.c_str(), &end, 10);
    // The explicit bounds reject values that fit a long but not an int, for example 4294967296 on
    // a 64-bit long.
    if (*end || errno || n < -2147483647L - 1 || n > 2147483647L) return false;
    value = int(n);
    return true;
}

void reportProblem(const std::string& path, const std::string& why) {
    logErr("brelko: input %s: %s\n", path.c_str(), why.c_str());
}

}  // namespace

bool parseTouchCalibration(std::string_view text, TouchCalibration& calibration,
                           std::string& error) {
    std::vector<std::string> words;
    // Splits on single spaces and tabs. A run of separators yields empty pieces, which are
    // skipped, so "0  4095\t0 4095" gives four words.
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find_first_of(" \t", at);
        if (end == std::string_view::npos) end = text.size();
        if (end > at) words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    TouchCalibration parsed;
    // Exactly four numbers, or a fifth word that is exactly "swap". Equal ends are refused because
    // scaleAxis would then put every touch at pixel 0.
    const bool good = (words.size() == 4 || (words.size() == 5 && words[4] == "swap")) &&
                      parseInt(words[0], parsed.xmin) && parseInt(words[1], parsed.xmax) &&
                      parseInt(words[2], parsed.ymin) && parseInt(words[3], parsed.ymax) &&
                      parsed.xmin != parsed.xmax && parsed.ymin != parsed.ymax;
    if (!good) {
        error = "\"" + std::string(text) +
                "\" is not \"xmin xmax ymin ymax [swap]\" in whole numbers with xmin != xmax and "
                "ymin != ymax";
        return false;
    }
    // Five words can only mean "swap" here, because the check above accepted no other fifth word.
    parsed.swap = words.size() == 5;
    // On failure `calibration` is left as it was; only a complete parse is copied in.
    calibration = parsed;
    return true;
}

// ---- Translation -------------------------------------------------------------

InputTranslator::InputTranslator(const TouchCalibration& singleTouch,
                                 const TouchCalibration& multiTouch, int width, int height)
    : single(singleTouch), multi(multiTouch), width(width), height(height) {}

// The identity mapping: with min 0 and max size-1, scaleAxis returns the reading itself. For
// example, 100 becomes 100/239*239 = 100 on a 240-pixel width.
InputTranslator::InputTranslator(int width, int height) : width(width), height(height) {
    single.xmax = width - 1;
    single.ymax = height - 1;
    multi = single;
}

void InputTranslator::feed(const input_event& event, EventQueue& queue) {
    // Every record, including the closing SYN_REPORT, is swallowed. That SYN_REPORT only ends the
    // dropping and does not report a touch.
    if (dropping) {
        dropping = !(event.type == EV_SYN && event.code == SYN_REPORT);
        return;
    }
    // The slot number comes from the device. A slot outside 0..SLOTS-1 still becomes `slot`, but
    // its tracking ids and positions are ignored.
    const bool inSlot = slot >= 0 && slot < SLOTS;
    switch (event.type) {
        case EV_SYN:
            if (event.code == SYN_DROPPED) dropping = true;
            if (event.code == SYN_REPORT) report(queue);
            return;
        case EV_KEY:
            // Key values are 1 for a press, 2 for auto-repeat and 0 for a release. BTN_TOUCH also
            // feeds the single-touch state read in report.
            if (event.code == BTN_TOUCH) touching = event.value != 0;
            // A press or its auto-repeat; a release means nothing.
            if (event.value != 0) {
                // A key with an action wins over one with text, so no key produces both.
                if (std::optional<UserEvent::Kind> action = actionForLinuxKey(event.code))
                    queue.push(Command::deliver(UserEvent::of(*action)));
                else if (char c = textForLinuxKey(event.code))
                    queue.push(Command::deliver(UserEvent::text(c)));
            }
            return;
        case EV_SW:
            // A nonzero switch value means the lid is closed.
            if (event.code == SW_LID) queue.push(lid(event.value != 0));
            return;
        case EV_ABS:
            switch (event.code) {
                case ABS_X:
                    singleX = event.value;
                    return;
                case ABS_Y:
                    singleY = event.value;
                    return;
                case ABS_MT_SLOT:
                    // Any multi-touch record switches this translator to multi-touch for good.
                    // From then on BTN_TOUCH and ABS_X/ABS_Y no longer drive touches.
                    multiTouch = true;
                    slot = event.value;
                    return;
                case ABS_MT_TRACKING_ID:
                    multiTouch = true;
                    if (inSlot) {
                        Contact& c = contacts[slot];
                        // A slot becomes fresh when it goes from no contact to a contact. It stays
                        // fresh until the next report clears it, even if the contact ends before
                        // then. A negative tracking id ends the contact.
                        c.fresh = c.fresh || (c.id < 0 && event.value >= 0);
                        c.id = event.value < 0 ? -1 : event.value;
                    }
                    return;
                case ABS_MT_POSITION_X:
                    multiTouch = true;
                    if (inSlot) contacts[slot].x = event.value;
                    return;
                case ABS_MT_POSITION_Y:
                    multiTouch = true;
                    if (inSlot) contacts[slot].y = event.value;
                    return;
            }
    }
}

// Runs once per SYN_REPORT. It decides from the state gathered by feed whether a finger is down
// and where, then queues at most one of down, move or up.
void InputTranslator::report(EventQueue& queue) {
    bool down = touching;
    int rawX = singleX, rawY = singleY;
    const TouchCalibration* axes = &single;
    if (multiTouch) {
        // The followed contact has lifted, so nothing is followed until a fresh contact arrives.
        if (followed >= 0 && contacts[followed].id < 0) followed = -1;
        // Only a contact that has just begun becomes the followed one, so a
        // finger left on the screen after the first one lifts stays silent.
        for (int s = 0; followed < 0 && s < SLOTS; ++s)
            if (contacts[s].fresh && contacts[s].id >= 0 && !pressed) followed = s;
        // Cleared on every report, so a new contact has only the report it began in to be picked
        // up.
        for (Contact& c : contacts) c.fresh = false;
        // In multi-touch mode BTN_TOUCH is ignored; down means a followed contact exists.
        down = followed >= 0;
        if (down) {
            rawX = contacts[followed].x;
            rawY = contacts[followed].y;
        }
        axes = &multi;
    }
    if (!down) {
        // The release carries the last position sent, not the raw reading.
        if (pressed) queue.push(touch(UserEvent::TouchUp, shownX, shownY));
        pressed = false;
        return;
    }
    int x, y;
    toScreen(rawX, rawY, *axes, x, y);
    // A move is queued only when the pixel changed, so jitter within one pixel sends nothing.
    if (!pressed)
        queue.push(touch(UserEvent::TouchDown, x, y));
    else if (x != shownX || y != shownY)
        queue.push(touch(UserEvent::TouchMove, x, y));
    pressed = true;
    shownX = x;
    shownY = y;
}

void InputTranslator::toScreen(int rawX, int rawY, const TouchCalibration& axes, int& x,
                               int& y) const {
    // With swap the device's Y reading is scaled by xmin/xmax onto the screen's width, and its X
    // reading onto the height.
    x = scaleAxis(axes.swap ? rawY : rawX, axes.xmin, axes.xmax, width);
    y = scaleAxis(axes.swap ? rawX : rawY, axes.ymin, axes.ymax, height);
}

// ---- Devices -----------------------------------------------------------------

DeviceKinds classifyDevice(const libevdev* device) {
    // Only a result of exactly 1 counts as having the code.
    auto has = [device](unsigned type, unsigned code) {
        return libevdev_has_event_code(device, type, code) == 1;
    };
    DeviceKinds kinds;
    // Touch pads have the same axes and button, but move a pointer.
    kinds.touch = ((has(EV_ABS, ABS_X) && has(EV_ABS, ABS_Y)) ||
                   (has(EV_ABS, ABS_MT_POSITION_X) && has(EV_ABS, ABS_MT_POSITION_Y))) &&
                  has(EV_KEY, BTN_TOUCH) && !libevdev_has_property(device, INPUT_PROP_POINTER);
    // Scans every key code and stops at the first one that is both mapped to the player and
    // present on the device.
    for (unsigned code = 1; code <= KEY_MAX && !kinds.keys; ++code)
        kinds.keys = (actionForLinuxKey(code) || textForLinuxKey(code)) && has(EV_KEY, code);
    // Set only for a device that is not a touch screen. any() ignores it, so it serves only to
    // explain a skip.
    kinds.pointer =
        !kinds.touch && libevdev_has_property(device, INPUT_PROP_POINTER) && has(EV_KEY, BTN_TOUCH);
    kinds.lid = has(EV_SW, SW_LID);
    // The lid's state at open time, from libevdev's cached device state.
    kinds.lidClosed = kinds.lid && libevdev_get_event_value(device, EV_SW, SW_LID) == 1;
    return kinds;
}

void deviceAxes(const libevdev* device, TouchCalibration& singleTouch,
                TouchCalibration& multiTouch) {
    // Succeeds only when the device has both axes. The calibration it builds is never swapped.
    auto range = [device](unsigned xCode, unsigned yCode, TouchCalibration& axes) {
        const input_absinfo* x = libevdev_get_abs_info(device, xCode);
        const input_absinfo* y = libevdev_get_abs_info(device, yCode);
        if (!x || !y) return false;
        axes = {x->minimum, x->maximum, y->minimum, y->maximum, false};
        return true;
    };
    const bool haveSingle = range(ABS_X, ABS_Y, singleTouch);
    // A device without multi-touch axes uses its single-touch ranges for both mappings.
    if (!range(ABS_MT_POSITION_X, ABS_MT_POSITION_Y, multiTouch) && haveSingle)
        multiTouch = singleTouch;
    // Without ABS_X/ABS_Y, single touch takes the multi-touch calibration. If neither pair exists,
    // that is still whatever the caller passed in.
    if (!haveSingle) singleTouch = multiTouch;
}

void setDeviceList(EvdevOptions& options, const std::string& list) {
    // Only an empty list discovers; "none" turns discovery off and also leaves the list empty.
    options.discover = list.empty();
    options.devices.clear();
    if (list == "none") return;
    for (size_t at = 0; at < list.size();) {
        // find returns npos for the last item; min turns it into the end of the list.
        const size_t end = std::min(list.find(',', at), list.size());
        // Empty items are dropped, so "a,,b" gives a and b.
        if (end > at) options.devices.push_back(list.substr(at, end - at));
        at = end + 1;
    }
}

std::vector<std::string> inputPaths(const EvdevOptions& options) {
    // Named paths are returned as given: unsorted, unchecked and with duplicates kept.
    if (!options.discover) return options.devices;
    // event0, event1, ... event10 in the order of their numbers.
    std::vector<std::pair<int, std::string>> found;
    // A directory that cannot be opened yields no paths, without a message.
    if (DIR* dir = opendir(options.directory.c_str())) {
        while (dirent* entry = readdir(dir)) {
            int number;
            // Only "event" followed by a whole number is taken, for example "event12" as 12. Plain
            // "event" fails because parseInt refuses empty text.
            if (strncmp(entry->d_name, "event", 5) == 0 && parseInt(entry->d_name + 5, number))
                found.emplace_back(number, entry->d_name);
        }
        closedir(dir);
    }
    // Sorts by number first, so event2 comes before event10, where a string sort would put event10
    // first.
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (const auto& f : found) paths.push_back(options.directory + "/" + f.second);
    return paths;
}

// The probe owns the descriptor and the libevdev handle until they are moved out or handed to a
// Device.
InputProbe::~InputProbe() {
    if (evdev) libevdev_free(evdev);
    if (fd >= 0) close(fd);
}

InputProbe::InputProbe(InputProbe&& other) noexcept
    : path(std::move(other.path)),
      recording(other.recording),
      name(std::move(other.name)),
      kinds(other.kinds),
      skipped(std::move(other.skipped)),
      reported(other.reported),
      openError(other.openError),
      fd(other.fd),
      evdev(other.evdev) {
    // The moved-from probe gives up both, so its destructor closes nothing. Move assignment is
    // deleted, so this is the only transfer.
    other.fd = -1;
    other.evdev = nullptr;
}

InputProbe probeInput(const std::string& path, bool discovered) {
    InputProbe probe;
    probe.path = path;
    // Records why the path is not used, releases whatever was opened so far, and returns the probe
    // by move. Every failure path therefore leaves fd at -1 and evdev null.
    auto skip = [&probe](const std::string& why, bool reported) {
        probe.skipped = why;
        probe.reported = reported;
        if (probe.evdev) libevdev_free(probe.evdev);
        probe.evdev = nullptr;
        if (probe.fd >= 0) close(probe.fd);
        probe.fd = -1;
        return std::move(probe);
    };
    struct stat info;
    // A path that does not exist or cannot be examined is always reported, with errno kept in
    // openError for add to judge.
    if (stat(path.c_str(), &info) != 0) {
        probe.openError = errno;
        return skip(std::strerror(errno), true);
    }
    const bool device = S_ISCHR(info.st_mode);
    probe.recording = S_ISFIFO(info.st_mode) || S_ISREG(info.st_mode);
    // A named path of the wrong type is reported; a discovered one is skipped quietly.
    if (!device && !probe.recording) return skip("not an input device, FIFO or file", !discovered);
    // Recordings come only from a device list; FIFOs or files found in the directory are skipped.
    if (discovered && !device) return skip("not an input device", false);
    // A FIFO opened for writing too never reports its end when a writer leaves.
    probe.fd =
        ::open(path.c_str(), (S_ISFIFO(info.st_mode) ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (probe.fd < 0) {
        probe.openError = errno;
        return skip(std::strerror(errno), true);
    }
    // A recording has no libevdev handle, no name and no kinds. It is used whatever it holds.
    if (probe.recording) return probe;
    const int rc = libevdev_new_from_fd(probe.fd, &probe.evdev);
    if (rc < 0) {
        // Nulled so that skip frees nothing here.
        probe.evdev = nullptr;
        return skip(std::string("not an input device: ") + std::strerror(-rc), true);
    }
    if (const char* name = libevdev_get_name(probe.evdev)) probe.name = name;
    probe.kinds = classifyDevice(probe.evdev);
    // A named device is kept even if it offers nothing the program uses.
    if (discovered && !probe.kinds.any())
        return skip(probe.kinds.pointer ? "a touch pad, which moves a pointer"
                                        : "no touch screen, player key or lid switch",
                    false);
    return probe;
}

// ---- The source ----------------------------------------------------------------

struct EvdevSource::Device {
    // Takes ownership of the descriptor and libevdev handle and closes them on destruction. The
    // deleted copy keeps them from being closed twice.
    Device(const std::string& path, int fd, libevdev* evdev, const InputTranslator& translator)
        : path(path), fd(fd), evdev(evdev), translator(translator) {}
    ~Device() {
        if (evdev) libevdev_free(evdev);
        close(fd);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    std::string path;
    int fd;
    libevdev* evdev;      // null for a recording
    std::string partial;  // a recording's incomplete record
    InputTranslator translator;
};

std::unique_ptr<EvdevSource> EvdevSource::open(const EvdevOptions& options, std::string& error) {
    // Built with new because the constructor is private.
    std::unique_ptr<EvdevSource> source(new EvdevSource);
    source->screenWidth = options.screenWidth;
    source->screenHeight = options.screenHeight;
    if (!options.calibration.empty()) {
        // A bad calibration is the only failure. It returns before any device is opened.
        if (!parseTouchCalibration(options.calibration, source->calibration, error)) return nullptr;
        source->calibrated = true;
    }
    // Watched before the first look, so a device plugged in meanwhile is not missed.
    if (options.discover) source->watchDirectory(options.directory);
    // Discovered paths are added only if useful. They are not counted as plugged, so a failure to
    // open one at start is reported.
    for (const std::string& path : inputPaths(options)) source->add(path, options.discover);
    return source;
}

EvdevSource::~EvdevSource() {
    // The devices close themselves as their unique_ptrs are destroyed.
    if (watch >= 0) close(watch);
}

void EvdevSource::watchDirectory(const std::string& path) {
    // Without a watch (no such directory, no inotify) the devices found at
    // start are all there is.
    watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) return;
    // A new node may be readable only once udev has set its group: the
    // change of attributes is a second chance to open it.
    if (inotify_add_watch(watch, path.c_str(), IN_CREATE | IN_MOVED_TO | IN_ATTRIB) < 0) {
        close(watch);
        watch = -1;
        return;
    }
    // Set only once the watch exists; readDirectory builds paths from it.
    directory = path;
}

void EvdevSource::readDirectory() {
    // Aligned so that the records can be read in place. One read may return several events.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        // The descriptor is nonblocking, so the loop ends once the queue is empty.
        if (n <= 0) return;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Each record is a header followed by `len` bytes of padded name.
            at += ssize_t(sizeof(inotify_event) + event->len);
            int number;
            if (!event->len || strncmp(event->name, "event", 5) != 0 ||
                !parseInt(event->name + 5, number))
                continue;
            const std::string path = directory + "/" + event->name;
            // Attribute changes also arrive for nodes already open; those are ignored so that no
            // device is opened twice.
            const bool open = std::any_of(devices.begin(), devices.end(),
                                          [&](const auto& d) { return d->path == path; });
            if (!open) add(path, true, true);
        }
    }
}

void EvdevSource::add(const std::string& path, bool onlyUseful, bool plugged) {
    InputProbe probe = probeInput(path, onlyUseful);
    if (!probe.used()) {
        // A device plugged in and out again before we looked is no problem, and
        // one not yet ours to open is tried again when its permissions change.
        const bool later = plugged && (probe.openError == ENOENT || probe.openError == EACCES ||
                                       probe.openError == EPERM);
        if (probe.reported && !later) reportProblem(path, probe.skipped);
        return;
    }
    // Copied out and then cleared in the probe, so the probe's destructor leaves them open for the
    // Device.
    const bool recording = probe.recording;
    const DeviceKinds kinds = probe.kinds;
    libevdev* evdev = probe.evdev;
    const int fd = probe.fd;
    // The device owns them from here.
    probe.evdev = nullptr;
    probe.fd = -1;
    // A recording has no axis ranges to ask for. It uses the calibration when one was given, or
    // else treats its readings as pixels.
    if (recording) {
        devices.push_back(std::make_unique<Device>(
            path, fd, nullptr,
            calibrated ? InputTranslator(calibration, calibration, screenWidth, screenHeight)
                       : InputTranslator(screenWidth, screenHeight)));
        return;
    }
    // A given calibration applies to both protocols; otherwise each device's own ranges are used.
    TouchCalibration singleTouch = calibration, multiTouch = calibration;
    if (!calibrated) deviceAxes(evdev, singleTouch, multiTouch);
    devices.push_back(std::make_unique<Device>(
        path, fd, evdev, InputTranslator(singleTouch, multiTouch, screenWidth, screenHeight)));
    // A lid already closed sends no event, so the flip is queued for the first read.
    if (kinds.lidClosed) atStart.push_back(lid(true));
}

void EvdevSource::pollDescriptors(std::vector<pollfd>& fds) {
    // Devices and the watch are found again in `ready` by descriptor, not by position.
    for (const auto& d : devices) fds.push_back({d->fd, POLLIN, 0});
    if (watch >= 0) fds.push_back({watch, POLLIN, 0});
}

// Zero makes the loop poll without waiting, so read runs soon and delivers atStart.
int EvdevSource::timeoutMs() const { return atStart.empty() ? -1 : 0; }

void EvdevSource::read(const std::vector<pollfd>& ready, EventQueue& queue) {
    // Delivered on the first read whatever is ready.
    for (const Command& command : atStart) queue.push(command);
    atStart.clear();
    for (size_t i = 0; i < devices.size();) {
        const bool hasEvents = std::any_of(ready.begin(), ready.end(), [&](const pollfd& p) {
            return p.fd == devices[i]->fd && p.revents != 0;
        });
        // Erasing destroys the Device and closes it. `i` is not advanced, because the next device
        // has moved into its place.
        if (hasEvents && !readDevice(*devices[i], queue)) {
            devices.erase(devices.begin() + long(i));
        } else {
            ++i;
        }
    }
    // After the devices, so one unplugged and plugged in again under the same
    // name has been dropped before its new node is looked at.
    const bool directoryChanged =
        watch >= 0 && std::any_of(ready.begin(), ready.end(),
                                  [&](const pollfd& p) { return p.fd == watch && p.revents != 0; });
    if (directoryChanged) readDirectory();
}

bool EvdevSource::readDevice(Device& device, EventQueue& queue) {
    if (!device.evdev) {
        // One bounded read a turn, so a long recording file cannot hold up
        // the loop; it stays ready until its end.
        char buffer[64 * sizeof(input_event)];
        const ssize_t n = ::read(device.fd, buffer, sizeof buffer);
        // Nothing more to read now, or a signal interrupted the read; the device stays.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        if (n < 0) reportProblem(device.path, std::string("went away: ") + std::strerror(errno));
        // Zero is the end of a regular file, which is dropped quietly. A FIFO opened for writing
        // too never gets here.
        if (n <= 0) return false;
        device.partial.append(buffer, size_t(n));
        // Only whole records are fed. For example, 2.5 records' worth of bytes feeds two records
        // and keeps the half record in `partial` for the next read.
        const size_t whole = device.partial.size() / sizeof(input_event) * sizeof(input_event);
        for (size_t at = 0; at < whole; at += sizeof(input_event)) {
            input_event event;
            std::memcpy(&event, device.partial.data() + at, sizeof event);
            device.translator.feed(event, queue);
        }
        device.partial.erase(0, whole);
        return true;
    }
    // After SYN_DROPPED libevdev hands out the differences to the device's
    // present state (sync mode), which the translator takes as events.
    unsigned flag = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;) {
        input_event event;
        const int rc = libevdev_next_event(device.evdev, flag, &event);
        if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            flag = LIBEVDEV_READ_FLAG_SYNC;
            // The SYN_DROPPED itself is withheld, because the translator would otherwise skip the
            // synced state up to the next SYN_REPORT.
            if (event.type != EV_SYN || event.code != SYN_DROPPED)
                device.translator.feed(event, queue);
        } else if (rc == LIBEVDEV_READ_STATUS_SUCCESS) {
            device.translator.feed(event, queue);
        } else if (rc == -EAGAIN && flag == LIBEVDEV_READ_FLAG_SYNC) {
            flag = LIBEVDEV_READ_FLAG_NORMAL;
        } else if (rc == -EAGAIN || rc == -EINTR) {
            // The queue is drained; the device stays open.
            return true;
        } else {
            reportProblem(device.path, std::string("went away: ") + std::strerror(-rc));
            // Any other error drops the device after one line of report.
            return false;
        }
    }
}

// Devices are only appended at the end and erased, so this is the order they were opened in.
std::vector<std::string> EvdevSource::devicePaths() const {
    std::vector<std::string> paths;
    for (const auto& d : devices) paths.push_back(d->path);
    return paths;
}
