// The window's mouse, keys, focus and closing as user events; see
// windowinput.h.
#include "display/window/windowinput.h"

#include <SDL.h>

namespace {

Command deliver(UserEvent::Kind kind) { return Command::deliver(UserEvent::of(kind)); }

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
                return deliver(event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED
                                   ? UserEvent::FocusIn
                                   : UserEvent::FocusOut);
            }
            if (event.window.event != SDL_WINDOWEVENT_CLOSE) return std::nullopt;
            [[fallthrough]];
        case SDL_QUIT:
            // Closing the last window brings both events; the program ends once.
            if (quitSent) return std::nullopt;
            quitSent = true;
            return deliver(UserEvent::Quit);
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
    const UserEvent::Kind kind = !down  ? UserEvent::TouchUp
                                 : held ? UserEvent::TouchMove
                                        : UserEvent::TouchDown;
    held = down;
    lastX = x;
    lastY = y;
    return Command::deliver(UserEvent::touch(kind, x, y));
}

std::optional<Command> WindowInput::key(const SDL_Event& event) {
    // Keys act on their press; held keys do not repeat.
    if (event.key.repeat || event.type != SDL_KEYDOWN) return std::nullopt;
    std::optional<UserEvent::Kind> action = actionForSdlKey(event.key.keysym.sym);
    if (!action) {
        if (char c = textForSdlKey(event.key.keysym.sym))
            return Command::deliver(UserEvent::text(c));
        return std::nullopt;
    }
    if (*action == UserEvent::FlipClosed) {
        flipClosed = !flipClosed;
        return deliver(flipClosed ? UserEvent::FlipClosed : UserEvent::FlipOpened);
    }
    return deliver(*action);
}
