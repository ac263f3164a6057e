// The playlist view with the real program against the stand-in: the rows on
// the screen (compared with the view drawn here from what the daemon holds),
// the PLEDIT.TXT colours, the current entry, a tap, a drag, another client's
// changes, the PL button and a skin without PLEDIT.TXT.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xmmsclient/xmmsclient.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "config/log.h"
#include "display/canvas.h"
#include "display/graphics.h"
#include "display/output.h"
#include "skin/playlistview.h"
#include "skin/skinmanager.h"
#include "tests/app/brelkorun.h"
#include "tests/support/standin.h"
#include "tools/xmms2d-standin/librarygen.h"

namespace {

using Lines = std::vector<std::string>;
using Rows = std::function<PlaylistView::Row(int)>;

// The third entry has no artist or title, so kThree expects it shown by its file name with the
// plus signs as spaces. Durations here are milliseconds.
const char kLibrary[] =
    "[1]\nurl = file:///music/Band/01+One.mp3\nartist = Band\ntitle = One\nduration = 215000\n"
    "[2]\nurl = file:///music/Band/02+Two.mp3\nartist = Band\ntitle = Two\nduration = 61000\n"
    "[3]\nurl = file:///music/Band/03+Third+Song.mp3\nduration = 3725000\n";
// The rows kLibrary should produce, by playlist position. Seconds are the library's milliseconds
// divided by 1000, e.g. 3725000 gives 3725.
const PlaylistView::Row kThree[] = {
    {"Band - One", 215}, {"Band - Two", 61}, {"03 Third Song", 3725}};

// The constants on the next line must stay equal to these hex strings, since pixels packed from
// one are compared with what the program draws from the other. SelectedBG is written but never
// asserted.
const char kPledit[] =
    "[Text]\nNormal = 20E040\nCurrent = F0F0F0\nNormalBG = 102030\nSelectedBG = 3050A0\n";
const unsigned int kNormal = 0x20E040, kCurrent = 0xF0F0F0, kNormalBG = 0x102030;

// A list row r covers screen lines kRowTop + r*kRowHeight up to, but not including, kRowTop +
// (r+1)*kRowHeight. rowColours and the tap positions below rely on this.
constexpr int kRowTop = PlaylistView::kFirstRowTop, kRowHeight = PlaylistView::kRowHeight;
// This is the byte offset of the view's top line in a full frame. Everything above it is cut off,
// so comparisons see only the view.
constexpr size_t kAreaStart = PlaylistView::kTop * Canvas::ROW_BYTES;

// The rows the stand-in's --generate makes.
PlaylistView::Row generated(int n) {
    // The text must match what the program shows for an entry without an artist. Integer division
    // drops the milliseconds, e.g. 120999 gives 120.
    const GeneratedTrack t = generatedTrack(n);
    return {(t.artist.empty() ? "Unknown Artist" : t.artist) + " - " + t.title,
            static_cast<unsigned int>(t.duration / 1000)};
}

// This gives the three bytes Canvas::pack writes for an 0xRRGGBB colour, so a colour can be
// compared byte for byte with a slice of a frame. The shifts pass 0x102030 in as 0x10, 0x20 and
// 0x30.
std::string packed(unsigned int rgb) {
    unsigned char p[3];
    Canvas::pack(p, static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                 static_cast<unsigned char>(rgb));
    return std::string(reinterpret_cast<char*>(p), 3);
}

// The stand-in, a skin directory (the default skin's sheets with `pledit` as
// its PLEDIT.TXT, none when null) and the program on them, refreshing.
class PlaylistRun {
public:
    // daemon is initialised first because skinDir is built from its directory. app is created
    // last, in the body, so the skin directory is complete before the program is started with it.
    PlaylistRun(const std::string& library, const Lines& options = {}, const char* pledit = kPledit)
        : daemon(library, options), skinDir(daemon.dir() + "/skin") {
        mkdir(skinDir.c_str(), 0755);
        // Every default skin file except PLEDIT.TXT is linked in. The test alone then decides
        // whether that file exists and which colours it holds.
        for (const auto& file : std::filesystem::directory_iterator(SOURCE_DIR "/res/winamp"))
            if (file.path().filename() != "PLEDIT.TXT")
                std::filesystem::create_symlink(file.path(),
                                                skinDir + "/" + file.path().filename().string());
        // With pledit null no PLEDIT.TXT is written; the fallback-colour test relies on that.
        if (pledit) std::ofstream(skinDir + "/PLEDIT.TXT") << pledit;
        app = std::make_unique<BrelkoRun>(
            Lines{"XMMS_PATH=" + daemon.path(), "BRELKO_SKIN=" + skinDir});
    }
    bool ready() { return daemon.ok() && app->waitUntilListening(); }

    // The view's area as the view draws it with this skin, `count` entries
    // from `rows`, `current` playing and scrolled down by `top` entries.
    std::string expected(const Rows& rows, int count, int current = -1, int top = 0) {
        // The reference is drawn off-screen by the view code itself, with the same skin directory,
        // instead of being built pixel by pixel in the test.
        Canvas canvas(nullptr);
        Graphics graphics(&canvas);
        SkinManager skin;
        // This keeps the skin loader's log lines out of the test output.
        LogCapture quiet;
        skin.load(skinDir.c_str(), &graphics);
        PlaylistView view(&graphics, &canvas);
        view.openFont(PlaylistView::kDefaultFontPath);
        view.useSkin(skin.sheets());
        // The title bar holds the panel's tabs, the playlist's chosen.
        view.setBar({"PLAYLIST", "LIBRARY", 0});
        view.setEntries(count, current, 0);
        // Scrolling goes through the same press, move and release path as a finger. Releasing
        // kRowHeight*top pixels above the press at y 300 scrolls down by top entries.
        view.press(100, 300, 0);
        view.move(100, 300 - kRowHeight * top, 0);
        view.release(100, 300 - kRowHeight * top, 0);
        view.draw(rows);
        const auto* buffer = reinterpret_cast<const char*>(canvas.getBuffer());
        // Only kAreaStart to the end of the buffer is kept, the same slice area() cuts from the
        // program's frame.
        return std::string(buffer + kAreaStart, buffer + Canvas::BUFFER_SIZE);
    }
    std::string area() const {
        const std::string frame = app->frame();
        // A frame of any other size becomes an empty string. That never equals an expected area,
        // so shows keeps waiting.
        return frame.size() == Canvas::BUFFER_SIZE ? frame.substr(kAreaStart) : "";
    }
    // Waits (generously) until the program shows `want` in the view's area.
    ::testing::AssertionResult shows(const std::string& want) const {
        std::string got;
        // It polls every 20 ms, 500 times, for about ten seconds.
        for (int waited = 0; waited < 10000; waited += 20) {
            if ((got = area()) == want) return ::testing::AssertionSuccess();
            poll(nullptr, 0, 20);
        }
        // On timeout it counts differing 3-byte pixels over the shorter of the two strings. When
        // no frame arrived at all, that count is 0.
        size_t differ = 0;
        for (size_t i = 0; i + 2 < want.size() && i + 2 < got.size(); i += 3)
            differ += want.compare(i, 3, got, i, 3) != 0;
        return ::testing::AssertionFailure() << differ << " pixels differ";
    }
    // The colours of a screen row of the list.
    std::set<std::string> rowColours(int row) const {
        const std::string shown = area();
        std::set<std::string> seen;
        if (shown.empty()) return seen;  // no frame yet
        // This scans columns kListLeft up to kListRight over the row's kRowHeight lines. y is
        // taken relative to kTop because the area starts there, and each pixel is 3 bytes.
        for (int y = kRowTop + kRowHeight * row; y < kRowTop + kRowHeight * (row + 1); ++y)
            for (int x = PlaylistView::kListLeft; x < PlaylistView::kListRight; ++x)
                seen.insert(shown.substr((y - PlaylistView::kTop) * Canvas::ROW_BYTES + 3 * x, 3));
        return seen;
    }
    bool rowColoured(int row, unsigned int background, unsigned int ink) const {
        for (int waited = 0; waited < 10000; waited += 20) {
            // The row matches only if exactly these two colours appear. A row with background
            // alone, such as one past the last entry, never matches.
            if (rowColours(row) == std::set<std::string>{packed(background), packed(ink)})
                return true;
            poll(nullptr, 0, 20);
        }
        return false;
    }
    long sent(const std::string& prefix) const {
        // Requests are counted by prefix. The trailing space in prefixes like "get_info " keeps
        // longer request names from matching.
        const Lines log = daemon.log();
        return std::count_if(log.begin(), log.end(),
                             [&](const std::string& r) { return r.rfind(prefix, 0) == 0; });
    }
    bool tap(int x, int y) {
        // A tap is a press (last field 1) then a release (0) at the same point. It fails if either
        // message is not answered "ok".
        return app->send("mouse " + std::to_string(x) + " " + std::to_string(y) + " 1") == "ok" &&
               app->send("mouse " + std::to_string(x) + " " + std::to_string(y) + " 0") == "ok";
    }

    // daemon is declared before skinDir and app because the constructor builds both from it.
    Standin daemon;
    std::string skinDir;
    std::unique_ptr<BrelkoRun> app;
};

TEST(PlaylistView, ShowsTheActivePlaylistInThePleditColours) {
    // The same checks run on three entries and on 10000. This shows that the requests made do not
    // grow with the playlist's size.
    const struct {
        const char* name;
        const char* library;
        Lines options;
        Rows rows;
        int count;
    } cases[] = {
        {"three entries", kLibrary, {}, [](int n) { return kThree[n]; }, 3},
        {"ten thousand entries", "", {"--generate", "10000"}, generated, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistRun run(c.library, c.options);
        ASSERT_TRUE(run.ready());
        EXPECT_TRUE(run.shows(run.expected(c.rows, c.count)));
        EXPECT_TRUE(run.rowColoured(0, kNormalBG, kNormal));
        // The list itself is read exactly once.
        EXPECT_EQ(run.sent("list_entries "), 1);
        // The rows in view and the margin in one request; the track's own fetch asks
        // for id 0.
        EXPECT_EQ(run.sent("query_infos "), 1);
        // Subtracting the id-0 requests leaves only per-entry fetches, and there must be none.
        EXPECT_EQ(run.sent("get_info ") - run.sent("get_info 0"), 0);
        EXPECT_EQ(run.app->send("quit"), "ok");
    }
}

TEST(PlaylistView, TheCurrentEntryFollowsPlayNextAndATap) {
    PlaylistRun run(kLibrary);
    ASSERT_TRUE(run.ready());
    ASSERT_TRUE(run.shows(run.expected([](int n) { return kThree[n]; }, 3)));
    // Each step acts, waits for its last request, then expects currentRow in the Current ink and
    // every other row in Normal. The tap's y is six pixels into row 2.
    const struct {
        const char* what;
        std::function<bool()> act;
        const char* request;  // the last request the action makes
        int currentRow;
    } steps[] = {
        {"play key", [&] { return run.app->send("key 0x1005 press") == "ok"; }, "playback_start",
         0},
        {"next key", [&] { return run.app->send("key 0x1014 press") == "ok"; }, "playback_tickle",
         1},
        {"tap on row 2", [&] { return run.tap(100, kRowTop + 2 * kRowHeight + 6); },
         "playback_start", 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // The log length is marked so waitForLine only considers requests made after this step.
        const size_t mark = run.daemon.log().size();
        ASSERT_TRUE(step.act());
        EXPECT_TRUE(run.daemon.waitForLine(step.request, mark));
        EXPECT_TRUE(run.rowColoured(step.currentRow, kNormalBG, kCurrent));
        for (int row = 0; row < 3; ++row) {
            if (row == step.currentRow) continue;
            EXPECT_TRUE(run.rowColoured(row, kNormalBG, kNormal)) << "row " << row;
        }
    }
    const Lines log = run.daemon.log();
    // A tap on a row must send set_next with its position, then tickle and start, adjacent and in
    // this order.
    const auto jump = std::find(log.begin(), log.end(), "set_next 2");
    ASSERT_NE(jump, log.end());
    EXPECT_EQ(Lines(jump, std::min(jump + 3, log.end())),
              (Lines{"set_next 2", "playback_tickle", "playback_start"}));
    // Changing the current entry never rereads the list.
    EXPECT_EQ(run.sent("list_entries "), 1);
}

TEST(PlaylistView, ADragScrollsTheListByTheFingersDistance) {
    PlaylistRun run("", {"--generate", "10000"});
    ASSERT_TRUE(run.ready());
    ASSERT_TRUE(run.shows(run.expected(generated, 10000)));
    const long fetched = run.sent("query_infos ");
    // The press, a midway point and the end point are all sent with the button down; the release
    // follows at the end point.
    const int down = 3 * kRowHeight + 5;  // three rows and a bit
    for (int y : {300, 300 - down / 2, 300 - down})
        EXPECT_EQ(run.app->send("mouse 120 " + std::to_string(y) + " 1"), "ok");
    EXPECT_EQ(run.app->send("mouse 120 " + std::to_string(300 - down) + " 0"), "ok");
    // The result is compared with the view scrolled by three whole entries.
    EXPECT_TRUE(run.shows(run.expected(generated, 10000, -1, 3)));
    // The scrolled list shows at once from the rows cached; the refresh
    // thread fetches the new margin in its next tick, done once a later tick
    // has begun.
    for (int tick = 0; tick < 2; ++tick)
        ASSERT_TRUE(run.daemon.waitForLine("playback_playtime", run.daemon.log().size()));
    EXPECT_EQ(run.sent("query_infos ") - fetched, 1);  // the new rows, in one request
    // A drag must not count as a tap, so no jump is requested.
    EXPECT_EQ(run.sent("set_next"), 0);                // a drag is no tap
}

TEST(PlaylistView, AnotherClientsChangesShowWithoutReadingTheListAgain) {
    PlaylistRun run(kLibrary);
    ASSERT_TRUE(run.ready());
    ASSERT_TRUE(run.shows(run.expected([](int n) { return kThree[n]; }, 3)));
    xmmsc_connection_t* other = xmmsc_init("other");
    ASSERT_EQ(xmmsc_connect(other, run.daemon.path().c_str()), 1);
    // This blocks until the daemon answers, expects no error and releases the result.
    auto wait = [](xmmsc_result_t* r) {
        xmmsc_result_wait(r);
        EXPECT_EQ(xmmsc_result_iserror(r), 0);
        xmmsc_result_unref(r);
    };
    wait(xmmsc_playlist_add_url(other, nullptr, "file:///music/Band/04-Four.mp3"));
    // The added URL has no metadata in the library, so its row is expected with its file name and
    // 0 seconds.
    const PlaylistView::Row four[] = {kThree[0], kThree[1], kThree[2], {"04-Four", 0}};
    EXPECT_TRUE(run.shows(run.expected([&](int n) { return four[n]; }, 4)));
    wait(xmmsc_playlist_remove_entry(other, nullptr, 0));
    // Removing position 0 shifts every row up, so screen row n shows four[n + 1].
    EXPECT_TRUE(run.shows(run.expected([&](int n) { return four[n + 1]; }, 3)));
    xmmsc_unref(other);
    // Both changes are followed without a second list_entries.
    EXPECT_EQ(run.sent("list_entries "), 1);
}

TEST(PlaylistView, ThePlButtonHidesAndShowsTheView) {
    PlaylistRun run(kLibrary);
    ASSERT_TRUE(run.ready());
    // The drawn list is kept to compare after the second tap.
    const std::string list = run.expected([](int n) { return kThree[n]; }, 3);
    ASSERT_TRUE(run.shows(list));
    // The tap at the PL button hides the view, after which the whole area is expected to be zero
    // bytes. A second tap brings the list back unchanged.
    ASSERT_TRUE(run.tap(215, 63));
    EXPECT_TRUE(run.shows(std::string(list.size(), '\0')));
    ASSERT_TRUE(run.tap(215, 63));
    EXPECT_TRUE(run.shows(list));
}

TEST(PlaylistView, ASkinWithoutPleditTxtGetsReadableColours) {
    PlaylistRun run(kLibrary, {}, nullptr);
    ASSERT_TRUE(run.ready());
    // Without PLEDIT.TXT the rows use the view's fallback colours.
    EXPECT_TRUE(run.rowColoured(0, PlaylistView::kFallbackNormalBG, PlaylistView::kFallbackNormal));
    // Row 3 lies past the three entries, so only the fallback background shows there.
    EXPECT_EQ(run.rowColours(3), std::set<std::string>{packed(PlaylistView::kFallbackNormalBG)});
}

}  // namespace
