// The media library as the library views, search and queueing use it: the
// collections each view sends (pure builders, testable without a daemon),
// and the Library interface that asks the daemon (Xmms2Control implements
// it over its shared connection; tests put a fake in its place).
//
//   Library& library = *control;
//   Found<ArtistList> artists = library.artists();        // whole, sorted here
//   if (!artists) logErr("%s\n", artists.error.c_str());
//   Scope album{std::string("Alpha Band"), std::string("First Light")};
//   Found<std::vector<LibraryTrack>> page = library.tracks(album, 0, 22);
//   library.queue(Queueing::PlayNow, Target::track(page.value[0].id));
//
// Every request goes out as one query_infos (grouped for artists and albums,
// paged by start and length for tracks and search), or one queueing or
// playlist command, shaped as the daemon takes it. Errors are values: an
// empty `error` is success.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/xmmsclient/ipc_value.h"

// A result, or the reason there is none.
template <typename T>
struct Found {
    T value{};
    std::string error;  // empty on success
    explicit operator bool() const { return error.empty(); }
};

// The artists, sorted without regard to case; entries without an artist are
// not among `names` but said by `unknown` (shown last).
struct ArtistList {
    std::vector<std::string> names;
    bool unknown = false;
};

struct LibraryAlbum {
    std::optional<std::string> name;  // none: the artist's entries without an album
    bool compilation = false;         // listed by album alone: all its tracks, every artist
};

struct LibraryTrack {
    int64_t id = 0;
    std::string text;  // "Title", or "Artist - Title" where artists differ
    unsigned int seconds = 0;
};

// A set of tracks a row stands for.
struct Scope {
    std::optional<std::string> artist;  // none: entries without an artist
    // When `wholeArtist` is false, only this album of the artist (none: its
    // entries without an album).
    std::optional<std::string> album;
    bool wholeArtist = false;
    bool compilation = false;  // the album alone, whoever its artists are

    static Scope everything(std::optional<std::string> artist) {
        Scope s;
        s.artist = std::move(artist);
        s.wholeArtist = true;
        return s;
    }
    static Scope ofAlbum(std::optional<std::string> artist, const LibraryAlbum& album) {
        Scope s;
        s.artist = std::move(artist);
        s.album = album.name;
        s.compilation = album.compilation;
        return s;
    }
};

// What is queued: one track, or every track of a scope in album and track order.
struct Target {
    int64_t id = 0;  // nonzero: this track
    Scope scope;

    static Target track(int64_t id) {
        Target t;
        t.id = id;
        return t;
    }
    static Target of(Scope scope) {
        Target t;
        t.scope = std::move(scope);
        return t;
    }
};

enum class Queueing {
    PlayNow,   // inserted after the current entry and played; the rest stays
    PlayNext,  // inserted after the current entry
    AddToEnd,
};

class Library {
public:
    virtual ~Library() = default;

    virtual Found<ArtistList> artists() = 0;
    virtual Found<std::vector<LibraryAlbum>> albums(const std::optional<std::string>& artist) = 0;
    // `length` tracks from `start`; a shorter page is the end.
    virtual Found<std::vector<LibraryTrack>> tracks(const Scope& scope, int start, int length) = 0;
    // Tracks whose artist, album or title contains `text`, case ignored.
    virtual Found<std::vector<LibraryTrack>> search(const std::string& text, int start,
                                                    int length) = 0;
    virtual std::string queue(Queueing how, const Target& what) = 0;

    // The daemon's playlists, without the hidden ones ('_' first), sorted.
    virtual Found<std::vector<std::string>> playlists() = 0;
    virtual std::string loadPlaylist(const std::string& name) = 0;
    virtual std::string clearPlaylist(const std::string& name) = 0;
    // On the active playlist.
    virtual std::string removeEntry(int position) = 0;
    virtual std::string moveEntry(int from, int to) = 0;

    // Counts the media library's and the playlists' changes the daemon
    // reported (entries added, changed, removed; playlists created, renamed,
    // removed); reading it sends nothing once following has begun.
    virtual unsigned long libraryChanges() = 0;
};

// The requests' collections and keys, as sent. Exposed for tests.
namespace libraryquery {

using xmmsipc::Value;

// Keys asked for a track row.
std::vector<std::string> trackKeys();
Value artists();                                         // grouped by "artist"
Value albums(const std::optional<std::string>& artist);  // grouped by "album"
Value tracks(const Scope& scope);                        // in album and track order
Value search(const std::string& text);
Value target(const Target& what);

// Sorts names without regard to case (ties: byte order, so the list is stable).
void sortNoCase(std::vector<std::string>& names);
// The text of a track row from a query_infos dict: the title (the url's file
// name without one), prefixed by the artist when `withArtist`.
std::string trackText(const Value& dict, bool withArtist);
// Track rows from a query_infos reply; false when it is no list.
bool readTracks(const Value& reply, bool withArtist, std::vector<LibraryTrack>& out);

}  // namespace libraryquery
