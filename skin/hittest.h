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
// action (None for nothing). Each takes the layout's sprite table, the
// phone's by default.
#pragma once

#include "skin/mainstate.h"
#include "skin/touchaction.h"

struct Hit {
    MainState state;
    TouchAction action;
    bool taken = false;
};

namespace hittest {

Hit timePressed(const MainState& s, unsigned int x, unsigned int y,
                const MainGeometry& g = phoneGeometry());  // ToggleTimeMode
Hit playlistButtonPressed(const MainState& s, unsigned int x, unsigned int y,
                          const MainGeometry& g = phoneGeometry());  // TogglePlaylist
Hit eqButtonPressed(const MainState& s, unsigned int x, unsigned int y,
                    const MainGeometry& g = phoneGeometry());  // ToggleEqualizer
Hit volumePressed(const MainState& s, unsigned int x, unsigned int y,
                  const MainGeometry& g = phoneGeometry());
Hit volumeMoved(const MainState& s, unsigned int x, const MainGeometry& g = phoneGeometry());
Hit volumeReleased(const MainState& s, unsigned int x,
                   const MainGeometry& g = phoneGeometry());  // SetVolume
// Seeking only while playing, and within a known length (not in a stream).
Hit progressPressed(const MainState& s, unsigned int x, unsigned int y,
                    const MainGeometry& g = phoneGeometry());
Hit progressMoved(const MainState& s, unsigned int x, const MainGeometry& g = phoneGeometry());
Hit progressReleased(const MainState& s, unsigned int x,
                     const MainGeometry& g = phoneGeometry());  // Seek
// The transport buttons and shuffle/repeat: held while the finger is on them.
Hit controlPressed(const MainState& s, unsigned int x, unsigned int y,
                   const MainGeometry& g = phoneGeometry());
Hit controlMoved(const MainState& s, unsigned int x, unsigned int y,
                 const MainGeometry& g = phoneGeometry());
// The button under the finger at release time acts, if any.
Hit controlReleased(const MainState& s, unsigned int x, unsigned int y,
                    const MainGeometry& g = phoneGeometry());
Hit closePressed(const MainState& s, unsigned int x, unsigned int y,
                 const MainGeometry& g = phoneGeometry());  // Close

}  // namespace hittest
