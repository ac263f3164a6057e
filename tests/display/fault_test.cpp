// Failure paths that need a failing library, allocator or device: this test
// program is linked with --wrap for the libpng constructors, FreeType's
// start-up, glyph loading and rendering, malloc and pwrite, so each can be
// made to fail on request.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>

#include "config/log.h"
#include "display/fdoutput.h"
#include "display/font.h"
#include "display/pngimage.h"
#include "tests/display/canvastest.h"
#include "tests/display/fbfile.h"
#include "tests/display/pngfixture.h"

namespace {
// The wrappers below read these switches. Each test sets one just around the call it tests and
// clears it right after, so other calls in the program reach the real functions.
bool failReadStruct = false;
bool failInfoStruct = false;
// While it is set, every request of exactly this size fails, not only the first one.
size_t failMallocOfSize = 0;  // 0: never
bool failFreeType = false;
// Counts the calls that still succeed before one fails. For example, with 1 the first call sees 1
// and leaves 0, and the second call sees 0, fails and leaves -1. From then on every call passes.
int loadGlyphsBeforeFailure = -1;    // -1: never fail
int renderGlyphsBeforeFailure = -1;  // -1: never fail
// The wrapper clears this itself, so only one pwrite is cut short.
bool shortWrite = false;             // the next pwrite writes half and says so

// Counts a call down; true when this call is the one to fail.
bool failsNow(int& callsLeft) { return callsLeft >= 0 && callsLeft-- == 0; }
}  // namespace

extern "C" {
// Under the linker's --wrap, each __real_ name binds to the original function. Calls to the
// original name linked into this program go to the matching __wrap_ function instead.
png_structp __real_png_create_read_struct(png_const_charp, png_voidp, png_error_ptr, png_error_ptr);
png_infop __real_png_create_info_struct(png_const_structrp);
void* __real_malloc(size_t);
FT_Error __real_FT_Init_FreeType(FT_Library*);
FT_Error __real_FT_Load_Glyph(FT_Face, FT_UInt, FT_Int32);
FT_Error __real_FT_Render_Glyph(FT_GlyphSlot, FT_Render_Mode);
ssize_t __real_pwrite(int, const void*, size_t, off_t);

png_structp __wrap_png_create_read_struct(png_const_charp version, png_voidp errorPtr,
                                          png_error_ptr errorFn, png_error_ptr warnFn) {
    return failReadStruct ? nullptr
                          : __real_png_create_read_struct(version, errorPtr, errorFn, warnFn);
}

png_infop __wrap_png_create_info_struct(png_const_structrp png) {
    return failInfoStruct ? nullptr : __real_png_create_info_struct(png);
}

// Any caller that asks for the failing size gets null, including the test framework. This is why
// each test keeps the window as short as one call.
void* __wrap_malloc(size_t size) {
    return size == failMallocOfSize ? nullptr : __real_malloc(size);
}

FT_Error __wrap_FT_Init_FreeType(FT_Library* library) {
    return failFreeType ? FT_Err_Out_Of_Memory : __real_FT_Init_FreeType(library);
}

FT_Error __wrap_FT_Load_Glyph(FT_Face face, FT_UInt index, FT_Int32 flags) {
    return failsNow(loadGlyphsBeforeFailure) ? FT_Err_Invalid_Outline
                                             : __real_FT_Load_Glyph(face, index, flags);
}

FT_Error __wrap_FT_Render_Glyph(FT_GlyphSlot slot, FT_Render_Mode mode) {
    return failsNow(renderGlyphsBeforeFailure) ? FT_Err_Cannot_Render_Glyph
                                               : __real_FT_Render_Glyph(slot, mode);
}

// Passes the real result through, so the caller sees fewer bytes written than it asked for.
ssize_t __wrap_pwrite(int fd, const void* data, size_t size, off_t offset) {
    if (shortWrite) {
        shortWrite = false;
        size /= 2;
    }
    return __real_pwrite(fd, data, size, offset);
}
}

namespace {

// One pass fails the read structure; the other lets it succeed and fails the info structure. Both
// must give -3 and no image.
TEST(PngImageFaults, StructureCreationFailureGivesMinusThree) {
    TempDir dir;
    PngPicture picture;
    picture.rows = {{1, 2, 3}};
    ASSERT_TRUE(writePng(dir.file("a.png"), picture));
    for (bool readFails : {true, false}) {
        PngImage image;
        failReadStruct = readFails;
        failInfoStruct = !readFails;
        int code = image.init(dir.file("a.png").c_str());
        // Cleared before any expectation, so the flags cannot reach the next pass or test.
        failReadStruct = failInfoStruct = false;
        EXPECT_EQ(code, -3) << (readFails ? "read struct" : "info struct");
        EXPECT_EQ(image.getImage(), nullptr);
        // The leak checker shows whether the read struct made before a
        // failing info struct was released.
    }
}

// The picture is 100 x 100 RGB, so the pixel buffer is 100 * 300 = 30000 bytes and the row table
// holds 100 pointers. Each of these allocations is failed in turn during decoding.
TEST(PngImageFaults, OutOfMemoryWhileDecodingGivesNull) {
    TempDir dir;
    PngPicture picture;
    picture.width = 100;
    picture.height = 100;
    picture.rows.assign(100, std::vector<unsigned char>(300, 0x77));
    ASSERT_TRUE(writePng(dir.file("a.png"), picture));
    const size_t sizes[] = {100 * 300, 100 * sizeof(png_bytep)};  // pixel buffer, row table
    for (size_t size : sizes) {
        PngImage image;
        ASSERT_EQ(image.init(dir.file("a.png").c_str()), 0);
        // init has already run with the real malloc, so only the decoding in getImage meets the
        // failing size.
        failMallocOfSize = size;
        unsigned char* data = image.getImage();
        failMallocOfSize = 0;
        EXPECT_EQ(data, nullptr) << size;
        EXPECT_EQ(image.getImage(), nullptr) << "decoder must be gone after " << size;
    }
}

TEST(FontFaults, FreeTypeThatCannotStartGivesMinusTwo) {
    Font font(nullptr);
    failFreeType = true;
    EXPECT_EQ(font.init("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), -2);
    failFreeType = false;
    // The font stays unstarted after the failure, and a retry succeeds.
    EXPECT_EQ(font.getNumFaces(), -1);
    // A later attempt starts the library after all.
    EXPECT_EQ(font.init("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 0);
}

TEST(FontFaults, GlyphThatCannotBeLoadedOrRenderedEndsTheString) {
    struct Case {
        int* counter;
        std::string message;
    };
    const Case cases[] = {
        {&loadGlyphsBeforeFailure,
         " PNGwriter::plot_text - ERROR **: FreeType: Could not load glyph (in loop). (FreeType "
         "error " +
             std::to_string(FT_Err_Invalid_Outline) + ").\n"},
        {&renderGlyphsBeforeFailure,
         " PNGwriter::plot_text - ERROR **: FreeType: Render glyph error.\n"},
    };
    FramebufferFile fb;
    auto canvas = quietCanvas();
    Font font(canvas.get());
    ASSERT_EQ(font.init("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 0);
    ASSERT_EQ(font.setSize(0, 16), 0);
    const Pixel colour = packed(255, 255, 255);
    // Collects the x of every white pixel on the 240 x 320 canvas. Because every glyph in the
    // string is "I", the column set tells how many glyphs were drawn.
    auto paintedColumns = [&] {
        std::set<int> columns;
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x)
                if (pixelAt(*canvas, x, y) == colour) columns.insert(x);
        return columns;
    };
    ASSERT_EQ(font.drawString(20, 60, 0, "I", 255, 255, 255), 0);
    const std::set<int> oneGlyph = paintedColumns();
    ASSERT_FALSE(oneGlyph.empty());

    for (const Case& c : cases) {
        canvas->clear(0, 0, 0);
        *c.counter = 1;  // the second glyph fails
        LogCapture log;
        int result = font.drawString(20, 60, 0, "III", 255, 255, 255);
        std::string output = log.out();
        *c.counter = -1;
        EXPECT_EQ(result, -5) << c.message;
        EXPECT_EQ(output, c.message);
        // The third glyph is not drawn either, and the first one is not undone.
        EXPECT_EQ(paintedColumns(), oneGlyph)
            << "only the glyph before the failure stays: " << c.message;
    }
}

TEST(FdOutputFaults, ShortWriteIsRefusedAndTheNextPresentWritesTheWholeFrame) {
    // As a device with less memory than a frame answers.
    FramebufferFile fb(Canvas::BUFFER_SIZE, '\x55');
    FdOutput output(open(fb.path.c_str(), O_WRONLY | O_CLOEXEC));
    std::vector<unsigned char> frame(Canvas::BUFFER_SIZE, 0x11);
    shortWrite = true;
    EXPECT_FALSE(output.present(frame.data()));
    EXPECT_NE(fb.contents(), frame) << "the write was not cut short";

    // Only one byte changes. The whole file must still match the new frame, so the present after a
    // refused write has to write every byte, not just the changed span.
    frame[0]++;
    EXPECT_TRUE(output.present(frame.data()));
    EXPECT_EQ(fb.contents(), frame);
}

}  // namespace
