// Framebuffer devices described by their screen information (format
// detection, refusals, geometry, scale), opening devices and files, and the
// environment's options.
#include "display/fbdevice.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/display/pngfixture.h"

namespace {

// Bits per pixel, and an {offset, length} pair for each colour field.
struct Fields {
    unsigned bits;
    unsigned red[2], green[2], blue[2];
};

// Describes a truecolour packed-pixel screen of 240 x 320 with a virtual height of 640, i.e. two
// pages. Its line length is 240 times the bits rounded up to whole bytes: 18 bits gives 3 bytes,
// so 720.
void describeDevice(const Fields& f, fb_var_screeninfo& var, fb_fix_screeninfo& fix) {
    var = {};
    fix = {};
    var.xres = var.xres_virtual = 240;
    var.yres = 320;
    var.yres_virtual = 640;
    var.bits_per_pixel = f.bits;
    var.red = {f.red[0], f.red[1], 0};
    var.green = {f.green[0], f.green[1], 0};
    var.blue = {f.blue[0], f.blue[1], 0};
    fix.type = FB_TYPE_PACKED_PIXELS;
    fix.visual = FB_VISUAL_TRUECOLOR;
    fix.line_length = 240 * ((f.bits + 7) / 8);
}

// Every refusal of a device's format ends with this list.
const char* const SUPPORTED =
    " (supported: packed18, rgb565, bgr565, rgb888, bgr888, xrgb8888, xbgr8888)";

// The format follows the field layout, not the bit count alone. 18- and 24-bit pixels with 6-bit
// fields are both packed18. Red at offset 11 gives rgb565 and red at 0 gives bgr565. A 5-5-5
// layout, 6-bit fields in 32 bits, and red and green swapped are all refused.
TEST(DeviceLayout, FormatComesFromTheColourFields) {
    const struct {
        Fields fields;
        const char* format;  // the one chosen, or the error
    } cases[] = {
        {{24, {12, 6}, {6, 6}, {0, 6}}, "packed18"},
        {{18, {12, 6}, {6, 6}, {0, 6}}, "packed18"},
        {{16, {11, 5}, {5, 6}, {0, 5}}, "rgb565"},
        {{16, {0, 5}, {5, 6}, {11, 5}}, "bgr565"},
        {{24, {16, 8}, {8, 8}, {0, 8}}, "rgb888"},
        {{24, {0, 8}, {8, 8}, {16, 8}}, "bgr888"},
        {{32, {16, 8}, {8, 8}, {0, 8}}, "xrgb8888"},
        {{32, {0, 8}, {8, 8}, {16, 8}}, "xbgr8888"},
        {{16, {10, 5}, {5, 5}, {0, 5}},
         "unsupported pixel format: 16 bits per pixel, red 10/5, green 5/5, blue 0/5"},
        {{32, {12, 6}, {6, 6}, {0, 6}},
         "unsupported pixel format: 32 bits per pixel, red 12/6, green 6/6, blue 0/6"},
        {{24, {8, 8}, {16, 8}, {0, 8}},
         "unsupported pixel format: 24 bits per pixel, red 8/8, green 16/8, blue 0/8"},
    };
    for (const auto& c : cases) {
        fb_var_screeninfo var;
        fb_fix_screeninfo fix;
        describeDevice(c.fields, var, fix);
        FramebufferLayout layout;
        std::string error;
        // A single comparison covers both outcomes. If a case expecting a name is refused, or a
        // case expecting a refusal is accepted, the strings differ.
        const bool known = deviceLayout(var, fix, FramebufferOptions(), layout, error);
        EXPECT_EQ(known ? pixelFormatName(layout.format) : error,
                  known ? std::string(c.format) : c.format + std::string(SUPPORTED));
    }
}

// Each change is applied to an otherwise accepted rgb565 device. The error repeats the fields and
// then adds the reason. A reversed bit order adds no reason but is still refused.
TEST(DeviceLayout, PalettesGreyScaleAndPlanesAreRefused) {
    const Fields rgb565 = {16, {11, 5}, {5, 6}, {0, 5}};
    const struct {
        const char* name;
        void (*change)(fb_var_screeninfo&, fb_fix_screeninfo&);
        const char* found;
    } cases[] = {
        {"palette",
         [](fb_var_screeninfo&, fb_fix_screeninfo& fix) { fix.visual = FB_VISUAL_PSEUDOCOLOR; },
         ", palette (visual 3)"},
        {"grey", [](fb_var_screeninfo& var, fb_fix_screeninfo&) { var.grayscale = 1; },
         ", grey scale"},
        {"planes", [](fb_var_screeninfo&, fb_fix_screeninfo& fix) { fix.type = FB_TYPE_PLANES; },
         ", planes (type 1)"},
        {"reversed bits", [](fb_var_screeninfo& var, fb_fix_screeninfo&) { var.red.msb_right = 1; },
         ""},
    };
    for (const auto& c : cases) {
        fb_var_screeninfo var;
        fb_fix_screeninfo fix;
        describeDevice(rgb565, var, fix);
        c.change(var, fix);
        FramebufferLayout layout;
        std::string error;
        EXPECT_FALSE(deviceLayout(var, fix, FramebufferOptions(), layout, error)) << c.name;
        EXPECT_EQ(error,
                  "unsupported pixel format: 16 bits per pixel, red 11/5, green 5/6, blue "
                  "0/5" +
                      std::string(c.found) + SUPPORTED);
    }
}

// A named format replaces the colour order the fields give: bgr565 wins over rgb565 fields, and
// all-zero fields are accepted as rgb565. It must still match the pixel size, so a 32-bit device
// is refused for rgb565. An unknown name is refused with the list of formats.
TEST(DeviceLayout, NamedFormatOverridesTheColourOrderOfPixelsOfItsSize) {
    const struct {
        Fields fields;
        const char* named;
        const char* outcome;
    } cases[] = {
        {{16, {11, 5}, {5, 6}, {0, 5}}, "bgr565", "bgr565"},
        {{16, {0, 0}, {0, 0}, {0, 0}}, "rgb565", "rgb565"},
        {{32, {16, 8}, {8, 8}, {0, 8}},
         "rgb565",
         "the device's pixels (32 bits per pixel, red 16/8, green 8/8, blue 0/8) are not rgb565"},
        {{16, {11, 5}, {5, 6}, {0, 5}},
         "rgb555",
         "\"rgb555\" is not a pixel format (packed18, rgb565, bgr565, rgb888, bgr888, xrgb8888, "
         "xbgr8888)"},
    };
    for (const auto& c : cases) {
        fb_var_screeninfo var;
        fb_fix_screeninfo fix;
        describeDevice(c.fields, var, fix);
        FramebufferOptions options;
        options.format = c.named;
        FramebufferLayout layout;
        std::string error;
        const bool ok = deviceLayout(var, fix, options, layout, error);
        EXPECT_EQ(ok ? pixelFormatName(layout.format) : error, c.outcome);
    }
}

// Stride is the line length, or width times bytes per pixel when the line length is 0 (480 * 2 =
// 960). Offset is yoffset * stride + xoffset * bytes, so 2 * 960 + 8 * 2 = 1936, and 320 * 512 for
// the second page. A larger scale than fits falls back (4 asked on 480 x 800 gives 1). Turned
// screens of 320 x 240 are accepted, and a 128 x 160 screen is refused.
TEST(DeviceLayout, GeometryStrideOffsetAndTheLargestScaleThatFits) {
    const struct {
        unsigned xres, yres, lineLength, xoffset, yoffset;
        int rotation, scale;
        int stride, scaleUsed;
        long offset;
        const char* error;
    } cases[] = {
        {240, 320, 480, 0, 0, 0, 1, 480, 1, 0, ""},
        {240, 320, 512, 0, 320, 0, 1, 512, 1, 320 * 512, ""},  // padded rows, second page
        {480, 800, 960, 0, 0, 0, 4, 960, 1, 0, ""},            // the classic frame fits 275 once
        {480, 800, 0, 8, 2, 0, 1, 480 * 2, 1, 2 * 960 + 8 * 2, ""},  // no line length given
        {320, 240, 640, 0, 0, 90, 1, 640, 1, 0, ""},
        {320, 240, 640, 0, 0, 270, 3, 640, 1, 0, ""},
        {320, 240, 640, 0, 0, 0, 1, 640, 1, 0, ""},  // upright: the classic frame
        {128, 160, 256, 0, 0, 0, 2, 0, 0, 0,
         "the 128 x 160 screen is smaller than the smallest supported, 240 x 240"},
    };
    for (const auto& c : cases) {
        fb_var_screeninfo var;
        fb_fix_screeninfo fix;
        describeDevice({16, {11, 5}, {5, 6}, {0, 5}}, var, fix);
        var.xres = var.xres_virtual = c.xres;
        var.yres = c.yres;
        var.xoffset = c.xoffset;
        var.yoffset = c.yoffset;
        fix.line_length = c.lineLength;
        FramebufferOptions options;
        options.rotation = c.rotation;
        options.scale = c.scale;
        FramebufferLayout layout;
        std::string error;
        const bool ok = deviceLayout(var, fix, options, layout, error);
        SCOPED_TRACE(std::to_string(c.xres) + "x" + std::to_string(c.yres));
        // Checked before the refused case is skipped, so an accepted case must leave the error
        // empty.
        EXPECT_EQ(error, c.error);
        if (!ok) continue;
        // Width and height are the screen's resolution as given, even for turned cases.
        EXPECT_EQ(layout.width, int(c.xres));
        EXPECT_EQ(layout.height, int(c.yres));
        EXPECT_EQ(layout.stride, c.stride);
        EXPECT_EQ(layout.offset, c.offset);
        EXPECT_EQ(layout.rotation, c.rotation);
        EXPECT_EQ(layout.scale, c.scaleUsed);
    }
}

// The self-check's probe finds what opening finds.
TEST(OpenFramebufferOutput, PlainFilesHoldTightFramesAndOtherPathsAreRefused) {
    // The file starts empty. A file's layout comes from the format and rotation alone. packed18 is
    // 240 pixels of 3 bytes, a stride of 720. A turn of 90 makes rgb565 320 x 240 with a stride of
    // 640. xbgr8888 is 240 * 4 = 960.
    TempDir dir;
    const std::string file = dir.write("fb", "");
    const struct {
        std::string path, format;
        int rotation;
        const char* layout;  // "FORMAT WIDTHxHEIGHT STRIDE", or the error
    } cases[] = {
        {file, "", 0, "packed18 240x320 720"},
        {file, "rgb565", 90, "rgb565 320x240 640"},
        {file, "xbgr8888", 180, "xbgr8888 240x320 960"},
        {file, "yuv", 0,
         "framebuffer FILE: \"yuv\" is not a pixel format (packed18, rgb565, "
         "bgr565, rgb888, bgr888, xrgb8888, xbgr8888)"},
        {file, "", 30, "framebuffer FILE: rotation 30 is not 0, 90, 180 or 270"},
        {dir.file("missing"), "", 0, "framebuffer MISSING: cannot open: No such file or directory"},
        {"/dev/null", "", 0,
         "framebuffer /dev/null: not a framebuffer device: Inappropriate "
         "ioctl for device"},
    };
    for (const auto& c : cases) {
        FramebufferOptions options;
        options.path = c.path;
        options.format = c.format;
        options.rotation = c.rotation;
        options.scale = 3;  // means nothing to a file
        std::string error;
        std::unique_ptr<FramebufferOutput> out = openFramebufferOutput(options, error);
        std::string outcome = error;
        if (out) {
            const FramebufferLayout& l = out->layout();
            outcome = std::string(pixelFormatName(l.format)) + " " + std::to_string(l.width) + "x" +
                      std::to_string(l.height) + " " + std::to_string(l.stride);
            EXPECT_EQ(l.scale, 1);
            EXPECT_EQ(out->access(), FramebufferOutput::Write);
        }
        // The probe must agree with opening. It reports the same error, marks as a device only
        // /dev/null (which opens but refuses the query), and gives ENOENT only for the missing
        // path.
        const FramebufferProbe probe = probeFramebuffer(options);
        EXPECT_EQ(probe.error, error);
        EXPECT_EQ(probe.device, c.path == "/dev/null");
        EXPECT_EQ(probe.openError, c.path == dir.file("missing") ? ENOENT : 0);
        if (out) {
            EXPECT_EQ(probe.layout.format, out->layout().format);
            EXPECT_EQ(probe.layout.stride, out->layout().stride);
            EXPECT_EQ(probe.layout.rotation, out->layout().rotation);
        }
        // FILE and MISSING stand for the temporary paths, which are known only at run time. They
        // are put into the expected text before the comparison.
        std::string expected = c.layout;
        for (auto [name, path] :
             {std::pair<std::string, std::string>{"FILE", file}, {"MISSING", dir.file("missing")}})
            if (expected.find(name) != std::string::npos)
                expected.replace(expected.find(name), name.size(), path);
        EXPECT_EQ(outcome, expected);
    }
}

}  // namespace
