// The main window's state transitions; see mainstate.h.
#include "skin/mainstate.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "skin/geometry.h"

namespace {

// Drawn after the title so that a scrolling title is followed by blanks.
const char titleSeparator[] = "\t\t\t\t ";
const unsigned int separatorLength = sizeof titleSeparator - 1;
// The scroll position of a new title: its beginning, held for five draws.
const int scrollStart = -5;

std::string_view shownTitle(const MainState& s) {
    return s.title ? std::string_view(*s.title) : std::string_view("no title");
}

// The piece of title + separator shown at the scroll position, without
// blanks; its length.
unsigned int textPiece(const MainState& s, TitlePiece& piece, unsigned int titleWindow) {
    const std::string_view text = shownTitle(s);
    const unsigned int n = static_cast<unsigned int>(text.size());
    const unsigned int start = n > titleWindow && s.titleScroll > 0 ? s.titleScroll : 0;
    const unsigned int end = n > titleWindow ? start + titleWindow : n + separatorLength;
    unsigned int count = 0;
    for (unsigned int i = start; i < end && i < n + separatorLength; i++)
        piece[count++] = i < n ? text[i] : titleSeparator[i - n];
    piece[count] = '\0';
    return count;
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
    std::string upper = upperTitle(title);
    if (!s.title || *s.title != upper) {
        s.titleScroll = scrollStart;
        s.title = std::make_shared<const std::string>(std::move(upper));
    }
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

MainState withVolumeLevel(MainState s, unsigned int level, const MainGeometry& g) {
    const unsigned int shown = std::min<unsigned int>(level, volMaxVal);
    s.volumeX = static_cast<int>(static_cast<unsigned int>(g.volumeTravel) * shown / volMaxVal);
    return s;
}

MainState withVolumeX(MainState s, int x, const MainGeometry& g) {
    s.volumeX = std::clamp(x - (g.volumeX + g.volumeThumbWidth / 2), 0, g.volumeTravel);
    return s;
}

MainState withProgressX(MainState s, int x, const MainGeometry& g) {
    const int first = g.seekX + g.seekThumbWidth / 2;
    s.progressX = std::clamp(x, first, first + g.seekWidth - g.seekThumbWidth);
    return s;
}

MainState scrollTitle(MainState s, unsigned int titleWindow) {
    const unsigned int n = static_cast<unsigned int>(shownTitle(s).size());
    if (n > titleWindow) {
        s.titleScroll++;
        if (s.titleScroll >= static_cast<int>(n)) s.titleScroll = scrollStart;
    }
    s.titleBlanks = s.titleCells;
    TitlePiece piece;
    s.titleCells = textPiece(s, piece, titleWindow);
    return s;
}

TitlePiece titlePiece(const MainState& s, unsigned int glyphs) {
    TitlePiece piece;
    unsigned int count = textPiece(s, piece, glyphs);
    // Blanks over the cells a longer piece covered, so that no glyph of an
    // earlier title stays to the right of this one.
    while (count < s.titleBlanks && count + 1 < piece.size()) piece[count++] = ' ';
    piece[count] = '\0';
    return piece;
}
