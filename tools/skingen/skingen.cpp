// skingen: draws the default skin, a dark theme with a mint LCD, and writes
// its PNG sheets (the equalizer's EQMAIN too) and PLEDIT.TXT into a directory, and the classic
// layout's eight sheets, in the classic geometry, into its classic/ folder.
//
//   skingen OUTDIR        (the committed skin lives in res/winamp)
//
// Build target `skingen_update` regenerates res/winamp in the source tree.
// Sheet sizes and sprite rectangles come from sprites.h, screen positions
// from the skin's layout (skin/geometry.h), the pixel art of fonts and icons
// from glyphs.cpp; colours and shapes are in this file.
// Sprites are copied opaque onto the main window, so every sprite paints its
// background exactly as MAIN has it at the sprite's screen position: the
// body gradient (bodyAt) outside the LCD, the flat LCD colour inside it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "skin/geometry.h"
#include "tools/skingen/glyphs.h"
#include "tools/skingen/image.h"
#include "tools/skingen/sprites.h"

using namespace skingen;

namespace {

// Palette.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kBodyTop{54, 60, 70};
constexpr Rgb kBodyBottom{30, 33, 39};
constexpr Rgb kEdgeLight{92, 100, 114};
constexpr Rgb kEdgeDark{10, 12, 15};
constexpr Rgb kLcd{6, 12, 14};
constexpr Rgb kLcdGhost{10, 22, 21};  // unlit segments
constexpr Rgb kLcdDim{18, 40, 37};    // rules, unlit indicators
constexpr Rgb kLcdLabel{48, 124, 108};
constexpr Rgb kLcdInk{104, 240, 204};
constexpr Rgb kMintDark{30, 110, 92};
constexpr Rgb kFaceTop{84, 92, 104};
constexpr Rgb kFaceBottom{52, 57, 66};
constexpr Rgb kFaceLight{124, 134, 148};
constexpr Rgb kFaceDark{16, 18, 22};
constexpr Rgb kHeldTop{28, 31, 37};
constexpr Rgb kHeldBottom{44, 49, 57};
constexpr Rgb kIcon{216, 224, 234};
constexpr Rgb kCaption{150, 160, 174};
constexpr Rgb kGroove{10, 13, 16};
constexpr Rgb kLedOff{40, 48, 54};

constexpr int kScreenWidth = 240;
constexpr int kWindowHeight = 116;  // MAIN's height; the playlist view lies below
// The LCD band holds the time, the song information and the indicators.
constexpr int kLcdTop = timeTop - 7;
constexpr int kLcdBottom = monostTop + 14;  // last LCD row
// The skin cuts the title bar from this column of TITLEBAR.
constexpr int kTitleBarSheetX = 27;

// Body colour of the window at a screen row below the title bar.
Rgb bodyAt(int screenY) {
    return mix(kBodyTop, kBodyBottom,
               double(screenY - titleBarHeigth) / (kWindowHeight - 1 - titleBarHeigth));
}

// Fills `r` with the body as it lies at screen row `screenY` for r's top row.
void paintBody(Image& img, Rect r, int screenY) {
    for (int i = 0; i < r.h; ++i) img.fill({r.x, r.y + i, r.w, 1}, bodyAt(screenY + i));
}

// Rounds a one-pixel corner off each corner of `r`, showing the body behind.
void roundCorners(Image& img, Rect r, int screenY) {
    Rgb top = bodyAt(screenY), bottom = bodyAt(screenY + r.h - 1);
    img.set(r.x, r.y, top);
    img.set(r.x + r.w - 1, r.y, top);
    img.set(r.x, r.y + r.h - 1, bottom);
    img.set(r.x + r.w - 1, r.y + r.h - 1, bottom);
}

// A push button: raised when released, sunken and darker when held.
void button(Image& img, Rect r, bool held, int screenY) {
    if (held) {
        img.verticalGradient(r, kHeldTop, kHeldBottom);
        img.bevel(r, kFaceDark, kFaceBottom);
    } else {
        img.verticalGradient(r, kFaceTop, kFaceBottom);
        img.bevel(r, kFaceLight, kFaceDark);
    }
    roundCorners(img, r, screenY);
}

// A 3 x 3 indicator lamp; lit, it glows as a round dot.
void led(Image& img, int x, int y, bool lit) {
    img.fill({x, y, 3, 3}, lit ? kMintDark : kFaceDark);
    if (lit) {
        img.fill({x + 1, y, 1, 3}, kLcdInk);
        img.fill({x, y + 1, 3, 1}, kLcdInk);
    } else {
        img.set(x + 1, y + 1, kLedOff);
    }
}

// Triangles of the transport icons; `half` rows above and below `yc`.
// `stretch` widens a right-pointing one (the play icon stands alone).
void triangleRight(Image& img, int baseX, int yc, int half, Rgb c, double stretch = 1.0) {
    for (int k = -half; k <= half; ++k)
        img.fill({baseX, yc + k, int((half + 1 - std::abs(k)) * stretch), 1}, c);
}
void triangleLeft(Image& img, int tipX, int yc, int half, Rgb c) {
    for (int k = -half; k <= half; ++k)
        img.fill({tipX + std::abs(k), yc + k, half + 1 - std::abs(k), 1}, c);
}
void triangleUp(Image& img, int xc, int tipY, int half, Rgb c) {
    for (int k = 0; k <= half; ++k) img.fill({xc - k, tipY + k, 2 * k + 1, 1}, c);
}

// The title bar as the screen shows it, screen column 0 at sheet column x0.
void paintTitleBar(Image& img, int x0) {
    img.verticalGradient({0, 0, img.width(), titleBarHeigth - 1}, {66, 74, 86}, {36, 40, 48});
    img.fill({0, 0, img.width(), 1}, kEdgeLight);
    img.fill({0, titleBarHeigth - 1, img.width(), 1}, kEdgeDark);

    led(img, x0 + 6, 6, true);
    const std::string name = "BRELKO";
    int nameX = x0 + (kScreenWidth - labelWidth(name)) / 2;
    drawLabel(img, name, nameX, 5, kIcon);
    // Engraved ridges either side of the name.
    const int leftStart = x0 + 16, leftEnd = nameX - 6;
    const int rightStart = nameX + labelWidth(name) + 6, rightEnd = x0 + 216;
    for (int y : {5, 8}) {
        for (Rect ridge : {Rect{leftStart, y, leftEnd - leftStart, 1},
                           Rect{rightStart, y, rightEnd - rightStart, 1}}) {
            img.fill(ridge, kEdgeDark);
            img.fill({ridge.x, y + 1, ridge.w, 1}, {80, 88, 100});
        }
    }
    // Close button inside the corner that answers the close touch.
    Rect close{x0 + 238 - titleBarHeigth + 2, 2, 11, 11};
    img.verticalGradient(close, kFaceTop, kFaceBottom);
    img.bevel(close, kFaceLight, kFaceDark);
    for (int i = 0; i < 5; ++i) {
        img.set(close.x + 3 + i, close.y + 3 + i, kIcon);
        img.set(close.x + 7 - i, close.y + 3 + i, kIcon);
    }
}

Image mainSheet(const Sheet& s) {
    Image img(s.width, s.height, kBlack);
    paintTitleBar(img, 0);
    paintBody(img, {0, titleBarHeigth, s.width, kWindowHeight - titleBarHeigth}, titleBarHeigth);

    // The LCD band across the window, sunk into the body.
    img.fill({0, kLcdTop - 1, s.width, 1}, kEdgeDark);
    img.fill({0, kLcdTop, s.width, kLcdBottom - kLcdTop + 1}, kLcd);
    img.fill({0, kLcdBottom + 1, s.width, 1}, kEdgeLight);
    // Rules between the time and the song information, and between the
    // title row and the stream details.
    img.fill({lengthLeft - 5, kLcdTop + 3, 1, kLcdBottom - kLcdTop - 5}, kLcdDim);
    img.fill({lengthLeft - 3, timeTop + 11, kScreenWidth - lengthLeft + 3, 1}, kLcdDim);

    // Colon of the time display, centred between the minute digits (x up to
    // timeLeft + 30) and the second digits (from timeLeft + 41); captions
    // centred under both pairs.
    for (int dy : {3, 8}) img.fill({timeLeft + 35, timeTop + dy, 2, 2}, kLcdInk);
    drawLabel(img, "MIN", timeLeft + 20 - labelWidth("MIN") / 2, freqTop + 1, kLcdLabel);
    drawLabel(img, "SEC", timeLeft + 51 - labelWidth("SEC") / 2, freqTop + 1, kLcdLabel);
    drawLabel(img, "KBPS", bpsLeft + 17, freqTop, kLcdLabel);
    drawLabel(img, "KHZ", freqLeft + 12, freqTop, kLcdLabel);

    drawLabel(img, "VOL", volLeftX - 4 - labelWidth("VOL"), volTopY + 3, kCaption);

    // Lower edge: a thin mint rule closes the window above the empty screen.
    img.fill({0, kWindowHeight - 1, s.width, 1}, mix(kBodyBottom, kLcdInk, 0.35));
    img.set(0, kWindowHeight - 1, kBlack);
    img.set(kScreenWidth - 1, kWindowHeight - 1, kBlack);
    return img;
}

Image textSheet(const Sheet& s) {
    Image img(s.width, s.height, kLcd);
    for (const TextCell& cell : kTextCells)
        drawBitmap(img, textGlyph(cell.c), cell.x, cell.y, kLcdInk);
    return img;
}

// One seven-segment cell: segments in `lit` bright, the others as a ghost.
void segmentCell(Image& img, int x, const std::string& lit, const std::string& ghost) {
    const Bitmap& map = segmentMap();
    for (int row = 0; row < int(map.size()); ++row)
        for (int col = 0; col < int(map[row].size()); ++col) {
            char seg = map[row][col];
            if (seg == '.') continue;
            if (lit.find(seg) != std::string::npos)
                img.set(x + col, row, kLcdInk);
            else if (ghost.find(seg) != std::string::npos)
                img.set(x + col, row, kLcdGhost);
        }
}

Image numsSheet(const Sheet& s) {
    Image img(s.width, s.height, kLcd);
    for (int d = 0; d < 10; ++d) segmentCell(img, 9 * d, digitSegments(d), "abcdefg");
    segmentCell(img, 90, "", "g");  // blank sign: only the minus segment's ghost
    segmentCell(img, 99, "g", "");  // minus sign
    return img;
}

Image playPausSheet(const Sheet& s) {
    Image img(s.width, s.height, kLcd);
    triangleRight(img, 2, 4, 4, kLcdInk);  // playing
    img.fill({9 + 2, 1, 2, 7}, kLcdInk);   // paused
    img.fill({9 + 5, 1, 2, 7}, kLcdInk);
    img.fill({18 + 1, 1, 7, 7}, kLcdInk);  // stopped
    return img;
}

Image monoSterSheet(const Sheet& s) {
    Image img(s.width, s.height, kLcd);
    int half = s.width / 2;
    for (int row = 0; row < 2; ++row) {
        Rgb ink = row == 0 ? kLcdInk : kLcdDim;
        int y = 12 * row + 2;  // caption on the line of the bit-rate digits
        drawLabel(img, "STEREO", (half - labelWidth("STEREO")) / 2, y, ink);
        drawLabel(img, "MONO", half + (half - labelWidth("MONO")) / 2, y, ink);
    }
    return img;
}

// Icon of transport button b (0 previous .. 4 next) in a 22 x 18 button at x.
void transportIcon(Image& img, int b, int x, int y, Rgb c) {
    const int yc = y + 8;
    switch (b) {
        case 0:
            img.fill({x + 5, yc - 4, 2, 9}, c);
            triangleLeft(img, x + 8, yc, 4, c);
            triangleLeft(img, x + 12, yc, 4, c);
            break;
        case 1:
            triangleRight(img, x + 7, yc, 4, c, 1.5);
            break;
        case 2:
            img.fill({x + 8, yc - 4, 2, 9}, c);
            img.fill({x + 12, yc - 4, 2, 9}, c);
            break;
        case 3:
            img.fill({x + 7, yc - 3, 7, 7}, c);
            break;
        case 4:
            triangleRight(img, x + 5, yc, 4, c);
            triangleRight(img, x + 9, yc, 4, c);
            img.fill({x + 15, yc - 4, 2, 9}, c);
            break;
    }
}

Image cButtonsSheet(const Sheet& s) {
    Image img(s.width, s.height, kBlack);
    paintBody(img, {0, 0, s.width, controlHeigth}, controlTop);
    paintBody(img, {0, controlHeigth, s.width, controlHeigth}, controlTop);
    for (int b = 0; b < 5; ++b) {
        for (int held = 0; held < 2; ++held) {
            Rect r{controlBtnSpace * b, controlHeigth * held, controlBtnSpace - 1, controlHeigth};
            button(img, r, held, controlTop);
            // A held icon turns mint and sinks by a pixel with its button.
            transportIcon(img, b, r.x + held, r.y + held, held ? kLcdInk : kIcon);
        }
    }
    // Eject: completes the sheet; nothing on screen answers it.
    for (int held = 0; held < 2; ++held) {
        Rect r{controlWidth, 16 * held, 22, 16};
        button(img, r, held, controlTop);
        Rgb c = held ? kLcdInk : kIcon;
        triangleUp(img, r.x + 10 + held, r.y + 4 + held, 4, c);
        img.fill({r.x + 6 + held, r.y + 10 + held, 9, 2}, c);
    }
    return img;
}

// A thumb: a raised knob with grip lines; the held one glows mint.
void thumb(Image& img, Rect r, bool held, int screenY) {
    if (held) {
        img.verticalGradient(r, kLcdInk, kMintDark);
        img.bevel(r, {180, 255, 236}, {14, 60, 50});
    } else {
        img.verticalGradient(r, {150, 160, 174}, {88, 96, 110});
        img.bevel(r, {200, 208, 220}, kFaceDark);
    }
    roundCorners(img, r, screenY);
    int mid = r.x + r.w / 2;
    for (int dx : {-3, 0, 3}) {
        if (r.w < 20 && dx != 0) continue;  // narrow thumbs: one grip
        img.fill({mid + dx - 1, r.y + 3, 1, r.h - 6}, held ? Rgb{14, 60, 50} : Rgb{60, 66, 76});
        img.fill({mid + dx, r.y + 3, 1, r.h - 6}, held ? Rgb{180, 255, 236} : Rgb{190, 198, 210});
    }
}

Image posBarSheet(const Sheet& s) {
    Image img(s.width, s.height, kBlack);
    paintBody(img, {0, 0, s.width, s.height}, prBarTop);
    Rect groove{1, 3, prBarWidth - 2, prBarHeigth - 6};
    img.fill(groove, kGroove);
    img.bevel(groove, kEdgeDark, kEdgeLight);
    thumb(img, {prBarWidth, 0, prBarGuideWidth, prBarHeigth}, false, prBarTop);
    thumb(img, {prBarWidth + prBarGuideWidth, 0, prBarGuideWidth, prBarHeigth}, true, prBarTop);
    return img;
}

Image volumeSheet(const Sheet& s) {
    Image img(s.width, s.height, kBlack);
    paintBody(img, {0, 0, s.width, s.height}, volTopY);
    // Strip i is shown for thumb offsets from about i * volMaxPos / numBars
    // on; its ramp is filled up to the thumb's centre there, so the fill grows
    // with every strip and meets the thumb.
    const int first = 2, last = volWidth - 3;  // ramp columns
    for (int i = 0; i <= numBars; ++i) {
        int top = volImageLineHeigth * i + 2;
        paintBody(img, {0, top, s.width, volHeigth}, volTopY);
        int fillEnd = i * volMaxPos / numBars + volGuideWidth / 2;
        for (int x = first; x <= last; ++x) {
            double t = double(x - first) / (last - first);
            int h = 2 + int(t * 6);
            Rgb c = x < fillEnd ? mix(kMintDark, kLcdInk, t) : mix(bodyAt(volTopY), kBlack, 0.55);
            img.fill({x, top + volHeigth - 1 - h, 1, h}, c);
        }
    }
    thumb(img, {0, volImageGuideY, volGuideWidth, volHeigth}, false, volTopY);
    thumb(img, {volGuideWidth, volImageGuideY, volGuideWidth, volHeigth}, true, volTopY);
    return img;
}

// Shuffle and repeat rows: 1 off, 16 off and held, 31 on, 46 on and held;
// below them the EQ and PL buttons, off and (a row further down) lit.
Image shufRepSheet(const Sheet& s) {
    Image img(s.width, s.height, kBlack);
    paintBody(img, {0, 0, s.width, eqplBtnImgInitY - 1}, shuffleRepeatTop - 1);
    for (int row = 0; row < 4; ++row) {
        bool on = row >= 2, held = row % 2 == 1;
        int y = 1 + shuffleRepeatImgButtonYDistance * row;
        paintBody(img, {0, y, s.width, shuffleRepeatImgButtonHeight}, shuffleRepeatTop);
        Rgb ink = on ? kIcon : kCaption;
        Rect rep{1, y, repeatButtonWidth, shuffleRepeatImgButtonHeight};
        button(img, rep, held, shuffleRepeatTop);
        led(img, rep.x + 6 + held, y + 5 + held, on);
        drawBitmap(img, repeatIcon(), rep.x + 12 + held, y + 3 + held, ink);
        Rect shuf{repeatButtonWidth + 2, y, shuffleButtonWidth, shuffleRepeatImgButtonHeight};
        button(img, shuf, held, shuffleRepeatTop);
        led(img, shuf.x + 5 + held, y + 5 + held, on);
        drawLabel(img, "SHUFFLE", shuf.x + 12 + held, y + 4 + held, ink);
    }
    paintBody(img, {0, eqplBtnImgInitY - 1, s.width, s.height - eqplBtnImgInitY + 1}, eqplTop - 1);
    const char* names[] = {"EQ", "PL"};
    for (int lit = 0; lit < 2; ++lit) {
        for (int b = 0; b < 2; ++b) {
            Rect r{1 + eqplBtnSpace * b, lit ? eqplBtnLitY : eqplBtnImgInitY, eqplWidth,
                   eqplHeigth};
            button(img, r, false, eqplTop);
            led(img, r.x + 4, r.y + 4, lit);
            drawLabel(img, names[b], r.x + 10, r.y + 3, lit ? kIcon : kCaption);
        }
    }
    return img;
}

Image titleBarSheet(const Sheet& s) {
    Image img(s.width, s.height, kBlack);
    paintTitleBar(img, kTitleBarSheetX);
    return img;
}

// The playlist frame in the classic places (see sprites.h): a raised title
// bar over the list, its title centred in the title piece, and the window's
// edges beside and below the list, all in the main window's face colours so
// that any tiling of the pieces joins without a seam.
Image plEditSheet(const Sheet& s) {
    Image img(s.width, s.height, kBlack);
    // Focused bar (row 0) and unfocused bar (row 21) alike.
    for (int top : {0, 21}) {
        img.verticalGradient({0, top, 178, 20}, kFaceTop, kFaceBottom);
        img.fill({0, top, 178, 1}, kFaceLight);
        img.fill({0, top + 19, 178, 1}, kFaceDark);
        img.fill({0, top, 1, 20}, kFaceLight);   // the left corner's outer edge
        img.fill({177, top, 1, 20}, kFaceDark);  // the right corner's
        drawLabel(img, "PLAYLIST", 26 + (100 - labelWidth("PLAYLIST")) / 2, top + 7, kIcon);
    }
    // Sides: the body with a light outer edge and a dark rim along the list.
    img.fill({0, 42, 12, 29}, kBodyBottom);
    img.fill({0, 42, 1, 29}, kEdgeLight);
    img.fill({11, 42, 1, 29}, kEdgeDark);
    img.fill({31, 42, 20, 29}, kBodyBottom);
    img.fill({31, 42, 1, 29}, kEdgeDark);
    img.fill({50, 42, 1, 29}, kFaceDark);
    img.fill({37, 42, 8, 29}, kGroove);  // where a scroll bar would run
    // Bottom pieces: body, ending in a light then a dark row (the edge the view shows).
    img.fill({0, 72, 276, 38}, kBodyBottom);
    img.fill({0, 108, 276, 1}, kEdgeLight);
    img.fill({0, 109, 276, 1}, kFaceDark);
    return img;
}

// The equalizer window's sheet, laid out as classic skins have it (EQMAIN), in the
// main window's style: a title bar, the body, engraved labels, and the sprites
// below. The panel sits at screen row 116, right under the main window.
constexpr int kEqTop = kWindowHeight;
constexpr int kEqTitle = 14;

Rgb eqBodyAt(int row) {
    return mix(kBodyTop, kBodyBottom, double(row - kEqTitle) / (kWindowHeight - 1 - kEqTitle));
}

void eqButton(Image& img, Rect r, const char* name, bool on, bool held) {
    img.verticalGradient(r, held ? kHeldTop : kFaceTop, held ? kHeldBottom : kFaceBottom);
    img.bevel(r, held ? kFaceDark : kFaceLight, held ? kFaceBottom : kFaceDark);
    led(img, r.x + 4 + held, r.y + 5 + held, on);
    drawLabel(img, name, r.x + 10 + held, r.y + 4 + held, on ? kIcon : kCaption);
}

// A slider's background for frame k (0 the bottom, -20, to 27 the top, +20): a
// groove filled from the bottom up to the level, brighter as it rises.
void eqSliderFrame(Image& img, int x, int y, int k) {
    for (int i = 0; i < 63; ++i) img.fill({x, y + i, 14, 1}, eqBodyAt(38 + i));
    Rect groove{x + 5, y + 1, 4, 61};
    img.fill(groove, kGroove);
    img.bevel(groove, kEdgeDark, kEdgeLight);
    const int level = 56 - k * 50 / 27;  // the thumb's centre row
    for (int row = level; row < 61; ++row)
        img.fill({x + 6, y + row, 2, 1},
                 mix(kMintDark, kLcdInk, double(61 - row) / 61 * 0.4 + double(k) / 27 * 0.6));
    img.fill({x + 1, y + 31, 3, 1}, kLcdDim);  // the middle mark, either side
    img.fill({x + 10, y + 31, 3, 1}, kLcdDim);
}

Image eqMainSheet(const Sheet& s) {
    Image img(s.width, s.height, kBlack);
    // The title bar, focused; the second copy below is the unfocused one.
    auto titleBar = [&](int y, bool focused) {
        img.verticalGradient({0, y, s.width, kEqTitle - 1}, focused ? Rgb{66, 74, 86} : kBodyTop,
                             {36, 40, 48});
        img.fill({0, y, s.width, 1}, kEdgeLight);
        img.fill({0, y + kEqTitle - 1, s.width, 1}, kEdgeDark);
        const std::string name = "EQUALIZER";
        drawLabel(img, name, (kScreenWidth - labelWidth(name)) / 2, y + 5,
                  focused ? kIcon : kCaption);
    };
    titleBar(0, true);
    for (int row = kEqTitle; row < kWindowHeight; ++row)
        img.fill({0, row, s.width, 1}, eqBodyAt(row));
    // Engraved scale left of the bands and the names under the sliders.
    drawLabel(img, "+20", 44, 36, kCaption);
    drawLabel(img, "0", 52, 67, kCaption);
    drawLabel(img, "-20", 44, 96, kCaption);
    drawLabel(img, "PRE", 22, 104, kCaption);
    const char* bands[] = {"60", "170", "310", "600", "1K", "3K", "6K", "12K", "14K", "16K"};
    for (int i = 0; i < 10; ++i)
        drawLabel(img, bands[i], 78 + 18 * i + (14 - labelWidth(bands[i])) / 2, 104, kCaption);
    img.fill({0, kWindowHeight - 1, s.width, 1}, mix(kBodyBottom, kLcdInk, 0.35));

    // Sprites: close button, ON and AUTO (off, on, off held, on held), title bars.
    img.verticalGradient({0, 116, 9, 9}, kFaceTop, kFaceBottom);
    img.verticalGradient({0, 125, 9, 9}, kHeldTop, kHeldBottom);
    for (int state = 0; state < 4; ++state) {
        const bool on = state % 2 == 1, held = state >= 2;
        const int x = 10 + 59 * state;
        eqButton(img, {x, 119, 25, 12}, "ON", on, held);
        eqButton(img, {x + 25, 119, 33, 12}, "AUTO", on, held);
    }
    titleBar(134, true);
    titleBar(149, false);
    // Thumb and pressed thumb, then the 28 slider frames.
    thumb(img, {0, 164, 11, 11}, false, kEqTop + 38);
    thumb(img, {0, 176, 11, 11}, true, kEqTop + 38);
    for (int k = 0; k < 28; ++k) eqSliderFrame(img, 13 + 15 * (k % 14), 164 + 65 * (k / 14), k);
    // PRESETS, released and pressed.
    for (int held = 0; held < 2; ++held) {
        Rect r{224, 164 + 12 * held, 44, 12};
        img.verticalGradient(r, held ? kHeldTop : kFaceTop, held ? kHeldBottom : kFaceBottom);
        img.bevel(r, held ? kFaceDark : kFaceLight, held ? kFaceBottom : kFaceDark);
        drawLabel(img, "PRESETS", r.x + (44 - labelWidth("PRESETS")) / 2 + held, r.y + 4 + held,
                  kIcon);
    }
    // The response graph: an LCD with a marks at every band and the middle line.
    img.fill({0, 294, 113, 19}, kLcd);
    for (int i = 0; i < 10; ++i) img.fill({2 + 12 * i, 294, 1, 19}, kLcdGhost);
    img.fill({0, 294 + 9, 113, 1}, kLcdGhost);
    // Line colours by height: bright mint at the top, dark at the bottom.
    for (int row = 0; row < 19; ++row) img.set(115, 294 + row, mix(kLcdInk, kMintDark, row / 18.0));
    img.fill({0, 314, 113, 1}, kLcdLabel);
    return img;
}

// ---- The classic layout's art: the same look at the classic window's
// places (skin/layout.cpp's classic table), written to classic/.

constexpr int kClassicWidth = 275;
constexpr int kClassicTitleHeight = 14;

// The classic title bar, 275 x 14, window column 0 at sheet column x0.
void paintClassicTitleBar(Image& img, int x0) {
    const Rect bar{x0, 0, kClassicWidth, kClassicTitleHeight};
    img.verticalGradient({bar.x, 0, bar.w, kClassicTitleHeight - 1}, {66, 74, 86}, {36, 40, 48});
    img.fill({bar.x, 0, bar.w, 1}, kEdgeLight);
    img.fill({bar.x, kClassicTitleHeight - 1, bar.w, 1}, kEdgeDark);
    led(img, x0 + 6, 5, true);
    const std::string name = "BRELKO";
    const int nameX = x0 + (kClassicWidth - labelWidth(name)) / 2;
    drawLabel(img, name, nameX, 4, kIcon);
    const int leftStart = x0 + 16, leftEnd = nameX - 6;
    const int rightStart = nameX + labelWidth(name) + 6, rightEnd = x0 + 258;
    for (int y : {4, 7}) {
        for (Rect ridge : {Rect{leftStart, y, leftEnd - leftStart, 1},
                           Rect{rightStart, y, rightEnd - rightStart, 1}}) {
            img.fill(ridge, kEdgeDark);
            img.fill({ridge.x, y + 1, ridge.w, 1}, {80, 88, 100});
        }
    }
    // The close button at its classic place, (264, 3) 9 x 9.
    Rect close{x0 + 264, 3, 9, 9};
    img.verticalGradient(close, kFaceTop, kFaceBottom);
    img.bevel(close, kFaceLight, kFaceDark);
    for (int i = 0; i < 3; ++i) {
        img.set(close.x + 3 + i, close.y + 3 + i, kIcon);
        img.set(close.x + 5 - i, close.y + 3 + i, kIcon);
    }
}

Image classicMainSheet(const Sheet& s) {
    Image img(s.width, s.height, kBlack);
    paintClassicTitleBar(img, 0);
    paintBody(img, {0, kClassicTitleHeight, s.width, kWindowHeight - kClassicTitleHeight},
              kClassicTitleHeight);
    img.fill({0, kLcdTop - 1, s.width, 1}, kEdgeDark);
    img.fill({0, kLcdTop, s.width, kLcdBottom - kLcdTop + 1}, kLcd);
    img.fill({0, kLcdBottom + 1, s.width, 1}, kEdgeLight);
    // Rules: between the time (x 36..98) and the song information (from
    // x 111), and under the title row (y 27..32).
    img.fill({104, kLcdTop + 3, 1, kLcdBottom - kLcdTop - 5}, kLcdDim);
    img.fill({107, 37, s.width - 107 - 3, 1}, kLcdDim);
    // The colon between the minute digits (x 48..68) and the seconds (78..).
    for (int dy : {3, 8}) img.fill({72, 26 + dy, 2, 2}, kLcdInk);
    // Bit rate at x 111 (3 glyphs), sample rate at x 156 (2 glyphs).
    drawLabel(img, "KBPS", 128, 43, kLcdLabel);
    drawLabel(img, "KHZ", 168, 43, kLcdLabel);
    drawLabel(img, "VOL", 107 - 4 - labelWidth("VOL"), 60, kCaption);
    img.fill({0, kWindowHeight - 1, s.width, 1}, mix(kBodyBottom, kLcdInk, 0.35));
    img.set(0, kWindowHeight - 1, kBlack);
    img.set(s.width - 1, kWindowHeight - 1, kBlack);
    return img;
}

Image classicTitleBarSheet(const Sheet& s) {
    Image img(s.width, s.height, kBlack);
    paintClassicTitleBar(img, 27);
    return img;
}

// Seek bar 248 wide at window row 72; thumbs 29 wide at 248 and 278.
Image classicPosBarSheet(const Sheet& s) {
    Image img(s.width, s.height, kBlack);
    paintBody(img, {0, 0, s.width, s.height}, prBarTop);
    Rect groove{1, 3, 248 - 2, prBarHeigth - 6};
    img.fill(groove, kGroove);
    img.bevel(groove, kEdgeDark, kEdgeLight);
    thumb(img, {248, 0, 29, prBarHeigth}, false, prBarTop);
    thumb(img, {278, 0, 29, prBarHeigth}, true, prBarTop);
    return img;
}

// Volume at window (107, 57): strip k 68 x 13 at sheet row 15 k, the thumb
// 14 x 11 at (15, 422), held at (0, 422); the thumb travels 51 pixels.
Image classicVolumeSheet(const Sheet& s) {
    constexpr int top = 57, stripHeight = 13, travel = 51;
    Image img(s.width, s.height, kBlack);
    paintBody(img, {0, 0, s.width, s.height}, top);
    const int first = 2, last = volWidth - 3;
    for (int i = 0; i <= numBars; ++i) {
        const int y = volImageLineHeigth * i;
        paintBody(img, {0, y, s.width, stripHeight}, top);
        const int fillEnd = i * travel / numBars + volGuideWidth / 2;
        for (int x = first; x <= last; ++x) {
            double t = double(x - first) / (last - first);
            int h = 2 + int(t * 8);
            Rgb c = x < fillEnd ? mix(kMintDark, kLcdInk, t) : mix(bodyAt(top), kBlack, 0.55);
            img.fill({x, y + stripHeight - 2 - h, 1, h}, c);
        }
    }
    paintBody(img, {0, 420, s.width, 13}, top);
    thumb(img, {15, 422, volGuideWidth, 11}, false, top + 1);
    thumb(img, {0, 422, volGuideWidth, 11}, true, top + 1);
    return img;
}

// Repeat (0, row) 28 x 15 and shuffle (28, row) 47 x 15, rows 0, 15, 30, 45
// (off, off held, on, on held); EQ and PL 23 x 12: off at y 61, lit at 73,
// held at x + 46.
Image classicShufRepSheet(const Sheet& s) {
    constexpr int rowTop = 89, eqplTopRow = 58;
    Image img(s.width, s.height, kBlack);
    paintBody(img, {0, 0, s.width, 61}, rowTop);
    for (int row = 0; row < 4; ++row) {
        bool on = row >= 2, held = row % 2 == 1;
        int y = 15 * row;
        Rgb ink = on ? kIcon : kCaption;
        Rect rep{0, y, 28, 15};
        button(img, rep, held, rowTop);
        led(img, rep.x + 6 + held, y + 6 + held, on);
        drawBitmap(img, repeatIcon(), rep.x + 12 + held, y + 4 + held, ink);
        Rect shuf{28, y, 47, 15};
        button(img, shuf, held, rowTop);
        led(img, shuf.x + 5 + held, y + 6 + held, on);
        drawLabel(img, "SHUFFLE", shuf.x + 13 + held, y + 5 + held, ink);
    }
    paintBody(img, {0, 61, s.width, s.height - 61}, eqplTopRow);
    const char* names[] = {"EQ", "PL"};
    for (int lit = 0; lit < 2; ++lit)
        for (int held = 0; held < 2; ++held)
            for (int b = 0; b < 2; ++b) {
                Rect r{23 * b + 46 * held, lit ? 73 : 61, 23, 12};
                button(img, r, held, eqplTopRow);
                led(img, r.x + 4 + held, r.y + 4 + held, lit);
                drawLabel(img, names[b], r.x + 11 + held, r.y + 3 + held, lit ? kIcon : kCaption);
            }
    return img;
}

Image classicPlayPausSheet(const Sheet& s) {
    Image img(s.width, s.height, kLcd);
    triangleRight(img, 2, 4, 4, kLcdInk);  // playing
    img.fill({9 + 2, 1, 2, 7}, kLcdInk);   // paused
    img.fill({9 + 5, 1, 2, 7}, kLcdInk);
    img.fill({18 + 1, 1, 7, 7}, kLcdInk);  // stopped
    // The state column left of the sprite: dim while nothing plays, lit
    // (and wider) while playing.
    img.fill({27, 1, 1, 7}, kLcdDim);
    img.fill({36, 1, 1, 7}, kLcdInk);
    img.fill({39, 1, 1, 7}, kLcdLabel);
    return img;
}

Image classicMonoSterSheet(const Sheet& s) {
    Image img(s.width, s.height, kLcd);
    for (int row = 0; row < 2; ++row) {
        Rgb ink = row == 0 ? kLcdInk : kLcdDim;
        int y = 12 * row + 2;
        drawLabel(img, "STEREO", (29 - labelWidth("STEREO")) / 2, y, ink);
        drawLabel(img, "MONO", 29 + (27 - labelWidth("MONO")) / 2, y, ink);
    }
    return img;
}

Image paintClassic(const Sheet& s) {
    const std::string f = s.file;
    if (f == "MAIN.PNG") return classicMainSheet(s);
    if (f == "TITLEBAR.PNG") return classicTitleBarSheet(s);
    if (f == "CBUTTONS.PNG") return cButtonsSheet(s);
    if (f == "POSBAR.PNG") return classicPosBarSheet(s);
    if (f == "VOLUME.PNG") return classicVolumeSheet(s);
    if (f == "SHUFREP.PNG") return classicShufRepSheet(s);
    if (f == "PLAYPAUS.PNG") return classicPlayPausSheet(s);
    if (f == "MONOSTER.PNG") return classicMonoSterSheet(s);
    std::fprintf(stderr, "skingen: no classic painter for %s\n", s.file);
    std::abort();
}

Image paint(const Sheet& s) {
    const std::string f = s.file;
    if (f == "MAIN.PNG") return mainSheet(s);
    if (f == "PLEDIT.PNG") return plEditSheet(s);
    if (f == "TEXT.PNG") return textSheet(s);
    if (f == "NUMS_EX.PNG") return numsSheet(s);
    if (f == "PLAYPAUS.PNG") return playPausSheet(s);
    if (f == "MONOSTER.PNG") return monoSterSheet(s);
    if (f == "CBUTTONS.PNG") return cButtonsSheet(s);
    if (f == "POSBAR.PNG") return posBarSheet(s);
    if (f == "SHUFREP.PNG") return shufRepSheet(s);
    if (f == "TITLEBAR.PNG") return titleBarSheet(s);
    if (f == "VOLUME.PNG") return volumeSheet(s);
    if (f == "EQMAIN.PNG") return eqMainSheet(s);
    std::fprintf(stderr, "skingen: no painter for %s\n", s.file);
    std::abort();
}

std::string hex(Rgb c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

// Playlist colours. Values are bare hex: a leading number sign would start a
// comment in this file format and hide the value.
std::string plEditText() {
    return "# Playlist colours of the default skin, as RRGGBB hex.\n"
           "[Text]\n"
           "Normal = " +
           hex(kLcdInk) +
           "\n"
           "Current = " +
           hex({236, 255, 248}) +
           "\n"
           "NormalBG = " +
           hex(kLcd) +
           "\n"
           "SelectedBG = " +
           hex({24, 58, 54}) +
           "\n"
           "Font = \"DejaVu Sans\"\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "skingen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    for (const Sheet& s : kSheets) {
        const std::string path = dir + "/" + s.file;
        if (!paint(s).writePng(path)) {
            std::fprintf(stderr, "skingen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const std::string classicDir = dir + "/classic";
    std::filesystem::create_directories(classicDir, ec);
    for (const Sheet& s : kClassicSheets) {
        const std::string path = classicDir + "/" + s.file;
        if (ec || !paintClassic(s).writePng(path)) {
            std::fprintf(stderr, "skingen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const std::string path = dir + "/PLEDIT.TXT";
    const std::string text = plEditText();
    FILE* f = std::fopen(path.c_str(), "wb");
    bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f && std::fclose(f) != 0) written = false;
    if (!written) {
        std::fprintf(stderr, "skingen: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
