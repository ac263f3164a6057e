// The skin: the sprite sheets of a skin directory, the playlist colours it
// names, and all state of the main window that is drawn from the sheets.
//
// Use: construct once, `load("winamp", &g)` once to read res/winamp and bind
// the skin to a Graphics, then feed it with the `set...` operations, repaint
// regions with the `draw...` operations (they draw into the canvas and never
// copy it to the screen) and hand touches to the `verify...` operations,
// which change the touch state and report what a touch means (TouchAction)
// for the application to carry out.
//
// Threads: the refresh thread stores the song and status and draws; the
// event-loop thread answers touches, sets the volume and draws the
// background. Every field that both threads touch is atomic, and the title
// text is swapped and read under `titleLock`, so neither side can see a
// half-written value. The hit tests live in hittest.cpp.
#pragma once

#include <atomic>
#include <mutex>

#include "display/pngimage.h"
#include "skin/touchaction.h"

class Graphics;
class XmmsFont;

// New malloc'ed copy of `s` with every byte passed through the C library's
// toupper; the caller frees it.
char* toupper(const char* s);

class SkinManager {
public:
    SkinManager() = default;
    ~SkinManager();
    SkinManager(const SkinManager&) = delete;
    SkinManager& operator=(const SkinManager&) = delete;

    // Reads the sheets and PLEDIT.TXT of the skin directory that `name`
    // resolves to (resolveSkinDir in skin/skinfiles.h: res/NAME, an installed
    // skin or a path) and draws on `g` from then on. A sheet that is missing
    // or does not decode is taken from the built-in default skin. Prints its
    // progress; always returns 0.
    int load(const char* name, Graphics* g);

    // State setters; they draw nothing. A length of 0 is a stream or an entry
    // without a length; a title other than the stored one starts scrolling
    // from its beginning. Volume levels above volume::kMax (another client
    // may set up to 100) show as the full bar.
    void setSongInfo(unsigned int length, const char* title, unsigned int frequency,
                     unsigned int bitrate, bool stereo);
    bool setStatus(unsigned int status, bool shuffle, bool repeat);
    void setVolume(unsigned short level);
    void calcVolX(int x);
    void calcPrX(int x);

    // Each repaints one region of the main window.
    void drawMain();
    void drawProgresBar(unsigned int seconds);
    void drawNoTime();  // blanks the time display that drawProgresBar fills
    void drawVolume();
    void drawControl();
    void drawEqpl();
    void drawTitle();

    // Touch hit tests, in screen coordinates. The press and move tests say
    // whether their control takes the touch; the releases, the time display
    // and the close button report what the touch means (None for nothing).
    TouchAction verifyTimePressed(unsigned int x, unsigned int y);
    bool verifyVolPressed(unsigned int x, unsigned int y);
    bool verifyVolMoved(unsigned int x);
    TouchAction verifyVolReleased(unsigned int x);  // SetVolume
    bool verifyProgressPressed(unsigned int x, unsigned int y);
    void verifyProgressMoved(unsigned int x);
    TouchAction verifyProgressReleased(unsigned int x);  // Seek
    bool verifyControlPressed(unsigned int x, unsigned int y);
    bool verifyControlMoved(unsigned int x, unsigned int y);
    TouchAction verifyControlReleased(unsigned int x, unsigned int y);
    TouchAction verifyClosePressed(unsigned int x, unsigned int y);
    // The PL button: shows or hides the playlist view (TogglePlaylist).
    TouchAction verifyPlaylistButtonPressed(unsigned int x, unsigned int y);

    // Playlist colours of PLEDIT.TXT, section Text; the playlist view draws with them.
    unsigned int colorNormal = 0;
    unsigned int colorCurrent = 0;
    unsigned int colorNormalBG = 0;
    unsigned int colorSelectedBG = 0;

    // The sheets, in the order they are loaded.
    PngImage mainImage;
    PngImage plEditImage;
    PngImage textImage;
    PngImage numImage;
    PngImage playPauseImage;
    PngImage monoStereoImage;
    PngImage cButtonsImage;
    PngImage posBarImage;
    PngImage shuffleRepImage;
    PngImage titleBarImage;
    PngImage volumeImage;

    XmmsFont* skinFont = nullptr;  // owned; over numImage and textImage
    Graphics* graphics = nullptr;  // not owned

    // Song and playback state, written by the refresh thread.
    std::atomic<unsigned int> songLength{0};  // seconds
    std::atomic<unsigned int> frequency{44};  // kHz
    std::atomic<unsigned int> bitrate{64};    // kbit/s
    std::atomic<bool> stereo{true};
    char* title = nullptr;        // upper case, malloc'ed; guarded by titleLock
    int titleScroll = -5;         // guarded by titleLock
    unsigned int titleCells = 0;  // cells the last title piece covered; guarded by titleLock
    std::atomic<int> status{0};   // 1 playing, 0 paused, -1 stopped
    // Lit buttons. The daemon's repeat-all setting; shuffle has no lasting
    // state (its button shuffles once and is lit only while held).
    std::atomic<bool> shuffle{false};
    std::atomic<bool> repeat{false};
    // The playlist view below the main window is shown; its PL button lit.
    std::atomic<bool> playlistShown{true};

    // Touch state, written by the event-loop thread (progressHold by the
    // refresh thread).
    std::atomic<bool> progressDragging{false};
    std::atomic<int> progressX{0};  // held thumb's centre, 31..213
    std::atomic<bool> progressHold{false};
    std::atomic<int> timeMode{0};  // 0 elapsed, 1 remaining
    std::atomic<int> volumeX{0};   // 0..volMaxPos
    std::atomic<bool> volumePressed{false};
    std::atomic<bool> controlBtnPressed{false};
    std::atomic<int> controlBtnIndex{-1};  // 0..4, -1 for none
    std::atomic<bool> shufflePressed{false};
    std::atomic<bool> repeatPressed{false};

    std::mutex titleLock;

private:
    // A number field: one TEXT cell per character, 5 pixels apart.
    void drawField(const char* text, int x, int y);
};
