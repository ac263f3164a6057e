// The key table: per user action, its keys in each outside vocabulary.
#include <SDL_keycode.h>
#include <linux/input-event-codes.h>

#include "platform/userevent.h"

namespace {

// Room for the most keys one action has in one vocabulary; 0 ends a list
// early (no action sits on key code 0 in any of them).
const int kMostKeys = 4;

struct KeyRow {
    UserEvent::Kind action;
    unsigned int linuxKeys[kMostKeys];
    std::int32_t sdlKeys[kMostKeys];
    unsigned int phoneKey;  // the event socket's `key CODE`; 0: none
};

// SDLK_EQUALS is the unshifted '+' of US layouts; others have SDLK_PLUS. The
// lid is a Linux switch (SW_LID), not a key: the device source reads it.
const KeyRow kKeys[] = {
    // action, Linux keys, SDL keys, phone key code
    {UserEvent::PlayPause, {KEY_ENTER, KEY_PLAYPAUSE, KEY_PLAY}, {SDLK_RETURN, SDLK_SPACE}, 0x1005},
    {UserEvent::Previous, {KEY_LEFT, KEY_PREVIOUSSONG}, {SDLK_LEFT}, 0x1012},
    {UserEvent::Next, {KEY_RIGHT, KEY_NEXTSONG}, {SDLK_RIGHT}, 0x1014},
    {UserEvent::VolumeUp,
     {KEY_UP, KEY_VOLUMEUP},
     {SDLK_UP, SDLK_PLUS, SDLK_EQUALS, SDLK_KP_PLUS},
     0x1016},
    {UserEvent::VolumeDown,
     {KEY_DOWN, KEY_VOLUMEDOWN},
     {SDLK_DOWN, SDLK_MINUS, SDLK_KP_MINUS},
     0x1017},
    {UserEvent::FlipClosed, {}, {SDLK_F2, SDLK_f}, 0x103C},
    {UserEvent::StartOrCall, {}, {SDLK_F3, SDLK_c}, 0},
};

}  // namespace

std::optional<UserEvent::Kind> actionForLinuxKey(unsigned int code) {
    if (code == 0) return std::nullopt;
    for (const KeyRow& row : kKeys)
        for (unsigned int key : row.linuxKeys)
            if (key == code) return row.action;
    return std::nullopt;
}

std::optional<UserEvent::Kind> actionForSdlKey(std::int32_t key) {
    if (key == 0) return std::nullopt;
    for (const KeyRow& row : kKeys)
        for (std::int32_t sdl : row.sdlKeys)
            if (sdl == key) return row.action;
    return std::nullopt;
}

std::optional<UserEvent::Kind> actionForPhoneKey(unsigned int code, bool press) {
    if (code == 0) return std::nullopt;
    for (const KeyRow& row : kKeys) {
        if (row.phoneKey != code) continue;
        if (press) return row.action;
        if (row.action == UserEvent::FlipClosed) return UserEvent::FlipOpened;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<unsigned int> phoneKeyFor(UserEvent::Kind kind) {
    if (kind == UserEvent::FlipOpened) kind = UserEvent::FlipClosed;
    for (const KeyRow& row : kKeys)
        if (row.action == kind && row.phoneKey) return row.phoneKey;
    return std::nullopt;
}
