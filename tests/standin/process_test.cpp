// The stand-in as a process: start-up errors in one line, loopback TCP, a clean end on
// SIGTERM, a daemon that goes away under its clients, comes back, or hangs (--mute).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "tests/standin/rawclient.h"
#include "tests/support/standin.h"
#include "tools/xmms2d-standin/librarygen.h"

namespace {

struct StartFailure {
    const char* name;
    std::string library;
    std::vector<std::string> options;
    const char* message;
};

TEST(StandinProcess, ReportsStartUpFailuresInOneLine) {
    // Each message is matched anywhere in the last line, so a case whose text lacks the
    // "xmms2d-standin: " prefix still needs the line to begin with it, as checked below. The
    // bracketed-IPv4 case pins only the prefix and address and leaves the reason open. The
    // trailing-comma case ends in "\n", so the empty id must close the line.
    const StartFailure cases[] = {
        {"socket in a missing directory",
         "",
         {"-i", "unix:///nonexistent-standin-dir/ipc"},
         "xmms2d-standin: cannot listen on unix:///nonexistent-standin-dir/ipc: No such file or "
         "directory"},
        {"non-loopback address",
         "",
         {"-i", "tcp://192.0.2.1:9667"},
         "xmms2d-standin: cannot listen on tcp://192.0.2.1:9667: only loopback addresses are "
         "served"},
        {"unknown protocol",
         "",
         {"-i", "udp://127.0.0.1:9667"},
         "xmms2d-standin: cannot listen on udp://127.0.0.1:9667: neither a unix nor a tcp address"},
        // Brackets hold an IPv6 address for the client library, which finds none here.
        {"IPv4 address in brackets",
         "",
         {"-i", "tcp://[127.0.0.1]:0"},
         "xmms2d-standin: cannot listen on tcp://[127.0.0.1]:0: "},
        {"section that is no id",
         "[abc]\ntitle = x\n",
         {},
         "[abc] the section name must be a media library id from 1 to 2147483647"},
        {"number property with text",
         "[1]\nduration = long\n",
         {},
         "[1] duration: not an integer: long"},
        {"playlist of an unknown id",
         "[1]\n[playlists]\nDefault = 1,2\n",
         {},
         "[playlists] Default: not a media library id: 2"},
        {"playlist with a trailing comma",
         "[1]\n[playlists]\nDefault = 1,\n",
         {},
         "[playlists] Default: not a media library id: \n"},
        {"unknown option",
         "",
         {"--volume", "50"},
         "xmms2d-standin: unknown option --volume (see --help)"},
        {"bad channel volume",
         "",
         {"--volume-channels", "left=101"},
         "--volume-channels: expected NAME or NAME=VOLUME (0 to 100), got \"left=101\""},
        {"no entries to generate",
         "",
         {"--generate", "0"},
         "--generate: expected a count from 1 to 1000000, got \"0\""},
    };
    for (const StartFailure& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is expected to stop at start-up, so ok() must be false.
        Standin daemon(c.library, c.options);
        ASSERT_FALSE(daemon.ok());
        std::string output = daemon.output();
        // The reason is one line, the last of the output.
        std::string last = output.substr(output.rfind('\n', output.size() - 2) + 1);
        EXPECT_NE(last.find(c.message), std::string::npos) << output;
        // rfind with position 0 can only match at the start, so this checks that the line begins
        // with the prefix.
        EXPECT_EQ(last.rfind("xmms2d-standin: ", 0), 0u) << output;
        // The only newline must be the last character, so the reason takes exactly one line and
        // ends it.
        EXPECT_EQ(last.find('\n'), last.size() - 1) << output;
    }
}

TEST(StandinProcess, ServesLoopbackTcpAndEndsCleanlyOnSigterm) {
    // Port 0 leaves the choice of port to the system, so the real port is read from the "listening
    // on" line of the output.
    Standin daemon("", {"-i", "tcp://127.0.0.1:0"});
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    std::smatch port;
    std::string output = daemon.output();
    ASSERT_TRUE(std::regex_search(output, port,
                                  std::regex("listening on tcp://127\\.0\\.0\\.1:([0-9]+)\n")));
    RawClient client("tcp://127.0.0.1:" + port[1].str());
    EXPECT_TRUE(client.hello());

    std::string socketFile = daemon.path().substr(std::string("unix://").size());
    struct stat info;
    ASSERT_EQ(stat(socketFile.c_str(), &info), 0);
    // stop() is expected to give 0. Afterwards both the socket file and the tcp client's
    // connection must be gone.
    EXPECT_EQ(daemon.stop(), 0);
    EXPECT_NE(stat(socketFile.c_str(), &info), 0) << "the socket file is left behind";
    EXPECT_TRUE(client.closedByPeer());
}

TEST(StandinProcess, LogsFramesInHexOnRequest) {
    Standin daemon("", {"--log-frames"});
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    ASSERT_TRUE(client.hello());
    // With --log-frames the log holds the received frame in hex after "<", then the usual one-line
    // summary of the request, then the reply in hex after ">".
    EXPECT_EQ(daemon.log(),
              (std::vector<std::string>{
                  "< 1 00000001 00000020 00000000 0000002a 00000006 00000000 00000002 00000002 "
                  "00000000 00000018 00000003 0000000a 786d6d73 322d636c 6900",
                  "hello 24 xmms2-cli",
                  "> 1 00000001 00000000 00000000 0000000c 00000002 00000000 00000001",
              }));
}

TEST(StandinProcess, LoadsTheDemoLibrary) {
    Standin daemon("", {"--library", DEMO_LIBRARY});
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    ASSERT_TRUE(client.hello());
    std::vector<xmmsipc::Value> ids;
    // The demo library's active playlist is expected to list ids 1 to 5 in order.
    for (int64_t id = 1; id <= 5; ++id) ids.push_back(xmmsipc::Value::int64(id));
    EXPECT_EQ(client
                  .call(xmmsipc::obj::kPlaylist, xmmsipc::cmd::kPlaylistListEntries,
                        {xmmsipc::Value::string("_active")})
                  .value,
              xmmsipc::Value::list(ids));
    EXPECT_EQ(daemon.output().find("Config:"), std::string::npos)
        << "the reader skipped a line: " << daemon.output();
}

TEST(StandinProcess, GeneratesEntriesAfterTheLibrarys) {
    struct Case {
        std::string library;
        int64_t first;  // the first generated id
        size_t length;  // of the active playlist
    };
    // Generated ids start just past the library's highest id, so 8 after [7]. The second case sets
    // its own playlists, so the active one holds only the 10000 generated entries. The third keeps
    // entry 7 in it as well, giving 10001.
    const Case cases[] = {
        {"", 1, 10000},
        {"[7]\n[playlists]\nDefault = empty\nOther = 7\n", 8, 10000},
        {"[7]\n", 8, 10001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        Standin daemon(c.library, {"--generate", "10000"});
        ASSERT_TRUE(daemon.ok()) << daemon.error();
        RawClient client(daemon.path());
        ASSERT_TRUE(client.hello());
        xmmsipc::Value entries =
            client
                .call(xmmsipc::obj::kPlaylist, xmmsipc::cmd::kPlaylistListEntries,
                      {xmmsipc::Value::string("_active")})
                .value;
        ASSERT_EQ(entries.items.size(), c.length);
        // The last entry is the 10000th generated id, first + 9999. That is 10000 for an empty
        // library and 10007 after [7].
        EXPECT_EQ(entries.items.back(), xmmsipc::Value::int64(c.first + 9999));
        // The last of 10000, as the generator describes it.
        const GeneratedTrack last = generatedTrack(9999);
        xmmsipc::Value info = client
                                  .call(xmmsipc::obj::kMedialib, xmmsipc::cmd::kMedialibGetInfo,
                                        {entries.items.back()})
                                  .value;
        // Gives the text of the first source's value for key, or "" when the key is missing or has
        // no sources.
        auto text = [&info](const char* key) {
            const xmmsipc::Value* sources = info.find(key);
            return sources && !sources->entries.empty() ? sources->entries[0].value.text : "";
        };
        // text() falls back to "", so an empty expected artist would pass even if the daemon sent
        // none.
        ASSERT_FALSE(last.artist.empty());
        EXPECT_EQ(text("artist"), last.artist);
        EXPECT_EQ(text("album"), last.album);
        EXPECT_EQ(text("title"), last.title);
        EXPECT_EQ(text("url"), last.url);
        const xmmsipc::Value* duration = info.find("duration");
        ASSERT_NE(duration, nullptr);
        // Durations are checked only against the range from 120000 up to but not including 360000.
        EXPECT_GE(duration->entries[0].value.integer, 120000);
        EXPECT_LT(duration->entries[0].value.integer, 360000);
    }
}

TEST(StandinProcess, GoesAwayUnderItsClientsWhenKilled) {
    Standin daemon;
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    ASSERT_TRUE(client.hello());
    // After kill() the open connection must see end-of-file, and a new connection must fail.
    daemon.kill();
    EXPECT_TRUE(client.closedByPeer());
    EXPECT_FALSE(RawClient(daemon.path()).connected());
}

TEST(StandinProcess, ComesBackOnTheSameSocketWithItsLogContinued) {
    Standin daemon;
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    ASSERT_TRUE(RawClient(daemon.path()).hello());
    daemon.kill();
    EXPECT_FALSE(RawClient(daemon.path()).connected());
    ASSERT_TRUE(daemon.restart()) << daemon.error();
    ASSERT_TRUE(RawClient(daemon.path()).hello());
    // The log line may lag behind the reply. Waiting for two lines avoids reading the log before
    // the second hello is written.
    EXPECT_TRUE(daemon.waitForLineCount(2));
    EXPECT_EQ(daemon.log(), (std::vector<std::string>{"hello 24 xmms2-cli", "hello 24 xmms2-cli"}));
}

TEST(StandinProcess, MutedItLogsRequestsAndAnswersNothing) {
    Standin daemon("", {"--mute"});
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    client.send(xmmsipc::encodeRequest(
        xmmsipc::obj::kMain, xmmsipc::cmd::kMainHello, 0,
        {xmmsipc::Value::int64(xmmsipc::kProtocolVersion), xmmsipc::Value::string("xmms2-cli")}));
    EXPECT_TRUE(daemon.waitForLine("hello 24 xmms2-cli"));
    // 300 ms without a frame stands for "answers nothing". The next check shows the connection is
    // held open rather than closed.
    EXPECT_FALSE(client.read(std::chrono::milliseconds(300)).received);
    EXPECT_FALSE(client.closedByPeer(std::chrono::milliseconds(100)));
}

}  // namespace
