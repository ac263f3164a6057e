// The self-check's sections and its report; see selfcheck.h.
#include "app/selfcheck.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "config/log.h"
#include "display/canvas.h"
#include "display/fbdevice.h"
#include "platform/evdevsource.h"
#include "player/xmms2control.h"
#include "player/xmmsclient/ipc_message.h"
#include "skin/sheets.h"
#include "skin/skinfiles.h"

namespace {

// Fix text added to each input device line whose open failed with EACCES, and to the problem
// raised when every device that could be used was denied.
const char kInputFix[] = "add the user to the input group: sudo usermod -aG input $USER";
// Fix text added to the framebuffer problem only when the chosen path is a device and its open
// failed with EACCES.
const char kVideoFix[] = "add the user to the video group: sudo usermod -aG video $USER";
// Long enough for a daemon on another machine, short enough for a person waiting.
const int kDaemonTimeoutMs = 2000;

// The lines of the report, and its problems in the order they were found.
class Report {
public:
    // Section titles are printed flush left and lines are indented two spaces under them, so a
    // problem shows inside the section that found it.
    void section(const char* title) { logOut("%s:\n", title); }
    void line(const std::string& text) { logOut("  %s\n", text.c_str()); }
    // A problem is printed where it is found and also kept for finish; recording one never stops
    // the sections that follow.
    void problem(const std::string& text) {
        logOut("  problem: %s\n", text.c_str());
        problems.push_back(text);
    }
    // The last line: the first problem, or that nothing stands in the way.
    int finish() const {
        // The result of runSelfCheck: 0 when no problem was recorded, 1 otherwise.
        if (problems.empty()) {
            logOut("brelko can run.\n");
            return 0;
        }
        // The plural "s" appears only for more than one, e.g. two problems print "2 problems; the
        // first: ..." with the text of the earliest.
        logOut("%zu problem%s; the first: %s\n", problems.size(), problems.size() > 1 ? "s" : "",
               problems.front().c_str());
        return 1;
    }

private:
    // Kept in the order the sections ran, so front() is the first problem found.
    std::vector<std::string> problems;
};

// Any successful stat counts, whether the path is a file, a directory or a device; a path that
// stat cannot reach reads as absent.
bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// No escaping: a name that itself holds quotes is printed as it is.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

void checkSettings(Report& report, const SettingsResult& chosen, const std::string& file) {
    report.section("Settings");
    // The file is named even when it is absent, with a note that no setting came from it.
    report.line("file " + file + (exists(file) ? "" : " (none: nothing from a file)"));
    for (const SettingOrigin& origin : chosen.origins) {
        // An empty value prints only the key and its source; key display with value window from
        // source S prints "display = window (S)".
        const std::string given = origin.value.empty() ? "" : " = " + origin.value;
        report.line(origin.key + given + " (" + origin.from + ")");
    }
    if (chosen.origins.empty()) report.line("every setting at its default");
}

// The /dev/fbN devices in the order of their numbers.
std::vector<std::string> framebufferDevices() {
    // Number and path pairs, so the sort orders by number: fb2 comes before fb10, which a sort on
    // the text would not do.
    std::vector<std::pair<int, std::string>> found;
    // When /dev cannot be opened the list stays empty and only the chosen path is probed.
    if (DIR* dir = opendir("/dev")) {
        while (dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            // Only "fb" followed by one or more digits: "fb0" and "fb12" pass, while "fb" (name[2]
            // is the terminator) and "fbcon" (not all digits) do not.
            if (std::strncmp(name, "fb", 2) == 0 && name[2] &&
                std::strspn(name + 2, "0123456789") == std::strlen(name + 2))
                found.emplace_back(std::atoi(name + 2), std::string("/dev/") + name);
        }
        closedir(dir);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (const auto& f : found) paths.push_back(f.second);
    return paths;
}

// The driver's name as sysfs tells it, for a device that does not open.
std::string sysfsName(const std::string& device) {
    // The last path component; with no '/', rfind gives npos and npos + 1 wraps to 0, so the whole
    // string is used.
    const std::string node = device.substr(device.rfind('/') + 1);
    // A missing or unreadable sysfs file leaves the name empty, and the caller then prints no
    // quoted name.
    std::ifstream file("/sys/class/graphics/" + node + "/name");
    std::string name;
    std::getline(file, name);
    return name;
}

std::string describeProbe(const std::string& path, const FramebufferProbe& probe) {
    // Not a device: the bare path when the open failed, since the error follows as a problem, and
    // ": a file" when it opened.
    if (!probe.device) return path + (probe.openError ? "" : ": a file");
    // Asked nothing (it did not open or is no framebuffer): the name sysfs knows.
    if (probe.pixels.empty()) {
        const std::string name = sysfsName(path);
        return path + ": a character device" + (name.empty() ? "" : " " + quoted(name));
    }
    // A framebuffer that answered: its reported name and pixel description.
    return path + ": a framebuffer device " + quoted(probe.name) + ", " + probe.pixels;
}

void checkFramebuffer(Report& report, const Settings& settings) {
    report.section("Display");
    // The window and null displays return before any device is probed; every other display value
    // goes on to the framebuffer probe.
    if (settings.display == "window") {
        report.line("a desktop window, scale " + std::to_string(settings.windowScale) +
                    " (display = window): no framebuffer is used");
        return;
    }
    if (settings.display == "null") {
        report.line("nothing is shown (display = null): no framebuffer is used");
        return;
    }
    FramebufferOptions options;
    // An empty framebuffer setting means /dev/fb0.
    options.path = settings.framebuffer.empty() ? "/dev/fb0" : settings.framebuffer;
    options.format = settings.fbFormat;
    options.rotation = settings.fbRotate;
    options.scale = settings.fbScale;
    // Each other fbN is probed with the same format, rotation and scale and listed as not used;
    // its errors are only shown, never recorded as problems.
    for (const std::string& device : framebufferDevices()) {
        if (device == options.path) continue;
        FramebufferOptions other = options;
        other.path = device;
        const FramebufferProbe probe = probeFramebuffer(other);
        report.line(describeProbe(device, probe) + " (not used: the framebuffer setting is " +
                    options.path + ")");
    }
    // Probed last, so the used device appears after the unused ones.
    const FramebufferProbe probe = probeFramebuffer(options);
    report.line(describeProbe(options.path, probe) + " (used)");
    if (!probe.error.empty()) {
        std::string text = probe.error;
        if (probe.openError == EACCES && probe.device) text += "; " + std::string(kVideoFix);
        // A plain file that does not open leaves the program running blind.
        if (!probe.device && probe.openError != 0 && options.format.empty() &&
            options.rotation == 0)
            text += " (a run would go on without a picture)";
        report.problem(text);
        // After a failure no pixel format or Layout section is printed.
        return;
    }
    const FramebufferLayout& layout = probe.layout;
    // A device prints e.g. "writes X pixels", a file "writes frames of X, rows packed tight", with
    // X the name of the layout's format.
    report.line(std::string(probe.device ? "writes " : "writes frames of ") +
                pixelFormatName(layout.format) +
                (probe.device ? " pixels" : ", rows packed tight"));
    report.section("Layout");
    report.line(describeLayout(layout));
}

// Joined in the fixed order touch, keys, lid: a touch screen with a closed lid gives "touch
// screen, lid (closed now)".
std::string describeKinds(const DeviceKinds& kinds) {
    std::string text;
    auto add = [&text](const char* kind) {
        text += (text.empty() ? "" : ", ") + std::string(kind);
    };
    if (kinds.touch) add("touch screen");
    if (kinds.keys) add("keys");
    if (kinds.lid) add(kinds.lidClosed ? "lid (closed now)" : "lid");
    return text.empty() ? "nothing the player uses" : text;
}

void checkInput(Report& report, const Settings& settings) {
    report.section("Input");
    // Only the framebuffer display reads devices by default; other displays read them only when
    // the input setting is given.
    const bool readsDevices = settings.display == "framebuffer";
    if (!readsDevices && settings.input.empty()) {
        report.line("no input device is read with display = " + settings.display +
                    (settings.display == "window" ? ": the window gives the events"
                                                  : ": only the event socket drives it"));
        return;
    }
    // "none" turns input off even with the framebuffer display.
    if (settings.input == "none") {
        report.line("no input device is read (input = none): only the event socket drives it");
        return;
    }
    EvdevOptions options;
    setDeviceList(options, settings.input);
    TouchCalibration calibration;
    std::string error;
    // A bad calibration is recorded as a problem, but the devices are still listed.
    if (!settings.touchCalibration.empty() &&
        !parseTouchCalibration(settings.touchCalibration, calibration, error))
        report.problem("touch calibration: " + error);
    const std::vector<std::string> paths = inputPaths(options);
    // No devices is not a problem in itself; with used at 0 and denied at 0 the check ends with
    // the no-touch-screen line.
    if (paths.empty()) report.line("no device in " + options.directory);
    int used = 0, denied = 0;
    bool touch = false;
    for (const std::string& path : paths) {
        const InputProbe probe = probeInput(path, options.discover);
        std::string text = path;
        if (!probe.name.empty()) text += " " + quoted(probe.name);
        if (probe.used()) {
            ++used;
            // A recording counts as a touch source, so it keeps the no-touch-screen note from
            // appearing.
            touch = touch || probe.kinds.touch || probe.recording;
            text += probe.recording ? ": a recording of input events"
                                    : ": " + describeKinds(probe.kinds);
        } else {
            text += ": skipped: " + probe.skipped;
        }
        // Counted apart from used, so the fix is added to every denied line, used or not.
        if (probe.openError == EACCES) {
            ++denied;
            text += "; " + std::string(kInputFix);
        }
        report.line(text);
    }
    // A problem only when no device is usable and at least one was denied: with 3 paths, 1 used
    // and 2 denied, there are only the per-line fixes and no problem.
    if (used == 0 && denied > 0)
        report.problem("no input device can be read: permission denied; " + std::string(kInputFix));
    else if (!touch)
        report.line("no touch screen: touches come only from the event socket");
}

void checkSkin(Report& report, const Settings& settings) {
    report.section("Skin");
    const std::string dir = resolveSkinDir(settings.skin);
    struct stat info;
    // A skin path that is not a directory is only noted; nothing in this section is ever recorded
    // as a problem.
    const bool found = stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    report.line(settings.skin + ": " + dir + (found ? "" : " (not a directory)"));
    std::string builtin;
    int taken = 0;
    // Each sheet that does not decode is listed and counted; e.g. two failures give "taken from
    // the built-in skin: A, B".
    for (const char* file : kSheetFiles) {
        if (sheetDecodes(dir + "/" + file)) continue;
        builtin += (taken++ ? ", " : "") + std::string(file);
    }
    if (taken == kSheetCount)
        report.line("every sheet is taken from the built-in skin");
    else if (taken > 0)
        report.line("taken from the built-in skin: " + builtin);
    else
        report.line("all " + std::to_string(kSheetCount) + " sheets decode");
}

void checkDaemon(Report& report, const Settings& settings) {
    report.section("Daemon");
    // The setting is multiplied by 1000 to give milliseconds and capped at kDaemonTimeoutMs: 5
    // gives 5000, capped to 2000, while 1 gives 1000.
    DaemonLink link(false, std::min(settings.daemonTimeout * 1000, kDaemonTimeoutMs),
                    settings.daemonPath);
    std::string address, failure;
    // The probe fills address and failure; an empty address prints as "no address".
    const bool answers = Xmms2Control::probe(link, address, failure);
    const std::string where = address.empty() ? "no address" : address;
    if (answers) {
        report.line(where + ": answers our hello (protocol version " +
                    std::to_string(xmmsipc::kProtocolVersion) + ")");
        return;
    }
    const std::string text = where + ": does not answer: " + failure;
    // With wait_for_daemon set, a silent daemon is only a line, since a run would wait for it;
    // otherwise it is a problem.
    if (settings.waitForDaemon)
        report.line(text + " (a run waits for it: wait_for_daemon)");
    else
        report.problem(text);
}

}  // namespace

// E.g. rotation 90, scale 2 and an 800x480 screen give "the WxH picture, turned 90 degrees, scale
// 2, centred on the 800x480 screen", with W and H the Canvas size.
std::string describeLayout(const FramebufferLayout& layout) {
    std::string text =
        "the " + std::to_string(Canvas::WIDTH) + "x" + std::to_string(Canvas::HEIGHT) + " picture";
    text += layout.rotation ? ", turned " + std::to_string(layout.rotation) + " degrees"
                            : ", not turned";
    text += ", scale " + std::to_string(layout.scale) + ", centred on the " +
            std::to_string(layout.width) + "x" + std::to_string(layout.height) + " screen";
    return text;
}

// Every section runs whatever the earlier ones found, so one report lists all the problems, and
// the first repeated by finish comes from the earliest section.
int runSelfCheck(const SettingsResult& chosen, const std::string& settingsFile) {
    Report report;
    const Settings& settings = chosen.settings;
    checkSettings(report, chosen, settingsFile);
    checkFramebuffer(report, settings);
    checkInput(report, settings);
    checkSkin(report, settings);
    checkDaemon(report, settings);
    return report.finish();
}
