// The codec's handling of hostile and unusual input, round trips of every value
// type, and the URL and IPC path rules.
#include <gtest/gtest.h>

#include "player/xmmsclient/ipc_message.h"
#include "player/xmmsclient/ipc_path.h"
#include "player/xmmsclient/ipc_url.h"
#include "tests/xmmsclient/hex.h"

namespace {

using namespace xmmsipc;

TEST(ValueRoundTrip, EveryTypeSurvivesEncodeAndDecode) {
    const std::vector<Value> values = {
        Value::none(),
        Value::error("bad"),
        Value::int64(INT64_MIN),
        Value::int64(INT64_MAX),
        Value::string(""),
        Value::string("caf\xc3\xa9"),
        Value::bin(std::string("\0\x01\xff", 3)),
        Value::floating(-0.75),
        Value::list({}, Type::Int64),
        Value::list({Value::string("a"), Value::string("b")}, Type::String),
        Value::list(
            {Value::int64(1), Value::string("x"), Value::none(), Value::list({Value::int64(2)})}),
        Value::dict(
            {{"k", Value::dict({{"src", Value::int64(5)}})}, {"", Value::string("empty key")}}),
        Value::coll(kCollIdList, {{"attr", Value::string("v")}},
                    Value::list({Value::int64(4)}, Type::Int64),
                    Value::list({Value::emptyIdList()}, Type::Coll)),
    };
    for (const Value& v : values) {
        const std::string bytes = encode(v);
        Value back;
        size_t used = 0;
        ASSERT_TRUE(decode(bytes, back, &used, true)) << describe(v) << ": " << back.text;
        EXPECT_EQ(used, bytes.size()) << describe(v);
        EXPECT_EQ(back, v) << describe(back) << " vs " << describe(v);
    }
}

// A float travels as mantissa times 2^31-1 (2^31 when negative) and a binary exponent.
TEST(ValueFloat, EncodesMantissaAndExponent) {
    struct Case {
        double value;
        const char* hex;
    };
    const Case cases[] = {
        {0.5, "00000009 3fffffff 00000000"},
        {-0.5, "00000009 c0000000 00000000"},
        {1536.0, "00000009 5fffffff 0000000b"},
        {0.0, "00000009 00000000 00000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toHex(encode(Value::floating(c.value))), toHex(fromHex(c.hex))) << c.value;
        Value back;
        ASSERT_TRUE(decode(fromHex(c.hex), back)) << c.value;
        EXPECT_NEAR(back.real, c.value, 1e-6) << c.value;
    }
}

TEST(ValueDecode, LenientStringsFollowTheReferenceDecoder) {
    struct Case {
        const char* hex;
        std::string expected;
    };
    const Case cases[] = {
        {"00000003 00000000", ""},            // null string
        {"00000003 00000002 6162", "ab"},     // missing terminator
        {"00000003 00000004 61006200", "a"},  // stops at the first zero byte
        {"00000001 00000002 6f6b", "ok"},     // error text, same rules
    };
    for (const Case& c : cases) {
        Value v;
        ASSERT_TRUE(decode(fromHex(c.hex), v)) << c.hex << ": " << v.text;
        EXPECT_EQ(v.text, c.expected) << c.hex;
        EXPECT_FALSE(decode(fromHex(c.hex), v, nullptr, true)) << "strict must refuse " << c.hex;
    }
    Value v;
    EXPECT_FALSE(decode(fromHex("00000003 00000002 ff00"), v, nullptr, true)) << "invalid UTF-8";
    EXPECT_FALSE(decode(fromHex("00000003 00000004 eda08000"), v, nullptr, true))
        << "UTF-16 surrogate";
    EXPECT_FALSE(decode(fromHex("00000003 00000003 c3a9"), v, nullptr, true))
        << "truncated sequence";
}

// Every malformed input ends in an error value, and no count or length can make the
// decoder allocate beyond what the input holds.
TEST(ValueDecode, MalformedInputGivesAnErrorValue) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string deep;
    for (int i = 0; i <= kMaxDepth + 1; ++i) deep += fromHex("00000006 00000000 00000001");
    deep += fromHex("00000000");
    const Case cases[] = {
        {"empty", ""},
        {"short tag", fromHex("000000")},
        {"unknown tag", fromHex("0000000a")},
        {"bit buffer tag", fromHex("00000008")},
        {"tag above 2^31", fromHex("80000002 0000000000000001")},
        {"truncated integer", fromHex("00000002 00000000000000")},
        {"string longer than input", fromHex("00000003 00000010 6162")},
        {"string length above 2^31", fromHex("00000003 ffffffff")},
        {"binary longer than input", fromHex("00000005 00000004 0102")},
        {"truncated float", fromHex("00000009 00000001")},
        {"huge list count", fromHex("00000006 00000000 7fffffff")},
        {"huge restricted count", fromHex("00000006 00000002 10000000 0000000000000001")},
        {"list count above 2^31", fromHex("00000006 00000000 80000000")},
        {"unknown restriction", fromHex("00000006 0000000c 00000001 00000000")},
        {"list shorter than count", fromHex("00000006 00000000 00000002 00000000")},
        {"huge dict count", fromHex("00000007 7fffffff")},
        {"dict key truncated", fromHex("00000007 00000001 00000005 6162")},
        {"dict value missing", fromHex("00000007 00000001 00000002 6100")},
        {"collection cut short", fromHex("00000004 00000011 00000000 00000002 00000000")},
        {"nesting too deep", deep},
    };
    for (const Case& c : cases) {
        Value v = Value::int64(99);
        EXPECT_FALSE(decode(c.bytes, v)) << c.what;
        EXPECT_EQ(v.type, Type::Error) << c.what;
        EXPECT_FALSE(v.text.empty()) << c.what;
    }
}

TEST(ValueDecode, PayloadMustBeExactlyOneValue) {
    Value v;
    EXPECT_TRUE(decodePayload(fromHex("00000000"), v));
    EXPECT_FALSE(decodePayload(fromHex("00000000 00"), v));
    EXPECT_EQ(v.type, Type::Error);
    EXPECT_FALSE(decodePayload("", v));
}

TEST(ValueDict, LaterDuplicateKeyWins) {
    const Value d =
        Value::dict({{"a", Value::int64(1)}, {"b", Value::int64(2)}, {"a", Value::int64(3)}});
    ASSERT_NE(d.find("a"), nullptr);
    EXPECT_EQ(d.find("a")->integer, 3);
    EXPECT_EQ(d.find("c"), nullptr);
    EXPECT_EQ(Value::int64(1).find("a"), nullptr);
}

TEST(CommandNames, NameTheCommandsOfTheDaemonsErrorTexts) {
    EXPECT_STREQ(commandName(obj::kMain, cmd::kMainHello), "hello");
    EXPECT_STREQ(commandName(obj::kPlayback, cmd::kPlaybackSeekMs), "seek_ms");
    EXPECT_STREQ(commandName(obj::kPlayback, cmd::kPlaybackVolumeGet), "volume_get");
    EXPECT_STREQ(commandName(obj::kPlaylist, cmd::kPlaylistRinsert), "rinsert");
    EXPECT_STREQ(commandName(obj::kMedialib, cmd::kMedialibAddEntry), "add_entry");
    EXPECT_STREQ(commandName(obj::kConfig, cmd::kConfigGetValue), "get_value");
    EXPECT_STREQ(commandName(obj::kConfig, cmd::kConfigListValues), "list_values");
    EXPECT_EQ(commandName(obj::kPlayback, cmd::kPlaybackVolumeGet + 1), nullptr);
    EXPECT_EQ(commandName(obj::kPlayback, cmd::kError), nullptr);
    EXPECT_STREQ(commandName(obj::kCollection, cmd::kFirst + 7), "query_infos");
    EXPECT_STREQ(commandName(obj::kBindata, cmd::kFirst), "retrieve");
    EXPECT_EQ(commandName(obj::kVisualization, cmd::kFirst), nullptr);
    EXPECT_EQ(commandName(obj::kSignal, cmd::kBroadcast), nullptr);
}

TEST(BroadcastIds, AreTheDaemonsEventsWithoutItsTwoSignals) {
    std::vector<uint32_t> broadcasts;
    for (uint32_t id = 0; id < 40; ++id)
        if (isBroadcast(id)) broadcasts.push_back(id);
    EXPECT_EQ(broadcasts,
              (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 15, 16, 17, 18}));
}

TEST(Url, EncodeKeepsTheSafeSetAndEscapesTheRest) {
    EXPECT_EQ(urlEncode("/home/me/My Music/Caf\xc3\xa9 (live)+1%.mp3"),
              "/home/me/My+Music/Caf%c3%a9+%28live%29%2b1%25.mp3");
    EXPECT_EQ(urlEncode("file:///a-b_c.D9"), "file:///a-b_c.D9");
}

TEST(Url, DecodeTable) {
    struct Case {
        const char* in;
        bool ok;
        std::string out;
    };
    const Case cases[] = {
        {"file:///tmp/x/caf%c3%a9%2bplus%25.wav", true, "file:///tmp/x/caf\xc3\xa9+plus%.wav"},
        {"Unknown Track", true, "Unknown Track"},
        {"My+Music%2FA%2f", true, "My Music/A/"},
        {"%00z", true, std::string("\0z", 2)},
        {"", true, ""},
        {"a%2", false, ""},
        {"a%", false, ""},
        {"a%zz", false, ""},
        {"%+1", false, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(urlDecode(c.in, out), c.ok) << c.in;
        if (c.ok) {
            EXPECT_EQ(out, c.out) << c.in;
        }
    }
}

TEST(Url, EncodedFormCheck) {
    EXPECT_TRUE(isEncodedUrl("file:///My+Music/Caf%c3%a9?a=b&c"));
    EXPECT_FALSE(isEncodedUrl("file:///My Music"));
    EXPECT_FALSE(isEncodedUrl("file:///100%"));
    EXPECT_FALSE(isEncodedUrl("file:///%g1"));
    EXPECT_FALSE(isEncodedUrl("file:///caf\xc3\xa9"));
}

TEST(IpcPath, ParsedAsTheReferenceClientDoes) {
    using Kind = IpcAddress::Kind;
    struct Case {
        const char* path;
        Kind kind;
        const char* fileOrHost;
        const char* port;
        bool ipv6;
    };
    const Case cases[] = {
        {"unix:///tmp/xmms-ipc-bob", Kind::Unix, "/tmp/xmms-ipc-bob", "", false},
        {"/tmp/xmms-ipc-bob", Kind::Unix, "/tmp/xmms-ipc-bob", "", false},
        {"UNIX:///tmp/s", Kind::Unix, "/tmp/s", "", false},
        {"unix://tmp/sock", Kind::Unix, "/sock", "", false},
        {"tmp/sock", Kind::Unix, "/sock", "", false},
        {"tcp://192.168.1.5:9667", Kind::Tcp, "192.168.1.5", "9667", false},
        {"tcp://[::1]:1234", Kind::Tcp, "::1", "1234", true},
        {"tcp://[::1]", Kind::Tcp, "::1", "9667", true},
        {"tcp://myhost", Kind::Tcp, "myhost", "9667", false},
        {"TCP://me:secret@myhost:80/ignored", Kind::Tcp, "myhost", "80", false},
        {"tcp://:4000", Kind::Tcp, "", "4000", false},
        {"tcp://host:", Kind::Tcp, "host", "9667", false},
        {"http://myhost", Kind::Invalid, "", "", false},
    };
    for (const Case& k : cases) {
        const IpcAddress a = parseIpcPath(k.path);
        EXPECT_EQ(a.kind, k.kind) << k.path;
        EXPECT_EQ(a.kind == Kind::Unix ? a.socketFile : a.host, k.fileOrHost) << k.path;
        EXPECT_EQ(a.port, k.port) << k.path;
        EXPECT_EQ(a.ipv6, k.ipv6) << k.path;
    }
}

}  // namespace
