// The shuffle and repeat buttons with the real program: what they do to the
// stand-in's state, read and changed meanwhile by another client of the same
// daemon, and what the repeat button shows of it.
#include <gtest/gtest.h>
#include <poll.h>
#include <xmmsclient/xmmsclient.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "display/canvas.h"
#include "tests/app/session.h"

namespace {

// Another client of the daemon; every call waits for the answer.
class OtherClient {
public:
    explicit OtherClient(const Standin& daemon) : c(xmmsc_init("other")) {
        EXPECT_EQ(xmmsc_connect(c, daemon.path().c_str()), 1);
    }
    ~OtherClient() { xmmsc_unref(c); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    std::string repeatAll() {
        xmmsc_result_t* result = xmmsc_config_get_value(c, "playlist.repeat_all");
        xmmsc_result_wait(result);
        const char* value = "<none>";
        xmmsc_result_get_string(result, &value);
        std::string text = value;
        xmmsc_result_unref(result);
        return text;
    }
    void setRepeatAll(const char* value) {
        xmmsc_result_t* result = xmmsc_config_set_value(c, "playlist.repeat_all", value);
        xmmsc_result_wait(result);
        EXPECT_FALSE(xmmsc_result_iserror(result));
        xmmsc_result_unref(result);
    }
    std::vector<unsigned> playlist() {
        xmmsc_result_t* result = xmmsc_playlist_list_entries(c, nullptr);
        xmmsc_result_wait(result);
        std::vector<unsigned> ids;
        for (; xmmsc_result_list_valid(result); xmmsc_result_list_next(result)) {
            uint32_t id;
            if (xmmsc_result_get_uint(result, &id)) ids.push_back(id);
        }
        xmmsc_result_unref(result);
        return ids;
    }

private:
    xmmsc_connection_t* c;
};

const char* const PRESS_SHUFFLE = "mouse 170 95 1";
const char* const RELEASE_SHUFFLE = "mouse 170 95 0";
const char* const PRESS_REPEAT = "mouse 215 95 1";
const char* const RELEASE_REPEAT = "mouse 215 95 0";

// The repeat button's pixels (27 x 13 from (205, 89)) in the shown frame.
std::string repeatButton(const BrelkoRun& app) {
    const std::string frame = app.frame();
    if (frame.size() != static_cast<size_t>(Canvas::BUFFER_SIZE)) return "";
    std::string pixels;
    for (int y = 89; y < 89 + 13; ++y)
        pixels += frame.substr(y * Canvas::ROW_BYTES + 205 * Canvas::BYTES_PER_PIXEL,
                               27 * Canvas::BYTES_PER_PIXEL);
    return pixels;
}

// The repeat button once it has stood still for a moment: a frame is
// written row by row, and a read may fall between two rows.
std::string settledRepeatButton(const BrelkoRun& app) {
    for (std::string last = repeatButton(app);;) {
        poll(nullptr, 0, 20);
        std::string now = repeatButton(app);
        if (now == last) return now;
        last = std::move(now);
    }
}

// Waits (generously) until the repeat button shows `look` (or, with `shows`
// false, anything else). Frames are written only where they change, so the
// file is polled rather than waited on frame by frame.
bool showsRepeat(const BrelkoRun& app, const std::string& look, bool shows = true) {
    for (int polls = 0; polls < 2000; ++polls) {
        if ((repeatButton(app) == look) == shows) return true;
        poll(nullptr, 0, 5);
    }
    return false;
}

TEST(ShuffleRepeat, RepeatSetsTheDaemonsSettingAndShowsItAsTheDaemonHasIt) {
    Session s({}, true);
    ASSERT_TRUE(s.ready());
    OtherClient other(s.daemon);
    // The first track fetch reads the setting (then broadcasts keep it up to
    // date); the frames before it show the button off.
    ASSERT_TRUE(s.daemon.waitForLine("get_value playlist.repeat_all"));
    const std::string off = settledRepeatButton(s.app);
    ASSERT_FALSE(off.empty());

    std::size_t from = s.mark();
    s.send(PRESS_REPEAT);
    s.send(RELEASE_REPEAT);
    ASSERT_TRUE(s.waitForRequest("set_value playlist.repeat_all 1", from));
    EXPECT_EQ(other.repeatAll(), "1");
    ASSERT_TRUE(showsRepeat(s.app, off, false));
    const std::string on = settledRepeatButton(s.app);

    // Another client changes the setting: the button follows, either way.
    other.setRepeatAll("0");
    EXPECT_TRUE(showsRepeat(s.app, off));
    other.setRepeatAll("1");
    EXPECT_TRUE(showsRepeat(s.app, on));

    from = s.mark();
    s.send(PRESS_REPEAT);
    s.send(RELEASE_REPEAT);
    ASSERT_TRUE(s.waitForRequest("set_value playlist.repeat_all 0", from));
    EXPECT_EQ(other.repeatAll(), "0");
    EXPECT_TRUE(showsRepeat(s.app, off));
    EXPECT_EQ(s.close(), 0);
}

TEST(ShuffleRepeat, ShuffleReordersTheDaemonsPlaylistOnce) {
    // Enough entries that a shuffle leaving the order as it was is out of the question.
    Session s({"--generate", "30"});
    ASSERT_TRUE(s.ready());
    OtherClient other(s.daemon);
    const std::vector<unsigned> before = other.playlist();
    ASSERT_EQ(before.size(), 32u);

    const std::size_t from = s.mark();
    s.send(PRESS_SHUFFLE);
    s.send(RELEASE_SHUFFLE);
    ASSERT_TRUE(s.waitForRequest("playlist_shuffle _active 2", from));
    std::vector<unsigned> after = other.playlist();
    EXPECT_NE(after, before);
    std::vector<unsigned> entries = before;
    std::sort(entries.begin(), entries.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, entries);  // the same entries
    const std::vector<std::string> sent = s.requestsSince(from);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "playlist_shuffle _active 2"), 1);
    EXPECT_EQ(s.close(), 0);
}

}  // namespace
