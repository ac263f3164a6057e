// The skin's loading, state setters and drawing of the main window
// (background, seek bar and time, volume, buttons, song information and the
// scrolling title). Every sprite goes through `graphics`; nothing here copies
// the canvas to the screen.
#include "skin/skinmanager.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/config.h"
#include "display/graphics.h"
#include "display/xmmsfont.h"
#include "skin/geometry.h"
#include "skin/skinfiles.h"

namespace {

// Sheet file names, appended to the skin directory; in load order.
namespace sheetfile {
const std::string main = "/MAIN.PNG";
const std::string plEdit = "/PLEDIT.PNG";
const std::string text = "/TEXT.PNG";
const std::string num = "/NUMS_EX.PNG";
const std::string playPause = "/PLAYPAUS.PNG";
const std::string monoStereo = "/MONOSTER.PNG";
const std::string cButtons = "/CBUTTONS.PNG";
const std::string posBar = "/POSBAR.PNG";
const std::string shuffleRep = "/SHUFREP.PNG";
const std::string titleBar = "/TITLEBAR.PNG";
const std::string volume = "/VOLUME.PNG";
}  // namespace sheetfile

// Drawn after the title so that a scrolling title is followed by blanks.
const char titleSeparator[] = "\t\t\t\t ";
const unsigned int separatorLength = sizeof titleSeparator - 1;
// Title glyphs shown at once from titleLeft; longer titles scroll.
const unsigned int titleWindow = 17;
// The scroll position of a new title: its beginning, held for five draws.
const int scrollStart = -5;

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

// Parses like sscanf's "%x" (white space, sign, optional 0x, hex digits) but
// with defined results for out-of-range values. Leaves `field` alone when
// nothing converts.
void parseHexColor(const std::string& text, unsigned int& field) {
    const char* start = text.c_str();
    char* end = nullptr;
    unsigned long value = std::strtoul(start, &end, 16);
    if (end != start) field = static_cast<unsigned int>(value);
}

}  // namespace

char* toupper(const char* s) {
    size_t length = std::strlen(s);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) return nullptr;
    for (size_t i = 0; i < length; i++)
        copy[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    copy[length] = '\0';
    return copy;
}

SkinManager::~SkinManager() {
    delete skinFont;
    std::free(title);
}

namespace {

// Decodes a sheet at once, so that a file which opens but does not decode is
// caught now, while the built-in sheet can still stand in for it. Closes the
// file either way.
bool decodes(PngImage& image, int code) {
    const bool usable = code == 0 && image.getWidth() <= kMaxSheetSide &&
                        image.getHeight() <= kMaxSheetSide && image.getImage() != nullptr;
    image.freeResources();
    return usable;
}

// Replaces the sheet with the built-in skin's sheet of the same file name.
void loadBuiltinSheet(PngImage& image, const char* file) {
    const std::string_view bytes = builtinSkinFile(file);
    FILE* stream = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (stream == nullptr) return;
    decodes(image, image.init(stream));
    std::fclose(stream);
}

}  // namespace

int SkinManager::load(const char* name, Graphics* g) {
    std::printf("loading %s\n", name);
    const std::string dir = resolveSkinDir(name);
    const struct {
        PngImage* image;
        const std::string& file;
    } sheets[] = {
        {&mainImage, sheetfile::main},
        {&plEditImage, sheetfile::plEdit},
        {&textImage, sheetfile::text},
        {&numImage, sheetfile::num},
        {&playPauseImage, sheetfile::playPause},
        {&monoStereoImage, sheetfile::monoStereo},
        {&cButtonsImage, sheetfile::cButtons},
        {&posBarImage, sheetfile::posBar},
        {&shuffleRepImage, sheetfile::shuffleRep},
        {&titleBarImage, sheetfile::titleBar},
        {&volumeImage, sheetfile::volume},
    };
    for (const auto& sheet : sheets) {
        const std::string path = dir + sheet.file;
        std::printf("loading %s\n", path.c_str());
        const int code = sheet.image->init(path.c_str());
        std::printf("%d\n", code);
        if (!decodes(*sheet.image, code)) {
            const char* file = sheet.file.c_str() + 1;
            loadBuiltinSheet(*sheet.image, file);
            std::printf("%s taken from the built-in skin\n", file);
        }
    }

    Config colors(dir + "/PLEDIT.TXT");
    // One value for all lookups: a keyword that is missing reuses the text
    // of the one before it, as skins have always been read.
    std::string value;
    const struct {
        const char* keyword;
        unsigned int& field;
    } lookups[] = {
        {"Normal", colorNormal},
        {"Current", colorCurrent},
        {"NormalBG", colorNormalBG},
        {"SelectedBG", colorSelectedBG},
    };
    for (const auto& lookup : lookups) {
        colors.getVar(lookup.keyword, value, "Text");
        parseHexColor(value, lookup.field);
    }

    graphics = g;
    skinFont = new XmmsFont(g, &numImage, &textImage);
    return 0;
}

void SkinManager::setSongInfo(unsigned int length, const char* newTitle, unsigned int newFrequency,
                              unsigned int newBitrate, bool newStereo) {
    songLength = length;
    char* upper = toupper(newTitle);
    {
        std::lock_guard<std::mutex> hold(titleLock);
        // The same title goes on scrolling; a new one starts at its beginning.
        if (title == nullptr || upper == nullptr || std::strcmp(title, upper) != 0)
            titleScroll = scrollStart;
        std::free(title);
        title = upper;
    }
    frequency = newFrequency;
    bitrate = newBitrate;
    stereo = newStereo;
}

bool SkinManager::setStatus(unsigned int newStatus, bool newShuffle, bool newRepeat) {
    status = static_cast<int>(newStatus);
    shuffle = newShuffle;
    repeat = newRepeat;
    return true;
}

void SkinManager::setVolume(unsigned short level) {
    // Another client may set the daemon up to 100: above our cap is the full bar.
    const unsigned int shown = std::min<unsigned int>(level, volMaxVal);
    volumeX = static_cast<int>(static_cast<unsigned int>(volMaxPos) * shown / volMaxVal);
}

void SkinManager::calcVolX(int x) {
    int position = x - volGuideBaseX;
    if (position < 0) position = 0;
    if (position > volMaxPos) position = volMaxPos;
    volumeX = position;
}

void SkinManager::calcPrX(int x) {
    if (x < prBarGuideBaseX) x = prBarGuideBaseX;
    if (x >= prBarGuideBaseX + prBarMaxPos) x = prBarGuideBaseX + prBarMaxPos;
    progressX = x;
}

void SkinManager::drawMain() {
    graphics->drawImage(&mainImage, 0, baseY);
    graphics->drawImage(&titleBarImage, 27, 0, 240, titleBarHeigth, 0, 0);
}

void SkinManager::drawProgresBar(unsigned int seconds) {
    // A stream, or an entry without a length: the time counts up and the
    // thumb rests at the start.
    const unsigned int length = songLength;
    const bool known = length > 0;
    const unsigned int t = known ? std::min(seconds, length) : seconds;

    unsigned int thumbX;
    int thumbSprite = prBarWidth;
    if (progressDragging) {
        thumbX = progressX;
        progressHold = true;
        thumbSprite = prBarWidth + prBarGuideWidth;
    } else if (progressHold) {
        // One more frame where the finger let go, until the seek shows.
        thumbX = progressX;
        progressHold = false;
    } else {
        thumbX =
            prBarGuideBaseX + (known ? static_cast<unsigned int>(prBarMaxPos) * t / length : 0);
    }
    graphics->drawImage(&posBarImage, 0, 0, prBarWidth, prBarHeigth, prBarLeft, prBarTop);
    graphics->drawImage(&posBarImage, thumbSprite, 0, prBarGuideWidth, prBarHeigth,
                        thumbX - prBarGuideWidth / 2, prBarTop);

    const bool elapsed = timeMode == 0 || !known;
    const unsigned int shown = elapsed ? t : length - t;
    const int signCell = elapsed ? 90 : 99;  // blank cell or minus sign
    graphics->drawImage(&numImage, signCell, 0, 9, 13, timeLeft, timeTop);
    unsigned int minuteTens = shown / 600;
    unsigned int minuteUnits = shown / 60 % 10;
    if (minuteTens > 9) {
        minuteTens = 9;
        minuteUnits = 9;
    }
    const unsigned int digits[] = {minuteTens, minuteUnits, shown % 60 / 10, shown % 10};
    const int offsets[] = {10, 22, 41, 53};
    for (int i = 0; i < 4; i++)
        graphics->drawImage(&numImage, 9 * digits[i], 0, 9, 13, timeLeft + offsets[i], timeTop);
}

void SkinManager::drawNoTime() {
    // The sign's blank cell over the sign and the four digits.
    for (int offset : {0, 10, 22, 41, 53})
        graphics->drawImage(&numImage, 90, 0, 9, 13, timeLeft + offset, timeTop);
}

void SkinManager::drawVolume() {
    const unsigned int position = volumeX;
    const unsigned int strip = numBars * position / volMaxPos;
    graphics->drawImage(&volumeImage, 0, volImageLineHeigth * strip + 2, volWidth, volHeigth,
                        volLeftX, volTopY);
    // Skins without the thumb row show the bar alone.
    if (volumeImage.getHeight() >= static_cast<unsigned int>(volImageGuideY + volHeigth)) {
        graphics->drawImage(&volumeImage, volumePressed ? volGuideWidth : 0, volImageGuideY,
                            volGuideWidth, volHeigth, position + volGuideBaseX - volGuideWidth / 2,
                            volTopY);
    }
}

void SkinManager::drawControl() {
    graphics->drawImage(&cButtonsImage, 0, 0, controlWidth, controlHeigth, controlLeft, controlTop);
    const int held = controlBtnIndex;
    if (controlBtnPressed && held >= 0) {
        graphics->drawImage(&cButtonsImage, controlBtnSpace * held, controlHeigth,
                            controlBtnSpace - 1, controlHeigth,
                            controlLeft + controlBtnSpace * held, controlTop);
    }
    // Sprite rows in SHUFREP: off, off held, on, on held.
    auto row = [](bool on, bool pressed) {
        return 1 + (on ? 2 * shuffleRepeatImgButtonYDistance : 0) +
               (pressed ? shuffleRepeatImgButtonYDistance : 0);
    };
    graphics->drawImage(&shuffleRepImage, repeatButtonWidth + 2,
                        row(shuffle || shufflePressed, shufflePressed), shuffleButtonWidth,
                        shuffleRepeatImgButtonHeight, shuffleRepeatLeft, shuffleRepeatTop);
    graphics->drawImage(&shuffleRepImage, 1, row(repeat, repeatPressed), repeatButtonWidth,
                        shuffleRepeatImgButtonHeight, repeatLeft, shuffleRepeatTop);
}

void SkinManager::drawEqpl() {
    graphics->drawImage(&shuffleRepImage, 1, eqplBtnImgInitY, eqplWidth, eqplHeigth, eqplLeft,
                        eqplTop);
    // The lit PL button is a row further down; skins without it show it unlit.
    const bool lit = playlistShown && shuffleRepImage.getHeight() >=
                                          static_cast<unsigned int>(eqplBtnLitY + eqplHeigth);
    graphics->drawImage(&shuffleRepImage, eqplBtnSpace + 1, lit ? eqplBtnLitY : eqplBtnImgInitY,
                        eqplWidth, eqplHeigth, eqplLeft + eqplBtnSpace, eqplTop);
}

void SkinManager::drawField(const char* text, int x, int y) {
    for (; *text != '\0'; ++text, x += 5) {
        // Only the left four columns of the five-wide cell: the fifth is spacing.
        const Cell cell = fieldCell(*text);
        graphics->drawImage(&textImage, cell.x, cell.y, 4, 6, x, y);
    }
}

void SkinManager::drawTitle() {
    const int state = status;
    const int playPauseCell = state == 1 ? 0 : state == 0 ? 9 : 18;
    graphics->drawImage(&playPauseImage, playPauseCell, 0, 9, 9, playingLeft, playPausTop);

    drawField(lengthText(songLength).data(), lengthLeft, timeTop);
    drawField(bitrateText(bitrate).data(), bpsLeft, freqTop);
    drawField(rateText(frequency).data(), freqLeft, freqTop);

    // Left half of MONOSTER is stereo, right half mono; top row lit.
    const unsigned int half = monoStereoImage.getWidth() / 2;
    const bool isStereo = stereo;
    graphics->drawImage(&monoStereoImage, half, isStereo ? 12 : 0, half, 12, monoLeft, monostTop);
    graphics->drawImage(&monoStereoImage, 0, isStereo ? 0 : 12, half, 12, stereoLeft, monostTop);

    std::lock_guard<std::mutex> hold(titleLock);
    const char* text = title != nullptr ? title : "no title";
    const unsigned int n = std::strlen(text);
    unsigned int start = 0;
    if (n > titleWindow) {
        titleScroll++;
        if (titleScroll >= static_cast<int>(n)) titleScroll = scrollStart;
        if (titleScroll > 0) start = titleScroll;
    }
    // The window onto title + separator: a short title is drawn whole with
    // its separator, a long one as 17 bytes from the scroll position.
    char piece[titleWindow + separatorLength + 1];
    const unsigned int end = n > titleWindow ? start + titleWindow : n + separatorLength;
    unsigned int count = 0;
    for (unsigned int i = start; i < end && i < n + separatorLength; i++)
        piece[count++] = i < n ? text[i] : titleSeparator[i - n];
    // Blanks over the cells a longer piece covered, so that no glyph of an
    // earlier title stays to the right of this one.
    const unsigned int textCells = count;
    while (count < titleCells) piece[count++] = ' ';
    titleCells = textCells;
    piece[count] = '\0';
    skinFont->drawSmallText(piece, titleLeft, timeTop);
}
