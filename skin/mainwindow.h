// Drawing of the main window: each function repaints one region from the
// skin's sheets and a state, through a Graphics, at the places of a layout's
// sprite table (skin/layout.h; the phone's by default, the classic one
// draws from the skin's classic sheets). They change nothing but the
// canvas; what a frame carries on to the next (the title's scroll, the
// released seek thumb) is the caller's to step (skin/mainstate.h).
//
//   mainwindow::drawVolume(sheets, state, g, layout.sprites);
#pragma once

#include "skin/layout.h"
#include "skin/mainstate.h"

class Graphics;
class SkinSheets;

namespace mainwindow {

// The background and the title bar.
void drawMain(SkinSheets& sheets, Graphics& g, const MainGeometry& at = phoneGeometry());
// The seek bar with its thumb, and the time display showing `seconds` (or
// what is left of the song, in the remaining mode).
void drawProgressBar(SkinSheets& sheets, const MainState& s, unsigned int seconds, Graphics& g,
                     const MainGeometry& at = phoneGeometry());
// Blanks the time display that drawProgressBar fills.
void drawNoTime(SkinSheets& sheets, Graphics& g, const MainGeometry& at = phoneGeometry());
void drawVolume(SkinSheets& sheets, const MainState& s, Graphics& g,
                const MainGeometry& at = phoneGeometry());
// The transport buttons, shuffle and repeat.
void drawControl(SkinSheets& sheets, const MainState& s, Graphics& g,
                 const MainGeometry& at = phoneGeometry());
// The EQ and PL buttons, each lit while its panel shows.
void drawEqpl(SkinSheets& sheets, const MainState& s, Graphics& g,
              const MainGeometry& at = phoneGeometry());
// Play state, length, rates, channels, and the title piece at the state's
// scroll position.
void drawTitle(SkinSheets& sheets, const MainState& s, Graphics& g,
               const MainGeometry& at = phoneGeometry());

}  // namespace mainwindow
