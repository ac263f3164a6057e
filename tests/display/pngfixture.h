// Test helpers: a private temporary directory, and small PNG files written
// with libpng from a description, so that every fixture is made by the tests.
#ifndef TESTS_DISPLAY_PNGFIXTURE_H
#define TESTS_DISPLAY_PNGFIXTURE_H

#include <png.h>
#include <stdlib.h>

#include <string>
#include <vector>

class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string file(const std::string& name) const { return path + "/" + name; }
    // Writes raw bytes to a file of the directory and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;

    std::string path;
};

// A PNG to write. `rows` holds the image data exactly as stored in the file
// (packed samples below 8 bits, big-endian 16-bit samples), top row first.
struct PngPicture {
    unsigned width = 1;
    unsigned height = 1;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;
    std::vector<std::vector<unsigned char>> rows;
    std::vector<png_color> palette;
    std::vector<unsigned char> trns;  // palette transparency entries
    double gamma = 0;                 // 0: no gAMA chunk
    bool interlaced = false;
    bool hasBackground = false;
    png_color_16 background = {};
};

// Writes `picture` to `path`; returns false when libpng refused it.
bool writePng(const std::string& path, const PngPicture& picture);

// Overwrites the start of the compressed data in the file's first IDAT chunk,
// so the header still reads but decoding fails. False if there is no IDAT.
bool corruptImageData(const std::string& path);

#endif
