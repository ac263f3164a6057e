// The window's mouse, keys, focus and closing as platform commands; see
// windowinput.h.
#include "display/window/windowinput.h"

#include <SDL.h>

namespace {

const unsigned short KEY_SELECT = 0x1005;
const unsigned short KEY_LEFT = 0x1012;
const unsigned short KEY_RIGHT = 0x1014;
const unsigned short KEY_VOLUME_UP = 0x1016;
const unsigned short KEY_VOLUME_DOWN = 0x1017;
const int PROPERTY_CALL = 998;

struct PhoneKey {
    SDL_Keycode key;
    unsigned short code;
};

// SDLK_EQUALS is the unshifted '+' key of US layouts; others have SDLK_PLUS.
const PhoneKey PHONE_KEYS[] = {
    {SDLK_RETURN, KEY_SELECT},     {SDLK_SPACE, KEY_SELECT},         {SDLK_LEFT, KEY_LEFT},
    {SDLK_RIGHT, KEY_RIGHT},       {SDLK_UP, KEY_VOLUME_UP},         {SDLK_PLUS, KEY_VOLUME_UP},
    {SDLK_EQUALS, KEY_VOLUME_UP},  {SDLK_KP_PLUS, KEY_VOLUME_UP},    {SDLK_DOWN, KEY_VOLUME_DOWN},
    {SDLK_MINUS, KEY_VOLUME_DOWN}, {SDLK_KP_MINUS, KEY_VOLUME_DOWN},
};

Command deliver(const QWSEvent& event) {
    Command command;
    command.kind = Command::Deliver;
    command.event = event;
    return command;
}

Command keyEvent(unsigned short code, bool press) {
    QWSEvent event;
    event.type = QWSEvent::Key;
    event.keyCode = code;
    event.isPress = press;
    return deliver(event);
}

// Rounds towards minus infinity, so window pixel -1 lies left of the screen.
int screenCoordinate(int window, int scale) {
    return window >= 0 ? window / scale : -((-window + scale - 1) / scale);
}

}  // namespace

std::optional<Command> WindowInput::translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
            return mouse(event.button.x, event.button.y, event.type == SDL_MOUSEBUTTONDOWN);
        case SDL_MOUSEMOTION:
            if (!held) return std::nullopt;
            return mouse(event.motion.x, event.motion.y, true);
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return key(event);
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                QWSEvent focus;
                focus.type = QWSEvent::Focus;
                focus.getFocus = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                return deliver(focus);
            }
            if (event.window.event != SDL_WINDOWEVENT_CLOSE) return std::nullopt;
            [[fallthrough]];
        case SDL_QUIT:
            // Closing the last window brings both events; the program ends once.
            if (quitSent) return std::nullopt;
            quitSent = true;
            Command quit;
            quit.kind = Command::Quit;
            return quit;
    }
    return std::nullopt;
}

std::optional<Command> WindowInput::mouse(int windowX, int windowY, bool down) {
    int x = screenCoordinate(windowX, scale);
    int y = screenCoordinate(windowY, scale);
    // Motion within one screen pixel is no motion on the screen.
    if (down && held && x == lastX && y == lastY) return std::nullopt;
    // A release without our press (pressed elsewhere) would be a tap lifted
    // here, which in the close box ends the program.
    if (!down && !held) return std::nullopt;
    held = down;
    lastX = x;
    lastY = y;
    QWSEvent event;
    event.type = QWSEvent::Mouse;
    event.x = x;
    event.y = y;
    event.buttons = down ? 1 : 0;
    return deliver(event);
}

std::optional<Command> WindowInput::key(const SDL_Event& event) {
    if (event.key.repeat) return std::nullopt;
    const SDL_Keycode key = event.key.keysym.sym;
    const bool press = event.type == SDL_KEYDOWN;
    for (const PhoneKey& phoneKey : PHONE_KEYS)
        if (phoneKey.key == key) return keyEvent(phoneKey.code, press);
    if (!press) return std::nullopt;
    if (key == SDLK_F2 || key == SDLK_f) {
        flipClosed = !flipClosed;
        return keyEvent(FLIP_KEY, flipClosed);
    }
    if (key == SDLK_F3 || key == SDLK_c) {
        QWSEvent call;
        call.type = QWSEvent::PropertyNotify;
        call.property = PROPERTY_CALL;
        return deliver(call);
    }
    return std::nullopt;
}
