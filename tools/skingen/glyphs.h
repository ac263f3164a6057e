// Pixel-art tables of the default skin: the small TEXT font, a tiny label
// font for the fixed captions, the seven-segment map of the large time
// digits, and small icons.
//
// A bitmap is a list of equally long rows; '#' marks ink, any other
// character background. Look a glyph up with textGlyph / labelGlyph and draw
// it with drawBitmap.
#pragma once

#include <string>
#include <vector>

#include "tools/skingen/image.h"

namespace skingen {

using Bitmap = std::vector<std::string>;

// TEXT glyph of `c` (upper case; '@' is 6 wide, '-' 4, the rest 5; 6 rows).
// Ink stays in the left 4 columns except for '@': the fifth column is the gap
// to the next glyph, and digits are cut 4 wide for the song length.
const Bitmap& textGlyph(char c);

// Caption glyph, 3 x 5. Aborts the program for a character it lacks, so a
// caption typo shows up when the art is generated.
const Bitmap& labelGlyph(char c);

// Width in pixels of `text` in caption glyphs, one column between glyphs.
int labelWidth(const std::string& text);

// Draws `text` in caption glyphs with the top left corner at (x, y).
void drawLabel(Image& img, const std::string& text, int x, int y, Rgb ink);

// Draws the '#' pixels of `bm` with the top left corner at (x, y).
void drawBitmap(Image& img, const Bitmap& bm, int x, int y, Rgb ink);

// Seven-segment digit cell, 9 x 13: each pixel names its segment, 'a' (top)
// to 'g' (middle), or '.' for none.
const Bitmap& segmentMap();

// Segments lit for digit d (0..9), as a string of segment letters.
const char* digitSegments(int d);

// Icon of the repeat button, 9 x 7.
const Bitmap& repeatIcon();

}  // namespace skingen
