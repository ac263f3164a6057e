// The library tab's levels, paging, search and menus (LibraryBrowser,
// LowerPanel) against a fake library, the keyboard's hit test, and the
// shapes of the collections the daemon is sent (libraryquery).
#include "player/library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/librarybrowser.h"
#include "app/lowerpanel.h"
#include "player/xmmsclient/collections.h"
#include "skin/keyboard.h"

namespace {

using Texts = std::vector<std::string>;

// One track of the fake library. A null artist or album means the track has no such field, as
// entry 7 shows.
struct Entry {
    int64_t id;
    const char* artist;  // null: none
    const char* album;
    const char* title;
};

// A small library: three artists (one in lower case), a compilation, an
// entry without artist or album.
const std::vector<Entry> kFixture = {
    {1, "Alpha Band", "First Light", "Dawn"},
    {2, "Alpha Band", "First Light", "Noon"},
    {3, "beta quartet", "Blue Days", "Monday"},
    {4, "Alpha Band", "Second Wind", "Breath"},
    {5, "Cafe Muller", "Summer Hits", "Sun"},
    {6, "Alpha Band", "Summer Hits", "Heat"},
    {7, nullptr, nullptr, "Lost"},
};

// Answers from kFixture (or `generated` tracks for paging) and records every call.
class FakeLibrary : public Library {
public:
    Texts calls;
    // When this is nonzero, the scope is ignored. The tracks are named T0, T1, … with ids counting
    // up from 100.
    int generated = 0;  // when set, every track list has this many tracks
    // Every method hands this text back as its error. A test sets it to make the browser take the
    // failing path, as the tap test does with the daemon's insert message.
    std::string failure;

    // Collects distinct artist names in fixture order and sets unknown when any entry has no
    // artist. The case-blind sort then places "beta quartet" between "Alpha Band" and "Cafe
    // Muller".
    Found<ArtistList> artists() override {
        calls.push_back("artists");
        ArtistList list;
        for (const Entry& e : kFixture) {
            if (!e.artist)
                list.unknown = true;
            else if (std::find(list.names.begin(), list.names.end(), e.artist) == list.names.end())
                list.names.push_back(e.artist);
        }
        libraryquery::sortNoCase(list.names);
        return {list, failure};
    }
    // An empty optional selects the entries without an artist and is logged as "?". Albums are
    // kept once each, in first-seen order. An entry without an album gives an album whose name is
    // never assigned.
    Found<std::vector<LibraryAlbum>> albums(const std::optional<std::string>& artist) override {
        calls.push_back("albums " + artist.value_or("?"));
        std::vector<LibraryAlbum> out;
        for (const Entry& e : kFixture)
            if (artist ? (e.artist && *artist == e.artist) : !e.artist) {
                LibraryAlbum a;
                if (e.album) a.name = e.album;
                // Only "Summer Hits" counts as a compilation, so it lists both Cafe Muller's and
                // Alpha Band's tracks.
                a.compilation = e.album && std::string(e.album) == "Summer Hits";
                if (std::none_of(out.begin(), out.end(),
                                 [&](const LibraryAlbum& o) { return o.name == a.name; }))
                    out.push_back(a);
            }
        return {out, failure};
    }
    // The log line puts "*" in the album's place for a whole-artist scope, then start+length, so
    // the paging tests can check every page was of one scope.
    Found<std::vector<LibraryTrack>> tracks(const Scope& scope, int start, int length) override {
        calls.push_back("tracks " + scope.artist.value_or("?") + "/" +
                        (scope.wholeArtist ? "*" : scope.album.value_or("?")) + " " +
                        std::to_string(start) + "+" + std::to_string(length));
        std::vector<LibraryTrack> all;
        if (generated) {
            for (int i = 0; i < generated; ++i)
                all.push_back({100 + i, "T" + std::to_string(i), 1});
        } else {
            for (const Entry& e : kFixture) {
                // A compilation scope lets every artist through. An empty artist matches only
                // entries whose artist is null.
                const bool artistFits =
                    scope.compilation ||
                    (scope.artist ? e.artist && *scope.artist == e.artist : !e.artist);
                // A whole-artist scope ignores the album. An empty album matches only album-less
                // entries, which is how the unknown artist's album reaches "Lost".
                const bool albumFits =
                    scope.wholeArtist ||
                    (scope.album ? e.album && *scope.album == e.album : !e.album);
                if (artistFits && albumFits) all.push_back({e.id, e.title, 0});
            }
        }
        return {slice(all, start, length), failure};
    }
    // Matches the text against the lower-cased "artist|title" without lowering the text itself, so
    // callers type lower case. Example: "al" hits the four Alpha Band tracks; "ay" hits only
    // "monday". The album is not searched here.
    Found<std::vector<LibraryTrack>> search(const std::string& text, int start,
                                            int length) override {
        calls.push_back("search " + text + " " + std::to_string(start) + "+" +
                        std::to_string(length));
        std::vector<LibraryTrack> all;
        for (const Entry& e : kFixture) {
            const std::string where = std::string(e.artist ? e.artist : "") + "|" + e.title;
            std::string lower = where;
            for (char& c : lower) c = static_cast<char>(std::tolower(c));
            if (lower.find(text) != std::string::npos) all.push_back({e.id, e.title, 0});
        }
        return {slice(all, start, length), failure};
    }
    std::string queue(Queueing how, const Target& what) override {
        const char* names[] = {"play now", "play next", "add to end"};
        calls.push_back(
            std::string(names[static_cast<int>(how)]) + " " +
            (what.id ? std::to_string(what.id)
                     : what.scope.artist.value_or("?") + "/" +
                           (what.scope.wholeArtist ? "*" : what.scope.album.value_or("?"))));
        return failure;
    }
    // Always the same two names, matching the end-to-end fixture's playlists.
    Found<std::vector<std::string>> playlists() override {
        calls.push_back("playlists");
        return {{"Default", "Party"}, failure};
    }
    std::string loadPlaylist(const std::string& name) override {
        calls.push_back("load " + name);
        return failure;
    }
    std::string clearPlaylist(const std::string& name) override {
        calls.push_back("clear " + name);
        return failure;
    }
    std::string removeEntry(int position) override {
        calls.push_back("remove " + std::to_string(position));
        return failure;
    }
    std::string moveEntry(int from, int to) override {
        calls.push_back("move " + std::to_string(from) + " " + std::to_string(to));
        return failure;
    }
    unsigned long libraryChanges() override { return 0; }

private:
    // Clamps the start to the list's size, and a length of 0 means to the end. Example: 1000
    // tracks, start 990, length 12 gives indexes 990 to 999, a short page of 10.
    static std::vector<LibraryTrack> slice(const std::vector<LibraryTrack>& all, int start,
                                           int length) {
        const int from = std::min(start, static_cast<int>(all.size()));
        const int to = length == 0 ? static_cast<int>(all.size())
                                   : std::min(start + length, static_cast<int>(all.size()));
        return std::vector<LibraryTrack>(all.begin() + from, all.begin() + to);
    }
};

// The texts of every row the browser currently holds, from 0 to size()-1.
Texts rowsOf(const LibraryBrowser& b) {
    Texts out;
    for (int i = 0; i < b.size(); ++i) out.push_back(b.row(i).text);
    return out;
}

// ---- Browsing -------------------------------------------------------------------

struct Walk {
    const char* name;
    std::vector<int> taps;  // rows tapped in turn from the top level
    Texts rows;             // then listed
};
// Lets gtest print a case by its name in failure messages.
void PrintTo(const Walk& w, std::ostream* os) { *os << w.name; }

class BrowserWalk : public testing::TestWithParam<Walk> {};

// Track levels are read through fetch, whose queries the paging test counts. So the first screen
// is fetched before the rows are compared.
TEST_P(BrowserWalk, ListsTheLevelReached) {
    FakeLibrary fake;
    LibraryBrowser browser(fake);
    browser.open();
    for (int row : GetParam().taps) browser.tap(row);
    browser.fetch(0, PlaylistView::kRows);
    EXPECT_EQ(rowsOf(browser), GetParam().rows);
}

// Taps are row indexes at each level. At the top, 0 is Search, 1 Alpha Band, 3 Cafe Muller and 4
// Unknown artist. In an artist, 0 is Back, 1 All tracks and 2 the first album. Thus {3, 2} opens
// the compilation Summer Hits, and {1, 2, 0, 0} goes into First Light and back out twice.
INSTANTIATE_TEST_SUITE_P(
    Levels, BrowserWalk,
    testing::Values(
        Walk{"TopSortsArtistsWithoutCaseAndPutsUnknownLast",
             {},
             {"Search", "Alpha Band", "beta quartet", "Cafe Muller", "Unknown artist"}},
        Walk{"ArtistListsBackAllTracksAndAlbums",
             {1},
             {LibraryBrowser::kBack, "All tracks", "First Light", "Second Wind", "Summer Hits"}},
        Walk{"AlbumListsBackAndItsTracks", {1, 2}, {LibraryBrowser::kBack, "Dawn", "Noon"}},
        Walk{"CompilationShowsEveryArtistsTracks", {3, 2}, {LibraryBrowser::kBack, "Sun", "Heat"}},
        Walk{"AllTracksOfAnArtist",
             {1, 1},
             {LibraryBrowser::kBack, "Dawn", "Noon", "Breath", "Heat"}},
        Walk{"UnknownArtistHasItsAlbumlessEntries", {4, 2}, {LibraryBrowser::kBack, "Lost"}},
        Walk{"BackFromTracksToAlbumsToArtists",
             {1, 2, 0, 0},
             {"Search", "Alpha Band", "beta quartet", "Cafe Muller", "Unknown artist"}}),
    [](const testing::TestParamInfo<Walk>& info) { return info.param.name; });

// Search and Back rows give no target, while an artist row targets the whole artist. In First
// Light the rows are Back, Dawn (id 1) and Noon (id 2), so tapping row 2 plays id 2 now. A
// nonempty failure turns the tap into Failed, and error() returns that text.
TEST(LibraryBrowser, TapOnATrackPlaysItNowAndRowsSayWhatTheyQueue) {
    FakeLibrary fake;
    LibraryBrowser browser(fake);
    browser.open();
    EXPECT_FALSE(browser.targetOf(0)) << "Search queues nothing";
    ASSERT_TRUE(browser.targetOf(1));
    EXPECT_TRUE(browser.targetOf(1)->scope.wholeArtist);
    browser.tap(1);  // Alpha Band
    EXPECT_FALSE(browser.targetOf(0)) << "Back queues nothing";
    EXPECT_EQ(browser.targetOf(2)->scope.album, std::optional<std::string>("First Light"));
    browser.tap(2);
    browser.fetch(0, PlaylistView::kRows);
    fake.calls.clear();
    EXPECT_EQ(browser.tap(2), LibraryBrowser::Tap::Played);
    EXPECT_EQ(fake.calls, Texts{"play now 2"});
    fake.failure = "Could not insert entry outside of playlist!";
    EXPECT_EQ(browser.tap(1), LibraryBrowser::Tap::Failed);
    EXPECT_EQ(browser.error(), fake.failure);
}

// fetch returns how many queries it made. Row 0 is Back, so track Tn sits at row n+1: row(601)
// would be T600, and row(600) is T599.
TEST(LibraryBrowser, PagesOneQueryPerScreenAndKeepsTheListSmall) {
    FakeLibrary fake;
    fake.generated = 1000;
    LibraryBrowser browser(fake);
    browser.open();
    browser.tap(1);
    browser.tap(1);  // All tracks
    fake.calls.clear();
    const int screen = PlaylistView::kRows;
    EXPECT_EQ(browser.fetch(0, screen), 1);
    EXPECT_EQ(browser.fetch(0, screen), 0) << "rows in hand are not asked again";
    EXPECT_EQ(browser.fetch(screen, screen), 0) << "the margin covers a scroll by a screen";
    EXPECT_EQ(browser.row(screen + 1).text, "T" + std::to_string(screen));
    // Each later screen costs at most one query, since every page covers more than the screen
    // asked for.
    for (int top = 2 * screen; top < 600; top += screen) EXPECT_LE(browser.fetch(top, screen), 1);
    EXPECT_EQ(browser.row(600).text, "T599");
    // Not read to its end: a screen more than known, to scroll on to.
    EXPECT_LT(browser.size(), 1001);
    // The page reaching past 1000 comes back short. That fixes the size at 1000 tracks plus Back
    // and drops rows near the top, such as row 1.
    browser.fetch(990, screen);
    EXPECT_EQ(browser.size(), 1001) << "a short page tells the end";
    EXPECT_EQ(browser.row(1).text, "") << "rows far from the view are let go";
    for (const std::string& call : fake.calls)
        EXPECT_EQ(call.rfind("tracks Alpha Band/* ", 0), 0u) << call;
}

// The third argument is the refresh thread's read-ahead. After it, moving the view down by a whole
// screen must need no query, checked over 20 steps.
TEST(LibraryBrowser, FetchingAheadLeavesTheNextScreenInHand) {
    FakeLibrary fake;
    fake.generated = 1000;
    LibraryBrowser browser(fake);
    browser.open();
    browser.tap(1);
    browser.tap(1);  // All tracks
    const int screen = PlaylistView::kRows;
    int top = 0;
    browser.fetch(top, screen);
    for (int step = 0; step < 20; ++step) {
        browser.fetch(top, screen, true);  // the refresh thread's tick
        top += screen;
        EXPECT_EQ(browser.fetch(top, screen), 0) << "a drag by a screen at " << top;
    }
}

// Tapping row 0 enters the search level with no rows until something is typed. Each type or erase
// queries once: a, l, erase, y make 4 calls, ending with "ay", which matches only Monday (id 3).
// Row 0 is then that match, so tapping it plays id 3.
TEST(LibraryBrowser, SearchAsksForEachKeystrokeAndTakesCharactersBack) {
    FakeLibrary fake;
    LibraryBrowser browser(fake);
    browser.open();
    EXPECT_EQ(browser.tap(0), LibraryBrowser::Tap::Opened);
    EXPECT_EQ(browser.level(), LibraryBrowser::Level::Search);
    EXPECT_EQ(browser.size(), 0) << "nothing typed, nothing listed";
    fake.calls.clear();
    browser.type('a');
    browser.type('l');
    EXPECT_EQ(browser.searchText(), "al");
    EXPECT_EQ(rowsOf(browser), (Texts{"Dawn", "Noon", "Breath", "Heat"}));
    browser.erase();
    browser.type('y');
    EXPECT_EQ(rowsOf(browser), (Texts{"Monday"}));
    EXPECT_EQ(fake.calls.size(), 4u) << "one query per keystroke";
    EXPECT_EQ(fake.calls.back().rfind("search ay 0+", 0), 0u) << fake.calls.back();
    fake.calls.clear();
    browser.tap(0);
    EXPECT_EQ(fake.calls, Texts{"play now 3"}) << "row 0 is the first match";
}

// ---- The panel: tabs, menus, playlists --------------------------------------------

class PanelTest : public testing::Test {
protected:
    // The view gets null pointers, so nothing is drawn. The callbacks give the playlist's size
    // from playlistSize, a constant 0, and rows named "entry i". prepare(0) runs once before any
    // touch.
    PanelTest()
        : view(nullptr, nullptr),
          panel(view, fake,
                {[this] { return playlistSize; }, [] { return 0; },
                 [](int i) {
                     return PlaylistView::Row{"entry " + std::to_string(i), 0};
                 }}) {
        panel.prepare(0);
    }

    // Returns the middle of a row: rows are 13 pixels apart, and the +6 lands inside one.
    static unsigned rowY(int row) { return PlaylistView::kFirstRowTop + 13 * row + 6; }
    // Calls prepare(0) after the press and after the release, as the constructor does before the
    // first touch, and returns the release's action.
    TouchAction tap(unsigned x, unsigned y) {
        panel.press(x, y, 0);
        panel.prepare(0);
        TouchAction a = panel.release(x, y, 0);
        panel.prepare(0);
        return a;
    }
    // Calls held() directly between press and release instead of waiting out the hold time, which
    // the end-to-end test does with a 900 ms pause.
    void hold(unsigned x, unsigned y) {
        panel.press(x, y, 0);
        panel.held();
        panel.release(x, y, 0);
        panel.prepare(0);
    }
    // On the tab bar, where x picks the control: 20 is the playlist tab, 200 and 230 the library
    // tab, and 120 a tap that returns the library to its artists.
    static constexpr unsigned kBarY = PlaylistView::kTop + 8;

    // Read through the size callback. With 5 entries, row 4 is the last, which the
    // LastEntryDoesNotMoveDown case relies on.
    int playlistSize = 5;
    FakeLibrary fake;
    PlaylistView view;
    LowerPanel panel;
};

// A playlist row tap answers with that entry's index. Showing the library twice, with the playlist
// tab between, reads the artists only once.
TEST_F(PanelTest, TabsSwitchAndTheLibraryIsReadOnlyWhenFirstShown) {
    EXPECT_EQ(panel.tab(), LowerPanel::Tab::Playlist);
    EXPECT_TRUE(fake.calls.empty()) << "nothing is read at start";
    EXPECT_EQ(tap(50, rowY(2)), (TouchAction{TouchAction::PlayEntry, 2}));
    tap(200, kBarY);
    EXPECT_EQ(panel.tab(), LowerPanel::Tab::Library);
    tap(20, kBarY);
    tap(230, kBarY);
    EXPECT_EQ(panel.tab(), LowerPanel::Tab::Library);
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "artists"), 1);
}

struct MenuCase {
    const char* name;
    bool library;  // on the library's top level, else on the playlist
    int heldRow;
    int chosenRow;
    Texts choices;
    Texts calls;  // after the choice
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class PanelMenu : public PanelTest, public testing::WithParamInterface<MenuCase> {};

// Holding a row opens the menu, whose choices then occupy the rows, so chosenRow indexes the
// choices. A row past the choices, such as 5, only closes the menu.
TEST_P(PanelMenu, LongPressOpensTheChoicesAndATapDoesOne) {
    const MenuCase& c = GetParam();
    if (c.library) tap(200, kBarY);
    hold(50, rowY(c.heldRow));
    EXPECT_TRUE(panel.menuOpen());
    EXPECT_EQ(panel.menuChoices(), c.choices);
    fake.calls.clear();
    const TouchAction action = tap(50, rowY(c.chosenRow));
    EXPECT_FALSE(panel.menuOpen());
    EXPECT_EQ(fake.calls, c.calls);
    // The playlist's "Play now" makes no library call. It answers as a tap on the held entry
    // would.
    const bool jump = !c.library && c.chosenRow == 0;
    const TouchAction expected =
        jump ? TouchAction{TouchAction::PlayEntry, c.heldRow} : TouchAction{};
    EXPECT_EQ(action, expected);
}

const Texts kLibraryChoices = {"Play now", "Play next", "Add to end"};
const Texts kPlaylistChoices = {"Play now", "Remove", "Move up", "Move down"};

INSTANTIATE_TEST_SUITE_P(
    Choices, PanelMenu,
    testing::Values(
        MenuCase{"ArtistPlayNext", true, 1, 1, kLibraryChoices, {"play next Alpha Band/*"}},
        MenuCase{"ArtistAddToEnd", true, 2, 2, kLibraryChoices, {"add to end beta quartet/*"}},
        MenuCase{"UnknownArtistPlayNow", true, 4, 0, kLibraryChoices, {"play now ?/*"}},
        MenuCase{"TapOnAnotherRowCloses", true, 1, 5, kLibraryChoices, {}},
        MenuCase{"PlaylistPlayNowIsAJump", false, 3, 0, kPlaylistChoices, {}},
        MenuCase{"PlaylistRemove", false, 3, 1, kPlaylistChoices, {"remove 3"}},
        MenuCase{"PlaylistMoveUp", false, 3, 2, kPlaylistChoices, {"move 3 2"}},
        MenuCase{"PlaylistMoveDown", false, 3, 3, kPlaylistChoices, {"move 3 4"}},
        MenuCase{"LastEntryDoesNotMoveDown", false, 4, 3, kPlaylistChoices, {}}),
    [](const testing::TestParamInfo<MenuCase>& info) { return info.param.name; });

// Moving 20 pixels between press and release cancels the hold, so held() returns false. The Search
// row then gets no menu even when held.
TEST_F(PanelTest, NoMenuAfterADragOrOnSearchOrBack) {
    tap(200, kBarY);
    panel.press(50, rowY(1), 0);
    panel.move(50, rowY(1) + 20, 0);
    EXPECT_FALSE(panel.held());
    panel.release(50, rowY(1) + 20, 0);
    hold(50, rowY(0));
    EXPECT_FALSE(panel.menuOpen()) << "Search has no menu";
}

// A key press is taken only to close an open menu. Otherwise key() returns false and the key goes
// to the player.
TEST_F(PanelTest, AKeyClosesTheMenuAndOnlyThat) {
    hold(50, rowY(1));
    ASSERT_TRUE(panel.menuOpen());
    EXPECT_TRUE(panel.key());
    EXPECT_FALSE(panel.menuOpen());
    EXPECT_FALSE(panel.key()) << "without a menu the key is the player's";
}

// The held playlist tab lists the fake's two playlists. The first tap on row 1 picks "Clear
// playlist" from the menu held open there. The second tap, with the menu closed, loads Party and
// returns the panel to the playlist.
TEST_F(PanelTest, HeldPlaylistTabListsPlaylistsToLoadOrClear) {
    hold(20, kBarY);
    EXPECT_TRUE(panel.showsPlaylists());
    EXPECT_EQ(fake.calls, Texts{"playlists"});
    hold(50, rowY(1));
    EXPECT_EQ(panel.menuChoices(), (Texts{"Load", "Clear playlist"}));
    tap(50, rowY(1));
    EXPECT_EQ(fake.calls.back(), "clear Party");
    tap(50, rowY(1));
    EXPECT_EQ(fake.calls.back(), "load Party");
    EXPECT_FALSE(panel.showsPlaylists()) << "the loaded playlist shows";
}

// typed() is refused outside the search level. The on-screen 'e' is found by scanning the
// keyboard's keys and tapping 3 pixels inside that key's corner.
TEST_F(PanelTest, SearchTakesTypedAndOnScreenKeys) {
    EXPECT_FALSE(panel.typed('a')) << "only the search takes characters";
    tap(200, kBarY);
    tap(50, rowY(0));  // Search
    ASSERT_EQ(panel.library().level(), LibraryBrowser::Level::Search);
    EXPECT_TRUE(panel.typed('h'));
    for (const keyboard::Key& k : keyboard::keys())
        if (k.c == 'e') tap(static_cast<unsigned>(k.x + 3), static_cast<unsigned>(k.y + 3));
    EXPECT_EQ(panel.library().searchText(), "he");
    EXPECT_EQ(fake.calls.back().rfind("search he ", 0), 0u);
    tap(120, kBarY);
    EXPECT_EQ(panel.library().level(), LibraryBrowser::Level::Artists) << "the bar leaves search";
}

// ---- The keyboard's hit test ------------------------------------------------------

TEST(Keyboard, KeysSitUnderTheResultRows) {
    struct Case {
        int x, y;
        char key;
    };
    const int top = keyboard::top();
    const Case cases[] = {
        {0, top, '1'},
        {239, top, '0'},
        {0, top + 23, 'q'},
        {25, top + 24, 'w'},
        {230, top + 2 * 23, keyboard::kDelete},
        {0, top + 3 * 23, 'z'},
        {200, top + 3 * 23 + 5, ' '},
        {100, top - 1, 0},
        {100, top + 4 * 23, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(keyboard::keyAt(c.x, c.y), c.key) << c.x << "," << c.y;
    // The keyboard starts right under the result rows and must end within the 320 rows of the 240
    // by 320 frame (230400 bytes at three a pixel).
    EXPECT_EQ(top, PlaylistView::kFirstRowTop + keyboard::kResultRows * PlaylistView::kRowHeight);
    EXPECT_LE(top + keyboard::kKeyRows * keyboard::kKeyHeight, 320);
}

// ---- The collections sent ------------------------------------------------------------

TEST(LibraryQuery, CollectionsAreShapedAsTheDaemonTakesThem) {
    using namespace xmmscoll;
    struct Shape {
        const char* name;
        Value built, expected;
    };
    // Expected shapes, built by hand. A compilation drops the artist filter. The unknown artist is
    // all media minus those having an artist. Search wraps the text in stars and turns its "*"
    // into "?", uniting artist, album and title matches.
    const Shape cases[] = {
        {"artists", libraryquery::artists(), order({"artist"}, allMedia())},
        {"albums", libraryquery::albums(std::string("Alpha Band")),
         order({"album"}, equals("artist", "Alpha Band", allMedia()))},
        {"album tracks", libraryquery::tracks(Scope::ofAlbum("Alpha Band", {"First Light", false})),
         order({"partofset", "tracknr"}, intersect({equals("artist", "Alpha Band", allMedia()),
                                                    equals("album", "First Light", allMedia())}))},
        {"compilation", libraryquery::tracks(Scope::ofAlbum("Alpha Band", {"Summer Hits", true})),
         order({"partofset", "tracknr"}, equals("album", "Summer Hits", allMedia()))},
        {"all tracks", libraryquery::tracks(Scope::everything("Alpha Band")),
         order({"album", "partofset", "tracknr"}, equals("artist", "Alpha Band", allMedia()))},
        {"unknown artist", libraryquery::tracks(Scope::everything(std::nullopt)),
         order({"album", "partofset", "tracknr"},
               intersect({allMedia(), complement(has("artist", allMedia()))}))},
        {"search", libraryquery::search("a*b"),
         order({"artist", "album", "partofset", "tracknr"},
               unite({match("artist", "*a?b*", allMedia()), match("album", "*a?b*", allMedia()),
                      match("title", "*a?b*", allMedia())}))},
        {"one track", libraryquery::target(Target::track(42)), idList({42})},
    };
    // Compared as described text, so a mismatch prints both shapes readably.
    for (const Shape& c : cases)
        EXPECT_EQ(xmmsipc::describe(c.built), xmmsipc::describe(c.expected)) << c.name;
}

TEST(LibraryQuery, TrackRowsNameTheTitleOrTheFile) {
    using xmmsipc::Value;
    auto dict = [](std::vector<xmmsipc::DictEntry> e) { return Value::dict(std::move(e)); };
    // Shows three fallbacks. A track without artist or title is named by its url's file name,
    // percent-decoded and with "+" read as a space. A duration in milliseconds becomes whole
    // seconds: 215000 gives 215. An entry with no id is dropped.
    const Value reply = Value::list({
        dict({{"id", Value::int64(1)},
              {"artist", Value::string("Band")},
              {"title", Value::string("One")},
              {"duration", Value::int64(215000)},
              {"url", Value::none()}}),
        dict({{"id", Value::int64(2)},
              {"artist", Value::none()},
              {"title", Value::none()},
              {"duration", Value::none()},
              {"url", Value::string("file:///music/Caf%c3%a9+Song.mp3")}}),
        dict({{"title", Value::string("no id: left out")}}),
    });
    std::vector<LibraryTrack> tracks;
    ASSERT_TRUE(libraryquery::readTracks(reply, true, tracks));
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].text, "Band - One");
    EXPECT_EQ(tracks[0].seconds, 215u);
    EXPECT_EQ(tracks[1].text, "Caf\xC3\xA9 Song.mp3");
    EXPECT_EQ(tracks[1].id, 2);
    // A reply that is not a list is refused with false.
    EXPECT_FALSE(libraryquery::readTracks(Value::string("x"), true, tracks));
}

}  // namespace
