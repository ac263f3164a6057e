// Reading BMP sheets: every variant classic skins use (and the legal ones
// none was seen to use) decodes to the picture it holds, and damaged or
// hostile files are refused with a reason.
#include "skin/classic/bmp.h"

#include <gtest/gtest.h>

#include "tests/skin/classicskin.h"

namespace {

// A 5-bit level stretched to 8 bits, as 16-bit pixels are read back.
unsigned char level(int five) { return static_cast<unsigned char>(five << 3 | five >> 2); }

// 13 x 5 (odd, so every depth pads its rows) in `colours` colours, all of
// them exact in 16-bit pixels too.
Image reference(int colours) {
    Image image(13, 5);
    for (int y = 0; y < 5; y++) {
        for (int x = 0; x < 13; x++) {
            const int i = (x * 7 + y * 3) % colours;
            unsigned char* p = image.at(x, y);
            p[0] = level(2 * i);
            p[1] = level(31 - 2 * i);
            p[2] = level(5 * i % 32);
        }
    }
    return image;
}

::testing::AssertionResult samePicture(const ImageResult& got, const Image& expected) {
    if (!got.error.empty()) return ::testing::AssertionFailure() << "refused: " << got.error;
    if (got.image.width != expected.width || got.image.height != expected.height)
        return ::testing::AssertionFailure()
               << "size " << got.image.width << " x " << got.image.height;
    for (int y = 0; y < expected.height; y++) {
        for (int x = 0; x < expected.width; x++) {
            if (!std::equal(expected.at(x, y), expected.at(x, y) + 3, got.image.at(x, y)))
                return ::testing::AssertionFailure() << "differs at (" << x << "," << y << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

struct Variant {
    const char* name;
    BmpOptions options;
    int colours;
};
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

class BmpVariant : public ::testing::TestWithParam<Variant> {};

TEST_P(BmpVariant, DecodesToThePictureItHolds) {
    const Variant& v = GetParam();
    const Image picture = reference(v.colours);
    EXPECT_TRUE(samePicture(decodeBmp(encodeBmp(picture, v.options)), picture));
    EXPECT_TRUE(samePicture(decodeSheet(encodeBmp(picture, v.options)), picture));
}

INSTANTIATE_TEST_SUITE_P(
    Bmp, BmpVariant,
    ::testing::Values(Variant{"Rgb24", {24}, 16}, Variant{"Rgb16", {16}, 16},
                      Variant{"Rgb32AlphaZero", {32, false, false, 40, 0}, 16},
                      Variant{"Rgb32V4Header", {32, false, false, 108, 255}, 16},
                      Variant{"Palette8", {8}, 16}, Variant{"Palette4", {4}, 16},
                      Variant{"Palette1", {1}, 2}, Variant{"TopDown", {24, false, true}, 16},
                      Variant{"Os2Header", {24, false, false, 12}, 16},
                      Variant{"Os2HeaderPalette8", {8, false, false, 12}, 16},
                      Variant{"Rle8Runs", {8, true}, 16}),
    [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

const std::vector<unsigned> palette8 = {0x000000, 0x111111, 0x222222, 0x333333,
                                        0x444444, 0x555555, 0x666666, 0x777777};

Image grey(int width, const std::vector<std::vector<int>>& rows) {
    Image image(width, int(rows.size()));
    for (int y = 0; y < image.height; y++) {
        for (int x = 0; x < width; x++) {
            unsigned char* p = image.at(x, y);
            p[0] = p[1] = p[2] = static_cast<unsigned char>(0x11 * rows[y][x]);
        }
    }
    return image;
}

// Runs, literal runs with their padding, a jump and both end markers, in
// RLE8 and in RLE4 (where runs alternate two indices); rows bottom-up.
TEST(Bmp, DecodesEveryRleCode) {
    const std::string rle8 = std::string(
        "\x03\x01\x01\x02\x00\x00"                  // bottom: 1 1 1 2, end of line
        "\x00\x03\x05\x06\x07\x00\x01\x03\x00\x00"  // literal 5 6 7 (padded), then 3
        "\x00\x02\x02\x00\x02\x04\x00\x01",         // jump 2 right, 4 4, end of picture
        24);
    EXPECT_TRUE(samePicture(decodeBmp(bmpFile(4, 3, 8, 1, palette8, rle8)),
                            grey(4, {{0, 0, 4, 4}, {5, 6, 7, 3}, {1, 1, 1, 2}})));

    const std::string rle4 = std::string(
        "\x05\x12\x00\x00"                   // bottom: 1 2 1 2 1
        "\x00\x03\x34\x50\x02\x66\x00\x01",  // literal 3 4 5 (2 bytes, even), 6 6, end
        12);
    EXPECT_TRUE(samePicture(decodeBmp(bmpFile(5, 2, 4, 2, palette8, rle4)),
                            grey(5, {{3, 4, 5, 6, 6}, {1, 2, 1, 2, 1}})));

    // Runs past the right edge are dropped; ending every row may stand in
    // for the end marker.
    const std::string wide = std::string("\x06\x03\x00\x00\x02\x05\x00\x00", 8);
    EXPECT_TRUE(
        samePicture(decodeBmp(bmpFile(2, 2, 8, 1, palette8, wide)), grey(2, {{5, 5}, {3, 3}})));
}

struct Damage {
    const char* name;
    std::string bytes;
    const char* reason;  // part of the error
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

std::string valid24() { return encodeBmp(reference(16)); }
std::string valid8() { return encodeBmp(reference(16), {8}); }
// Little-endian 32-bit value written over `bytes` at `at`.
std::string with32(std::string bytes, size_t at, unsigned value) {
    for (int i = 0; i < 4; i++) bytes[at + i] = char(value >> (8 * i) & 255);
    return bytes;
}

class BmpDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(BmpDamage, IsRefusedWithItsReason) {
    const Damage& d = GetParam();
    const ImageResult read = decodeBmp(d.bytes);
    EXPECT_NE(read.error.find(d.reason), std::string::npos) << read.error;
    EXPECT_EQ(read.image.width, 0);
    EXPECT_TRUE(read.image.rgb.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Bmp, BmpDamage,
    ::testing::Values(
        Damage{"Empty", "", "not a BMP"}, Damage{"NotBmp", "GIF89a" + valid24(), "not a BMP"},
        Damage{"HeaderCut", valid24().substr(0, 40), "truncated BMP header"},
        Damage{"PixelsCut", valid24().substr(0, valid24().size() - 10), "truncated"},
        Damage{"AbsurdlyWide", with32(valid24(), 18, 5000), "too large"},
        Damage{"AbsurdlyTall", with32(valid24(), 22, 0x7FFFFFFF), "too large"},
        Damage{"NoWidth", with32(valid24(), 18, 0), "without pixels"},
        Damage{"UnknownHeader", with32(valid24(), 14, 64), "unsupported BMP header"},
        Damage{"TwoPlanes", with32(valid24(), 26, 0x180002), "planes"},
        Damage{"JpegInside", with32(valid24(), 30, 4), "unsupported BMP"},
        Damage{"OffsetPastEnd", with32(valid24(), 10, 1u << 30), "outside the file"},
        Damage{"IndexPastPalette",
               [] {
                   std::string b = valid8();
                   b[b.size() - 1 - 3] = char(200);  // last row's padding is 3 bytes
                   return b;
               }(),
               "beyond its palette"},
        Damage{"RleTopDown", bmpFile(2, -1, 8, 1, palette8, std::string("\x02\x01\x00\x01", 4)),
               "top-down RLE"},
        Damage{"RleCut", bmpFile(2, 2, 8, 1, palette8, std::string("\x02\x01\x00\x00\x02", 5)),
               "truncated RLE"},
        Damage{"RleLiteralCut", bmpFile(4, 1, 8, 1, palette8, std::string("\x00\x04\x01", 3)),
               "truncated RLE"},
        Damage{"RleIndexPastPalette",
               bmpFile(2, 1, 8, 1, palette8, std::string("\x02\x09\x00\x01", 4)),
               "beyond its palette"},
        Damage{"RleWithoutPalette", bmpFile(2, 1, 8, 1, {}, std::string("\x02\x00\x00\x01", 4)),
               "beyond its palette"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST(Bmp, SheetsAreBmpOrPng) {
    const Image picture = reference(16);
    EXPECT_TRUE(samePicture(decodeSheet(encodePng(picture)), picture));
    EXPECT_NE(decodeSheet("GIF89a").error.find("neither a BMP nor a PNG"), std::string::npos);
}

}  // namespace
