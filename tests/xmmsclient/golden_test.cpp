// Byte-level examples of real sessions (hello, status, seek, volume, playlist, config
// and media library requests with their replies, subscriptions and broadcasts),
// encoded and decoded byte for byte.
#include <gtest/gtest.h>

#include "player/xmmsclient/ipc_message.h"
#include "tests/xmmsclient/hex.h"

namespace {

using namespace xmmsipc;

// Shorthands that keep the table rows short. Every request row passes its arguments as one list
// built with args, while replies and broadcasts carry a bare value.
Value str(const char* s) { return Value::string(s); }
Value i64(int64_t i) { return Value::int64(i); }
Value args(std::vector<Value> v) { return Value::list(std::move(v)); }

// One message of a session: the header fields and payload Value on one side, and the exact wire
// bytes as hex on the other. The same row drives both the encoding and the decoding test, so it
// must hold in both directions.
struct Golden {
    const char* name;
    uint32_t object, command, cookie;
    Value payload;
    const char* hex;
};
// Names the case in test listings (instead of a dump of its bytes).
void PrintTo(const Golden& c, std::ostream* os) { *os << c.name; }

// Built once on first use and shared by the parameterized suite and the plain tests below. Those
// tests pick rows by position (row 0 for the hello size, row 1 as a valid message) and compare
// cookies in row order, so inserting or moving rows changes what they check.
const std::vector<Golden>& goldens() {
    static const std::vector<Golden> kGoldens = {
        {"hello", 1, 32, 0, args({i64(24), str("xmms2-cli")}),
         "00000001 00000020 00000000 0000002a  00000006 00000000 00000002"
         "00000002 0000000000000018  00000003 0000000a 786d6d73322d636c6900"},
        {"hello_reply", 1, 0, 0, i64(1),
         "00000001 00000000 00000000 0000000c 00000002 0000000000000001"},
        {"status", 4, 39, 1, args({}),
         "00000004 00000027 00000001 0000000c 00000006 00000000 00000000"},
        {"status_reply", 4, 0, 1, i64(1),
         "00000004 00000000 00000001 0000000c 00000002 0000000000000001"},
        {"seek_ms", 4, 37, 2, args({i64(30000), i64(2)}),
         "00000004 00000025 00000002 00000024 00000006 00000000 00000002"
         "00000002 0000000000007530 00000002 0000000000000002"},
        {"seek_reply", 4, 0, 2, Value::none(), "00000004 00000000 00000002 00000004 00000000"},
        {"volume_set", 4, 41, 3, args({str("left"), i64(85)}),
         "00000004 00000029 00000003 00000025 00000006 00000000 00000002"
         "00000003 00000005 6c65667400 00000002 0000000000000055"},
        {"volume_set_error", 4, 1, 3, Value::error("operation not supported"),
         "00000004 00000001 00000003 00000020 00000001 00000018"
         "6f7065726174696f6e206e6f7420737570706f7274656400"},
        {"volume_get_reply", 4, 0, 4, Value::dict({{"left", i64(60)}, {"right", i64(55)}}),
         "00000004 00000000 00000004 00000033 00000007 00000002"
         "00000005 6c65667400 00000002 000000000000003c"
         "00000006 726967687400 00000002 0000000000000037"},
        {"set_next_rel", 2, 34, 5, args({i64(-1)}),
         "00000002 00000022 00000005 00000018 00000006 00000000 00000001 00000002 "
         "ffffffffffffffff"},
        {"set_next_rel_reply", 2, 0, 5, i64(7),
         "00000002 00000000 00000005 0000000c 00000002 0000000000000007"},
        {"current_active_reply", 2, 0, 7, str("Default"),
         "00000002 00000000 00000007 00000010 00000003 00000008 44656661756c7400"},
        {"list_entries", 2, 39, 8, args({str("_active")}),
         "00000002 00000027 00000008 0000001c 00000006 00000000 00000001 00000003 00000008 "
         "5f61637469766500"},
        {"list_entries_reply", 2, 0, 8, Value::list({i64(1), i64(2), i64(3)}),
         "00000002 00000000 00000008 00000030 00000006 00000000 00000003"
         "00000002 0000000000000001 00000002 0000000000000002 00000002 0000000000000003"},
        {"radd", 2, 45, 9, args({str("_active"), str("file:///home/me/My+Music/Caf%c3%a9")}),
         "00000002 0000002d 00000009 00000047 00000006 00000000 00000002"
         "00000003 00000008 5f61637469766500"
         "00000003 00000023 "
         "66696c653a2f2f2f686f6d652f6d652f4d792b4d757369632f43616625633325613900"},
        {"clear", 2, 32, 10, args({str("_active"), Value::emptyIdList(), i64(0)}),
         "00000002 00000020 0000000a 00000044 00000006 00000000 00000003"
         "00000003 00000008 5f61637469766500"
         "00000004 00000011 00000000 00000002 00000000 00000004 00000000"
         "00000002 0000000000000000"},
        {"get_info", 5, 32, 11, args({i64(42)}),
         "00000005 00000020 0000000b 00000018 00000006 00000000 00000001 00000002 "
         "000000000000002a"},
        {"get_info_reply", 5, 0, 11,
         Value::dict({{"id", Value::dict({{"server", i64(42)}})},
                      {"title", Value::dict({{"plugin/id3v2", str("Hey")}})}}),
         "00000005 00000000 0000000b 0000005d 00000007 00000002"
         "00000003 696400 00000007 00000001 00000007 73657276657200 00000002 000000000000002a"
         "00000006 7469746c6500 00000007 00000001 0000000d 706c7567696e2f696433763200 00000003 "
         "00000004 48657900"},
        {"get_info_error", 5, 1, 11, Value::error("No such entry"),
         "00000005 00000001 0000000b 00000016 00000001 0000000e 4e6f207375636820656e74727900"},
        {"current_id", 4, 40, 12, args({}),
         "00000004 00000028 0000000c 0000000c 00000006 00000000 00000000"},
        {"current_id_reply", 4, 0, 12, i64(0),
         "00000004 00000000 0000000c 0000000c 00000002 0000000000000000"},
        // Playlist view, repeat and shuffle (later sessions, so the cookies start again).
        {"set_next", 2, 33, 8, args({i64(1)}),
         "00000002 00000021 00000008 00000018 00000006 00000000 00000001 00000002 "
         "0000000000000001"},
        {"set_next_reply", 2, 0, 8, i64(2),
         "00000002 00000000 00000008 0000000c 00000002 0000000000000002"},
        {"current_pos", 2, 40, 15, args({str("_active")}),
         "00000002 00000028 0000000f 0000001c 00000006 00000000 00000001 00000003 00000008 "
         "5f61637469766500"},
        {"current_pos_reply", 2, 0, 15,
         Value::dict({{"name", str("Default")}, {"position", i64(1)}}),
         "00000002 00000000 0000000f 0000003a 00000007 00000002"
         "00000005 6e616d6500 00000003 00000008 44656661756c7400"
         "00000009 706f736974696f6e00 00000002 0000000000000001"},
        {"get_value", 3, 32, 16, args({str("playlist.repeat_one")}),
         "00000003 00000020 00000010 00000028 00000006 00000000 00000001 00000003 00000014 "
         "706c61796c6973742e7265706561745f6f6e6500"},
        {"get_value_reply", 3, 0, 16, str("0"),
         "00000003 00000000 00000010 0000000a 00000003 00000002 3000"},
        {"get_value_unknown", 3, 32, 1, args({str("no.such.key")}),
         "00000003 00000020 00000001 00000020 00000006 00000000 00000001 00000003 0000000c "
         "6e6f2e737563682e6b657900"},
        {"get_value_error", 3, 1, 1, Value::error("Trying to get non-existent property"),
         "00000003 00000001 00000001 0000002c 00000001 00000024 "
         "547279696e6720746f20676574206e6f6e2d6578697374656e742070726f706572747900"},
        {"set_value", 3, 33, 13, args({str("playlist.repeat_all"), str("1")}),
         "00000003 00000021 0000000d 00000032 00000006 00000000 00000002 00000003 00000014 "
         "706c61796c6973742e7265706561745f616c6c00 00000003 00000002 3100"},
        {"set_value_reply", 3, 0, 13, Value::none(),
         "00000003 00000000 0000000d 00000004 00000000"},
        {"shuffle", 2, 32, 4, args({str("_active"), Value::randomOrderOf("_active"), i64(2)}),
         "00000002 00000020 00000004 000000b2 00000006 00000000 00000003"
         "00000003 00000008 5f61637469766500"
         "00000004 0000000e 00000001 00000005 7479706500 00000003 00000007 72616e646f6d00"
         "00000002 00000000 00000004 00000001"
         "00000000 00000002 0000000a 6e616d65737061636500 00000003 0000000a 506c61796c6973747300"
         "0000000a 7265666572656e636500 00000003 00000008 5f61637469766500"
         "00000002 00000000 00000004 00000000"
         "00000002 0000000000000002"},
        {"subscribe_playlist_changed", 0, 33, 1, args({i64(1)}),
         "00000000 00000021 00000001 00000018 00000006 00000000 00000001 00000002 "
         "0000000000000001"},
        {"broadcast_update", 0, 33, 1, Value::dict({{"name", str("Default")}, {"type", i64(7)}}),
         "00000000 00000021 00000001 00000036 00000007 00000002"
         "00000005 6e616d6500 00000003 00000008 44656661756c7400"
         "00000005 7479706500 00000002 0000000000000007"},
        {"broadcast_add", 0, 33, 1,
         Value::dict(
             {{"name", str("Default")}, {"id", i64(1)}, {"position", i64(0)}, {"type", i64(0)}}),
         "00000000 00000021 00000001 00000062 00000007 00000004"
         "00000005 6e616d6500 00000003 00000008 44656661756c7400"
         "00000003 696400 00000002 0000000000000001"
         "00000009 706f736974696f6e00 00000002 0000000000000000"
         "00000005 7479706500 00000002 0000000000000000"},
        {"broadcast_replace", 0, 33, 1,
         Value::dict({{"name", str("Default")}, {"id", i64(2)}, {"type", i64(8)}}),
         "00000000 00000021 00000001 00000049 00000007 00000003"
         "00000005 6e616d6500 00000003 00000008 44656661756c7400"
         "00000003 696400 00000002 0000000000000002"
         "00000005 7479706500 00000002 0000000000000008"},
        {"broadcast_current_pos", 0, 33, 2,
         Value::dict({{"name", str("Default")}, {"position", i64(1)}}),
         "00000000 00000021 00000002 0000003a 00000007 00000002"
         "00000005 6e616d6500 00000003 00000008 44656661756c7400"
         "00000009 706f736974696f6e00 00000002 0000000000000001"},
        {"broadcast_config_value", 0, 33, 4, Value::dict({{"playlist.repeat_all", str("1")}}),
         "00000000 00000021 00000004 0000002a 00000007 00000001"
         "00000014 706c61796c6973742e7265706561745f616c6c00 00000003 00000002 3100"},
    };
    // The static lives for the whole run, so the returned reference can be stored by the test
    // framework.
    return kGoldens;
}

// Carries no state of its own; each instance only reads its Golden through GetParam.
class GoldenMessage : public ::testing::TestWithParam<Golden> {};

// Both sides pass through toHex, so the grouping blanks of the row vanish and a mismatch prints as
// comparable byte strings rather than raw characters.
TEST_P(GoldenMessage, EncodesByteForByte) {
    const Golden& g = GetParam();
    EXPECT_EQ(toHex(encodeMessage(g.object, g.command, g.cookie, g.payload)),
              toHex(fromHex(g.hex)));
}

// The whole message is appended in one call, and the reader must return exactly one frame and keep
// no leftover bytes. This holds only if the length in the header equals the payload that follows.
TEST_P(GoldenMessage, DecodesToTheSameFieldsAndValue) {
    const Golden& g = GetParam();
    const std::string bytes = fromHex(g.hex);
    // Every row, including the largest broadcast, must fit under kMaxReplyPayload, or this test
    // fails with a status other than Frame.
    FrameReader reader(kMaxReplyPayload);
    reader.append(bytes.data(), bytes.size());
    Frame frame;
    ASSERT_EQ(reader.next(frame), FrameReader::Status::Frame);
    EXPECT_EQ(reader.pending(), 0u);
    EXPECT_EQ(frame.header.object, g.object);
    EXPECT_EQ(frame.header.command, g.command);
    EXPECT_EQ(frame.header.cookie, g.cookie);
    // Filled by decodePayload; on failure it is still printed through describe to show how far
    // decoding got.
    Value payload;
    // The daemon's own messages are strict: terminated, zero-free UTF-8 strings.
    ASSERT_TRUE(decodePayload(frame.payload, payload, true)) << describe(payload);
    // Compares the decoded tree with the row's Value, so a string decoded where an integer was
    // expected, or a dict with other keys, fails here even when the frame header matched.
    EXPECT_EQ(payload, g.payload) << describe(payload) << " vs " << describe(g.payload);
}

// gtest requires each parameter name to be unique and made of letters, digits and underscores, so
// every row name must keep to that.
INSTANTIATE_TEST_SUITE_P(Session, GoldenMessage, ::testing::ValuesIn(goldens()),
                         [](const auto& info) { return std::string(info.param.name); });

// The hello row is measured from its hex, since fromHex drops the blanks. The empty id list is
// measured as encoded alone. The shuffle request goes through encodeRequest, which builds the
// argument list itself from the vector instead of taking a payload Value.
TEST(GoldenMessage, HelloClearAndShuffleHaveTheDocumentedSizes) {
    EXPECT_EQ(fromHex(goldens()[0].hex).size(), 58u);
    EXPECT_EQ(encode(Value::emptyIdList()).size(), 28u);
    EXPECT_EQ(encodeRequest(obj::kPlaylist, cmd::kPlaylistReplace, 4,
                            {str("_active"), Value::randomOrderOf("_active"), i64(2)})
                  .size(),
              194u);
}

// A stream that delivers the whole session in odd-sized pieces still yields every
// message, in order, with nothing left over.
TEST(FrameReaderStream, ReassemblesMessagesAcrossArbitraryPieces) {
    // Requests, replies and broadcasts are joined into one stream; the reader only follows each
    // declared length and does not care which side sent a message.
    std::string stream;
    for (const Golden& g : goldens()) stream += fromHex(g.hex);
    // Pieces of 1 byte feed the reader a byte at a time. Sizes 3, 16 and 17 cut headers and
    // payloads at shifting offsets. A 1000-byte piece holds several whole messages at once, which
    // the inner loop must drain.
    for (size_t piece : {1u, 3u, 16u, 17u, 1000u}) {
        FrameReader reader(kMaxReplyPayload);
        size_t seen = 0;
        Frame frame;
        // The last piece is cut short by min so the append never reads past the end of the stream.
        for (size_t at = 0; at < stream.size(); at += piece) {
            reader.append(stream.data() + at, std::min(piece, stream.size() - at));
            // Every complete frame is taken before the next append. Any other status ends the loop
            // and waits for more bytes.
            while (reader.next(frame) == FrameReader::Status::Frame) {
                // Guards the indexing below, so a reader that produced extra frames fails cleanly
                // instead of reading past the table.
                ASSERT_LT(seen, goldens().size());
                // Cookies repeat across rows (several are 1), so this checks the cookie sequence
                // position by position rather than identifying each message.
                EXPECT_EQ(frame.header.cookie, goldens()[seen].cookie) << "piece " << piece;
                ++seen;
            }
        }
        // Equality with the row count shows that no message was lost or merged in any of the
        // splits.
        EXPECT_EQ(seen, goldens().size()) << "piece " << piece;
        EXPECT_EQ(reader.pending(), 0u);
    }
}

TEST(FrameReaderStream, DeclaredLengthAboveTheLimitBreaksTheStream) {
    // Only the header is given. The reader must refuse the frame from the announced length alone,
    // before any payload bytes arrive.
    const std::string big = fromHex("00000004 00000000 00000001 00000011");  // 17 bytes announced
    // A limit of 16 lies one byte below the announced 17, so the smallest overshoot is refused.
    FrameReader reader(16);
    reader.append(big.data(), big.size());
    Frame frame;
    EXPECT_EQ(reader.next(frame), FrameReader::Status::Oversized);
    const std::string ok = fromHex(goldens()[1].hex);
    reader.append(ok.data(), ok.size());
    // After an oversized header the reader cannot know where the next frame begins. It keeps
    // reporting Oversized even for a well-formed message appended afterwards.
    EXPECT_EQ(reader.next(frame), FrameReader::Status::Oversized);  // out of step for good
}

}  // namespace
