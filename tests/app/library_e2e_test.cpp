// The lower panel's library end to end: the program against the stand-in,
// driven over its event socket. Browsing artist -> album -> a tap plays the
// track now, search typed on the keyboard and on screen, the long-press
// menu's queueing, and switching playlists; each checked on the stand-in's
// playlist and, where it matters, on the screen.
#include <gtest/gtest.h>
#include <poll.h>
#include <xmmsclient/xmmsclient.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/log.h"
#include "display/canvas.h"
#include "display/graphics.h"
#include "display/output.h"
#include "skin/playlistview.h"
#include "skin/skinmanager.h"
#include "tests/app/brelkorun.h"
#include "tests/support/standin.h"

namespace {

using Lines = std::vector<std::string>;
using Ids = std::vector<unsigned>;

const char kLibrary[] =
    "[1]\nurl = file:///m/a/2.mp3\nartist = \"Alpha Band\"\nalbum = \"First Light\"\ntracknr = 2\n"
    "title = \"Noon\"\nduration = 2500\n"
    "[2]\nurl = file:///m/a/1.mp3\nartist = \"Alpha Band\"\nalbum = \"First Light\"\ntracknr = 1\n"
    "title = \"Dawn\"\nduration = 2000\n"
    "[3]\nurl = file:///m/b/1.mp3\nartist = \"beta quartet\"\nalbum = \"Blue Days\"\ntracknr = 1\n"
    "title = \"Monday\"\nduration = 2000\n"
    "[4]\nurl = file:///m/a/3.mp3\nartist = \"Alpha Band\"\nalbum = \"Second Wind\"\ntracknr = 1\n"
    "title = \"Breath\"\nduration = 2500\n"
    "[playlists]\nDefault = 3\nParty = 4,1\n";

constexpr int kBarY = PlaylistView::kTop + 8;
constexpr int kLibraryTabX = 200, kPlaylistTabX = 40;
int rowY(int row) { return PlaylistView::kFirstRowTop + PlaylistView::kRowHeight * row + 6; }

class LibraryRun {
public:
    LibraryRun() : daemon(kLibrary), app(Lines{"XMMS_PATH=" + daemon.path()}) {
        other = xmmsc_init("other");
    }
    ~LibraryRun() { xmmsc_unref(other); }
    bool ready() {
        return daemon.ok() && app.waitUntilListening() &&
               xmmsc_connect(other, daemon.path().c_str()) == 1;
    }

    bool tap(int x, int y) {
        return app.send("mouse " + std::to_string(x) + " " + std::to_string(y) + " 1") == "ok" &&
               app.send("mouse " + std::to_string(x) + " " + std::to_string(y) + " 0") == "ok";
    }
    // A finger resting past the hold time before it lifts.
    bool hold(int x, int y) {
        const std::string at = std::to_string(x) + " " + std::to_string(y);
        if (app.send("mouse " + at + " 1") != "ok") return false;
        poll(nullptr, 0, 900);
        return app.send("mouse " + at + " 0") == "ok";
    }
    // Waits (generously) for a request beginning with `prefix` at or after `mark`.
    bool waitFor(const std::string& prefix, size_t mark) const {
        for (int waited = 0; waited < 10000; waited += 20) {
            const Lines log = daemon.log();
            for (size_t i = mark; i < log.size(); ++i)
                if (log[i].rfind(prefix, 0) == 0) return true;
            poll(nullptr, 0, 20);
        }
        return false;
    }
    // Taps, then waits for the request it ends with.
    bool tapUntil(int x, int y, const std::string& request) {
        const size_t mark = daemon.log().size();
        return tap(x, y) && waitFor(request, mark);
    }
    long sent(const std::string& prefix) const {
        const Lines log = daemon.log();
        return std::count_if(log.begin(), log.end(),
                             [&](const std::string& r) { return r.rfind(prefix, 0) == 0; });
    }

    // The entries of a playlist, as another client reads them.
    Ids entries(const char* playlist = "_active") {
        xmmsc_result_t* r = xmmsc_playlist_list_entries(other, playlist);
        xmmsc_result_wait(r);
        Ids ids;
        for (; xmmsc_result_list_valid(r); xmmsc_result_list_next(r)) {
            unsigned id = 0;
            if (xmmsc_result_get_uint(r, &id)) ids.push_back(id);
        }
        xmmsc_result_unref(r);
        return ids;
    }
    // Waits (generously) until the active playlist holds `want`.
    ::testing::AssertionResult holds(const Ids& want) {
        Ids got;
        for (int waited = 0; waited < 10000; waited += 50) {
            if ((got = entries()) == want) return ::testing::AssertionSuccess();
            poll(nullptr, 0, 50);
        }
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "the playlist holds";
        for (unsigned id : got) failure << " " << id;
        return failure;
    }
    unsigned currentId() {
        xmmsc_result_t* r = xmmsc_playback_current_id(other);
        xmmsc_result_wait(r);
        unsigned id = 0;
        xmmsc_result_get_uint(r, &id);
        xmmsc_result_unref(r);
        return id;
    }

    // The panel's area as the view draws it with the default skin: the bar
    // (chosen tab 0 or 1) and unnumbered `rows` with their `seconds` (none: 0).
    static std::string expected(int chosen, const Lines& rows,
                                const std::vector<unsigned>& seconds = {}) {
        Canvas canvas(nullptr);
        Graphics graphics(&canvas);
        SkinManager skin;
        LogCapture quiet;
        skin.load(SOURCE_DIR "/res/winamp", &graphics);
        PlaylistView view(&graphics, &canvas);
        view.openFont(PlaylistView::kDefaultFontPath);
        view.useSkin(skin.sheets());
        view.setBar({"PLAYLIST", "LIBRARY", chosen});
        view.setLayout(PlaylistView::kRows, false, false);
        view.setEntries(static_cast<int>(rows.size()), -1, 0);
        view.draw([&](int i) {
            const size_t n = static_cast<size_t>(i);
            return PlaylistView::Row{rows[n], n < seconds.size() ? seconds[n] : 0};
        });
        const auto* buffer = reinterpret_cast<const char*>(canvas.getBuffer());
        const size_t start = PlaylistView::kTop * Canvas::ROW_BYTES;
        return std::string(buffer + start, buffer + Canvas::BUFFER_SIZE);
    }
    ::testing::AssertionResult shows(const std::string& want) const {
        std::string got;
        for (int waited = 0; waited < 10000; waited += 20) {
            const std::string frame = app.frame();
            if (frame.size() == Canvas::BUFFER_SIZE &&
                (got = frame.substr(PlaylistView::kTop * Canvas::ROW_BYTES)) == want)
                return ::testing::AssertionSuccess();
            poll(nullptr, 0, 20);
        }
        return ::testing::AssertionFailure() << "the panel shows something else";
    }

    Standin daemon;
    BrelkoRun app;
    xmmsc_connection_t* other;
};

TEST(LibraryPanel, BrowseArtistThenAlbumAndATapPlaysTheTrackNow) {
    LibraryRun run;
    ASSERT_TRUE(run.ready());
    EXPECT_EQ(run.sent("query_infos"), 0) << "nothing of the library is read at start";
    // Playing the first entry: a track played now comes right after it.
    ASSERT_EQ(run.app.send("key 0x1005 press"), "ok");
    ASSERT_TRUE(run.tapUntil(kLibraryTabX, kBarY, "query_infos"));
    EXPECT_TRUE(run.shows(LibraryRun::expected(1, {"Search", "Alpha Band", "beta quartet"})));
    ASSERT_TRUE(run.tapUntil(50, rowY(1), "query_infos"));  // Alpha Band
    EXPECT_TRUE(run.shows(LibraryRun::expected(
        1, {"\xE2\x80\xB9 Back", "All tracks", "First Light", "Second Wind"})));
    const long queries = run.sent("query_infos");
    ASSERT_TRUE(run.tapUntil(50, rowY(2), "query_infos"));  // First Light
    EXPECT_TRUE(
        run.shows(LibraryRun::expected(1, {"\xE2\x80\xB9 Back", "Dawn", "Noon"}, {0, 2, 2})));
    EXPECT_EQ(run.sent("query_infos"), queries + 1) << "one query for the album's screen";
    ASSERT_TRUE(run.tapUntil(50, rowY(2), "playback_start"));  // Noon
    EXPECT_TRUE(run.holds({3, 1})) << "inserted after the current entry, the rest stays";
    for (int waited = 0; waited < 5000 && run.currentId() != 1; waited += 50) poll(nullptr, 0, 50);
    EXPECT_EQ(run.currentId(), 1u);
    EXPECT_EQ(run.app.send("quit"), "ok");
}

TEST(LibraryPanel, SearchByKeysAndOnScreenKeysThenMenusQueue) {
    LibraryRun run;
    ASSERT_TRUE(run.ready());
    ASSERT_TRUE(run.tapUntil(kLibraryTabX, kBarY, "query_infos"));
    ASSERT_TRUE(run.tap(50, rowY(0)));  // Search
    // The phone has no letter keys (the event socket's keys are its own):
    // typed here on the on-screen keyboard, 'w' and 'i' of its second row.
    const int keysTop = PlaylistView::kFirstRowTop + 7 * PlaylistView::kRowHeight;
    ASSERT_TRUE(run.tapUntil(24 + 5, keysTop + 23 + 5, "query_infos"));      // w
    ASSERT_TRUE(run.tapUntil(7 * 24 + 5, keysTop + 23 + 5, "query_infos"));  // i
    // "wi": only "Second Wind"'s track; row 0 is the first match. Add it to the end.
    ASSERT_TRUE(run.hold(50, rowY(0)));
    ASSERT_TRUE(run.tapUntil(50, rowY(2), "add_collection"));
    EXPECT_TRUE(run.holds({3, 4}));
    // Back to the top: the artist beta quartet's tracks, played next.
    ASSERT_TRUE(run.tap(120, kBarY));
    ASSERT_TRUE(run.hold(50, rowY(2)));
    ASSERT_TRUE(run.tapUntil(50, rowY(1), "insert_collection"));
    EXPECT_TRUE(run.holds({3, 3, 4}));
    EXPECT_EQ(run.app.send("quit"), "ok");
}

TEST(LibraryPanel, AHeldPlaylistTabListsPlaylistsAndATapLoadsOne) {
    LibraryRun run;
    ASSERT_TRUE(run.ready());
    const size_t mark = run.daemon.log().size();
    ASSERT_TRUE(run.hold(kPlaylistTabX, kBarY));
    ASSERT_TRUE(run.waitFor("coll_list Playlists", mark)) << "the playlists are listed";
    EXPECT_TRUE(run.shows(LibraryRun::expected(0, {"Default", "Party"})));
    ASSERT_TRUE(run.tapUntil(50, rowY(1), "load Party"));
    EXPECT_TRUE(run.holds({4, 1}));
    EXPECT_EQ(run.app.send("quit"), "ok");
}

}  // namespace
