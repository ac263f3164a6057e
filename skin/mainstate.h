// The main window's state as a plain value: what the refresh thread learns
// from the daemon (song, status, play time), what touches change (held
// buttons, dragged thumbs, time mode, playlist shown), and what the frames
// themselves carry on (the title's scroll, the released seek thumb).
//
// The functions here are pure: each takes a state and returns the next one.
// SkinManager keeps the program's one state under its lock; tests and tools
// build states directly.
//
//   MainState s = withSongInfo(MainState(), 300, "Artist - Title", 44, 128, true);
//   s = withVolumeLevel(s, 60);
#pragma once

#include <array>
#include <memory>
#include <string>

#include "skin/analyser.h"
#include "skin/layout.h"

struct MainState {
    // The song, from the daemon.
    unsigned int songLength = 0;  // seconds; 0 for a stream or an entry without a length
    // Upper case; null before the first song ("no title"). Shared, so that a
    // snapshot of the state costs no copy of the text.
    std::shared_ptr<const std::string> title;
    unsigned int frequency = 44;  // kHz
    unsigned int bitrate = 64;    // kbit/s
    bool stereo = true;
    int status = 0;  // 1 playing, 0 paused, -1 stopped
    // Lit buttons. The daemon's repeat-all setting; shuffle has no lasting
    // state (its button shuffles once and is lit only while held).
    bool shuffle = false;
    bool repeat = false;
    // The last play time drawn, and whether a time was shown at all (not
    // while the daemon is away): what a redraw between ticks shows.
    unsigned int playTime = 0;
    bool timeShown = true;

    // Touch state.
    bool playlistShown = true;            // the playlist view shows; its PL button lit
    bool eqShown = false;                 // the equalizer panel shows; its EQ button lit
    VisMode visMode = VisMode::Analyser;  // switched by a tap on the visualization area
    int timeMode = 0;                     // 0 elapsed, 1 remaining
    int volumeX = 0;                      // the volume thumb, 0..the layout's travel
    bool volumePressed = false;
    bool progressDragging = false;
    int progressX = 0;  // the held seek thumb's centre, 31..213 (phone)
    bool controlBtnPressed = false;
    int controlBtnIndex = -1;  // the held transport button 0..4, -1 for none
    bool shufflePressed = false;
    bool repeatPressed = false;

    // Carried from frame to frame.
    bool progressHold = false;     // the last frame drew a held thumb
    int titleScroll = -5;          // the title's scroll position
    unsigned int titleCells = 0;   // cells the title piece covers
    unsigned int titleBlanks = 0;  // cells to blank, that the previous piece covered
};

// The song: a title other than the one shown starts scrolling from its
// beginning; the same title goes on scrolling.
MainState withSongInfo(MainState s, unsigned int length, const char* title, unsigned int frequency,
                       unsigned int bitrate, bool stereo);
MainState withStatus(MainState s, int status, bool shuffle, bool repeat);
// The daemon's volume level as the thumb; levels above volume::kMax (another
// client may set up to 100) show as the full bar.
// The thumbs' positions are in the pixels of the layout `g` (the phone's by
// default).
MainState withVolumeLevel(MainState s, unsigned int level, const MainGeometry& g = phoneGeometry());
// The thumbs under a touch at screen column x, kept on their bars.
MainState withVolumeX(MainState s, int x, const MainGeometry& g = phoneGeometry());
MainState withProgressX(MainState s, int x, const MainGeometry& g = phoneGeometry());

// The title one draw further: the scroll position advanced (a long title
// rests at its start for five draws, then moves a glyph per draw) and the
// cells the new piece covers. `glyphs` is the title area's width in glyphs:
// 17 in the phone layout, 31 in the classic one.
MainState scrollTitle(MainState s, unsigned int glyphs = 17);
// The title piece at the current scroll position: `glyphs` glyphs of a long
// title, a short one whole with its separator, blanks over what the previous
// piece covered beyond it; terminated.
using TitlePiece = std::array<char, 40>;
TitlePiece titlePiece(const MainState& s, unsigned int glyphs = 17);
// The title's text as the skin shows it: upper case, as the bytes are.
std::string upperTitle(const char* text);
