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
    std::string digits, out;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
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
    const char* request;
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
        uint32_t cookie = xmmsipc::decodeHeader(request).cookie;

        // The recorded session's cookies count from its hello: earlier requests are
        // stood in for by status queries, which change nothing.
        RawClient client(daemon.path());
        if (cookie > 0) {
            ASSERT_TRUE(client.hello());
        }
        if (!row.setup.empty()) {
            RawClient setup(daemon.path());
            ASSERT_TRUE(setup.hello());
            for (const Step& step : row.setup)
                ASSERT_TRUE(setup.call(step.object, step.command, step.args).received);
        }
        while (client.nextCookie() < cookie)
            ASSERT_TRUE(client.call(obj::kPlayback, cmd::kPlaybackStatus).received);

        client.send(request);
        RawClient::Reply reply = client.read();
        ASSERT_TRUE(reply.received) << daemon.output();
        EXPECT_EQ(reply.bytes, bytes(row.reply)) << xmmsipc::describe(reply.value);
    }
}

}  // namespace
