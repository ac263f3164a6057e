// An 8-bit RGB picture in memory: the form a classic skin's sheets take
// between decoding them and writing our skin's PNG sheets.
//
//   ImageResult read = decodePng(bytes);   // read.error is empty on success
//   Image sheet(240, 116);                 // black
//   copyRect(read.image, 0, 0, 10, 10, sheet, 5, 5);
//   std::string png = encodePng(sheet);
//
// Plain values; no function here keeps state, so any thread may use them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // rows top to bottom, 3 bytes per pixel

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgb(size_t(w) * h * 3) {}
    unsigned char* at(int x, int y) { return &rgb[(size_t(y) * width + x) * 3]; }
    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// A decoded picture, or the reason it could not be decoded.
struct ImageResult {
    Image image;
    std::string error;  // empty on success
};

// Copies the w x h rectangle at (sx, sy) of `src` to (dx, dy) of `dst`; the
// parts outside either picture are left out, as a blitter clips.
void copyRect(const Image& src, int sx, int sy, int w, int h, Image& dst, int dx, int dy);

// PNG file bytes: 8-bit RGB without gamma or any other ancillary chunk (the
// skin loader would gamma-correct colours a gAMA chunk describes).
std::string encodePng(const Image& image);

// Decodes PNG file bytes of any colour type to 8-bit RGB (alpha dropped).
// Pictures wider or taller than kMaxSheetSide are refused undecoded.
ImageResult decodePng(std::string_view bytes);
