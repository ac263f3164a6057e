// The player's one link to the music daemon: playback commands, volume,
// seeking, track information, status and playlist operations, the repeat and
// shuffle settings, and what a playlist view needs to follow the daemon.
//
// Open one instance with Xmms2Control::open (it reads the client
// configuration and connects; a daemon that cannot be reached is a failure
// returned to the caller) and share it between the event-loop thread and the
// refresh thread: every operation runs as one unit on the connection, so the
// two threads may call it freely. Volume operations keep their last known
// level in `currentVolume`.
//   std::string failure;
//   std::unique_ptr<Xmms2Control> control = Xmms2Control::open(link, failure);
//   if (!control) { logOut("%s", failure.c_str()); return 1; }
//
// When the link reconnects, the control outlives the daemon: when the
// connection breaks (the daemon ends, or stays silent past `timeoutMs` in any
// wait) it prints one line, and a thread of its own connects again after 0.5 s,
// 1 s, 2 s, 4 s, then every 5 s. Meanwhile every operation returns at once,
// sending nothing (queries answer 0 or empty). Once back it prints one line,
// subscribes again to the broadcasts followed before, re-reads the volume
// (lastVolume) and queues a Reload and an AllInfoChanged for takeEvents.
//   // Waits for the daemon at start; 5 s at most per wait.
//   auto daemon = Xmms2Control::open(DaemonLink{true, 5000}, failure);
//   if (!daemon->connected()) ...show that the daemon is gone...
//
// A playlist view reads the active playlist once and then follows the
// daemon's broadcasts, polling without a request when nothing happened:
//   std::vector<unsigned> ids = control->playlistIds();   // subscribes first
//   int current = control->currentPosition();
//   ... every refresh:
//   for (const PlaylistEvent& e : control->takeEvents()) {
//       if (e.kind == PlaylistEvent::Position) current = e.position;
//       else if (e.kind == PlaylistEvent::InfoChanged) forget(e.id);  // fetched when shown
//       else if (e.kind == PlaylistEvent::AllInfoChanged) forgetAll();
//       else if (!applyPlaylistEvent(ids, e)) {  // a Reload, or out of step
//           ids = control->playlistIds();
//           current = control->currentPosition();
//       }
//   }
//   control->playPosition(row);                            // a tap on a row
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "player/clientconfig.h"
#include "player/equalizer.h"
#include "player/library.h"
#include "player/player.h"

namespace xmmsclient {
class Connection;
}
namespace xmmsipc {
struct Value;
}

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

// One change of the active playlist, or of an entry's information, as the
// daemon reported it (Xmms2Control::takeEvents).
struct PlaylistEvent {
    enum Kind {
        Reload,          // read the ids and the current position again
        Added,           // `id` now at `position`; the entries from there on moved down one
        Removed,         // the entry at `position` is gone; those after it moved up one
        Moved,           // `id` went from `position` to `newPosition`
        Position,        // the current position is now `position` (-1: none)
        InfoChanged,     // the media library entry `id` changed: fetch its information again
        AllInfoChanged,  // changes may have gone unreported: fetch every entry's again
    };

    Kind kind = Reload;
    int position = -1;
    int newPosition = -1;
    unsigned id = 0;
};

// How the control treats a daemon that is not there or stops answering.
struct DaemonLink {
    DaemonLink() = default;
    DaemonLink(bool waitAtStart, int timeoutMs, std::string path = {})
        : waitAtStart(waitAtStart), timeoutMs(timeoutMs), path(std::move(path)) {}

    bool waitAtStart = false;  // no daemon at start: keep trying instead of failing
    int timeoutMs = 0;         // longest wait for the daemon, 0 for none
    std::string path;          // the daemon's address; empty: the client configuration's "ipcpath"
    // Connect again whenever the connection breaks. Without, a broken
    // connection goes unnoticed and `waitAtStart` does not count.
    bool reconnects = true;
};

class Xmms2Control final : public Player, public Library {
public:
    // Reads the client configuration and connects. Null when the first attempt
    // fails (unless the link reconnects and waits at start), with `failure`
    // holding the text to print, without a line break.
    static std::unique_ptr<Xmms2Control> open(const DaemonLink& link, std::string& failure);
    // For the self-check: the address open() would connect to (empty when no
    // default can be formed), and whether the daemon answers our hello there
    // within link.timeoutMs; false with the reason in `failure`. Prints nothing.
    static bool probe(const DaemonLink& link, std::string& address, std::string& failure);
    // Stops reconnecting (after an attempt under way, at most the timeout).
    ~Xmms2Control() override;
    Xmms2Control(const Xmms2Control&) = delete;
    Xmms2Control& operator=(const Xmms2Control&) = delete;

    // Playback commands; the int results are 0, or -1 from toggleplay when
    // the status cannot be read.
    int play() override;
    int stop() override;
    int pause();
    int toggleplay() override;
    void jumpRel(int n);
    void next() override;
    void prev() override;

    // Volume, 0..volume::kMax (config/volume.h) when set by us.
    unsigned short volume() override;
    void volume(unsigned short v) override;
    void volumeNoWait(unsigned short v) override;
    unsigned short volumeRelNoWait(short delta) override;

    // Absolute position in the current track, in milliseconds.
    void seek(long ms) override;

    // True while the daemon is connected (for a link that does not reconnect:
    // always, once open, as nothing is noticed then); any thread.
    bool connected() const { return linked; }
    // The level last read or set, sending nothing.
    unsigned short lastVolume();

    // Queries of the refresh thread. songInfo prints a failure once, and again
    // only after a success or a different failure.
    unsigned int currentId();
    void songInfo(unsigned int id, SongInfo* info);
    int playbackStatus();     // 1 playing, 0 paused or unknown, -1 stopped
    unsigned int playTime();  // whole seconds

    // Playlist operations on the active playlist.
    void refreshPlaylist(std::vector<SongInfo>& list);
    void plAddDir(const char* path);
    void plClear();

    // Repeat and shuffle buttons. repeatAll reads the daemon's repeat-all
    // setting the first time, then follows its changes by anyone through a
    // broadcast: later calls send no request (cheap enough for every refresh).
    // setRepeatAll waits for the daemon's answer and is false when it refused;
    // shufflePlaylist does not wait (the new order comes as a Reload event).
    bool repeatAll();
    bool setRepeatAll(bool on) override;
    void shufflePlaylist() override;

    // Playlist view. The first call of playlistIds or currentPosition
    // subscribes to the daemon's playlist and media library broadcasts; from
    // then on takeEvents hands out the changes since its last call, oldest
    // first, sending nothing. Each read leaves out of takeEvents the changes
    // it already shows.
    std::vector<unsigned> playlistIds();  // the active playlist's entries; empty on failure
    int currentPosition();                // -1 when there is none, or on failure
    // Plays the entry at `pos` in any playback state; false when the daemon
    // refused the position (past the end) or it is negative.
    bool playPosition(int pos) override;
    std::vector<PlaylistEvent> takeEvents();
    // Rows of the playlist view: for each entry, the display text and whole seconds
    // songInfo gives. playlistRows reads the active playlist's entries from `start`
    // on, at most `length`, with one query_infos over a reference to it; entryRows
    // the given ids with one over an id list. Entries the daemon does not know are
    // left out. False, after printing the failure as songInfo does, when the daemon
    // refused.
    struct EntryRow {
        unsigned id = 0;
        std::string display;
        unsigned short seconds = 0;
    };
    bool playlistRows(int start, int length, std::vector<EntryRow>& rows);
    bool entryRows(const std::vector<unsigned>& ids, std::vector<EntryRow>& rows);

    // The equalizer (player/equalizer.h). The first call lists the daemon's values
    // and subscribes to its config changes; later calls follow every client's
    // changes from those broadcasts and send nothing. Unknown while unlinked.
    EqualizerValues equalizer();
    // Sends a slider's gain as equalizer::gainText gives it, without waiting.
    void setEqualizerGain(int slider, double gain);
    // Switches the daemon's equalizer. Switching it on first names "equalizer" in
    // the first empty slot of the effect chain when no slot does; true when it did
    // so (it plays from the next track on).
    bool setEqualizerEnabled(bool on);
    // Library (player/library.cpp): browsing, search, queueing and the
    // playlists, each one request (queueing: a few) on the shared connection.
    Found<ArtistList> artists() override;
    Found<std::vector<LibraryAlbum>> albums(const std::optional<std::string>& artist) override;
    Found<std::vector<LibraryTrack>> tracks(const Scope& scope, int start, int length) override;
    Found<std::vector<LibraryTrack>> search(const std::string& text, int start,
                                            int length) override;
    std::string queue(Queueing how, const Target& what) override;
    Found<std::vector<std::string>> playlists() override;
    std::string loadPlaylist(const std::string& name) override;
    std::string clearPlaylist(const std::string& name) override;
    std::string removeEntry(int position) override;
    std::string moveEntry(int from, int to) override;
    unsigned long libraryChanges() override;

private:
    class Exchange;

    explicit Xmms2Control(const DaemonLink& link);
    // The first attempt; false, with the text in `failure`, when the control cannot go on.
    bool connectFirst(const DaemonLink& link, std::string& failure);
    // A new connection to the daemon, with the timeout set.
    std::unique_ptr<xmmsclient::Connection> newConnection() const;
    // Connects `fresh` to the daemon's address; false when that fails.
    bool openConnection(xmmsclient::Connection& fresh) const;
    // The reconnecting thread's loop and one attempt of it.
    void retry();
    void reconnect();
    void noticeLoss();

    bool fetchRows(const xmmsipc::Value& collection, int start, int length,
                   std::vector<EntryRow>& rows);

    // Helpers for use while `exchange` is held.
    int fetchStatus();
    // False, with the daemon's error text in `error`, when it has no such entry
    // or failed; the caller reports it.
    bool fetchSongInfo(unsigned int id, SongInfo* info, std::string& error);
    void startOrTickle();
    unsigned short readVolume(bool report);
    void sendVolume(unsigned short v, bool wait);
    void followPlaylist();
    void followConfig();
    // Lists the equalizer's values unless they are known.
    void readEqualizer();
    void followLibrary();
    Found<std::vector<LibraryTrack>> queryTracks(const xmmsipc::Value& collection, int start,
                                                 int length, bool withArtist);
    int readBroadcasts(bool fromSocket);
    void handleBroadcast(uint32_t which, const xmmsipc::Value& message);
    void queueEvent(const PlaylistEvent& event);
    void dropEvents(PlaylistEvent::Kind first, PlaylistEvent::Kind last);

    // Brings a new connection to where the broken one was.
    void restore();
    // The level last read or set; 0 while none was read.
    unsigned short knownVolume() const;
    // The connection whose loss is said by noticeLoss, so that failures need not say it.
    xmmsclient::Connection* quietWhenLost() const {
        return reconnects ? connection.get() : nullptr;
    }

    std::unique_ptr<xmmsclient::Connection> connection;
    std::optional<std::string> path;  // none: the client library's default address
    // Read at open: where the daemon listens when the link does not say.
    ClientConfig clientConfig;
    unsigned short currentVolume;
    int timeoutMs = 0;
    bool reconnects = false;

    std::mutex exchange;              // held for each whole request/answer exchange
    std::atomic<bool> linked{false};  // changed under `exchange`
    bool everLinked = false;

    // The reconnecting thread, idle while linked; absent when the link does not reconnect.
    std::mutex retryLock;  // guards stopping; taken after `exchange`, never before it
    std::condition_variable retryWake;
    bool stopping = false;
    std::thread retrier;
    // Channels a volume is set on: "out" until the daemon's answer names others.
    std::vector<std::string> volumeChannels{"out"};
    bool channelsLearned = false;
    // The failure songInfo reported last; none after a success.
    std::optional<std::string> lastInfoError;

    // Followed through broadcasts once a new operation has asked for them.
    bool followingConfig = false;
    int repeatAllState = -1;         // as the daemon has it: 0, 1, or -1 until read
    EqualizerValues equalizerState;  // known once listed, then followed
    bool followingPlaylist = false;
    std::string activePlaylist;          // its real name, which the broadcasts carry
    std::vector<PlaylistEvent> pending;  // for takeEvents
    bool reloadPending = false;          // pending holds a Reload
    bool updatePending = false;          // an UPDATE waits for the change that explains it
    bool followingLibrary = false;
    unsigned long libraryChangeCount = 0;  // media library and playlist-list changes seen
};

// Applies an Added, Removed or Moved event to ids read with playlistIds. False,
// leaving ids alone, when the event does not fit them (then read them again)
// or is of another kind.
bool applyPlaylistEvent(std::vector<unsigned>& ids, const PlaylistEvent& event);
