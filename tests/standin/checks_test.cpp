// The stand-in's checks on what clients send: requests the real daemon would not answer
// (or would silently misread) close the connection with a FAULT line in the log; wrong
// arguments and bad ids, names and positions get the real daemon's error replies and
// leave the connection open.
#include <gtest/gtest.h>

#include <random>

#include "tests/standin/rawclient.h"
#include "tests/support/standin.h"

using xmmsipc::Value;
namespace obj = xmmsipc::obj;
namespace cmd = xmmsipc::cmd;

namespace {

// Builds a bare frame header, so a case can claim any payload length whether or not the bytes
// follow; the "empty payload" and "oversized payload" cases send only this header.
std::string header(uint32_t object, uint32_t command, uint32_t cookie, uint32_t length) {
    std::string out;
    xmmsipc::encodeHeader({object, command, cookie, length}, out);
    return out;
}

// Wraps a hand-made payload in a header whose length field is the payload's real size, so only the
// payload itself is malformed; the decoder's own checks are tested, not the length check.
std::string frame(uint32_t object, uint32_t command, uint32_t cookie, const std::string& payload) {
    return header(object, command, cookie, static_cast<uint32_t>(payload.size())) + payload;
}

// A u32 as it travels.
std::string u32(uint32_t v) {
    std::string out;
    // Shifts 24, 16, 8 and 0 write the most significant byte first, so 0x01020304 goes out as the
    // bytes 01 02 03 04; each cast keeps the low eight bits of the shifted value.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift);
    return out;
}

std::string request(uint32_t object, uint32_t command, std::vector<Value> args,
                    uint32_t cookie = 1) {
    // Cookie 1 is the default because a greeted client's first request after the cookie-0 hello
    // must carry 1; a case that sends two requests passes 2 for the second so that only the
    // intended fault can close the connection.
    return xmmsipc::encodeRequest(object, command, cookie, std::move(args));
}

// A mixed argument list holding one raw string body with the given length field.
std::string listWithRawString(uint32_t length, const std::string& body) {
    // The length field is written as given and not derived from the body, so a case can claim 4
    // for "left" with no zero byte, or 6 for a body holding an inner zero. The well-formed int64
    // after the body means a misread length shifts the decoder into bytes that still have to
    // parse.
    return u32(6) + u32(0) + u32(2) + u32(3) + u32(length) + body +
           xmmsipc::encode(Value::int64(85));
}

struct FaultCase {
    const char* name;
    bool greet;  // send a proper hello first (cookie 0)
    // Sent in a single write, so a case may hold two frames and the fault is raised by the second,
    // as with the repeated signal request or subscription.
    std::string bytes;
    const char* fault;  // part of the FAULT line
};

TEST(StandinChecks, ClosesTheConnectionOnRequestsTheDaemonWouldNotAnswer) {
    // The ungreeted cases use cookie 0 so they are not rejected for cookie order before the hello
    // check they are meant to reach. The oversized case claims 2u << 20 = 2097152 bytes, which is
    // above the 1048576 limit named in its expected text.
    const FaultCase cases[] = {
        {"unknown command", true, request(obj::kPlayback, 99, {}),
         "unknown command (object 4, command 99)"},
        {"unknown object", true, request(14, 32, {}), "(object 14, command 32)"},
        {"signal request for a broadcast", true,
         request(obj::kSignal, cmd::kSignal, {Value::int64(5)}),
         "signal request for 5, which is no signal"},
        {"second playtime request while one is pending", true,
         request(obj::kSignal, cmd::kSignal, {Value::int64(8)}) +
             request(obj::kSignal, cmd::kSignal, {Value::int64(8)}, 2),
         "a second request for signal 8 while one is pending"},
        {"subscription to an id beyond the last broadcast", true,
         request(obj::kSignal, cmd::kBroadcast, {Value::int64(19)}),
         "broadcast subscription to 19, which is no broadcast"},
        {"subscription to a signal", true,
         request(obj::kSignal, cmd::kBroadcast, {Value::int64(8)}),
         "broadcast subscription to 8, which is no broadcast"},
        {"subscription with two ids", true,
         request(obj::kSignal, cmd::kBroadcast, {Value::int64(1), Value::int64(2)}),
         "arguments other than one integer"},
        {"second subscription to one broadcast", true,
         request(obj::kSignal, cmd::kBroadcast, {Value::int64(1)}) +
             request(obj::kSignal, cmd::kBroadcast, {Value::int64(1)}, 2),
         "a second subscription to broadcast 1"},
        {"subscription before hello", false,
         request(obj::kSignal, cmd::kBroadcast, {Value::int64(1)}, 0),
         "broadcast subscription before hello"},
        {"set_next to a negative position", true,
         request(obj::kPlaylist, cmd::kPlaylistSetNext, {Value::int64(-1)}),
         "set_next with the negative position -1"},
        {"remove_entry at a negative position", true,
         request(obj::kPlaylist, cmd::kPlaylistRemoveEntry,
                 {Value::string("_active"), Value::int64(-1)}),
         "remove_entry with the negative position -1"},
        {"move_entry to a negative position", true,
         request(obj::kPlaylist, cmd::kPlaylistMoveEntry,
                 {Value::string("_active"), Value::int64(0), Value::int64(-2)}),
         "move_entry with the negative position -2"},
        {"shuffle with an action other than 0 to 2", true,
         request(obj::kPlaylist, cmd::kPlaylistReplace,
                 {Value::string("_active"), Value::randomOrderOf("_active"), Value::int64(3)}),
         "handled only as a clear"},
        {"shuffle of one playlist into another", true,
         request(obj::kPlaylist, cmd::kPlaylistReplace,
                 {Value::string("_active"), Value::randomOrderOf("Other"), Value::int64(2)}),
         "replace of playlist _active by a shuffle of Other is not imitated"},
        {"random order over something else than a playlist", true,
         request(obj::kPlaylist, cmd::kPlaylistReplace,
                 {Value::string("_active"),
                  Value::coll(xmmsipc::kCollOrder, {{"type", Value::string("random")}},
                              Value::list({}, xmmsipc::Type::Int64),
                              Value::list({Value::emptyIdList()}, xmmsipc::Type::Coll)),
                  Value::int64(2)}),
         "handled only as a clear"},
        {"command the stand-in does not imitate", true,
         request(obj::kMedialib, cmd::kMedialibRehash, {Value::int64(0)}),
         "rehash (object 5, command 34)"},
        {"insert_collection at a negative position", true,
         request(obj::kPlaylist, cmd::kPlaylistInsertCollection,
                 {Value::string("_active"), Value::int64(-1), Value::emptyIdList()}),
         "insert_collection with the negative position -1"},
        {"empty payload", true, header(obj::kPlayback, cmd::kPlaybackStatus, 1, 0),
         "empty payload"},
        {"oversized payload", true, header(obj::kPlayback, cmd::kPlaybackStatus, 1, 2u << 20),
         "payload over 1048576"},
        {"truncated list", true,
         frame(obj::kPlayback, cmd::kPlaybackStatus, 1, u32(6) + u32(0) + u32(1)),
         "undecodable payload"},
        {"unknown type tag", true, frame(obj::kPlayback, cmd::kPlaybackStatus, 1, u32(8)),
         "undecodable payload"},
        {"bytes after the value", true,
         frame(obj::kPlayback, cmd::kPlaybackStatus, 1, xmmsipc::encode(Value::list({})) + u32(0)),
         "undecodable payload"},
        {"payload not a list", true,
         frame(obj::kPlayback, cmd::kPlaybackStatus, 1, xmmsipc::encode(Value::int64(1))),
         "not a mixed list"},
        {"restricted list", true,
         frame(obj::kPlaylist, cmd::kPlaylistSetNextRel, 1,
               xmmsipc::encode(Value::list({Value::int64(1)}, xmmsipc::Type::Int64))),
         "not a mixed list"},
        {"string without its zero byte", true,
         frame(obj::kPlayback, cmd::kPlaybackVolumeSet, 1, listWithRawString(4, "left")),
         "undecodable payload"},
        {"string with a zero byte inside", true,
         frame(obj::kPlayback, cmd::kPlaybackVolumeSet, 1,
               listWithRawString(6, std::string("le\0ft\0", 6))),
         "undecodable payload"},
        {"string that is not UTF-8", true,
         frame(obj::kPlayback, cmd::kPlaybackVolumeSet, 1, listWithRawString(3, "\xff\xfe")),
         "undecodable payload"},
        {"cookie out of sequence", true, request(obj::kPlayback, cmd::kPlaybackStatus, {}, 5),
         "cookie 5 out of sequence, expected 1"},
        {"request before hello", false, request(obj::kPlayback, cmd::kPlaybackStatus, {}, 0),
         "status before hello"},
        {"client name with a blank", false,
         request(obj::kMain, cmd::kMainHello, {Value::int64(24), Value::string("my client")}, 0),
         "client name"},
        {"integer beyond 32 bits", true,
         request(obj::kPlayback, cmd::kPlaybackSeekMs,
                 {Value::int64(int64_t(1) << 32), Value::int64(2)}),
         "outside the 32-bit range"},
        {"whence neither 1 nor 2", true,
         request(obj::kPlayback, cmd::kPlaybackSeekMs, {Value::int64(0), Value::int64(3)}),
         "whence 3"},
        {"radd of an unencoded URL", true,
         request(obj::kPlaylist, cmd::kPlaylistRadd,
                 {Value::string("_active"), Value::string("file:///tmp/My Music")}),
         "not an encoded URL"},
        {"radd of a broken escape", true,
         request(obj::kPlaylist, cmd::kPlaylistRadd,
                 {Value::string("_active"), Value::string("file:///tmp/a%2")}),
         "not an encoded URL"},
        {"radd of a relative file URL", true,
         request(obj::kPlaylist, cmd::kPlaylistRadd,
                 {Value::string("_active"), Value::string("file://tmp/music")}),
         "three slashes"},
        {"add_url without a scheme", true,
         request(obj::kPlaylist, cmd::kPlaylistAddUrl,
                 {Value::string("_active"), Value::string("/tmp/a.mp3")}),
         "without a scheme"},
        {"replace with an action other than 0 to 2", true,
         request(obj::kPlaylist, cmd::kPlaylistReplace,
                 {Value::string("_active"),
                  Value::coll(xmmsipc::kCollIdList, {},
                              Value::list({Value::int64(1)}, xmmsipc::Type::Int64),
                              Value::list({}, xmmsipc::Type::Coll)),
                  Value::int64(3)}),
         "replace with the action 3"},
    };

    Standin daemon("[1]\n[playlists]\nDefault = 1\nOther = empty\n");
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(daemon.path());
        if (c.greet) {
            // The hello must succeed before the faulty bytes are sent, or the cookie and hello
            // checks would fire instead.
            ASSERT_TRUE(client.hello());
        }
        client.send(c.bytes);
        // Fails both when a reply arrives and when the socket stays open, since a fault must close
        // the connection without any answer.
        EXPECT_TRUE(client.closedByPeer()) << "the stand-in answered or kept the connection open";
        // The FAULT line is written before the connection is closed.
        std::vector<std::string> log = daemon.log();
        // The log must not be empty here, because every case writes a FAULT line before closing.
        ASSERT_FALSE(log.empty());
        // rfind with position 0 can only match at the start, so comparing its result with 0 tests
        // that the last log line begins with the FAULT prefix.
        EXPECT_EQ(log.back().rfind("FAULT: connection ", 0), 0u) << log.back();
        // Only a fragment of the FAULT line is matched, so the wording around the fragment may
        // change without breaking the test.
        EXPECT_NE(log.back().find(c.fault), std::string::npos) << log.back();
    }
    // The stand-in itself is unharmed.
    RawClient client(daemon.path());
    EXPECT_TRUE(client.hello());
}

// Checks that a reply already owed is sent before the connection is closed by a later request in
// the same write.
TEST(StandinChecks, SendsTheRepliesAlreadyDueBeforeClosing) {
    struct Closing {
        const char* name;
        std::string bytes;
    };
    // Every case uses cookie 2, because the status request sent ahead of it takes cookie 1; a
    // closing frame with a wrong cookie would fault for the cookie instead of for the reason named
    // in the case.
    const Closing cases[] = {
        {"request to hang up on",
         request(obj::kPlayback, cmd::kPlaybackSeekMs, {Value::int64(0), Value::int64(2)}, 2)},
        {"empty payload", header(obj::kPlayback, cmd::kPlaybackStatus, 2, 0)},
        {"oversized payload", header(obj::kPlayback, cmd::kPlaybackStatus, 2, 2u << 20)},
        {"unknown command", request(obj::kPlayback, 99, {}, 2)},
    };
    // The --hang-up option names seek_ms, which makes an otherwise valid seek_ms request close the
    // connection; it stands beside the three malformed frames as a fourth way to be closed.
    Standin daemon("", {"--hang-up", "seek_ms"});
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    for (const Closing& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(daemon.path());
        ASSERT_TRUE(client.hello());
        // One write: the status reply is due before the stand-in reads the closing frame.
        client.send(request(obj::kPlayback, cmd::kPlaybackStatus, {}) + c.bytes);
        RawClient::Reply status = client.read();
        EXPECT_EQ(status.value, Value::int64(0)) << xmmsipc::describe(status.value);
        // After the owed reply, nothing more may come and the peer must have closed.
        EXPECT_TRUE(client.closedByPeer());
    }
}

TEST(StandinChecks, SurvivesMangledRequests) {
    // Entry 1 has a duration of 100 and entry 2 exists, so the valid templates can refer to real
    // ids and positions, such as get_info of 1 and move_entry from position 1 to 0, which needs
    // two entries.
    Standin daemon("[1]\nduration = 100\n[2]\n");
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    using V = Value;
    // Each template is a well-formed request after a hello with cookie 1, so any fault or error
    // comes from the mangling alone.
    const std::string valid[] = {
        request(obj::kPlayback, cmd::kPlaybackStart, {}),
        request(obj::kPlayback, cmd::kPlaybackSeekMs, {V::int64(1000), V::int64(1)}),
        request(obj::kPlayback, cmd::kPlaybackVolumeSet, {V::string("left"), V::int64(30)}),
        request(obj::kPlaylist, cmd::kPlaylistSetNextRel, {V::int64(1)}),
        request(obj::kPlaylist, cmd::kPlaylistListEntries, {V::string("_active")}),
        request(obj::kPlaylist, cmd::kPlaylistRadd,
                {V::string("_active"), V::string("file:///nonexistent")}),
        request(obj::kPlaylist, cmd::kPlaylistAddUrl,
                {V::string("_active"), V::string("http://a.example/b")}),
        request(obj::kPlaylist, cmd::kPlaylistReplace,
                {V::string("_active"), V::emptyIdList(), V::int64(0)}),
        request(obj::kPlaylist, cmd::kPlaylistReplace,
                {V::string("_active"), V::randomOrderOf("_active"), V::int64(2)}),
        request(obj::kPlaylist, cmd::kPlaylistMoveEntry,
                {V::string("_active"), V::int64(1), V::int64(0)}),
        request(obj::kConfig, cmd::kConfigSetValue,
                {V::string("playlist.repeat_all"), V::string("1")}),
        request(obj::kSignal, cmd::kBroadcast, {V::int64(1)}),
        request(obj::kMedialib, cmd::kMedialibGetInfo, {V::int64(1)}),
    };
    // A fixed seed makes the 300 rounds the same on every run, so a failing round number can be
    // reproduced.
    std::mt19937 random(20261216);
    for (int round = 0; round < 300; ++round) {
        // Picks one of the 13 templates to mangle.
        std::string bytes = valid[random() % std::size(valid)];
        // Applies between one and three mutations, each chosen from three kinds.
        for (int n = 1 + random() % 3; n > 0; --n) {
            switch (random() % 3) {
                case 0:  // change one byte
                    // The random index is valid because bytes is never empty here: every template
                    // is non-empty, and an emptied string is refilled before the next mutation.
                    bytes[random() % bytes.size()] = static_cast<char>(random());
                    break;
                case 1:  // cut short
                    // Cutting to random() % size leaves between 0 and size-1 bytes, so at least
                    // one byte is always removed, and the result may be empty.
                    bytes.resize(random() % bytes.size());
                    break;
                default:  // trailing garbage
                    bytes += static_cast<char>(random());
            }
            // A cut to nothing is replaced by the first template, which keeps the next modulo away
            // from zero and makes sure something is sent.
            if (bytes.empty()) bytes = valid[0];
        }
        RawClient client(daemon.path());
        ASSERT_TRUE(client.hello()) << "round " << round << "\n" << daemon.output();
        client.send(bytes);
        // The round number identifies which seeded mutation broke the connection's shutdown.
        ASSERT_TRUE(client.finish()) << "round " << round;
    }
    RawClient client(daemon.path());
    EXPECT_TRUE(client.hello()) << daemon.output();
}

struct ErrorCase {
    const char* name;
    std::string library;
    std::vector<std::string> options;
    uint32_t object, command;
    std::vector<Value> args;  // "@DIR@" in a string stands for the stand-in's directory
    const char* error;
};

TEST(StandinChecks, AnswersBadArgumentsWithTheDaemonsErrors) {
    // Two entries sit at positions 0 and 1, so position 2 is the first past the end. A relative
    // jump of 3 or -1 from the start leaves the playlist, and removing or moving at 2 finds no
    // entry.
    const std::string twoEntries = "[1]\n[2]\n";
    // Short helpers keep the long case table readable.
    auto s = [](const char* text) { return Value::string(text); };
    auto i = [](int64_t v) { return Value::int64(v); };
    // Among these cases, the --no-volume case with volume 101 expects "operation not supported"
    // and not the range error. This shows that the missing volume control is reported before the
    // value is checked.
    const ErrorCase cases[] = {
        {"too few arguments",
         "",
         {},
         obj::kPlayback,
         cmd::kPlaybackSeekMs,
         {i(1000)},
         "Wrong number of arguments to seek_ms"},
        {"too many arguments",
         "",
         {},
         obj::kPlayback,
         cmd::kPlaybackStatus,
         {i(1)},
         "Wrong number of arguments to status"},
        {"int for a string",
         "",
         {},
         obj::kPlayback,
         cmd::kPlaybackVolumeSet,
         {i(85), s("left")},
         "Error parsing arg 0 in volume_set"},
        {"NONE for a string",
         "",
         {},
         obj::kPlaylist,
         cmd::kPlaylistListEntries,
         {Value::none()},
         "Error parsing arg 0 in list_entries"},
        {"string for an int",
         "",
         {},
         obj::kPlayback,
         cmd::kPlaybackSeekMs,
         {i(0), s("2")},
         "Error parsing arg 1 in seek_ms"},
        {"get_info of 0",
         twoEntries,
         {},
         obj::kMedialib,
         cmd::kMedialibGetInfo,
         {i(0)},
         "No such entry"},
        {"get_info of a negative id",
         twoEntries,
         {},
         obj::kMedialib,
         cmd::kMedialibGetInfo,
         {i(-1)},
         "No such entry"},
        {"get_info of an unknown id",
         twoEntries,
         {},
         obj::kMedialib,
         cmd::kMedialibGetInfo,
         {i(3)},
         "No such entry"},
        {"unknown playlist",
         "",
         {},
         obj::kPlaylist,
         cmd::kPlaylistListEntries,
         {s("Nope")},
         "invalid playlist name"},
        {"empty playlist name",
         "",
         {},
         obj::kPlaylist,
         cmd::kPlaylistListEntries,
         {s("")},
         "invalid playlist name"},
        {"clear of an unknown playlist",
         "",
         {},
         obj::kPlaylist,
         cmd::kPlaylistReplace,
         {s("Nope"), Value::emptyIdList(), i(0)},
         "no such playlist!"},
        {"position of an unknown playlist",
         "",
         {},
         obj::kPlaylist,
         cmd::kPlaylistCurrentPos,
         {s("Nope")},
         "no such playlist"},
        {"jump past the end",
         twoEntries,
         {},
         obj::kPlaylist,
         cmd::kPlaylistSetNextRel,
         {i(3)},
         "Can't set pos outside the current playlist!"},
        {"jump before the start",
         twoEntries,
         {},
         obj::kPlaylist,
         cmd::kPlaylistSetNextRel,
         {i(-1)},
         "Can't set pos outside the current playlist!"},
        {"jump in an empty playlist",
         "",
         {},
         obj::kPlaylist,
         cmd::kPlaylistSetNextRel,
         {i(1)},
         "Can't set pos outside the current playlist!"},
        {"absolute position past the end",
         twoEntries,
         {},
         obj::kPlaylist,
         cmd::kPlaylistSetNext,
         {i(2)},
         "Can't set pos outside the current playlist!"},
        {"volume above 100",
         "",
         {},
         obj::kPlayback,
         cmd::kPlaybackVolumeSet,
         {s("left"), i(101)},
         "volume out of range"},
        {"volume below 0",
         "",
         {},
         obj::kPlayback,
         cmd::kPlaybackVolumeSet,
         {s("left"), i(-1)},
         "volume out of range"},
        {"channel the output lacks",
         "",
         {},
         obj::kPlayback,
         cmd::kPlaybackVolumeSet,
         {s("out"), i(50)},
         "couldn't set volume"},
        {"volume_get without volume control",
         "",
         {"--no-volume"},
         obj::kPlayback,
         cmd::kPlaybackVolumeGet,
         {},
         "operation not supported"},
        {"volume_set without volume control comes before the range",
         "",
         {"--no-volume"},
         obj::kPlayback,
         cmd::kPlaybackVolumeSet,
         {s("left"), i(101)},
         "operation not supported"},
        {"config key unknown",
         "",
         {},
         obj::kConfig,
         cmd::kConfigGetValue,
         {s("no.such.key")},
         "Trying to get non-existent property"},
        {"config key empty",
         "",
         {},
         obj::kConfig,
         cmd::kConfigGetValue,
         {s("")},
         "Trying to get non-existent property"},
        {"config key set that does not exist",
         "",
         {},
         obj::kConfig,
         cmd::kConfigSetValue,
         {s("playlist.repeat_everything"), s("1")},
         "Trying to set non-existent config property"},
        {"config value missing",
         "",
         {},
         obj::kConfig,
         cmd::kConfigSetValue,
         {s("playlist.repeat_all")},
         "Wrong number of arguments to set_value"},
        {"remove past the end",
         twoEntries,
         {},
         obj::kPlaylist,
         cmd::kPlaylistRemoveEntry,
         {s("_active"), i(2)},
         "Entry was not in list!"},
        {"remove from an unknown playlist",
         twoEntries,
         {},
         obj::kPlaylist,
         cmd::kPlaylistRemoveEntry,
         {s("Nope"), i(0)},
         "invalid playlist name"},
        {"move to past the end",
         twoEntries,
         {},
         obj::kPlaylist,
         cmd::kPlaylistMoveEntry,
         {s("_active"), i(0), i(2)},
         "Cannot move entry outside playlist"},
        {"move from past the end",
         twoEntries,
         {},
         obj::kPlaylist,
         cmd::kPlaylistMoveEntry,
         {s("_active"), i(2), i(0)},
         "Entry was not in list!"},
        {"move in an empty playlist",
         "",
         {},
         obj::kPlaylist,
         cmd::kPlaylistMoveEntry,
         {s("_active"), i(0), i(0)},
         "Cannot move entry outside playlist"},
        {"shuffle of an unknown playlist",
         "",
         {},
         obj::kPlaylist,
         cmd::kPlaylistReplace,
         {s("Nope"), Value::randomOrderOf("Nope"), i(2)},
         "no such playlist!"},
        {"shuffle over a reference to an unknown playlist",
         "",
         {},
         obj::kPlaylist,
         cmd::kPlaylistReplace,
         {s("_active"), Value::randomOrderOf("Nope"), i(2)},
         "Invalid collection: REFERENCE refers to inexistent collection."},
        {"absolute position past the end with repeat-all",
         twoEntries,
         {"--repeat-all"},
         obj::kPlaylist,
         cmd::kPlaylistSetNext,
         {i(2)},
         "Can't set pos outside the current playlist!"},
        {"radd of a plain path",
         "",
         {},
         obj::kPlaylist,
         cmd::kPlaylistRadd,
         {s("_active"), s("/tmp")},
         "Couldn't handle that URL"},
        {"radd of another scheme",
         "",
         {},
         obj::kPlaylist,
         cmd::kPlaylistRadd,
         {s("_active"), s("http://example.org/music")},
         "Couldn't handle that URL"},
        {"radd of a missing directory",
         "",
         {},
         obj::kPlaylist,
         cmd::kPlaylistRadd,
         {s("_active"), s("file://@DIR@/missing")},
         "No such file or directory"},
        {"radd of a file",
         "",
         {},
         obj::kPlaylist,
         cmd::kPlaylistRadd,
         {s("_active"), s("file://@DIR@/output.txt")},
         "Not a directory"},
        {"radd into an unknown playlist",
         "",
         {},
         obj::kPlaylist,
         cmd::kPlaylistRadd,
         {s("Nope"), s("file://@DIR@")},
         "invalid playlist name"},
    };

    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        Standin daemon(c.library, c.options);
        ASSERT_TRUE(daemon.ok()) << daemon.error();
        std::vector<Value> args = c.args;
        for (Value& arg : args) {
            // Only the first "@DIR@" in a string is replaced; a string without it is left as is.
            size_t at = arg.text.find("@DIR@");
            // 5 is the length of "@DIR@", so exactly the marker is overwritten by the directory
            // path.
            if (at != std::string::npos) arg.text.replace(at, 5, daemon.dir());
        }
        RawClient client(daemon.path());
        ASSERT_TRUE(client.hello());
        RawClient::Reply reply = client.call(c.object, c.command, args);
        ASSERT_TRUE(reply.received) << daemon.output();
        EXPECT_EQ(reply.command, cmd::kError);
        // The error answers the first request after the hello, so it must carry cookie 1.
        EXPECT_EQ(reply.cookie, 1u);
        // The whole error value must match, not just part of its text as in the FAULT cases.
        EXPECT_EQ(reply.value, Value::error(c.error)) << xmmsipc::describe(reply.value);
        // An error reply is an answer like any other: the connection goes on.
        EXPECT_TRUE(client.call(obj::kPlayback, cmd::kPlaybackStatus).received);
    }
}

// Checks that a hello with the wrong protocol version gets an error reply and not a closed
// connection, so the client can retry on the same socket.
TEST(StandinChecks, RefusesAnotherProtocolVersionAndKeepsTheConnection) {
    Standin daemon;
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    // Version 23 is refused while 24 is accepted; the hello is the first request and carries no
    // prior hello.
    RawClient::Reply refused =
        client.call(obj::kMain, cmd::kMainHello, {Value::int64(23), Value::string("xmms2-cli")});
    EXPECT_EQ(refused.command, cmd::kError);
    EXPECT_EQ(refused.value, Value::error("Bad protocol version"));
    RawClient::Reply accepted =
        client.call(obj::kMain, cmd::kMainHello, {Value::int64(24), Value::string("xmms2-cli")});
    // The accepted hello answers with the integer 1.
    EXPECT_EQ(accepted.value, Value::int64(1));
    // Both hellos are logged in order, the refused one included, so the log records attempts and
    // not only successful greetings.
    EXPECT_EQ(daemon.log(), (std::vector<std::string>{"hello 23 xmms2-cli", "hello 24 xmms2-cli"}));
}

}  // namespace
