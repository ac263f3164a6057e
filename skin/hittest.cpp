// Touch hit tests of the main window; see hittest.h.
#include "skin/hittest.h"

#include "config/volume.h"

namespace {

// Half-open screen rectangle, compared as unsigned like the touch input.
struct Rect {
    unsigned int left, top, right, bottom;
    // The edges are summed as signed ints and only then converted, so a rectangle at a negative x
    // ends up with a huge left edge that no touch reaches.
    Rect(int x, int y, int width, int height)
        : left(unsigned(x)),
          top(unsigned(y)),
          right(unsigned(x + width)),
          bottom(unsigned(y + height)) {}
    // Used for the close box, which the sprite table holds as a LayoutRect rather than as separate
    // fields.
    explicit Rect(const LayoutRect& r) : Rect(r.x, r.y, r.width, r.height) {}
    // Moves that ignore the row, such as volumeMoved, test only this horizontal span.
    bool containsX(unsigned int x) const { return x >= left && x < right; }
    bool contains(unsigned int x, unsigned int y) const {
        return containsX(x) && y >= top && y < bottom;
    }
};

// The layout's touch areas. A touch beyond the screen's edge (or at a
// negative x, which is huge unsigned) is on none of them.
Rect timeArea(const MainGeometry& g) { return {g.timeX, g.timeY, g.timeWidth, 13}; }
Rect volumeBar(const MainGeometry& g) {
    return {g.volumeX, g.volumeY, g.volumeWidth, g.volumeHeight};
}
Rect transport(const MainGeometry& g) {
    return {g.transportX, g.transportY, g.transportWidth, g.transportHeight};
}
// Spans from shuffle's left edge to repeat's right edge, so the column between the sprites is
// inside too: on the phone, 159 + 45 ends shuffle at 204 and repeat starts at 205, making the area
// 73 wide.
Rect shuffleRepeat(const MainGeometry& g) {
    return {g.shuffleX, g.shufRepY, g.repeatX + g.repeatWidth - g.shuffleX, g.shufRepHeight};
}
Rect seekBar(const MainGeometry& g) { return {g.seekX, g.seekY, g.seekWidth, g.seekHeight}; }
Rect playlistButton(const MainGeometry& g) { return {g.plX, g.eqplY, g.eqplWidth, g.eqplHeight}; }

Rect eqButton(const MainGeometry& g) { return {g.eqX, g.eqplY, g.eqplWidth, g.eqplHeight}; }

// Called only for x inside the transport strip, so the unsigned difference never wraps: on the
// phone, x 63 gives (63 - 15) / 23 = 2.
int buttonAt(unsigned int x, const MainGeometry& g) {
    return static_cast<int>((x - unsigned(g.transportX)) / unsigned(g.buttonPitch));
}

// A press or move reports whether it took the touch and carries no action.
Hit taken(const MainState& s, bool taken) { return {s, {}, taken}; }
Hit acted(const MainState& s, TouchAction action) { return {s, action, false}; }

// Clears only the held flags; the repeat setting and the time mode stay as they are.
MainState withNothingHeld(MainState s) {
    s.controlBtnPressed = false;
    s.shufflePressed = false;
    s.repeatPressed = false;
    s.controlBtnIndex = -1;
    return s;
}

}  // namespace

namespace hittest {

// 1 - timeMode flips the mode between 0 and 1; a miss returns the state unchanged with an empty
// action.
Hit timePressed(const MainState& s, unsigned int x, unsigned int y, const MainGeometry& g) {
    if (!timeArea(g).contains(x, y)) return acted(s, {});
    MainState next = s;
    next.timeMode = 1 - s.timeMode;
    return acted(next, {TouchAction::ToggleTimeMode});
}

Hit playlistButtonPressed(const MainState& s, unsigned int x, unsigned int y,
                          const MainGeometry& g) {
    if (!playlistButton(g).contains(x, y)) return acted(s, {});
    MainState next = s;
    next.playlistShown = !s.playlistShown;
    return acted(next, {TouchAction::TogglePlaylist});
}

Hit eqButtonPressed(const MainState& s, unsigned int x, unsigned int y, const MainGeometry& g) {
    if (!eqButton(g).contains(x, y)) return acted(s, {});
    MainState next = s;
    next.eqShown = !s.eqShown;
    return acted(next, {TouchAction::ToggleEqualizer});
}

// A press anywhere on the bar moves the thumb there at once and marks it held until the release.
Hit volumePressed(const MainState& s, unsigned int x, unsigned int y, const MainGeometry& g) {
    if (!volumeBar(g).contains(x, y)) return taken(s, false);
    MainState next = withVolumeX(s, static_cast<int>(x), g);
    next.volumePressed = true;
    return taken(next, true);
}

// Only the column is checked, so a finger that drifts above or below the bar keeps dragging.
Hit volumeMoved(const MainState& s, unsigned int x, const MainGeometry& g) {
    if (!volumeBar(g).containsX(x)) return taken(s, false);
    return taken(withVolumeX(s, static_cast<int>(x), g), true);
}

// The release does not check the area, so it always reports a level: with volumeX 27 and the
// phone's travel of 54, the level is volume::kMax / 2, rounded down.
Hit volumeReleased(const MainState& s, unsigned int x, const MainGeometry& g) {
    MainState next = withVolumeX(s, static_cast<int>(x), g);
    next.volumePressed = false;
    const unsigned int level =
        static_cast<unsigned int>(volume::kMax) * next.volumeX / g.volumeTravel;
    return acted(next, {TouchAction::SetVolume, static_cast<long>(level)});
}

Hit progressPressed(const MainState& s, unsigned int x, unsigned int y, const MainGeometry& g) {
    if (s.status <= 0 || s.songLength == 0 || !seekBar(g).contains(x, y)) return taken(s, false);
    MainState next = withProgressX(s, static_cast<int>(x), g);
    next.progressDragging = true;
    return taken(next, true);
}

// No area check: once a press has taken the seek bar, the drag follows the finger anywhere.
Hit progressMoved(const MainState& s, unsigned int x, const MainGeometry& g) {
    return taken(withProgressX(s, static_cast<int>(x), g), true);
}

Hit progressReleased(const MainState& s, unsigned int x, const MainGeometry& g) {
    MainState next = withProgressX(s, static_cast<int>(x), g);
    next.progressDragging = false;
    // The track may have become a stream since the press.
    const unsigned long long length = next.songLength;
    if (length == 0) return acted(next, {});
    // 64-bit product: exact also for songs too long for 32 bits (> 23598 s).
    const unsigned long long offset =
        static_cast<unsigned int>(next.progressX - (g.seekX + g.seekThumbWidth / 2));
    const unsigned long long target =
        1000ULL * length * offset / unsigned(g.seekWidth - g.seekThumbWidth);
    return acted(next, {TouchAction::Seek, static_cast<long>(target)});
}

Hit controlPressed(const MainState& s, unsigned int x, unsigned int y, const MainGeometry& g) {
    MainState next = s;
    // Only one control is held at a time; a press on the transport strip clears nothing else,
    // which is left to the moves and the release.
    if (transport(g).contains(x, y)) {
        next.controlBtnIndex = buttonAt(x, g);
        next.controlBtnPressed = true;
        return taken(next, true);
    }
    if (shuffleRepeat(g).contains(x, y)) {
        next.controlBtnPressed = false;
        // The gap column between the two sprites belongs to shuffle.
        if (x < static_cast<unsigned int>(g.repeatX))
            next.shufflePressed = true;
        else
            next.repeatPressed = true;
        return taken(next, true);
    }
    // A press off every control drops the transport index but leaves the other held flags as they
    // were.
    next.controlBtnIndex = -1;
    return taken(next, false);
}

Hit controlMoved(const MainState& s, unsigned int x, unsigned int y, const MainGeometry& g) {
    MainState next = s;
    if (transport(g).contains(x, y)) {
        const int button = buttonAt(x, g);
        // Re-holds only when the finger reaches another button, clearing shuffle and repeat so
        // that a single control is held.
        if (!s.controlBtnPressed || s.controlBtnIndex != button) {
            next.controlBtnIndex = button;
            next.controlBtnPressed = true;
            next.shufflePressed = false;
            next.repeatPressed = false;
        }
        return taken(next, true);
    }
    if (shuffleRepeat(g).contains(x, y)) {
        next.controlBtnPressed = false;
        const bool overShuffle = x < static_cast<unsigned int>(g.repeatX);
        next.shufflePressed = overShuffle;
        next.repeatPressed = !overShuffle;
        return taken(next, true);
    }
    return taken(withNothingHeld(s), false);
}

Hit controlReleased(const MainState& s, unsigned int x, unsigned int y, const MainGeometry& g) {
    // Re-running the move at the release point means only the control still under the finger acts;
    // a finger slid off everything yields no action.
    const Hit over = controlMoved(s, x, y, g);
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
            // Repeat flips its setting here and reports the new one, while shuffle only reports
            // the touch and leaves its state unchanged.
            next.repeat = !next.repeat;
            action = {TouchAction::Repeat, next.repeat ? 1 : 0};
        }
    }
    // Every release ends with nothing held, whether or not it acted.
    return acted(withNothingHeld(next), action);
}

Hit closePressed(const MainState& s, unsigned int x, unsigned int y, const MainGeometry& g) {
    return acted(s, Rect(g.close).contains(x, y) ? TouchAction{TouchAction::Close} : TouchAction{});
}

}  // namespace hittest
