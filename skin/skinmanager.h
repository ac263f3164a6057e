// The skin of the main window: its sheets (skin/sheets.h, loaded once), the
// window's state (skin/mainstate.h) under one lock, and the drawing
// (skin/mainwindow.h) and hit tests (skin/hittest.h) over them.
//
// Use: construct once, `load("winamp", &g)` once to read res/winamp and bind
// the skin to a Graphics, then feed it with the `set...` operations, repaint
// regions with the `draw...` operations (they draw into the canvas and never
// copy it to the screen) and hand touches to the `verify...` operations,
// which change the touch state and report what a touch means (TouchAction)
// for the application to carry out.
//
// Threads: the refresh thread stores the song and status and draws each
// tick's frame; the event-loop thread answers touches (it alone changes the
// touch state), sets the volume and draws what touches change. Every
// operation reads or writes the state under the one lock, and each drawing
// operation draws from one snapshot taken under it; drawing itself must run
// under the screen's frame lock.
#pragma once

#include <mutex>
#include <vector>

#include "skin/hittest.h"
#include "skin/layout.h"
#include "skin/mainstate.h"
#include "skin/sheets.h"

class Graphics;

class SkinManager {
public:
    SkinManager() = default;
    SkinManager(const SkinManager&) = delete;
    SkinManager& operator=(const SkinManager&) = delete;

    // The layout the window is drawn and touched in (the phone's until
    // set); set it before load(), which then also reads the classic sheets
    // the classic layout draws from.
    void setLayout(const Layout& layout);
    const Layout& layout() const { return layout_; }

    // Reads the skin's sheets (SkinSheets::load, which prints its progress)
    // and draws on `g` from then on. Always returns 0.
    int load(const char* name, Graphics* g);

    // State setters; they draw nothing. A length of 0 is a stream or an entry
    // without a length; a title other than the stored one starts scrolling
    // from its beginning. Volume levels above volume::kMax (another client
    // may set up to 100) show as the full bar.
    void setSongInfo(unsigned int length, const char* title, unsigned int frequency,
                     unsigned int bitrate, bool stereo);
    bool setStatus(unsigned int status, bool shuffle, bool repeat);
    void setVolume(unsigned short level);
    void setVisMode(VisMode mode);
    void calcVolX(int x);
    void calcPrX(int x);

    // Each repaints one region of the main window. drawTitle() moves the
    // title's scroll on by one; drawProgresBar() keeps `seconds` for later
    // redraws and shows a released seek thumb for one more frame.
    void drawMain();
    void drawProgresBar(unsigned int seconds);
    void drawNoTime();  // blanks the time display that drawProgresBar fills
    void drawVolume();
    void drawControl();
    void drawEqpl();
    void drawTitle();

    // The refresh tick's frame from one snapshot: the title (when `title`),
    // the seek bar and the time `seconds` (blanked when not `timeShown`),
    // the volume, the buttons and the PL button.
    void drawTick(bool title, unsigned int seconds, bool timeShown);
    // What touches change, from one snapshot, between ticks: the seek bar
    // and time as the last tick drew them, the volume, the buttons and PL.
    void drawTouched();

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
    // The EQ button: shows or hides the equalizer panel (ToggleEqualizer).
    TouchAction verifyEqButtonPressed(unsigned int x, unsigned int y);

    // The visualization area: its next mode (CycleVisualization).
    TouchAction verifyVisPressed(unsigned int x, unsigned int y);

    // The visualization area: where it is (the layout's, set by setLayout),
    // its pixels (VISCOLOR indices, skin/analyser.h) in the skin's colours, or
    // the main window's own pixels there, for a visualization switched off.
    void setVisArea(const VisArea& area) { visArea_ = area; }
    const VisArea& visArea() const { return visArea_; }
    void drawVis(const std::vector<uint8_t>& pixels);
    void drawVisOff();

    // A consistent copy of the state.
    MainState state() const;
    // Replaces the state: for tools and tests that show a given one.
    void setState(const MainState& s);

    SkinSheets& sheets() { return sheets_; }
    Graphics* graphics() const { return graphics_; }

private:
    // Runs `change` on the state under the lock; returns what it returns.
    template <typename Change>
    auto update(Change&& change) {
        std::lock_guard<std::mutex> hold(lock);
        return change(state_);
    }
    // Applies a hit test's outcome to the state.
    template <typename Test>
    Hit hit(Test&& test) {
        return update([&](MainState& s) {
            Hit outcome = test(static_cast<const MainState&>(s));
            s = outcome.state;
            return outcome;
        });
    }

    const MainGeometry& at() const { return *layout_.sprites; }

    SkinSheets sheets_;
    Layout layout_;                 // set before any thread draws or touches
    Graphics* graphics_ = nullptr;  // not owned
    mutable std::mutex lock;        // guards state_
    MainState state_;
    VisArea visArea_ = kPhoneVisArea;  // set before any thread draws
};
