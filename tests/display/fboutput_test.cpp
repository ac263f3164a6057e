// The framebuffer output on plain files: every format and rotation after
// whole and partial updates, placement on a larger screen with a row stride,
// scaling and panning offset (written and mapped), writing only what changed,
// and a refused write followed by a whole frame.
#include "display/fboutput.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "tests/display/fbreference.h"
#include "tests/display/pngfixture.h"

namespace {

// Reads the file's whole contents as bytes, so each check compares the entire file, including any
// bytes past the frame, against a reference.
Bytes readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Overwrites the file from outside the output, which keeps its own idea of what the previous frame
// was.
void writeAll(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// A plain file laid out as a tight frame of `format`, turned by `rotation`.
FramebufferLayout fileLayout(PixelFormat format, int rotation) {
    // placedWidth and placedHeight are read only after format and rotation are set, since they
    // depend on them. The stride is exactly one row of pixels with no padding, so the file lines
    // up byte for byte with referenceFrame's tightly packed rows.
    FramebufferLayout layout;
    layout.format = format;
    layout.rotation = rotation;
    layout.width = layout.placedWidth();
    layout.height = layout.placedHeight();
    layout.stride = layout.width * bytesPerPixel(format);
    return layout;
}

// Paints a rectangle of the frame in one packed colour.
void fill(Bytes& frame, int left, int top, int right, int bottom, unsigned char r, unsigned char g,
          unsigned char b) {
    // Right and bottom are exclusive, so fill(frame, 17, 123, 18, 124, ...) paints the single
    // pixel (17, 123). Each pixel is three packed bytes at y * ROW_BYTES + x * 3.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            Canvas::pack(&frame[size_t(y) * Canvas::ROW_BYTES + x * 3], r, g, b);
}

struct Case {
    PixelFormat format;
    int rotation;
};

// Lets gtest print a failing parameter as its format name and rotation instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << pixelFormatName(c.format) << " " << c.rotation;
}

class EveryFormatAndRotation : public testing::TestWithParam<Case> {};

// Every format paired with each of the four rotations.
std::vector<Case> everyCase() {
    std::vector<Case> cases;
    for (PixelFormat format : ALL_PIXEL_FORMATS)
        for (int rotation : {0, 90, 180, 270}) cases.push_back({format, rotation});
    return cases;
}

// Test names join format and rotation, such as the format name followed by "_90".
INSTANTIATE_TEST_SUITE_P(Files, EveryFormatAndRotation, testing::ValuesIn(everyCase()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(pixelFormatName(info.param.format)) + "_" +
                                    std::to_string(info.param.rotation);
                         });

TEST_P(EveryFormatAndRotation, FileHoldsEachFrameConvertedAndTurned) {
    const Case c = GetParam();
    TempDir dir;
    // The file starts empty, so it can equal the reference only if the first present writes the
    // whole converted frame.
    const std::string path = dir.write("fb", "");
    FramebufferOutput out(open(path.c_str(), O_WRONLY | O_CLOEXEC),
                          fileLayout(c.format, c.rotation), FramebufferOutput::Write);
    // Checked so that the write path is the one being exercised.
    ASSERT_EQ(out.access(), FramebufferOutput::Write);
    // A whole frame, then changes along an edge, in a corner and in one pixel.
    Bytes frame = variedFrame(1);
    // Each push takes a copy, so frames holds the state after each round of fills. The last two
    // entries are identical, which tests a present with nothing changed.
    std::vector<Bytes> frames = {frame};
    fill(frame, 0, 0, 240, 3, 255, 0, 0);
    frames.push_back(frame);
    fill(frame, 200, 290, 240, 320, 0, 0, 255);
    fill(frame, 17, 123, 18, 124, 255, 255, 255);
    frames.push_back(frame);
    frames.push_back(frame);  // unchanged
    // After every present the whole file must equal the turned reference. A partial write landing
    // at the wrong rotated offset would therefore fail here.
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(out.present(frames[i].data()));
        ASSERT_EQ(readAll(path), referenceFrame(c.format, c.rotation, frames[i].data()))
            << "frame " << i;
    }
}

TEST(FramebufferOutput, WritesOnlyTheRowsThatChanged) {
    // After the first frame the file is overwritten with a marker: the next
    // frame may replace it only from the first changed pixel of its first
    // changed row to the last of its last.
    const FramebufferLayout layout = fileLayout(PixelFormat::Rgb565, 0);
    TempDir dir;
    const std::string path = dir.write("fb", "");
    FramebufferOutput out(open(path.c_str(), O_WRONLY | O_CLOEXEC), layout,
                          FramebufferOutput::Write);
    Bytes frame = variedFrame(2);
    ASSERT_TRUE(out.present(frame.data()));
    // Covers the whole frame area, so any byte the output writes replaces some of the 0x5C marker.
    const Bytes marker(size_t(layout.height) * layout.stride, 0x5C);
    writeAll(path, marker);

    ASSERT_TRUE(out.present(frame.data()));
    EXPECT_EQ(readAll(path), marker) << "an unchanged frame writes nothing";

    // Changes pixels x 5..7 on rows 10..12.
    fill(frame, 5, 10, 8, 13, 1, 2, 3);
    ASSERT_TRUE(out.present(frame.data()));
    const Bytes all = referenceFrame(PixelFormat::Rgb565, 0, frame.data());
    // The expected write is one contiguous span, not the 3 x 3 block. It starts at byte 0 of pixel
    // (5, 10) and ends just past pixel (7, 12), at 8 * 2 bytes into row 12. Everything between is
    // included, including the rest of row 10 and all of row 11.
    const long first = 10 * layout.stride + 5 * 2, last = 12 * layout.stride + 8 * 2;
    Bytes expected = marker;
    // Only that span takes reference bytes; every byte outside it must still hold the marker.
    std::copy(all.begin() + first, all.begin() + last, expected.begin() + first);
    EXPECT_EQ(readAll(path), expected);
}

TEST(FramebufferOutput, RefusedWriteIsFollowedByAWholeFrame) {
    const FramebufferLayout layout = fileLayout(PixelFormat::Xrgb8888, 90);
    TempDir dir;
    const std::string path = dir.write("fb", "");
    // The output's descriptor first reaches the file read-only, so writing
    // fails; then the file writable in its place.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    FramebufferOutput out(fd, layout, FramebufferOutput::Write);
    const Bytes frame = variedFrame(3);
    // A refused present reports false and leaves the file empty.
    EXPECT_FALSE(out.present(frame.data()));
    EXPECT_EQ(readAll(path), Bytes());

    const int writable = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    // dup2 reuses the same descriptor number, so the output, which still holds fd, now reaches a
    // writable file.
    ASSERT_EQ(dup2(writable, fd), fd);
    close(writable);
    // The frame is the same one that was refused, yet the whole frame must now be written. Nothing
    // from the refused present can be assumed to be on the device.
    EXPECT_TRUE(out.present(frame.data()));
    EXPECT_EQ(readAll(path), referenceFrame(PixelFormat::Xrgb8888, 90, frame.data()));
}

// A screen larger than the frame, with padded rows and the visible part
// further into the device (panning): the frame turned, scaled and centred on
// black, nothing written before the visible part.
class LargerScreen : public testing::TestWithParam<FramebufferOutput::Access> {};

// Runs each case once through writes and once through a mapping.
INSTANTIATE_TEST_SUITE_P(Access, LargerScreen,
                         testing::Values(FramebufferOutput::Write, FramebufferOutput::Map),
                         [](const testing::TestParamInfo<FramebufferOutput::Access>& info) {
                             return info.param == FramebufferOutput::Map ? "Map" : "Write";
                         });

TEST_P(LargerScreen, FrameIsTurnedScaledAndCentredOnBlack) {
    // Each screen is larger than the scaled, turned frame. With Bgr565, scale 1, on 250 x 331, the
    // frame is centred at left 5 and top 5 (11 / 2 rounds down). With Xbgr8888 at 90 degrees and
    // scale 2, 640 x 480 on 650 x 500 gives left 5 and top 10. Packed18 at 180 degrees and scale 2
    // fills 480 x 640 exactly.
    const struct {
        PixelFormat format;
        int rotation, scale, width, height;
    } cases[] = {
        {PixelFormat::Bgr565, 0, 1, 250, 331},
        {PixelFormat::Xbgr8888, 90, 2, 650, 500},
        {PixelFormat::Rgb888, 270, 3, 961, 721},
        {PixelFormat::Packed18, 180, 2, 480, 640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(pixelFormatName(c.format));
        FramebufferLayout layout;
        layout.format = c.format;
        layout.rotation = c.rotation;
        layout.scale = c.scale;
        layout.width = c.width;
        layout.height = c.height;
        const int bpp = bytesPerPixel(c.format);
        // Twelve padding bytes end each row, so stepping rows by width * bpp would misplace every
        // row after the first.
        layout.stride = c.width * bpp + 12;
        // The visible part begins three padded rows into the file.
        layout.offset = 3 * layout.stride;
        ASSERT_EQ(layout.problem(), "");
        TempDir dir;
        // The file is exactly large enough and is filled with 0x77, so bytes the output never
        // touches can be recognised.
        const size_t size = size_t(layout.offset) + size_t(c.height) * layout.stride;
        const std::string path = dir.write("fb", std::string(size, '\x77'));
        FramebufferOutput out(open(path.c_str(), O_RDWR | O_CLOEXEC), layout, GetParam());
        // Confirms that the requested access was actually used.
        ASSERT_EQ(out.access(), GetParam());

        Bytes frame = variedFrame(4);
        ASSERT_TRUE(out.present(frame.data()));
        // A 40-pixel run on row 100 after a whole frame, so the partial path must also respect
        // scale, stride and offset.
        fill(frame, 100, 100, 140, 101, 9, 99, 199);  // a partial update
        ASSERT_TRUE(out.present(frame.data()));

        const Bytes turned = referenceFrame(c.format, c.rotation, frame.data());
        const unsigned char packedBlack[3] = {0, 0, 0};
        // Pixels outside the placed frame must be this format's encoding of packed black.
        const Bytes black = referencePixel(c.format, packedBlack);
        const int placedWidth = layout.placedWidth(), placedHeight = layout.placedHeight();
        const int left = (c.width - placedWidth) / 2, top = (c.height - placedHeight) / 2;
        const Bytes file = readAll(path);
        ASSERT_EQ(file.size(), size);
        // Nothing before the offset may be written.
        EXPECT_EQ(Bytes(file.begin(), file.begin() + layout.offset), Bytes(layout.offset, 0x77));
        int wrong = 0;
        // The padding bytes at row ends are not checked. Each case stops after five wrong pixels
        // to keep the failure output short.
        for (int y = 0; y < c.height && wrong < 5; ++y)
            for (int x = 0; x < c.width && wrong < 5; ++x) {
                const bool inside =
                    x >= left && x < left + placedWidth && y >= top && y < top + placedHeight;
                // A screen pixel maps back to the turned frame by dividing its distance from the
                // placed corner by the scale. The turned frame's row width is placedWidth / scale.
                // For example, with scale 2, left 5 and top 10, screen pixel (7, 11) comes from
                // turned pixel (1, 0), which is byte 4 for a 4-byte format.
                const long from =
                    ((y - top) / c.scale * (placedWidth / c.scale) + (x - left) / c.scale) * bpp;
                const Bytes expected =
                    inside ? Bytes(turned.begin() + from, turned.begin() + from + bpp) : black;
                const auto at = file.begin() + layout.offset + long(y) * layout.stride + x * bpp;
                if (Bytes(at, at + bpp) != expected) {
                    ADD_FAILURE() << "pixel " << x << "," << y;
                    ++wrong;
                }
            }
    }
}

// The layout's default format appears in the stride message as packed18, at three bytes per pixel,
// so 240 pixels need 720 bytes. An empty string means the layout is accepted. Turning by 90
// degrees lets 240 x 320 fit a 320 x 240 screen, and scale 2 needs all 640 rows.
TEST(FramebufferLayout, ProblemsAreNamed) {
    const struct {
        int width, height, stride, rotation, scale;
        const char* problem;
    } cases[] = {
        {240, 320, 720, 0, 1, ""},
        {320, 240, 960, 90, 1, ""},
        {320, 240, 960, 0, 1, "the frame, 240 x 320 pixels, does not fit on the 320 x 240 screen"},
        {480, 640, 1440, 0, 2, ""},
        {480, 639, 1440, 0, 2, "the frame, 480 x 640 pixels, does not fit on the 480 x 639 screen"},
        {240, 320, 719, 0, 1, "rows of 719 bytes cannot hold 240 pixels of packed18"},
        {240, 320, 720, 45, 1, "rotation 45 is not 0, 90, 180 or 270"},
        {240, 320, 720, 0, 0, "scale 0 is not a positive whole number"},
    };
    for (const auto& c : cases) {
        FramebufferLayout layout;
        layout.width = c.width;
        layout.height = c.height;
        layout.stride = c.stride;
        layout.rotation = c.rotation;
        layout.scale = c.scale;
        EXPECT_EQ(layout.problem(), c.problem) << c.width << "x" << c.height;
    }
}

}  // namespace
