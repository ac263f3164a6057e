// A small RGB picture with the few drawing helpers the skin art needs, and
// a deterministic PNG writer.
//
//   skingen::Image img(40, 20, {0, 0, 0});
//   img.fill({2, 2, 10, 5}, {255, 0, 0});
//   img.writePng("out.png");   // false when the file cannot be written
//
// Drawing clips to the picture, so helpers may be handed rectangles that run
// over an edge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skingen {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Rect {
    int x, y, w, h;
};

// Linear mix of two colours: t = 0 gives a, t = 1 gives b.
Rgb mix(Rgb a, Rgb b, double t);

class Image {
public:
    Image(int width, int height, Rgb fill);

    int width() const { return width_; }
    int height() const { return height_; }

    void set(int x, int y, Rgb c);
    Rgb get(int x, int y) const;

    void fill(Rect r, Rgb c);
    // Colour running from `top` on the first row to `bottom` on the last.
    void verticalGradient(Rect r, Rgb top, Rgb bottom);
    // One-pixel frame: `light` on the top and left edges, `dark` on the
    // bottom and right edges (swap them for a sunken look).
    void bevel(Rect r, Rgb light, Rgb dark);
    // Copies `from` of `src` with its top left corner at (x, y).
    void copy(const Image& src, Rect from, int x, int y);

    // 8-bit RGB, no ancillary chunks (no gamma, no time stamp), fixed
    // compression settings: the same picture always gives the same bytes.
    bool writePng(const std::string& path) const;

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;  // rows top to bottom, 3 bytes per pixel
};

}  // namespace skingen
