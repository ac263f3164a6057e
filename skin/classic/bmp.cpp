// BMP reading: header checks and palette pictures (plain and RLE) here,
// direct-colour pixels via stb_image.
#include "skin/classic/bmp.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "skin/skinfiles.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

uint32_t u16(std::string_view b, size_t at) {
    return uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t u32(std::string_view b, size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

struct Header {
    int64_t width = 0;
    int64_t height = 0;  // negative: rows top to bottom
    uint32_t bpp = 0;
    uint32_t compression = kRgb;
    uint32_t headerSize = 0;
    uint32_t pixelOffset = 0;
    uint32_t colorsUsed = 0;
    uint32_t paletteEntrySize = 4;
};

// Reads and checks the headers; the reason on failure.
std::string readHeader(std::string_view b, Header& h) {
    if (b.size() < 18 || b[0] != 'B' || b[1] != 'M') return "not a BMP file";
    h.pixelOffset = u32(b, 10);
    h.headerSize = u32(b, 14);
    const bool os2 = h.headerSize == 12;
    if (!os2 && h.headerSize != 40 && h.headerSize != 56 && h.headerSize != 108 &&
        h.headerSize != 124)
        return "unsupported BMP header of " + std::to_string(h.headerSize) + " bytes";
    if (b.size() < 14 + h.headerSize) return "truncated BMP header";
    uint32_t planes;
    if (os2) {
        h.width = u16(b, 18);
        h.height = u16(b, 20);
        planes = u16(b, 22);
        h.bpp = u16(b, 24);
        h.paletteEntrySize = 3;
    } else {
        h.width = int32_t(u32(b, 18));
        h.height = int32_t(u32(b, 22));
        planes = u16(b, 26);
        h.bpp = u16(b, 28);
        h.compression = u32(b, 30);
        h.colorsUsed = u32(b, 46);
    }
    if (planes != 1) return "BMP with " + std::to_string(planes) + " planes";
    const int64_t rows = h.height < 0 ? -h.height : h.height;
    if (h.width <= 0 || rows == 0) return "BMP without pixels";
    if (h.width > kMaxSheetSide || rows > kMaxSheetSide)
        return "BMP of " + std::to_string(h.width) + " x " + std::to_string(rows) +
               " pixels is too large";
    const bool known =
        (h.compression == kRgb &&
         (h.bpp == 1 || h.bpp == 4 || h.bpp == 8 || h.bpp == 16 || h.bpp == 24 || h.bpp == 32)) ||
        (h.compression == kRle8 && h.bpp == 8) || (h.compression == kRle4 && h.bpp == 4) ||
        (h.compression == kBitFields && (h.bpp == 16 || h.bpp == 32));
    if (!known)
        return "unsupported BMP: " + std::to_string(h.bpp) + " bits, compression " +
               std::to_string(h.compression);
    if ((h.compression == kRle8 || h.compression == kRle4) && h.height < 0)
        return "top-down RLE BMP";
    // Bit-field masks follow a 40-byte header; the pixels must not overlap it.
    const uint32_t headersEnd =
        14 + h.headerSize + (h.compression == kBitFields && h.headerSize == 40 ? 12 : 0);
    if (h.pixelOffset < headersEnd || h.pixelOffset > b.size())
        return "BMP pixel data offset " + std::to_string(h.pixelOffset) + " outside the file";
    return {};
}

// RLE8 and RLE4 into `indices` (top row first): runs of one index (two
// alternating ones for RLE4), literal runs padded to 16 bits, and escapes
// for end of line, end of picture and a jump. Pixels a jump passes over keep
// index 0; runs past the right edge are dropped, as other readers do.
std::string unpackRle(std::string_view b, const Header& h, std::vector<uint8_t>& indices) {
    const int64_t width = h.width, height = h.height;
    const bool rle8 = h.compression == kRle8;
    int64_t x = 0, y = 0;  // y counts rows from the bottom
    auto put = [&](uint8_t index) {
        if (x < width && y < height) indices[size_t((height - 1 - y) * width + x)] = index;
        x++;
    };
    const std::string truncated = "truncated RLE pixel data";
    size_t p = h.pixelOffset;
    while (true) {
        if (p + 2 > b.size()) return y >= height ? "" : truncated;  // only the end marker missing
        const uint8_t count = uint8_t(b[p]), value = uint8_t(b[p + 1]);
        p += 2;
        if (count > 0) {
            for (int i = 0; i < count; i++)
                put(rle8 ? value : (i % 2 == 0 ? value >> 4 : value & 15));
        } else if (value == 0) {
            x = 0;
            y++;
        } else if (value == 1) {
            return {};
        } else if (value == 2) {
            if (p + 2 > b.size()) return truncated;
            x += uint8_t(b[p]);
            y += uint8_t(b[p + 1]);
            p += 2;
        } else {
            const size_t bytes = rle8 ? value : (value + 1) / 2;
            if (p + bytes > b.size()) return truncated;
            for (int i = 0; i < value; i++) {
                const uint8_t packed = uint8_t(b[p + (rle8 ? i : i / 2)]);
                put(rle8 ? packed : (i % 2 == 0 ? packed >> 4 : packed & 15));
            }
            p += bytes + (bytes & 1);
        }
    }
}

// Uncompressed rows are padded to 4 bytes, the last one need not be; the
// reason when the file is shorter than that.
std::string truncatedRows(std::string_view b, const Header& h) {
    const int64_t rows = h.height < 0 ? -h.height : h.height;
    const size_t stride = size_t((h.width * h.bpp + 31) / 32 * 4);
    const size_t needed = stride * size_t(rows - 1) + size_t((h.width * h.bpp + 7) / 8);
    if (b.size() - h.pixelOffset >= needed) return {};
    return "truncated: " + std::to_string(needed) + " bytes of pixels, " +
           std::to_string(b.size() - h.pixelOffset) + " present";
}

// Rows of 1, 4 or 8-bit indices into `indices` (top row first).
std::string unpackRows(std::string_view b, const Header& h, std::vector<uint8_t>& indices) {
    if (std::string truncated = truncatedRows(b, h); !truncated.empty()) return truncated;
    const int64_t rows = h.height < 0 ? -h.height : h.height;
    const size_t stride = size_t((h.width * h.bpp + 31) / 32 * 4);
    const unsigned mask = (1u << h.bpp) - 1;
    for (int64_t r = 0; r < rows; r++) {
        const size_t row = h.pixelOffset + size_t(r) * stride;
        const int64_t y = h.height < 0 ? r : rows - 1 - r;
        for (int64_t x = 0; x < h.width; x++) {
            const size_t bit = size_t(x) * h.bpp;
            indices[size_t(y * h.width + x)] =
                uint8_t((uint8_t(b[row + bit / 8]) >> (8 - h.bpp - bit % 8)) & mask);
        }
    }
    return {};
}

// Palette pictures are read here: stb_image reads four palette entries too
// few after an OS/2 header, has no RLE, and does not check indices.
ImageResult decodeIndexed(std::string_view b, const Header& h) {
    ImageResult result;
    const int width = int(h.width), height = int(h.height < 0 ? -h.height : h.height);
    std::vector<uint8_t> indices(size_t(width) * height, 0);
    result.error = h.compression == kRgb ? unpackRows(b, h, indices) : unpackRle(b, h, indices);
    if (!result.error.empty()) return result;

    // As many palette entries as the header says (all when it says 0) and
    // as fit between the headers and the pixels.
    const size_t start = 14 + h.headerSize;
    const size_t room = (h.pixelOffset - start) / h.paletteEntrySize;
    const size_t count =
        std::min({size_t(h.colorsUsed ? h.colorsUsed : 1u << h.bpp), size_t(1) << h.bpp, room});
    for (uint8_t index : indices) {
        if (index >= count) {
            result.error = "BMP colour index " + std::to_string(index) + " beyond its palette of " +
                           std::to_string(count);
            return result;
        }
    }
    Image& image = result.image;
    image = Image(width, height);
    for (size_t i = 0; i < indices.size(); i++) {
        const size_t entry = start + indices[i] * h.paletteEntrySize;
        for (int k = 0; k < 3; k++) image.rgb[3 * i + k] = uint8_t(b[entry + 2 - k]);
    }
    return result;
}

}  // namespace

ImageResult decodeBmp(std::string_view bytes) {
    ImageResult result;
    Header h;
    result.error = readHeader(bytes, h);
    if (!result.error.empty()) return result;
    if (h.bpp <= 8) return decodeIndexed(bytes, h);

    // stb_image reads past the end as zeros; a short file is caught here.
    result.error = truncatedRows(bytes, h);
    if (!result.error.empty()) return result;
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            int(bytes.size()), &width, &height, &channels, 3);
    if (pixels == nullptr) {
        result.error = std::string("BMP not decoded: ") + stbi_failure_reason();
        return result;
    }
    result.image = Image(width, height);
    std::copy(pixels, pixels + result.image.rgb.size(), result.image.rgb.begin());
    stbi_image_free(pixels);
    return result;
}

ImageResult decodeSheet(std::string_view bytes) {
    if (bytes.substr(0, 2) == "BM") return decodeBmp(bytes);
    if (bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n") return decodePng(bytes);
    ImageResult result;
    result.error = "neither a BMP nor a PNG file";
    return result;
}
