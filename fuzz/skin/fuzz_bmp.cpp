// libFuzzer target for the BMP reader: classic skin sheets come from archives
// anyone may have made, so headers, palettes, RLE streams and pixel data
// must be refused or read without reading outside the input.
#include <cstdint>
#include <string_view>

#include "skin/classic/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ImageResult read = decodeBmp(std::string_view(reinterpret_cast<const char*>(data), size));
    // A decoded picture must be as large as it says.
    if (read.error.empty() &&
        read.image.rgb.size() != size_t(read.image.width) * read.image.height * 3)
        __builtin_trap();
    return 0;
}
