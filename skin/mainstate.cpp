// The main window's state transitions; see mainstate.h.
#include "skin/mainstate.h"

#include <algorithm>
#include <cctype>

#include "skin/geometry.h"

namespace {

// Drawn after the title so that a scrolling title is followed by blanks.
const char titleSeparator[] = "\t\t\t\t ";
const unsigned int separatorLength = sizeof titleSeparator - 1;
// Title glyphs shown at once from titleLeft; longer titles scroll.
const unsigned int titleWindow = 17;
// The scroll position of a new title: its beginning, held for five draws.
const int scrollStart = -5;

const char* shownTitle(const MainState& s) { return s.hasTitle ? s.title.c_str() : "no title"; }

// The piece of title + separator shown at the scroll position, without blanks.
std::string textPiece(const MainState& s) {
    const std::string text = shownTitle(s);
    const unsigned int n = static_cast<unsigned int>(text.size());
    const unsigned int start = n > titleWindow && s.titleScroll > 0 ? s.titleScroll : 0;
    const unsigned int end = n > titleWindow ? start + titleWindow : n + separatorLength;
    std::string piece;
    for (unsigned int i = start; i < end && i < n + separatorLength; i++)
        piece += i < n ? text[i] : titleSeparator[i - n];
    return piece;
}

}  // namespace

std::string upperTitle(const char* text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

MainState withSongInfo(MainState s, unsigned int length, const char* title, unsigned int frequency,
                       unsigned int bitrate, bool stereo) {
    s.songLength = length;
    const std::string upper = upperTitle(title);
    if (!s.hasTitle || s.title != upper) s.titleScroll = scrollStart;
    s.title = upper;
    s.hasTitle = true;
    s.frequency = frequency;
    s.bitrate = bitrate;
    s.stereo = stereo;
    return s;
}

MainState withStatus(MainState s, int status, bool shuffle, bool repeat) {
    s.status = status;
    s.shuffle = shuffle;
    s.repeat = repeat;
    return s;
}

MainState withVolumeLevel(MainState s, unsigned int level) {
    const unsigned int shown = std::min<unsigned int>(level, volMaxVal);
    s.volumeX = static_cast<int>(static_cast<unsigned int>(volMaxPos) * shown / volMaxVal);
    return s;
}

MainState withVolumeX(MainState s, int x) {
    s.volumeX = std::clamp(x - volGuideBaseX, 0, volMaxPos);
    return s;
}

MainState withProgressX(MainState s, int x) {
    s.progressX = std::clamp(x, prBarGuideBaseX, prBarGuideBaseX + prBarMaxPos);
    return s;
}

MainState scrollTitle(MainState s) {
    const unsigned int n = static_cast<unsigned int>(std::string(shownTitle(s)).size());
    if (n > titleWindow) {
        s.titleScroll++;
        if (s.titleScroll >= static_cast<int>(n)) s.titleScroll = scrollStart;
    }
    s.titleBlanks = s.titleCells;
    s.titleCells = static_cast<unsigned int>(textPiece(s).size());
    return s;
}

std::string titlePiece(const MainState& s) {
    std::string piece = textPiece(s);
    // Blanks over the cells a longer piece covered, so that no glyph of an
    // earlier title stays to the right of this one.
    if (piece.size() < s.titleBlanks) piece.resize(s.titleBlanks, ' ');
    return piece;
}
