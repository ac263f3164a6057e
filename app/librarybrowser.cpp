// The library tab's levels; see librarybrowser.h.
#include "app/librarybrowser.h"

#include <algorithm>

namespace {

// An album whose name is absent is listed as "Unknown album"; a present but empty name is shown as
// it is.
std::string albumName(const LibraryAlbum& album) {
    return album.name ? *album.name : LibraryBrowser::kUnknownAlbum;
}

}  // namespace

// Each opening reads the artists again from the library, so changes since the last visit show up.
void LibraryBrowser::open() {
    std::lock_guard<std::mutex> hold(lock);
    level_ = Level::Artists;
    readArtists();
}

// startTracks sees the empty text and sets the total to 0, so the level shows no rows and fetch
// sends no query until a character is typed.
void LibraryBrowser::openSearch() {
    std::lock_guard<std::mutex> hold(lock);
    level_ = Level::Search;
    text.clear();
    startTracks();
}

void LibraryBrowser::openPlaylists() {
    std::lock_guard<std::mutex> hold(lock);
    level_ = Level::Playlists;
    Found<std::vector<std::string>> found = library.playlists();
    note(found.error);
    playlists_ = std::move(found.value);
}

// The chosen artist and track scope are kept, so a reload stays on the same list; track levels
// only clear their rows, and the next fetch for the rows in view reads them again.
void LibraryBrowser::reload() {
    std::lock_guard<std::mutex> hold(lock);
    switch (level_) {
        case Level::Artists:
            readArtists();
            break;
        case Level::Albums:
            readAlbums();
            break;
        case Level::Tracks:
        case Level::Search:
            startTracks();
            break;
        case Level::Playlists: {
            Found<std::vector<std::string>> found = library.playlists();
            note(found.error);
            playlists_ = std::move(found.value);
            break;
        }
    }
}

// Called with the lock held; a failure is recorded through note, and whatever the result carries
// replaces the old list.
void LibraryBrowser::readArtists() {
    Found<ArtistList> found = library.artists();
    note(found.error);
    artists_ = std::move(found.value);
}

void LibraryBrowser::readAlbums() {
    Found<std::vector<LibraryAlbum>> found = library.albums(artist);
    note(found.error);
    albums_ = std::move(found.value);
}

// A new track list: nothing read of it yet; its first screen is asked for
// when it is first shown.
void LibraryBrowser::startTracks() {
    // A total of -1 means the end of the list is not known yet, so size offers a screen beyond the
    // known rows.
    tracks_.clear();
    total = -1;
    known = 0;
    // With nothing typed, the list is complete and empty.
    if (level_ == Level::Search && text.empty()) total = 0;  // nothing typed: no results
}

LibraryBrowser::Level LibraryBrowser::level() const {
    std::lock_guard<std::mutex> hold(lock);
    return level_;
}

int LibraryBrowser::size() const {
    std::lock_guard<std::mutex> hold(lock);
    switch (level_) {
        case Level::Artists:
            // Row 0 is "Search", then the names, then "Unknown artist" if any track lacks one: 3
            // names plus unknown give 5 rows.
            return 1 + static_cast<int>(artists_.names.size()) + (artists_.unknown ? 1 : 0);
        case Level::Albums:
            return 2 + static_cast<int>(albums_.size());
        case Level::Tracks:
        case Level::Search:
            // For example, with the end unread, 1 head row and 40 tracks known, this gives 41 plus
            // a screen of rows; once the end is read it is 1 plus the total.
            return headRows() + (total >= 0 ? total : known + PlaylistView::kRows);
        case Level::Playlists:
            return static_cast<int>(playlists_.size());
    }
    return 0;
}

PlaylistView::Row LibraryBrowser::row(int index) const {
    std::lock_guard<std::mutex> hold(lock);
    // Negative indices give an empty row; index 0 is handled before each i - 1, so the unsigned
    // subtraction never wraps.
    if (index < 0) return {};
    const size_t i = static_cast<size_t>(index);
    switch (level_) {
        case Level::Artists:
            if (index == 0) return {kSearch, 0};
            if (i - 1 < artists_.names.size()) return {artists_.names[i - 1], 0};
            if (artists_.unknown && i - 1 == artists_.names.size()) return {kUnknownArtist, 0};
            return {};
        case Level::Albums:
            if (index == 0) return {kBack, 0};
            if (index == 1) return {kAllTracks, 0};
            if (i - 2 < albums_.size()) return {albumName(albums_[i - 2]), 0};
            return {};
        case Level::Tracks:
        case Level::Search: {
            if (index < headRows()) return {kBack, 0};
            // Rows not fetched yet, or dropped as far from the view, come back empty until fetch
            // reads them.
            const auto found = tracks_.find(index - headRows());
            if (found == tracks_.end()) return {};
            return {found->second.text, found->second.seconds};
        }
        case Level::Playlists:
            if (i < playlists_.size()) return {playlists_[i], 0};
            return {};
    }
    return {};
}

// Called with the lock held; search pages use the typed text, and track pages use the scope chosen
// at the albums level.
Found<std::vector<LibraryTrack>> LibraryBrowser::page(int start, int length) {
    if (level_ == Level::Search) return library.search(text, start, length);
    return library.tracks(scope, start, length);
}

int LibraryBrowser::fetch(int first, int count, bool ahead) {
    std::lock_guard<std::mutex> hold(lock);
    return fetchLocked(first, count, ahead);
}

int LibraryBrowser::fetchLocked(int first, int count, bool ahead) {
    if (level_ != Level::Tracks && level_ != Level::Search) return 0;
    // In track indices, without the head rows.
    const int from = std::max(first - headRows(), 0);
    int checkFrom = from, to = from + count;
    if (ahead) {
        checkFrom = std::max(from - kMargin / 2, 0);
        to += kMargin / 2;
    }
    // Once the total is known, indices past the end are not counted as missing, so a screen at the
    // end of the list sends no query.
    if (total >= 0) to = std::min(to, total);
    bool missing = false;
    for (int i = checkFrom; i < to && !missing; ++i) missing = tracks_.count(i) == 0;
    if (!missing) return 0;

    const int start = std::max(from - kMargin, 0);
    const int length = (from + count + kMargin) - start;
    Found<std::vector<LibraryTrack>> found = page(start, length);
    note(found.error);
    // A failed query still counts as sent; fixing the total at the rows read stops size from
    // offering rows past them.
    if (!found) {
        // Nothing more is asked for this list until it is opened again.
        if (total < 0) total = known;
        return 1;
    }
    const int got = static_cast<int>(found.value.size());
    for (int i = 0; i < got; ++i)
        tracks_[start + i] = std::move(found.value[static_cast<size_t>(i)]);
    known = std::max(known, start + got);
    // A short page marks the end: start 20, length 30 and 12 tracks got give a total of 32.
    if (got < length) total = start + got;
    // Rows far from the view are let go: a long list scrolled through stays small.
    tracks_.erase(tracks_.begin(), tracks_.lower_bound(from - kKept));
    tracks_.erase(tracks_.upper_bound(from + count + kKept), tracks_.end());
    return 1;
}

LibraryBrowser::Tap LibraryBrowser::tap(int index) {
    std::lock_guard<std::mutex> hold(lock);
    const size_t i = static_cast<size_t>(index);
    if (index < 0) return Tap::None;
    switch (level_) {
        case Level::Artists:
            if (index == 0) {
                // The "Search" row behaves like openSearch.
                level_ = Level::Search;
                text.clear();
                startTracks();
                return Tap::Opened;
            }
            if (i - 1 < artists_.names.size())
                artist = artists_.names[i - 1];
            else if (artists_.unknown && i - 1 == artists_.names.size())
                artist.reset();
            else
                return Tap::None;
            level_ = Level::Albums;
            readAlbums();
            return Tap::Opened;
        case Level::Albums:
            if (index == 0) {
                level_ = Level::Artists;
                readArtists();
                return Tap::Opened;
            }
            if (index == 1)
                scope = Scope::everything(artist);
            else if (i - 2 < albums_.size())
                scope = Scope::ofAlbum(artist, albums_[i - 2]);
            else
                return Tap::None;
            level_ = Level::Tracks;
            startTracks();
            return Tap::Opened;
        case Level::Tracks:
            if (index == 0) {
                level_ = Level::Albums;
                readAlbums();
                return Tap::Opened;
            }
            // Track rows after "‹ Back" are handled like search results, shifted by the head row.
            [[fallthrough]];
        case Level::Search: {
            const auto found = tracks_.find(index - headRows());
            if (found == tracks_.end()) return Tap::None;
            note(library.queue(Queueing::PlayNow, Target::track(found->second.id)));
            // note has just replaced error_ with the queue request's failure, so an empty error
            // means the track was queued to play.
            return error_.empty() ? Tap::Played : Tap::Failed;
        }
        case Level::Playlists:
            if (i >= playlists_.size()) return Tap::None;
            note(library.loadPlaylist(playlists_[i]));
            return error_.empty() ? Tap::Loaded : Tap::Failed;
    }
    return Tap::None;
}

std::optional<Target> LibraryBrowser::targetOf(int index) const {
    std::lock_guard<std::mutex> hold(lock);
    return targetLocked(index);
}

std::optional<Target> LibraryBrowser::targetLocked(int index) const {
    if (index < 0) return std::nullopt;
    const size_t i = static_cast<size_t>(index);
    switch (level_) {
        case Level::Artists:
            // The "Search" row stands for nothing that could be queued.
            if (index == 0) return std::nullopt;
            if (i - 1 < artists_.names.size())
                return Target::of(Scope::everything(artists_.names[i - 1]));
            if (artists_.unknown && i - 1 == artists_.names.size())
                return Target::of(Scope::everything(std::nullopt));
            return std::nullopt;
        case Level::Albums:
            if (index == 0) return std::nullopt;
            if (index == 1) return Target::of(Scope::everything(artist));
            if (i - 2 < albums_.size()) return Target::of(Scope::ofAlbum(artist, albums_[i - 2]));
            return std::nullopt;
        case Level::Tracks:
        case Level::Search: {
            if (index < headRows()) return std::nullopt;
            const auto found = tracks_.find(index - headRows());
            if (found == tracks_.end()) return std::nullopt;
            return Target::track(found->second.id);
        }
        case Level::Playlists:
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> LibraryBrowser::playlistAt(int index) const {
    std::lock_guard<std::mutex> hold(lock);
    if (level_ != Level::Playlists || index < 0 || static_cast<size_t>(index) >= playlists_.size())
        return std::nullopt;
    return playlists_[static_cast<size_t>(index)];
}

// Each character starts the results again and reads the first screen at once, from row 0, since
// search has no head row.
void LibraryBrowser::type(char c) {
    std::lock_guard<std::mutex> hold(lock);
    if (level_ != Level::Search) return;
    text += c;
    startTracks();
    fetchLocked(0, PlaylistView::kRows);
}

void LibraryBrowser::erase() {
    std::lock_guard<std::mutex> hold(lock);
    if (level_ != Level::Search || text.empty()) return;
    // One character, however many bytes its UTF-8 takes.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
        text.pop_back();
    // This removes the lead byte, or a plain ASCII character that has no continuation bytes.
    if (!text.empty()) text.pop_back();
    startTracks();
    fetchLocked(0, PlaylistView::kRows);
}

std::string LibraryBrowser::searchText() const {
    std::lock_guard<std::mutex> hold(lock);
    return text;
}

std::string LibraryBrowser::error() const {
    std::lock_guard<std::mutex> hold(lock);
    return error_;
}
