// The lower panel's tabs, lists and menus; see lowerpanel.h.
#include "app/lowerpanel.h"

#include <utility>

#include "skin/keyboard.h"

namespace {

const char kPlayNow[] = "Play now";
const char kPlayNext[] = "Play next";
const char kAddToEnd[] = "Add to end";
const char kRemove[] = "Remove";
const char kMoveUp[] = "Move up";
const char kMoveDown[] = "Move down";
const char kLoad[] = "Load";
const char kClearPlaylist[] = "Clear playlist";

// The bar spans from the panel's top down to the view's bar height (kBarBottom - kTop), with the
// top row inside and the bottom row outside; y is cast to int so that it compares with the signed
// layout values.
bool inBar(const LayoutRect& panel, unsigned int y) {
    const int top = panel.y, bottom = panel.y + (PlaylistView::kBarBottom - PlaylistView::kTop);
    return static_cast<int>(y) >= top && static_cast<int>(y) < bottom;
}

// The tab under x in the bar: 0 left, 1 right.
int tabAt(const LayoutRect& panel, unsigned int x) {
    // The panel splits at its middle. For example, with x 0 and width 240, a press at x 119 gives
    // 0 (the left tab) and a press at 120 gives 1 (the right tab).
    return static_cast<int>(x) < panel.x + panel.width / 2 ? 0 : 1;
}

// The keyboard's key under a touch in `panel` (the keys sit as in a phone panel).
char keyAt(const LayoutRect& panel, unsigned int x, unsigned int y) {
    // The touch is shifted to the panel's left edge and to the view's kTop, so keyboard::keyAt
    // sees the offsets of the phone layout. Callers treat a zero result as no key.
    return keyboard::keyAt(static_cast<int>(x) - panel.x,
                           static_cast<int>(y) - panel.y + PlaylistView::kTop);
}

}  // namespace

// browser and lists are both built over the same library; lists serves as the list of the daemon's
// playlists under the playlist tab.
LowerPanel::LowerPanel(PlaylistView& view, Library& library, PlaylistRows playlist,
                       std::function<void()> armHold)
    : view(view),
      lib(library),
      browser(library),
      lists(library),
      playlist(std::move(playlist)),
      armHold(std::move(armHold)) {}

LowerPanel::Tab LowerPanel::tab() const {
    std::lock_guard<std::mutex> hold(lock);
    return tab_;
}

bool LowerPanel::menuOpen() const {
    std::lock_guard<std::mutex> hold(lock);
    return menu.has_value();
}

std::vector<std::string> LowerPanel::menuChoices() const {
    std::lock_guard<std::mutex> hold(lock);
    return menu ? menu->choices : std::vector<std::string>{};
}

bool LowerPanel::showsPlaylists() const {
    std::lock_guard<std::mutex> hold(lock);
    return tab_ == Tab::Playlist && playlistsShown;
}

bool LowerPanel::searching() const {
    // Takes no lock of its own, because every caller here already holds `lock`, and std::mutex
    // cannot be locked twice.
    return tab_ == Tab::Library && browser.level() == LibraryBrowser::Level::Search;
}

bool LowerPanel::takes(unsigned int x, unsigned int y) const { return view.takes(x, y); }

void LowerPanel::press(unsigned int x, unsigned int y, time_t now) {
    {
        std::lock_guard<std::mutex> hold(lock);
        holdTaken = false;
        pressX = x;
        const LayoutRect panel = view.panelArea();
        if (inBar(panel, y)) {
            pressed = Press::Bar;
        } else if (searching() && !menu && keyAt(panel, x, y)) {
            pressed = Press::Key;
        } else {
            pressed = Press::List;
            view.press(x, y, now);
        }
    }
    // Runs after the lock is released and for every kind of press, so the hold timer can later
    // call held(), which takes the lock itself.
    if (armHold) armHold();
}

void LowerPanel::move(unsigned int x, unsigned int y, time_t now) {
    std::lock_guard<std::mutex> hold(lock);
    if (pressed == Press::List) view.move(x, y, now);
}

TouchAction LowerPanel::release(unsigned int x, unsigned int y, time_t now) {
    std::unique_lock<std::mutex> hold(lock);
    // pressed is reset here, so a stray second release finds None and returns nothing.
    const Press was = std::exchange(pressed, Press::None);
    if (holdTaken) {
        // The long press has done its part; lifting the finger does nothing more.
        if (was == Press::List) view.release(x, y, now);
        return {};
    }
    switch (was) {
        case Press::None:
            return {};
        case Press::Bar: {
            closeMenuLocked();
            // The tab is judged by pressX, where the finger came down, not by where it was lifted.
            const Tab chosen = tabAt(view.panelArea(), pressX) == 0 ? Tab::Playlist : Tab::Library;
            // In search the bar shows the text: a tap there leaves the search.
            if (searching() || (chosen == tab_ && chosen == Tab::Library)) {
                browser.open();
                note(browser.error());
                view.setTop(0);
            }
            // A tap on PLAYLIST while the playlists are shown goes back to the playlist at the
            // scroll it had kept.
            if (chosen == Tab::Playlist && playlistsShown) {
                playlistsShown = false;
                prepareTop = playlistTop;
            }
            // show() does nothing when the chosen tab is already the current one, so only the
            // resets above apply in that case.
            show(chosen);
            return {};
        }
        case Press::Key: {
            const char c = keyAt(view.panelArea(), x, y);
            // The lock is dropped before typed(), which takes it again; holding it would deadlock
            // on the non-recursive mutex.
            hold.unlock();
            if (c) typed(c);
            return {};
        }
        case Press::List:
            break;
    }
    // The lift point is fed as a move first, so the view judges the drag and the tap with the
    // final position.
    view.move(x, y, now);
    const bool dragged = view.dragged();
    const TouchAction tapped = view.release(x, y, now);
    if (tapped.kind != TouchAction::PlayEntry) {
        // A tap off the menu's rows closes it; a drag leaves it open.
        if (!dragged) closeMenuLocked();
        return {};
    }
    const int row = static_cast<int>(tapped.value);
    // With a menu open, the row the view reports is an index into the menu's choices.
    if (menu) return chooseLocked(row);
    // A tap on the playlist itself is handed back to the caller, which plays that position.
    if (tab_ == Tab::Playlist && !playlistsShown) return tapped;

    LibraryBrowser& list = shownBrowser();
    const LibraryBrowser::Tap result = list.tap(row);
    note(list.error());
    if (result == LibraryBrowser::Tap::Opened) view.setTop(0);
    if (result == LibraryBrowser::Tap::Loaded) {
        // The loaded playlist shows from its start.
        playlistsShown = false;
        playlistTop = 0;
        prepareTop = 0;
    }
    return {};
}

bool LowerPanel::held() {
    std::lock_guard<std::mutex> hold(lock);
    // Only a hold on the left (PLAYLIST) tab counts here, and only once per press, since holdTaken
    // blocks a repeat.
    if (pressed == Press::Bar && tabAt(view.panelArea(), pressX) == 0 && !holdTaken) {
        holdTaken = true;
        closeMenuLocked();
        // The playlist's scroll is saved before the playlists replace it, so going back can
        // restore it.
        if (tab_ == Tab::Playlist && !playlistsShown) playlistTop = view.top();
        tab_ = Tab::Playlist;
        playlistsShown = true;
        listsOpened = true;
        lists.openPlaylists();
        note(lists.error());
        view.setTop(0);
        return true;
    }
    // Holds on the list open a menu only when none is open and this press has not already been
    // used as a long press.
    if (pressed != Press::List || holdTaken || menu) return false;
    const int row = view.heldEntry();
    if (row < 0) return false;
    holdTaken = true;
    // The touch is cancelled so that the coming release is not also taken as a tap on the row.
    view.cancelTouch();
    openMenuLocked(row);
    // openMenuLocked may decline, for a playlists row with no name or a library row with no
    // target; then the hold reports false.
    return menu.has_value();
}

void LowerPanel::openMenuLocked(int row) {
    Menu m;
    m.row = row;
    if (tab_ == Tab::Playlist && !playlistsShown) {
        m.of = Menu::PlaylistRow;
        m.choices = {kPlayNow, kRemove, kMoveUp, kMoveDown};
    } else if (tab_ == Tab::Playlist) {
        std::optional<std::string> name = lists.playlistAt(row);
        if (!name) return;
        m.of = Menu::PlaylistsRow;
        m.playlist = *name;
        m.choices = {kLoad, kClearPlaylist};
    } else {
        m.target = browser.targetOf(row);
        if (!m.target) return;  // "Search" and "‹ Back" have no menu
        m.of = Menu::LibraryRow;
        m.choices = {kPlayNow, kPlayNext, kAddToEnd};
    }
    // savedTop keeps the list's scroll for closeMenuLocked; the menu itself shows from its first
    // choice.
    m.savedTop = view.top();
    menu = std::move(m);
    view.setTop(0);
}

void LowerPanel::closeMenuLocked() {
    if (!menu) return;
    const int top = menu->savedTop;
    menu.reset();
    // The list's own count comes back with prepare(); scroll to where it was then.
    prepareTop = top;
}

TouchAction LowerPanel::chooseLocked(int choice) {
    // The menu is copied because closeMenuLocked resets it on the next line.
    const Menu m = *menu;
    closeMenuLocked();
    // A tap below the last choice only closes the menu.
    if (choice < 0 || choice >= static_cast<int>(m.choices.size())) return {};
    const std::string& what = m.choices[static_cast<size_t>(choice)];
    switch (m.of) {
        case Menu::LibraryRow: {
            // Any choice other than the first two queues the target at the end.
            const Queueing how = what == kPlayNow    ? Queueing::PlayNow
                                 : what == kPlayNext ? Queueing::PlayNext
                                                     : Queueing::AddToEnd;
            note(lib.queue(how, *m.target));
            return {};
        }
        case Menu::PlaylistRow: {
            // Returned as a PlayEntry, so the caller plays m.row just as on a plain tap.
            if (what == kPlayNow) return {TouchAction::PlayEntry, m.row};
            if (what == kRemove) note(lib.removeEntry(m.row));
            // Only within the playlist: the daemon takes other positions in ways of its own.
            const int size = playlist.size ? playlist.size() : 0;
            if (what == kMoveUp && m.row > 0) note(lib.moveEntry(m.row, m.row - 1));
            if (what == kMoveDown && m.row + 1 < size) note(lib.moveEntry(m.row, m.row + 1));
            return {};
        }
        case Menu::PlaylistsRow:
            if (what == kLoad) {
                note(lib.loadPlaylist(m.playlist));
                // note() has just cleared error_ when the load succeeded; only then does the panel
                // switch back to the playlist, scrolled to its start.
                if (error_.empty()) {
                    playlistsShown = false;
                    playlistTop = 0;
                    prepareTop = 0;
                }
            } else {
                note(lib.clearPlaylist(m.playlist));
            }
            return {};
    }
    return {};
}

bool LowerPanel::key() {
    std::lock_guard<std::mutex> hold(lock);
    if (!menu) return false;
    closeMenuLocked();
    return true;
}

bool LowerPanel::typed(char c) {
    std::lock_guard<std::mutex> hold(lock);
    // Outside a search, or with a menu open, the character is refused and returns false.
    if (menu || !searching()) return false;
    if (c == keyboard::kDelete)
        browser.erase();
    else
        browser.type(c);
    note(browser.error());
    view.setTop(0);
    return true;
}

void LowerPanel::show(Tab chosen) {
    if (chosen == tab_) return;
    // The playlist's scroll is remembered when another list replaces it, and restored through
    // prepareTop on return.
    if (tab_ == Tab::Playlist && !playlistsShown) playlistTop = view.top();
    tab_ = chosen;
    if (chosen == Tab::Library && !libraryOpened) {
        // Read when first wanted, not at start.
        libraryOpened = true;
        browser.open();
        note(browser.error());
    }
    // Coming back to the playlist restores its saved scroll; the library always shows from its
    // top.
    prepareTop = chosen == Tab::Playlist ? playlistTop : 0;
}

void LowerPanel::prepare(time_t now) {
    std::lock_guard<std::mutex> hold(lock);
    const bool search = searching();
    PlaylistView::Bar bar;
    if (search && !menu) {
        // The search bar shows the typed text with a trailing underscore, and chosen -1 marks
        // neither tab.
        bar.left = browser.searchText() + "_";
        bar.chosen = -1;
    } else {
        bar.left = kPlaylistTab;
        bar.right = kLibraryTab;
        bar.chosen = tab_ == Tab::Playlist ? 0 : 1;
    }
    view.setBar(bar);
    const bool numbered = tab_ == Tab::Playlist && !playlistsShown && !menu;
    view.setLayout(search ? keyboard::kResultRows : 0, search, numbered);
    int count = 0, current = -1;
    if (menu) {
        count = static_cast<int>(menu->choices.size());
    } else if (tab_ == Tab::Playlist && !playlistsShown) {
        count = playlist.size ? playlist.size() : 0;
        current = playlist.current ? playlist.current() : -1;
    } else {
        count = shownBrowser().size();
    }
    view.setEntries(count, current, now);
    // The scroll is applied only after setEntries has given the new count, then cleared. For
    // example, closing a menu opened at scroll 12 sets prepareTop to 12, and the next prepare()
    // lists the rows, scrolls to 12 and resets it to -1.
    if (prepareTop >= 0) {
        view.setTop(prepareTop);
        prepareTop = -1;
    }
}

int LowerPanel::fetch(bool ahead) {
    std::lock_guard<std::mutex> hold(lock);
    // A menu and the playlist take no library queries, so the result is 0.
    if (menu || (tab_ == Tab::Playlist && !playlistsShown)) return 0;
    // During a search, only the kResultRows rows above the keyboard are fetched.
    const int shown = searching() ? keyboard::kResultRows : view.rows();
    return shownBrowser().fetch(view.top(), shown, ahead);
}

PlaylistView::RowSource LowerPanel::rows() {
    std::lock_guard<std::mutex> hold(lock);
    if (menu) {
        // The choices are copied so the returned source stays valid after the lock is released and
        // the menu changes.
        std::vector<std::string> choices = menu->choices;
        return [choices](int i) {
            if (i < 0 || i >= static_cast<int>(choices.size())) return PlaylistView::Row();
            return PlaylistView::Row{choices[static_cast<size_t>(i)], 0};
        };
    }
    if (tab_ == Tab::Playlist && !playlistsShown)
        return playlist.row ? playlist.row : [](int) { return PlaylistView::Row(); };
    // The source keeps a pointer to a member browser, so it is usable only while the panel lives;
    // it is picked by the tab at this moment.
    LibraryBrowser* list = &shownBrowser();
    return [list](int i) { return list->row(i); };
}

void LowerPanel::libraryChanged() {
    std::lock_guard<std::mutex> hold(lock);
    // Only lists that have been read are read again; the playlists are reloaded only while they
    // are shown.
    if (libraryOpened) browser.reload();
    if (playlistsShown) lists.reload();
}

bool LowerPanel::followsLibrary() const {
    std::lock_guard<std::mutex> hold(lock);
    return libraryOpened || listsOpened;
}

// The caller holds the lock. Each request overwrites the last result, so a success leaves error_
// empty.
void LowerPanel::note(const std::string& failure) { error_ = failure; }

std::string LowerPanel::error() const {
    std::lock_guard<std::mutex> hold(lock);
    return error_;
}
