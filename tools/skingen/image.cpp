// Drawing helpers and the PNG writer of skingen (see image.h).
#include "tools/skingen/image.h"

#include <png.h>

#include <cmath>
#include <cstdio>

namespace skingen {

// Each channel is rounded to the nearest integer: with channels 54 and 30 and t = 0.5, 54 + (30 -
// 54) * 0.5 gives 42.
Rgb mix(Rgb a, Rgb b, double t) {
    auto channel = [t](uint8_t from, uint8_t to) {
        return static_cast<uint8_t>(std::lround(from + (to - from) * t));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

Image::Image(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 3) {
    // The buffer starts zeroed; this paints every pixel with `fill`, going through the clipping
    // `set`.
    this->fill({0, 0, width, height}, fill);
}

void Image::set(int x, int y, Rgb c) {
    // Points outside the picture are dropped silently, so rectangles may run over an edge.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

Rgb Image::get(int x, int y) const {
    // No range check here, so (x, y) must lie inside the picture.
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 3];
    return {p[0], p[1], p[2]};
}

void Image::fill(Rect r, Rgb c) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) set(x, y, c);
}

void Image::verticalGradient(Rect r, Rgb top, Rgb bottom) {
    for (int i = 0; i < r.h; ++i)
        fill({r.x, r.y + i, r.w, 1}, mix(top, bottom, r.h > 1 ? double(i) / (r.h - 1) : 0.0));
}

void Image::bevel(Rect r, Rgb light, Rgb dark) {
    // The dark edges are drawn last, so the bottom left and top right corner pixels end up dark.
    fill({r.x, r.y, r.w, 1}, light);
    fill({r.x, r.y, 1, r.h}, light);
    fill({r.x, r.y + r.h - 1, r.w, 1}, dark);
    fill({r.x + r.w - 1, r.y, 1, r.h}, dark);
}

void Image::copy(const Image& src, Rect from, int x, int y) {
    for (int j = 0; j < from.h; ++j)
        for (int i = 0; i < from.w; ++i) set(x + i, y + j, src.get(from.x + i, from.y + j));
}

bool Image::writePng(const std::string& path) const {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng jumps back here on any later write error, and the struct and the file are then
    // released.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width_, height_, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    for (int y = 0; y < height_; ++y)
        png_write_row(png, &pixels_[static_cast<size_t>(y) * width_ * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace skingen
