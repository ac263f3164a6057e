// Outline-font text on the canvas through FreeType 2: open a font file, pick
// a pixel size, draw a string along a baseline rotated by any angle, with
// kerning. Coverage is not blended: any covered pixel gets the full colour.
//
//   Font f(&canvas);
//   if (f.init("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") == 0) {
//       f.setSize(0, 14);
//       f.drawString(10, 40, 0.0, "Hello", 255, 255, 255);  // baseline at row 40
//   }
//
// For small text in a box: setMonochrome(true) hints glyphs to whole pixels,
// textWidth() tells how far a string advances, and setClip() keeps every
// pixel inside a rectangle.
#ifndef DISPLAY_FONT_H
#define DISPLAY_FONT_H

#include <ft2build.h>
#include FT_FREETYPE_H

class Canvas;

class Font {
public:
    explicit Font(Canvas* canvas);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // 0, -2 FreeType cannot start, -3 unknown file format, -4 other error.
    int init(const char* path);
    // Faces in the opened file, or -1 with none open.
    int getNumFaces();
    // FreeType's error code (0 on success), or -1 with no face open.
    int setSize(unsigned short width, unsigned short height);
    // Pen starts at (x, y) with y the baseline row; angle in radians,
    // counter-clockwise. 0, -1 with no face open, -5 on a FreeType error.
    int drawString(unsigned short x, unsigned short y, double angle, const char* text,
                   unsigned char red, unsigned char green, unsigned char blue);
    // How far the pen moves over `text` drawn at angle 0, in whole pixels
    // rounded up; 0 with no face open or on a FreeType error.
    int textWidth(const char* text);
    // Glyphs hinted and rendered to one bit per pixel: crisper at small
    // sizes than the default 8-bit coverage. Off until set.
    void setMonochrome(bool on) { monochrome = on; }
    // Only pixels with left <= x < right and top <= y < bottom are painted
    // from now on; the whole canvas until set.
    void setClip(int left, int top, int right, int bottom);

    // Paints the covered pixels of a rendered glyph; the bitmap's pixel
    // (column j, row i), counted from 0, lands at (x + j + 1, y + i + 1).
    void draw_font_bitmap(FT_Bitmap* bitmap, unsigned short x, unsigned short y, unsigned char red,
                          unsigned char green, unsigned char blue);

private:
    FT_Int32 loadFlags() const;

    FT_Library library;
    Canvas* screen;
    FT_Face face;
    bool monochrome = false;
    int clipLeft = 0, clipTop = 0, clipRight = 65536, clipBottom = 65536;
};

#endif
