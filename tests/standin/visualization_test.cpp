// The stand-in's visualization object: its replies and errors, the format
// counter, and the UDP stream of the test tone with its grace and "K".
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/standin/rawclient.h"
#include "tests/support/standin.h"

using xmmsipc::Value;
namespace obj = xmmsipc::obj;
namespace cmd = xmmsipc::cmd;

namespace {

// Command numbers sent to obj::kVisualization, running from 32 to 38 in the order listed.
constexpr uint32_t kQueryVersion = 32, kRegister = 33, kInitShm = 34, kInitUdp = 35,
                   kSetProperty = 36, kSetProperties = 37, kShutdown = 38;

// A library of one entry with a title and a duration, used by each test here.
const char kLibrary[] = "[1]\ntitle = Tone\nduration = 600000\n";

Value i(int64_t v) { return Value::int64(v); }
Value s(const char* text) { return Value::string(text); }
Value error(const char* text) { return Value::error(text); }

// An empty part matches every line starting with "FAULT:", so hasFault(daemon, "") is true for any
// fault at all.
bool hasFault(const Standin& daemon, const std::string& part) {
    for (const std::string& line : daemon.log())
        if (line.rfind("FAULT:", 0) == 0 && line.find(part) != std::string::npos) return true;
    return false;
}

// The stand-in logs a fault just after acting on it: waits up to the usual patience.
bool waitForFault(const Standin& daemon, const std::string& part) {
    // 1000 tries 10 ms apart allow about 10 seconds before giving up.
    for (int n = 0; n < 1000; ++n) {
        if (hasFault(daemon, part)) return true;
        usleep(10000);
    }
    return false;
}

TEST(StandinVisualization, AnswersLikeTheDaemonAndCountsEverySetCall) {
    Standin daemon(kLibrary);
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    ASSERT_TRUE(client.hello());
    struct Step {
        const char* name;
        uint32_t command;
        std::vector<Value> args;
        Value expected;
    };
    // The steps run in order on one connection and depend on each other. Register hands out the
    // lowest free id: 0, then 1. The counter rises with every set call, failed or not: "TYPE"
    // gives 1, the unknown key makes 2, timeframe 0 makes 3, so set_properties answers 4. After id
    // 0 is shut down, register gives 0 again while 1 stays taken. Both ids are shut down at the
    // end so no id is left behind.
    const std::vector<Step> steps = {
        {"version", kQueryVersion, {}, i(1)},
        {"first id", kRegister, {}, i(0)},
        {"second id", kRegister, {}, i(1)},
        {"register takes nothing",
         kRegister,
         {i(3)},
         error("Wrong number of arguments to register")},
        {"words ignore case", kSetProperty, {i(0), s("TYPE"), s("Spectrum")}, i(1)},
        {"unknown key, counted too",
         kSetProperty,
         {i(0), s("colour"), s("red")},
         error("property could not be set!")},
        {"timeframe 0 refused",
         kSetProperty,
         {i(0), s("timeframe"), s("0")},
         error("property could not be set!")},
        {"the counter went on", kSetProperties, {i(0), Value::dict({{"stereo", s("1")}})}, i(4)},
        {"value not a string",
         kSetProperty,
         {i(0), s("type"), i(2)},
         error("Error parsing arg 2 in set_property")},
        {"unknown id",
         kSetProperty,
         {i(99), s("type"), s("peak")},
         error("invalid server-side identifier provided")},
        {"init before register",
         kInitUdp,
         {i(7)},
         error("invalid server-side identifier provided")},
        {"shm id not a number", kInitShm, {i(1), s("x7")}, error("couldn't parse shmid")},
        {"shutdown", kShutdown, {i(0)}, Value::none()},
        {"shutdown of an unknown id", kShutdown, {i(0)}, Value::none()},
        {"gone after shutdown",
         kSetProperty,
         {i(0), s("type"), s("peak")},
         error("invalid server-side identifier provided")},
        {"the lowest free id again", kRegister, {}, i(0)},
        {"tidy up 0", kShutdown, {i(0)}, Value::none()},
        {"tidy up 1", kShutdown, {i(1)}, Value::none()},
    };
    for (const Step& step : steps) {
        RawClient::Reply reply = client.call(obj::kVisualization, step.command, step.args);
        ASSERT_TRUE(reply.received) << step.name;
        // The reply's command is expected to be kError exactly when the expected value is an error
        // value, and kReply otherwise.
        EXPECT_EQ(reply.command, step.expected.is(xmmsipc::Type::Error) ? cmd::kError : cmd::kReply)
            << step.name;
        EXPECT_EQ(reply.value, step.expected)
            << step.name << ": " << xmmsipc::describe(reply.value);
    }
    // finish() closes the connection after all replies, and no "FAULT:" line of any kind may
    // follow.
    EXPECT_TRUE(client.finish());
    EXPECT_FALSE(hasFault(daemon, "")) << daemon.output();
}

// A UDP client of the stand-in: the socket connected to the port init_udp named.
struct Datagrams {
    // connect fixes the peer, so plain send and recv work and only datagrams from that loopback
    // port are received.
    int fd = -1;
    explicit Datagrams(int port) {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    ~Datagrams() { close(fd); }
    void hello(int id) {
        // "H" is followed by four bytes of which only the last holds the id, so only ids 0 to 255
        // can be sent this way.
        const unsigned char h[5] = {'H', 0, 0, 0, static_cast<unsigned char>(id)};
        ::send(fd, h, sizeof h, 0);
    }
    // The next datagram; empty when none came within the patience.
    std::string next() {
        pollfd p = {fd, POLLIN, 0};
        // Waits up to 10 seconds for one datagram.
        if (poll(&p, 1, 10000) <= 0) return "";
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
    }
};

// Reads a signed big-endian 16-bit value: bytes 0x01 0x00 give 256, and bytes 0xff 0xff give -1.
int be16(const std::string& d, size_t at) {
    return static_cast<int16_t>(static_cast<unsigned char>(d[at]) << 8 |
                                static_cast<unsigned char>(d[at + 1]));
}

TEST(StandinVisualization, StreamsTheTonesSpectrumUntilGraceRunsOut) {
    // --vis-grace 25 lets 25 chunks go out with no "T" from the client before the stream ends.
    Standin daemon(kLibrary, {"--vis-grace", "25"});
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    ASSERT_TRUE(client.hello());
    ASSERT_EQ(client.call(obj::kVisualization, kRegister).value, i(0));
    ASSERT_EQ(client
                  .call(obj::kVisualization, kSetProperties,
                        {i(0), Value::dict({{"type", s("spectrum")}})})
                  .value,
              i(1));
    const RawClient::Reply port = client.call(obj::kVisualization, kInitUdp, {i(0)});
    ASSERT_TRUE(port.value.is(xmmsipc::Type::Int64)) << xmmsipc::describe(port.value);
    Datagrams udp(static_cast<int>(port.value.integer));
    udp.hello(0);
    ASSERT_TRUE(daemon.waitForLine("vis_udp H 0"));
    // Playback starts only now, so the first datagram read below is the first chunk.
    client.call(obj::kPlayback, cmd::kPlaybackStart);

    // "V", grace, then the chunk: time, format, size, 256 bins.
    const std::string first = udp.next();
    // 15 header bytes plus 256 bins of two bytes each: 15 + 512 = 527.
    ASSERT_EQ(first.size(), 527u);
    EXPECT_EQ(first[0], 'V');
    // Grace counts down per chunk sent, so the first chunk shows 25 less the one it used.
    EXPECT_EQ(be16(first, 1), 24);  // one of 25 used
    // The format is the counter value that set_properties returned above, 1.
    EXPECT_EQ(be16(first, 11), 1);  // the format of the set call above
    EXPECT_EQ(be16(first, 13), 256);
    std::vector<int> bins;
    for (int k = 0; k < 256; ++k) bins.push_back(be16(first, 15 + 2 * k));
    // 1 kHz lies between bins 11 and 12 (86.13 Hz apart); the daemon's own
    // figures for this tone are 3202 and 3709, and nothing beyond bins 9..15.
    EXPECT_NEAR(bins[11], 3202, 400);
    EXPECT_NEAR(bins[12], 3709, 400);
    // Bin 12 holds the peak, since 1000 / 86.13 ≈ 11.6 lies nearer 12 than 11.
    EXPECT_EQ(std::max_element(bins.begin(), bins.end()) - bins.begin(), 12);
    for (int k = 0; k < 256; ++k) {
        if (k < 9 || k > 15) {
            EXPECT_EQ(bins[k], 0) << "bin " << k;
        }
    }

    // No "T": the stream ends after 25 chunks with "K", and that is our fault.
    std::string last;
    // The first chunk has already been read, and up to 40 more reads leave room for the remaining
    // chunks and the closing "K".
    for (int n = 0; n < 40 && last != "K"; ++n) last = udp.next();
    EXPECT_EQ(last, "K");
    EXPECT_TRUE(waitForFault(daemon, "ran out of grace"));
    EXPECT_TRUE(client.finish());
}

TEST(StandinVisualization, FaultsAConnectionThatLeavesItsIdBehind) {
    Standin daemon(kLibrary);
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    {
        RawClient client(daemon.path());
        ASSERT_TRUE(client.hello());
        ASSERT_EQ(client.call(obj::kVisualization, kRegister).value, i(0));
        // finish() closes the first connection with id 0 still registered.
        EXPECT_TRUE(client.finish());
    }
    // The connection's close is seen after its last request; a second client
    // makes sure the loop has gone round.
    RawClient later(daemon.path());
    ASSERT_TRUE(later.hello());
    // Id 0 is still taken, so register hands out 1.
    EXPECT_EQ(later.call(obj::kVisualization, kRegister).value, i(1));  // 0 lives on
    EXPECT_TRUE(waitForFault(daemon, "without shutting down visualization id 0"));
    later.call(obj::kVisualization, kShutdown, {i(1)});
    // Both ids are shut down from this connection before it finishes, so nothing is left
    // registered.
    later.call(obj::kVisualization, kShutdown, {i(0)});
    EXPECT_TRUE(later.finish());
}

}  // namespace
