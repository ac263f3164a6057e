// Pictures in memory: clipped copies and PNG bytes in and out.
#include "skin/classic/image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display/pngimage.h"
#include "skin/skinfiles.h"

// Both corners shift together by the clipped margins. Copying 10 columns from sx = -3 to dx = 5
// gives left = 3. Source columns 0 to 6 then land at destination columns 8 to 14. Negative w or h
// leaves nothing to copy.
void copyRect(const Image& src, int sx, int sy, int w, int h, Image& dst, int dx, int dy) {
    // Clip against the source, then against the destination, moving both
    // corners together.
    const int left = std::max({0, -sx, -dx});
    const int top = std::max({0, -sy, -dy});
    const int right = std::min({w, src.width - sx, dst.width - dx});
    const int bottom = std::min({h, src.height - sy, dst.height - dy});
    // An empty clipped width returns at once; an empty clipped height just runs the row loop zero
    // times.
    if (left >= right) return;
    for (int y = top; y < bottom; y++)
        std::memcpy(dst.at(dx + left, dy + y), src.at(sx + left, sy + y), size_t(right - left) * 3);
}

namespace {

// libpng calls this for each piece of encoded output. Its io pointer is the std::string that
// encodePng passes to png_set_write_fn, so the whole file accumulates in that string.
void appendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

}  // namespace

std::string encodePng(const Image& image) {
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Writing to memory fails only when memory does; an empty result says so.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // No flush function is given, since the output is an in-memory string.
    png_set_write_fn(png, &bytes, appendToString, nullptr);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The rows go out straight from the image buffer, whose packed 3-byte RGB rows already match
    // the 8-bit RGB layout declared in the header, so no conversion is needed.
    for (int y = 0; y < image.height; y++)
        png_write_row(png, const_cast<png_bytep>(image.at(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

ImageResult decodePng(std::string_view bytes) {
    ImageResult result;
    // fmemopen wraps the bytes as a read-only stream, because PngImage decodes from a FILE*. Empty
    // input is refused before opening a stream.
    FILE* stream =
        bytes.empty() ? nullptr : fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (stream == nullptr) {
        result.error = "empty PNG";
        return result;
    }
    PngImage png;
    if (png.init(stream) != 0) {
        result.error = "damaged PNG header";
    } else if (png.getWidth() > kMaxSheetSide || png.getHeight() > kMaxSheetSide) {
        result.error = "PNG of " + std::to_string(png.getWidth()) + " x " +
                       std::to_string(png.getHeight()) + " pixels is too large";
    } else if (const unsigned char* pixels = png.getImage(); pixels && png.getChannels() == 3) {
        Image& image = result.image;
        image = Image(static_cast<int>(png.getWidth()), static_cast<int>(png.getHeight()));
        for (int y = 0; y < image.height; y++)
            std::memcpy(image.at(0, y), pixels + size_t(y) * png.getRowBytes(),
                        size_t(image.width) * 3);
    } else {
        result.error = "damaged PNG pixel data";
    }
    // On every path past the fmemopen check, both the decoder and the stream are released before
    // returning.
    png.freeResources();
    std::fclose(stream);
    return result;
}
