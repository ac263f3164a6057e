// The library's collections (libraryquery) and Xmms2Control's Library
// requests; see library.h.
#include "player/library.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "player/xmms2control_internal.h"
#include "player/xmmsclient/collections.h"
#include "player/xmmsclient/getters.h"
#include "player/xmmsclient/ipc_url.h"

using namespace xmms2control;
namespace coll = xmmscoll;

namespace libraryquery {

namespace {

// Entries of `of` that lack the property: the complement of those that have it,
// within `of`.
Value without(const std::string& field, Value of) {
    // The complement of the media that have the property, intersected with `of`.
    return coll::intersect({std::move(of), coll::complement(coll::has(field, coll::allMedia()))});
}

// A null artist means entries with no artist property at all, not every entry.
Value ofArtist(const std::optional<std::string>& artist) {
    if (!artist) return without("artist", coll::allMedia());
    return coll::equals("artist", *artist, coll::allMedia());
}

}  // namespace

// The properties fetched for each track. readTracks and trackText read only id, duration, title,
// artist and url.
std::vector<std::string> trackKeys() { return {"id", "artist", "title", "duration", "url"}; }

// Ordered by artist. artists() groups this by artist, so the reply has one dict per artist value,
// plus one for entries without any.
Value artists() { return coll::order({"artist"}, coll::allMedia()); }

Value albums(const std::optional<std::string>& artist) {
    return coll::order({"album"}, ofArtist(artist));
}

// wholeArtist gives all of the artist's tracks (or the artistless ones) by album. No album gives
// that artist's tracks that lack an album. compilation matches the album name whatever the artist.
// No artist gives the album's artistless tracks. Otherwise both must match.
Value tracks(const Scope& scope) {
    if (scope.wholeArtist)
        return coll::order({"album", "partofset", "tracknr"}, ofArtist(scope.artist));
    Value set;
    if (!scope.album)
        set = without("album", ofArtist(scope.artist));
    else if (scope.compilation)
        // Album names are not unique: by album alone only for a compilation.
        set = coll::equals("album", *scope.album, coll::allMedia());
    else if (!scope.artist)
        set = without("artist", coll::equals("album", *scope.album, coll::allMedia()));
    else
        set = coll::intersect({coll::equals("artist", *scope.artist, coll::allMedia()),
                               coll::equals("album", *scope.album, coll::allMedia())});
    return coll::order({"partofset", "tracknr"}, std::move(set));
}

// Matches the text in artist, album or title, using the pattern containsPattern builds. The three
// matches are united and ordered as an album listing.
Value search(const std::string& text) {
    const std::string pattern = coll::containsPattern(text);
    return coll::order({"artist", "album", "partofset", "tracknr"},
                       coll::unite({coll::match("artist", pattern, coll::allMedia()),
                                    coll::match("album", pattern, coll::allMedia()),
                                    coll::match("title", pattern, coll::allMedia())}));
}

// A nonzero id names that single entry; an id of 0 means the scope.
Value target(const Target& what) {
    if (what.id != 0) return coll::idList({what.id});
    return tracks(what.scope);
}

// Sorts (lower-cased, original) pairs, so names equal without regard to case fall back to byte
// order: "ABBA" before "Abba" before "abba".
void sortNoCase(std::vector<std::string>& names) {
    auto folded = [](const std::string& s) {
        std::string f = s;
        for (char& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return f;
    };
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& n : names) keyed.emplace_back(folded(n), std::move(n));
    std::sort(keyed.begin(), keyed.end());
    names.clear();
    for (auto& k : keyed) names.push_back(std::move(k.second));
}

std::string trackText(const Value& dict, bool withArtist) {
    const char* title = nullptr;
    const char* artist = nullptr;
    const char* url = nullptr;
    xmmsclient::readString(xmmsclient::property(&dict, "title"), title);
    xmmsclient::readString(xmmsclient::property(&dict, "artist"), artist);
    std::string text;
    if (title) {
        text = title;
    } else if (xmmsclient::readString(xmmsclient::property(&dict, "url"), url)) {
        // The file's name, decoded, without its directory.
        std::string decoded;
        if (!xmmsipc::urlDecode(url, decoded)) decoded = url;
        const size_t slash = decoded.rfind('/');
        text = slash == std::string::npos ? decoded : decoded.substr(slash + 1);
    }
    if (withArtist && artist) text = std::string(artist) + " - " + text;
    return text;
}

// Returns false, leaving `out` untouched, only when the reply is not a list; otherwise `out` is
// replaced. Dicts without an integer id are skipped. Durations are milliseconds, truncated to
// seconds: 185999 gives 185. A missing or non-positive duration leaves the default.
bool readTracks(const Value& reply, bool withArtist, std::vector<LibraryTrack>& out) {
    if (!reply.is(xmmsipc::Type::List)) return false;
    out.clear();
    out.reserve(reply.items.size());
    for (const Value& dict : reply.items) {
        LibraryTrack track;
        const Value* id = xmmsclient::property(&dict, "id");
        const Value* duration = xmmsclient::property(&dict, "duration");
        if (!id || !id->is(xmmsipc::Type::Int64)) continue;
        track.id = id->integer;
        if (duration && duration->is(xmmsipc::Type::Int64) && duration->integer > 0)
            track.seconds = static_cast<unsigned int>(duration->integer / 1000);
        track.text = trackText(dict, withArtist);
        out.push_back(std::move(track));
    }
    return true;
}

}  // namespace libraryquery

namespace {

// Error texts handed back in Found's error or as the string result.
const char kNoDaemon[] = "no daemon";
const char kBrokenReply[] = "unexpected reply";

// The string values of `key` in each dict of a grouped reply; a NONE value
// (the group of entries without the key) is told by `none`.
bool readGroups(const Value& reply, const char* key, std::vector<std::optional<std::string>>& out) {
    // Appends to `out` without clearing it first.
    if (!reply.is(xmmsipc::Type::List)) return false;
    for (const Value& dict : reply.items) {
        const Value* v = xmmsclient::property(&dict, key);
        if (v && v->is(xmmsipc::Type::String))
            out.emplace_back(v->text);
        else
            out.emplace_back(std::nullopt);
    }
    return true;
}

}  // namespace

void Xmms2Control::followLibrary() {
    // The flag is set before subscribing, so every later call does nothing, even while earlier
    // subscriptions are still pending.
    if (followingLibrary) return;
    followingLibrary = true;
    for (uint32_t which :
         {xmmsipc::broadcast::kMedialibEntryAdded, xmmsipc::broadcast::kMedialibEntryChanged,
          xmmsipc::broadcast::kMedialibEntryRemoved, xmmsipc::broadcast::kCollectionChanged})
        connection->subscribe(which);  // false for one already followed: fine
}

Found<std::vector<LibraryTrack>> Xmms2Control::queryTracks(const Value& collection, int start,
                                                           int length, bool withArtist) {
    Found<std::vector<LibraryTrack>> found;
    Exchange hold(*this);
    // Without a connection, every request here answers kNoDaemon and sends nothing.
    if (!hold) return {{}, kNoDaemon};
    followLibrary();
    Reply reply;
    // Negative start and length are sent as 0.
    ask(*connection, reply, obj::kCollection, cmd::kCollectionQueryInfos,
        {collection, Value::int64(std::max(start, 0)), Value::int64(std::max(length, 0)),
         coll::keys(libraryquery::trackKeys()), coll::keys({})});
    if (reply.failed) return {{}, reply.errorText};
    // A reply that is not a list leaves found.value empty and sets kBrokenReply.
    if (!libraryquery::readTracks(reply.value, withArtist, found.value)) found.error = kBrokenReply;
    return found;
}

Found<ArtistList> Xmms2Control::artists() {
    Found<ArtistList> found;
    Exchange hold(*this);
    if (!hold) return {{}, kNoDaemon};
    followLibrary();
    // A few thousand artists are small: read whole, sorted here without regard to case.
    Reply reply;
    ask(*connection, reply, obj::kCollection, cmd::kCollectionQueryInfos,
        {libraryquery::artists(), Value::int64(0), Value::int64(0), coll::keys({"artist"}),
         coll::keys({"artist"})});
    if (reply.failed) return {{}, reply.errorText};
    std::vector<std::optional<std::string>> groups;
    if (!readGroups(reply.value, "artist", groups)) return {{}, kBrokenReply};
    // The group without an artist only sets `unknown`; it never joins the sorted names.
    for (auto& g : groups) {
        if (g)
            found.value.names.push_back(std::move(*g));
        else
            found.value.unknown = true;
    }
    libraryquery::sortNoCase(found.value.names);
    return found;
}

Found<std::vector<LibraryAlbum>> Xmms2Control::albums(const std::optional<std::string>& artist) {
    Found<std::vector<LibraryAlbum>> found;
    Exchange hold(*this);
    if (!hold) return {{}, kNoDaemon};
    followLibrary();
    Reply reply;
    ask(*connection, reply, obj::kCollection, cmd::kCollectionQueryInfos,
        {libraryquery::albums(artist), Value::int64(0), Value::int64(0),
         coll::keys({"album", "compilation"}), coll::keys({"album"})});
    if (reply.failed) return {{}, reply.errorText};
    // Albums keep the daemon's order, by album name, and are not sorted again here.
    if (!reply.value.is(xmmsipc::Type::List)) return {{}, kBrokenReply};
    bool withoutAlbum = false;
    for (const Value& dict : reply.value.items) {
        const Value* name = xmmsclient::property(&dict, "album");
        const Value* compilation = xmmsclient::property(&dict, "compilation");
        if (!name || !name->is(xmmsipc::Type::String)) {
            withoutAlbum = true;
            continue;
        }
        LibraryAlbum album;
        album.name = name->text;
        // A compilation counts only when a specific artist was asked for. For the artistless group
        // the flag stays false, so tracks() then matches by album and missing artist instead of by
        // album name alone.
        album.compilation = compilation && compilation->is(xmmsipc::Type::Int64) &&
                            compilation->integer != 0 && artist.has_value();
        found.value.push_back(std::move(album));
    }
    // Like the artists, entries without an album come last.
    if (withoutAlbum) found.value.push_back(LibraryAlbum{});
    return found;
}

// Both arguments pass through queryTracks unchanged.
Found<std::vector<LibraryTrack>> Xmms2Control::tracks(const Scope& scope, int start, int length) {
    // A compilation's tracks, or all of an artist's, name their artist where it differs.
    return queryTracks(libraryquery::tracks(scope), start, length,
                       scope.compilation || scope.wholeArtist);
}

Found<std::vector<LibraryTrack>> Xmms2Control::search(const std::string& text, int start,
                                                      int length) {
    return queryTracks(libraryquery::search(text), start, length, true);
}

// AddToEnd appends. Otherwise the collection is inserted after the current position: with the
// current entry at 4 it goes in at 5. With no current entry, or when the position cannot be read,
// it goes in at 0. PlayNext stops there; any other mode also sets next to that position and posts
// tickle and start without waiting for their replies.
std::string Xmms2Control::queue(Queueing how, const Target& what) {
    Exchange hold(*this);
    if (!hold) return kNoDaemon;
    const Value collection = libraryquery::target(what);
    Reply reply;
    if (how == Queueing::AddToEnd) {
        ask(*connection, reply, obj::kPlaylist, cmd::kPlaylistAddCollection,
            {Value::string(kActivePlaylist), collection});
        return reply.failed ? reply.errorText : std::string();
    }
    // Right after the current entry; with none, first (the position stays
    // none, so a start plays the inserted entry).
    Reply where;
    ask(*connection, where, obj::kPlaylist, cmd::kPlaylistCurrentPos,
        {Value::string(kActivePlaylist)});
    int32_t position = -1;
    if (!where.failed)
        xmmsclient::readInt(xmmsclient::property(xmmsclient::head(where.value), "position"),
                            position);
    const int32_t at = position < 0 ? 0 : position + 1;
    ask(*connection, reply, obj::kPlaylist, cmd::kPlaylistInsertCollection,
        {Value::string(kActivePlaylist), Value::int64(at), collection});
    if (reply.failed) return reply.errorText;
    if (how == Queueing::PlayNext) return {};
    Reply jump;
    ask(*connection, jump, obj::kPlaylist, cmd::kPlaylistSetNext, {Value::int64(at)});
    if (jump.failed) return jump.errorText;  // nothing was inserted (an empty scope)
    post(*connection, obj::kPlayback, cmd::kPlaybackTickle, {});
    post(*connection, obj::kPlayback, cmd::kPlaybackStart, {});
    return {};
}

Found<std::vector<std::string>> Xmms2Control::playlists() {
    Found<std::vector<std::string>> found;
    Exchange hold(*this);
    if (!hold) return {{}, kNoDaemon};
    followLibrary();
    Reply reply;
    ask(*connection, reply, obj::kCollection, cmd::kCollectionList,
        {Value::string(coll::kPlaylists)});
    if (reply.failed) return {{}, reply.errorText};
    if (!reply.value.is(xmmsipc::Type::List)) return {{}, kBrokenReply};
    // Empty names and names starting with '_' are left out, then the rest are sorted without
    // regard to case.
    for (const Value& name : reply.value.items)
        if (name.is(xmmsipc::Type::String) && !name.text.empty() && name.text[0] != '_')
            found.value.push_back(name.text);
    libraryquery::sortNoCase(found.value);
    return found;
}

std::string Xmms2Control::loadPlaylist(const std::string& name) {
    Exchange hold(*this);
    if (!hold) return kNoDaemon;
    // Rejects the same names playlists() hides, before anything is sent.
    if (name.empty() || name[0] == '_') return "invalid playlist to load";
    Reply reply;
    ask(*connection, reply, obj::kPlaylist, cmd::kPlaylistLoad, {Value::string(name)});
    return reply.failed ? reply.errorText : std::string();
}

// Replaces the named playlist's contents with an empty id list. Unlike loadPlaylist, names
// starting with '_' are allowed.
std::string Xmms2Control::clearPlaylist(const std::string& name) {
    Exchange hold(*this);
    if (!hold) return kNoDaemon;
    if (name.empty()) return "no such playlist!";
    Reply reply;
    ask(*connection, reply, obj::kPlaylist, cmd::kPlaylistReplace,
        {Value::string(name), Value::emptyIdList(), Value::int64(xmmsipc::kReplaceForgetPosition)});
    return reply.failed ? reply.errorText : std::string();
}

std::string Xmms2Control::removeEntry(int position) {
    Exchange hold(*this);
    if (!hold) return kNoDaemon;
    // The daemon takes a negative position from the end: never sent.
    if (position < 0) return "Entry was not in list!";
    Reply reply;
    ask(*connection, reply, obj::kPlaylist, cmd::kPlaylistRemoveEntry,
        {Value::string(kActivePlaylist), Value::int64(position)});
    return reply.failed ? reply.errorText : std::string();
}

std::string Xmms2Control::moveEntry(int from, int to) {
    Exchange hold(*this);
    if (!hold) return kNoDaemon;
    // Only negative positions are refused here; positions past the end are left for the daemon to
    // answer.
    if (from < 0 || to < 0) return "Cannot move entry outside playlist";
    Reply reply;
    ask(*connection, reply, obj::kPlaylist, cmd::kPlaylistMoveEntry,
        {Value::string(kActivePlaylist), Value::int64(from), Value::int64(to)});
    return reply.failed ? reply.errorText : std::string();
}

// Reads pending broadcasts when connected and returns the count. With no daemon it returns the
// last count unchanged, so an unchanged value means no library change was counted since.
unsigned long Xmms2Control::libraryChanges() {
    Exchange hold(*this);
    if (hold) {
        followLibrary();
        readBroadcasts(true);
    }
    return libraryChangeCount;
}
