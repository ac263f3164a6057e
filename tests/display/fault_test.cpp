// Failure paths that need a failing library or allocator: this test program
// is linked with --wrap for the libpng constructors, FreeType's start-up and
// malloc, so each can be made to fail on request.
#include "display/font.h"
#include "display/pngimage.h"

#include <gtest/gtest.h>

#include "tests/display/pngfixture.h"

namespace {
bool failReadStruct = false;
bool failInfoStruct = false;
size_t failMallocOfSize = 0;  // 0: never
bool failFreeType = false;
}  // namespace

extern "C" {
png_structp __real_png_create_read_struct(png_const_charp, png_voidp, png_error_ptr, png_error_ptr);
png_infop __real_png_create_info_struct(png_const_structrp);
void* __real_malloc(size_t);
FT_Error __real_FT_Init_FreeType(FT_Library*);

png_structp __wrap_png_create_read_struct(png_const_charp version, png_voidp errorPtr,
                                          png_error_ptr errorFn, png_error_ptr warnFn)
{
    return failReadStruct ? nullptr : __real_png_create_read_struct(version, errorPtr, errorFn, warnFn);
}

png_infop __wrap_png_create_info_struct(png_const_structrp png)
{
    return failInfoStruct ? nullptr : __real_png_create_info_struct(png);
}

void* __wrap_malloc(size_t size)
{
    return size == failMallocOfSize ? nullptr : __real_malloc(size);
}

FT_Error __wrap_FT_Init_FreeType(FT_Library* library)
{
    return failFreeType ? FT_Err_Out_Of_Memory : __real_FT_Init_FreeType(library);
}
}

namespace {

TEST(PngImageFaults, StructureCreationFailureGivesMinusThree)
{
    TempDir dir;
    PngPicture picture;
    picture.rows = {{1, 2, 3}};
    ASSERT_TRUE(writePng(dir.file("a.png"), picture));
    for (bool readFails : {true, false}) {
        PngImage image;
        failReadStruct = readFails;
        failInfoStruct = !readFails;
        int code = image.init(dir.file("a.png").c_str());
        failReadStruct = failInfoStruct = false;
        EXPECT_EQ(code, -3) << (readFails ? "read struct" : "info struct");
        EXPECT_EQ(image.getImage(), nullptr);
        // The leak checker shows whether the read struct made before a
        // failing info struct was released.
    }
}

TEST(PngImageFaults, OutOfMemoryWhileDecodingGivesNull)
{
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
        failMallocOfSize = size;
        unsigned char* data = image.getImage();
        failMallocOfSize = 0;
        EXPECT_EQ(data, nullptr) << size;
        EXPECT_EQ(image.getImage(), nullptr) << "decoder must be gone after " << size;
    }
}

TEST(FontFaults, FreeTypeThatCannotStartGivesMinusTwo)
{
    Font font(nullptr);
    failFreeType = true;
    EXPECT_EQ(font.init("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), -2);
    failFreeType = false;
    EXPECT_EQ(font.getNumFaces(), -1);
    // A later attempt starts the library after all.
    EXPECT_EQ(font.init("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 0);
}

}  // namespace
