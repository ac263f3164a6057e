// Touch hit tests of the main window as pure functions: each takes the
// window's state and a touch in screen coordinates and returns the state the
// touch leaves and what it means.
//
//   Hit hit = controlReleased(state, x, y);
//   state = hit.state;
//   if (hit.action.kind == TouchAction::Play) player.play();
//
// Presses and moves say in `taken` whether their control takes the touch;
// releases, the time display, the PL button and the close box report an
// action (None for nothing).
#pragma once

#include "skin/mainstate.h"
#include "skin/touchaction.h"

struct Hit {
    MainState state;
    TouchAction action;
    bool taken = false;
};

namespace hittest {

Hit timePressed(const MainState& s, unsigned int x, unsigned int y);            // ToggleTimeMode
Hit playlistButtonPressed(const MainState& s, unsigned int x, unsigned int y);  // TogglePlaylist
Hit eqButtonPressed(const MainState& s, unsigned int x, unsigned int y);        // ToggleEqualizer
Hit volumePressed(const MainState& s, unsigned int x, unsigned int y);
Hit volumeMoved(const MainState& s, unsigned int x);
Hit volumeReleased(const MainState& s, unsigned int x);  // SetVolume
// Seeking only while playing, and within a known length (not in a stream).
Hit progressPressed(const MainState& s, unsigned int x, unsigned int y);
Hit progressMoved(const MainState& s, unsigned int x);
Hit progressReleased(const MainState& s, unsigned int x);  // Seek
// The transport buttons and shuffle/repeat: held while the finger is on them.
Hit controlPressed(const MainState& s, unsigned int x, unsigned int y);
Hit controlMoved(const MainState& s, unsigned int x, unsigned int y);
// The button under the finger at release time acts, if any.
Hit controlReleased(const MainState& s, unsigned int x, unsigned int y);
Hit closePressed(const MainState& s, unsigned int x, unsigned int y);  // Close

}  // namespace hittest
