// The player as the application sees it: the commands a touch or a key gives.
// Xmms2Control (player/xmms2control.h) is the one over the music daemon; a test
// may put a recorder in its place.
//
//   Player& player = *control;
//   player.toggleplay();
//   player.volumeRelNoWait(+5);
//
// The int results of play, stop and toggleplay are 0, or -1 from toggleplay
// when the status cannot be read. Volumes are 0..volume::kMax (config/volume.h).
#pragma once

class Player {
public:
    virtual ~Player() = default;

    virtual int play() = 0;
    virtual int toggleplay() = 0;
    virtual int stop() = 0;
    virtual void prev() = 0;
    virtual void next() = 0;

    // The level read from the player.
    virtual unsigned short volume() = 0;
    // Sets the level and waits until it is taken.
    virtual void volume(unsigned short level) = 0;
    virtual void volumeNoWait(unsigned short level) = 0;
    // Moves the level by `delta` without waiting; returns the new level.
    virtual unsigned short volumeRelNoWait(short delta) = 0;
    // Absolute position in the current track, in milliseconds.
    virtual void seek(long ms) = 0;

    // False when the player refused the setting.
    virtual bool setRepeatAll(bool on) = 0;
    virtual void shufflePlaylist() = 0;
    // Plays the playlist entry at `position`; false when there is none there.
    virtual bool playPosition(int position) = 0;
};
