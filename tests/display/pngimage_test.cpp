// Tests of the PNG loader: every init() result, decoding of each colour type
// to 8-bit RGB, gamma, decode-once, and the bKGD colour.
#include "display/pngimage.h"

#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>

#include "config/log.h"
#include "tests/display/pngfixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

// init() returns -1 for a null path, -2 without a PNG signature, -4 when the header cannot be
// read, -5 for a missing file and 0 on success. After any failure there is no image, and
// getBgcolor returns -4 without touching its outputs.
TEST(PngImageInit, ReportsEachFailureByItsCode) {
    TempDir dir;
    PngPicture good;
    good.rows = {{1, 2, 3}};
    ASSERT_TRUE(writePng(dir.file("good.png"), good));
    const std::string signature = "\x89PNG\r\n\x1a\n";
    // IHDR with width 0 (invalid) and a correct CRC: libpng rejects the header.
    const std::string zeroWidth =
        signature + std::string("\0\0\0\x0dIHDR\0\0\0\0\0\0\0\x01\x08\x02\0\0\0", 21) +
        "\x7f\xb5\x38\xe0";

    struct Case {
        const char* name;
        const char* path;
        int code;
    };
    const std::string text = dir.write("text.png", "this is not a picture, just text\n");
    // Five bytes are shorter than the 8-byte signature, so this is refused as -2 like the text
    // file.
    const std::string five = dir.write("five.png", "\x89PNG\r");
    // The full signature followed by nothing fails later, at the header (-4).
    const std::string sigOnly = dir.write("sig.png", signature);
    const std::string badHeader = dir.write("badheader.png", zeroWidth);
    // file() only builds the name; nothing is written there.
    const std::string missing = dir.file("missing.png");
    const std::string goodPath = dir.file("good.png");
    const Case cases[] = {
        {"null path", nullptr, -1},
        {"text file", text.c_str(), -2},
        {"5-byte file", five.c_str(), -2},
        {"signature then end of file", sigOnly.c_str(), -4},
        {"invalid header", badHeader.c_str(), -4},
        {"missing file", missing.c_str(), -5},
        {"good file", goodPath.c_str(), 0},
    };
    for (const Case& c : cases) {
        PngImage image;
        testing::internal::CaptureStderr();  // libpng's own error texts
        EXPECT_EQ(image.init(c.path), c.code) << c.name;
        // Ends the capture; the captured text is discarded.
        testing::internal::GetCapturedStderr();
        if (c.code != 0) {
            EXPECT_EQ(image.getImage(), nullptr) << c.name;
            // Sentinel values that must come back unchanged.
            unsigned char r = 7, g = 8, b = 9;
            EXPECT_EQ(image.getBgcolor(&r, &g, &b), -4) << c.name;
            EXPECT_EQ(r + g + b, 7 + 8 + 9) << c.name;
        }
    }
}

TEST(PngImageInit, ReadsTheHeaderOnlyAndLeavesACallersStreamOpen) {
    TempDir dir;
    PngPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.bitDepth = 16;
    picture.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // Each row is 3 pixels of 8 bytes: four 16-bit channels.
    picture.rows.assign(2, Bytes(3 * 8, 0x40));
    ASSERT_TRUE(writePng(dir.file("a.png"), picture));

    FILE* fp = fopen(dir.file("a.png").c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    {
        PngImage image;
        // The FILE* overload reads only the header.
        ASSERT_EQ(image.init(fp), 0);
        EXPECT_EQ(image.getWidth(), 3u);
        EXPECT_EQ(image.getHeight(), 2u);
        EXPECT_EQ(image.getBitDepth(), 16);
        EXPECT_EQ(image.getColorType(), PNG_COLOR_TYPE_RGB_ALPHA);
        // Row size and channel count stay 0 until getImage() decodes the pixels.
        EXPECT_EQ(image.getRowBytes(), 0u);
        EXPECT_EQ(image.getChannels(), 0);
        // The first getImage() call decodes the image.
        ASSERT_NE(image.getImage(), nullptr);
        // Decoding changes the buffer layout, not the header's description.
        EXPECT_EQ(image.getBitDepth(), 16);
        EXPECT_EQ(image.getColorType(), PNG_COLOR_TYPE_RGB_ALPHA);
    }
    // Destroying the image must leave the caller's stream open: fseek and fclose on it still
    // succeed.
    EXPECT_EQ(fseek(fp, 0, SEEK_SET), 0) << "stream was closed by the image";
    EXPECT_EQ(fclose(fp), 0);
}

struct DecodeCase {
    const char* name;
    PngPicture picture;
    Bytes rgb;  // expected buffer, rows of width * 3 bytes
};

PngPicture makePicture(unsigned width, unsigned height, int bitDepth, int colorType,
                       std::vector<Bytes> rows) {
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bitDepth = bitDepth;
    picture.colorType = colorType;
    picture.rows = std::move(rows);
    return picture;
}

std::vector<DecodeCase> decodeCases() {
    std::vector<DecodeCase> cases;

    cases.push_back({"8-bit RGB",
                     makePicture(2, 1, 8, PNG_COLOR_TYPE_RGB, {{1, 2, 3, 250, 251, 252}}),
                     {1, 2, 3, 250, 251, 252}});

    // 2-bit palette with tRNS: entry 0 fully and entry 1 half transparent;
    // both keep their own colour.
    PngPicture palette = makePicture(2, 2, 2, PNG_COLOR_TYPE_PALETTE, {{0x10}, {0x80}});
    palette.palette = {{10, 20, 30}, {200, 100, 50}, {0, 255, 0}};
    palette.trns = {0, 128};
    cases.push_back(
        {"palette with tRNS", palette, {10, 20, 30, 200, 100, 50, 0, 255, 0, 10, 20, 30}});

    // 0xAC gives the bits of the first 8 pixels, and 0x00 starts the last 2; each bit becomes 0 or
    // 255 in all three channels.
    Bytes oneBit;
    for (int bit : {1, 0, 1, 0, 1, 1, 0, 0, 0, 0})
        for (int k = 0; k < 3; ++k) oneBit.push_back(bit ? 255 : 0);
    cases.push_back(
        {"1-bit grey", makePicture(10, 1, 1, PNG_COLOR_TYPE_GRAY, {{0xAC, 0x00}}), oneBit});

    // 16-bit RGBA, width 10: high bytes survive, alpha (here 0) is dropped.
    Bytes wide, wideRgb;
    // Channels are big-endian pairs. The low bytes (0xFF, i, 0xFF) are dropped rather than
    // rounded: red 0x14FF for i = 1 stays 0x14.
    for (int i = 0; i < 10; ++i) {
        Bytes px = {static_cast<unsigned char>(i * 20),
                    0xFF,
                    0x80,
                    static_cast<unsigned char>(i),
                    0x00,
                    0xFF,
                    0x00,
                    0x00};
        wide.insert(wide.end(), px.begin(), px.end());
        wideRgb.insert(wideRgb.end(), {static_cast<unsigned char>(i * 20), 0x80, 0x00});
    }
    cases.push_back(
        {"16-bit RGBA", makePicture(10, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, {wide}), wideRgb});

    // The grey value fills all three channels; the alpha of 0 is ignored.
    cases.push_back({"grey with alpha",
                     makePicture(1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {{77, 0}}),
                     {77, 77, 77}});

    // The rows are given top to bottom and written Adam7-interlaced; blue = x + 8y differs for
    // every pixel, so any misplaced pixel shows.
    PngPicture interlaced = makePicture(8, 8, 8, PNG_COLOR_TYPE_RGB, {});
    interlaced.interlaced = true;
    Bytes interlacedRgb;
    for (int y = 0; y < 8; ++y) {
        Bytes row;
        for (int x = 0; x < 8; ++x)
            row.insert(row.end(),
                       {static_cast<unsigned char>(x * 30), static_cast<unsigned char>(y * 30),
                        static_cast<unsigned char>(x + 8 * y)});
        interlaced.rows.push_back(row);
        interlacedRgb.insert(interlacedRgb.end(), row.begin(), row.end());
    }
    cases.push_back({"interlaced", interlaced, interlacedRgb});

    // A linear file (gamma 1.0) is brightened for the 2.2 screen; a file
    // already at 1/2.2 needs no correction; no gAMA means no correction.
    PngPicture linear = makePicture(4, 1, 8, PNG_COLOR_TYPE_GRAY, {{0, 64, 128, 255}});
    linear.gamma = 1.0;
    // These values agree with 255·(v/255)^(1/2.2): 64 gives 136 and 128 gives 186.
    cases.push_back({"gAMA 1.0", linear, {0, 0, 0, 136, 136, 136, 186, 186, 186, 255, 255, 255}});
    PngPicture matched = linear;
    matched.gamma = 1 / 2.2;
    cases.push_back({"gAMA 1/2.2", matched, {0, 0, 0, 64, 64, 64, 128, 128, 128, 255, 255, 255}});
    PngPicture plain = linear;
    plain.gamma = 0;
    cases.push_back({"no gAMA", plain, {0, 0, 0, 64, 64, 64, 128, 128, 128, 255, 255, 255}});
    return cases;
}

TEST(PngImageDecode, EveryColourTypeBecomesEightBitRgb) {
    TempDir dir;
    for (const DecodeCase& c : decodeCases()) {
        // Every case overwrites the same file.
        const std::string path = dir.file("case.png");
        ASSERT_TRUE(writePng(path, c.picture)) << c.name;
        PngImage image;
        ASSERT_EQ(image.init(path.c_str()), 0) << c.name;
        // Decoding must print no libpng warning.
        testing::internal::CaptureStderr();
        const unsigned char* data = image.getImage();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name << ": libpng warned";
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_EQ(image.getChannels(), 3) << c.name;
        ASSERT_EQ(image.getRowBytes(), c.picture.width * 3) << c.name;
        // c.rgb holds width × 3 × height bytes: the whole image.
        EXPECT_EQ(Bytes(data, data + c.rgb.size()), c.rgb) << c.name;
    }
}

TEST(PngImageDecode, DecodesOnceAndKeepsTheBuffer) {
    TempDir dir;
    ASSERT_TRUE(writePng(dir.file("a.png"), makePicture(1, 1, 8, PNG_COLOR_TYPE_RGB, {{9, 8, 7}})));
    PngImage image;
    ASSERT_EQ(image.init(dir.file("a.png").c_str()), 0);
    unsigned char* first = image.getImage();
    ASSERT_NE(first, nullptr);
    // Changing the buffer shows whether a later call decodes again.
    first[0] = 42;  // a second decode would bring back the file's 9
    EXPECT_EQ(image.getImage(), first);
    EXPECT_EQ(first[0], 42);
}

TEST(PngImageDecode, CorruptImageDataGivesNullForGood) {
    TempDir dir;
    PngPicture picture =
        makePicture(16, 16, 8, PNG_COLOR_TYPE_RGB, std::vector<Bytes>(16, Bytes(48, 0x33)));
    ASSERT_TRUE(writePng(dir.file("a.png"), picture));
    ASSERT_TRUE(corruptImageData(dir.file("a.png")));

    PngImage image;
    // init() reads only the header, so the damaged image data is not noticed until decoding.
    ASSERT_EQ(image.init(dir.file("a.png").c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(image.getImage(), nullptr);
    testing::internal::GetCapturedStderr();
    // A failed decode stays failed on a second call.
    EXPECT_EQ(image.getImage(), nullptr);
    unsigned char r = 1, g = 2, b = 3;
    // No background is reported after a failed decode.
    EXPECT_EQ(image.getBgcolor(&r, &g, &b), -4);
    // freeResources() must be callable twice in a row.
    image.freeResources();
    image.freeResources();
}

TEST(PngImageBackground, ScalesTheBkgdColourToEightBits) {
    struct Case {
        const char* name;
        int bitDepth, colorType;
        png_color_16 background;  // index, red, green, blue, gray
        int code;
        unsigned char rgb[3];
    };
    // 16-bit values keep their high byte, grey fills all three channels, and lower depths are
    // scaled to 0 to 255 (1-bit 1 and 2-bit 3 give 255; 4-bit 5 gives 85, which is 5 × 17). For a
    // palette, the index selects the palette colour.
    const Case cases[] = {
        {"8-bit RGB", 8, PNG_COLOR_TYPE_RGB, {0, 0x12, 0x34, 0x56, 0}, 0, {0x12, 0x34, 0x56}},
        {"16-bit RGB",
         16,
         PNG_COLOR_TYPE_RGB,
         {0, 0xAB01, 0xCD02, 0xEF03, 0},
         0,
         {0xAB, 0xCD, 0xEF}},
        {"16-bit grey", 16, PNG_COLOR_TYPE_GRAY, {0, 0, 0, 0, 0x7F80}, 0, {0x7F, 0x7F, 0x7F}},
        {"8-bit grey", 8, PNG_COLOR_TYPE_GRAY, {0, 0, 0, 0, 0x5A}, 0, {0x5A, 0x5A, 0x5A}},
        {"1-bit grey", 1, PNG_COLOR_TYPE_GRAY, {0, 0, 0, 0, 1}, 0, {255, 255, 255}},
        {"2-bit grey", 2, PNG_COLOR_TYPE_GRAY, {0, 0, 0, 0, 3}, 0, {255, 255, 255}},
        {"4-bit grey", 4, PNG_COLOR_TYPE_GRAY, {0, 0, 0, 0, 5}, 0, {85, 85, 85}},
        {"palette", 8, PNG_COLOR_TYPE_PALETTE, {1, 0, 0, 0, 0}, 0, {200, 100, 50}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // One 8-byte row is long enough for every case's single pixel; 16-bit RGB needs 6 bytes.
        PngPicture picture = makePicture(1, 1, c.bitDepth, c.colorType, {Bytes(8, 0)});
        if (c.colorType == PNG_COLOR_TYPE_PALETTE) picture.palette = {{10, 20, 30}, {200, 100, 50}};
        picture.hasBackground = true;
        picture.background = c.background;
        ASSERT_TRUE(writePng(dir.file("bg.png"), picture)) << c.name;
        PngImage image;
        ASSERT_EQ(image.init(dir.file("bg.png").c_str()), 0) << c.name;
        unsigned char rgb[3] = {1, 2, 3};
        EXPECT_EQ(image.getBgcolor(&rgb[0], &rgb[1], &rgb[2]), c.code) << c.name;
        EXPECT_EQ(Bytes(rgb, rgb + 3), Bytes(c.rgb, c.rgb + 3)) << c.name;
    }

    // No bKGD chunk: -4 and the outputs stay as they were, also after decoding.
    ASSERT_TRUE(
        writePng(dir.file("none.png"), makePicture(1, 1, 8, PNG_COLOR_TYPE_RGB, {{1, 2, 3}})));
    PngImage image;
    ASSERT_EQ(image.init(dir.file("none.png").c_str()), 0);
    ASSERT_NE(image.getImage(), nullptr);
    unsigned char r = 7, g = 8, b = 9;
    EXPECT_EQ(image.getBgcolor(&r, &g, &b), -4);
    EXPECT_EQ(Bytes({r, g, b}), Bytes({7, 8, 9}));
}

TEST(PngImage, VersionInfoNamesBothLibraries) {
    LogCapture log;
    PngImage::versionInfo();
    // versionInfo() writes two lines to the error log: the libpng and zlib versions compiled
    // against and the ones in use.
    EXPECT_EQ(log.err(), std::string("   Compiled with libpng ") + PNG_LIBPNG_VER_STRING +
                             "; using libpng " + png_libpng_ver + ".\n   Compiled with zlib " +
                             ZLIB_VERSION + "; using zlib " + zlibVersion() + ".\n");
}

}  // namespace
