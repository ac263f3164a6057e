// Drawing primitives and the built-in font renderer (glyph rows in builtinfont.cpp).
#include "display/graphics.h"

#include <string.h>

#include "display/canvas.h"

// The background starts black, so sprites blend against black until a setter changes it.
Graphics::Graphics(Canvas* canvas) : screen(canvas), bgBlue(0), bgGreen(0), bgRed(0) {}

// 0x336699 gives red 0x33, green 0x66, blue 0x99; each cast keeps only the low eight bits of its
// shift.
void Graphics::getBgColor(unsigned long rgb) {
    bgRed = static_cast<unsigned char>(rgb >> 16);
    bgGreen = static_cast<unsigned char>(rgb >> 8);
    bgBlue = static_cast<unsigned char>(rgb);
}

// Both blits pass the stored background along with the image.
void Graphics::drawImage(PngImage* image, unsigned short x, unsigned short y) {
    screen->drawImage(image, x, y, bgRed, bgGreen, bgBlue);
}

void Graphics::drawImage(PngImage* image, unsigned short srcX, unsigned short srcY,
                         unsigned short width, unsigned short height, unsigned short dstX,
                         unsigned short dstY) {
    screen->drawImage(image, srcX, srcY, width, height, dstX, dstY, bgRed, bgGreen, bgBlue);
}

void Graphics::drawChar(char c, unsigned short x, unsigned short y, unsigned char red,
                        unsigned char green, unsigned char blue, unsigned char outlineRed,
                        unsigned char outlineGreen, unsigned char outlineBlue) {
    // Codes fold into 0 to 127 and shift to glyph numbers from 0; control codes, and bytes 128 to
    // 159 once folded, have no glyph and draw nothing.
    int i = (static_cast<unsigned char>(c) & 0x7F) - 32;
    if (i < 0) return;
    for (int r = 0; r < font_height; ++r) {
        // Glyph i sits in block i >> 4 at column (i & 15) * font_width: 'A' (65) is glyph 33, in
        // block 2, second cell, text rows 18 to 26.
        const char* row = font[(i >> 4) * font_height + r] + (i & 15) * font_width;
        unsigned short py = static_cast<unsigned short>(y + r);
        for (int k = 0; k < font_width; ++k) {
            unsigned short px = static_cast<unsigned short>(x + k);
            // A blank or any other character leaves the canvas pixel as it was, so glyphs overlay
            // what is beneath.
            if (row[k] == '#')
                screen->setPixel(px, py, red, green, blue);
            else if (row[k] == '.')
                screen->setPixel(px, py, outlineRed, outlineGreen, outlineBlue);
        }
    }
}

void Graphics::drawString(const char* text, unsigned short x, unsigned short y, unsigned char red,
                          unsigned char green, unsigned char blue, unsigned char outlineRed,
                          unsigned char outlineGreen, unsigned char outlineBlue) {
    size_t length = strlen(text);
    for (size_t i = 0; i < length; ++i) {
        drawChar(text[i], x, y, red, green, blue, outlineRed, outlineGreen, outlineBlue);
        // x steps by font_width - 1 per glyph, 7 with 8-wide cells, so "Hi" at x = 10 draws at 10
        // and 17.
        x = static_cast<unsigned short>(x + font_width - 1);
    }
}

void Graphics::fillRect(unsigned short x, unsigned short y, unsigned short width,
                        unsigned short height, unsigned char red, unsigned char green,
                        unsigned char blue) {
    // The bounds are in int, so y + height cannot wrap the loop limit; a zero width or height
    // paints nothing.
    for (int row = y; row < y + height; ++row)
        for (int col = x; col < x + width; ++col)
            screen->setPixel(static_cast<unsigned short>(col), static_cast<unsigned short>(row),
                             red, green, blue);
}

void Graphics::drawRect(unsigned short x, unsigned short y, unsigned short width,
                        unsigned short height, unsigned char red, unsigned char green,
                        unsigned char blue) {
    unsigned short right = static_cast<unsigned short>(x + width);
    unsigned short bottom = static_cast<unsigned short>(y + height);
    // The side edges cover rows y to y + height - 1 and the top and bottom cover columns x to x +
    // width - 1: width 3, height 2 at (0, 0) leaves (3, 2) for the last step.
    for (int row = y; row < y + height; ++row) {
        screen->setPixel(x, static_cast<unsigned short>(row), red, green, blue);
        screen->setPixel(right, static_cast<unsigned short>(row), red, green, blue);
    }
    for (int col = x; col < x + width; ++col) {
        screen->setPixel(static_cast<unsigned short>(col), y, red, green, blue);
        screen->setPixel(static_cast<unsigned short>(col), bottom, red, green, blue);
    }
    // Close the outline at the bottom-right corner, which neither pair of
    // edges reaches.
    if (width > 0 || height > 0) screen->setPixel(right, bottom, red, green, blue);
}

void Graphics::whiteBox(unsigned short x, unsigned short y, unsigned short width,
                        unsigned short height) {
    // The same walk as fillRect, but each pixel takes the canvas's white.
    for (int row = y; row < y + height; ++row)
        for (int col = x; col < x + width; ++col)
            screen->setPixelWhite(static_cast<unsigned short>(col),
                                  static_cast<unsigned short>(row));
}
