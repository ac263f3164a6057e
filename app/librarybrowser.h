// What the library tab lists, level by level, from a Library (the daemon, or
// a test's fake): the artists (row 0 "Search", "Unknown artist" last), an
// artist's albums (row 0 "‹ Back", row 1 "All tracks"), a list of tracks (row
// 0 "‹ Back"), the search results for the text typed so far, and the
// daemon's playlists. Artists and albums are read whole when their level
// opens; track lists and search results are paged: only the rows on screen
// and a margin are asked for, in one query per screen.
//
//   LibraryBrowser browser(library);
//   browser.open();                                  // the artists
//   browser.fetch(view.top(), rowsShown);            // pages in view, if missing
//   view.draw([&](int i) { return browser.row(i); });
//   LibraryBrowser::Tap t = browser.tap(row);        // goes down, back, or plays
//   std::optional<Target> t = browser.targetOf(row); // what a menu would queue
//
// Threads: every operation takes the browser's lock, so the refresh thread
// may draw rows (and reload after a library change) while the event-loop
// thread hands it taps; requests to the library are made under that lock,
// and the library never calls back.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "player/library.h"
#include "skin/playlistview.h"

class LibraryBrowser {
public:
    enum class Level { Artists, Albums, Tracks, Search, Playlists };
    enum class Tap { None, Opened, Played, Loaded, Failed };

    // Rows asked for beyond each end of the rows in view, so that a scroll by
    // up to a screen finds its rows ready.
    static constexpr int kMargin = PlaylistView::kRows;
    // Track rows kept around the view; farther ones are dropped.
    static constexpr int kKept = 8 * PlaylistView::kRows;

    static constexpr const char* kSearch = "Search";
    static constexpr const char* kBack = "\xE2\x80\xB9 Back";  // "‹ Back"
    static constexpr const char* kAllTracks = "All tracks";
    static constexpr const char* kUnknownArtist = "Unknown artist";
    static constexpr const char* kUnknownAlbum = "Unknown album";

    explicit LibraryBrowser(Library& library) : library(library) {}
    LibraryBrowser(const LibraryBrowser&) = delete;
    LibraryBrowser& operator=(const LibraryBrowser&) = delete;

    // The top level, its artists read anew.
    void open();
    // The search level, with nothing typed yet.
    void openSearch();
    // The daemon's playlists.
    void openPlaylists();
    // The current level read anew (after the daemon reported changes); the
    // track lists drop their rows, fetched again as they are shown.
    void reload();

    Level level() const;
    // Rows of the level; for a track list not read to its end yet, the rows
    // known plus a screen, so that scrolling reaches the next page.
    int size() const;
    PlaylistView::Row row(int index) const;
    // Fetches the rows from `first - kMargin` to `first + count + kMargin`
    // with one query when any of `first .. first + count - 1` is missing
    // (with `ahead`, when any of the whole span is: the refresh thread's
    // fetch, so that a scroll by a screen finds its rows). Returns the number
    // of queries sent (0 or 1).
    int fetch(int first, int count, bool ahead = false);

    // A tap on a row: opens a level, goes back, plays a track now or loads a playlist.
    Tap tap(int index);
    // What the row stands for when queued: a track, an album, an artist or
    // all tracks; none for "Search", "‹ Back" and playlist rows.
    std::optional<Target> targetOf(int index) const;
    // The playlist a row of the playlists level names.
    std::optional<std::string> playlistAt(int index) const;

    // Search text: a character typed, or the last one taken back. The
    // results are asked for at once.
    void type(char c);
    void erase();
    std::string searchText() const;

    // The last failure the library reported; empty when the last request succeeded.
    std::string error() const;

private:
    // Rows before the first track of a track list: "‹ Back", or none in search.
    int headRows() const { return level_ == Level::Tracks ? 1 : 0; }
    void readArtists();
    void readAlbums();
    void startTracks();
    Found<std::vector<LibraryTrack>> page(int start, int length);
    int fetchLocked(int first, int count, bool ahead = false);
    std::optional<Target> targetLocked(int index) const;
    void note(const std::string& failure) { error_ = failure; }

    Library& library;
    mutable std::mutex lock;
    Level level_ = Level::Artists;
    std::string error_;

    ArtistList artists_;
    std::optional<std::string> artist;  // chosen at the top level (none: unknown)
    std::vector<LibraryAlbum> albums_;
    Scope scope;                          // of the track list shown
    std::map<int, LibraryTrack> tracks_;  // by index in the list
    int total = -1;                       // tracks in the list; -1 until its end was read
    int known = 0;                        // one past the highest index read
    std::string text;                     // typed for search
    std::vector<std::string> playlists_;
};
