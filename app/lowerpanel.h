// The lower panel below the main window, the same on every skin: the title
// bar's two tabs ("PLAYLIST" left, "LIBRARY" right), the list under the
// chosen one (the playlist, the library's levels, search results above the
// on-screen keyboard, the daemon's playlists), and the long-press menus over
// any of them. It turns the panel's touches and the keys typed into changes
// of what is listed and into the library's requests; the playlist view
// (PlaylistView) draws what it says.
//
//   LowerPanel panel(view, library, playlistRows, [&] { holdTimer.arm(kHoldMs); });
//   if (panel.takes(x, y)) panel.press(x, y, now);   ...move...
//   TouchAction a = panel.release(x, y, now);       // PlayEntry on a playlist row
//   panel.held();                                   // the hold timer ran out: a menu
//   ...before drawing (either thread):
//   panel.prepare(now);                             // the view's bar, layout and rows
//   panel.fetch();                                  // library pages in view, if missing
//   view.draw(panel.rows());
//
// Threads: touches and keys on the event-loop thread; prepare, fetch, rows
// and libraryChanged from either. Lock order: the panel's, then the view's,
// then the browser's; the rows source takes only the browser's and the
// playlist's own locks.
#pragma once

#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/librarybrowser.h"
#include "app/panelinput.h"
#include "player/library.h"
#include "skin/playlistview.h"
#include "skin/touchaction.h"

class LowerPanel : public PanelInput {
public:
    enum class Tab { Playlist, Library };

    // How long a finger rests on a row, without moving, to open its menu.
    static constexpr int kHoldMs = 600;
    static constexpr const char* kPlaylistTab = "PLAYLIST";
    static constexpr const char* kLibraryTab = "LIBRARY";

    // The playlist tab's rows, from the playlist model.
    struct PlaylistRows {
        std::function<int()> size;
        std::function<int()> current;
        PlaylistView::RowSource row;
    };

    // `armHold` starts the event loop's hold timer (empty: the caller calls held()).
    LowerPanel(PlaylistView& view, Library& library, PlaylistRows playlist,
               std::function<void()> armHold = {});
    LowerPanel(const LowerPanel&) = delete;
    LowerPanel& operator=(const LowerPanel&) = delete;

    Tab tab() const;
    bool menuOpen() const;
    // The menu's choices, in their rows; empty when closed.
    std::vector<std::string> menuChoices() const;
    LibraryBrowser& library() { return browser; }
    LibraryBrowser& playlists() { return lists; }
    bool showsPlaylists() const;

    // Touches in the panel (the view's area while shown).
    bool takes(unsigned int x, unsigned int y) const override;
    void press(unsigned int x, unsigned int y, time_t now) override;
    void move(unsigned int x, unsigned int y, time_t now) override;
    // PlayEntry for a tap on a playlist row (or its menu's "Play now"); the
    // library's taps are carried out here.
    TouchAction release(unsigned int x, unsigned int y, time_t now) override;
    // The finger has rested kHoldMs: true when that opened something (a
    // menu, or the playlists under a held "PLAYLIST" tab).
    bool held() override;
    // A key: closes an open menu (true: the key did that and nothing else).
    bool key() override;
    // A character typed (keyboard::kDelete takes one back): true when the
    // search took it.
    bool typed(char c) override;

    // Before drawing: gives the view the bar, layout and count of what is listed.
    void prepare(time_t now);
    // Fetches the library rows in view that are missing (with `ahead`, also
    // those half a screen beyond: the refresh thread's); the queries sent.
    int fetch(bool ahead = false);
    PlaylistView::RowSource rows();
    // The daemon reported changes of the library or of its playlists: what is
    // listed is read anew.
    void libraryChanged();

    // Whether the library or the playlists have been listed, so that the
    // daemon's changes to them matter (following them starts then, not before).
    bool followsLibrary() const;
    // The last failure of a library request; empty after a success.
    std::string error() const;

private:
    enum class Press { None, Bar, Key, List };
    struct Menu {
        enum Of { LibraryRow, PlaylistRow, PlaylistsRow } of = LibraryRow;
        std::vector<std::string> choices;
        int row = -1;
        std::optional<Target> target;
        std::string playlist;
        int savedTop = 0;
    };

    LibraryBrowser& shownBrowser() { return tab_ == Tab::Library ? browser : lists; }
    bool searching() const;
    void openMenuLocked(int row);
    TouchAction chooseLocked(int choice);
    void closeMenuLocked();
    void show(Tab tab);
    void note(const std::string& failure);

    PlaylistView& view;
    Library& lib;
    LibraryBrowser browser;
    LibraryBrowser lists;
    PlaylistRows playlist;
    std::function<void()> armHold;

    mutable std::mutex lock;
    Tab tab_ = Tab::Playlist;
    bool playlistsShown = false;  // under the playlist tab, the daemon's playlists
    bool libraryOpened = false;   // the artists were read once
    bool listsOpened = false;     // the playlists were read once
    std::optional<Menu> menu;
    Press pressed = Press::None;
    unsigned int pressX = 0;
    bool holdTaken = false;  // the press became a long press
    int playlistTop = 0;     // the playlist's scroll while another list shows
    int prepareTop = -1;     // where the next prepare() scrolls to, once the count is known
    std::string error_;
};
