// Heap allocations of the client calls: once warmed up, a request whose reply is a
// scalar (what a refresh tick asks for every 100 ms) allocates nothing, and a hostile
// reply costs memory in proportion to its size, not to the counts it claims. This
// test has its own executable because it replaces the global operator new and delete.
#include <gtest/gtest.h>
#include <xmmsclient/xmmsclient.h>

#include <cstdlib>
#include <new>

#include "player/xmmsclient/ipc_value.h"
#include "tests/xmmsclient/fake_daemon.h"
#include "tests/xmmsclient/hex.h"

namespace {

// Counts the calling thread's allocations only, so the fake daemon's thread does not count.
thread_local unsigned long allocations = 0;
thread_local unsigned long long allocatedBytes = 0;

void* allocate(std::size_t size) {
    ++allocations;
    allocatedBytes += size;
    return std::malloc(size ? size : 1);
}

}  // namespace

// Every non-aligned form, so that memory from one is never freed by a foreign one.
void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using xmmsipc::Frame;
using xmmsipc::Value;

struct Call {
    const char* name;
    xmmsc_result_t* (*request)(xmmsc_connection_t*);
};

// One cycle as the refresh thread makes it; false when no number came back.
bool cycle(xmmsc_connection_t* c, const Call& call) {
    xmmsc_result_t* r = call.request(c);
    xmmsc_result_wait(r);
    uint32_t value = 0;
    const bool ok = xmmsc_result_get_uint(r, &value) == 1 && value == 7;
    xmmsc_result_unref(r);
    return ok;
}

TEST(Allocations, ScalarRequestCyclesAllocateNothingOnceWarm) {
    FakeDaemon daemon;
    daemon.setHandler([](const Frame& f) {
        const bool hello =
            f.header.object == xmmsipc::obj::kMain && f.header.command == xmmsipc::cmd::kMainHello;
        return hello ? FakeDaemon::standard(f) : FakeDaemon::reply(f, Value::int64(7));
    });
    xmmsc_connection_t* c = xmmsc_init("xmms2-cli");
    ASSERT_EQ(xmmsc_connect(c, daemon.url().c_str()), 1);
    const Call calls[] = {
        {"playtime", xmmsc_playback_playtime},
        {"status", xmmsc_playback_status},
        {"current_id", xmmsc_playback_current_id},
    };
    for (const Call& call : calls)
        ASSERT_TRUE(cycle(c, call)) << call.name;  // buffers and a spare result grow here
    for (const Call& call : calls) {
        const unsigned long before = allocations;
        bool ok = true;
        for (int k = 0; k < 3; ++k) ok = cycle(c, call) && ok;
        const unsigned long made = allocations - before;
        EXPECT_TRUE(ok) << call.name;
        EXPECT_EQ(made, 0u) << call.name;
    }
    xmmsc_unref(c);
}

// Containers nested as deep as allowed, each claiming thousands of elements (as many
// as the padding after them could hold), where the padding is no value at all.
TEST(Allocations, ClaimedCountsOfNestedContainersCostNoMemoryAhead) {
    struct Case {
        const char* name;
        const char* level;  // one level's bytes before the count
        const char* afterCount;
    };
    const Case cases[] = {
        {"lists", "00000006 00000000", ""}, {"dicts", "00000007", "00000002 6b00"},  // key "k"
    };
    const std::string padding(64 << 10, '\x7f');  // an unknown type tag wherever a value is read
    for (const Case& k : cases) {
        std::string bytes;
        for (int level = 0; level < xmmsipc::kMaxDepth; ++level)
            bytes +=
                fromHex(k.level) + fromHex("00001000") + fromHex(k.afterCount);  // 4096 entries
        bytes += padding;
        xmmsipc::Value v;
        const unsigned long long before = allocatedBytes;
        EXPECT_FALSE(xmmsipc::decode(bytes, v)) << k.name;
        EXPECT_LT(allocatedBytes - before, bytes.size()) << k.name;
    }
}

}  // namespace
