// Skin bitmap fonts: the TEXT cell table and the digit strings.
#include "display/xmmsfont.h"

#include <string.h>

#include "display/graphics.h"

namespace {

const unsigned short smallHeight = 6;
const unsigned short smallAdvance = 5;
const unsigned short largeWidth = 9;
const unsigned short largeHeight = 13;
const unsigned short largeAdvance = 12;

struct Cell {
    unsigned short x, y, width;
};

// Punctuation of the TEXT sheet's second row, in sheet order from x = 50.
const char digitRowPunctuation[] = "|.:()-'!_+\\/[]^&%,=$#";

// Upper-cases first, so 'b' and 'B' share one cell: 'B' gives x = 5, y = 0. Letters sit on row y =
// 0, digits on y = 6, and each cell is 5 wide except '@' and '-'.
Cell textCell(unsigned char c) {
    // Letter ranges spelled out: the locale must not decide what a letter is.
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return {static_cast<unsigned short>(5 * (c - 'A')), 0, 5};
    if (c >= '0' && c <= '9') return {static_cast<unsigned short>(5 * (c - '0')), 6, 5};
    switch (c) {
        case '"':
            return {130, 0, 5};
        case '@':
            return {136, 0, 6};
        case '-':
            return {75, 6, 4};
        case '?':
            return {15, 12, 5};
    }
    // A zero byte is kept out because strchr would match the string's terminator and give a cell
    // past the punctuation. A found character takes its index in sheet order: '.' is index 1, so x
    // = 50 + 5 = 55.
    const char* p = c ? strchr(digitRowPunctuation, c) : nullptr;
    if (p) return {static_cast<unsigned short>(50 + 5 * (p - digitRowPunctuation)), 6, 5};
    return {25, 12, 5};  // the blank cell
}

// Writes the decimal digits of n (none for n <= 0), most significant first.
void splitDigits(int n, char* out) {
    // A positive int has at most 10 decimal digits, so 16 bytes hold them and the caller's
    // terminator.
    char reversed[16];
    int count = 0;
    for (; n > 0; n /= 10) reversed[count++] = static_cast<char>('0' + n % 10);
    for (int i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
    out[count] = '\0';
}

}  // namespace

XmmsFont::XmmsFont(Graphics* g, PngImage* numbers, PngImage* text)
    : numSheet(numbers), textSheet(text), graphics(g) {}

void XmmsFont::drawSmallText(const char* s, unsigned short x, unsigned short y) {
    for (; *s; ++s, x = static_cast<unsigned short>(x + smallAdvance)) {
        Cell cell = textCell(static_cast<unsigned char>(*s));
        graphics->drawImage(textSheet, cell.x, cell.y, cell.width, smallHeight, x, y);
    }
}

// Expects only '0' to '9'. It uses the same digit-row cells as textCell without the lookup.
void XmmsFont::drawSmallDigits(const char* digits, unsigned short x, unsigned short y) {
    for (; *digits; ++digits, x = static_cast<unsigned short>(x + smallAdvance))
        graphics->drawImage(textSheet, static_cast<unsigned short>(5 * (*digits - '0')), 6, 5,
                            smallHeight, x, y);
}

void XmmsFont::drawSmallNumbers(int n, unsigned short x, unsigned short y) {
    char digits[16];
    splitDigits(n, digits);
    drawSmallDigits(digits, x, y);
}

// For n = 7 and digits = 2, one '0' cell is drawn at x and then '7' at x + 5. For n <= 0, only the
// padding zeros appear.
void XmmsFont::drawSmallNumbers(int n, unsigned short x, unsigned short y, unsigned short digits) {
    char text[16];
    splitDigits(n, text);
    for (size_t k = strlen(text); k < digits;
         ++k, x = static_cast<unsigned short>(x + smallAdvance))
        drawSmallDigits("0", x, y);
    drawSmallDigits(text, x, y);
}

// NUMS_EX cells are 9 wide at x = 9 * digit and are placed 12 apart. For 305, the sheet x values
// are 27, 0 and 45.
void XmmsFont::drawNumbers(int n, unsigned short x, unsigned short y) {
    char digits[16];
    splitDigits(n, digits);
    for (const char* d = digits; *d; ++d, x = static_cast<unsigned short>(x + largeAdvance))
        graphics->drawImage(numSheet, static_cast<unsigned short>(largeWidth * (*d - '0')), 0,
                            largeWidth, largeHeight, x, y);
}
