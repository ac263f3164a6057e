// The byte-level exchanges recorded from a real daemon, sent to the stand-in byte for
// byte; its replies must match byte for byte. Each row runs on a fresh stand-in set up
// so that the recorded reply is the right one (playing, a given volume, ...).
#include <gtest/gtest.h>

#include <cctype>

#include "tests/standin/rawclient.h"
#include "tests/support/standin.h"

using xmmsipc::Value;
namespace obj = xmmsipc::obj;
namespace cmd = xmmsipc::cmd;

namespace {

// Hex digits with any separators ("00 00 00 01 | 00 ...") to bytes.
std::string bytes(const std::string& hex) {
    // `digits` keeps only hex digits, so spaces and "|" separators in the tables are dropped.
    std::string digits, out;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    // Digits are taken in pairs; an odd trailing digit is ignored, e.g. "0a 2" yields the single
    // byte 0x0a.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    return out;
}

struct Step {
    uint32_t object, command;
    std::vector<Value> args;
};

struct Golden {
    const char* name;
    std::string library;
    std::vector<std::string> options;
    std::vector<Step> setup;  // sent first on another connection
    // The recorded request as hex; its header's cookie decides how many requests must precede it
    // on the connection.
    const char* request;
    // The whole expected reply message, header and payload, as hex.
    const char* reply;
};

const Golden kExchanges[] = {
    {"hello",
     "",
     {},
     {},
     "00 00 00 01 | 00 00 00 20 | 00 00 00 00 | 00 00 00 2a  00 00 00 06 00 00 00 00 00 00 00 02"
     " 00 00 00 02 00 00 00 00 00 00 00 18  00 00 00 03 00 00 00 0a 78 6d 6d 73 32 2d 63 6c 69 00",
     "00 00 00 01 | 00 00 00 00 | 00 00 00 00 | 00 00 00 0c  00 00 00 02 00 00 00 00 00 00 00 01"},
    {"status playing",
     "[1]\ntitle = Endless\n",
     {},
     {{obj::kPlayback, cmd::kPlaybackStart, {}}},
     "00 00 00 04 | 00 00 00 27 | 00 00 00 01 | 00 00 00 0c  00 00 00 06 00 00 00 00 00 00 00 00",
     "00 00 00 04 | 00 00 00 00 | 00 00 00 01 | 00 00 00 0c  00 00 00 02 00 00 00 00 00 00 00 01"},
    {"seek_ms",
     "",
     {},
     {},
     "00 00 00 04 | 00 00 00 25 | 00 00 00 02 | 00 00 00 24  00 00 00 06 00 00 00 00 00 00 00 02"
     " 00 00 00 02 00 00 00 00 00 00 75 30  00 00 00 02 00 00 00 00 00 00 00 02",
     "00 00 00 04 | 00 00 00 00 | 00 00 00 02 | 00 00 00 04  00 00 00 00"},
    {"volume_set without volume control",
     "",
     {"--no-volume"},
     {},
     "00 00 00 04 | 00 00 00 29 | 00 00 00 03 | 00 00 00 25  00 00 00 06 00 00 00 00 00 00 00 02"
     " 00 00 00 03 00 00 00 05 6c 65 66 74 00  00 00 00 02 00 00 00 00 00 00 00 55",
     "00 00 00 04 | 00 00 00 01 | 00 00 00 03 | 00 00 00 20  00 00 00 01 00 00 00 18"
     " 6f 70 65 72 61 74 69 6f 6e 20 6e 6f 74 20 73 75 70 70 6f 72 74 65 64 00"},
    {"volume_get",
     "",
     {"--volume-channels", "left=60,right=55"},
     {},
     "00 00 00 04 | 00 00 00 2a | 00 00 00 04 | 00 00 00 0c  00 00 00 06 00 00 00 00 00 00 00 00",
     "00 00 00 04 | 00 00 00 00 | 00 00 00 04 | 00 00 00 33  00 00 00 07 00 00 00 02"
     " 00 00 00 05 6c 65 66 74 00  00 00 00 02 00 00 00 00 00 00 00 3c"
     " 00 00 00 06 72 69 67 68 74 00  00 00 00 02 00 00 00 00 00 00 00 37"},
    {"set_next_rel",
     "[7]\n[8]\n",
     {},
     {{obj::kPlaylist, cmd::kPlaylistSetNext, {Value::int64(1)}}},
     "00 00 00 02 | 00 00 00 22 | 00 00 00 05 | 00 00 00 18  00 00 00 06 00 00 00 00 00 00 00 01"
     " 00 00 00 02 ff ff ff ff ff ff ff ff",
     "00 00 00 02 | 00 00 00 00 | 00 00 00 05 | 00 00 00 0c  00 00 00 02 00 00 00 00 00 00 00 07"},
    {"current_active",
     "",
     {},
     {},
     "00 00 00 02 | 00 00 00 29 | 00 00 00 07 | 00 00 00 0c  00 00 00 06 00 00 00 00 00 00 00 00",
     "00 00 00 02 | 00 00 00 00 | 00 00 00 07 | 00 00 00 10  00 00 00 03 00 00 00 08 44 65 66 61 "
     "75 6c 74 00"},
    {"list_entries",
     "[1]\n[2]\n[3]\n",
     {},
     {},
     "00 00 00 02 | 00 00 00 27 | 00 00 00 08 | 00 00 00 1c  00 00 00 06 00 00 00 00 00 00 00 01"
     " 00 00 00 03 00 00 00 08 5f 61 63 74 69 76 65 00",
     "00 00 00 02 | 00 00 00 00 | 00 00 00 08 | 00 00 00 30  00 00 00 06 00 00 00 00 00 00 00 03"
     " 00 00 00 02 00 00 00 00 00 00 00 01  00 00 00 02 00 00 00 00 00 00 00 02"
     " 00 00 00 02 00 00 00 00 00 00 00 03"},
    // The recorded request names a directory that does not exist here.
    {"radd",
     "",
     {},
     {},
     "00 00 00 02 | 00 00 00 2d | 00 00 00 09 | 00 00 00 47  00 00 00 06 00 00 00 00 00 00 00 02"
     " 00 00 00 03 00 00 00 08 5f 61 63 74 69 76 65 00"
     " 00 00 00 03 00 00 00 23 66 69 6c 65 3a 2f 2f 2f 68 6f 6d 65 2f 6d 65 2f 4d 79 2b 4d 75 73 "
     "69 63"
     " 2f 43 61 66 25 63 33 25 61 39 00",
     "00 00 00 02 | 00 00 00 01 | 00 00 00 09 | 00 00 00 22  00 00 00 01 00 00 00 1a"
     " 4e 6f 20 73 75 63 68 20 66 69 6c 65 20 6f 72 20 64 69 72 65 63 74 6f 72 79 00"},
    {"clear",
     "[1]\n",
     {},
     {},
     "00 00 00 02 | 00 00 00 20 | 00 00 00 0a | 00 00 00 44  00 00 00 06 00 00 00 00 00 00 00 03"
     " 00 00 00 03 00 00 00 08 5f 61 63 74 69 76 65 00  00 00 00 04 00 00 00 11 00 00 00 00"
     " 00 00 00 02 00 00 00 00  00 00 00 04 00 00 00 00  00 00 00 02 00 00 00 00 00 00 00 00",
     "00 00 00 02 | 00 00 00 00 | 00 00 00 0a | 00 00 00 04  00 00 00 00"},
    {"get_info",
     "[42]\ntitle = Hey\n",
     {},
     {},
     "00 00 00 05 | 00 00 00 20 | 00 00 00 0b | 00 00 00 18  00 00 00 06 00 00 00 00 00 00 00 01"
     " 00 00 00 02 00 00 00 00 00 00 00 2a",
     "00 00 00 05 | 00 00 00 00 | 00 00 00 0b | 00 00 00 5d  00 00 00 07 00 00 00 02"
     " 00 00 00 03 69 64 00  00 00 00 07 00 00 00 01  00 00 00 07 73 65 72 76 65 72 00"
     " 00 00 00 02 00 00 00 00 00 00 00 2a  00 00 00 06 74 69 74 6c 65 00  00 00 00 07 00 00 00 01"
     " 00 00 00 0d 70 6c 75 67 69 6e 2f 69 64 33 76 32 00  00 00 00 03 00 00 00 04 48 65 79 00"},
    {"get_info of an unknown id",
     "[41]\ntitle = Hey\n",
     {},
     {},
     "00 00 00 05 | 00 00 00 20 | 00 00 00 0b | 00 00 00 18  00 00 00 06 00 00 00 00 00 00 00 01"
     " 00 00 00 02 00 00 00 00 00 00 00 2a",
     "00 00 00 05 | 00 00 00 01 | 00 00 00 0b | 00 00 00 16"
     " 00 00 00 01 00 00 00 0e 4e 6f 20 73 75 63 68 20 65 6e 74 72 79 00"},
    {"current_pos",
     "[1]\n[2]\n",
     {},
     {{obj::kPlaylist, cmd::kPlaylistSetNext, {Value::int64(1)}}},
     "00 00 00 02 | 00 00 00 28 | 00 00 00 0f | 00 00 00 1c  00 00 00 06 00 00 00 00 00 00 00 01"
     " 00 00 00 03 00 00 00 08 5f 61 63 74 69 76 65 00",
     "00 00 00 02 | 00 00 00 00 | 00 00 00 0f | 00 00 00 3a  00 00 00 07 00 00 00 02"
     " 00 00 00 05 6e 61 6d 65 00  00 00 00 03 00 00 00 08 44 65 66 61 75 6c 74 00"
     " 00 00 00 09 70 6f 73 69 74 69 6f 6e 00  00 00 00 02 00 00 00 00 00 00 00 01"},
    {"get_value",
     "",
     {},
     {},
     "00 00 00 03 | 00 00 00 20 | 00 00 00 10 | 00 00 00 28  00 00 00 06 00 00 00 00 00 00 00 01"
     " 00 00 00 03 00 00 00 14 70 6c 61 79 6c 69 73 74 2e 72 65 70 65 61 74 5f 6f 6e 65 00",
     "00 00 00 03 | 00 00 00 00 | 00 00 00 10 | 00 00 00 0a  00 00 00 03 00 00 00 02 30 00"},
    {"get_value of an unknown key",
     "",
     {},
     {},
     "00 00 00 03 | 00 00 00 20 | 00 00 00 01 | 00 00 00 20  00 00 00 06 00 00 00 00 00 00 00 01"
     " 00 00 00 03 00 00 00 0c 6e 6f 2e 73 75 63 68 2e 6b 65 79 00",
     "00 00 00 03 | 00 00 00 01 | 00 00 00 01 | 00 00 00 2c  00 00 00 01 00 00 00 24"
     " 54 72 79 69 6e 67 20 74 6f 20 67 65 74 20 6e 6f 6e 2d 65 78 69 73 74 65 6e 74 20 70 72 6f"
     " 70 65 72 74 79 00"},
    {"current_id before anything played",
     "[1]\n",
     {},
     {},
     "00 00 00 04 | 00 00 00 28 | 00 00 00 0c | 00 00 00 0c  00 00 00 06 00 00 00 00 00 00 00 00",
     "00 00 00 04 | 00 00 00 00 | 00 00 00 0c | 00 00 00 0c  00 00 00 02 00 00 00 00 00 00 00 00"},
};

TEST(StandinGolden, AnswersRecordedRequestsByteForByte) {
    for (const Golden& row : kExchanges) {
        SCOPED_TRACE(row.name);
        Standin daemon(row.library, row.options);
        ASSERT_TRUE(daemon.ok()) << daemon.error();
        std::string request = bytes(row.request);
        // Only the cookie is needed from the recorded header; the request bytes are sent
        // unchanged.
        uint32_t cookie = xmmsipc::decodeHeader(request).cookie;

        // The recorded session's cookies count from its hello: earlier requests are
        // stood in for by status queries, which change nothing.
        RawClient client(daemon.path());
        // A cookie of 0 means the recorded request is the hello itself, so no hello may be sent
        // first.
        if (cookie > 0) {
            ASSERT_TRUE(client.hello());
        }
        // Setup goes through its own connection so that the main client's cookie sequence stays
        // aligned with the recording.
        if (!row.setup.empty()) {
            RawClient setup(daemon.path());
            ASSERT_TRUE(setup.hello());
            for (const Step& step : row.setup)
                ASSERT_TRUE(setup.call(step.object, step.command, step.args).received);
        }
        // Fills the gap with status queries until the next cookie equals the recorded one, so the
        // daemon sees the request at the same cookie as in the recording.
        while (client.nextCookie() < cookie)
            ASSERT_TRUE(client.call(obj::kPlayback, cmd::kPlaybackStatus).received);

        client.send(request);
        RawClient::Reply reply = client.read();
        ASSERT_TRUE(reply.received) << daemon.output();
        // The whole message must match, header included; the decoded value is printed only to make
        // a mismatch readable.
        EXPECT_EQ(reply.bytes, bytes(row.reply)) << xmmsipc::describe(reply.value);
    }
}

// Recorded sessions with broadcasts: the subscriber's cookies count from its hello (a
// status query stands in for a subscription the stand-in does not serve), and every
// message up to the request's reply must match byte for byte.
struct BroadcastGolden {
    const char* name;
    std::string library;
    std::vector<Step> setup;           // sent first on another connection
    // Subscriptions get no reply, so only the status queries standing in for them are read back.
    std::vector<int64_t> subscribed;   // by cookie from 1; 0: a status query instead
    // Either built with `encodeRequest` or converted from recorded hex; its own header cookie is
    // used as is.
    std::string request;               // its cookie is the recorded one
    // Read in this order; messages arriving after the last listed one are never read.
    std::vector<const char*> replies;  // broadcasts, then the reply
};

// The same broadcast message is expected first in both the add_url and the shuffle sessions.
const char kUpdateOfDefault[] =
    "00 00 00 00 | 00 00 00 21 | 00 00 00 01 | 00 00 00 36  00 00 00 07 00 00 00 02"
    " 00 00 00 05 6e 61 6d 65 00  00 00 00 03 00 00 00 08 44 65 66 61 75 6c 74 00"
    " 00 00 00 05 74 79 70 65 00  00 00 00 02 00 00 00 00 00 00 00 07";

TEST(StandinGolden, SendsRecordedBroadcastsByteForByte) {
    // The add_url request is rebuilt with cookie 6 instead of taken from the recording.
    const BroadcastGolden sessions[] = {
        // The recorded request named a local file; any URL gives the same messages.
        {"add_url",
         "[playlists]\nDefault = empty\n",
         {},
         {1},
         xmmsipc::encodeRequest(obj::kPlaylist, cmd::kPlaylistAddUrl, 6,
                                {Value::string("_active"), Value::string("file:///tmp/a.wav")}),
         {kUpdateOfDefault,
          "00 00 00 00 | 00 00 00 21 | 00 00 00 01 | 00 00 00 62  00 00 00 07 00 00 00 04"
          " 00 00 00 05 6e 61 6d 65 00  00 00 00 03 00 00 00 08 44 65 66 61 75 6c 74 00"
          " 00 00 00 03 69 64 00  00 00 00 02 00 00 00 00 00 00 00 01"
          " 00 00 00 09 70 6f 73 69 74 69 6f 6e 00  00 00 00 02 00 00 00 00 00 00 00 00"
          " 00 00 00 05 74 79 70 65 00  00 00 00 02 00 00 00 00 00 00 00 00",
          "00 00 00 02 | 00 00 00 00 | 00 00 00 06 | 00 00 00 04  00 00 00 00"}},
        {"set_next",
         "[1]\n[2]\n",
         {},
         {1, 2},
         bytes("00 00 00 02 | 00 00 00 21 | 00 00 00 08 | 00 00 00 18  00 00 00 06 00 00 00 00"
               " 00 00 00 01 00 00 00 02 00 00 00 00 00 00 00 01"),
         {"00 00 00 00 | 00 00 00 21 | 00 00 00 02 | 00 00 00 3a  00 00 00 07 00 00 00 02"
          " 00 00 00 05 6e 61 6d 65 00  00 00 00 03 00 00 00 08 44 65 66 61 75 6c 74 00"
          " 00 00 00 09 70 6f 73 69 74 69 6f 6e 00  00 00 00 02 00 00 00 00 00 00 00 01",
          "00 00 00 02 | 00 00 00 00 | 00 00 00 08 | 00 00 00 0c  00 00 00 02 00 00 00 00 00 00 00 "
          "02"}},
        {"set_value",
         "",
         {},
         {1, 2, 0, 4},
         bytes("00 00 00 03 | 00 00 00 21 | 00 00 00 0d | 00 00 00 32  00 00 00 06 00 00 00 00"
               " 00 00 00 02 00 00 00 03 00 00 00 14 70 6c 61 79 6c 69 73 74 2e 72 65 70 65 61"
               " 74 5f 61 6c 6c 00  00 00 00 03 00 00 00 02 31 00"),
         {"00 00 00 00 | 00 00 00 21 | 00 00 00 04 | 00 00 00 2a  00 00 00 07 00 00 00 01"
          " 00 00 00 14 70 6c 61 79 6c 69 73 74 2e 72 65 70 65 61 74 5f 61 6c 6c 00"
          " 00 00 00 03 00 00 00 02 31 00",
          "00 00 00 03 | 00 00 00 00 | 00 00 00 0d | 00 00 00 04  00 00 00 00"}},
        // Entries 1, 2, 3 at position 1: entry 2 goes first, whatever the order after it.
        {"shuffle",
         "[1]\n[2]\n[3]\n",
         {{obj::kPlaylist, cmd::kPlaylistSetNext, {Value::int64(1)}}},
         {1, 2, 0},
         bytes("00 00 00 02 | 00 00 00 20 | 00 00 00 04 | 00 00 00 b2  00 00 00 06 00 00 00 00"
               " 00 00 00 03 00 00 00 03 00 00 00 08 5f 61 63 74 69 76 65 00  00 00 00 04"
               " 00 00 00 0e 00 00 00 01 00 00 00 05 74 79 70 65 00 00 00 00 03 00 00 00 07"
               " 72 61 6e 64 6f 6d 00  00 00 00 02 00 00 00 00  00 00 00 04 00 00 00 01"
               " 00 00 00 00 00 00 00 02 00 00 00 0a 6e 61 6d 65 73 70 61 63 65 00"
               " 00 00 00 03 00 00 00 0a 50 6c 61 79 6c 69 73 74 73 00"
               " 00 00 00 0a 72 65 66 65 72 65 6e 63 65 00"
               " 00 00 00 03 00 00 00 08 5f 61 63 74 69 76 65 00"
               " 00 00 00 02 00 00 00 00  00 00 00 04 00 00 00 00"
               " 00 00 00 02 00 00 00 00 00 00 00 02"),
         {kUpdateOfDefault,
          "00 00 00 00 | 00 00 00 21 | 00 00 00 01 | 00 00 00 49  00 00 00 07 00 00 00 03"
          " 00 00 00 05 6e 61 6d 65 00  00 00 00 03 00 00 00 08 44 65 66 61 75 6c 74 00"
          " 00 00 00 03 69 64 00  00 00 00 02 00 00 00 00 00 00 00 02"
          " 00 00 00 05 74 79 70 65 00  00 00 00 02 00 00 00 00 00 00 00 08",
          // The position broadcast is not in the record; this is its shape.
          "00 00 00 00 | 00 00 00 21 | 00 00 00 02 | 00 00 00 3a  00 00 00 07 00 00 00 02"
          " 00 00 00 05 6e 61 6d 65 00  00 00 00 03 00 00 00 08 44 65 66 61 75 6c 74 00"
          " 00 00 00 09 70 6f 73 69 74 69 6f 6e 00  00 00 00 02 00 00 00 00 00 00 00 00",
          "00 00 00 02 | 00 00 00 00 | 00 00 00 04 | 00 00 00 04  00 00 00 00"}},
    };
    for (const BroadcastGolden& session : sessions) {
        SCOPED_TRACE(session.name);
        Standin daemon(session.library);
        ASSERT_TRUE(daemon.ok()) << daemon.error();
        // Setup runs before the client connects and subscribes, so its broadcasts never reach the
        // client.
        if (!session.setup.empty()) {
            RawClient setup(daemon.path());
            ASSERT_TRUE(setup.hello());
            for (const Step& step : session.setup)
                ASSERT_TRUE(setup.call(step.object, step.command, step.args).received);
        }
        RawClient client(daemon.path());
        ASSERT_TRUE(client.hello());
        // Cookie 0 went to the hello; subscriptions count from 1 as in the recording.
        uint32_t cookie = 1;
        for (int64_t broadcast : session.subscribed) {
            // A 0 stands in for a subscription with a status query whose reply must be consumed
            // here, or it would be read as the first expected message.
            if (broadcast == 0) {
                client.send(
                    xmmsipc::encodeRequest(obj::kPlayback, cmd::kPlaybackStatus, cookie, {}));
                ASSERT_EQ(client.read().cookie, cookie);
            } else {
                client.send(xmmsipc::encodeRequest(obj::kSignal, cmd::kBroadcast, cookie,
                                                   {Value::int64(broadcast)}));
            }
            ++cookie;
        }
        // Pads with status queries up to the recorded cookie; for add_url, subscribing {1} leaves
        // cookie 2, so queries 2 to 5 go out before the request at 6.
        for (uint32_t recorded = xmmsipc::decodeHeader(session.request).cookie; cookie < recorded;
             ++cookie) {
            client.send(xmmsipc::encodeRequest(obj::kPlayback, cmd::kPlaybackStatus, cookie, {}));
            ASSERT_EQ(client.read().cookie, cookie);
        }
        client.send(session.request);
        // Each expected message is read in turn, broadcasts before the reply, so a missing, extra
        // or reordered broadcast shows as a byte mismatch.
        for (const char* expected : session.replies) {
            RawClient::Reply reply = client.read();
            ASSERT_TRUE(reply.received) << daemon.output();
            EXPECT_EQ(reply.bytes, bytes(expected)) << xmmsipc::describe(reply.value);
        }
    }
}

}  // namespace
