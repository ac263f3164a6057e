// The stand-in daemon's state, as far as a remote control can see it: the media
// library, the playlists, playback with its clock, the output's volume channels and
// the configuration values.
//
// No sockets and no wire values here: the request layer (requests.h) checks a
// request's arguments, calls one operation below and turns its result into a reply.
// Operations that can fail return the daemon's error text, or an empty string on
// success. Time is read from the steady clock whenever a query needs it, so the
// play time advances while playing and a track that reaches its end hands over to
// the next playlist entry, as the real daemon's decoder would.
//
// What subscribed clients are to hear of (the daemon's broadcasts) is recorded as
// Changes, in the daemon's order, until the server takes them:
//
//   DaemonState state(settings);
//   int32_t id = state.addMedia({Property::makeText("title", "plugin/id3v2", "Hey")});
//   state.addPlaylist("Default", {id});
//   state.start();
//   int64_t ms = state.playtime();
//   for (const Change& change : state.takeChanges()) ...   // the position became 0
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tools/xmms2d-standin/equalizer.h"

// The MD5 of the bytes as 32 lower-case hex digits (bindata.cpp).
std::string md5Hex(const std::string& data);

// One value of a media library property, as one source reported it.
struct Property {
    std::string key;     // "title", "duration", ...
    std::string source;  // "server", "plugin/id3v2", "client/<name>", ...
    bool isNumber = false;
    int64_t number = 0;
    std::string text;

    static Property makeText(std::string key, std::string source, std::string text);
    static Property makeNumber(std::string key, std::string source, int64_t number);
};

struct MediaEntry {
    int32_t id = 0;
    std::vector<Property> properties;  // in the order they were defined

    // The first property of `key` holding a number (findNumber) or a text (findText), or null.
    const Property* findNumber(const std::string& key) const;
    const Property* findText(const std::string& key) const;
};

struct Playlist {
    std::string name;
    std::vector<int32_t> ids;
    int64_t position = -1;  // -1: no current entry
};

struct VolumeChannel {
    std::string name;
    int64_t volume = 0;
};

// One broadcast message, as the state knows it.
struct Change {
    enum Kind {
        PlaylistChanged,     // "type" and "name", and by type "id", "position", "newposition"
        CurrentPosition,     // "name" and "position"
        ConfigValue,         // `name` changed to `value`
        MediaChanged,        // the media library entry `id`
        MediaAdded,          // the new media library entry `id`
        CollectionChanged,   // `type` (xmmsipc collection change), `name`, namespace in
                             // `value`, and `newName` on a rename
        PlaylistLoaded,      // `name` became the active playlist
        ClientConnected,     // connection `id` said hello
        ClientDisconnected,  // connection `id` went away
    };
    Kind kind = PlaylistChanged;
    std::string name;  // the playlist's real name, or the config key
    std::string value;
    std::string newName;
    int64_t type = 0;  // PlaylistChanged: the kind of change (xmmsipc::playlistChange)
    std::optional<int64_t> id, position, newPosition;
    // Caused by the request, but sent only after its reply (the daemon examining a new
    // entry in the background); everything else goes before the reply.
    bool afterReply = false;
};

struct Settings {
    // The output's volume channels in the order volume_get lists them.
    std::vector<VolumeChannel> channels;
    // False for an output without volume control: both volume requests are refused.
    bool hasVolume = true;
    // The starting value of the config key playlist.repeat_all.
    bool repeatAll = false;
    // Whether equalizer values our client must validate itself are faults; off to
    // imitate a careless client and see the daemon's own rules.
    bool effectChecks = true;
};

class DaemonState {
public:
    enum Status : int64_t { Stopped = 0, Playing = 1, Paused = 2 };

    explicit DaemonState(Settings settings);

    // Building the initial state (library file). addMedia takes the next free id
    // unless `id` is given; a taken id or an id below 1 gives 0.
    int32_t addMedia(std::vector<Property> properties, int32_t id = 0);
    // The first playlist added becomes the active one. False when the name is taken.
    bool addPlaylist(const std::string& name, std::vector<int32_t> ids);
    // Appends known ids to a playlist; false for an unknown name. Reports nothing.
    bool extendPlaylist(const std::string& name, const std::vector<int32_t>& ids);

    // Playback.
    Status status();
    void start();
    void stop();
    void pause();
    void tickle();
    int64_t playtime();
    void seek(int64_t offset, int64_t whence);
    int32_t currentId();
    // When the current track will end if nothing intervenes; nothing unless playing a
    // track of known length.
    std::optional<std::chrono::steady_clock::time_point> trackEnd() const;
    // Moves on past tracks whose end the clock has passed (queries do it themselves).
    void catchUp();
    std::string setVolume(const std::string& channel, int64_t volume);
    std::string getVolume(std::vector<VolumeChannel>& out) const;

    // Playlists; `name` may be "_active".
    std::string setNextRel(int64_t offset, int32_t& id);
    std::string setNext(int64_t position, int32_t& id);
    std::string currentActive(std::string& name) const;
    std::string listEntries(const std::string& name, std::vector<int32_t>& ids) const;
    std::string currentPos(const std::string& name, std::string& realName, int64_t& position);
    std::string clear(const std::string& name);
    // `url` in encoded form with a scheme; the entry is created (or found by url) first,
    // as the daemon does, even when the playlist name then turns out unknown.
    std::string addUrl(const std::string& name, const std::string& url);
    // `url` in encoded form; walks a local directory tree (file:// only).
    std::string radd(const std::string& name, const std::string& url);
    // Positions from 0; the request layer refuses negative ones.
    std::string removeEntry(const std::string& name, int64_t position);
    std::string moveEntry(const std::string& name, int64_t from, int64_t to);
    // Random order; `action` is what becomes of the current position (xmmsipc's
    // kReplace... values).
    std::string shuffle(const std::string& name, int64_t action);
    bool hasPlaylist(const std::string& name) const { return findPlaylist(name) != nullptr; }
    // True when both names lead to the same playlist.
    bool samePlaylist(const std::string& a, const std::string& b) const;

    // Configuration values.
    std::string configValue(const std::string& key, std::string& value) const;
    std::string setConfigValue(const std::string& key, const std::string& value);
    // Why a write is a fault of our client (effect values, more than 20 writes to one
    // key within a second); empty when it is not.
    std::string configFault(const std::string& key, const std::string& value);
    const ConfigValues& configValues() const { return config_; }
    // Creates "clients.<key>" with `value` unless it exists; returns the full key.
    std::string registerConfigValue(const std::string& key, const std::string& value);

    // Everything recorded since the last call, oldest first.
    std::vector<Change> takeChanges();

    // Media library; null for an unknown id.
    const MediaEntry* media(int64_t id) const;
    // Every entry, in id order.
    const std::vector<MediaEntry>& allMedia() const { return media_; }
    // Changes whenever an entry is added or its properties change, so that indexes of
    // the media library know when to build themselves again.
    uint64_t mediaVersion() const { return mediaVersion_; }
    // A playlist's entries by name ("_active" too); null for an unknown name.
    const std::vector<int32_t>* playlistIds(const std::string& name) const;

    // Editing playlists with ids chosen by a collection (playlistedit.cpp). Positions
    // from 0; the request layer refuses negative ones.
    std::string addIds(const std::string& name, const std::vector<int32_t>& ids);
    std::string insertIds(const std::string& name, int64_t position,
                          const std::vector<int32_t>& ids);
    // The playlist's entries become `ids`; `action` as in replace (xmmsipc::kReplace...).
    std::string replaceIds(const std::string& name, const std::vector<int32_t>& ids,
                           int64_t action);
    std::string load(const std::string& name);
    // Playlists as saved collections: their real names, the active one's first.
    std::vector<std::string> playlistNames() const;
    std::string savePlaylist(const std::string& name, const std::vector<int32_t>& ids);
    std::string renamePlaylist(const std::string& from, const std::string& to);
    std::string removePlaylist(const std::string& name);
    // The position of a playlist (-1: none); -2 for an unknown name.
    int64_t playlistPosition(const std::string& name) const;
    // A client said hello or went away.
    void reportClient(int64_t connection, bool connected);

    // The bindata store (bindata.cpp): bytes by the MD5 of their content in lower-case hex.
    std::string addBindata(const std::string& bytes);  // the name
    const std::string* bindata(const std::string& hash) const;
    bool removeBindata(const std::string& hash);
    std::vector<std::string> bindataNames() const;

private:
    using Clock = std::chrono::steady_clock;

    Playlist* findPlaylist(const std::string& name);
    const Playlist* findPlaylist(const std::string& name) const;
    Playlist* active() { return findPlaylist("_active"); }
    int32_t mediaForUrl(const std::string& url);
    // Sets the active playlist's position (set_next, set_next_rel); callers advance() first.
    std::string moveTo(int64_t position, int32_t& id);
    bool configOn(const std::string& key) const;
    void appendEntry(Playlist& playlist, int32_t id);
    // An UPDATE and then the change itself, as the daemon reports every playlist change.
    void reportChange(const Playlist& playlist, int64_t type, std::optional<int64_t> id = {},
                      std::optional<int64_t> position = {},
                      std::optional<int64_t> newPosition = {});
    void reportPosition(const Playlist& playlist);
    void reportCollection(int64_t type, const std::string& name, const std::string& newName = "");

    // Clock: the play time is `anchorMs` at `anchor`, plus the time since while playing.
    int64_t elapsedMs() const;
    void startTrack(int32_t id, Clock::time_point at);
    // Moves on past tracks whose end the clock has passed.
    void advance();
    bool nextEntry(int32_t& id);

    Settings settings_;
    std::vector<MediaEntry> media_;  // in id order
    uint64_t mediaVersion_ = 0;
    std::vector<Playlist> playlists_;
    size_t activeIndex_ = 0;

    Status status_ = Stopped;
    int32_t currentId_ = 0;
    int64_t anchorMs_ = 0;
    Clock::time_point anchor_;
    // set_next moved the position: the next track is the one there, not the one after.
    bool jumped_ = false;
    // tickle while paused: the track at the current position starts on resume.
    bool tickled_ = false;

    ConfigValues config_;
    // The equalizer the current track started with (effect rules while it plays).
    EqualizerTrack equalizer_;
    std::map<std::string, std::deque<Clock::time_point>> writeTimes_;
    std::map<std::string, std::string> bindata_;  // hash -> bytes
    std::mt19937 random_{std::random_device{}()};
    std::vector<Change> changes_;
};
