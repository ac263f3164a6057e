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

}  // namespace

namespace mainwindow {

void drawMain(SkinSheets& sheets, Graphics& g) {
    g.drawImage(&sheets.mainImage, 0, baseY);
    g.drawImage(&sheets.titleBarImage, 27, 0, 240, titleBarHeigth, 0, 0);
}

void drawProgressBar(SkinSheets& sheets, const MainState& s, unsigned int seconds, Graphics& g) {
    // A stream, or an entry without a length: the time counts up and the
    // thumb rests at the start.
    const unsigned int length = s.songLength;
    const bool known = length > 0;
    const unsigned int t = known ? std::min(seconds, length) : seconds;

    // A held thumb stays under the finger, and one frame more where it let
    // go, until the seek shows.
    const unsigned int thumbX =
        s.progressDragging || s.progressHold
            ? static_cast<unsigned int>(s.progressX)
            : prBarGuideBaseX + (known ? static_cast<unsigned int>(prBarMaxPos) * t / length : 0);
    const int thumbSprite = s.progressDragging ? prBarWidth + prBarGuideWidth : prBarWidth;
    g.drawImage(&sheets.posBarImage, 0, 0, prBarWidth, prBarHeigth, prBarLeft, prBarTop);
    g.drawImage(&sheets.posBarImage, thumbSprite, 0, prBarGuideWidth, prBarHeigth,
                thumbX - prBarGuideWidth / 2, prBarTop);

    const bool elapsed = s.timeMode == 0 || !known;
    const unsigned int shown = elapsed ? t : length - t;
    const int signCell = elapsed ? 90 : 99;  // blank cell or minus sign
    g.drawImage(&sheets.numImage, signCell, 0, 9, 13, timeLeft, timeTop);
    unsigned int minuteTens = shown / 600;
    unsigned int minuteUnits = shown / 60 % 10;
    if (minuteTens > 9) {
        minuteTens = 9;
        minuteUnits = 9;
    }
    const unsigned int digits[] = {minuteTens, minuteUnits, shown % 60 / 10, shown % 10};
    const int offsets[] = {10, 22, 41, 53};
    for (int i = 0; i < 4; i++)
        g.drawImage(&sheets.numImage, 9 * digits[i], 0, 9, 13, timeLeft + offsets[i], timeTop);
}

void drawNoTime(SkinSheets& sheets, Graphics& g) {
    // The sign's blank cell over the sign and the four digits.
    for (int offset : {0, 10, 22, 41, 53})
        g.drawImage(&sheets.numImage, 90, 0, 9, 13, timeLeft + offset, timeTop);
}

void drawVolume(SkinSheets& sheets, const MainState& s, Graphics& g) {
    const unsigned int position = s.volumeX;
    const unsigned int strip = numBars * position / volMaxPos;
    g.drawImage(&sheets.volumeImage, 0, volImageLineHeigth * strip + 2, volWidth, volHeigth,
                volLeftX, volTopY);
    // Skins without the thumb row show the bar alone.
    if (sheets.volumeImage.getHeight() >= static_cast<unsigned int>(volImageGuideY + volHeigth)) {
        g.drawImage(&sheets.volumeImage, s.volumePressed ? volGuideWidth : 0, volImageGuideY,
                    volGuideWidth, volHeigth, position + volGuideBaseX - volGuideWidth / 2,
                    volTopY);
    }
}

void drawControl(SkinSheets& sheets, const MainState& s, Graphics& g) {
    g.drawImage(&sheets.cButtonsImage, 0, 0, controlWidth, controlHeigth, controlLeft, controlTop);
    const int held = s.controlBtnIndex;
    if (s.controlBtnPressed && held >= 0) {
        g.drawImage(&sheets.cButtonsImage, controlBtnSpace * held, controlHeigth,
                    controlBtnSpace - 1, controlHeigth, controlLeft + controlBtnSpace * held,
                    controlTop);
    }
    // Sprite rows in SHUFREP: off, off held, on, on held.
    auto row = [](bool on, bool pressed) {
        return 1 + (on ? 2 * shuffleRepeatImgButtonYDistance : 0) +
               (pressed ? shuffleRepeatImgButtonYDistance : 0);
    };
    g.drawImage(&sheets.shuffleRepImage, repeatButtonWidth + 2,
                row(s.shuffle || s.shufflePressed, s.shufflePressed), shuffleButtonWidth,
                shuffleRepeatImgButtonHeight, shuffleRepeatLeft, shuffleRepeatTop);
    g.drawImage(&sheets.shuffleRepImage, 1, row(s.repeat, s.repeatPressed), repeatButtonWidth,
                shuffleRepeatImgButtonHeight, repeatLeft, shuffleRepeatTop);
}

void drawEqpl(SkinSheets& sheets, const MainState& s, Graphics& g) {
    // The lit buttons are a row further down; skins without it show them unlit.
    const bool hasLit =
        sheets.shuffleRepImage.getHeight() >= static_cast<unsigned int>(eqplBtnLitY + eqplHeigth);
    g.drawImage(&sheets.shuffleRepImage, 1, s.eqShown && hasLit ? eqplBtnLitY : eqplBtnImgInitY,
                eqplWidth, eqplHeigth, eqplLeft, eqplTop);
    const bool lit = s.playlistShown && hasLit;
    g.drawImage(&sheets.shuffleRepImage, eqplBtnSpace + 1, lit ? eqplBtnLitY : eqplBtnImgInitY,
                eqplWidth, eqplHeigth, eqplLeft + eqplBtnSpace, eqplTop);
}

void drawTitle(SkinSheets& sheets, const MainState& s, Graphics& g) {
    const int playPauseCell = s.status == 1 ? 0 : s.status == 0 ? 9 : 18;
    g.drawImage(&sheets.playPauseImage, playPauseCell, 0, 9, 9, playingLeft, playPausTop);

    drawField(sheets, g, lengthText(s.songLength).data(), lengthLeft, timeTop);
    drawField(sheets, g, bitrateText(s.bitrate).data(), bpsLeft, freqTop);
    drawField(sheets, g, rateText(s.frequency).data(), freqLeft, freqTop);

    // Left half of MONOSTER is stereo, right half mono; top row lit.
    const unsigned int half = sheets.monoStereoImage.getWidth() / 2;
    g.drawImage(&sheets.monoStereoImage, half, s.stereo ? 12 : 0, half, 12, monoLeft, monostTop);
    g.drawImage(&sheets.monoStereoImage, 0, s.stereo ? 0 : 12, half, 12, stereoLeft, monostTop);

    XmmsFont font(&g, &sheets.numImage, &sheets.textImage);
    font.drawSmallText(titlePiece(s).data(), titleLeft, timeTop);
}

}  // namespace mainwindow
