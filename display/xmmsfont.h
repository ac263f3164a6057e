// Text and numbers in the skin's own bitmap fonts: the TEXT sheet (5 x 6
// cells: letters, digits, punctuation) and the NUMS_EX sheet (9 x 13 digits
// of the time display). Every glyph is a region blit through Graphics, which
// clips; the font itself never clips.
//
//   XmmsFont text(&g, &numsEx, &textSheet);
//   text.drawSmallText("Artist - Title", 111, 27);
//   text.drawNumbers(305, 48, 26);
//
// The sheets and the Graphics object are not owned and must outlive the font.
#ifndef DISPLAY_XMMSFONT_H
#define DISPLAY_XMMSFONT_H

class Graphics;
class PngImage;

class XmmsFont {
public:
    XmmsFont(Graphics* g, PngImage* numbers, PngImage* text);
    ~XmmsFont() {}

    // Each byte of `s` as a TEXT glyph, 5 pixels apart; bytes without a
    // glyph of their own draw the blank cell.
    void drawSmallText(const char* s, unsigned short x, unsigned short y);
    // The decimal digits of n in TEXT cells; 0 and below draw nothing.
    void drawSmallNumbers(int n, unsigned short x, unsigned short y);
    // As above, padded on the left with 0 cells to `digits` digits.
    void drawSmallNumbers(int n, unsigned short x, unsigned short y, unsigned short digits);
    // The decimal digits of n in NUMS_EX cells, 12 pixels apart.
    void drawNumbers(int n, unsigned short x, unsigned short y);

private:
    void drawSmallDigits(const char* digits, unsigned short x, unsigned short y);

    PngImage* numSheet;
    PngImage* textSheet;
    Graphics* graphics;
};

#endif
