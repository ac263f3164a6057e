// Touch hit tests of the main window: each `verify...` operation tests one
// control's rectangle, updates the touch state that the next frame shows,
// and on release reports what the touch means. Runs on the event-loop thread.
#include "display/canvas.h"
#include "skin/geometry.h"
#include "skin/skinmanager.h"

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

int buttonAt(unsigned int x) { return static_cast<int>((x - controlLeft) / controlBtnSpace); }

}  // namespace

TouchAction SkinManager::verifyTimePressed(unsigned int x, unsigned int y) {
    if (!timeArea.contains(x, y)) return {};
    timeMode = 1 - timeMode;
    return {TouchAction::ToggleTimeMode};
}

TouchAction SkinManager::verifyPlaylistButtonPressed(unsigned int x, unsigned int y) {
    if (!playlistButton.contains(x, y)) return {};
    playlistShown = !playlistShown;
    return {TouchAction::TogglePlaylist};
}

bool SkinManager::verifyVolPressed(unsigned int x, unsigned int y) {
    if (!volumeBar.contains(x, y)) return false;
    calcVolX(static_cast<int>(x));
    volumePressed = true;
    return true;
}

bool SkinManager::verifyVolMoved(unsigned int x) {
    if (!volumeBar.containsX(x)) return false;
    calcVolX(static_cast<int>(x));
    return true;
}

TouchAction SkinManager::verifyVolReleased(unsigned int x) {
    calcVolX(static_cast<int>(x));
    volumePressed = false;
    const unsigned int level = static_cast<unsigned int>(volMaxVal) * volumeX / volMaxPos;
    return {TouchAction::SetVolume, static_cast<long>(level)};
}

bool SkinManager::verifyProgressPressed(unsigned int x, unsigned int y) {
    // Seeking only while playing, and within a known length (not in a stream).
    if (status <= 0 || songLength == 0) return false;
    if (!seekBar.contains(x, y)) return false;
    // Position first: the refresh thread draws the held thumb as soon as it
    // sees the flag, and must not draw it at a stale position.
    calcPrX(static_cast<int>(x));
    progressDragging = true;
    return true;
}

void SkinManager::verifyProgressMoved(unsigned int x) { calcPrX(static_cast<int>(x)); }

TouchAction SkinManager::verifyProgressReleased(unsigned int x) {
    calcPrX(static_cast<int>(x));
    progressDragging = false;
    // The track may have become a stream since the press.
    const unsigned long long length = songLength;
    if (length == 0) return {};
    // 64-bit product: exact also for songs too long for 32 bits (> 23598 s).
    const unsigned long long offset = static_cast<unsigned int>(progressX - prBarGuideBaseX);
    const unsigned long long target = 1000ULL * length * offset / prBarMaxPos;
    return {TouchAction::Seek, static_cast<long>(target)};
}

bool SkinManager::verifyControlPressed(unsigned int x, unsigned int y) {
    if (transport.contains(x, y)) {
        // Index before flag, so the refresh thread never highlights an old
        // index (likewise when the finger slides below).
        controlBtnIndex = buttonAt(x);
        controlBtnPressed = true;
        return true;
    }
    if (shuffleRepeat.contains(x, y)) {
        controlBtnPressed = false;
        // The gap column between the two sprites belongs to shuffle.
        if (x < static_cast<unsigned int>(repeatLeft))
            shufflePressed = true;
        else
            repeatPressed = true;
        return true;
    }
    controlBtnIndex = -1;
    return false;
}

bool SkinManager::verifyControlMoved(unsigned int x, unsigned int y) {
    if (transport.contains(x, y)) {
        const int button = buttonAt(x);
        if (!controlBtnPressed || controlBtnIndex != button) {
            controlBtnIndex = button;
            controlBtnPressed = true;
            shufflePressed = false;
            repeatPressed = false;
        }
        return true;
    }
    if (shuffleRepeat.contains(x, y)) {
        controlBtnPressed = false;
        const bool overShuffle = x < static_cast<unsigned int>(repeatLeft);
        shufflePressed = overShuffle;
        repeatPressed = !overShuffle;
        return true;
    }
    controlBtnPressed = false;
    shufflePressed = false;
    repeatPressed = false;
    controlBtnIndex = -1;
    return false;
}

TouchAction SkinManager::verifyControlReleased(unsigned int x, unsigned int y) {
    // The button under the finger at release time acts, if any.
    TouchAction action;
    if (verifyControlMoved(x, y)) {
        if (controlBtnPressed) {
            // The transport strip's buttons, left to right.
            static constexpr TouchAction::Kind transport[] = {TouchAction::Previous,
                                                              TouchAction::Play, TouchAction::Pause,
                                                              TouchAction::Stop, TouchAction::Next};
            action.kind = transport[controlBtnIndex];
        } else if (shufflePressed) {
            action.kind = TouchAction::Shuffle;
        } else if (repeatPressed) {
            const bool on = !repeat;
            repeat = on;
            action = {TouchAction::Repeat, on ? 1 : 0};
        }
    }
    controlBtnIndex = -1;
    controlBtnPressed = false;
    shufflePressed = false;
    repeatPressed = false;
    return action;
}

TouchAction SkinManager::verifyClosePressed(unsigned int x, unsigned int y) {
    return closeBox.contains(x, y) ? TouchAction{TouchAction::Close} : TouchAction{};
}
