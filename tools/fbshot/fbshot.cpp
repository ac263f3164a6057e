// fbshot: turns a saved framebuffer frame into a PNG, so that people and
// tests can see what the program showed.
//
//   fbshot [--format NAME] [--rotate DEGREES] [--size WxH] FRAMEBUFFER_FILE OUT.png
//
// The input is by default the canvas's own format: 240 x 320 packed 18-bit
// pixels, 3 bytes each, rows top to bottom. --format names another one
// (rgb565, xrgb8888, ...; see display/pixelformat.h), as the program writes
// with BRELKO_FB_FORMAT; --rotate 90, 180 or 270 reads a frame written turned
// by that much (BRELKO_FB_ROTATE), whose rows are then 320 pixels long. The
// picture is the upright 240 x 320 frame, or with --size the whole screen of
// a file written with BRELKO_FB_SIZE, as it stands (the frame placed on it
// turned, scaled and centred; --rotate then changes nothing). A longer file (a device with
// more memory than one frame) is fine: only the first frame is read. Exit
// status 0 on success, 1 on a bad input or output file, 2 on wrong usage.
#include <errno.h>
#include <png.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "display/fboutput.h"
#include "display/pixelformat.h"

namespace {

int width = 240;
int height = 320;
const char* const USAGE =
    "usage: fbshot [--format NAME] [--rotate 0|90|180|270] [--size WxH] FRAMEBUFFER_FILE "
    "OUT.png\n";

// "WxH" with both from 1 to 16384.
bool parseSize(const std::string& text, int& w, int& h) {
    unsigned long a = 0, b = 0;
    char by = 0, end = 0;
    if (sscanf(text.c_str(), "%lu%c%lu%c", &a, &by, &b, &end) != 3 || by != 'x' || a < 1 || b < 1 ||
        a > 16384 || b > 16384)
        return false;
    w = int(a);
    h = int(b);
    return true;
}

// Reads one frame of `frameBytes`; prints the reason and returns false when it cannot.
bool readFrame(const char* path, size_t frameBytes, std::vector<unsigned char>& frame) {
    FILE* in = fopen(path, "rb");
    if (!in) {
        fprintf(stderr, "fbshot: cannot open %s: %s\n", path, strerror(errno));
        return false;
    }
    frame.resize(frameBytes);
    size_t got = fread(frame.data(), 1, frameBytes, in);
    bool failed = ferror(in);
    fclose(in);
    if (failed) {
        fprintf(stderr, "fbshot: cannot read %s\n", path);
        return false;
    }
    if (got < frameBytes) {
        fprintf(stderr, "fbshot: %s holds %zu bytes, a %d x %d frame needs %zu\n", path, got, width,
                height, frameBytes);
        return false;
    }
    return true;
}

// The upright frame as 8-bit red, green, blue.
std::vector<unsigned char> uprightColours(const std::vector<unsigned char>& frame,
                                          PixelFormat format, int rotation) {
    const int bpp = bytesPerPixel(format);
    const int rowPixels = rotation % 180 ? height : width;
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int fileX, fileY;
            turnPoint(rotation, x, y, fileX, fileY);
            decodePixel(format, &frame[(size_t(fileY) * rowPixels + fileX) * bpp],
                        &rgb[(size_t(y) * width + x) * 3]);
        }
    return rgb;
}

bool writePng(const char* path, const std::vector<unsigned char>& rgb) {
    FILE* out = fopen(path, "wb");
    if (!out) {
        fprintf(stderr, "fbshot: cannot create %s: %s\n", path, strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(out);
        fprintf(stderr, "fbshot: cannot write %s\n", path);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rgb.data() + size_t(y) * width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (fclose(out) != 0) {
        fprintf(stderr, "fbshot: cannot write %s: %s\n", path, strerror(errno));
        return false;
    }
    return true;
}

int usage() {
    fputs(USAGE, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    PixelFormat format = PixelFormat::Packed18;
    int rotation = 0;
    bool sized = false;
    int next = 1;
    for (; next + 1 < argc && argv[next][0] == '-'; next += 2) {
        const std::string option = argv[next], value = argv[next + 1];
        if (option == "--format") {
            if (!parsePixelFormat(value, format)) {
                fprintf(stderr, "fbshot: unknown format %s (%s)\n", value.c_str(),
                        pixelFormatNames().c_str());
                return usage();
            }
        } else if (option == "--size" && parseSize(value, width, height)) {
            sized = true;
        } else if (option == "--rotate" &&
                   (value == "0" || value == "90" || value == "180" || value == "270")) {
            rotation = std::stoi(value);
        } else {
            return usage();
        }
    }
    if (argc - next != 2) return usage();
    // A whole screen is shown as it stands.
    if (sized) rotation = 0;
    std::vector<unsigned char> frame;
    if (!readFrame(argv[next], size_t(width) * height * bytesPerPixel(format), frame) ||
        !writePng(argv[next + 1], uprightColours(frame, format, rotation)))
        return 1;
    return 0;
}
