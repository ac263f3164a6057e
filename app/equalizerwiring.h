// The equalizer panel's wiring between the skin (skin/eqpanel.h) and the daemon
// (Xmms2Control's equalizer): shown by the EQ button, it reads the daemon's values
// once and follows every client's changes on each refresh, sends a dragged slider
// at most ten times a second (the last value always), switches the equalizer, and
// keeps the title's notice that a newly added equalizer plays from the next track.
// The presets button opens a menu of the built-in presets and the user's, and
// "save as", which keeps the sliders as a new preset in the settings folder.
//
//   EqualizerWiring eq(screen.graphics());
//   eq.useSkin(skin.sheets());
//   eq.show(skin.state().eqShown, control);            // after a touch (event loop)
//   eq.touched(panel.press(x, y), control);            // the panel's touches
//   eq.tick(control);                                  // each refresh
//   screen.draw([&] { eq.draw(); });                   // draws only what changed
//
// Threads: the event loop (show, touched) and the refresh thread (tick, notice,
// draw) may call it at once; it locks what they share.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "player/eqpresets.h"
#include "player/equalizer.h"
#include "skin/eqpanel.h"

class Graphics;
class SkinSheets;
class Xmms2Control;

class EqualizerWiring {
public:
    using Clock = std::chrono::steady_clock;
    // How long the title says that the equalizer plays from the next track.
    static constexpr std::chrono::seconds kNoticeTime{4};
    static constexpr const char* kNextTrackNotice = "EQUALIZER ON FROM THE NEXT TRACK";

    explicit EqualizerWiring(Graphics* graphics) : graphics(graphics), view(graphics) {}

    void useSkin(SkinSheets& sheets);
    // Where "save as" keeps the user's presets (player/eqpresets.h); read now.
    void usePresetsFile(const std::string& path);
    static constexpr const char* kSaveAs = "SAVE AS NEW";
    EqPanel& panel() { return view; }

    // Shows or hides the panel; showing it reads the daemon's values (once per
    // connection; they are followed from then on). Hiding it blacks its rows unless
    // `listBelow` repaints them.
    void show(bool shown, Xmms2Control* daemon, bool listBelow);
    bool shown() const { return view.shown(); }
    // Carries out what a touch on the panel meant.
    void touched(const EqTouch& touch, Xmms2Control* daemon);
    // The refresh's part: other clients' changes into the panel, waiting gains out.
    void tick(Xmms2Control& daemon);
    // The notice the title shows instead of the song, or empty.
    std::string notice();
    // Draws the panel where it changed (under the screen's frame lock); blacks it
    // once after a hide that nothing repaints.
    void draw();

private:
    void follow(Xmms2Control& daemon);

    Graphics* graphics;
    EqPanel view;
    std::mutex lock;  // guards what follows
    WriteThrottle throttle;
    Clock::time_point noticeUntil{};
    bool blackPending = false;
    std::string presetsFile;
    std::vector<EqPreset> userPresets;
    std::vector<EqPreset> menu;  // the presets the open menu lists, "save as" after them
};
