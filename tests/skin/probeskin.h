// Test support for the skin: a probe skin whose every pixel tells which sheet
// and which sheet pixel it is, plus a frame model to compare the canvas with.
//
// Each probe sheet pixel carries a number unique over all sheets (never 0),
// spread over the 6 bits per channel that survive the canvas's 18-bit
// packing. Reading a canvas pixel back therefore gives "sheet S, pixel
// (x, y)" or "nothing drawn" (0). Tests list the sprites they expect in an
// ExpectedFrame and compare it with the whole canvas, so a sprite cut from
// the wrong place, drawn at the wrong place, or drawn when it should not be,
// all show up as mismatching pixels.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

class Canvas;

enum Sheet {
    MAIN,
    PLEDIT,
    TEXT,
    NUMS_EX,
    PLAYPAUS,
    MONOSTER,
    CBUTTONS,
    POSBAR,
    SHUFREP,
    TITLEBAR,
    VOLUME,
    SHEET_COUNT
};

struct SheetSize {
    int width, height;
};

// The probe sheets' file names and default sizes.
const char* sheetFile(Sheet sheet);
SheetSize defaultSize(Sheet sheet);

// Writes a probe sheet of the given size as an 8-bit RGB PNG.
void writeProbeSheet(const std::string& path, Sheet sheet, SheetSize size);
// Writes all eleven sheets in their default sizes and a PLEDIT.TXT to `dir`
// (created).
void writeProbeSkin(const std::string& dir);

// What one canvas pixel shows: sheet and sheet pixel, or nothing (sheet < 0).
struct Probe {
    int sheet = -1;
    int x = 0, y = 0;
    bool operator==(const Probe& o) const {
        return sheet == o.sheet && (sheet < 0 || (x == o.x && y == o.y));
    }
};
Probe probeAt(const Canvas& canvas, int x, int y);
std::string describe(const Probe& probe);

// The frame a test expects: nothing drawn, then sprites painted in order.
// Sizes are the drawn sizes, after any clipping.
class ExpectedFrame {
public:
    ExpectedFrame();
    ExpectedFrame& sprite(Sheet sheet, int srcX, int srcY, int width, int height, int dstX,
                          int dstY);
    const Probe& at(int x, int y) const { return pixels[y * 240 + x]; }

private:
    std::vector<Probe> pixels;
};

// Whole-canvas comparison; on failure names the first mismatching pixels.
::testing::AssertionResult sameFrame(const Canvas& canvas, const ExpectedFrame& expected);

// The small-text glyph shown by the 5 x 6 cell at (x, y), decoded from the
// TEXT cell it was cut from: an upper-case letter, a digit, ' ' for the blank
// cell, '*' for any other sprite and '\0' where nothing is drawn.
char glyphAt(const Canvas& canvas, int x, int y);

struct Point {
    int x, y;
};
// TEXT cell of the glyph that draws byte c (letters, digits; else blank).
Point textCell(char c);
