// Framebuffer devices and files: options, format detection, opening; see
// fbdevice.h.
#include "display/fbdevice.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// The colour fields of each format as the device describes them:
// {offset, length} of red, green and blue.
const struct {
    // The table is searched in order and the first match wins. Rows with the same fields, such as
    // Rgb888 and Xrgb8888, are told apart only by bytesPerPixel() equalling the device's byte
    // count.
    PixelFormat format;
    unsigned red[2], green[2], blue[2];
} DEVICE_FORMATS[] = {
    {PixelFormat::Packed18, {12, 6}, {6, 6}, {0, 6}},
    {PixelFormat::Rgb565, {11, 5}, {5, 6}, {0, 5}},
    {PixelFormat::Bgr565, {0, 5}, {5, 6}, {11, 5}},
    {PixelFormat::Rgb888, {16, 8}, {8, 8}, {0, 8}},
    {PixelFormat::Bgr888, {0, 8}, {8, 8}, {16, 8}},
    {PixelFormat::Xrgb8888, {16, 8}, {8, 8}, {0, 8}},
    {PixelFormat::Xbgr8888, {0, 8}, {8, 8}, {16, 8}},
};

// A field matches only when offset, length and bit order are all equal; msb_right set means the
// field's bits run the other way.
bool same(const fb_bitfield& field, const unsigned expected[2]) {
    return field.offset == expected[0] && field.length == expected[1] && field.msb_right == 0;
}

// One line used in errors and in the probe's pixels text, such as "16 bits per pixel, red 11/5,
// green 5/6, blue 0/5". Grey scale, planar types and palette visuals are noted because they rule
// out conversion.
std::string describe(const fb_var_screeninfo& var, const fb_fix_screeninfo& fix) {
    auto field = [](const char* name, const fb_bitfield& f) {
        return std::string(", ") + name + " " + std::to_string(f.offset) + "/" +
               std::to_string(f.length);
    };
    std::string text = std::to_string(var.bits_per_pixel) + " bits per pixel" +
                       field("red", var.red) + field("green", var.green) + field("blue", var.blue);
    if (var.grayscale) text += ", grey scale";
    if (fix.type != FB_TYPE_PACKED_PIXELS)
        text += ", planes (type " + std::to_string(fix.type) + ")";
    if (fix.visual != FB_VISUAL_TRUECOLOR && fix.visual != FB_VISUAL_DIRECTCOLOR)
        text += ", palette (visual " + std::to_string(fix.visual) + ")";
    return text;
}

bool parseFormat(const std::string& name, PixelFormat& format, std::string& error) {
    if (parsePixelFormat(name, format)) return true;
    error = "\"" + name + "\" is not a pixel format (" + pixelFormatNames() + ")";
    return false;
}

}  // namespace

bool deviceLayout(const fb_var_screeninfo& var, const fb_fix_screeninfo& fix,
                  const FramebufferOptions& options, FramebufferLayout& layout,
                  std::string& error) {
    // Rounds bits up to whole bytes: 16 gives 2, 18 gives 3, 32 gives 4.
    const int bytes = int(var.bits_per_pixel + 7) / 8;
    bool known = false;
    // Only packed true or direct colour without grey scale is usable. Anything else fails both the
    // table match and a format given by name.
    const bool colour = fix.type == FB_TYPE_PACKED_PIXELS && !var.grayscale &&
                        (fix.visual == FB_VISUAL_TRUECOLOR || fix.visual == FB_VISUAL_DIRECTCOLOR);
    for (const auto& f : DEVICE_FORMATS) {
        if (colour && bytesPerPixel(f.format) == bytes && same(var.red, f.red) &&
            same(var.green, f.green) && same(var.blue, f.blue)) {
            layout.format = f.format;
            known = true;
            break;
        }
    }
    // A named format replaces the detected one, but its pixel size must still equal the device's.
    // So only the colour order can be overridden.
    if (!options.format.empty()) {
        if (!parseFormat(options.format, layout.format, error)) return false;
        if (!colour || bytesPerPixel(layout.format) != bytes) {
            error = std::string("the device's pixels (") + describe(var, fix) + ") are not " +
                    pixelFormatName(layout.format);
            return false;
        }
        known = true;
    }
    if (!known) {
        error = "unsupported pixel format: " + describe(var, fix) +
                " (supported: " + pixelFormatNames() + ")";
        return false;
    }
    layout.width = int(var.xres);
    layout.height = int(var.yres);
    // A line_length of 0 falls back to the virtual width: 480 virtual pixels of 2 bytes give a
    // stride of 960.
    layout.stride = fix.line_length ? int(fix.line_length) : int(var.xres_virtual) * bytes;
    // The visible screen starts at the panning position. For example, yoffset 320 with a stride of
    // 480 gives byte 153600.
    layout.offset = long(var.yoffset) * layout.stride + long(var.xoffset) * bytes;
    layout.rotation = options.rotation;
    // fitFrame() refuses screens under the smallest size, chooses the frame's shape, scale and
    // rows, and runs problem() over the whole layout.
    return fitFrame(layout, options.scale, error);
}

namespace {

// Opens options.path and finds its layout: the descriptor, or -1 with
// probe.error set (and nothing left open).
int openProbed(const FramebufferOptions& options, FramebufferProbe& probe) {
    const std::string where = "framebuffer " + options.path + ": ";
    struct stat info;
    int fd = -1;
    // A path stat() cannot find skips open() and reports stat's errno. Devices open read-write for
    // mmap, plain files write-only for pwrite. Without O_CREAT, a plain file must already exist.
    if (stat(options.path.c_str(), &info) == 0) {
        probe.device = S_ISCHR(info.st_mode);
        fd = open(options.path.c_str(), (probe.device ? O_RDWR : O_WRONLY) | O_CLOEXEC);
    }
    if (fd < 0) {
        // Kept so the self-check can tell a permission failure (EACCES) from others.
        probe.openError = errno;
        probe.error = where + "cannot open: " + std::strerror(errno);
        return -1;
    }

    // Every failure after a successful open goes through here, so the descriptor is closed before
    // -1 is returned.
    auto fail = [&](const std::string& why) {
        probe.error = where + why;
        close(fd);
        return -1;
    };
    FramebufferLayout& layout = probe.layout;
    std::string problem;
    if (probe.device) {
        fb_var_screeninfo var;
        fb_fix_screeninfo fix;
        // Either query failing means the character device is not a framebuffer.
        if (ioctl(fd, FBIOGET_VSCREENINFO, &var) != 0 || ioctl(fd, FBIOGET_FSCREENINFO, &fix) != 0)
            return fail(std::string("not a framebuffer device: ") + std::strerror(errno));
        // fix.id need not end in a NUL, so its length is bounded by the array's size.
        probe.name.assign(fix.id, strnlen(fix.id, sizeof fix.id));
        probe.pixels =
            std::to_string(var.xres) + "x" + std::to_string(var.yres) + ", " + describe(var, fix);
        // On success the descriptor stays open for the caller.
        if (!deviceLayout(var, fix, options, layout, problem)) return fail(problem);
        return fd;
    }
    // A file holds a screen of the size asked for, rows tight; by default
    // just the turned frame.
    if (!options.format.empty() && !parseFormat(options.format, layout.format, problem))
        return fail(problem);
    layout.rotation = options.rotation;
    // Rotation is set first because placedWidth() and placedHeight() depend on it. They use the
    // default frame shape at scale 1, so the default file screen is exactly the turned frame.
    layout.width = options.width > 0 ? options.width : layout.placedWidth();
    layout.height = options.height > 0 ? options.height : layout.placedHeight();
    // Rows tight: the stride is exactly width times pixel size.
    layout.stride = layout.width * bytesPerPixel(layout.format);
    if (!fitFrame(layout, options.scale, problem)) return fail(problem);
    return fd;
}

}  // namespace

FramebufferProbe probeFramebuffer(const FramebufferOptions& options) {
    FramebufferProbe probe;
    const int fd = openProbed(options, probe);
    // Only the probe's fields are kept; nothing stays open.
    if (fd >= 0) close(fd);
    return probe;
}

std::unique_ptr<FramebufferOutput> openFramebufferOutput(const FramebufferOptions& options,
                                                         std::string& error) {
    FramebufferProbe probe;
    const int fd = openProbed(options, probe);
    if (fd < 0) {
        error = probe.error;
        return nullptr;
    }
    // Devices ask for Map and plain files for Write. The output owns the descriptor from here.
    return std::make_unique<FramebufferOutput>(
        fd, probe.layout, probe.device ? FramebufferOutput::Map : FramebufferOutput::Write);
}
