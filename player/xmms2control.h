// The player's one link to the music daemon: playback commands, volume,
// seeking, track information, status and playlist operations.
//
// Create one instance with `new Xmms2Control()` (it reads the client
// configuration, connects, and ends the process when the daemon cannot be
// reached) and share it between the event-loop thread and the refresh
// thread: every operation runs as one unit on the connection, so the two
// threads may call it freely. Volume operations keep their last known level
// in `currentVolume`, which belongs to the event-loop thread alone.
#pragma once

#include <glib.h>

#include <mutex>
#include <string>
#include <vector>

typedef struct xmmsc_connection_St xmmsc_connection_t;

// One track as the daemon's media library describes it. Zero-filled when
// created, so every text is empty and terminated; songInfo keeps them so.
struct SongInfo {
    char display[1024] = {};  // "artist - title", or the url's file name
    char artist[512] = {};    // at most 98 characters are kept
    char title[512] = {};
    char album[640] = {};
    char comment[512] = {};
    char genre[128] = {};
    char url[512] = {};             // decoded
    unsigned short bitrate = 0;     // kbit/s
    unsigned short duration = 0;    // whole seconds
    unsigned short samplerate = 0;  // whole kHz
};

class Xmms2Control {
public:
    Xmms2Control();
    ~Xmms2Control();
    Xmms2Control(const Xmms2Control&) = delete;
    Xmms2Control& operator=(const Xmms2Control&) = delete;

    // Playback commands; the int results are 0, or -1 from toggleplay when
    // the status cannot be read.
    int play();
    int stop();
    int pause();
    int toggleplay();
    void jumpRel(int n);
    void next();
    void prev();

    // Volume, 0..volume::kMax (config/volume.h) when set by us.
    unsigned short volume();
    void volume(unsigned short v);
    void volumeNoWait(unsigned short v);
    unsigned short volumeRelNoWait(short delta);

    // Absolute position in the current track, in milliseconds.
    void seek(long ms);

    // Queries of the refresh thread.
    unsigned int currentId();
    void songInfo(unsigned int id, SongInfo* info);
    int playbackStatus();     // 1 playing, 0 paused or unknown, -1 stopped
    unsigned int playTime();  // whole seconds

    // Playlist operations on the active playlist.
    void refreshPlaylist(std::vector<SongInfo>& list);
    void plAddDir(char* path);
    void plClear();

private:
    // Helpers for use while `exchange` is held.
    int fetchStatus();
    void fetchSongInfo(unsigned int id, SongInfo* info);
    void startOrTickle();
    unsigned short readVolume(bool report);
    void sendVolume(unsigned short v, bool wait);

    xmmsc_connection_t* connection;
    const char* path;
    unsigned short currentVolume;

    std::mutex exchange;  // held for each whole request/answer exchange
    // Channels a volume is set on: "out" until the daemon's answer names others.
    std::vector<std::string> volumeChannels{"out"};
    bool channelsLearned = false;
};

// The daemon's URL form of a path given by the user: URLs ("scheme://...")
// are copied unchanged, local paths resolved to "file://" plus their
// absolute path when `test` holds for them. Free with g_free; null otherwise.
char* format_url(char* path, GFileTest test);
