// Pixel formats: names, sizes, the conversion of every packed value (in runs
// of any length and alignment) and decoding back to 8-bit colour.
#include "display/pixelformat.h"

#include <gtest/gtest.h>

#include "tests/display/fbreference.h"

namespace {

class EveryFormat : public testing::TestWithParam<PixelFormat> {};

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat, testing::ValuesIn(ALL_PIXEL_FORMATS),
                         [](const testing::TestParamInfo<PixelFormat>& info) {
                             return std::string(pixelFormatName(info.param));
                         });

TEST(PixelFormat, NamesSizesAndParsing) {
    const struct {
        const char* name;
        PixelFormat format;
        int bytes;
    } cases[] = {
        {"packed18", PixelFormat::Packed18, 3}, {"rgb565", PixelFormat::Rgb565, 2},
        {"bgr565", PixelFormat::Bgr565, 2},     {"rgb888", PixelFormat::Rgb888, 3},
        {"bgr888", PixelFormat::Bgr888, 3},     {"xrgb8888", PixelFormat::Xrgb8888, 4},
        {"xbgr8888", PixelFormat::Xbgr8888, 4},
    };
    for (const auto& c : cases) {
        PixelFormat parsed = PixelFormat::Packed18;
        EXPECT_TRUE(parsePixelFormat(c.name, parsed)) << c.name;
        EXPECT_EQ(parsed, c.format) << c.name;
        EXPECT_STREQ(pixelFormatName(c.format), c.name);
        EXPECT_EQ(bytesPerPixel(c.format), c.bytes) << c.name;
    }
    for (const char* bad : {"", "RGB565", "rgb565 ", "rgb", "argb8888", "packed18x"}) {
        PixelFormat parsed = PixelFormat::Xbgr8888;
        EXPECT_FALSE(parsePixelFormat(bad, parsed)) << bad;
        EXPECT_EQ(parsed, PixelFormat::Xbgr8888) << "untouched on refusal";
    }
    EXPECT_EQ(pixelFormatNames(), "packed18, rgb565, bgr565, rgb888, bgr888, xrgb8888, xbgr8888");
}

TEST_P(EveryFormat, ConvertsEveryPackedValue) {
    const PixelFormat format = GetParam();
    const int count = 1 << 18;
    Bytes packed(size_t(count) * 3);
    for (int v = 0; v < count; ++v) {
        packed[size_t(v) * 3] = static_cast<unsigned char>(v);
        packed[size_t(v) * 3 + 1] = static_cast<unsigned char>(v >> 8);
        packed[size_t(v) * 3 + 2] = static_cast<unsigned char>(v >> 16);
    }
    const int bpp = bytesPerPixel(format);
    Bytes out(size_t(count) * bpp);
    convertPixels(format, packed.data(), count, out.data());
    int wrong = 0;
    for (int v = 0; v < count && wrong < 5; ++v) {
        Bytes expected = referencePixel(format, &packed[size_t(v) * 3]);
        if (Bytes(out.begin() + long(v) * bpp, out.begin() + long(v + 1) * bpp) != expected) {
            ADD_FAILURE() << "packed value 0x" << std::hex << v;
            ++wrong;
        }
    }
}

TEST_P(EveryFormat, ConvertsRunsOfAnyLengthWithoutTouchingTheirSurroundings) {
    // Short runs end in the per-pixel tail; starts off word boundaries.
    const PixelFormat format = GetParam();
    const int bpp = bytesPerPixel(format);
    const Bytes frame = variedFrame(7);
    for (int start : {0, 1, 2, 5}) {
        for (int count = 0; count <= 21; ++count) {
            // Exactly the run's bytes, so that reading past them is caught
            // by the address sanitizer.
            const Bytes packed(frame.begin() + start * 3, frame.begin() + (start + count) * 3);
            Bytes out(size_t(count) * bpp + 8, 0xA5);
            convertPixels(format, packed.data(), count, out.data() + 4);
            Bytes expected(4, 0xA5);
            for (int i = 0; i < count; ++i) {
                Bytes pixel = referencePixel(format, &packed[size_t(i) * 3]);
                expected.insert(expected.end(), pixel.begin(), pixel.end());
            }
            expected.insert(expected.end(), 4, 0xA5);
            EXPECT_EQ(out, expected) << "start " << start << ", count " << count;
        }
    }
}

TEST(PixelFormat, ConvertsWithTheMachinesVectorUnit) {
    // So that the comparisons with the reference above run the vector code where
    // there is one: ARM builds have NEON (armhf through -mfpu=neon), x86 picks
    // SSSE3 when the processor has it. Recorded so that a run's report says which.
    RecordProperty("vector_unit", pixelVectorUnit());
#if defined(__aarch64__) || defined(__arm__)
    EXPECT_STREQ(pixelVectorUnit(), "neon");
#elif defined(__x86_64__) || defined(__i386__)
    EXPECT_STREQ(pixelVectorUnit(), __builtin_cpu_supports("ssse3") ? "ssse3" : "none");
#else
    EXPECT_STREQ(pixelVectorUnit(), "none");
#endif
}

TEST_P(EveryFormat, DecodesToTheColourItKeeps) {
    // The 8-bit colour of a converted pixel: every bit the format keeps,
    // widened by repeating its top bits.
    const PixelFormat format = GetParam();
    const bool narrow = bytesPerPixel(format) == 2;
    auto widen = [](unsigned value, int bits) {
        return static_cast<unsigned char>(value << (8 - bits) | value >> (2 * bits - 8));
    };
    for (unsigned v = 0; v < (1u << 18); v += 97) {
        const unsigned char packed[3] = {static_cast<unsigned char>(v),
                                         static_cast<unsigned char>(v >> 8),
                                         static_cast<unsigned char>(v >> 16)};
        unsigned char pixel[4], rgb[3];
        convertPixels(format, packed, 1, pixel);
        decodePixel(format, pixel, rgb);
        const unsigned r6 = v >> 12, g6 = (v >> 6) & 63, b6 = v & 63;
        const unsigned char expected[3] = {narrow ? widen(r6 >> 1, 5) : widen(r6, 6), widen(g6, 6),
                                           narrow ? widen(b6 >> 1, 5) : widen(b6, 6)};
        ASSERT_EQ(Bytes(rgb, rgb + 3), Bytes(expected, expected + 3)) << std::hex << v;
    }
}

}  // namespace
