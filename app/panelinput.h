// The lower panel as the event filter hands it touches, the hold timer's
// event, keys and typed characters (LowerPanel implements it; a test may
// put a recorder in its place).
//
//   if (panel->takes(x, y)) panel->press(x, y, now);
//   ...TouchHeld: if (panel->held()) present();
#pragma once

#include <ctime>

#include "skin/touchaction.h"

class PanelInput {
public:
    virtual ~PanelInput() = default;
    virtual bool takes(unsigned int x, unsigned int y) const = 0;
    virtual void press(unsigned int x, unsigned int y, time_t now) = 0;
    virtual void move(unsigned int x, unsigned int y, time_t now) = 0;
    // What the filter carries out on the player (PlayEntry), or None.
    virtual TouchAction release(unsigned int x, unsigned int y, time_t now) = 0;
    // The finger rested for the hold time: true when that changed the panel.
    virtual bool held() = 0;
    // A key: true when it did something of the panel's (closed a menu) and nothing else.
    virtual bool key() = 0;
    // A character typed: true when the panel took it.
    virtual bool typed(char c) = 0;
};
