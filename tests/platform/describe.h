// A user event in a few words, so tests can compare what was parsed, read or
// delivered with what they expect.
#pragma once

#include <string>

#include "platform/userevent.h"

// Only the three touch kinds carry the position; every other kind is described by its name alone,
// so two events of the same key kind compare equal whatever their coordinates.
inline std::string describe(const UserEvent& e) {
    // Built before the switch even for kinds that never use it: a touch down at 45, 95 gives " 45
    // 95", so the line reads "touch down 45 95".
    const std::string at = " " + std::to_string(e.x) + " " + std::to_string(e.y);
    switch (e.kind) {
        case UserEvent::PlayPause:
            return "play/pause";
        case UserEvent::Previous:
            return "previous";
        case UserEvent::Next:
            return "next";
        case UserEvent::VolumeUp:
            return "volume up";
        case UserEvent::VolumeDown:
            return "volume down";
        case UserEvent::TouchDown:
            return "touch down" + at;
        case UserEvent::TouchMove:
            return "touch move" + at;
        case UserEvent::TouchUp:
            return "touch up" + at;
        case UserEvent::FlipClosed:
            return "flip closed";
        case UserEvent::FlipOpened:
            return "flip opened";
        case UserEvent::FocusIn:
            return "focus in";
        case UserEvent::FocusOut:
            return "focus out";
        case UserEvent::StartOrCall:
            return "start or call";
        case UserEvent::Quit:
            return "quit";
        case UserEvent::Text:
            // A backspace character shows as "text delete"; any other character follows "text " as
            // itself, so KEY_A comes out as "text a".
            return std::string("text ") +
                   (e.character == '\b' ? std::string("delete") : std::string(1, e.character));
        case UserEvent::TouchHeld:
            return "touch held";
    }
    // Reached only for a kind the switch does not list, which is still described by its number,
    // e.g. "kind 99", rather than left empty.
    return "kind " + std::to_string(static_cast<int>(e.kind));
}
