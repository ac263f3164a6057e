// Where every sprite of the default skin lies in its sheet.
//
// skingen paints each sheet at exactly these rectangles and sizes each sheet
// from this table; the skingen test checks the written PNG files against it.
// Sheet coordinates: origin at the sheet's top left, x right, y down. The
// rectangles are the ones the skin's drawing code derives from its layout
// (skin/geometry.h); the test recomputes them from there.
#pragma once

namespace skingen {

struct Sheet {
    const char* file;  // file name inside the skin directory
    int width;
    int height;
};

// The sheets, in the order the skin loader reads them; the equalizer's last.
inline constexpr Sheet kSheets[] = {
    {"MAIN.PNG", 275, 116},     // the classic window size; the screen shows x 0..239
    {"PLEDIT.PNG", 280, 186},   // the playlist frame, pieces where classic skins have them
    {"TEXT.PNG", 155, 18},      // three rows of 5 x 6 glyph cells
    {"NUMS_EX.PNG", 108, 13},   // ten digits, the blank and the minus cell
    {"PLAYPAUS.PNG", 27, 9},    // playing, paused, stopped
    {"MONOSTER.PNG", 56, 24},   // half the width per indicator: 28 = stereoLeft - monoLeft
    {"CBUTTONS.PNG", 136, 36},  // five transport buttons and eject, released and held
    {"POSBAR.PNG", 272, 10},    // bar, thumb, held thumb
    {"SHUFREP.PNG", 74, 84},    // repeat, shuffle (four rows each), EQ and PL, off and lit
    {"TITLEBAR.PNG", 267, 15},  // the strip at x 27 is the one drawn
    {"VOLUME.PNG", 68, 432},    // 28 strips, thumbs at y 422
    {"EQMAIN.PNG", 275, 315},   // the classic equalizer window's sheet (skin/eqpanel.h)
};

// The classic layout's sheets, in the classic geometry, written to the
// skin's classic/ folder: the main window at its classic 275 x 116 size,
// every sprite where classic skins have it.
inline constexpr Sheet kClassicSheets[] = {
    {"MAIN.PNG", 275, 116},     // the whole window
    {"TITLEBAR.PNG", 344, 87},  // focused bar at (27, 0) 275 x 14
    {"CBUTTONS.PNG", 136, 36},  // as the phone's: buttons 23 apart, held row 18
    {"POSBAR.PNG", 307, 10},    // bar 248 wide, thumbs 29 wide at 248 and 278
    {"VOLUME.PNG", 68, 433},    // strips 13 high every 15 rows, thumbs at y 422
    {"SHUFREP.PNG", 92, 85},    // repeat, shuffle every 15 rows; EQ, PL at y 61, 73
    {"PLAYPAUS.PNG", 42, 9},    // states, then the "loaded" columns
    {"MONOSTER.PNG", 56, 24},   // stereo 29 wide, mono 27 wide
};

struct Sprite {
    const char* file;
    const char* what;
    int x, y, w, h;
};

// Every rectangle the skin cuts, plus the eject button, which completes the
// transport sheet although nothing on screen answers it.
inline constexpr Sprite kSprites[] = {
    {"MAIN.PNG", "background", 0, 0, 275, 116},
    {"EQMAIN.PNG", "equalizer background", 0, 0, 275, 116},
    {"EQMAIN.PNG", "ON off, on, pressed", 10, 119, 236, 12},
    {"EQMAIN.PNG", "slider thumb, pressed", 0, 164, 11, 23},
    {"EQMAIN.PNG", "slider frames", 13, 164, 209, 128},
    {"EQMAIN.PNG", "presets, pressed", 224, 164, 44, 24},
    {"EQMAIN.PNG", "graph, line colours", 0, 294, 116, 19},
    {"EQMAIN.PNG", "preamp line", 0, 314, 113, 1},
    {"TITLEBAR.PNG", "title bar", 27, 0, 240, 15},

    {"POSBAR.PNG", "seek bar", 0, 0, 212, 10},
    {"POSBAR.PNG", "thumb", 212, 0, 30, 10},
    {"POSBAR.PNG", "held thumb", 242, 0, 30, 10},

    {"NUMS_EX.PNG", "digit 0", 0, 0, 9, 13},
    {"NUMS_EX.PNG", "digit 1", 9, 0, 9, 13},
    {"NUMS_EX.PNG", "digit 2", 18, 0, 9, 13},
    {"NUMS_EX.PNG", "digit 3", 27, 0, 9, 13},
    {"NUMS_EX.PNG", "digit 4", 36, 0, 9, 13},
    {"NUMS_EX.PNG", "digit 5", 45, 0, 9, 13},
    {"NUMS_EX.PNG", "digit 6", 54, 0, 9, 13},
    {"NUMS_EX.PNG", "digit 7", 63, 0, 9, 13},
    {"NUMS_EX.PNG", "digit 8", 72, 0, 9, 13},
    {"NUMS_EX.PNG", "digit 9", 81, 0, 9, 13},
    {"NUMS_EX.PNG", "blank sign", 90, 0, 9, 13},
    {"NUMS_EX.PNG", "minus sign", 99, 0, 9, 13},

    {"PLAYPAUS.PNG", "playing", 0, 0, 9, 9},
    {"PLAYPAUS.PNG", "paused", 9, 0, 9, 9},
    {"PLAYPAUS.PNG", "stopped", 18, 0, 9, 9},

    {"MONOSTER.PNG", "stereo lit", 0, 0, 28, 12},
    {"MONOSTER.PNG", "stereo unlit", 0, 12, 28, 12},
    {"MONOSTER.PNG", "mono lit", 28, 0, 28, 12},
    {"MONOSTER.PNG", "mono unlit", 28, 12, 28, 12},

    {"CBUTTONS.PNG", "transport buttons", 0, 0, 114, 18},
    {"CBUTTONS.PNG", "held previous", 0, 18, 22, 18},
    {"CBUTTONS.PNG", "held play", 23, 18, 22, 18},
    {"CBUTTONS.PNG", "held pause", 46, 18, 22, 18},
    {"CBUTTONS.PNG", "held stop", 69, 18, 22, 18},
    {"CBUTTONS.PNG", "held next", 92, 18, 22, 18},
    {"CBUTTONS.PNG", "eject", 114, 0, 22, 16},
    {"CBUTTONS.PNG", "held eject", 114, 16, 22, 16},

    // Rows: 1 off, 16 off and held, 31 on, 46 on and held.
    {"SHUFREP.PNG", "repeat off", 1, 1, 27, 13},
    {"SHUFREP.PNG", "repeat off held", 1, 16, 27, 13},
    {"SHUFREP.PNG", "repeat on", 1, 31, 27, 13},
    {"SHUFREP.PNG", "repeat on held", 1, 46, 27, 13},
    {"SHUFREP.PNG", "shuffle off", 29, 1, 45, 13},
    {"SHUFREP.PNG", "shuffle off held", 29, 16, 45, 13},
    {"SHUFREP.PNG", "shuffle on", 29, 31, 45, 13},
    {"SHUFREP.PNG", "shuffle on held", 29, 46, 45, 13},
    {"SHUFREP.PNG", "EQ off", 1, 62, 21, 10},
    {"SHUFREP.PNG", "PL off", 23, 62, 21, 10},
    {"SHUFREP.PNG", "EQ lit", 1, 74, 21, 10},
    {"SHUFREP.PNG", "PL lit", 23, 74, 21, 10},

    // The playlist frame: the pieces the playlist view cuts (skin/playlistview.cpp).
    {"PLEDIT.PNG", "top left corner", 0, 0, 25, 20},
    {"PLEDIT.PNG", "title", 26, 0, 100, 20},
    {"PLEDIT.PNG", "top filler", 127, 0, 25, 20},
    {"PLEDIT.PNG", "top right corner", 153, 0, 25, 20},
    {"PLEDIT.PNG", "left side", 0, 42, 12, 29},
    {"PLEDIT.PNG", "right side", 31, 42, 20, 29},
    {"PLEDIT.PNG", "bottom left", 0, 72, 125, 38},
    {"PLEDIT.PNG", "bottom right", 126, 72, 150, 38},

    // Strip i at y 15 i + 2 (volImageLineHeigth), i = 0..27 (numBars).
    {"VOLUME.PNG", "strip 0", 0, 2, 68, 10},
    {"VOLUME.PNG", "strip 1", 0, 17, 68, 10},
    {"VOLUME.PNG", "strip 2", 0, 32, 68, 10},
    {"VOLUME.PNG", "strip 3", 0, 47, 68, 10},
    {"VOLUME.PNG", "strip 4", 0, 62, 68, 10},
    {"VOLUME.PNG", "strip 5", 0, 77, 68, 10},
    {"VOLUME.PNG", "strip 6", 0, 92, 68, 10},
    {"VOLUME.PNG", "strip 7", 0, 107, 68, 10},
    {"VOLUME.PNG", "strip 8", 0, 122, 68, 10},
    {"VOLUME.PNG", "strip 9", 0, 137, 68, 10},
    {"VOLUME.PNG", "strip 10", 0, 152, 68, 10},
    {"VOLUME.PNG", "strip 11", 0, 167, 68, 10},
    {"VOLUME.PNG", "strip 12", 0, 182, 68, 10},
    {"VOLUME.PNG", "strip 13", 0, 197, 68, 10},
    {"VOLUME.PNG", "strip 14", 0, 212, 68, 10},
    {"VOLUME.PNG", "strip 15", 0, 227, 68, 10},
    {"VOLUME.PNG", "strip 16", 0, 242, 68, 10},
    {"VOLUME.PNG", "strip 17", 0, 257, 68, 10},
    {"VOLUME.PNG", "strip 18", 0, 272, 68, 10},
    {"VOLUME.PNG", "strip 19", 0, 287, 68, 10},
    {"VOLUME.PNG", "strip 20", 0, 302, 68, 10},
    {"VOLUME.PNG", "strip 21", 0, 317, 68, 10},
    {"VOLUME.PNG", "strip 22", 0, 332, 68, 10},
    {"VOLUME.PNG", "strip 23", 0, 347, 68, 10},
    {"VOLUME.PNG", "strip 24", 0, 362, 68, 10},
    {"VOLUME.PNG", "strip 25", 0, 377, 68, 10},
    {"VOLUME.PNG", "strip 26", 0, 392, 68, 10},
    {"VOLUME.PNG", "strip 27", 0, 407, 68, 10},
    {"VOLUME.PNG", "thumb", 0, 422, 14, 10},
    {"VOLUME.PNG", "held thumb", 14, 422, 14, 10},
};

// TEXT glyph cells: each character with its cell's top left corner and the
// width the font cuts; every cell is 6 high. Letters are listed once, in
// upper case: lower case shares the cell.
struct TextCell {
    char c;
    int x, y, w;
};

inline constexpr TextCell kTextCells[] = {
    {'A', 0, 0, 5},   {'B', 5, 0, 5},   {'C', 10, 0, 5},  {'D', 15, 0, 5},   {'E', 20, 0, 5},
    {'F', 25, 0, 5},  {'G', 30, 0, 5},  {'H', 35, 0, 5},  {'I', 40, 0, 5},   {'J', 45, 0, 5},
    {'K', 50, 0, 5},  {'L', 55, 0, 5},  {'M', 60, 0, 5},  {'N', 65, 0, 5},   {'O', 70, 0, 5},
    {'P', 75, 0, 5},  {'Q', 80, 0, 5},  {'R', 85, 0, 5},  {'S', 90, 0, 5},   {'T', 95, 0, 5},
    {'U', 100, 0, 5}, {'V', 105, 0, 5}, {'W', 110, 0, 5}, {'X', 115, 0, 5},  {'Y', 120, 0, 5},
    {'Z', 125, 0, 5}, {'"', 130, 0, 5}, {'@', 136, 0, 6}, {'0', 0, 6, 5},    {'1', 5, 6, 5},
    {'2', 10, 6, 5},  {'3', 15, 6, 5},  {'4', 20, 6, 5},  {'5', 25, 6, 5},   {'6', 30, 6, 5},
    {'7', 35, 6, 5},  {'8', 40, 6, 5},  {'9', 45, 6, 5},  {'|', 50, 6, 5},   {'.', 55, 6, 5},
    {':', 60, 6, 5},  {'(', 65, 6, 5},  {')', 70, 6, 5},  {'-', 75, 6, 4},   {'\'', 80, 6, 5},
    {'!', 85, 6, 5},  {'_', 90, 6, 5},  {'+', 95, 6, 5},  {'\\', 100, 6, 5}, {'/', 105, 6, 5},
    {'[', 110, 6, 5}, {']', 115, 6, 5}, {'^', 120, 6, 5}, {'&', 125, 6, 5},  {'%', 130, 6, 5},
    {',', 135, 6, 5}, {'=', 140, 6, 5}, {'$', 145, 6, 5}, {'#', 150, 6, 5},  {'?', 15, 12, 5},
    {' ', 25, 12, 5},  // the blank cell: every byte without a glyph of its own
};

}  // namespace skingen
