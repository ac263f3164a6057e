// fbshot: turns a saved framebuffer frame into a PNG, so that people and
// tests can see what the program showed.
//
//   fbshot FRAMEBUFFER_FILE OUT.png
//
// The input is the canvas's own format: 240 x 320 packed 18-bit pixels,
// 3 bytes each, rows top to bottom. A longer file (a device with more memory
// than one frame) is fine: only the first frame is read. Exit status 0 on
// success, 1 on a bad input or output file, 2 on wrong usage.
#include <errno.h>
#include <png.h>
#include <stdio.h>
#include <string.h>

#include <vector>

namespace {

const int width = 240;
const int height = 320;
const size_t frameBytes = size_t(width) * height * 3;

// Stretches a 6-bit component over 0..255, so that 63 becomes 255.
unsigned char expand(unsigned int six) {
    return static_cast<unsigned char>((six << 2) | (six >> 4));
}

// Reads one frame; prints the reason and returns false when it cannot.
bool readFrame(const char* path, std::vector<unsigned char>& frame) {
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

bool writePng(const char* path, const std::vector<unsigned char>& frame) {
    std::vector<unsigned char> rgb(frameBytes);
    for (size_t i = 0; i < frameBytes; i += 3) {
        unsigned int pixel = frame[i] | frame[i + 1] << 8 | (frame[i + 2] & 0x03) << 16;
        rgb[i] = expand(pixel >> 12);
        rgb[i + 1] = expand((pixel >> 6) & 0x3F);
        rgb[i + 2] = expand(pixel & 0x3F);
    }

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: fbshot FRAMEBUFFER_FILE OUT.png\n");
        return 2;
    }
    std::vector<unsigned char> frame;
    if (!readFrame(argv[1], frame) || !writePng(argv[2], frame)) return 1;
    return 0;
}
