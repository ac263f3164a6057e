// The stand-in's broadcasts: what a subscribed client hears of its own requests and of
// other clients' (playlist edits, jumps, shuffles, clears, config changes, entries
// examined), in the daemon's order relative to the replies, and of playback moving on
// by itself.
#include <gtest/gtest.h>

#include <map>

#include "tests/standin/rawclient.h"
#include "tests/support/standin.h"

using xmmsipc::Value;
namespace obj = xmmsipc::obj;
namespace cmd = xmmsipc::cmd;
namespace change = xmmsipc::playlistChange;

namespace {

Value i(int64_t v) { return Value::int64(v); }
Value s(const char* text) { return Value::string(text); }

// One message as the subscriber sees it: the subscription's cookie and the value.
struct Heard {
    uint32_t cookie;
    Value value;
};

bool operator==(const Heard& a, const Heard& b) {
    return a.cookie == b.cookie && a.value == b.value;
}

void PrintTo(const Heard& h, std::ostream* os) {
    *os << "cookie " << h.cookie << ": " << xmmsipc::describe(h.value);
}

// The subscriber's cookies: hello is 0, then one subscription each.
constexpr uint32_t kPlaylistCookie = 1, kPositionCookie = 2, kConfigCookie = 3, kMediaCookie = 4;

// A client subscribed to every broadcast the stand-in sends but "loaded".
class Subscriber {
public:
    explicit Subscriber(const std::string& path) : client(path) {
        EXPECT_TRUE(client.hello());
        for (uint32_t broadcast :
             {xmmsipc::broadcast::kPlaylistChanged, xmmsipc::broadcast::kPlaylistCurrentPos,
              xmmsipc::broadcast::kConfigValueChanged, xmmsipc::broadcast::kMedialibEntryChanged})
            client.send(
                xmmsipc::encodeRequest(obj::kSignal, cmd::kBroadcast, cookie++, {i(broadcast)}));
    }

    // Sends a request and returns what arrives up to its reply: broadcasts first, then the
    // reply as a Heard with cookie `kReplyMark`.
    std::vector<Heard> call(uint32_t object, uint32_t command, std::vector<Value> args) {
        client.send(xmmsipc::encodeRequest(object, command, cookie, std::move(args)));
        std::vector<Heard> heard;
        for (;;) {
            RawClient::Reply r = client.read();
            if (!r.received) {
                ADD_FAILURE() << "no reply";
                return heard;
            }
            if (r.object == obj::kSignal) {
                EXPECT_EQ(r.command, cmd::kBroadcast);
                heard.push_back({r.cookie, r.value});
                continue;
            }
            EXPECT_EQ(r.cookie, cookie);
            ++cookie;
            heard.push_back({kReplyMark, r.value});
            return heard;
        }
    }

    // What arrived since the last request, read up to the reply of a request that changes
    // nothing.
    std::vector<Heard> heard() {
        std::vector<Heard> got = call(obj::kPlayback, cmd::kPlaybackStatus, {});
        got.pop_back();
        return got;
    }

    static constexpr uint32_t kReplyMark = 0xffffffff;
    RawClient client;
    uint32_t cookie = 1;  // after the hello
};

Heard update(const char* playlist) {
    return {kPlaylistCookie, Value::dict({{"name", s(playlist)}, {"type", i(change::kUpdate)}})};
}

Heard changed(const char* playlist, std::vector<xmmsipc::DictEntry> keys, int64_t type) {
    keys.insert(keys.begin(), {"name", s(playlist)});
    keys.push_back({"type", i(type)});
    return {kPlaylistCookie, Value::dict(std::move(keys))};
}

Heard position(int64_t at) {
    return {kPositionCookie, Value::dict({{"name", s("Default")}, {"position", i(at)}})};
}

Heard examined(int64_t id) { return {kMediaCookie, i(id)}; }

Heard reply(Value value) { return {Subscriber::kReplyMark, std::move(value)}; }

struct Step {
    const char* name;
    uint32_t object, command;
    std::vector<Value> args;
    std::vector<Heard> heard;  // by the subscriber, after the other client's reply
};

TEST(StandinBroadcasts, TellSubscribersOfAnotherClientsChangesInTheDaemonsOrder) {
    const Step steps[] = {
        {"add_url",
         obj::kPlaylist,
         cmd::kPlaylistAddUrl,
         {s("_active"), s("http://radio.example/one")},
         {update("Default"), changed("Default", {{"id", i(4)}, {"position", i(3)}}, change::kAdd),
          examined(4)}},
        {"remove without a position",
         obj::kPlaylist,
         cmd::kPlaylistRemoveEntry,
         {s("_active"), i(0)},
         {update("Default"), changed("Default", {{"position", i(0)}}, change::kRemove)}},
        {"set_next", obj::kPlaylist, cmd::kPlaylistSetNext, {i(1)}, {position(1)}},
        {"set_next to the same position",
         obj::kPlaylist,
         cmd::kPlaylistSetNext,
         {i(1)},
         {position(1)}},
        {"move the current entry",
         obj::kPlaylist,
         cmd::kPlaylistMoveEntry,
         {s("_active"), i(1), i(0)},
         {update("Default"),
          changed("Default", {{"id", i(3)}, {"position", i(1)}, {"newposition", i(0)}},
                  change::kMove),
          position(0)}},
        {"remove the current entry",
         obj::kPlaylist,
         cmd::kPlaylistRemoveEntry,
         {s("_active"), i(0)},
         {update("Default"), changed("Default", {{"position", i(0)}}, change::kRemove),
          position(0)}},
        // Two entries, the current one first: the order is known.
        {"shuffle",
         obj::kPlaylist,
         cmd::kPlaylistReplace,
         {s("_active"), Value::randomOrderOf("_active"), i(2)},
         {update("Default"), changed("Default", {{"id", i(2)}}, change::kReplace), position(0)}},
        {"config value",
         obj::kConfig,
         cmd::kConfigSetValue,
         {s("playlist.repeat_all"), s("1")},
         {{kConfigCookie, Value::dict({{"playlist.repeat_all", s("1")}})}}},
        {"config value unchanged",
         obj::kConfig,
         cmd::kConfigSetValue,
         {s("playlist.repeat_all"), s("1")},
         {}},
        {"another playlist",
         obj::kPlaylist,
         cmd::kPlaylistAddUrl,
         {s("Other"), s("http://radio.example/two")},
         {update("Other"), changed("Other", {{"id", i(5)}, {"position", i(0)}}, change::kAdd),
          examined(5)}},
        {"an entry known already",
         obj::kPlaylist,
         cmd::kPlaylistAddUrl,
         {s("Other"), s("http://radio.example/two")},
         {update("Other"), changed("Other", {{"id", i(5)}, {"position", i(1)}}, change::kAdd)}},
        {"clear",
         obj::kPlaylist,
         cmd::kPlaylistReplace,
         {s("_active"), Value::emptyIdList(), i(0)},
         {update("Default"), changed("Default", {}, change::kReplace), position(-1)}},
        {"a refused request", obj::kPlaylist, cmd::kPlaylistSetNext, {i(0)}, {}},
    };
    Standin daemon("[1]\n[2]\n[3]\n[playlists]\nDefault = 1,2,3\nOther = empty\n");
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    Subscriber subscriber(daemon.path());
    RawClient other(daemon.path());
    ASSERT_TRUE(other.hello());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        RawClient::Reply answer = other.call(step.object, step.command, step.args);
        // The other client subscribed to nothing: the next message is its reply.
        ASSERT_TRUE(answer.received);
        EXPECT_NE(answer.object, obj::kSignal);
        EXPECT_EQ(subscriber.heard(), step.heard);
    }
    EXPECT_TRUE(daemon.waitForLine("broadcast 10"));
}

// What a request causes comes before its reply; the examination of a new entry after it.
TEST(StandinBroadcasts, ComeAroundTheReplyAsTheDaemonSendsThem) {
    Standin daemon("[1]\n[2]\n");
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    Subscriber subscriber(daemon.path());
    EXPECT_EQ(subscriber.call(obj::kPlaylist, cmd::kPlaylistSetNext, {i(1)}),
              (std::vector<Heard>{position(1), reply(i(2))}));
    EXPECT_EQ(
        subscriber.call(obj::kPlaylist, cmd::kPlaylistAddUrl,
                        {s("_active"), s("http://radio.example/one")}),
        (std::vector<Heard>{update("Default"),
                            changed("Default", {{"id", i(3)}, {"position", i(2)}}, change::kAdd),
                            reply(Value::none())}));
    EXPECT_EQ(subscriber.heard(), std::vector<Heard>{examined(3)});
    // A start without a position puts it on the first entry.
    subscriber.call(obj::kPlaylist, cmd::kPlaylistReplace,
                    {s("_active"), Value::emptyIdList(), i(0)});
    subscriber.call(obj::kPlaylist, cmd::kPlaylistAddUrl, {s("_active"), s("http://b.example/")});
    subscriber.heard();
    EXPECT_EQ(subscriber.call(obj::kPlayback, cmd::kPlaybackStart, {}),
              (std::vector<Heard>{position(0), reply(Value::none())}));
}

// Nobody asks anything: the position broadcasts come as the tracks end.
TEST(StandinBroadcasts, FollowPlaybackFromTrackToTrackUnasked) {
    Standin daemon("[1]\nduration = 30\n[2]\nduration = 30\n");
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    Subscriber subscriber(daemon.path());
    EXPECT_EQ(subscriber.call(obj::kPlayback, cmd::kPlaybackStart, {}),
              (std::vector<Heard>{position(0), reply(Value::none())}));
    // The next track at the end of the first, then back to the first at the end of the
    // playlist.
    for (int64_t at : {1, 0}) {
        RawClient::Reply r = subscriber.client.read();
        ASSERT_TRUE(r.received);
        EXPECT_EQ((Heard{r.cookie, r.value}), position(at));
    }
    EXPECT_EQ(subscriber.call(obj::kPlayback, cmd::kPlaybackStatus, {}),
              std::vector<Heard>{reply(i(0))});
}

// Every broadcast and signal of the protocol can be subscribed to; those the stand-in
// produces arrive (clients coming and going, new entries, the quit at shutdown), the
// others never do, and nothing is answered.
TEST(StandinBroadcasts, AcceptsEverySubscriptionAndSendsWhatTheStandinProduces) {
    Standin daemon("[1]\n");
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient watcher(daemon.path());
    ASSERT_TRUE(watcher.hello());
    uint32_t cookie = 1;
    std::map<uint32_t, uint32_t> cookieOf;  // broadcast id -> its subscription's cookie
    for (uint32_t id = 0; id <= xmmsipc::broadcast::kClientDisconnected; ++id) {
        const bool signal = !xmmsipc::isBroadcast(id);
        cookieOf[id] = cookie;
        watcher.send(xmmsipc::encodeRequest(obj::kSignal, signal ? cmd::kSignal : cmd::kBroadcast,
                                            cookie++, {i(id)}));
    }
    // What the watcher heard (broadcast id and value) up to the reply of a status query.
    auto heard = [&]() {
        watcher.send(xmmsipc::encodeRequest(obj::kPlayback, cmd::kPlaybackStatus, cookie, {}));
        std::vector<std::pair<uint32_t, Value>> got;
        for (;;) {
            RawClient::Reply r = watcher.read();
            if (!r.received || r.cookie == cookie) break;
            for (const auto& [id, subscribed] : cookieOf)
                if (subscribed == r.cookie) got.push_back({id, r.value});
        }
        ++cookie;
        return got;
    };
    using Heard = std::vector<std::pair<uint32_t, Value>>;
    namespace b = xmmsipc::broadcast;
    EXPECT_EQ(heard(), Heard{});
    {
        RawClient other(daemon.path());
        ASSERT_TRUE(other.hello());
        EXPECT_EQ(heard(), (Heard{{b::kClientConnected, i(2)}}));
        ASSERT_TRUE(other
                        .call(obj::kPlaylist, cmd::kPlaylistAddUrl,
                              {s("_active"), s("http://radio.example/one")})
                        .received);
        EXPECT_EQ(
            heard(),
            (Heard{{b::kMedialibEntryAdded, i(2)},
                   {b::kCollectionChanged,
                    Value::dict(
                        {{"name", s("Default")}, {"namespace", s("Playlists")}, {"type", i(1)}})},
                   {b::kPlaylistChanged, update("Default").value},
                   {b::kPlaylistChanged,
                    changed("Default", {{"id", i(2)}, {"position", i(1)}}, change::kAdd).value},
                   {b::kMedialibEntryChanged, i(2)}}));
    }
    EXPECT_EQ(heard(), (Heard{{b::kClientDisconnected, i(2)}}));

    // Quit: the sender's reply, the watcher's quit broadcast, then both connections end.
    RawClient quitter(daemon.path());
    ASSERT_TRUE(quitter.hello());
    RawClient::Reply done = quitter.call(obj::kMain, cmd::kMainQuit);
    EXPECT_EQ(done.value, Value::none());
    EXPECT_TRUE(quitter.closedByPeer());
    for (;;) {
        RawClient::Reply r = watcher.read();
        ASSERT_TRUE(r.received) << "no quit broadcast";
        if (r.cookie != cookieOf[b::kQuit]) continue;  // the quitter's coming
        EXPECT_TRUE(r.value.is(xmmsipc::Type::Int64) && r.value.integer >= 0)
            << xmmsipc::describe(r.value);
        break;
    }
    EXPECT_TRUE(watcher.closedByPeer());
    EXPECT_TRUE(daemon.waitForLine("quit"));
}

}  // namespace
