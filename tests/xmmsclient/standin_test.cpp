// The client calls against the daemon stand-in over a real socket: every request
// and its reply in one session (checked against the stand-in's request log, which
// also reports any message a strict daemon would refuse), error replies, the
// property source choice, URL decoding, recursive adds, config values, shuffles,
// broadcasts from another client's changes amid replies, and the daemon going away.
#include "tests/support/standin.h"

#include <gtest/gtest.h>
#include <xmmsclient/xmmsclient.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace {

using Result = std::unique_ptr<xmmsc_result_t, decltype(&xmmsc_result_unref)>;

// Blocks until the reply is in, then gives the result to a unique_ptr. The result is then released
// when the test scope ends, even when an ASSERT returns early, so callers must not unref it
// themselves.
Result waited(xmmsc_result_t* r) {
    xmmsc_result_wait(r);
    return Result(r, &xmmsc_result_unref);
}

// Turns a null into "(null)" so results can be compared as std::string. An expected "no error" (a
// null) then compares equal to a result that carries no error text.
std::string textOf(const char* s) { return s ? s : "(null)"; }

const char kLibrary[] =
    "[1]\n"
    "url = file:///music/My+Band/01+Caf%c3%a9%2b1.mp3\n"
    "artist = \"My Band\"\n"
    "title = Opening\n"
    "title@client/xmms2-cli = \"Opening (live)\"\n"
    "duration = 215000\n"
    "duration@plugin/segment = 500\n"
    "bitrate = 192000\n"
    "samplerate = 44100\n"
    "[2]\n"
    "url = file:///music/My+Band/02+Second.mp3\n"
    "title = Second\n"
    "[3]\n"
    "url = file:///music/Untagged.ogg\n";

// A connected client and its stand-in; every test ends by checking that the
// stand-in found nothing to refuse in what the library sent.
class WithStandin : public ::testing::Test {
protected:
    // Options go to the Standin unchanged. Subclasses below pass flags that change how it answers.
    explicit WithStandin(std::vector<std::string> options = {}) : daemon(kLibrary, options) {}

    void SetUp() override {
        ASSERT_TRUE(daemon.ok()) << daemon.error();
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(xmmsc_connect(c, daemon.path().c_str()), 1) << textOf(xmmsc_get_last_error(c));
    }
    void TearDown() override {
        xmmsc_unref(c);
        for (const std::string& line : daemon.log()) EXPECT_NE(line.rfind("FAULT", 0), 0u) << line;
    }

    Standin daemon;
    xmmsc_connection_t* c = xmmsc_init("xmms2-cli");
};

// An empty subclass, so these tests are grouped under their own name.
class Session : public WithStandin {};

// What a reply must hold.
struct Expect {
    // number means an exact uint for Uint, a lower bound for UintAtLeast and the left channel for
    // VolumeOfLeft. text is the string or error message. An Ids expectation with no ids means an
    // empty list.
    enum Kind { Nothing, Uint, UintAtLeast, Text, Error, Ids, VolumeOfLeft } kind;
    uint32_t number = 0;
    const char* text = nullptr;
    std::vector<uint32_t> ids = {};
};

void check(xmmsc_result_t* r, const Expect& e, const std::string& step) {
    SCOPED_TRACE(step);
    // Error expectations are checked before the iserror assert. A reply that unexpectedly succeeds
    // then shows as "(null)" against the expected message.
    if (e.kind == Expect::Error) {
        EXPECT_EQ(textOf(xmmsc_result_get_error(r)), e.text);
        return;
    }
    // ASSERT only leaves check, not the calling test, so the remaining steps of a session still
    // run after one failed step.
    ASSERT_EQ(xmmsc_result_iserror(r), 0) << xmmsc_result_get_error(r);
    uint32_t u = 0;
    const char* s = nullptr;
    switch (e.kind) {
        case Expect::Nothing:
            // Both getters return 0 when the reply is NONE, so a sum of 0 shows the reply is
            // neither a number nor a string.
            EXPECT_EQ(xmmsc_result_get_uint(r, &u) + xmmsc_result_get_string(r, &s), 0);
            break;
        case Expect::Uint:
            ASSERT_EQ(xmmsc_result_get_uint(r, &u), 1);
            EXPECT_EQ(u, e.number);
            break;
        // Used for playtime after a seek, which only has to be at least the seek target.
        case Expect::UintAtLeast:
            ASSERT_EQ(xmmsc_result_get_uint(r, &u), 1);
            EXPECT_GE(u, e.number);
            break;
        case Expect::Text:
            ASSERT_EQ(xmmsc_result_get_string(r, &s), 1);
            EXPECT_STREQ(s, e.text);
            break;
        case Expect::Ids: {
            std::vector<uint32_t> got;
            // Walks the result's list cursor; items that are not unsigned integers are skipped
            // rather than reported.
            for (; xmmsc_result_list_valid(r); xmmsc_result_list_next(r))
                if (xmmsc_result_get_uint(r, &u)) got.push_back(u);
            EXPECT_EQ(got, e.ids);
            break;
        }
        case Expect::VolumeOfLeft:
            ASSERT_EQ(xmmsc_result_get_dict_entry_uint(r, "left", &u), 1);
            EXPECT_EQ(u, e.number);
            break;
        // Never reached, because Error returns at the top; the case keeps the switch covering
        // every kind.
        case Expect::Error:
            break;
    }
}

TEST_F(Session, EachRequestGetsTheDaemonsReply) {
    struct Step {
        std::function<xmmsc_result_t*(xmmsc_connection_t*)> call;
        const char* logLine;
        Expect expect;
    };
    using E = Expect;
    const Step steps[] = {
        {xmmsc_playback_status, "playback_status", {E::Uint, 0}},
        {xmmsc_playback_current_id, "playback_current_id", {E::Uint, 0}},
        {xmmsc_playback_start, "playback_start", {E::Nothing}},
        {xmmsc_playback_status, "playback_status", {E::Uint, 1}},
        {xmmsc_playback_current_id, "playback_current_id", {E::Uint, 1}},
        {[](auto* c) { return xmmsc_playback_seek_ms(c, 150000); },
         "seek_ms 150000 2",
         {E::Nothing}},
        {xmmsc_playback_playtime, "playback_playtime", {E::UintAtLeast, 150000}},
        {xmmsc_playback_pause, "playback_pause", {E::Nothing}},
        {xmmsc_playback_status, "playback_status", {E::Uint, 2}},
        {[](auto* c) { return xmmsc_playlist_set_next_rel(c, 1); }, "set_next_rel 1", {E::Uint, 2}},
        {xmmsc_playback_tickle, "playback_tickle", {E::Nothing}},
        {xmmsc_playback_start, "playback_start", {E::Nothing}},
        {xmmsc_playback_current_id, "playback_current_id", {E::Uint, 2}},
        {[](auto* c) { return xmmsc_playlist_set_next_rel(c, 5); },
         "set_next_rel 5",
         {E::Error, 0, "Can't set pos outside the current playlist!"}},
        {[](auto* c) { return xmmsc_playback_volume_set(c, "left", 85); },
         "volume_set left 85",
         {E::Nothing}},
        {xmmsc_playback_volume_get, "volume_get", {E::VolumeOfLeft, 85}},
        {[](auto* c) { return xmmsc_playback_volume_set(c, "left", 101); },
         "volume_set left 101",
         {E::Error, 0, "volume out of range"}},
        {xmmsc_playlist_current_active, "current_active", {E::Text, 0, "Default"}},
        {[](auto* c) { return xmmsc_playlist_list_entries(c, nullptr); },
         "list_entries _active",
         {E::Ids, 0, nullptr, {1, 2, 3}}},
        {[](auto* c) { return xmmsc_playlist_list_entries(c, "Nope"); },
         "list_entries Nope",
         {E::Error, 0, "invalid playlist name"}},
        {[](auto* c) { return xmmsc_medialib_get_info(c, 999); },
         "get_info 999",
         {E::Error, 0, "No such entry"}},
        {[](auto* c) { return xmmsc_playlist_clear(c, nullptr); },
         "playlist_clear _active",
         {E::Nothing}},
        {[](auto* c) { return xmmsc_playlist_list_entries(c, nullptr); },
         "list_entries _active",
         {E::Ids}},
        {[](auto* c) { return xmmsc_playlist_clear(c, "Nope"); },
         "playlist_clear Nope",
         {E::Error, 0, "no such playlist!"}},
        {xmmsc_playback_stop, "playback_stop", {E::Nothing}},
        {xmmsc_playback_status, "playback_status", {E::Uint, 0}},
    };
    std::vector<std::string> expectedLog = {"hello 24 xmms2-cli"};
    for (const Step& step : steps) {
        Result r = waited(step.call(c));
        check(r.get(), step.expect, step.logLine);
        expectedLog.push_back(step.logLine);
    }
    // Whole-log equality also catches extra, duplicated or reordered requests that the per-step
    // checks would miss.
    EXPECT_EQ(daemon.log(), expectedLog);
}

TEST_F(Session, InfoGivesOneValuePerPropertyAndDecodableUrls) {
    Result r = waited(xmmsc_medialib_get_info(c, 1));
    ASSERT_EQ(xmmsc_result_iserror(r.get()), 0) << xmmsc_result_get_error(r.get());
    const char* s = nullptr;
    int32_t i = 0;
    uint32_t u = 0;
    ASSERT_EQ(xmmsc_result_get_dict_entry_string(r.get(), "title", &s), 1);
    EXPECT_STREQ(s, "Opening (live)");  // the client's value beats the tag reader's
    // The library stores 215000 from one source and 500 from the segment source; only one value
    // per key reaches the dict.
    ASSERT_EQ(xmmsc_result_get_dict_entry_int(r.get(), "duration", &i), 1);
    EXPECT_EQ(i, 500);  // segment beats the decoder
    ASSERT_EQ(xmmsc_result_get_dict_entry_uint(r.get(), "samplerate", &u), 1);
    EXPECT_EQ(u, 44100u);
    ASSERT_EQ(xmmsc_result_get_dict_entry_uint(r.get(), "id", &u), 1);
    EXPECT_EQ(u, 1u);
    // Entry 1 has no album, so the getter reports absence with 0 instead of an empty string.
    EXPECT_EQ(xmmsc_result_get_dict_entry_string(r.get(), "album", &s), 0);
    ASSERT_EQ(xmmsc_result_get_dict_entry_string(r.get(), "url", &s), 1);
    // Plus signs decode to spaces, while the escaped %2b comes out as a literal '+'. %c3%a9 yields
    // the two UTF-8 bytes of é.
    EXPECT_STREQ(xmmsc_result_decode_url(r.get(), s), "file:///music/My Band/01 Caf\xc3\xa9+1.mp3");
}

TEST_F(Session, RecursiveAddSendsTheUrlEncoded) {
    const std::string root = daemon.dir() + "/My Music";
    std::filesystem::create_directories(root + "/Caf\xc3\xa9");
    std::ofstream(root + "/Caf\xc3\xa9/01 a.mp3") << "x";
    std::ofstream(root + "/plain.mp3") << "x";
    struct Case {
        std::string url;
        const char* error;  // null: success
    };
    const Case cases[] = {
        {"file://" + root, nullptr},
        {"file://" + root + "/missing", "No such file or directory"},
        {"file://" + root + "/plain.mp3", "Not a directory"},
        {root, "Couldn't handle that URL"},
    };
    for (const Case& k : cases) {
        // A null playlist name becomes "_active", as the log line waited for below shows.
        Result r = waited(xmmsc_playlist_radd(c, nullptr, k.url.c_str()));
        EXPECT_EQ(textOf(xmmsc_result_get_error(r.get())), textOf(k.error)) << k.url;
    }
    ASSERT_TRUE(daemon.waitForLine("radd _active file://" + daemon.dir() + "/My+Music"));

    Result entries = waited(xmmsc_playlist_list_entries(c, nullptr));
    std::vector<std::string> urls;
    for (; xmmsc_result_list_valid(entries.get()); xmmsc_result_list_next(entries.get())) {
        uint32_t id = 0;
        ASSERT_EQ(xmmsc_result_get_uint(entries.get(), &id), 1);
        Result info = waited(xmmsc_medialib_get_info(c, id));
        const char* url = nullptr;
        ASSERT_EQ(xmmsc_result_get_dict_entry_string(info.get(), "url", &url), 1);
        urls.push_back(textOf(xmmsc_result_decode_url(info.get(), url)));
    }
    ASSERT_EQ(urls.size(), 5u);  // the three of the library, then the tree
    EXPECT_EQ(urls[3], "file://" + root + "/Caf\xc3\xa9/01 a.mp3");
    EXPECT_EQ(urls[4], "file://" + root + "/plain.mp3");
}

// Replies to requests nobody waits for are drained; the next waited request still
// gets its own reply, and the stand-in sees every cookie in sequence.
TEST_F(Session, RequestsSentWithoutWaitingKeepTheStreamInStep) {
    // Fifty requests are sent and their results released at once. The replies still arrive and
    // must be drained in order, or the waited request below would pick up a volume_set reply. The
    // right channel ends at the last value sent, 49.
    for (int n = 0; n < 50; ++n) xmmsc_result_unref(xmmsc_playback_volume_set(c, "right", n));
    Result r = waited(xmmsc_playback_volume_get(c));
    uint32_t right = 0;
    ASSERT_EQ(xmmsc_result_get_dict_entry_uint(r.get(), "right", &right), 1);
    EXPECT_EQ(right, 49u);
    // 52 is the hello, the 50 volume_set requests and the one volume_get.
    EXPECT_EQ(daemon.log().size(), 52u);
}

// Gathers the same ids as the Ids case of check, for callers that hold a list result outside that
// helper.
std::vector<uint32_t> idsOf(xmmsc_result_t* r) {
    std::vector<uint32_t> ids;
    for (; xmmsc_result_list_valid(r); xmmsc_result_list_next(r)) {
        uint32_t id = 0;
        if (xmmsc_result_get_uint(r, &id)) ids.push_back(id);
    }
    return ids;
}

TEST_F(Session, ConfigValuesRoundTripAndUnknownKeysAreRefused) {
    struct Step {
        std::function<xmmsc_result_t*(xmmsc_connection_t*)> call;
        const char* logLine;
        Expect expect;
    };
    using E = Expect;
    // A set changes what the following get returns, so these steps only hold in this order.
    // Unknown keys give different messages for get and set.
    const Step steps[] = {
        {[](auto* c) { return xmmsc_config_get_value(c, "playlist.repeat_all"); },
         "get_value playlist.repeat_all",
         {E::Text, 0, "0"}},
        {[](auto* c) { return xmmsc_config_set_value(c, "playlist.repeat_all", "1"); },
         "set_value playlist.repeat_all 1",
         {E::Nothing}},
        {[](auto* c) { return xmmsc_config_get_value(c, "playlist.repeat_all"); },
         "get_value playlist.repeat_all",
         {E::Text, 0, "1"}},
        {[](auto* c) { return xmmsc_config_get_value(c, "no.such.key"); },
         "get_value no.such.key",
         {E::Error, 0, "Trying to get non-existent property"}},
        {[](auto* c) { return xmmsc_config_set_value(c, "no.such.key", "1"); },
         "set_value no.such.key 1",
         {E::Error, 0, "Trying to set non-existent config property"}},
    };
    std::vector<std::string> expectedLog = {"hello 24 xmms2-cli"};
    for (const Step& step : steps) {
        Result r = waited(step.call(c));
        check(r.get(), step.expect, step.logLine);
        expectedLog.push_back(step.logLine);
    }
    EXPECT_EQ(daemon.log(), expectedLog);
}

TEST(StandinShuffle, ShuffleKeepsTheEntriesInAnotherOrder) {
    std::string library;
    std::vector<uint32_t> original;
    // Twenty entries with no playlists section; the list read back is expected to be ids 1 to 20
    // in order.
    for (uint32_t id = 1; id <= 20; ++id) {
        library += "[" + std::to_string(id) + "]\n";
        original.push_back(id);
    }
    Standin daemon(library);
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    xmmsc_connection_t* c = xmmsc_init("xmms2-cli");
    ASSERT_EQ(xmmsc_connect(c, daemon.path().c_str()), 1);
    Result shuffled = waited(xmmsc_playlist_shuffle(c, nullptr));
    EXPECT_EQ(xmmsc_result_iserror(shuffled.get()), 0) << xmmsc_result_get_error(shuffled.get());
    Result entries = waited(xmmsc_playlist_list_entries(c, nullptr));
    std::vector<uint32_t> ids = idsOf(entries.get());
    // Twenty entries in their old order again by chance: 1 in 19! (the current entry, here
    // the last for want of a position, goes first).
    EXPECT_NE(ids, original);
    // Sorted, the shuffled list must equal the original, so no entry was lost or duplicated by the
    // shuffle.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, original);
    EXPECT_TRUE(daemon.waitForLine("playlist_shuffle _active 2"));
    xmmsc_unref(c);
    for (const std::string& line : daemon.log()) EXPECT_NE(line.rfind("FAULT", 0), 0u) << line;
}

// Broadcast messages as "which: type/position/id" lines, oldest first.
std::vector<std::string> takeBroadcasts(xmmsc_connection_t* c) {
    // Drains every queued broadcast. The keys are always appended in the order type, id, position,
    // newposition, whatever order the dict holds. Absent keys are left out, giving lines such as
    // "1: Default type 0 id 4 position 3".
    std::vector<std::string> taken;
    xmmsc_broadcast_t which;
    while (xmmsc_result_t* b = xmmsc_broadcast_next(c, &which)) {
        std::string line = std::to_string(which) + ":";
        const char* name = nullptr;
        if (xmmsc_result_get_dict_entry_string(b, "name", &name)) line += std::string(" ") + name;
        for (const char* key : {"type", "id", "position", "newposition"}) {
            int32_t v = 0;
            if (xmmsc_result_get_dict_entry_int(b, key, &v))
                line += std::string(" ") + key + " " + std::to_string(v);
        }
        taken.push_back(line);
        xmmsc_result_unref(b);
    }
    return taken;
}

// Two connections to one stand-in; every test ends by checking that it found nothing
// to refuse.
class TwoClients : public ::testing::Test {
protected:
    // Only a subscribes, to playlist changes and current position; b makes the changes, so every
    // broadcast a sees is caused by the other connection.
    void SetUp() override {
        ASSERT_TRUE(daemon.ok()) << daemon.error();
        ASSERT_EQ(xmmsc_connect(a, daemon.path().c_str()), 1);
        ASSERT_EQ(xmmsc_connect(b, daemon.path().c_str()), 1);
        ASSERT_EQ(xmmsc_broadcast_subscribe(a, XMMS_BROADCAST_PLAYLIST_CHANGED), 1);
        ASSERT_EQ(xmmsc_broadcast_subscribe(a, XMMS_BROADCAST_PLAYLIST_CURRENT_POS), 1);
    }
    void TearDown() override {
        xmmsc_unref(a);
        xmmsc_unref(b);
        for (const std::string& line : daemon.log()) EXPECT_NE(line.rfind("FAULT", 0), 0u) << line;
    }

    // Three entries: Default holds 1, 2 and 3, Other is empty. The ids and positions in the
    // expected broadcasts below follow from this.
    Standin daemon{"[1]\n[2]\n[3]\n[playlists]\nDefault = 1,2,3\nOther = empty\n"};
    xmmsc_connection_t* a = xmmsc_init("client-a");
    xmmsc_connection_t* b = xmmsc_init("client-b");
};

TEST_F(TwoClients, OneHearsOfTheOthersChanges) {
    struct Step {
        const char* name;
        std::function<xmmsc_result_t*(xmmsc_connection_t*)> call;
        std::vector<std::string> heard;
    };
    // Traced from the start list [1,2,3]: the add appends id 4 at position 3, and the jump makes
    // position 1 current. Removing position 3 leaves the current entry where it is, so no position
    // broadcast follows. Moving position 2 (id 3) to 0 pushes the current entry to 2, and removing
    // position 0 brings it back to 1. The add to Other gives id 5 at 0. start sends nothing, and
    // previous moves to 0.
    const Step steps[] = {
        {"add",
         [](auto* c) { return xmmsc_playlist_add_url(c, nullptr, "http://radio.example/one"); },
         {"1: Default type 7", "1: Default type 0 id 4 position 3"}},
        {"jump", [](auto* c) { return xmmsc_playlist_set_next(c, 1); }, {"2: Default position 1"}},
        {"remove after the current entry",
         [](auto* c) { return xmmsc_playlist_remove_entry(c, nullptr, 3); },
         {"1: Default type 7", "1: Default type 3 position 3"}},
        {"move over the current entry",
         [](auto* c) { return xmmsc_playlist_move_entry(c, nullptr, 2, 0); },
         {"1: Default type 7", "1: Default type 5 id 3 position 2 newposition 0",
          "2: Default position 2"}},
        {"remove before the current entry",
         [](auto* c) { return xmmsc_playlist_remove_entry(c, nullptr, 0); },
         {"1: Default type 7", "1: Default type 3 position 0", "2: Default position 1"}},
        {"another playlist",
         [](auto* c) { return xmmsc_playlist_add_url(c, "Other", "http://radio.example/two"); },
         {"1: Other type 7", "1: Other type 0 id 5 position 0"}},
        {"start", xmmsc_playback_start, {}},
        {"previous",
         [](auto* c) { return xmmsc_playlist_set_next_rel(c, -1); },
         {"2: Default position 0"}},
    };
    for (const Step& step : steps) {
        // Each change is made through b and waited, so it has fully happened before a is synced.
        Result done = waited(step.call(b));
        EXPECT_EQ(xmmsc_result_iserror(done.get()), 0)
            << step.name << ": " << textOf(xmmsc_result_get_error(done.get()));
        // Once this reply is in, every broadcast sent before it is queued.
        Result sync = waited(xmmsc_playback_status(a));
        EXPECT_EQ(takeBroadcasts(a), step.heard) << step.name;
    }
    // Only a subscribed, so b's queue must stay empty after all of its own changes.
    EXPECT_EQ(takeBroadcasts(b), std::vector<std::string>{}) << "b subscribed to nothing";
}

// One client's own replies, its own broadcasts and those another client causes at the
// same time all arrive, each in its order.
TEST_F(TwoClients, RepliesAndBroadcastsInterleaveWithoutLoss) {
    // b adds to Other from a second thread while a sends all its jumps before waiting on any, so
    // a's replies and both kinds of broadcast interleave on a's socket.
    const int jumps = 300, adds = 100;
    // Each connection is used by one thread only: b inside this thread, a on the main thread.
    std::thread other([this] {
        for (int n = 0; n < adds; ++n)
            xmmsc_result_unref(xmmsc_playlist_add_url(b, "Other", "http://radio.example/x"));
        // The final waited status makes the thread end only after every reply to its unwaited adds
        // has come back.
        Result last = waited(xmmsc_playback_status(b));
    });
    std::vector<xmmsc_result_t*> replies;
    // All 300 requests go out before any wait, and the results are kept to be waited on in the
    // order they were sent.
    for (int n = 0; n < jumps; ++n) replies.push_back(xmmsc_playlist_set_next(a, n % 3));
    for (int n = 0; n < jumps; ++n) {
        Result r = waited(replies[n]);
        uint32_t id = 0;
        ASSERT_EQ(xmmsc_result_get_uint(r.get(), &id), 1)
            << n << ": " << textOf(xmmsc_result_get_error(r.get()));
        // Default holds ids 1, 2 and 3 at positions 0 to 2, so a jump to n % 3 returns id n % 3 +
        // 1.
        EXPECT_EQ(id, static_cast<uint32_t>(n % 3 + 1)) << n;
    }
    other.join();
    // After join every add is done, so this reply arrives after all broadcasts they caused.
    Result sync = waited(xmmsc_playback_status(a));

    std::vector<std::string> positions, added;
    for (const std::string& line : takeBroadcasts(a)) {
        // Lines starting "2:" are current-position broadcasts. Other lines with "type 0" are adds,
        // and the accompanying type 7 lines are left out of both lists.
        if (line.rfind("2:", 0) == 0)
            positions.push_back(line);
        else if (line.find("type 0") != std::string::npos)
            added.push_back(line);
    }
    ASSERT_EQ(positions.size(), static_cast<size_t>(jumps));
    for (int n = 0; n < jumps; ++n)
        EXPECT_EQ(positions[n], "2: Default position " + std::to_string(n % 3)) << n;
    ASSERT_EQ(added.size(), static_cast<size_t>(adds));
    for (int n = 0; n < adds; ++n)
        EXPECT_EQ(added[n], "1: Other type 0 id 4 position " + std::to_string(n)) << n;
    // Zero means a's broadcast queue dropped nothing, even under this load.
    EXPECT_EQ(xmmsc_broadcast_lost(a), 0);
}

class WithoutVolume : public WithStandin {
protected:
    WithoutVolume() : WithStandin({"--no-volume"}) {}
};

TEST_F(WithoutVolume, BothVolumeRequestsAreRefused) {
    Result get = waited(xmmsc_playback_volume_get(c));
    EXPECT_EQ(textOf(xmmsc_result_get_error(get.get())), "operation not supported");
    uint32_t v = 7;
    // v is set to 7 first so the test can tell that an error result leaves no "out" entry to read.
    EXPECT_EQ(xmmsc_result_get_dict_entry_uint(get.get(), "out", &v), 0);
    Result set = waited(xmmsc_playback_volume_set(c, "out", 50));
    EXPECT_EQ(textOf(xmmsc_result_get_error(set.get())), "operation not supported");
}

class HangingUp : public WithStandin {
protected:
    HangingUp() : WithStandin({"--hang-up", "playback_status"}) {}
};

TEST_F(HangingUp, ConnectionClosedMidRequestFailsIt) {
    Result r = waited(xmmsc_playback_status(c));
    EXPECT_EQ(textOf(xmmsc_result_get_error(r.get())), "Disconnected");
    // Once disconnected, the connection stays failed: a later request fails at once without a new
    // connect.
    Result later = waited(xmmsc_playback_playtime(c));
    EXPECT_EQ(textOf(xmmsc_result_get_error(later.get())), "Disconnected");
}

TEST(StandinGone, KilledDaemonFailsEveryLaterCall) {
    Standin daemon(kLibrary);
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    xmmsc_connection_t* c = xmmsc_init("xmms2-cli");
    ASSERT_EQ(xmmsc_connect(c, daemon.path().c_str()), 1);
    Result before = waited(xmmsc_playback_status(c));
    EXPECT_EQ(xmmsc_result_iserror(before.get()), 0);
    // Sent without waiting and held across the kill; its reply may never arrive, and it is
    // released when the test ends.
    Result unwaited(xmmsc_playback_start(c), &xmmsc_result_unref);

    daemon.kill();
    // Requests to several objects, all expected to fail the same way once the daemon is gone.
    const std::function<xmmsc_result_t*(xmmsc_connection_t*)> calls[] = {
        xmmsc_playback_status, xmmsc_playback_stop,
        [](auto* c) { return xmmsc_medialib_get_info(c, 1); },
        [](auto* c) { return xmmsc_playback_volume_set(c, "left", 1); }};
    for (const auto& call : calls) {
        Result r = waited(call(c));
        EXPECT_EQ(textOf(xmmsc_result_get_error(r.get())), "Disconnected");
    }
    // The connection also keeps "Disconnected" as its last error, not only the individual results.
    EXPECT_EQ(textOf(xmmsc_get_last_error(c)), "Disconnected");
    xmmsc_unref(c);

    // The socket file stays behind but nobody answers there any more.
    xmmsc_connection_t* again = xmmsc_init("xmms2-cli");
    // xmmsc_connect returns 0 here, and the message tells a daemon that is absent apart from a
    // failed request.
    EXPECT_EQ(xmmsc_connect(again, daemon.path().c_str()), 0);
    EXPECT_EQ(textOf(xmmsc_get_last_error(again)), "xmms2d is not running.");
    xmmsc_unref(again);
}

}  // namespace
