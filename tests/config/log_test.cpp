// The log sink: formatting, the two streams, capturing and restoring, and
// whole pieces under concurrent printing.
#include "config/log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

// The 2,000-character word checks that formatting is not cut to a short fixed buffer. logWrite
// sends its text as given, so the captured output has no newline after "no newline".
TEST(LogTest, CaptureSeparatesStreamsAndFormatsLongText) {
    const std::string longWord(2000, 'x');
    LogCapture capture;
    logOut("loading %s\n", "winamp");
    logErr("brelko: %d\n", 7);
    logOut("%s", longWord.c_str());
    logWrite(LogStream::Out, "no newline");
    EXPECT_EQ(capture.out(), "loading winamp\n" + longWord + "no newline");
    EXPECT_EQ(capture.err(), "brelko: 7\n");
}

// Text printed before the inner capture and after it is closed both reach the outer one. The inner
// capture sees only "b", and "b" never appears in the outer output.
TEST(LogTest, NestedCapturesRestoreTheOuterOne) {
    LogCapture outer;
    logOut("a");
    {
        LogCapture inner;
        logOut("b");
        EXPECT_EQ(inner.out(), "b");
    }
    logOut("c");
    EXPECT_EQ(outer.out(), "ac");
}

// Four threads each print 200 lines of 64 equal letters plus a newline, so the capture must hold 4
// × 200 × 65 = 52,000 bytes.
TEST(LogTest, PiecesFromThreadsArriveWhole) {
    LogCapture capture;
    std::vector<std::thread> threads;
    for (char c : {'a', 'b', 'c', 'd'})
        threads.emplace_back([c] {
            const std::string piece(64, c);
            for (int i = 0; i < 200; ++i) logOut("%s\n", piece.c_str());
        });
    for (std::thread& t : threads) t.join();
    const std::string text = capture.out();
    ASSERT_EQ(text.size(), 4u * 200 * 65);
    // Stepping 65 bytes at a time, the first byte that differs from each piece's letter must be
    // its newline at offset 64; anything earlier means another thread's text landed inside the
    // piece.
    for (size_t at = 0; at < text.size(); at += 65)
        EXPECT_EQ(text.find_first_not_of(text[at], at), at + 64) << "a piece was split at " << at;
}
