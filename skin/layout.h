// The screen's layout as a value: which layout (the phone's 240-pixel one or
// the classic window's 275-pixel one), the canvas size, where the main window
// and the lower panel (the playlist and the panels beside it) sit, and where
// every sprite of the main window is drawn and cut from its sheets.
//
//   Layout layout = chooseLayout(800, 480, 0, 4);   // classic, 275 x 240 at scale 2
//   Canvas canvas(std::move(output), layout.width, layout.height);
//   mainwindow::drawVolume(sheets, *layout.sprites, state, g);
//   PlaylistView::setArea(layout.panel);
//
// Pure values and functions; the sprite tables are constants.
#pragma once

// A rectangle on the canvas: top left corner and size.
struct LayoutRect {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool operator==(const LayoutRect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// Where the main window's sprites go on the canvas and which sheet pixels
// they are cut from. Two tables exist: the phone layout's, drawn from the
// skin's converted 240-pixel sheets, and the classic layout's, drawn from its
// sheets in classic geometry (SkinSheets::classic).
struct MainGeometry {
    bool classicSheets;  // draws from SkinSheets::classic
    // The title bar: the sheet's focused bar from (titleSrcX, 0).
    int titleSrcX, titleWidth, titleHeight;
    // Rows of MAIN drawn; 0: the whole sheet.
    int mainRows;
    // The time display: sign cell at (timeX, timeY), digits further right.
    int timeX, timeY;
    int digitOffsets[4];
    int timeWidth;  // the touch area, from timeX, 13 rows high
    // Play state sprite at (stateX, stateY).
    int stateX, stateY;
    // The song's "(mm:ss)" length; -1: not shown.
    int lengthX;
    // The scrolling title in TEXT glyphs.
    int titleX, titleY;
    unsigned int titleGlyphs;
    // Bit rate, sample rate.
    int bitrateX, rateX, ratesY;
    // Mono and stereo: their sheet columns and widths (0: half the sheet
    // each, mono on the right half), and screen positions.
    int monoSrcX, monoWidth, stereoWidth, monoX, stereoX, channelsY;
    // The seek bar: (seekSrcX 0, 0) seekWidth x seekHeight at (seekX, seekY);
    // the thumb from sheet column seekThumbSrcX (held: seekHeldSrcX).
    int seekX, seekY, seekWidth, seekHeight;
    int seekThumbWidth, seekThumbSrcX, seekHeldSrcX;
    // The volume bar: strip k at sheet (0, 15 k + volumeSrcTop); its thumb
    // at sheet row volumeThumbSrcY, column volumeThumbSrcX (pressed:
    // volumeHeldSrcX), drawn at row volumeThumbY; the thumb travels
    // volumeTravel pixels.
    int volumeX, volumeY, volumeWidth, volumeHeight, volumeSrcTop;
    int volumeThumbWidth, volumeThumbHeight, volumeThumbY, volumeThumbSrcY;
    int volumeThumbSrcX, volumeHeldSrcX, volumeTravel;
    // Transport: CBUTTONS (0, 0) transportWidth x transportHeight at
    // (transportX, transportY); button i is buttonPitch wide from there; a
    // held one drawn from row transportHeight, heldWidth wide.
    int transportX, transportY, transportWidth, transportHeight, buttonPitch, heldWidth;
    // Shuffle and repeat from SHUFREP: sprite row = shufRepSrcTop + 15 per
    // state (off, off held, on, on held).
    int shufRepY, shufRepHeight, shufRepSrcTop;
    int shuffleSrcX, shuffleWidth, shuffleX;
    int repeatSrcX, repeatWidth, repeatX;
    // EQ and PL from SHUFREP: unlit row eqplSrcY, lit PL row eqplLitSrcY.
    int eqSrcX, plSrcX, eqplSrcY, eqplLitSrcY, eqplWidth, eqplHeight, eqX, plX, eqplY;
    // The close button's touch area.
    LayoutRect close;
};

// The sprite tables of the two layouts.
const MainGeometry& phoneGeometry();
const MainGeometry& classicGeometry();

// A layout; by default the phone's, 240 x 320.
struct Layout {
    enum class Kind { Phone, Classic };
    Kind kind = Kind::Phone;
    int width = 240, height = 320;       // the canvas
    int scale = 1;                       // canvas pixels to screen pixels
    LayoutRect main{0, 0, 240, 116};     // the main window
    LayoutRect panel{0, 116, 240, 204};  // the lower panel (the playlist view)
    const MainGeometry* sprites = &phoneGeometry();

    bool classic() const { return kind == Kind::Classic; }
};

// The layout of a canvas of width x height: the classic one from 275 columns
// on (the width of kClassicFrameWidth), else the phone's. The panel fills
// the canvas below the main window.
Layout layoutForCanvas(int width, int height, int scale = 1);

// The layout for a screen of screenWidth x screenHeight pixels turned by
// `rotation` (0, 90, 180, 270) with a scale of at most maxScale: the classic
// layout when the turned screen is at least 275 wide, as tall as it allows
// at the largest whole scale that fits; else the phone's. A screen under 240
// in either direction gets none: false.
bool chooseLayout(int screenWidth, int screenHeight, int rotation, int maxScale, Layout& layout);
