// What a user can do to the program, whatever the input came from: the
// player's keys, a touch on the screen, the flip, the focus the phone gives
// or takes, the phone's start notification and its incoming calls, and quit.
// Every input source (the event socket, Linux input devices, the desktop
// window) queues these; the event loop hands them to the application.
//
//   UserEvent press = UserEvent::touch(UserEvent::TouchDown, 50, 30);
//   if (std::optional<UserEvent::Kind> kind = actionForLinuxKey(KEY_ENTER)) ...
//
// The key table (platform/userkeys.cpp) is the one place that says which
// outside key stands for which action: Linux KEY_ codes, SDL keys and the
// phone's key codes of the event socket's `key` lines.
#ifndef PLATFORM_USEREVENT_H
#define PLATFORM_USEREVENT_H

#include <cstdint>
#include <optional>

struct UserEvent {
    enum Kind {
        PlayPause,
        Previous,
        Next,
        VolumeUp,
        VolumeDown,
        // A finger lands, moves while down, and lifts, at (x, y) in screen
        // pixels (possibly beyond the screen's edges). A source that cannot
        // tell a landing from a move (the socket's `mouse X Y 1`) sends
        // TouchDown; whoever follows touches takes a TouchDown while down as
        // a move, and a TouchMove while up as a landing.
        TouchDown,
        TouchMove,
        TouchUp,
        FlipClosed,
        FlipOpened,
        FocusIn,
        FocusOut,
        // The phone's notification: the first one starts the program, later
        // ones are incoming calls; the receiver tells which.
        StartOrCall,
        Quit,
        // A character key (a letter, a digit, space, or '\b' to take one
        // back): `character` says which.
        Text,
        // The finger has rested where it landed for the hold time (the event
        // loop's hold timer, armed by whoever follows touches).
        TouchHeld,
    };

    Kind kind = Quit;
    int x = 0;  // touches only
    int y = 0;
    char character = 0;  // Text only

    static UserEvent of(Kind kind) {
        UserEvent event;
        event.kind = kind;
        return event;
    }
    static UserEvent text(char c) {
        UserEvent event = of(Text);
        event.character = c;
        return event;
    }
    static UserEvent touch(Kind kind, int x, int y) {
        UserEvent event = of(kind);
        event.x = x;
        event.y = y;
        return event;
    }
    bool isTouch() const { return kind == TouchDown || kind == TouchMove || kind == TouchUp; }
    bool operator==(const UserEvent& other) const {
        return kind == other.kind && x == other.x && y == other.y && character == other.character;
    }
};

// ---- The key table ------------------------------------------------------------
//
// A key's press is the action; its release means nothing, except for the
// flip's phone key code (pressed: FlipClosed, released: FlipOpened). A
// window's flip key toggles: closes, then opens, ... A window's call key
// brings StartOrCall.

// The action of a Linux input key (a KEY_ code of linux/input.h).
std::optional<UserEvent::Kind> actionForLinuxKey(unsigned int code);
// The action of an SDL key (an SDL_Keycode).
std::optional<UserEvent::Kind> actionForSdlKey(std::int32_t key);
// The action of a phone key code pressed (or, with `press` false, released).
std::optional<UserEvent::Kind> actionForPhoneKey(unsigned int code, bool press);
// The character a Linux input key or an SDL key types (for Text), or 0.
// A key with an action (actionFor...) does that instead.
char textForLinuxKey(unsigned int code);
char textForSdlKey(std::int32_t key);
// The phone key code that brings `kind` when pressed (FlipOpened: when
// released); nullopt for actions without one.
std::optional<unsigned int> phoneKeyFor(UserEvent::Kind kind);

#endif
