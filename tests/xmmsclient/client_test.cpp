// The client calls against a scripted in-test daemon: the bytes each request puts
// on the wire, the getters on the replies, the property source preference, replies
// matched by cookie, and failures (connect, daemon gone, malformed replies).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xmmsclient/xmmsclient.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "player/xmmsclient/transport.h"
#include "tests/xmmsclient/fake_daemon.h"
#include "tests/xmmsclient/hex.h"

namespace {

using xmmsipc::Frame;
using xmmsipc::Type;
using xmmsipc::Value;
namespace obj = xmmsipc::obj;
namespace cmd = xmmsipc::cmd;

using Result = std::unique_ptr<xmmsc_result_t, decltype(&xmmsc_result_unref)>;

// Blocks until the result is complete, then hands it to a Result so it is released with
// xmmsc_result_unref when the test scope ends. Waiting comes first because several tests read
// daemon.requests() right after, and the reply only comes once the request has arrived.
Result waited(xmmsc_result_t* r) {
    xmmsc_result_wait(r);
    return Result(r, &xmmsc_result_unref);
}

// Maps a null C string to "(null)" so error texts can be compared with EXPECT_EQ as std::string;
// the DaemonGone test expects "(null)" for a request that got no error.
std::string textOf(const char* s) { return s ? s : "(null)"; }

// Picks out the handshake frame by its object and command, so custom handlers can keep answering
// it with FakeDaemon::standard and let xmmsc_connect succeed.
bool isHello(const Frame& f) {
    return f.header.object == obj::kMain && f.header.command == cmd::kMainHello;
}

// Replies to every request but hello with `value`.
FakeDaemon::Handler answerWith(Value value) {
    // Captures `value` by copy, so the handler stays valid after answerWith returns and can be
    // installed with setHandler for any number of requests.
    return [value](const Frame& f) {
        return isHello(f) ? FakeDaemon::standard(f) : FakeDaemon::reply(f, value);
    };
}

// Each test gets its own FakeDaemon and a connection named "xmms2-cli" that SetUp connects to it.
// `daemon` is declared before `c`, so the daemon exists before the connection is made.
class Client : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp stops the test body from running, so no test uses a null connection
        // or one that failed to connect; the failure message carries the client's last error.
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(xmmsc_connect(c, daemon.url().c_str()), 1) << textOf(xmmsc_get_last_error(c));
    }
    // Runs before the members are destroyed, so the connection is released while the FakeDaemon is
    // still alive.
    void TearDown() override { xmmsc_unref(c); }

    FakeDaemon daemon;
    xmmsc_connection_t* c = xmmsc_init("xmms2-cli");
};

// After a successful connect the daemon has seen exactly one frame, the hello, and its bytes must
// equal a request with cookie 0 carrying the version 24 and the name given to xmmsc_init.
TEST_F(Client, HelloIsTheFirstMessageWithVersionAndName) {
    // A successful connect leaves no last error.
    EXPECT_EQ(xmmsc_get_last_error(c), nullptr);
    const std::vector<Frame> got = daemon.requests();
    ASSERT_EQ(got.size(), 1u);
    // Header and payload are joined back into raw bytes, so one comparison covers every header
    // field and the whole payload; comparing as hex shows where the bytes differ.
    std::string bytes;
    xmmsipc::encodeHeader(got[0].header, bytes);
    bytes += got[0].payload;
    EXPECT_EQ(toHex(bytes),
              toHex(xmmsipc::encodeRequest(obj::kMain, cmd::kMainHello, 0,
                                           {Value::int64(24), Value::string("xmms2-cli")})));
}

// Each call puts exactly the protocol's object, command and arguments on the wire,
// with cookies counting up from the hello's 0.
TEST_F(Client, EachRequestSendsItsCommandAndArguments) {
    // `call` is a std::function so that plain library functions taking only the connection and
    // lambdas that supply extra arguments fit the same table.
    struct Case {
        const char* name;
        std::function<xmmsc_result_t*(xmmsc_connection_t*)> call;
        uint32_t object, command;
        std::vector<Value> args;
    };
    // The name the client sends when a playlist argument is null, as the "null" cases below show.
    const Value active = Value::string("_active");
    // Notable expectations in this table: a null playlist name is sent as "_active"; 32-bit inputs
    // above 2147483647 (seek 4000000000, id 4294967295) go out as 2147483647; clear and both
    // shuffles travel as kPlaylistReplace and differ only in their second and third arguments;
    // URLs are sent percent-encoded.
    const Case cases[] = {
        {"start", xmmsc_playback_start, obj::kPlayback, cmd::kPlaybackStart, {}},
        {"stop", xmmsc_playback_stop, obj::kPlayback, cmd::kPlaybackStop, {}},
        {"pause", xmmsc_playback_pause, obj::kPlayback, cmd::kPlaybackPause, {}},
        {"tickle", xmmsc_playback_tickle, obj::kPlayback, cmd::kPlaybackTickle, {}},
        {"playtime", xmmsc_playback_playtime, obj::kPlayback, cmd::kPlaybackPlaytime, {}},
        {"status", xmmsc_playback_status, obj::kPlayback, cmd::kPlaybackStatus, {}},
        {"current_id", xmmsc_playback_current_id, obj::kPlayback, cmd::kPlaybackCurrentId, {}},
        {"volume_get", xmmsc_playback_volume_get, obj::kPlayback, cmd::kPlaybackVolumeGet, {}},
        {"seek_ms",
         [](auto* c) { return xmmsc_playback_seek_ms(c, 30000); },
         obj::kPlayback,
         cmd::kPlaybackSeekMs,
         {Value::int64(30000), Value::int64(2)}},
        {"seek_ms beyond 32 bits",
         [](auto* c) { return xmmsc_playback_seek_ms(c, 4000000000u); },
         obj::kPlayback,
         cmd::kPlaybackSeekMs,
         {Value::int64(2147483647), Value::int64(2)}},
        {"get_info beyond 32 bits",
         [](auto* c) { return xmmsc_medialib_get_info(c, 4294967295u); },
         obj::kMedialib,
         cmd::kMedialibGetInfo,
         {Value::int64(2147483647)}},
        {"volume_set",
         [](auto* c) { return xmmsc_playback_volume_set(c, "out", 85); },
         obj::kPlayback,
         cmd::kPlaybackVolumeSet,
         {Value::string("out"), Value::int64(85)}},
        {"set_next_rel",
         [](auto* c) { return xmmsc_playlist_set_next_rel(c, -1); },
         obj::kPlaylist,
         cmd::kPlaylistSetNextRel,
         {Value::int64(-1)}},
        {"current_active",
         xmmsc_playlist_current_active,
         obj::kPlaylist,
         cmd::kPlaylistCurrentActive,
         {}},
        {"list_entries null",
         [](auto* c) { return xmmsc_playlist_list_entries(c, nullptr); },
         obj::kPlaylist,
         cmd::kPlaylistListEntries,
         {active}},
        {"list_entries named",
         [](auto* c) { return xmmsc_playlist_list_entries(c, "Party"); },
         obj::kPlaylist,
         cmd::kPlaylistListEntries,
         {Value::string("Party")}},
        {"radd encodes",
         [](auto* c) {
             // The expected text shows the encoding: a space becomes '+', each byte of the UTF-8
             // 'é' becomes a lowercase %xx escape, and ':' and '/' stay as they are.
             return xmmsc_playlist_radd(c, nullptr, "file:///home/me/My Music/Caf\xc3\xa9");
         },
         obj::kPlaylist,
         cmd::kPlaylistRadd,
         {active, Value::string("file:///home/me/My+Music/Caf%c3%a9")}},
        {"clear",
         [](auto* c) { return xmmsc_playlist_clear(c, nullptr); },
         obj::kPlaylist,
         cmd::kPlaylistReplace,
         {active, Value::emptyIdList(), Value::int64(0)}},
        {"get_info",
         [](auto* c) { return xmmsc_medialib_get_info(c, 42); },
         obj::kMedialib,
         cmd::kMedialibGetInfo,
         {Value::int64(42)}},
        {"set_next",
         [](auto* c) { return xmmsc_playlist_set_next(c, 3); },
         obj::kPlaylist,
         cmd::kPlaylistSetNext,
         {Value::int64(3)}},
        {"current_pos",
         [](auto* c) { return xmmsc_playlist_current_pos(c, nullptr); },
         obj::kPlaylist,
         cmd::kPlaylistCurrentPos,
         {active}},
        {"add_url encodes",
         [](auto* c) { return xmmsc_playlist_add_url(c, nullptr, "http://radio.example/a b"); },
         obj::kPlaylist,
         cmd::kPlaylistAddUrl,
         {active, Value::string("http://radio.example/a+b")}},
        {"remove_entry",
         [](auto* c) { return xmmsc_playlist_remove_entry(c, nullptr, 2); },
         obj::kPlaylist,
         cmd::kPlaylistRemoveEntry,
         {active, Value::int64(2)}},
        {"move_entry",
         [](auto* c) { return xmmsc_playlist_move_entry(c, "Party", 0, 2); },
         obj::kPlaylist,
         cmd::kPlaylistMoveEntry,
         {Value::string("Party"), Value::int64(0), Value::int64(2)}},
        {"shuffle",
         [](auto* c) { return xmmsc_playlist_shuffle(c, nullptr); },
         obj::kPlaylist,
         cmd::kPlaylistReplace,
         {active, Value::randomOrderOf("_active"), Value::int64(2)}},
        {"shuffle named",
         [](auto* c) { return xmmsc_playlist_shuffle(c, "Party"); },
         obj::kPlaylist,
         cmd::kPlaylistReplace,
         {Value::string("Party"), Value::randomOrderOf("Party"), Value::int64(2)}},
        {"get_value",
         [](auto* c) { return xmmsc_config_get_value(c, "playlist.repeat_all"); },
         obj::kConfig,
         cmd::kConfigGetValue,
         {Value::string("playlist.repeat_all")}},
        {"set_value",
         [](auto* c) { return xmmsc_config_set_value(c, "playlist.repeat_all", "1"); },
         obj::kConfig,
         cmd::kConfigSetValue,
         {Value::string("playlist.repeat_all"), Value::string("1")}},
    };
    // The hello took cookie 0 and each case pre-increments, so the first case must carry 1. This
    // only holds because the cases run in table order on one connection and nothing else sends in
    // between.
    uint32_t cookie = 0;
    for (const Case& k : cases) {
        // Waiting here guarantees the request is already recorded by the daemon, so
        // requests().back() below is this case's frame.
        Result r = waited(k.call(c));
        EXPECT_EQ(xmmsc_result_iserror(r.get()), 0)
            << k.name << ": " << textOf(xmmsc_result_get_error(r.get()));
        // back() is this case's request because every earlier case was waited on before this one
        // was sent.
        const Frame last = daemon.requests().back();
        EXPECT_EQ(last.header.object, k.object) << k.name;
        EXPECT_EQ(last.header.command, k.command) << k.name;
        EXPECT_EQ(last.header.cookie, ++cookie) << k.name;
        Value payload;
        // If decoding fails, payload.text is streamed as the explanation.
        ASSERT_TRUE(xmmsipc::decodePayload(last.payload, payload, true))
            << k.name << ": " << payload.text;
        // The whole argument list is compared at once, so a missing, extra or reordered argument
        // fails the case.
        EXPECT_EQ(payload, Value::list(k.args)) << k.name << ": " << xmmsipc::describe(payload);
    }
}

// One reply is read through the uint, int and string getters, showing which types and ranges each
// accepts. -1 fits only int32, 4294967295 only uint32, 1<<40 neither, a string only get_string,
// and none fits no getter.
TEST_F(Client, ScalarGettersCheckTypeAndRange) {
    struct Case {
        Value reply;
        bool uintOk;
        uint32_t uintValue;
        bool intOk;
        int32_t intValue;
        const char* string;  // null: get_string fails
    };
    // Each row is the reply value, whether each getter succeeds, and what it yields.
    const Case cases[] = {
        {Value::int64(7), true, 7, true, 7, nullptr},
        {Value::int64(-1), false, 0, true, -1, nullptr},
        {Value::int64(4294967295), true, 4294967295u, false, 0, nullptr},
        {Value::int64(int64_t{1} << 40), false, 0, false, 0, nullptr},
        {Value::string("Default"), false, 0, false, 0, "Default"},
        {Value::none(), false, 0, false, 0, nullptr},
    };
    for (const Case& k : cases) {
        daemon.setHandler(answerWith(k.reply));
        Result r = waited(xmmsc_playback_status(c));
        const std::string what = xmmsipc::describe(k.reply);
        // Sentinels that no case expects: a failing getter must leave its out-parameter untouched,
        // which the checks of u and i below confirm.
        uint32_t u = 12345;
        int32_t i = 12345;
        const char* s = nullptr;
        EXPECT_EQ(xmmsc_result_get_uint(r.get(), &u), k.uintOk ? 1 : 0) << what;
        EXPECT_EQ(u, k.uintOk ? k.uintValue : 12345u) << what;
        EXPECT_EQ(xmmsc_result_get_int(r.get(), &i), k.intOk ? 1 : 0) << what;
        EXPECT_EQ(i, k.intOk ? k.intValue : 12345) << what;
        EXPECT_EQ(xmmsc_result_get_string(r.get(), &s), k.string ? 1 : 0) << what;
        if (k.string) {
            EXPECT_STREQ(s, k.string) << what;
        }
        // A getter failing on a type or range mismatch does not turn the result into an error
        // result.
        EXPECT_EQ(xmmsc_result_iserror(r.get()), 0) << what;
        EXPECT_EQ(xmmsc_result_get_error(r.get()), nullptr) << what;
    }
}

// The daemon answers every request but the hello with an error frame carrying a text.
TEST_F(Client, ErrorReplyIsAnErrorResultWithTheDaemonsText) {
    daemon.setHandler([](const Frame& f) {
        return isHello(f) ? FakeDaemon::standard(f)
                          : FakeDaemon::error(f, "operation not supported");
    });
    Result r = waited(xmmsc_playback_volume_get(c));
    // The result reports the error, and its text is exactly the daemon's.
    EXPECT_EQ(xmmsc_result_iserror(r.get()), 1);
    EXPECT_EQ(textOf(xmmsc_result_get_error(r.get())), "operation not supported");
    uint32_t v = 0;
    // Dict and list accessors return 0 on an error result rather than reading its value.
    EXPECT_EQ(xmmsc_result_get_dict_entry_uint(r.get(), "out", &v), 0);
    EXPECT_EQ(xmmsc_result_list_valid(r.get()), 0);
}

// A list result carries a cursor: list_valid tells whether it rests on an element, list_next
// advances it, and get_uint reads the current element.
TEST_F(Client, ListResultIsWalkedElementByElement) {
    daemon.setHandler(answerWith(Value::list({Value::int64(1), Value::int64(2), Value::int64(3)})));
    Result r = waited(xmmsc_playlist_list_entries(c, nullptr));
    std::vector<uint32_t> ids;
    for (; xmmsc_result_list_valid(r.get()); xmmsc_result_list_next(r.get())) {
        uint32_t id = 0;
        ASSERT_EQ(xmmsc_result_get_uint(r.get(), &id), 1);
        ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3}));
    uint32_t id = 0;
    // Once the cursor has passed the last element, the element getters fail and list_next returns
    // 0.
    EXPECT_EQ(xmmsc_result_get_uint(r.get(), &id), 0) << "past the end";
    EXPECT_EQ(xmmsc_result_list_next(r.get()), 0);

    // An empty list and a scalar reply both make list_valid return 0 from the start, so the
    // walking loop above would run no times.
    daemon.setHandler(answerWith(Value::list({})));
    Result empty = waited(xmmsc_playlist_list_entries(c, nullptr));
    EXPECT_EQ(xmmsc_result_list_valid(empty.get()), 0);
    daemon.setHandler(answerWith(Value::int64(5)));
    Result scalar = waited(xmmsc_playback_status(c));
    EXPECT_EQ(xmmsc_result_list_valid(scalar.get()), 0);
}

// One value per property, chosen by source preference; plain dicts read directly.
TEST_F(Client, DictEntryGettersChooseOneSourcePerProperty) {
    // Builds the inner dict that maps each source to its value for one property; this is the shape
    // the getters reduce to a single value.
    auto sources = [](std::vector<xmmsipc::DictEntry> e) { return Value::dict(std::move(e)); };
    auto i64 = Value::int64;
    auto str = Value::string;
    daemon.setHandler(answerWith(Value::dict({
        {"duration", sources({{"plugin/mad", i64(1000)}, {"plugin/segment", i64(500)}})},
        {"title", sources({{"plugin/id3v2", str("Hey")}, {"client/abc", str("Cli")}})},
        {"artist", sources({{"Plugin/ID3V2", str("x")}, {"zzz", str("y")}})},
        {"url", sources({{"client/x", str("a")}, {"SERVER", str("b")}})},
        {"album", sources({{"plugin/mad", str("m")}, {"plugin/vorbis", str("v")}})},
        {"genre", sources({{"plugin/id3v2", str("id3")}, {"plugin/nibbler", str("nib")}})},
        {"bitrate", sources({{"server", str("fast")}, {"plugin/mad", i64(128000)}})},
        {"channels", sources({{"server", i64(1)}, {"server", i64(2)}})},
        {"comment", sources({})},
        {"out", i64(40)},
    })));
    // The handler answers any request with the dict above; get_info is just the request that
    // fetches it.
    Result r = waited(xmmsc_medialib_get_info(c, 42));
    struct Case {
        const char* key;
        const char* string;  // expected text, or null when get_dict_entry_string fails
        bool intOk;
        int32_t integer;
    };
    // Each row is a key, the string the getter should return, and whether the int and uint getters
    // succeed with which number. The trailing notes give the rule each row checks.
    const Case cases[] = {
        {"duration", nullptr, true, 500},  // segment beats other plugins
        {"title", "Cli", false, 0},        // client beats plugins
        {"artist", "x", false, 0},         // patterns ignore case; id3v2 beats anything else
        {"url", "b", false, 0},            // server beats client
        {"album", "m", false, 0},          // equal rank: first on the wire
        {"genre", "nib", false, 0},        // nibbler beats id3v2
        {"bitrate", "fast", false, 0},     // winner has the wrong type: no fallback
        {"channels", nullptr, true, 2},    // same source twice: the later entry
        {"comment", nullptr, false, 0},    // no sources at all
        {"out", nullptr, true, 40},        // plain value
        {"missing", nullptr, false, 0},   {"TITLE", nullptr, false, 0},  // keys are exact
    };
    for (const Case& k : cases) {
        const char* s = nullptr;
        // Starting values that are only looked at when the getter is expected to succeed.
        int32_t i = -7;
        uint32_t u = 7;
        EXPECT_EQ(xmmsc_result_get_dict_entry_string(r.get(), k.key, &s), k.string ? 1 : 0)
            << k.key;
        if (k.string) {
            EXPECT_STREQ(s, k.string) << k.key;
        }
        EXPECT_EQ(xmmsc_result_get_dict_entry_int(r.get(), k.key, &i), k.intOk ? 1 : 0) << k.key;
        EXPECT_EQ(xmmsc_result_get_dict_entry_uint(r.get(), k.key, &u), k.intOk ? 1 : 0) << k.key;
        if (k.intOk) {
            EXPECT_EQ(i, k.integer) << k.key;
            // Every value expected to succeed is non-negative, so the uint getter must return the
            // same number as the int getter.
            EXPECT_EQ(u, static_cast<uint32_t>(k.integer)) << k.key;
        }
    }
}

// A volume answer names its channels only as dict keys; walking the dict finds them.
TEST_F(Client, DictForeachVisitsEveryEntryInWireOrder) {
    // Mixed entries: 40 is a uint, -3 is an int, a string, 1<<40 (out of 32-bit range), and a
    // nested dict. The expected text shows the last two both reach the callback as NONE with a
    // null value.
    daemon.setHandler(answerWith(Value::dict({{"front", Value::int64(40)},
                                              {"sub", Value::int64(-3)},
                                              {"name", Value::string("hw:0")},
                                              {"big", Value::int64(int64_t{1} << 40)},
                                              {"nested", Value::dict({})}})));
    // Any request will do; the handler answers it with the dict above.
    Result r = waited(xmmsc_playback_volume_get(c));
    std::string seen;
    // A capture-less lambda, so it converts to the plain callback pointer; `out` carries the
    // string being built. Integers come packed in the value pointer itself, so they are cast back
    // through uintptr_t and intptr_t rather than read through it.
    auto visit = [](const void* key, xmmsc_result_value_type_t type, const void* value, void* out) {
        std::string& text = *static_cast<std::string*>(out);
        text += static_cast<const char*>(key);
        switch (type) {
            case XMMSC_RESULT_VALUE_TYPE_UINT32:
                text += "=u" + std::to_string(reinterpret_cast<uintptr_t>(value));
                break;
            case XMMSC_RESULT_VALUE_TYPE_INT32:
                text += "=i" + std::to_string(reinterpret_cast<intptr_t>(value));
                break;
            case XMMSC_RESULT_VALUE_TYPE_STRING:
                text += "=s" + std::string(static_cast<const char*>(value));
                break;
            case XMMSC_RESULT_VALUE_TYPE_NONE:
                // "=?" would show a NONE entry arriving with a non-null value; the expectation
                // rules that out.
                text += value ? "=?" : "=none";
                break;
        }
        text += ";";
    };
    // Returns 1 for a dict, and the visits follow the order of the entries on the wire.
    EXPECT_EQ(xmmsc_result_dict_foreach(r.get(), visit, &seen), 1);
    EXPECT_EQ(seen, "front=u40;sub=i-3;name=shw:0;big=none;nested=none;");

    daemon.setHandler(answerWith(Value::int64(5)));
    Result notDict = waited(xmmsc_playback_status(c));
    // A scalar reply and a null result both make the walk return 0.
    EXPECT_EQ(xmmsc_result_dict_foreach(notDict.get(), visit, &seen), 0);
    EXPECT_EQ(xmmsc_result_dict_foreach(nullptr, visit, &seen), 0);
}

// Decoding turns '+' into a space and %xx (either letter case) into a byte, so %2b gives '+' and
// %25 gives '%'. The results are checked only after both calls, which shows the first text
// survives the second decode.
TEST_F(Client, DecodeUrlKeepsEveryTextUntilTheResultIsReleased) {
    Result r = waited(xmmsc_playback_stop(c));
    const char* first =
        xmmsc_result_decode_url(r.get(), "file:///My+Music/Caf%C3%a9%2bplus%25.wav");
    const char* second = xmmsc_result_decode_url(r.get(), "Unknown Track");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(first, "file:///My Music/Caf\xc3\xa9+plus%.wav");
    EXPECT_STREQ(second, "Unknown Track");
    // A truncated escape, a non-hex escape, a null input and a null result each return null.
    EXPECT_EQ(xmmsc_result_decode_url(r.get(), "a%2"), nullptr);
    EXPECT_EQ(xmmsc_result_decode_url(r.get(), "a%zz"), nullptr);
    EXPECT_EQ(xmmsc_result_decode_url(r.get(), nullptr), nullptr);
    EXPECT_EQ(xmmsc_result_decode_url(nullptr, "x"), nullptr);
}

// Replies of released results are read and dropped; a waited result gets its own
// reply whatever order the replies come in.
TEST_F(Client, RepliesAreMatchedByCookie) {
    // Each reply carries its own cookie times ten, so the value tells which request it answered.
    daemon.setHandler([](const Frame& f) {
        return isHello(f) ? FakeDaemon::standard(f)
                          : FakeDaemon::reply(f, Value::int64(f.header.cookie * 10));
    });
    // Cookies 1 to 3 are released unwaited; their replies still arrive and must be read past when
    // waiting for cookie 4, which must see 40.
    for (int i = 0; i < 3; ++i)
        xmmsc_result_unref(xmmsc_playback_stop(c));  // cookies 1..3, never waited
    Result fourth = waited(xmmsc_playback_status(c));
    uint32_t v = 0;
    ASSERT_EQ(xmmsc_result_get_uint(fourth.get(), &v), 1);
    EXPECT_EQ(v, 40u);

    // The first of two requests is answered only after the second.
    std::string held;
    // The first request handled here (cookie 5) gets no reply yet; its bytes are kept in `held`.
    // The next one (cookie 6) is answered with its own reply followed by the held one, so the
    // replies arrive out of order.
    daemon.setHandler([&held](const Frame& f) -> FakeDaemon::Action {
        const std::string mine = FakeDaemon::reply(f, Value::int64(f.header.cookie * 10)).bytes;
        if (held.empty()) {
            held = mine;
            return {};
        }
        return {mine + held};
    });
    // Wrapped without waiting, so the sixth request is sent and waited on while the fifth still
    // has no reply.
    Result fifth = Result(xmmsc_playback_status(c), &xmmsc_result_unref);
    Result sixth = waited(xmmsc_playback_playtime(c));
    // The fifth's reply came after the sixth's; waiting now must still give the fifth the value
    // 50, not lose it or hand it to the sixth.
    xmmsc_result_wait(fifth.get());
    ASSERT_EQ(xmmsc_result_get_uint(sixth.get(), &v), 1);
    EXPECT_EQ(v, 60u);
    ASSERT_EQ(xmmsc_result_get_uint(fifth.get(), &v), 1);
    EXPECT_EQ(v, 50u);
}

// Two threads sharing the connection each get the replies to their own requests.
TEST_F(Client, ThreadsSharingTheConnectionGetTheirOwnReplies) {
    // Echo handler: it decodes the request's arguments and replies with the first one, the offset
    // given to set_next_rel.
    daemon.setHandler([](const Frame& f) {
        if (isHello(f)) return FakeDaemon::standard(f);
        Value args;
        xmmsipc::decodePayload(f.payload, args);
        return FakeDaemon::reply(f, args.items.at(0));  // echo the offset
    });
    // Each call sends a different offset. The two threads use ranges 0..199 and 1000..1199, which
    // do not overlap, so any reply meant for the other thread is counted as wrong.
    auto worker = [this](int base, int* wrong) {
        for (int n = base; n < base + 200; ++n) {
            Result r = waited(xmmsc_playlist_set_next_rel(c, n));
            int32_t echoed = 0;
            if (!xmmsc_result_get_int(r.get(), &echoed) || echoed != n) ++*wrong;
        }
    };
    int wrongA = 0, wrongB = 0;
    // Both workers share the fixture's connection `c` through the captured `this`.
    std::thread a(worker, 0, &wrongA), b(worker, 1000, &wrongB);
    a.join();
    b.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
    // One hello plus 200 requests from each thread.
    EXPECT_EQ(daemon.requests().size(), 401u);
}

// Positions the daemon would take and misapply, and missing texts, fail here with
// the texts the daemon gives for a bad position, and nothing is sent.
TEST_F(Client, BadArgumentsFailWithoutARequest) {
    // Each case's call must give an error result with the given text while putting nothing on the
    // wire.
    struct Case {
        const char* name;
        std::function<xmmsc_result_t*(xmmsc_connection_t*)> call;
        const char* error;
    };
    const Case cases[] = {
        {"set_next before the start", [](auto* c) { return xmmsc_playlist_set_next(c, -1); },
         "Can't set pos outside the current playlist!"},
        {"remove before the start",
         [](auto* c) { return xmmsc_playlist_remove_entry(c, nullptr, -1); },
         "Entry was not in list!"},
        {"move from before the start",
         [](auto* c) { return xmmsc_playlist_move_entry(c, nullptr, -1, 0); },
         "Entry was not in list!"},
        {"move to before the start",
         [](auto* c) { return xmmsc_playlist_move_entry(c, nullptr, 0, -2); },
         "Cannot move entry outside playlist"},
        {"add_url without a url",
         [](auto* c) { return xmmsc_playlist_add_url(c, nullptr, nullptr); }, "No URL given"},
        {"get_value without a key", [](auto* c) { return xmmsc_config_get_value(c, nullptr); },
         "No key given"},
        {"set_value without a value",
         [](auto* c) { return xmmsc_config_set_value(c, "playlist.repeat_all", nullptr); },
         "No key or value given"},
    };
    // Each result is waited on and released like a normal one, even though no request was sent.
    for (const Case& k : cases) {
        Result r = waited(k.call(c));
        EXPECT_EQ(textOf(xmmsc_result_get_error(r.get())), k.error) << k.name;
    }
    // Only the hello from SetUp was ever recorded.
    EXPECT_EQ(daemon.requests().size(), 1u) << "only the hello";
}

// The requests of the playlist view, the repeat and shuffle buttons and broadcast
// subscriptions, byte for byte as a real daemon session had them (cookie aside).
TEST_F(Client, NewRequestsSendTheDocumentedBytes) {
    // Each case sends one request, and its recorded bytes are compared with a hex dump taken from
    // a real session. Spaces in the hex are only there to make it readable.
    struct Case {
        const char* name;
        std::function<void(xmmsc_connection_t*)> send;
        const char* hex;  // with the cookie of the recorded session
    };
    // Releases the result at once; these cases only check the bytes that were sent.
    auto unwaited = [](xmmsc_result_t* r) { xmmsc_result_unref(r); };
    const Case cases[] = {
        {"set_next", [&](auto* c) { unwaited(xmmsc_playlist_set_next(c, 1)); },
         "00000002 00000021 00000008 00000018 00000006 00000000 00000001 00000002 "
         "0000000000000001"},
        {"current_pos", [&](auto* c) { unwaited(xmmsc_playlist_current_pos(c, nullptr)); },
         "00000002 00000028 0000000f 0000001c 00000006 00000000 00000001 00000003 00000008 "
         "5f61637469766500"},
        {"get_value", [&](auto* c) { unwaited(xmmsc_config_get_value(c, "playlist.repeat_one")); },
         "00000003 00000020 00000010 00000028 00000006 00000000 00000001 00000003 00000014 "
         "706c61796c6973742e7265706561745f6f6e6500"},
        {"set_value",
         [&](auto* c) { unwaited(xmmsc_config_set_value(c, "playlist.repeat_all", "1")); },
         "00000003 00000021 0000000d 00000032 00000006 00000000 00000002 00000003 00000014 "
         "706c61796c6973742e7265706561745f616c6c00 00000003 00000002 3100"},
        {"shuffle", [&](auto* c) { unwaited(xmmsc_playlist_shuffle(c, nullptr)); },
         "00000002 00000020 00000004 000000b2 00000006 00000000 00000003"
         "00000003 00000008 5f61637469766500"
         "00000004 0000000e 00000001 00000005 7479706500 00000003 00000007 72616e646f6d00"
         "00000002 00000000 00000004 00000001"
         "00000000 00000002 0000000a 6e616d65737061636500 00000003 0000000a 506c61796c6973747300"
         "0000000a 7265666572656e636500 00000003 00000008 5f61637469766500"
         "00000002 00000000 00000004 00000000"
         "00000002 0000000000000002"},
        {"subscription",
         [](auto* c) {
             // A subscription returns a status code, not a result; 1 means it was sent.
             EXPECT_EQ(xmmsc_broadcast_subscribe(c, XMMS_BROADCAST_PLAYLIST_CHANGED), 1);
         },
         "00000000 00000021 00000001 00000018 00000006 00000000 00000001 00000002 "
         "0000000000000001"},
    };
    // Subscription frames get no answer; every other request gets the standard reply.
    daemon.setHandler([](const Frame& f) {
        return f.header.object == obj::kSignal ? FakeDaemon::Action{} : FakeDaemon::standard(f);
    });
    for (const Case& k : cases) {
        k.send(c);
        // Requests arrive in the order they were sent, so once this status request is answered,
        // the case's request before it is recorded as the second-to-last frame.
        Result sync = waited(xmmsc_playback_status(c));  // the request before it has arrived
        const std::vector<Frame> got = daemon.requests();
        ASSERT_GE(got.size(), 2u);
        // A copy, so replacing its cookie leaves the daemon's record unchanged.
        Frame sent = got[got.size() - 2];
        // The cookie depends on how many requests came before and differs from the recorded
        // session, so the recorded cookie is copied in and every other byte must match exactly.
        sent.header.cookie = xmmsipc::decodeHeader(fromHex(k.hex)).cookie;
        std::string bytes;
        xmmsipc::encodeHeader(sent.header, bytes);
        EXPECT_EQ(toHex(bytes + sent.payload), toHex(fromHex(k.hex))) << k.name;
    }
}

// A broadcast message for cookie `cookie`.
std::string broadcastMessage(uint32_t cookie, const Value& value) {
    // Builds a complete signal frame carrying the broadcast command; the client matches it to a
    // subscription by the cookie that subscription was sent with.
    return xmmsipc::encodeMessage(obj::kSignal, cmd::kBroadcast, cookie, value);
}

// A playlist-change value whose "type" entry takeBroadcasts reads back.
Value playlistChange(int64_t type) {
    return Value::dict({{"name", Value::string("Default")}, {"type", Value::int64(type)}});
}

// Broadcasts taken from the queue: which one and the value as text.
std::vector<std::string> takeBroadcasts(xmmsc_connection_t* c) {
    // Drains the queue until broadcast_next returns null. Each message becomes "<broadcast>:type
    // N" when it is a dict with an int "type", ":id N" when it is a uint, and ":?" otherwise.
    // Every taken result is released here.
    std::vector<std::string> taken;
    xmmsc_broadcast_t which;
    while (xmmsc_result_t* b = xmmsc_broadcast_next(c, &which)) {
        int32_t type = -1;
        uint32_t id = 0;
        if (xmmsc_result_get_dict_entry_int(b, "type", &type))
            taken.push_back(std::to_string(which) + ":type " + std::to_string(type));
        else if (xmmsc_result_get_uint(b, &id))
            taken.push_back(std::to_string(which) + ":id " + std::to_string(id));
        else
            taken.push_back(std::to_string(which) + ":?");
        xmmsc_result_unref(b);
    }
    return taken;
}

// Each broadcast can be subscribed once; a repeat, value 8 (a signal, as the message notes) and
// value 19 are all refused with 0.
TEST_F(Client, SubscribesOncePerBroadcastWithoutAwaitingAReply) {
    daemon.setHandler([](const Frame& f) {
        return f.header.object == obj::kSignal ? FakeDaemon::Action{} : FakeDaemon::standard(f);
    });
    EXPECT_EQ(xmmsc_broadcast_subscribe(c, XMMS_BROADCAST_PLAYLIST_CHANGED), 1);
    EXPECT_EQ(xmmsc_broadcast_subscribe(c, XMMS_BROADCAST_MEDIALIB_ENTRY_CHANGED), 1);
    EXPECT_EQ(xmmsc_broadcast_subscribe(c, XMMS_BROADCAST_PLAYLIST_CHANGED), 0) << "twice";
    EXPECT_EQ(xmmsc_broadcast_subscribe(c, static_cast<xmmsc_broadcast_t>(8)), 0) << "a signal";
    EXPECT_EQ(xmmsc_broadcast_subscribe(c, static_cast<xmmsc_broadcast_t>(19)), 0);
    // Waiting on a request makes sure the daemon has recorded the two subscription frames sent
    // before it.
    Result r = waited(xmmsc_playback_status(c));
    EXPECT_EQ(xmmsc_result_iserror(r.get()), 0);

    const std::vector<Frame> got = daemon.requests();
    // The hello, two subscriptions and the status request: refused subscriptions send nothing.
    ASSERT_EQ(got.size(), 4u);
    for (size_t n = 1; n <= 2; ++n) {
        EXPECT_EQ(got[n].header.object, obj::kSignal);
        EXPECT_EQ(got[n].header.command, cmd::kBroadcast);
        EXPECT_EQ(got[n].header.cookie, n);
    }
    // The refused subscriptions used no cookie, so the status request follows with 3.
    EXPECT_EQ(got[3].header.cookie, 3u);

    xmmsc_connection_t* unconnected = xmmsc_init("xmms2-cli");
    // Without a connection, subscribing and reading broadcasts both return 0.
    EXPECT_EQ(xmmsc_broadcast_subscribe(unconnected, XMMS_BROADCAST_PLAYLIST_CHANGED), 0);
    EXPECT_EQ(xmmsc_broadcast_read(unconnected), 0);
    xmmsc_unref(unconnected);
    EXPECT_EQ(xmmsc_broadcast_subscribe(nullptr, XMMS_BROADCAST_PLAYLIST_CHANGED), 0);
    xmmsc_broadcast_t which;
    // A null connection yields no broadcast.
    EXPECT_EQ(xmmsc_broadcast_next(nullptr, &which), nullptr);
}

// Messages of subscriptions are queued by the waits that read them; a wait stops at
// its reply, so what is queued when it returns came before that reply.
TEST_F(Client, BroadcastsQueueInOrderAroundTheRepliesAwaited) {
    // Answering a status request sends, in order: a broadcast for subscription 1; one for cookie
    // 99 that has no subscription; a signal-command frame with cookie 2; a broadcast for
    // subscription 2; the status reply; and a last broadcast after the reply.
    daemon.setHandler([](const Frame& f) -> FakeDaemon::Action {
        if (f.header.object == obj::kSignal) return {};
        if (f.header.command != cmd::kPlaybackStatus) return FakeDaemon::standard(f);
        return {broadcastMessage(1, playlistChange(7)) +
                broadcastMessage(99, playlistChange(0)) +  // no such subscription
                xmmsipc::encodeMessage(obj::kSignal, cmd::kSignal, 2, Value::int64(5)) +
                broadcastMessage(2, Value::int64(42)) +
                FakeDaemon::reply(f, Value::int64(1)).bytes +
                broadcastMessage(1, playlistChange(0))};
    });
    ASSERT_EQ(xmmsc_broadcast_subscribe(c, XMMS_BROADCAST_PLAYLIST_CHANGED), 1);
    ASSERT_EQ(xmmsc_broadcast_subscribe(c, XMMS_BROADCAST_MEDIALIB_ENTRY_CHANGED), 1);
    // This wait reads everything up to its reply. Per the expectation below, only the two
    // broadcasts that match a subscription are queued, and the cookie-99 frame and the
    // signal-command frame are dropped.
    Result r = waited(xmmsc_playback_status(c));
    uint32_t status = 0;
    ASSERT_EQ(xmmsc_result_get_uint(r.get(), &status), 1);
    EXPECT_EQ(status, 1u);
    // The numbers printed are the xmmsc_broadcast_t values of the two subscriptions, in arrival
    // order.
    EXPECT_EQ(takeBroadcasts(c), (std::vector<std::string>{"1:type 7", "10:id 42"}));
    // The broadcast sent after the reply was not read by the wait; broadcast_read reads it now and
    // returns 1.
    EXPECT_EQ(xmmsc_broadcast_read(c), 1);
    EXPECT_EQ(takeBroadcasts(c), (std::vector<std::string>{"1:type 0"}));
    EXPECT_EQ(takeBroadcasts(c), std::vector<std::string>{});
    // Nothing was dropped for lack of room, so no loss is reported.
    EXPECT_EQ(xmmsc_broadcast_lost(c), 0);
}

// 4097 broadcasts arrive ahead of the reply. The expectations show the queue was emptied when it
// overflowed, so only the last message, arriving after that, is left.
TEST_F(Client, OverflowingQueueIsEmptiedAndReportedOnce) {
    const size_t overflow = 4097;
    daemon.setHandler([overflow](const Frame& f) -> FakeDaemon::Action {
        if (f.header.object == obj::kSignal) return {};
        if (f.header.command != cmd::kPlaybackStatus) return FakeDaemon::standard(f);
        std::string bytes;
        for (size_t n = 1; n <= overflow; ++n)
            bytes += broadcastMessage(1, Value::int64(static_cast<int64_t>(n)));
        // The reply comes last, so the wait has to read all the broadcasts first.
        return {bytes + FakeDaemon::reply(f, Value::int64(0)).bytes};
    });
    ASSERT_EQ(xmmsc_broadcast_subscribe(c, XMMS_BROADCAST_MEDIALIB_ENTRY_CHANGED), 1);
    Result r = waited(xmmsc_playback_status(c));
    EXPECT_EQ(xmmsc_result_iserror(r.get()), 0);
    // The loss is reported once: a second call returns 0 until the queue overflows again.
    EXPECT_EQ(xmmsc_broadcast_lost(c), 1);
    EXPECT_EQ(xmmsc_broadcast_lost(c), 0);
    EXPECT_EQ(takeBroadcasts(c), (std::vector<std::string>{"10:id 4097"}));
}

// Messages read before the daemon went away can still be taken.
TEST_F(Client, BroadcastsReadBeforeTheEndAreKept) {
    // The status request is answered with one broadcast, and then the daemon closes the
    // connection.
    daemon.setHandler([](const Frame& f) -> FakeDaemon::Action {
        if (f.header.object == obj::kSignal) return {};
        if (f.header.command != cmd::kPlaybackStatus) return FakeDaemon::standard(f);
        return {broadcastMessage(1, Value::int64(123)), true};
    });
    ASSERT_EQ(xmmsc_broadcast_subscribe(c, XMMS_BROADCAST_QUIT), 1);
    Result r = waited(xmmsc_playback_status(c));
    // The status request never got its reply, so it fails with "Disconnected".
    EXPECT_EQ(textOf(xmmsc_result_get_error(r.get())), "Disconnected");
    // Reading broadcasts after the end returns 0.
    EXPECT_EQ(xmmsc_broadcast_read(c), 0);
    // The broadcast read before the close is still queued; 0 is the value of XMMS_BROADCAST_QUIT.
    EXPECT_EQ(takeBroadcasts(c), (std::vector<std::string>{"0:id 123"}));
}

// After the daemon goes away every later request fails with "Disconnected", at
// once and without a signal.
TEST(DaemonGone, EveryLaterCallFails) {
    // Each case gives a way for the daemon to leave when it receives the first request after the
    // hello.
    struct Case {
        const char* name;
        FakeDaemon::Action (*leave)(const Frame&);
        bool answered;  // the request that makes the daemon leave still gets its reply
    };
    const Case cases[] = {
        {"closes",
         [](const Frame&) {
             // Sends nothing and closes.
             return FakeDaemon::Action{"", true};
         },
         false},
        // Noticed only when writing: the next request hits the dead socket.
        {"stops reading",
         [](const Frame& f) {
             // Sends a proper reply and then stops reading, so only a later write notices the
             // daemon is gone.
             return FakeDaemon::Action{FakeDaemon::reply(f, Value::none()).bytes, false, true};
         },
         true},
        {"announces an oversized reply",
         [](const Frame& f) {
             // Announces a payload one byte over kMaxReplyPayload and sends no payload; the client
             // gives up on the connection with "Disconnected".
             std::string h;
             xmmsipc::encodeHeader(
                 {f.header.object, cmd::kReply, f.header.cookie, xmmsipc::kMaxReplyPayload + 1}, h);
             return FakeDaemon::Action{h};
         },
         false},
    };
    for (const Case& k : cases) {
        // A fresh daemon and connection for each case, so one case's dead connection cannot affect
        // the next.
        FakeDaemon daemon;
        xmmsc_connection_t* own = xmmsc_init("xmms2-cli");
        ASSERT_EQ(xmmsc_connect(own, daemon.url().c_str()), 1) << k.name;
        // The handler is set only after connect, so the hello is answered normally. `k` is
        // captured by reference and stays valid for the whole loop iteration that uses it.
        daemon.setHandler(
            [&k](const Frame& f) { return isHello(f) ? FakeDaemon::standard(f) : k.leave(f); });
        Result first = waited(xmmsc_playback_stop(own));
        // A case whose reply was sent expects no error text, which textOf shows as "(null)".
        EXPECT_EQ(textOf(xmmsc_result_get_error(first.get())),
                  k.answered ? "(null)" : "Disconnected")
            << k.name;
        // Every later request fails with "Disconnected" and sets the last error to it.
        for (int i = 0; i < 3; ++i) {
            Result later = waited(xmmsc_playback_playtime(own));
            EXPECT_EQ(textOf(xmmsc_result_get_error(later.get())), "Disconnected") << k.name;
        }
        EXPECT_EQ(textOf(xmmsc_get_last_error(own)), "Disconnected") << k.name;
        xmmsc_unref(own);
    }
}

TEST_F(Client, DaemonGoneFailsRequestsSentWithoutWaiting) {
    // The stop is left unanswered. Status makes the daemon close, so the stop is still pending
    // when the connection ends.
    daemon.setHandler([](const Frame& f) -> FakeDaemon::Action {
        if (f.header.command == cmd::kPlaybackStatus) return {"", true};
        return {};  // the stop is never answered
    });
    Result unwaited(xmmsc_playback_stop(c), &xmmsc_result_unref);
    Result status = waited(xmmsc_playback_status(c));
    EXPECT_EQ(textOf(xmmsc_result_get_error(status.get())), "Disconnected");
    // Waiting on the pending stop after the close still ends, with "Disconnected".
    xmmsc_result_wait(unwaited.get());
    EXPECT_EQ(textOf(xmmsc_result_get_error(unwaited.get())), "Disconnected");
}

// Each case answers status with one bad frame, then checks that the next request still gets its
// proper reply of 3. So a malformed reply fails its own request and the connection stays usable.
TEST_F(Client, MalformedReplyFailsOnlyItsOwnRequest) {
    struct Case {
        const char* name;
        std::string (*payload)();
        uint32_t command;
    };
    const Case cases[] = {
        {"truncated value",
         [] {
             return std::string(
                 "\0\0\0\3\0\0\0\x09"
                 "ab",
                 10);
         },
         cmd::kReply},
        {"bytes after the value", [] { return xmmsipc::encode(Value::none()) + "x"; }, cmd::kReply},
        {"error without an error value", [] { return xmmsipc::encode(Value::string("oops")); },
         cmd::kError},
        {"unknown reply code", [] { return xmmsipc::encode(Value::none()); }, 7},
    };
    for (const Case& k : cases) {
        // `k` is captured by reference; the handler is replaced on every iteration before `k`
        // changes.
        daemon.setHandler([&k](const Frame& f) {
            if (isHello(f)) return FakeDaemon::standard(f);
            if (f.header.command != cmd::kPlaybackStatus)
                return FakeDaemon::reply(f, Value::int64(3));
            std::string bytes;
            const std::string payload = k.payload();
            // The header's size matches the payload's real length, so framing stays intact and
            // only the contents are wrong; that is what lets the next request succeed.
            xmmsipc::encodeHeader({f.header.object, k.command, f.header.cookie,
                                   static_cast<uint32_t>(payload.size())},
                                  bytes);
            return FakeDaemon::Action{bytes + payload};
        });
        Result bad = waited(xmmsc_playback_status(c));
        EXPECT_EQ(textOf(xmmsc_result_get_error(bad.get())), "Malformed reply") << k.name;
        Result next = waited(xmmsc_playback_playtime(c));
        uint32_t v = 0;
        EXPECT_EQ(xmmsc_result_get_uint(next.get(), &v), 1) << k.name;
        EXPECT_EQ(v, 3u) << k.name;
    }
}

// Each case makes connect fail and checks the last-error text. A request sent afterwards must also
// come back as an error result.
TEST(Connect, FailuresGiveTheReferenceTexts) {
    struct Case {
        const char* name;
        std::function<std::string(FakeDaemon&)> path;
        const char* error;
    };
    // Turns a hello handler into a path function: it installs the handler on the daemon and
    // returns the daemon's real URL.
    auto helloAnswer = [](FakeDaemon::Action (*answer)(const Frame&)) {
        return [answer](FakeDaemon& d) {
            d.setHandler(answer);
            return d.url();
        };
    };
    const Case cases[] = {
        {"no socket", [](FakeDaemon& d) { return d.url() + "-missing"; }, "xmms2d is not running."},
        {"unknown protocol", [](FakeDaemon& d) { return "foo://" + d.url().substr(7); },
         "xmms2d is not running."},
        {"unbracketed v6", [](FakeDaemon&) { return std::string("tcp://[::1:9667"); },
         "xmms2d is not running."},
        {"socket name too long", [](FakeDaemon&) { return "unix:///tmp/" + std::string(120, 'x'); },
         "xmms2d is not running."},
        {"version refused",
         helloAnswer([](const Frame& f) { return FakeDaemon::error(f, "Bad protocol version"); }),
         "Bad protocol version"},
        {"closed before the hello reply", helloAnswer([](const Frame&) {
             return FakeDaemon::Action{"", true};
         }),
         "Disconnected"},
        {"hello answered with a string",
         helloAnswer([](const Frame& f) { return FakeDaemon::reply(f, Value::string("1")); }),
         "Malformed reply"},
    };
    for (const Case& k : cases) {
        FakeDaemon daemon;
        xmmsc_connection_t* c = xmmsc_init("xmms2-cli");
        // k.path(daemon) may install a handler before connect runs.
        EXPECT_EQ(xmmsc_connect(c, k.path(daemon).c_str()), 0) << k.name;
        EXPECT_EQ(textOf(xmmsc_get_last_error(c)), k.error) << k.name;
        Result r = waited(xmmsc_playback_status(c));
        EXPECT_EQ(xmmsc_result_iserror(r.get()), 1) << k.name;
        xmmsc_unref(c);
    }
}

// A null path makes connect use XMMS_PATH; the one recorded frame shows the hello reached this
// daemon.
TEST(Connect, NullPathTakesXmmsPathFromTheEnvironment) {
    FakeDaemon daemon;
    ASSERT_EQ(setenv("XMMS_PATH", daemon.url().c_str(), 1), 0);
    xmmsc_connection_t* c = xmmsc_init("xmms2-cli");
    EXPECT_EQ(xmmsc_connect(c, nullptr), 1) << textOf(xmmsc_get_last_error(c));
    EXPECT_EQ(daemon.requests().size(), 1u);
    xmmsc_unref(c);
    // Unset again so later tests do not connect through this variable.
    unsetenv("XMMS_PATH");
}

// sin_port is left 0, so bind picks an ephemeral port, and getsockname reads it back for the URL.
TEST(Connect, TcpPathsReachTheDaemon) {
    // A listening TCP socket on an ephemeral loopback port, answering the hello.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t len = sizeof addr;
    // getsockname writes the bound port back into addr.
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string port = std::to_string(ntohs(addr.sin_port));
    // A one-connection server: it reads until FrameReader yields a complete frame or the socket
    // ends, then sends the standard reply to that frame and closes.
    std::thread server([listener] {
        const int fd = accept(listener, nullptr, nullptr);
        xmmsipc::FrameReader reader(xmmsipc::kMaxRequestPayload);
        Frame f;
        char buf[256];
        while (reader.next(f) != xmmsipc::FrameReader::Status::Frame) {
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            reader.append(buf, static_cast<size_t>(n));
        }
        const std::string reply = FakeDaemon::standard(f).bytes;
        (void)!write(fd, reply.data(), reply.size());
        close(fd);
    });
    xmmsc_connection_t* c = xmmsc_init("xmms2-cli");
    // The URL carries "user:pw@" before the host, and connect must still reach the daemon.
    EXPECT_EQ(xmmsc_connect(c, ("tcp://user:pw@127.0.0.1:" + port).c_str()), 1)
        << textOf(xmmsc_get_last_error(c));
    // Wakes an accept still waiting when the client never came: the test then fails instead of
    // hanging.
    shutdown(listener, SHUT_RDWR);
    // Joined only after shutdown, so the thread ends even if accept never returned a client.
    server.join();
    close(listener);
    xmmsc_unref(c);
}

// With a 100 ms timeout, a silent daemon breaks the connection. If the hello goes unanswered,
// connect fails; if a later request does, that request fails with "Timed out". Either way the last
// error is "Timed out" and the connection counts as closed.
TEST(Timeout, ASilentDaemonBreaksTheConnectionAtTheDeadline) {
    const FakeDaemon::Handler silentHello = [](const Frame&) { return FakeDaemon::Action{}; };
    const FakeDaemon::Handler silentAfterHello = [](const Frame& f) {
        return isHello(f) ? FakeDaemon::standard(f) : FakeDaemon::Action{};
    };
    // `handler` is a reference to the locals above, which outlive this array.
    const struct {
        const char* name;
        const FakeDaemon::Handler& handler;
        int connected;  // what xmmsc_connect returns
    } cases[] = {{"hello unanswered", silentHello, 0}, {"request unanswered", silentAfterHello, 1}};
    for (const auto& k : cases) {
        FakeDaemon daemon;
        daemon.setHandler(k.handler);
        xmmsc_connection_t* c = xmmsc_init("xmms2-cli");
        EXPECT_EQ(xmmsc_is_connected(c), 0) << k.name;
        // Set before connect, so the deadline also covers the hello.
        xmmsc_set_timeout(c, 100);
        ASSERT_EQ(xmmsc_connect(c, daemon.url().c_str()), k.connected) << k.name;
        EXPECT_EQ(xmmsc_is_connected(c), k.connected) << k.name;
        Result r = waited(xmmsc_playback_status(c));
        // After a failed connect the request gets "Disconnected", while the last error keeps
        // "Timed out".
        EXPECT_EQ(textOf(xmmsc_result_get_error(r.get())),
                  k.connected ? "Timed out" : "Disconnected")
            << k.name;
        EXPECT_EQ(textOf(xmmsc_get_last_error(c)), "Timed out") << k.name;
        EXPECT_EQ(xmmsc_is_connected(c), 0) << k.name;
        xmmsc_unref(c);
    }
}

// Requests answered well within a 5000 ms timeout keep the connection open; a null connection
// counts as not connected.
TEST(Timeout, AnsweredRequestsKeepTheConnection) {
    FakeDaemon daemon;
    daemon.setHandler(answerWith(Value::int64(2)));
    xmmsc_connection_t* c = xmmsc_init("xmms2-cli");
    xmmsc_set_timeout(c, 5000);
    ASSERT_EQ(xmmsc_connect(c, daemon.url().c_str()), 1);
    for (int i = 0; i < 3; ++i) {
        Result r = waited(xmmsc_playback_status(c));
        uint32_t status = 0;
        EXPECT_EQ(xmmsc_result_get_uint(r.get(), &status), 1);
        EXPECT_EQ(status, 2u);
    }
    EXPECT_EQ(xmmsc_is_connected(c), 1);
    xmmsc_unref(c);
    EXPECT_EQ(xmmsc_is_connected(nullptr), 0);
}

// A unix socket nobody accepts on, its queue full: without a deadline connect() would
// wait for ever.
TEST(Timeout, AFullListenQueueIsNoDaemon) {
    // Only used for its socket URL, whose path puts the extra socket next to it.
    FakeDaemon unused;  // for its private directory
    const std::string file = unused.url().substr(7) + "-full";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // At most sun_path minus one bytes are copied into the zeroed address, so the path always ends
    // with a NUL.
    file.copy(addr.sun_path, sizeof addr.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // A backlog of 0 with no accept lets a few connects queue before the rest are refused.
    ASSERT_EQ(listen(listener, 0), 0);
    std::vector<int> queued;
    // Non-blocking connects fill the queue until one fails. The 64 cap ends the test instead of
    // looping if the queue never fills.
    for (;;) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        queued.push_back(fd);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) break;
        ASSERT_LT(queued.size(), 64u);
    }
    xmmsc_connection_t* c = xmmsc_init("xmms2-cli");
    xmmsc_set_timeout(c, 100);
    // The client's connect meets the full queue and, within the 100 ms deadline, gives up with the
    // not-running text.
    EXPECT_EQ(xmmsc_connect(c, ("unix://" + file).c_str()), 0);
    EXPECT_EQ(textOf(xmmsc_get_last_error(c)), "xmms2d is not running.");
    xmmsc_unref(c);
    for (int fd : queued) close(fd);
    close(listener);
    // Closing the listener leaves its socket file on disk, so it is removed.
    unlink(file.c_str());
}

// XMMS_PATH is used as given, while a 255-character value is ignored. The fallback is a unix URL
// under /tmp with the "xmms-ipc-" prefix followed by a non-empty suffix.
TEST(IpcPath, DefaultComesFromXmmsPathOrTheLoginName) {
    ASSERT_EQ(setenv("XMMS_PATH", "tcp://elsewhere", 1), 0);
    EXPECT_EQ(xmmsclient::defaultIpcPath().value_or("none"), "tcp://elsewhere");
    ASSERT_EQ(setenv("XMMS_PATH", std::string(255, 'x').c_str(), 1), 0);  // too long: ignored
    const std::optional<std::string> fallback = xmmsclient::defaultIpcPath();
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(fallback->rfind("unix:///tmp/xmms-ipc-", 0), 0u) << *fallback;
    EXPECT_GT(fallback->size(), std::string("unix:///tmp/xmms-ipc-").size());
    unsetenv("XMMS_PATH");
}

// The directory is XDG_CONFIG_HOME plus "/xmms2", truncated to fit the buffer with room for the
// NUL. An 8-byte buffer holds the 7 characters "/cfg/ho".
TEST(UserConfDir, FollowsXdgConfigHomeAndCutsToTheBuffer) {
    char buf[64];
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", "/cfg/home", 1), 0);
    EXPECT_EQ(xmmsc_userconfdir_get(buf, sizeof buf), buf);
    EXPECT_STREQ(buf, "/cfg/home/xmms2");
    char small[8];
    EXPECT_EQ(xmmsc_userconfdir_get(small, sizeof small), small);
    EXPECT_STREQ(small, "/cfg/ho");
    // A zero-size or null buffer returns null.
    EXPECT_EQ(xmmsc_userconfdir_get(buf, 0), nullptr);
    EXPECT_EQ(xmmsc_userconfdir_get(nullptr, 10), nullptr);
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", "", 1), 0);  // empty: the password entry's home
    ASSERT_NE(xmmsc_userconfdir_get(buf, sizeof buf), nullptr);
    const std::string dir = buf;
    // 14 is the length of "/.config/xmms2"; with XDG_CONFIG_HOME empty the path must end in it
    // under the home directory.
    EXPECT_EQ(dir.size() > 14 ? dir.substr(dir.size() - 14) : dir, "/.config/xmms2");
    unsetenv("XDG_CONFIG_HOME");
}

// Names made of letters, digits, '-' and '_' are accepted; empty names, spaces, non-ASCII bytes,
// '/' and null are refused with null.
TEST(Init, AcceptsOnlyPlainClientNames) {
    for (const char* good : {"xmms2-cli", "a_B-9"}) {
        xmmsc_connection_t* c = xmmsc_init(good);
        EXPECT_NE(c, nullptr) << good;
        xmmsc_unref(c);
    }
    for (const char* bad : {"", "two words", "caf\xc3\xa9", "a/b"})
        EXPECT_EQ(xmmsc_init(bad), nullptr) << bad;
    EXPECT_EQ(xmmsc_init(nullptr), nullptr);
}

// Null connections and results make each call return its failure value; wait, unref and
// xmmsc_unref on null just return.
TEST(NullHandles, EveryCallFailsQuietly) {
    Result r = waited(xmmsc_playback_status(nullptr));
    EXPECT_EQ(xmmsc_result_iserror(r.get()), 1);
    EXPECT_EQ(xmmsc_connect(nullptr, "unix:///x"), 0);
    EXPECT_EQ(xmmsc_get_last_error(nullptr), nullptr);
    uint32_t u;
    EXPECT_EQ(xmmsc_result_get_uint(nullptr, &u), 0);
    EXPECT_EQ(xmmsc_result_list_valid(nullptr), 0);
    xmmsc_result_wait(nullptr);
    xmmsc_result_unref(nullptr);
    xmmsc_unref(nullptr);
}

}  // namespace
