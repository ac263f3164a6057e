// What a touch means, as the skin's hit tests (SkinManager::verify...) and
// the playlist view (PlaylistView::release) report it. The skin keeps its
// own state (held buttons, the time mode, the repeat button it shows,
// whether the playlist shows); the application carries out the rest on the
// player:
//
//   TouchAction action = skin.verifyControlReleased(x, y);
//   if (action.kind == TouchAction::Play) player.play();
//
// A plain value, free to copy between threads.
#pragma once

struct TouchAction {
    enum Kind {
        None,  // nothing hit, or nothing to do
        Previous,
        Play,
        Pause,  // the pause button: toggles between playing and paused
        Stop,
        Next,
        Seek,             // to `value` milliseconds into the track
        SetVolume,        // to level `value`, 0..volume::kMax
        ToggleTimeMode,   // the skin switched between elapsed and remaining time
        Shuffle,          // shuffle the playlist once
        Repeat,           // the skin toggled its repeat button: the daemon's setting to `value`
        Close,            // the program is to end
        TogglePlaylist,   // the skin showed or hid the playlist view (its PL button)
        PlayEntry,        // jump to the playlist entry at position `value` and play it
        ToggleEqualizer,  // the skin showed or hid the equalizer panel (its EQ button)
    };

    Kind kind = None;
    long value = 0;  // Seek, SetVolume, PlayEntry, and Repeat (1 on, 0 off) only

    explicit operator bool() const { return kind != None; }
    bool operator==(const TouchAction& other) const {
        return kind == other.kind && value == other.value;
    }
    bool operator!=(const TouchAction& other) const { return !(*this == other); }
};
