// Touch hit tests of the main window; see hittest.h.
#include "skin/hittest.h"

#include "display/canvas.h"
#include "skin/geometry.h"

namespace {

// Half-open screen rectangle, compared as unsigned like the touch input.
struct Rect {
    unsigned int left, top, right, bottom;
    bool containsX(unsigned int x) const { return x >= left && x < right; }
    bool contains(unsigned int x, unsigned int y) const {
        return containsX(x) && y >= top && y < bottom;
    }
};

constexpr Rect timeArea{timeLeft, timeTop, timeLeft + 62, timeTop + 13};
constexpr Rect volumeBar{volLeftX, volTopY, volLeftX + volWidth, volTopY + volHeigth};
constexpr Rect transport{controlLeft, controlTop, controlLeft + controlWidth,
                         controlTop + controlHeigth};
constexpr Rect shuffleRepeat{shuffleRepeatLeft, shuffleRepeatTop, repeatLeft + repeatButtonWidth,
                             shuffleRepeatTop + shuffleRepeatImgButtonHeight};
constexpr Rect seekBar{prBarLeft, prBarTop, prBarLeft + prBarWidth, prBarTop + prBarHeigth};
// Up to the screen's edge: a touch beyond it (or at a negative x, which is
// huge unsigned) is no touch on the close box.
constexpr Rect closeBox{238 - titleBarHeigth, 0, Canvas::WIDTH, titleBarHeigth - 2};
constexpr Rect playlistButton{eqplLeft + eqplBtnSpace, eqplTop, eqplLeft + eqplBtnSpace + eqplWidth,
                              eqplTop + eqplHeigth};

constexpr Rect eqButton{eqplLeft, eqplTop, eqplLeft + eqplWidth, eqplTop + eqplHeigth};

int buttonAt(unsigned int x) { return static_cast<int>((x - controlLeft) / controlBtnSpace); }

Hit taken(const MainState& s, bool taken) { return {s, {}, taken}; }
Hit acted(const MainState& s, TouchAction action) { return {s, action, false}; }

MainState withNothingHeld(MainState s) {
    s.controlBtnPressed = false;
    s.shufflePressed = false;
    s.repeatPressed = false;
    s.controlBtnIndex = -1;
    return s;
}

}  // namespace

namespace hittest {

Hit timePressed(const MainState& s, unsigned int x, unsigned int y) {
    if (!timeArea.contains(x, y)) return acted(s, {});
    MainState next = s;
    next.timeMode = 1 - s.timeMode;
    return acted(next, {TouchAction::ToggleTimeMode});
}

Hit playlistButtonPressed(const MainState& s, unsigned int x, unsigned int y) {
    if (!playlistButton.contains(x, y)) return acted(s, {});
    MainState next = s;
    next.playlistShown = !s.playlistShown;
    return acted(next, {TouchAction::TogglePlaylist});
}

Hit eqButtonPressed(const MainState& s, unsigned int x, unsigned int y) {
    if (!eqButton.contains(x, y)) return acted(s, {});
    MainState next = s;
    next.eqShown = !s.eqShown;
    return acted(next, {TouchAction::ToggleEqualizer});
}

Hit volumePressed(const MainState& s, unsigned int x, unsigned int y) {
    if (!volumeBar.contains(x, y)) return taken(s, false);
    MainState next = withVolumeX(s, static_cast<int>(x));
    next.volumePressed = true;
    return taken(next, true);
}

Hit volumeMoved(const MainState& s, unsigned int x) {
    if (!volumeBar.containsX(x)) return taken(s, false);
    return taken(withVolumeX(s, static_cast<int>(x)), true);
}

Hit volumeReleased(const MainState& s, unsigned int x) {
    MainState next = withVolumeX(s, static_cast<int>(x));
    next.volumePressed = false;
    const unsigned int level = static_cast<unsigned int>(volMaxVal) * next.volumeX / volMaxPos;
    return acted(next, {TouchAction::SetVolume, static_cast<long>(level)});
}

Hit progressPressed(const MainState& s, unsigned int x, unsigned int y) {
    if (s.status <= 0 || s.songLength == 0 || !seekBar.contains(x, y)) return taken(s, false);
    MainState next = withProgressX(s, static_cast<int>(x));
    next.progressDragging = true;
    return taken(next, true);
}

Hit progressMoved(const MainState& s, unsigned int x) {
    return taken(withProgressX(s, static_cast<int>(x)), true);
}

Hit progressReleased(const MainState& s, unsigned int x) {
    MainState next = withProgressX(s, static_cast<int>(x));
    next.progressDragging = false;
    // The track may have become a stream since the press.
    const unsigned long long length = next.songLength;
    if (length == 0) return acted(next, {});
    // 64-bit product: exact also for songs too long for 32 bits (> 23598 s).
    const unsigned long long offset = static_cast<unsigned int>(next.progressX - prBarGuideBaseX);
    const unsigned long long target = 1000ULL * length * offset / prBarMaxPos;
    return acted(next, {TouchAction::Seek, static_cast<long>(target)});
}

Hit controlPressed(const MainState& s, unsigned int x, unsigned int y) {
    MainState next = s;
    if (transport.contains(x, y)) {
        next.controlBtnIndex = buttonAt(x);
        next.controlBtnPressed = true;
        return taken(next, true);
    }
    if (shuffleRepeat.contains(x, y)) {
        next.controlBtnPressed = false;
        // The gap column between the two sprites belongs to shuffle.
        if (x < static_cast<unsigned int>(repeatLeft))
            next.shufflePressed = true;
        else
            next.repeatPressed = true;
        return taken(next, true);
    }
    next.controlBtnIndex = -1;
    return taken(next, false);
}

Hit controlMoved(const MainState& s, unsigned int x, unsigned int y) {
    MainState next = s;
    if (transport.contains(x, y)) {
        const int button = buttonAt(x);
        if (!s.controlBtnPressed || s.controlBtnIndex != button) {
            next.controlBtnIndex = button;
            next.controlBtnPressed = true;
            next.shufflePressed = false;
            next.repeatPressed = false;
        }
        return taken(next, true);
    }
    if (shuffleRepeat.contains(x, y)) {
        next.controlBtnPressed = false;
        const bool overShuffle = x < static_cast<unsigned int>(repeatLeft);
        next.shufflePressed = overShuffle;
        next.repeatPressed = !overShuffle;
        return taken(next, true);
    }
    return taken(withNothingHeld(s), false);
}

Hit controlReleased(const MainState& s, unsigned int x, unsigned int y) {
    const Hit over = controlMoved(s, x, y);
    MainState next = over.state;
    TouchAction action;
    if (over.taken) {
        if (next.controlBtnPressed) {
            // The transport strip's buttons, left to right.
            static constexpr TouchAction::Kind strip[] = {TouchAction::Previous, TouchAction::Play,
                                                          TouchAction::Pause, TouchAction::Stop,
                                                          TouchAction::Next};
            action.kind = strip[next.controlBtnIndex];
        } else if (next.shufflePressed) {
            action.kind = TouchAction::Shuffle;
        } else if (next.repeatPressed) {
            next.repeat = !next.repeat;
            action = {TouchAction::Repeat, next.repeat ? 1 : 0};
        }
    }
    return acted(withNothingHeld(next), action);
}

Hit closePressed(const MainState& s, unsigned int x, unsigned int y) {
    return acted(s, closeBox.contains(x, y) ? TouchAction{TouchAction::Close} : TouchAction{});
}

}  // namespace hittest
