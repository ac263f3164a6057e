// Turns a desktop window's SDL events into user events, so the mouse and
// keyboard stand in for the phone's touch screen and keys:
//
//   left button press / motion while held / release   touch down / move / up
//                                                      at X/scale, Y/scale
//   Return, Space                                      play/pause
//   Left, Right                                        previous, next
//   Up, +, Down, -                                     volume up, down
//   F2 or f                                            flip closed, then opened, ...
//   F3 or c                                            start or call
//   focus gained / lost                                focus in / out
//   the window closed (or SDL's quit)                  quit, once
//
// The keys are those of the key table (platform/userkeys.cpp); they act on
// their press, and held keys do not repeat.
//
//   WindowInput input(scale);
//   if (std::optional<Command> c = input.translate(event)) queue.push(*c);
//
// Plain data in, plain data out: it calls no SDL function, so it needs no
// display. One owner, one thread.
#ifndef DISPLAY_WINDOW_WINDOWINPUT_H
#define DISPLAY_WINDOW_WINDOWINPUT_H

#include <optional>

#include "platform/protocol.h"

union SDL_Event;

class WindowInput {
public:
    // `scale`: window pixels per screen pixel, at least 1.
    explicit WindowInput(int scale) : scale(scale) {}

    // The command `event` stands for, if any.
    std::optional<Command> translate(const SDL_Event& event);

private:
    std::optional<Command> mouse(int windowX, int windowY, bool down);
    std::optional<Command> key(const SDL_Event& event);

    int scale;
    bool held = false;  // the left button, since a press here
    int lastX = 0;      // screen position of the last mouse event sent
    int lastY = 0;
    bool flipClosed = false;
    bool quitSent = false;
};

#endif
