// The visualization channel against the daemon stand-in: the handshake on
// each transport, the tone's spectrum read back, the keep-alive, shutdown
// before disconnecting, and a fresh id after the daemon comes back.
#include "player/visualization.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "player/xmmsclient/connection.h"
#include "tests/support/standin.h"

namespace {

const char kLibrary[] = "[1]\ntitle = Tone\nduration = 600000\n";

// Starts playback through a connection of its own, as another client would.
void play(const std::string& path) {
    xmmsclient::Connection c("tone-starter");
    ASSERT_TRUE(c.connect(path.c_str()));
    xmmsclient::Reply reply;
    c.request(reply, xmmsipc::obj::kPlayback, xmmsipc::cmd::kPlaybackStart, {});
    c.wait(reply);
    ASSERT_FALSE(reply.failed) << reply.errorText;
}

// Reads until `until` says stop or the patience (10 s) runs out; the last outcome.
template <typename Until>
VisRead readUntil(VisualizationChannel& vis, VisChunk& chunk, Until until) {
    VisRead got = VisRead::Nothing;
    for (int n = 0; n < 2000; ++n) {
        got = vis.readLatest(chunk);
        if (until(got)) break;
        usleep(5000);
    }
    return got;
}

int count(const std::vector<std::string>& log, const std::string& line) {
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

bool anyFault(const std::vector<std::string>& log) {
    return std::any_of(log.begin(), log.end(),
                       [](const std::string& l) { return l.rfind("FAULT", 0) == 0; });
}

// The stand-in's TCP address, from its "listening on" line.
std::string tcpAddress(const Standin& daemon) {
    const std::string out = daemon.output();
    const size_t at = out.find("tcp://");
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

TEST(VisualizationChannel, ReadsTheTonesSpectrumOnEachTransport) {
    struct Case {
        const char* name;
        bool tcp;
        bool preferUdp;
        VisTransport expected;
    };
    const Case cases[] = {
        {"unix socket: shared memory", false, false, VisTransport::SharedMemory},
        {"unix socket, UDP asked for", false, true, VisTransport::Udp},
        {"TCP: UDP only", true, false, VisTransport::Udp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Standin daemon(kLibrary, {"-i", "tcp://127.0.0.1:0"});
        ASSERT_TRUE(daemon.ok()) << daemon.error();
        const std::string path = c.tcp ? tcpAddress(daemon) : daemon.path();
        ASSERT_FALSE(path.empty()) << daemon.output();
        play(path);

        VisualizationChannel vis;
        const VisOpen opened = vis.open(path, VisType::Spectrum, 5000, c.preferUdp);
        ASSERT_EQ(opened.error, "");
        EXPECT_EQ(opened.transport, c.expected);
        VisChunk chunk;
        ASSERT_EQ(readUntil(vis, chunk, [](VisRead r) { return r != VisRead::Nothing; }),
                  VisRead::Chunk);
        ASSERT_EQ(chunk.size, 256);
        // 1 kHz: bins 11 and 12 (946 and 1033 Hz) carry it, bin 12 the most.
        EXPECT_EQ(std::max_element(chunk.values, chunk.values + 256) - chunk.values, 12);
        EXPECT_GT(chunk.values[11], 2000);
        EXPECT_EQ(chunk.values[30], 0);

        vis.close();
        EXPECT_FALSE(vis.isOpen());
        ASSERT_TRUE(daemon.waitForLine("vis_shutdown 0"));
        // The handshake in its order, then the transport's setup, and the shutdown last.
        std::vector<std::string> log = daemon.log();
        const auto mine = std::find(log.begin(), log.end(), "hello 24 brelko-vis");
        ASSERT_NE(mine, log.end());
        log.erase(log.begin(), mine + 1);
        ASSERT_GE(log.size(), 5u) << ::testing::PrintToString(log);
        EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3),
                  (std::vector<std::string>{
                      "vis_query_version", "vis_register",
                      "vis_set_properties 0 {\"type\": \"spectrum\", \"stereo\": \"1\"}"}));
        if (c.expected == VisTransport::SharedMemory) {
            EXPECT_EQ(log[3].rfind("vis_init_shm 0 ", 0), 0u) << log[3];
        } else {
            EXPECT_EQ(std::vector<std::string>(log.begin() + 3, log.begin() + 5),
                      (std::vector<std::string>{"vis_init_udp 0", "vis_udp H 0"}));
        }
        EXPECT_EQ(log.back(), "vis_shutdown 0");
        // Closing after the shutdown's reply leaves the daemon nothing to complain of.
        daemon.stop();
        EXPECT_FALSE(anyFault(daemon.log())) << ::testing::PrintToString(daemon.log());
    }
}

TEST(VisualizationChannel, KeepsAUdpStreamAliveBeforeItsGraceRunsOut) {
    // Below 1000 chunks of grace after 6 chunks: renewed once a second.
    Standin daemon(kLibrary, {"--vis-grace", "1005"});
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    play(daemon.path());
    VisualizationChannel vis;
    ASSERT_EQ(vis.open(daemon.path(), VisType::Spectrum, 5000, true).error, "");
    VisChunk chunk;
    readUntil(vis, chunk, [&](VisRead r) {
        return r == VisRead::Gone || count(daemon.log(), "vis_udp T 0") >= 2;
    });
    EXPECT_GE(count(daemon.log(), "vis_udp T 0"), 2);
    EXPECT_EQ(vis.readLatest(chunk) == VisRead::Gone, false);
    vis.close();
    daemon.stop();
    EXPECT_FALSE(anyFault(daemon.log())) << ::testing::PrintToString(daemon.log());
}

TEST(VisualizationChannel, SeesTheDaemonGoAndRegistersAnewWhenItReturns) {
    for (bool udp : {false, true}) {
        SCOPED_TRACE(udp ? "UDP" : "shared memory");
        Standin daemon(kLibrary);
        ASSERT_TRUE(daemon.ok()) << daemon.error();
        play(daemon.path());
        VisualizationChannel vis;
        ASSERT_EQ(vis.open(daemon.path(), VisType::Spectrum, 5000, udp).error, "");
        VisChunk chunk;
        ASSERT_EQ(readUntil(vis, chunk, [](VisRead r) { return r == VisRead::Chunk; }),
                  VisRead::Chunk);

        daemon.kill();  // no "K", no semaphores removed: only the IPC connection tells
        EXPECT_EQ(readUntil(vis, chunk, [](VisRead r) { return r == VisRead::Gone; }),
                  VisRead::Gone);
        vis.close();  // nobody to shut down with: lets go of what is ours
        EXPECT_NE(vis.open(daemon.path(), VisType::Spectrum, 1000, udp).error, "");

        ASSERT_TRUE(daemon.restart());
        const size_t before = daemon.log().size();
        play(daemon.path());
        ASSERT_EQ(vis.open(daemon.path(), VisType::Spectrum, 5000, udp).error, "");
        EXPECT_TRUE(daemon.waitForLine("vis_register", before));
        EXPECT_EQ(readUntil(vis, chunk, [](VisRead r) { return r == VisRead::Chunk; }),
                  VisRead::Chunk);
        EXPECT_EQ(chunk.size, 256);
    }
}

TEST(VisualizationChannel, DecodesChunksAndRefusesShortOnes) {
    // time 0x6b22e502 s, 0x000aeca2 us, format 15, size 2, values 4095 and -2.
    const unsigned char bytes[] = {0x6b, 0x22, 0xe5, 0x02, 0x00, 0x0a, 0xec, 0xa2,
                                   0x00, 0x0f, 0x00, 0x02, 0x0f, 0xff, 0xff, 0xfe};
    VisChunk chunk;
    ASSERT_TRUE(decodeVisChunk(bytes, sizeof bytes, chunk));
    EXPECT_EQ(chunk.seconds, 0x6b22e502);
    EXPECT_EQ(chunk.microseconds, 0x000aeca2);
    EXPECT_EQ(chunk.format, 15);
    EXPECT_EQ(chunk.size, 2);
    EXPECT_EQ(chunk.values[0], 4095);
    EXPECT_EQ(chunk.values[1], -2);
    EXPECT_FALSE(decodeVisChunk(bytes, sizeof bytes - 1, chunk));  // a value cut short
    EXPECT_FALSE(decodeVisChunk(bytes, 11, chunk));                // no whole header
    const unsigned char empty[] = {0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 0, 0};
    ASSERT_TRUE(decodeVisChunk(empty, sizeof empty, chunk));  // a mono track's spectrum
    EXPECT_EQ(chunk.size, 0);
}

}  // namespace
