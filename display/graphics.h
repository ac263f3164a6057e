// Drawing interface over the canvas: sprite blits with a background colour,
// rectangles, and text in a small built-in 8 x 9 bitmap font with a one-pixel
// outline.
//
//   Graphics g(&canvas);
//   g.drawImage(sheet, srcX, srcY, w, h, dstX, dstY);   // sprite from a sheet
//   g.drawString("Hi", 10, 10, 255, 255, 255, 0, 0, 0);  // white on black outline
//
// Nothing is clipped here beyond what the canvas ignores off-screen.
#ifndef DISPLAY_GRAPHICS_H
#define DISPLAY_GRAPHICS_H

class Canvas;
class PngImage;

// Built-in font: 6 blocks of 9 text rows, 16 glyphs of 8 characters side by
// side per block, for the codes 32 to 127. "#" is a text pixel, "." an
// outline pixel, a blank leaves the canvas alone.
extern const int font_width;
extern const int font_height;
extern const char* const font[54];

class Graphics {
public:
    explicit Graphics(Canvas* canvas);

    // Background colour (0xRRGGBB) that four-channel sprites blend against.
    // The setters carry the getters' names, taking the new value.
    void getBgColor(unsigned long rgb);
    void getBgRed(unsigned char red) { bgRed = red; }
    void getBgGreen(unsigned char green) { bgGreen = green; }
    void getBgBlue(unsigned char blue) { bgBlue = blue; }
    unsigned char getBgRed() const { return bgRed; }
    unsigned char getBgGreen() const { return bgGreen; }
    unsigned char getBgBlue() const { return bgBlue; }
    // Kept as it always was: answers the blue component only.
    unsigned char getBgColor() const { return bgBlue; }

    void drawImage(PngImage* image, unsigned short x, unsigned short y);
    void drawImage(PngImage* image, unsigned short srcX, unsigned short srcY, unsigned short width,
                   unsigned short height, unsigned short dstX, unsigned short dstY);

    void drawChar(char c, unsigned short x, unsigned short y, unsigned char red,
                  unsigned char green, unsigned char blue, unsigned char outlineRed,
                  unsigned char outlineGreen, unsigned char outlineBlue);
    // Glyphs advance by 7 pixels: each cell's blank last column lies under
    // the next glyph's first.
    void drawString(const char* text, unsigned short x, unsigned short y, unsigned char red,
                    unsigned char green, unsigned char blue, unsigned char outlineRed,
                    unsigned char outlineGreen, unsigned char outlineBlue);

    void fillRect(unsigned short x, unsigned short y, unsigned short width, unsigned short height,
                  unsigned char red, unsigned char green, unsigned char blue);
    // Outline with corners at (x, y) and (x + width, y + height), both included.
    void drawRect(unsigned short x, unsigned short y, unsigned short width, unsigned short height,
                  unsigned char red, unsigned char green, unsigned char blue);
    void whiteBox(unsigned short x, unsigned short y, unsigned short width, unsigned short height);

private:
    Canvas* screen;
    unsigned char bgBlue;
    unsigned char bgGreen;
    unsigned char bgRed;
};

#endif
