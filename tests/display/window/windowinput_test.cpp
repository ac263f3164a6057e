// The window's events as the phone's events, and the window's settings from
// the environment; no display needed.
#include "display/window/windowinput.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "display/window/desktopwindow.h"
#include "tests/platform/describe.h"

namespace {

// Builds a mouse button event from a zeroed SDL_Event, so every field not set here (clicks, window
// id, timestamp) is zero; the button defaults to the left one, the only one the expectations below
// let touch.
SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
    SDL_Event event = {};
    event.type = type;
    event.button.button = which;
    event.button.x = x;
    event.button.y = y;
    return event;
}
SDL_Event press(int x, int y) { return button(SDL_MOUSEBUTTONDOWN, x, y); }
SDL_Event release(int x, int y) { return button(SDL_MOUSEBUTTONUP, x, y); }
// Only the position is set; the motion's button state stays zero, so a touch move here can come
// only from the translator remembering an earlier left press.
SDL_Event motion(int x, int y) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}
// `repeat` marks an auto-repeated press while the key is held, which the expectations below turn
// into no command.
SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event event = {};
    event.type = type;
    event.key.keysym.sym = sym;
    event.key.repeat = repeat;
    return event;
}
SDL_Event down(SDL_Keycode sym, bool repeat = false) { return key(SDL_KEYDOWN, sym, repeat); }
SDL_Event up(SDL_Keycode sym) { return key(SDL_KEYUP, sym); }
// A window event carrying only its kind, such as focus lost or close.
SDL_Event window(SDL_WindowEventID id) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    return event;
}
SDL_Event quit() {
    SDL_Event event = {};
    event.type = SDL_QUIT;
    return event;
}

// One WindowInput serves the whole sequence, so state carries from event to event: whether the
// left button is down, the flip's position and whether quit was already sent. Events that give no
// command leave no entry, so the result lists only commands. Example at scale 2: press(99, 195)
// halves to "touch down 49 97".
std::vector<std::string> translate(int scale, const std::vector<SDL_Event>& events) {
    WindowInput input(scale);
    std::vector<std::string> commands;
    for (const SDL_Event& event : events)
        if (std::optional<Command> command = input.translate(event))
            commands.push_back(describe(command->event));
    return commands;
}

// One named run of events and the commands it must give; `name` also names the generated test.
struct Sequence {
    const char* name;
    int scale;
    std::vector<SDL_Event> events;
    std::vector<std::string> commands;
};
// Lets gtest print a failing case by its name instead of the struct's raw bytes.
void PrintTo(const Sequence& c, std::ostream* os) { *os << c.name; }

class WindowInputSequence : public testing::TestWithParam<Sequence> {};

TEST_P(WindowInputSequence, MakesThePhonesEvents) {
    EXPECT_EQ(translate(GetParam().scale, GetParam().events), GetParam().commands);
}

// The expectations divide by the scale rounding down, also below zero: at scale 2, motion(-1, -3)
// gives -1 -2 and release(-7, 1000) gives -4 500. At scale 3, motion(2, 2) maps to 0 0, the same
// pixel as the press, so it gives nothing, while motion(3, 5) gives 1 1. The F2 case expects the
// flip to alternate between closed and opened on each press, whether from F2 or f. In
// ClosingQuitsOnce, the close event and two SDL_QUIT events must together give a single "quit".
INSTANTIATE_TEST_SUITE_P(
    , WindowInputSequence,
    testing::Values(
        Sequence{"TouchInScreenPixels",
                 2,
                 {press(99, 195), motion(120, 60), release(121, 61)},
                 {"touch down 49 97", "touch move 60 30", "touch up 60 30"}},
        Sequence{"MotionWithinOneScreenPixelIsNone",
                 3,
                 {press(0, 0), motion(2, 2), motion(3, 5), release(719, 959)},
                 {"touch down 0 0", "touch move 1 1", "touch up 239 319"}},
        Sequence{"DragLeavingTheWindowEndsWhereTheButtonComesUp",
                 2,
                 {press(10, 10), motion(-1, -3), motion(500, 700), release(-7, 1000)},
                 {"touch down 5 5", "touch move -1 -2", "touch move 250 350", "touch up -4 500"}},
        Sequence{"OnlyTheLeftButtonPressedHereTouches",
                 1,
                 {button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT), motion(6, 6),
                  button(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_RIGHT), release(230, 5)},
                 {}},
        Sequence{"HeldKeysDoNotRepeat",
                 2,
                 {down(SDLK_RIGHT), down(SDLK_RIGHT, true), up(SDLK_RIGHT)},
                 {"next"}},
        Sequence{"F2AndFToggleTheFlip",
                 2,
                 {down(SDLK_F2), up(SDLK_F2), down(SDLK_f), down(SDLK_f, true), up(SDLK_f),
                  down(SDLK_F2)},
                 {"flip closed", "flip opened", "flip closed"}},
        Sequence{"F3AndCAreACall",
                 2,
                 {down(SDLK_F3), up(SDLK_F3), down(SDLK_c), up(SDLK_c)},
                 {"start or call", "start or call"}},
        Sequence{"OtherKeysAreNone", 2, {down(SDLK_TAB), up(SDLK_TAB), down(SDLK_ESCAPE)}, {}},
        Sequence{"LettersDigitsAndBackspaceType",
                 2,
                 {down(SDLK_a), up(SDLK_a), down(SDLK_7), down(SDLK_BACKSPACE), down(SDLK_c)},
                 {"text a", "text 7", "text delete", "start or call"}},
        Sequence{"FocusFollowsTheWindow",
                 2,
                 {window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_FOCUS_GAINED),
                  window(SDL_WINDOWEVENT_EXPOSED)},
                 {"focus out", "focus in"}},
        Sequence{"ClosingQuitsOnce", 2, {window(SDL_WINDOWEVENT_CLOSE), quit(), quit()}, {"quit"}}),
    [](const testing::TestParamInfo<Sequence>& info) { return info.param.name; });

// A key and the one command it must give.
struct PhoneKey {
    const char* name;
    SDL_Keycode key;
    const char* action;
};
void PrintTo(const PhoneKey& c, std::ostream* os) { *os << c.name; }

class WindowInputKey : public testing::TestWithParam<PhoneKey> {};

// The press must give the action and the release nothing, so the pair yields exactly one command.
TEST_P(WindowInputKey, ActsOnThePress) {
    EXPECT_EQ(translate(2, {down(GetParam().key), up(GetParam().key)}),
              (std::vector<std::string>{GetParam().action}));
}

// Several keys share an action, such as Up, Plus, Equals and keypad Plus all raising the volume.
INSTANTIATE_TEST_SUITE_P(
    , WindowInputKey,
    testing::Values(PhoneKey{"Return", SDLK_RETURN, "play/pause"},
                    PhoneKey{"Space", SDLK_SPACE, "play/pause"},
                    PhoneKey{"Left", SDLK_LEFT, "previous"}, PhoneKey{"Right", SDLK_RIGHT, "next"},
                    PhoneKey{"Up", SDLK_UP, "volume up"}, PhoneKey{"Plus", SDLK_PLUS, "volume up"},
                    PhoneKey{"PlusKeyOfUsLayouts", SDLK_EQUALS, "volume up"},
                    PhoneKey{"KeypadPlus", SDLK_KP_PLUS, "volume up"},
                    PhoneKey{"Down", SDLK_DOWN, "volume down"},
                    PhoneKey{"Minus", SDLK_MINUS, "volume down"},
                    PhoneKey{"KeypadMinus", SDLK_KP_MINUS, "volume down"}),
    [](const testing::TestParamInfo<PhoneKey>& info) { return info.param.name; });

}  // namespace
