// The playlist view's data against the daemon stand-in over a real socket:
// one read of the list, information only for the entries in view and the
// margin, nothing sent while nothing happens, and another client's changes
// followed without reading the list again.
#include "app/playlistmodel.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <xmmsclient/xmmsclient.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/log.h"
#include "player/xmms2control.h"
#include "tests/support/standin.h"
#include "tools/xmms2d-standin/librarygen.h"

namespace {

// The text of row n of the stand-in's --generate playlist.
std::string generated(int n) {
    const GeneratedTrack t = generatedTrack(n);
    return (t.artist.empty() ? "Unknown Artist" : t.artist) + " - " + t.title;
}

using Lines = std::vector<std::string>;

const char kLibrary[] =
    "[1]\nurl = file:///music/Band/01+One.mp3\nartist = Band\ntitle = One\nduration = 215000\n"
    "[2]\nurl = file:///music/Band/02+Two.mp3\nartist = Band\ntitle = Two\nduration = 61000\n"
    "[3]\nurl = file:///music/Band/03+Third+Song.mp3\n"
    "[4]\nurl = file:///music/Band/04+Four.mp3\ntitle = Four\n";

class PlaylistModelTest : public ::testing::Test {
protected:
    void start(const std::string& library, const Lines& options = {}) {
        daemon = std::make_unique<Standin>(library, options);
        ASSERT_TRUE(daemon->ok()) << daemon->error();
        setenv("XDG_CONFIG_HOME", daemon->dir().c_str(), 1);
        LogCapture quiet;  // the client configuration's lines
        std::string failure;
        DaemonLink link;
        link.path = daemon->path();
        link.reconnects = false;
        control = Xmms2Control::open(link, failure);
        ASSERT_TRUE(control) << failure;
        model = std::make_unique<PlaylistModel>(*control);
    }
    // The requests `op` sent. A waited query after it makes sure every
    // request before has been logged.
    Lines requestsOf(const std::function<void()>& op) {
        control->currentId();
        const size_t mark = daemon->log().size();
        op();
        control->currentId();
        Lines log = daemon->log();
        return Lines(log.begin() + static_cast<long>(mark), log.end() - 1);
    }
    static long count(const Lines& requests, const std::string& prefix) {
        return std::count_if(requests.begin(), requests.end(),
                             [&](const std::string& r) { return r.rfind(prefix, 0) == 0; });
    }
    // Each entry's text, in playlist order.
    Lines texts() const {
        Lines all;
        for (int i = 0; i < model->size(); ++i) all.push_back(model->row(i).text);
        return all;
    }

    std::unique_ptr<Standin> daemon;
    std::unique_ptr<Xmms2Control> control;
    std::unique_ptr<PlaylistModel> model;
};

TEST_F(PlaylistModelTest, ReadsTheListOnceAndOnlyTheRowsInView) {
    start("", {"--generate", "10000"});
    const int rows = PlaylistView::kRows, margin = PlaylistModel::kMargin;
    Lines sent = requestsOf([&] {
        model->follow();
        model->fetch(0, rows);
    });
    EXPECT_EQ(count(sent, "list_entries "), 1);
    // One request for the rows in view and the margin, none per row.
    EXPECT_EQ(count(sent, "query_infos "), 1);
    EXPECT_EQ(count(sent, "get_info "), 0);
    EXPECT_EQ(model->size(), 10000);
    EXPECT_EQ(model->current(), -1);
    EXPECT_EQ(model->row(0).text, generated(0));
    EXPECT_EQ(model->row(0).seconds, 120u);
    EXPECT_EQ(model->row(rows + margin - 1).text, generated(rows + margin - 1));
    EXPECT_EQ(model->row(rows + margin).text, "");  // not fetched

    const struct {
        const char* what;
        int first;
        long queries;  // one whenever a row is missing, whatever the number of rows
    } scrolls[] = {
        {"nothing changed", 0, 0},        {"one screen down", rows, 1},
        {"one row further", rows + 1, 1}, {"back to the top", 0, 0},  // all cached
        {"far into the list", 5000, 1},   {"the end", 10000 - rows, 1},
    };
    for (const auto& s : scrolls) {
        sent = requestsOf([&] {
            model->follow();
            model->fetch(s.first, rows);
        });
        EXPECT_EQ(count(sent, "query_infos "), s.queries) << s.what;
        EXPECT_EQ(sent.size(), static_cast<size_t>(s.queries)) << s.what;
    }
    EXPECT_EQ(model->row(9999).text, generated(9999));
}

// The event thread draws the rows cached while the refresh thread fetches
// more: every row it reads is either not fetched yet or the entry's own.
TEST_F(PlaylistModelTest, RowsCanBeReadWhileTheModelFetches) {
    start("", {"--generate", "10000"});
    model->follow();
    const int entries = 200;
    std::atomic<bool> done{false};
    Lines wrong;
    std::thread reader([&] {
        while (!done) {
            for (int position = 0; position < std::min(model->size(), entries); ++position) {
                const std::string text = model->row(position).text;
                const std::string own = generated(position);
                if (!text.empty() && text != own) wrong.push_back(text);
            }
        }
    });
    for (int first = 0; first < entries; first += PlaylistView::kRows) {
        model->follow();
        model->fetch(first, PlaylistView::kRows);
    }
    done = true;
    reader.join();
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong rows, the first " << wrong.front();
    EXPECT_EQ(model->row(entries - 1).text, generated(entries - 1));
}

// Another client of the same daemon.
class OtherClient {
public:
    explicit OtherClient(const Standin& daemon) : c(xmmsc_init("other")) {
        EXPECT_EQ(xmmsc_connect(c, daemon.path().c_str()), 1);
    }
    ~OtherClient() { xmmsc_unref(c); }
    void run(xmmsc_result_t* request) {
        xmmsc_result_wait(request);
        EXPECT_EQ(xmmsc_result_iserror(request), 0) << xmmsc_result_get_error(request);
        xmmsc_result_unref(request);
    }
    xmmsc_connection_t* c;
};

TEST_F(PlaylistModelTest, FollowsOtherClientsWithoutReadingTheListAgain) {
    start(kLibrary);
    OtherClient other(*daemon);
    model->follow();
    model->fetch(0, PlaylistView::kRows);
    EXPECT_EQ(texts(),
              (Lines{"Band - One", "Band - Two", "03 Third Song", "Unknown Artist - Four"}));

    const struct {
        const char* what;
        std::function<void()> change;
        Lines texts;
        int current;
        long queries;
    } steps[] = {
        {"a url added",
         [&] {
             other.run(xmmsc_playlist_add_url(other.c, nullptr, "file:///music/Band/05-Five.mp3"));
         },
         {"Band - One", "Band - Two", "03 Third Song", "Unknown Artist - Four", "05-Five"},
         -1,
         1},
        {"the second entry removed",
         [&] { other.run(xmmsc_playlist_remove_entry(other.c, nullptr, 1)); },
         {"Band - One", "03 Third Song", "Unknown Artist - Four", "05-Five"},
         -1,
         0},
        {"a jump to the third",
         [&] { other.run(xmmsc_playlist_set_next(other.c, 2)); },
         {"Band - One", "03 Third Song", "Unknown Artist - Four", "05-Five"},
         2,
         0},
        {"the entry before it removed",
         [&] { other.run(xmmsc_playlist_remove_entry(other.c, nullptr, 0)); },
         {"03 Third Song", "Unknown Artist - Four", "05-Five"},
         1,
         0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // The broadcasts may trail the other client's answer: follow until they are in.
        Lines sent;
        for (int tries = 0;
             tries < 200 && (texts() != step.texts || model->current() != step.current); ++tries) {
            const Lines more = requestsOf([&] {
                model->follow();
                model->fetch(0, PlaylistView::kRows);
            });
            sent.insert(sent.end(), more.begin(), more.end());
            poll(nullptr, 0, 10);
        }
        EXPECT_EQ(texts(), step.texts);
        EXPECT_EQ(model->current(), step.current);
        EXPECT_EQ(count(sent, "list_entries "), 0) << ::testing::PrintToString(sent);
        EXPECT_EQ(count(sent, "query_infos "), step.queries);
        EXPECT_EQ(count(sent, "get_info "), 0);
    }
}

}  // namespace
