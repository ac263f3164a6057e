// What a remote control sees of the stand-in: playback states, jumps through the active
// playlist, the running clock, seeking, volume channels, media library info, recursive
// adds, playlist edits and shuffles, the repeat settings, and several clients at once.
// Times are checked only as bounds and orderings.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/standin/rawclient.h"
#include "tests/support/standin.h"

using xmmsipc::Value;
namespace obj = xmmsipc::obj;
namespace cmd = xmmsipc::cmd;

namespace {

// Upper bound for every polling loop that waits on the running clock; a loop that runs out of time
// falls through, and the assertion after it then fails instead of the test hanging.
const auto kPatience = std::chrono::seconds(10);

Value none() { return Value::none(); }
Value i(int64_t v) { return Value::int64(v); }
Value s(const char* text) { return Value::string(text); }
// Builds the list of int64 values that list_entries returns. An empty vector gives an empty list,
// which is how the tests expect an empty playlist to look.
Value ids(std::vector<int64_t> list) {
    std::vector<Value> items;
    for (int64_t id : list) items.push_back(Value::int64(id));
    return Value::list(items);
}

// One request and what must come back for it. The step tables run in order on one connection, so
// each step sees the state the earlier steps left behind.
struct Step {
    uint32_t object, command;
    std::vector<Value> args;
    // An Error value here also makes runSteps expect the error command instead of the reply
    // command.
    Value expected;       // the reply's value, or the error value
    // Only the first playback test compares the daemon's log against these lines. Everywhere else
    // they go unread, so null is allowed there.
    const char* logLine;  // the line the stand-in logs; null for a query not logged here
};

// Runs the steps on one connection, checking each reply.
void runSteps(RawClient& client, const std::vector<Step>& steps) {
    // Steps are sent one at a time, and each waits for its reply before the next is sent.
    for (size_t n = 0; n < steps.size(); ++n) {
        const Step& step = steps[n];
        RawClient::Reply reply = client.call(step.object, step.command, step.args);
        // ASSERT returns from runSteps at the first request with no reply, so the later steps are
        // skipped. The calling test still goes on.
        ASSERT_TRUE(reply.received) << "step " << n;
        // The reply command must match the kind of value expected: the error command for an Error
        // value, the reply command for anything else.
        EXPECT_EQ(reply.command, step.expected.is(xmmsipc::Type::Error) ? cmd::kError : cmd::kReply)
            << "step " << n;
        // The whole value is compared. The message gives the step index and a description of what
        // actually came back.
        EXPECT_EQ(reply.value, step.expected)
            << "step " << n << ": " << xmmsipc::describe(reply.value);
    }
}

// Status values, as these steps show, are 0 while stopped, 1 while playing and 2 while paused. The
// jumps trace through positions 0→1 (id 2), then 1→2 (id 3), then 2+1=3, which lies outside three
// entries, then 2−2=0 (id 1).
TEST(StandinPlayback, FollowsTheDaemonsPlaybackAndPlaylistRules) {
    // The daemon's error text for a jump past either end of the playlist. It is reused for every
    // step that must fail that way.
    const Value outside = Value::error("Can't set pos outside the current playlist!");
    const std::vector<Step> steps = {
        {obj::kPlayback, cmd::kPlaybackStatus, {}, i(0), "playback_status"},
        {obj::kPlayback, cmd::kPlaybackCurrentId, {}, i(0), "playback_current_id"},
        // pause only acts while playing, and still succeeds
        {obj::kPlayback, cmd::kPlaybackPause, {}, none(), "playback_pause"},
        {obj::kPlayback, cmd::kPlaybackStatus, {}, i(0), "playback_status"},
        // start with no position plays the first entry
        {obj::kPlayback, cmd::kPlaybackStart, {}, none(), "playback_start"},
        {obj::kPlayback, cmd::kPlaybackStatus, {}, i(1), "playback_status"},
        {obj::kPlayback, cmd::kPlaybackCurrentId, {}, i(1), "playback_current_id"},
        {obj::kPlayback, cmd::kPlaybackStart, {}, none(), "playback_start"},
        {obj::kPlayback, cmd::kPlaybackCurrentId, {}, i(1), "playback_current_id"},
        // next: the jump names the new entry, the tickle makes it play
        {obj::kPlaylist, cmd::kPlaylistSetNextRel, {i(1)}, i(2), "set_next_rel 1"},
        {obj::kPlayback, cmd::kPlaybackCurrentId, {}, i(1), "playback_current_id"},
        {obj::kPlayback, cmd::kPlaybackTickle, {}, none(), "playback_tickle"},
        {obj::kPlayback, cmd::kPlaybackCurrentId, {}, i(2), "playback_current_id"},
        // while paused the new entry becomes current only on resume
        {obj::kPlayback, cmd::kPlaybackPause, {}, none(), "playback_pause"},
        {obj::kPlayback, cmd::kPlaybackStatus, {}, i(2), "playback_status"},
        {obj::kPlaylist, cmd::kPlaylistSetNextRel, {i(1)}, i(3), "set_next_rel 1"},
        {obj::kPlayback, cmd::kPlaybackTickle, {}, none(), "playback_tickle"},
        {obj::kPlayback, cmd::kPlaybackCurrentId, {}, i(2), "playback_current_id"},
        {obj::kPlayback, cmd::kPlaybackStart, {}, none(), "playback_start"},
        {obj::kPlayback, cmd::kPlaybackStatus, {}, i(1), "playback_status"},
        {obj::kPlayback, cmd::kPlaybackCurrentId, {}, i(3), "playback_current_id"},
        // no next after the last entry
        {obj::kPlaylist, cmd::kPlaylistSetNextRel, {i(1)}, outside, "set_next_rel 1"},
        {obj::kPlaylist, cmd::kPlaylistSetNextRel, {i(-2)}, i(1), "set_next_rel -2"},
        // stop keeps current_id; a tickle while stopped shows nothing; start begins at the moved
        // position
        {obj::kPlayback, cmd::kPlaybackStop, {}, none(), "playback_stop"},
        {obj::kPlayback, cmd::kPlaybackStatus, {}, i(0), "playback_status"},
        {obj::kPlayback, cmd::kPlaybackCurrentId, {}, i(3), "playback_current_id"},
        {obj::kPlayback, cmd::kPlaybackTickle, {}, none(), "playback_tickle"},
        {obj::kPlayback, cmd::kPlaybackCurrentId, {}, i(3), "playback_current_id"},
        {obj::kPlayback, cmd::kPlaybackStart, {}, none(), "playback_start"},
        {obj::kPlayback, cmd::kPlaybackCurrentId, {}, i(1), "playback_current_id"},
        {obj::kPlaylist,
         cmd::kPlaylistCurrentPos,
         {s("_active")},
         Value::dict({{"name", s("Default")}, {"position", i(0)}}),
         "current_pos _active"},
        {obj::kPlaylist,
         cmd::kPlaylistListEntries,
         {s("_active")},
         ids({1, 2, 3}),
         "list_entries _active"},
        // clearing empties the playlist but playback goes on
        {obj::kPlaylist,
         cmd::kPlaylistReplace,
         {s("_active"), Value::emptyIdList(), i(0)},
         none(),
         "playlist_clear _active"},
        {obj::kPlaylist,
         cmd::kPlaylistListEntries,
         {s("Default")},
         ids({}),
         "list_entries Default"},
        {obj::kPlaylist,
         cmd::kPlaylistCurrentPos,
         {s("_active")},
         Value::dict({{"name", s("Default")}, {"position", i(-1)}}),
         "current_pos _active"},
        {obj::kPlayback, cmd::kPlaybackStatus, {}, i(1), "playback_status"},
        {obj::kPlayback, cmd::kPlaybackCurrentId, {}, i(1), "playback_current_id"},
        {obj::kPlaylist, cmd::kPlaylistSetNextRel, {i(1)}, outside, "set_next_rel 1"},
        // the media library keeps its entries
        {obj::kMedialib,
         cmd::kMedialibGetInfo,
         {i(2)},
         Value::dict({{"id", Value::dict({{"server", i(2)}})}}),
         "get_info 2"},
    };
    // Three media entries and no playlist section. The steps expect the Default playlist to hold
    // ids 1, 2, 3 in that order.
    Standin daemon("[1]\n[2]\n[3]\n");
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    // hello must come before any other request. Its line opens the expected log.
    ASSERT_TRUE(client.hello());
    runSteps(client, steps);

    // The log must hold the hello line and then exactly one line per step, in order, queries
    // included. Any extra or missing line fails the comparison.
    std::vector<std::string> expectedLog = {"hello 24 xmms2-cli"};
    for (const Step& step : steps) expectedLog.push_back(step.logLine);
    EXPECT_EQ(daemon.log(), expectedLog);
}

// With repeat-all, relative jumps wrap around the three entries. With no position, which counts as
// −1: −1−1=−2 wraps to 1 (id 2). Then 1+2=3 wraps to 0 (id 1). Then 0−1 wraps to 2 (id 3).
TEST(StandinPlayback, WrapsJumpsAroundWithRepeatAll) {
    Standin daemon("[1]\n[2]\n[3]\n", {"--repeat-all"});
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    ASSERT_TRUE(client.hello());
    runSteps(
        client,
        {
            {obj::kPlaylist, cmd::kPlaylistSetNextRel, {i(-1)}, i(2), nullptr},  // from no position
            {obj::kPlaylist, cmd::kPlaylistSetNextRel, {i(2)}, i(1), nullptr},
            {obj::kPlaylist, cmd::kPlaylistSetNextRel, {i(-1)}, i(3), nullptr},
        });
}

// Reads the playback clock in milliseconds, the unit seek_ms uses. It takes the integer field of
// the reply and nothing else.
int64_t playtime(RawClient& client) {
    return client.call(obj::kPlayback, cmd::kPlaybackPlaytime).value.integer;
}

TEST(StandinPlayback, PlayTimeRunsWhilePlayingOnly) {
    // Entry 1 has no duration, so it never ends, however far the clock is moved.
    Standin daemon("[1]\ntitle = Endless\n[2]\n");
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    ASSERT_TRUE(client.hello());
    // Before any start the clock reads 0.
    EXPECT_EQ(playtime(client), 0);
    client.call(obj::kPlayback, cmd::kPlaybackStart);

    // Advances, never backwards.
    int64_t last = 0;
    // Polls until the clock passes 50, giving up at kPatience. Each reading must be at least as
    // large as the one before it.
    auto end = std::chrono::steady_clock::now() + kPatience;
    while (last < 50 && std::chrono::steady_clock::now() < end) {
        int64_t now = playtime(client);
        ASSERT_GE(now, last);
        last = now;
    }
    // Fails if the patience ran out before the clock reached 50.
    ASSERT_GE(last, 50);

    // Frozen while paused, however long the pause (the wait only lets time pass).
    client.call(obj::kPlayback, cmd::kPlaybackPause);
    // Two readings around a sleep must match exactly, because the clock is frozen while paused.
    int64_t paused = playtime(client);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(playtime(client), paused);

    // Seeks act while paused or playing; a relative seek stops at 0.
    client.call(obj::kPlayback, cmd::kPlaybackSeekMs, {i(600000), i(xmmsipc::kSeekSet)});
    // An absolute seek while paused lands exactly on its target, since no time runs.
    EXPECT_EQ(playtime(client), 600000);
    client.call(obj::kPlayback, cmd::kPlaybackSeekMs, {i(-1000), i(xmmsipc::kSeekCur)});
    // A relative seek of −1000 from 600000 gives exactly 599000, still frozen.
    EXPECT_EQ(playtime(client), 599000);
    client.call(obj::kPlayback, cmd::kPlaybackStart);
    // After resuming, the clock can only have moved forward from 599000.
    EXPECT_GE(playtime(client), 599000);
    client.call(obj::kPlayback, cmd::kPlaybackSeekMs, {i(-1000000), i(xmmsipc::kSeekCur)});
    // A relative seek of −1000000 from about 599000 would go negative. It is held at 0, so the
    // reading must fall below 599000.
    EXPECT_LT(playtime(client), 599000);

    // Stop keeps the time where it ended and ignores seeks; the next start begins at 0.
    client.call(obj::kPlayback, cmd::kPlaybackSeekMs, {i(600000), i(xmmsipc::kSeekSet)});
    client.call(obj::kPlayback, cmd::kPlaybackStop);
    // Stopping right after a seek to 600000 while playing leaves the clock at that point, or a
    // little past it.
    int64_t stopped = playtime(client);
    EXPECT_GE(stopped, 600000);
    client.call(obj::kPlayback, cmd::kPlaybackSeekMs, {i(5000), i(xmmsipc::kSeekSet)});
    // A seek to 5000 while stopped changes nothing: the clock still reads what it read at the
    // stop.
    EXPECT_EQ(playtime(client), stopped);
    client.call(obj::kPlayback, cmd::kPlaybackStart);
    // A fresh start begins near 0. The bound leaves room for the milliseconds that run between
    // start and the reading.
    EXPECT_LT(playtime(client), 600000);
}

TEST(StandinPlayback, MovesToTheNextEntryWhenATrackEnds) {
    // Two short entries of 200 and 300 ms. Playback runs through both on its own and then stops.
    Standin daemon("[1]\nduration = 200\n[2]\nduration = 300\n");
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    ASSERT_TRUE(client.hello());
    client.call(obj::kPlayback, cmd::kPlaybackStart);
    auto end = std::chrono::steady_clock::now() + kPatience;
    // Busy-polls the status until it reads 0 (stopped), bounded by kPatience. Each check is a full
    // request, so the loop body stays empty.
    while (client.call(obj::kPlayback, cmd::kPlaybackStatus).value.integer != 0 &&
           std::chrono::steady_clock::now() < end) {
    }
    // After the last entry playback stops, at the end of that entry.
    EXPECT_EQ(client.call(obj::kPlayback, cmd::kPlaybackStatus).value, i(0));
    // After the last entry ends, the entry that played last stays current.
    EXPECT_EQ(client.call(obj::kPlayback, cmd::kPlaybackCurrentId).value, i(2));
    // The clock stops at the end of that entry: exactly its 300 ms duration.
    EXPECT_EQ(playtime(client), 300);
    // A seek past the end of a track ends it at once.
    client.call(obj::kPlaylist, cmd::kPlaylistSetNext, {i(0)});
    client.call(obj::kPlayback, cmd::kPlaybackStart);
    // After set_next(0) while stopped, start plays position 0, which is id 1.
    EXPECT_EQ(client.call(obj::kPlayback, cmd::kPlaybackCurrentId).value, i(1));
    client.call(obj::kPlayback, cmd::kPlaybackSeekMs, {i(250), i(xmmsipc::kSeekSet)});
    // Seeking to 250 lands past id 1's 200 ms end. The very next query already shows id 2.
    EXPECT_EQ(client.call(obj::kPlayback, cmd::kPlaybackCurrentId).value, i(2));
}

// Track 1 ends 1 ms after start, so playback moves to position 1 (id 2). Each case runs on a fresh
// daemon, so the request it checks is the first one sent after that end. The second case expects
// +1 to count from position 1 and give id 3; counting from position 0 would give id 2.
TEST(StandinPlayback, CountsPositionsFromTheEntryThatFollowedAnEndedTrack) {
    // The first request after track 1 (1 ms long) has ended; track 2 has no end.
    const Step cases[] = {
        {obj::kPlaylist,
         cmd::kPlaylistCurrentPos,
         {s("_active")},
         Value::dict({{"name", s("Default")}, {"position", i(1)}}),
         nullptr},
        {obj::kPlaylist, cmd::kPlaylistSetNextRel, {i(1)}, i(3), nullptr},
    };
    for (const Step& step : cases) {
        // Names the failing case by its command.
        SCOPED_TRACE(xmmsipc::commandName(step.object, step.command));
        Standin daemon("[1]\nduration = 1\n[2]\n[3]\n");
        ASSERT_TRUE(daemon.ok()) << daemon.error();
        RawClient client(daemon.path());
        ASSERT_TRUE(client.hello());
        client.call(obj::kPlayback, cmd::kPlaybackStart);
        // Only lets track 1 end: a sleep lasts at least this long, and nothing is asked meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A single step, so its request is the first one sent after the sleep.
        runSteps(client, {step});
    }
}

TEST(StandinPlayback, GoesBackToTheFirstEntryAfterTheLast) {
    // Durations of 1000000 ms keep both tracks from ending on their own during the test.
    Standin daemon("[1]\nduration = 1000000\n[2]\nduration = 1000000\n");
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    ASSERT_TRUE(client.hello());
    // Plays position 1 (id 2, the last entry) and seeks past its end. Playback stops, the position
    // returns to 0, and the next start plays id 1.
    runSteps(client,
             {
                 {obj::kPlaylist, cmd::kPlaylistSetNext, {i(1)}, i(2), nullptr},
                 {obj::kPlayback, cmd::kPlaybackStart, {}, none(), nullptr},
                 {obj::kPlayback, cmd::kPlaybackSeekMs, {i(2000000), i(2)}, none(), nullptr},
                 {obj::kPlayback, cmd::kPlaybackStatus, {}, i(0), nullptr},
                 {obj::kPlaylist,
                  cmd::kPlaylistCurrentPos,
                  {s("_active")},
                  Value::dict({{"name", s("Default")}, {"position", i(0)}}),
                  nullptr},
                 {obj::kPlayback, cmd::kPlaybackStart, {}, none(), nullptr},
                 {obj::kPlayback, cmd::kPlaybackCurrentId, {}, i(1), nullptr},
             });
}

// One volume setup. channels is the --volume-channels text, with names and optional =volume parts.
// after is the full dict that volume_get must return once one channel has been set.
struct VolumeCase {
    const char* channels;
    const char* channel;
    int64_t volume;
    std::vector<xmmsipc::DictEntry> after;
};

// Setting one channel leaves the others alone. With "left,right", left set to 85 leaves right at
// 50, which shows that a name without a value starts at 50. With "left=10,right=20", right set to
// 0 leaves left at 10.
TEST(StandinVolume, SetsEachChannelOnItsOwn) {
    const VolumeCase cases[] = {
        {"left,right", "left", 85, {{"left", i(85)}, {"right", i(50)}}},
        {"left=10,right=20", "right", 0, {{"left", i(10)}, {"right", i(0)}}},
        {"master=40", "master", 100, {{"master", i(100)}}},
        {"out", "out", 30, {{"out", i(30)}}},
    };
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(c.channels);
        // An empty library, since only the volume options matter here.
        Standin daemon("", {"--volume-channels", c.channels});
        ASSERT_TRUE(daemon.ok()) << daemon.error();
        RawClient client(daemon.path());
        ASSERT_TRUE(client.hello());
        runSteps(client,
                 {
                     {obj::kPlayback,
                      cmd::kPlaybackVolumeSet,
                      {s(c.channel), i(c.volume)},
                      none(),
                      nullptr},
                     {obj::kPlayback, cmd::kPlaybackVolumeGet, {}, Value::dict(c.after), nullptr},
                 });
        // The set must also show in the daemon's log as "volume_set", the channel and the volume.
        EXPECT_TRUE(daemon.waitForLine(std::string("volume_set ") + c.channel + " " +
                                       std::to_string(c.volume)));
    }
}

TEST(StandinMedialib, ShapesInfoAsADictOfSources) {
    // Each key line is placed under a source. A plain key uses a fixed source for that key (server
    // for id and url, plugin/id3v2 for title, plugin/mad for duration and bitrate). key@source
    // adds a value under that source, and a quoted value loses its quotes.
    Standin daemon(
        "[9]\n"
        "url = file:///music/My+Band/01+Song.mp3\n"
        "title = Song\n"
        "title@client/xmms2-cli = \"My title\"\n"
        "duration = 215000\n"
        "duration@plugin/segment = 500\n"
        "bitrate = 192000\n");
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    ASSERT_TRUE(client.hello());
    Value expected = Value::dict({
        {"id", Value::dict({{"server", i(9)}})},
        {"url", Value::dict({{"server", s("file:///music/My+Band/01+Song.mp3")}})},
        {"title", Value::dict({{"plugin/id3v2", s("Song")}, {"client/xmms2-cli", s("My title")}})},
        {"duration", Value::dict({{"plugin/mad", i(215000)}, {"plugin/segment", i(500)}})},
        {"bitrate", Value::dict({{"plugin/mad", i(192000)}})},
    });
    // The full dict is compared, so any extra key or source makes the test fail.
    EXPECT_EQ(client.call(obj::kMedialib, cmd::kMedialibGetInfo, {i(9)}).value, expected);
}

// A private music tree, made before the stand-in starts so its library can name a file in it.
class MusicTree {
public:
    MusicTree() {
        char pattern[] = "/tmp/standin-music-XXXXXX";
        // mkdtemp fills in the XXXXXX of the buffer in place and returns null on failure. root_
        // stays empty then, which the test checks before using the tree.
        root_ = mkdtemp(pattern) ? pattern : "";
    }
    ~MusicTree() {
        std::error_code ignored;
        // Passing an error_code keeps remove_all from throwing in the destructor. A failed cleanup
        // is ignored.
        std::filesystem::remove_all(root_, ignored);
    }
    // Creates any missing parent directories, then writes a small file. Its contents are not
    // audio; the test only needs the file to exist.
    void add(const std::string& file) {
        std::filesystem::create_directories(
            std::filesystem::path(root_ + "/" + file).parent_path());
        std::ofstream(root_ + "/" + file) << "not really music";
    }
    const std::string& root() const { return root_; }

private:
    std::string root_;
};

// Returns the url's server value. If either level is missing it returns "(none)", so a missing
// entry shows up as a mismatched string rather than a null dereference.
std::string urlOf(RawClient& client, int64_t id) {
    Value info = client.call(obj::kMedialib, cmd::kMedialibGetInfo, {i(id)}).value;
    const Value* url = info.find("url");
    const Value* server = url ? url->find("server") : nullptr;
    return server ? server->text : "(none)";
}

TEST(StandinPlaylist, AddsADirectoryTreeInNaturalOrderDepthFirst) {
    MusicTree music;
    ASSERT_FALSE(music.root().empty());
    // The names cover nested directories, numbers that sort differently by text and by value, a
    // space, and non-ASCII UTF-8 bytes.
    for (const char* file : {"b/2 x.mp3", "a/11.mp3", "a/10.mp3", "a/9.mp3", "Caf\xc3\xa9.mp3"})
        music.add(file);
    // A file the media library knows already keeps its id.
    Standin daemon("[5]\nurl = file://" + music.root() +
                   "/a/9.mp3\n[playlists]\nDefault = empty\n");
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    ASSERT_TRUE(client.hello());

    // The trailing slash is part of the URL that radd receives and logs.
    std::string url = "file://" + music.root() + "/";
    RawClient::Reply added =
        client.call(obj::kPlaylist, cmd::kPlaylistRadd, {s("_active"), Value::string(url)});
    EXPECT_EQ(added.value, none()) << xmmsipc::describe(added.value);
    // Expected order: Café, a/9, a/10, a/11, b/2 x. Inside a, the files sort by number value, so 9
    // comes before 10 and 11. a/9 keeps its id 5, and the new files take 6 to 9 in the order they
    // are added.
    EXPECT_EQ(client.call(obj::kPlaylist, cmd::kPlaylistListEntries, {s("_active")}).value,
              ids({6, 5, 7, 8, 9}));
    // The stored URLs write the space as + and each non-ASCII byte as a lowercase %xx escape.
    const char* expected[] = {"Caf%c3%a9.mp3", "a/9.mp3", "a/10.mp3", "a/11.mp3", "b/2+x.mp3"};
    int64_t id[] = {6, 5, 7, 8, 9};
    for (int n = 0; n < 5; ++n) EXPECT_EQ(urlOf(client, id[n]), url + expected[n]);

    // One URL, any scheme, without looking at it.
    EXPECT_EQ(client
                  .call(obj::kPlaylist, cmd::kPlaylistAddUrl,
                        {s("Default"), s("http://radio.example.org/live")})
                  .value,
              none());
    // The single URL takes the next new id, 10.
    EXPECT_EQ(urlOf(client, 10), "http://radio.example.org/live");
    // The log line carries the URL exactly as it was sent.
    EXPECT_TRUE(daemon.waitForLine("radd _active " + url));
}

// Builds the dict that current_pos returns: the playlist name and the position.
Value position(const char* playlist, int64_t at) {
    return Value::dict({{"name", s(playlist)}, {"position", i(at)}});
}

struct EditCase {
    const char* name;
    uint32_t command;  // remove_entry or move_entry, on the active playlist
    // One position for remove_entry, or a from and a to position for move_entry.
    std::vector<Value> positions;
    Value entries;
    int64_t current;  // the position afterwards; it was 2 (id 3)
};

// Every case starts at position 2 (id 3). The position follows id 3 when it moves. For example,
// moving index 4 to index 0 gives 5,1,2,3,4, so id 3 is now at index 3. Removing id 3 itself
// leaves the position at 1, the entry before it.
TEST(StandinPlaylist, RemovesAndMovesEntriesWithThePositionFollowingItsEntry) {
    const EditCase cases[] = {
        {"remove before the current", cmd::kPlaylistRemoveEntry, {i(0)}, ids({2, 3, 4, 5}), 1},
        {"remove the current", cmd::kPlaylistRemoveEntry, {i(2)}, ids({1, 2, 4, 5}), 1},
        {"remove after the current", cmd::kPlaylistRemoveEntry, {i(4)}, ids({1, 2, 3, 4}), 2},
        {"move the current", cmd::kPlaylistMoveEntry, {i(2), i(0)}, ids({3, 1, 2, 4, 5}), 0},
        {"move from before to after",
         cmd::kPlaylistMoveEntry,
         {i(0), i(4)},
         ids({2, 3, 4, 5, 1}),
         1},
        {"move from after to before",
         cmd::kPlaylistMoveEntry,
         {i(4), i(0)},
         ids({5, 1, 2, 3, 4}),
         3},
        {"move behind the current", cmd::kPlaylistMoveEntry, {i(3), i(4)}, ids({1, 2, 3, 5, 4}), 2},
        {"move onto the current's place",
         cmd::kPlaylistMoveEntry,
         {i(1), i(2)},
         ids({1, 3, 2, 4, 5}),
         1},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        Standin daemon("[1]\n[2]\n[3]\n[4]\n[5]\n");
        ASSERT_TRUE(daemon.ok()) << daemon.error();
        RawClient client(daemon.path());
        ASSERT_TRUE(client.hello());
        // The arguments are the playlist name first, then the case's positions.
        std::vector<Value> args = {s("_active")};
        args.insert(args.end(), c.positions.begin(), c.positions.end());
        runSteps(
            client,
            {
                {obj::kPlaylist, cmd::kPlaylistSetNext, {i(2)}, i(3), nullptr},
                {obj::kPlaylist, c.command, args, none(), nullptr},
                {obj::kPlaylist, cmd::kPlaylistListEntries, {s("_active")}, c.entries, nullptr},
                {obj::kPlaylist,
                 cmd::kPlaylistCurrentPos,
                 {s("_active")},
                 position("Default", c.current),
                 nullptr},
            });
    }
}

// id 2 plays from position 1 when it is removed. It keeps playing, and when it ends, id 3 follows:
// the entry that came after it.
TEST(StandinPlaylist, RemovingThePlayingEntryLetsTheOneAfterItFollow) {
    Standin daemon("[1]\nduration = 1000000\n[2]\nduration = 1000000\n[3]\n");
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    ASSERT_TRUE(client.hello());
    runSteps(client,
             {
                 {obj::kPlaylist, cmd::kPlaylistSetNext, {i(1)}, i(2), nullptr},
                 {obj::kPlayback, cmd::kPlaybackStart, {}, none(), nullptr},
                 {obj::kPlaylist, cmd::kPlaylistRemoveEntry, {s("_active"), i(1)}, none(), nullptr},
                 {obj::kPlayback, cmd::kPlaybackCurrentId, {}, i(2), nullptr},
                 {obj::kPlayback, cmd::kPlaybackSeekMs, {i(2000000), i(2)}, none(), nullptr},
                 {obj::kPlayback, cmd::kPlaybackCurrentId, {}, i(3), nullptr},
             });
}

// The integer of each list item, in list order.
std::vector<int64_t> idsOf(const Value& list) {
    std::vector<int64_t> out;
    for (const Value& item : list.items) out.push_back(item.integer);
    return out;
}

struct ShuffleCase {
    const char* name;
    int64_t before;  // the position, -1 for none
    int64_t action;
    int64_t first;    // the entry shuffled to the front, 0 when any
    // -2 is a marker, not a position. It means the position is checked by the entry found there.
    int64_t after;    // the position afterwards; -2: where `current` went
    int64_t current;  // the entry at the position afterwards, 0 when none
};

// Twenty entries make an unshuffled result too unlikely to occur. Each action decides where the
// position ends up: on the current entry moved to the front, on that entry wherever it landed, or
// on nothing.
TEST(StandinPlaylist, ShufflesWithTheDaemonsPositionActions) {
    const ShuffleCase cases[] = {
        {"current to the front", 5, xmmsipc::kReplaceCurrentToFront, 6, 0, 6},
        {"keep the position on the entry", 5, xmmsipc::kReplaceKeepPosition, 0, -2, 6},
        {"forget the position", 5, xmmsipc::kReplaceForgetPosition, 0, -1, 0},
        // Index -1 is the last entry to the daemon.
        {"no position: the last entry to the front", -1, xmmsipc::kReplaceCurrentToFront, 20, 0,
         20},
        {"no position kept: the last entry's place", -1, xmmsipc::kReplaceKeepPosition, 0, -2, 20},
    };
    std::string library;
    std::vector<int64_t> original;
    for (int64_t id = 1; id <= 20; ++id) {
        library += "[" + std::to_string(id) + "]\n";
        original.push_back(id);
    }
    for (const ShuffleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Standin daemon(library);
        ASSERT_TRUE(daemon.ok()) << daemon.error();
        RawClient client(daemon.path());
        ASSERT_TRUE(client.hello());
        // Without this call the playlist keeps no position, which counts as index −1.
        if (c.before >= 0) client.call(obj::kPlaylist, cmd::kPlaylistSetNext, {i(c.before)});
        // Replacing the active playlist with a random order of itself is a shuffle. The third
        // argument picks the position action.
        RawClient::Reply shuffled =
            client.call(obj::kPlaylist, cmd::kPlaylistReplace,
                        {s("_active"), Value::randomOrderOf("_active"), i(c.action)});
        ASSERT_EQ(shuffled.value, none()) << xmmsipc::describe(shuffled.value);
        std::vector<int64_t> entries =
            idsOf(client.call(obj::kPlaylist, cmd::kPlaylistListEntries, {s("_active")}).value);
        int64_t at = client.call(obj::kPlaylist, cmd::kPlaylistCurrentPos, {s("_active")})
                         .value.find("position")
                         ->integer;

        // The shuffle may only reorder. Sorting both lists checks that it is the same twenty ids.
        std::vector<int64_t> sorted = entries;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, original) << "the same entries";
        // Besides the entry put first, twenty entries keeping their order by chance is
        // as good as impossible (1 in 19!).
        std::vector<int64_t> rest = entries;
        // The entry sent to the front is not in random order, so it is checked on its own and left
        // out of the sortedness check.
        if (c.first) {
            EXPECT_EQ(entries.front(), c.first);
            rest.erase(rest.begin());
        }
        EXPECT_FALSE(std::is_sorted(rest.begin(), rest.end()));
        if (c.after == -2) {
            // Guards the index below: −1 here would index out of range.
            ASSERT_GE(at, 0);
            EXPECT_EQ(entries[at], c.current);
        } else {
            EXPECT_EQ(at, c.after);
        }
    }
}

TEST(StandinPlaylist, ShufflesAnEmptyPlaylistToNothing) {
    // A default Standin has no library and an empty Default playlist.
    Standin daemon;
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    ASSERT_TRUE(client.hello());
    runSteps(client, {
                         {obj::kPlaylist,
                          cmd::kPlaylistReplace,
                          {s("Default"), Value::randomOrderOf("_active"), i(2)},
                          none(),
                          "playlist_shuffle Default 2"},
                         {obj::kPlaylist,
                          cmd::kPlaylistListEntries,
                          {s("_active")},
                          ids({}),
                          "list_entries _active"},
                         {obj::kPlaylist,
                          cmd::kPlaylistCurrentPos,
                          {s("_active")},
                          position("Default", -1),
                          "current_pos _active"},
                     });
    // runSteps does not look at the log lines in these steps. Only the shuffle line is checked in
    // the log, here.
    EXPECT_TRUE(daemon.waitForLine("playlist_shuffle Default 2"));
}

TEST(StandinConfig, KeepsTheRepeatValuesAsTheDaemonDoes) {
    struct Case {
        std::vector<std::string> options;
        const char* repeatAll;
    };
    // Without --repeat-all, repeat_all reads "0". With it, it reads "1". repeat_one reads "0" in
    // both cases.
    for (const Case& c : {Case{{}, "0"}, Case{{"--repeat-all"}, "1"}}) {
        Standin daemon("", c.options);
        ASSERT_TRUE(daemon.ok()) << daemon.error();
        RawClient client(daemon.path());
        ASSERT_TRUE(client.hello());
        runSteps(client, {
                             {obj::kConfig,
                              cmd::kConfigGetValue,
                              {s("playlist.repeat_all")},
                              s(c.repeatAll),
                              "get_value playlist.repeat_all"},
                             {obj::kConfig,
                              cmd::kConfigGetValue,
                              {s("playlist.repeat_one")},
                              s("0"),
                              "get_value playlist.repeat_one"},
                             // Values are strings, stored whatever they say.
                             {obj::kConfig,
                              cmd::kConfigSetValue,
                              {s("playlist.repeat_one"), s("true")},
                              none(),
                              "set_value playlist.repeat_one true"},
                             {obj::kConfig,
                              cmd::kConfigGetValue,
                              {s("playlist.repeat_one")},
                              s("true"),
                              "get_value playlist.repeat_one"},
                         });
    }
}

// Track ends are reached by seeking past them. Durations are long enough not to end
// on their own.
TEST(StandinConfig, RepeatValuesChangeWhatFollowsATrack) {
    // Each case sets both repeat values, plays id 2 (the last entry) and seeks past its end. The
    // cases show the rules. Repeat-one replays id 2 and wins over repeat-all. A jump made while
    // playing wins over repeat-one. "true" and "yes" count as off, while "2" counts as on, so the
    // values are read by their leading digits.
    struct Case {
        const char* name;
        const char* repeatAll;
        const char* repeatOne;
        bool jump;       // set_next(0) while the last entry plays
        int64_t nextId;  // 0: playback stopped
    };
    const Case cases[] = {
        {"no repeat", "0", "0", false, 0},
        {"repeat all", "1", "0", false, 1},
        {"repeat one", "0", "1", false, 2},
        {"repeat one wins", "1", "1", false, 2},
        {"repeat one after a jump", "0", "1", true, 1},
        {"a word counts as off", "true", "yes", false, 0},
        {"leading digits count", "2", "0", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Standin daemon("[1]\nduration = 1000000\n[2]\nduration = 1000000\n");
        ASSERT_TRUE(daemon.ok()) << daemon.error();
        RawClient client(daemon.path());
        ASSERT_TRUE(client.hello());
        // Each value is set through the config object, not through a start option.
        client.call(obj::kConfig, cmd::kConfigSetValue, {s("playlist.repeat_all"), s(c.repeatAll)});
        client.call(obj::kConfig, cmd::kConfigSetValue, {s("playlist.repeat_one"), s(c.repeatOne)});
        // Position 1 is id 2, the last of the two entries.
        client.call(obj::kPlaylist, cmd::kPlaylistSetNext, {i(1)});
        client.call(obj::kPlayback, cmd::kPlaybackStart);
        if (c.jump) client.call(obj::kPlaylist, cmd::kPlaylistSetNext, {i(0)});
        client.call(obj::kPlayback, cmd::kPlaybackSeekMs, {i(2000000), i(2)});
        // Status 1 (playing) when an entry must follow, 0 (stopped) when none does.
        EXPECT_EQ(client.call(obj::kPlayback, cmd::kPlaybackStatus).value, i(c.nextId ? 1 : 0));
        if (c.nextId) {
            EXPECT_EQ(client.call(obj::kPlayback, cmd::kPlaybackCurrentId).value, i(c.nextId));
            // The next entry starts near 0, not at the seek target.
            EXPECT_LT(playtime(client), 1000000) << "the next track starts from its beginning";
        }
    }
    // Repeat-all set at run time makes relative jumps wrap, absolute ones not.
    Standin daemon("[1]\n[2]\n");
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    ASSERT_TRUE(client.hello());
    const Value outside = Value::error("Can't set pos outside the current playlist!");
    runSteps(client, {
                         {obj::kPlaylist, cmd::kPlaylistSetNext, {i(0)}, i(1), nullptr},
                         {obj::kPlaylist, cmd::kPlaylistSetNextRel, {i(-1)}, outside, nullptr},
                         {obj::kConfig,
                          cmd::kConfigSetValue,
                          {s("playlist.repeat_all"), s("1")},
                          none(),
                          nullptr},
                         {obj::kPlaylist, cmd::kPlaylistSetNextRel, {i(-1)}, i(2), nullptr},
                         {obj::kPlaylist, cmd::kPlaylistSetNext, {i(2)}, outside, nullptr},
                     });
}

TEST(StandinConnections, CutsTheByteStreamIntoFrames) {
    Standin daemon("[1]\n");
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    // Three requests in one write...
    client.send(xmmsipc::encodeRequest(obj::kMain, cmd::kMainHello, 0, {i(24), s("xmms2-cli")}) +
                xmmsipc::encodeRequest(obj::kPlayback, cmd::kPlaybackStart, 1, {}) +
                xmmsipc::encodeRequest(obj::kPlayback, cmd::kPlaybackCurrentId, 2, {}));
    // Each read takes one reply. The cookies show the single write was split into three requests.
    for (uint32_t cookie = 0; cookie < 3; ++cookie) EXPECT_EQ(client.read().cookie, cookie);
    // ...and one a byte at a time.
    for (char byte : xmmsipc::encodeRequest(obj::kPlayback, cmd::kPlaybackStatus, 3, {}))
        client.send(std::string(1, byte));
    RawClient::Reply reply = client.read();
    EXPECT_EQ(reply.cookie, 3u);
    // Status 1 (playing), left by the start sent in the batch above.
    EXPECT_EQ(reply.value, i(1));
}

TEST(StandinConnections, ServesSeveralClientsAtOnce) {
    // radd replies are held back and seek_ms requests are hung up on, so one connection can be
    // stalled and another cut while a third is watched.
    Standin daemon("[1]\n", {"--delay", "radd=600000", "--hang-up", "seek_ms"});
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient first(daemon.path()), second(daemon.path()), third(daemon.path());
    // The hello replies count up by connection: 1 for the first, 2 for the second.
    EXPECT_EQ(first.call(obj::kMain, cmd::kMainHello, {i(24), s("one")}).value, i(1));
    EXPECT_EQ(second.call(obj::kMain, cmd::kMainHello, {i(24), s("two")}).value, i(2));
    ASSERT_TRUE(third.hello());

    // One state for all; a reply held back holds up only its own connection.
    first.send(xmmsipc::encodeRequest(obj::kPlaylist, cmd::kPlaylistRadd, first.nextCookie(),
                                      {s("_active"), s("file:///nonexistent")}));
    // Waits until the radd is logged, so it has reached the daemon before the other clients act.
    ASSERT_TRUE(daemon.waitForLine("radd _active file:///nonexistent"));
    second.call(obj::kPlayback, cmd::kPlaybackStart);
    // The third client sees the second client's start: all connections share one playback state,
    // while the first client's reply is still held back.
    EXPECT_EQ(third.call(obj::kPlayback, cmd::kPlaybackStatus).value, i(1));

    // A request to hang up on closes its connection, unanswered; the others go on.
    second.send(xmmsipc::encodeRequest(obj::kPlayback, cmd::kPlaybackSeekMs, second.nextCookie(),
                                       {i(1000), i(2)}));
    // The connection is closed without a reply to the seek.
    EXPECT_TRUE(second.closedByPeer());
    // The request is still logged even though it went unanswered.
    EXPECT_TRUE(daemon.waitForLine("seek_ms 1000 2"));
    // The third connection still works, and the seek left the current entry at id 1.
    EXPECT_EQ(third.call(obj::kPlayback, cmd::kPlaybackCurrentId).value, i(1));
}

}  // namespace
