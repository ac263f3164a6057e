// The main window's drawing; see mainwindow.h.
#include "skin/mainwindow.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "display/graphics.h"
#include "display/xmmsfont.h"
#include "skin/geometry.h"
#include "skin/sheets.h"

namespace {

// The number fields of the song information area (length, bit rate, sample
// rate) hold one character per TEXT cell. Each form fits its cells, so no
// glyph other than a digit, a letter, a blank or the field's own punctuation
// is ever drawn there.
using LengthText = std::array<char, 8>;   // "(mm:ss)"
using BitrateText = std::array<char, 4>;  // three cells
using RateText = std::array<char, 3>;     // two cells

char digit(unsigned int n) { return static_cast<char>('0' + n % 10); }

// "(mm:ss)"; from 100 minutes on hours and minutes, "(01H45)"; dashes for a
// stream or an entry without a length.
LengthText lengthText(unsigned int seconds) {
    if (seconds == 0) return {'(', '-', '-', ':', '-', '-', ')', '\0'};
    unsigned int high = seconds / 60, low = seconds % 60;
    char separator = ':';
    if (high > 99) {
        const unsigned int minutes = std::min(high, 99u * 60 + 59);
        high = minutes / 60;
        low = minutes % 60;
        separator = 'H';
    }
    return {'(', digit(high / 10), digit(high), separator, digit(low / 10), digit(low), ')', '\0'};
}

// kbit/s: "064" up to 999, then thousands, K and hundreds ("1K4" for 1411),
// from 10000 on thousands and K ("12K").
BitrateText bitrateText(unsigned int kbps) {
    if (kbps < 1000) return {digit(kbps / 100), digit(kbps / 10), digit(kbps), '\0'};
    if (kbps < 10000) return {digit(kbps / 1000), 'K', digit(kbps / 100), '\0'};
    const unsigned int thousands = std::min(kbps / 1000, 99u);
    return {digit(thousands / 10), digit(thousands), 'K', '\0'};
}

// kHz: "44", "08"; from 100 on its top two digits ("19" for 192).
RateText rateText(unsigned int khz) {
    while (khz > 99) khz /= 10;
    return {digit(khz / 10), digit(khz), '\0'};
}

// The TEXT cell of a number field's character; anything else is the blank.
struct Cell {
    int x, y;
};
Cell fieldCell(char c) {
    static const char punctuation[] = "|.:()-";  // the digit row's, from x 50
    if (c >= '0' && c <= '9') return {5 * (c - '0'), 6};
    if (c >= 'A' && c <= 'Z') return {5 * (c - 'A'), 0};
    if (const char* at = std::strchr(punctuation, c))  // c is never the terminator
        return {50 + 5 * static_cast<int>(at - punctuation), 6};
    return {25, 12};
}

// A number field: one TEXT cell per character, 5 pixels apart; only the left
// four columns of the five-wide cell, the fifth is spacing.
void drawField(SkinSheets& sheets, Graphics& g, const char* text, int x, int y) {
    for (; *text != '\0'; ++text, x += 5) {
        const Cell cell = fieldCell(*text);
        g.drawImage(&sheets.textImage, cell.x, cell.y, 4, 6, x, y);
    }
}

// The sheets a layout's sprite table cuts from: the converted ones, or the
// classic ones; the fonts and the playlist frame are shared.
struct Art {
    PngImage *main, *titleBar, *cButtons, *posBar, *volume, *shuffleRep, *playPause, *monoStereo;
};
Art artFor(SkinSheets& sheets, const MainGeometry& at) {
    if (at.classicSheets) {
        ClassicSheets& c = sheets.classic;
        return {&c.mainImage,   &c.titleBarImage,   &c.cButtonsImage,  &c.posBarImage,
                &c.volumeImage, &c.shuffleRepImage, &c.playPauseImage, &c.monoStereoImage};
    }
    return {&sheets.mainImage,      &sheets.titleBarImage,  &sheets.cButtonsImage,
            &sheets.posBarImage,    &sheets.volumeImage,    &sheets.shuffleRepImage,
            &sheets.playPauseImage, &sheets.monoStereoImage};
}

}  // namespace

namespace mainwindow {

void drawMain(SkinSheets& sheets, Graphics& g, const MainGeometry& at) {
    const Art art = artFor(sheets, at);
    if (at.mainRows == 0)
        g.drawImage(art.main, 0, 0);
    else
        g.drawImage(art.main, 0, 0, art.main->getWidth(), at.mainRows, 0, 0);
    g.drawImage(art.titleBar, at.titleSrcX, 0, at.titleWidth, at.titleHeight, 0, 0);
}

void drawProgressBar(SkinSheets& sheets, const MainState& s, unsigned int seconds, Graphics& g,
                     const MainGeometry& at) {
    const Art art = artFor(sheets, at);
    // A stream, or an entry without a length: the time counts up and the
    // thumb rests at the start.
    const unsigned int length = s.songLength;
    const bool known = length > 0;
    const unsigned int t = known ? std::min(seconds, length) : seconds;

    // A held thumb stays under the finger, and one frame more where it let
    // go, until the seek shows.
    const unsigned int travel = unsigned(at.seekWidth - at.seekThumbWidth);
    const unsigned int first = unsigned(at.seekX + at.seekThumbWidth / 2);
    const unsigned int thumbX = s.progressDragging || s.progressHold
                                    ? static_cast<unsigned int>(s.progressX)
                                    : first + (known ? travel * t / length : 0);
    const int thumbSprite = s.progressDragging ? at.seekHeldSrcX : at.seekThumbSrcX;
    g.drawImage(art.posBar, 0, 0, at.seekWidth, at.seekHeight, at.seekX, at.seekY);
    g.drawImage(art.posBar, thumbSprite, 0, at.seekThumbWidth, at.seekHeight,
                thumbX - at.seekThumbWidth / 2, at.seekY);

    const bool elapsed = s.timeMode == 0 || !known;
    const unsigned int shown = elapsed ? t : length - t;
    const int signCell = elapsed ? 90 : 99;  // blank cell or minus sign
    g.drawImage(&sheets.numImage, signCell, 0, 9, 13, at.timeX, at.timeY);
    unsigned int minuteTens = shown / 600;
    unsigned int minuteUnits = shown / 60 % 10;
    if (minuteTens > 9) {
        minuteTens = 9;
        minuteUnits = 9;
    }
    const unsigned int digits[] = {minuteTens, minuteUnits, shown % 60 / 10, shown % 10};
    for (int i = 0; i < 4; i++)
        g.drawImage(&sheets.numImage, 9 * digits[i], 0, 9, 13, at.timeX + at.digitOffsets[i],
                    at.timeY);
}

void drawNoTime(SkinSheets& sheets, Graphics& g, const MainGeometry& at) {
    // The sign's blank cell over the sign and the four digits.
    g.drawImage(&sheets.numImage, 90, 0, 9, 13, at.timeX, at.timeY);
    for (int offset : at.digitOffsets)
        g.drawImage(&sheets.numImage, 90, 0, 9, 13, at.timeX + offset, at.timeY);
}

void drawVolume(SkinSheets& sheets, const MainState& s, Graphics& g, const MainGeometry& at) {
    const Art art = artFor(sheets, at);
    const unsigned int position = s.volumeX;
    const unsigned int strip = numBars * position / unsigned(at.volumeTravel);
    g.drawImage(art.volume, 0, volImageLineHeigth * strip + at.volumeSrcTop, at.volumeWidth,
                at.volumeHeight, at.volumeX, at.volumeY);
    // Skins without the thumb row show the bar alone.
    if (art.volume->getHeight() >=
        static_cast<unsigned int>(at.volumeThumbSrcY + at.volumeThumbHeight)) {
        g.drawImage(art.volume, s.volumePressed ? at.volumeHeldSrcX : at.volumeThumbSrcX,
                    at.volumeThumbSrcY, at.volumeThumbWidth, at.volumeThumbHeight,
                    at.volumeX + position, at.volumeThumbY);
    }
}

void drawControl(SkinSheets& sheets, const MainState& s, Graphics& g, const MainGeometry& at) {
    const Art art = artFor(sheets, at);
    g.drawImage(art.cButtons, 0, 0, at.transportWidth, at.transportHeight, at.transportX,
                at.transportY);
    const int held = s.controlBtnIndex;
    if (s.controlBtnPressed && held >= 0) {
        const int left = at.buttonPitch * held;
        g.drawImage(art.cButtons, left, at.transportHeight,
                    std::min(at.heldWidth, at.transportWidth - left), at.transportHeight,
                    at.transportX + left, at.transportY);
    }
    // Sprite rows in SHUFREP: off, off held, on, on held.
    auto row = [&at](bool on, bool pressed) {
        return at.shufRepSrcTop + (on ? 2 * shuffleRepeatImgButtonYDistance : 0) +
               (pressed ? shuffleRepeatImgButtonYDistance : 0);
    };
    g.drawImage(art.shuffleRep, at.shuffleSrcX,
                row(s.shuffle || s.shufflePressed, s.shufflePressed), at.shuffleWidth,
                at.shufRepHeight, at.shuffleX, at.shufRepY);
    g.drawImage(art.shuffleRep, at.repeatSrcX, row(s.repeat, s.repeatPressed), at.repeatWidth,
                at.shufRepHeight, at.repeatX, at.shufRepY);
}

void drawEqpl(SkinSheets& sheets, const MainState& s, Graphics& g, const MainGeometry& at) {
    const Art art = artFor(sheets, at);
    // The lit buttons are a row further down; skins without it show them unlit.
    const bool hasLit =
        art.shuffleRep->getHeight() >= static_cast<unsigned int>(at.eqplLitSrcY + at.eqplHeight);
    g.drawImage(art.shuffleRep, at.eqSrcX, s.eqShown && hasLit ? at.eqplLitSrcY : at.eqplSrcY,
                at.eqplWidth, at.eqplHeight, at.eqX, at.eqplY);
    const bool lit = s.playlistShown && hasLit;
    g.drawImage(art.shuffleRep, at.plSrcX, lit ? at.eqplLitSrcY : at.eqplSrcY, at.eqplWidth,
                at.eqplHeight, at.plX, at.eqplY);
}

void drawTitle(SkinSheets& sheets, const MainState& s, Graphics& g, const MainGeometry& at) {
    const Art art = artFor(sheets, at);
    if (at.classicSheets) {
        // The classic column at x 24, then the state; playing, the wider
        // "loaded" column covers the play sprite's first column.
        if (s.status == 1) {
            g.drawImage(art.playPause, 36, 0, 3, 9, at.stateX - 2, at.stateY);
            g.drawImage(art.playPause, 1, 0, 8, 9, at.stateX + 1, at.stateY);
        } else {
            g.drawImage(art.playPause, 27, 0, 2, 9, at.stateX - 2, at.stateY);
            g.drawImage(art.playPause, s.status == 0 ? 9 : 18, 0, 9, 9, at.stateX, at.stateY);
        }
    } else {
        const int playPauseCell = s.status == 1 ? 0 : s.status == 0 ? 9 : 18;
        g.drawImage(art.playPause, playPauseCell, 0, 9, 9, at.stateX, at.stateY);
    }

    if (at.lengthX >= 0)
        drawField(sheets, g, lengthText(s.songLength).data(), at.lengthX, at.timeY);
    drawField(sheets, g, bitrateText(s.bitrate).data(), at.bitrateX, at.ratesY);
    drawField(sheets, g, rateText(s.frequency).data(), at.rateX, at.ratesY);

    // MONOSTER: stereo on the left, mono on the right; the top row lit. The
    // phone's sheets split it in halves.
    const unsigned int half = art.monoStereo->getWidth() / 2;
    const unsigned int monoSrc = at.monoWidth ? unsigned(at.monoSrcX) : half;
    const unsigned int monoWidth = at.monoWidth ? unsigned(at.monoWidth) : half;
    const unsigned int stereoWidth = at.stereoWidth ? unsigned(at.stereoWidth) : half;
    g.drawImage(art.monoStereo, monoSrc, s.stereo ? 12 : 0, monoWidth, 12, at.monoX, at.channelsY);
    g.drawImage(art.monoStereo, 0, s.stereo ? 0 : 12, stereoWidth, 12, at.stereoX, at.channelsY);

    XmmsFont font(&g, &sheets.numImage, &sheets.textImage);
    font.drawSmallText(titlePiece(s, at.titleGlyphs).data(), at.titleX, at.titleY);
}

}  // namespace mainwindow
