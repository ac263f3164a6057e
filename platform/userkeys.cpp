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
    char text = 0;          // Text rows: the character typed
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
    // Keys that type in the search. An action row above takes its key first
    // (the window's space, f and c); the rest type.
    {UserEvent::Text, {KEY_A}, {SDLK_a}, 0, 'a'},
    {UserEvent::Text, {KEY_B}, {SDLK_b}, 0, 'b'},
    {UserEvent::Text, {KEY_C}, {SDLK_c}, 0, 'c'},
    {UserEvent::Text, {KEY_D}, {SDLK_d}, 0, 'd'},
    {UserEvent::Text, {KEY_E}, {SDLK_e}, 0, 'e'},
    {UserEvent::Text, {KEY_F}, {SDLK_f}, 0, 'f'},
    {UserEvent::Text, {KEY_G}, {SDLK_g}, 0, 'g'},
    {UserEvent::Text, {KEY_H}, {SDLK_h}, 0, 'h'},
    {UserEvent::Text, {KEY_I}, {SDLK_i}, 0, 'i'},
    {UserEvent::Text, {KEY_J}, {SDLK_j}, 0, 'j'},
    {UserEvent::Text, {KEY_K}, {SDLK_k}, 0, 'k'},
    {UserEvent::Text, {KEY_L}, {SDLK_l}, 0, 'l'},
    {UserEvent::Text, {KEY_M}, {SDLK_m}, 0, 'm'},
    {UserEvent::Text, {KEY_N}, {SDLK_n}, 0, 'n'},
    {UserEvent::Text, {KEY_O}, {SDLK_o}, 0, 'o'},
    {UserEvent::Text, {KEY_P}, {SDLK_p}, 0, 'p'},
    {UserEvent::Text, {KEY_Q}, {SDLK_q}, 0, 'q'},
    {UserEvent::Text, {KEY_R}, {SDLK_r}, 0, 'r'},
    {UserEvent::Text, {KEY_S}, {SDLK_s}, 0, 's'},
    {UserEvent::Text, {KEY_T}, {SDLK_t}, 0, 't'},
    {UserEvent::Text, {KEY_U}, {SDLK_u}, 0, 'u'},
    {UserEvent::Text, {KEY_V}, {SDLK_v}, 0, 'v'},
    {UserEvent::Text, {KEY_W}, {SDLK_w}, 0, 'w'},
    {UserEvent::Text, {KEY_X}, {SDLK_x}, 0, 'x'},
    {UserEvent::Text, {KEY_Y}, {SDLK_y}, 0, 'y'},
    {UserEvent::Text, {KEY_Z}, {SDLK_z}, 0, 'z'},
    {UserEvent::Text, {KEY_0}, {SDLK_0}, 0, '0'},
    {UserEvent::Text, {KEY_1}, {SDLK_1}, 0, '1'},
    {UserEvent::Text, {KEY_2}, {SDLK_2}, 0, '2'},
    {UserEvent::Text, {KEY_3}, {SDLK_3}, 0, '3'},
    {UserEvent::Text, {KEY_4}, {SDLK_4}, 0, '4'},
    {UserEvent::Text, {KEY_5}, {SDLK_5}, 0, '5'},
    {UserEvent::Text, {KEY_6}, {SDLK_6}, 0, '6'},
    {UserEvent::Text, {KEY_7}, {SDLK_7}, 0, '7'},
    {UserEvent::Text, {KEY_8}, {SDLK_8}, 0, '8'},
    {UserEvent::Text, {KEY_9}, {SDLK_9}, 0, '9'},
    {UserEvent::Text, {KEY_SPACE}, {SDLK_SPACE}, 0, ' '},
    {UserEvent::Text, {KEY_BACKSPACE}, {SDLK_BACKSPACE}, 0, '\b'},
};

}  // namespace

std::optional<UserEvent::Kind> actionForLinuxKey(unsigned int code) {
    if (code == 0) return std::nullopt;
    for (const KeyRow& row : kKeys)
        for (unsigned int key : row.linuxKeys)
            if (key == code)
                return row.action == UserEvent::Text ? std::nullopt : std::optional(row.action);
    return std::nullopt;
}

std::optional<UserEvent::Kind> actionForSdlKey(std::int32_t key) {
    if (key == 0) return std::nullopt;
    for (const KeyRow& row : kKeys)
        for (std::int32_t sdl : row.sdlKeys)
            if (sdl == key)
                return row.action == UserEvent::Text ? std::nullopt : std::optional(row.action);
    return std::nullopt;
}

char textForLinuxKey(unsigned int code) {
    if (code == 0) return 0;
    for (const KeyRow& row : kKeys)
        for (unsigned int key : row.linuxKeys)
            if (key == code) return row.text;  // 0 for an action's key
    return 0;
}

char textForSdlKey(std::int32_t key) {
    if (key == 0) return 0;
    for (const KeyRow& row : kKeys)
        for (std::int32_t sdl : row.sdlKeys)
            if (sdl == key) return row.text;
    return 0;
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
