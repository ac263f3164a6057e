// FreeType text renderer: glyph by glyph, each transformed to the pen
// position and rendered to 8-bit coverage, then painted pixel by pixel.
#include "display/font.h"

#include <math.h>
#include <stdio.h>

#include "config/log.h"
#include "display/canvas.h"

Font::Font(Canvas* canvas) : library(nullptr), screen(canvas), face(nullptr) {}

Font::~Font() {
    // Releases every face opened through the library as well.
    if (library) FT_Done_FreeType(library);
}

int Font::init(const char* path) {
    // The library is started once and kept across calls; only a failed start resets it to null, so
    // a later init tries again.
    if (!library && FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        return -2;
    }
    FT_Face opened = nullptr;
    FT_Error error = FT_New_Face(library, path, 0, &opened);
    // A failed open leaves no face, so drawString, setSize and getNumFaces answer -1 until an init
    // succeeds.
    face = error ? nullptr : opened;
    if (error == FT_Err_Unknown_File_Format) return -3;
    return error ? -4 : 0;
}

int Font::getNumFaces() { return face ? static_cast<int>(face->num_faces) : -1; }

int Font::setSize(unsigned short width, unsigned short height) {
    return face ? FT_Set_Pixel_Sizes(face, width, height) : -1;
}

int Font::drawString(unsigned short x, unsigned short y, double angle, const char* text,
                     unsigned char red, unsigned char green, unsigned char blue) {
    if (!face) return -1;
    const double c = cos(angle), s = sin(angle);
    // The rotation matrix is in 16.16 fixed point, as FT_Set_Transform takes it: angle 0 gives xx
    // = yy = 65536 and zero shear, the identity.
    FT_Matrix matrix;
    matrix.xx = static_cast<FT_Fixed>(c * 65536.0);
    matrix.xy = static_cast<FT_Fixed>(-s * 65536.0);
    matrix.yx = static_cast<FT_Fixed>(s * 65536.0);
    matrix.yy = static_cast<FT_Fixed>(c * 65536.0);
    // 26.6 units. The vertical part only nudges the outline by a fraction of
    // a pixel; the glyph's row comes from y and bitmap_top below.
    FT_Vector pen;
    pen.x = static_cast<FT_Pos>(x) * 64;
    pen.y = static_cast<FT_Pos>(y / 64.0);

    FT_UInt previous = 0;
    // Each byte is looked up as a character code on its own, so a multi-byte UTF-8 character
    // becomes several lookups.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        FT_UInt index = FT_Get_Char_Index(face, *p);
        if (FT_HAS_KERNING(face) && previous && index) {
            FT_Vector delta;
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta);
            // The horizontal kerning is turned onto the rotated baseline, so at angle 0 only pen.x
            // moves.
            pen.x += static_cast<FT_Pos>(delta.x * c);
            pen.y += static_cast<FT_Pos>(delta.x * s);
        }
        // The transform and pen are set before every load, so bitmap_left and bitmap_top already
        // include the pen position.
        FT_Set_Transform(face, &matrix, &pen);
        FT_Error error = FT_Load_Glyph(face, index, loadFlags());
        if (error) {
            logOut(
                " PNGwriter::plot_text - ERROR **: FreeType: Could not load glyph (in loop). "
                "(FreeType error %d).\n",
                error);
            return -5;
        }
        FT_GlyphSlot slot = face->glyph;
        // The render mode follows monochrome, as loadFlags() does, so hinting and rendering agree.
        if (FT_Render_Glyph(slot, monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL)) {
            logOut(" PNGwriter::plot_text - ERROR **: FreeType: Render glyph error.\n");
            return -5;
        }
        // Canvas rows grow downward while FreeType's y grows upward, hence y minus bitmap_top for
        // the glyph's top row.
        draw_font_bitmap(&slot->bitmap, static_cast<unsigned short>(slot->bitmap_left),
                         static_cast<unsigned short>(y - slot->bitmap_top), red, green, blue);
        previous = index;
        pen.x += slot->advance.x;
        pen.y += slot->advance.y;
    }
    return 0;
}

int Font::textWidth(const char* text) {
    if (!face) return 0;
    // The same advances as drawString at angle 0: the identity transform.
    FT_Set_Transform(face, nullptr, nullptr);
    FT_Pos width = 0;
    FT_UInt previous = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        FT_UInt index = FT_Get_Char_Index(face, *p);
        if (FT_HAS_KERNING(face) && previous && index) {
            FT_Vector delta;
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta);
            width += delta.x;
        }
        // Any load error gives 0, the same answer as an empty string.
        if (FT_Load_Glyph(face, index, loadFlags())) return 0;
        width += face->glyph->advance.x;
        previous = index;
    }
    // Rounds 26.6 units up to pixels: 650 (10.16 px) gives (650 + 63) / 64 = 11.
    return static_cast<int>((width + 63) / 64);
}

void Font::setClip(int left, int top, int right, int bottom) {
    clipLeft = left;
    clipTop = top;
    clipRight = right;
    clipBottom = bottom;
}

FT_Int32 Font::loadFlags() const {
    // With monochrome set, the hinting targets one-bit output, matching the mono render drawString
    // asks for.
    return monochrome ? FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT;
}

void Font::draw_font_bitmap(FT_Bitmap* bitmap, unsigned short x, unsigned short y,
                            unsigned char red, unsigned char green, unsigned char blue) {
    // Rows are `pitch` bytes apart, which may exceed the width; a negative
    // pitch stores the bottom row first.
    const int stride = bitmap->pitch < 0 ? -bitmap->pitch : bitmap->pitch;
    const bool mono = bitmap->pixel_mode == FT_PIXEL_MODE_MONO;
    for (unsigned int i = 1; i <= bitmap->rows; ++i) {
        // With 3 rows and a negative pitch, canvas row i = 1 reads stored row 2.
        unsigned int stored = bitmap->pitch < 0 ? bitmap->rows - i : i - 1;
        const unsigned char* row = bitmap->buffer + size_t(stored) * stride;
        for (unsigned int j = 1; j <= bitmap->width; ++j) {
            // Mono rows hold eight pixels per byte, leftmost in the top bit: column 10 is byte 1,
            // mask 0x20. Gray rows hold one coverage byte per pixel, and any nonzero value counts.
            bool covered =
                mono ? (row[(j - 1) >> 3] & (0x80 >> ((j - 1) & 7))) != 0 : row[j - 1] != 0;
            const unsigned short px = static_cast<unsigned short>(x + j);
            const unsigned short py = static_cast<unsigned short>(y + i);
            // The defaults of 65536 for right and bottom exceed every unsigned short, so an unset
            // clip passes every pixel.
            if (covered && px >= clipLeft && px < clipRight && py >= clipTop && py < clipBottom)
                screen->setPixel(px, py, red, green, blue);
        }
    }
}
