// Tests of FdOutput on a file standing in for the framebuffer device: after
// every present the file holds what a whole-frame write would have left,
// while only the changed spans are written; a refused write is followed by
// the whole frame; failures are said once each, and so is their end.
#include "display/fdoutput.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "config/log.h"
#include "display/canvas.h"
#include "tests/display/fbfile.h"

namespace {

const long long FRAME = Canvas::BUFFER_SIZE;
const size_t SPARE = 100;  // device memory past the frame, never written

// Bytes this process has written so far, by its kernel's count.
long long bytesWrittenSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return -1;
}

// Puts /dev/full in place of `fd` while it lives, so every write fails.
class FullDevice {
public:
    explicit FullDevice(int fd) : fd(fd), saved(dup(fd)) {
        int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
        dup2(full, fd);
        close(full);
    }
    ~FullDevice() {
        dup2(saved, fd);
        close(saved);
    }

private:
    int fd;
    int saved;
};

// Offset of byte `byte` of pixel (x, y) in a frame.
int at(int x, int y, int byte = 0) {
    return y * Canvas::ROW_BYTES + x * Canvas::BYTES_PER_PIXEL + byte;
}

struct Step {
    const char* name;
    std::vector<int> changedBytes;
    bool everyByte;   // changes the whole frame instead
    bool deviceFull;  // the device refuses every write
    bool presented;
    long long written;
};

const Step steps[] = {
    {"first present writes the whole frame", {}, false, false, true, FRAME},
    {"unchanged frame writes nothing", {}, false, false, true, 0},
    {"one pixel", {at(10, 5)}, false, false, true, 3},
    {"one byte writes its pixel", {at(100, 200, 1)}, false, false, true, 3},
    {"spans on two rows", {at(5, 0), at(9, 0, 2), at(0, 319)}, false, false, true, 15 + 3},
    {"both ends of a row", {at(0, 7), at(239, 7)}, false, false, true, Canvas::ROW_BYTES},
    {"full device refuses", {at(50, 50)}, false, true, false, 0},
    {"whole frame after a refusal", {at(60, 60)}, false, false, true, FRAME},
    {"changes only again", {at(239, 319, 2)}, false, false, true, 3},
    {"every pixel changed", {}, true, false, true, FRAME},
};

TEST(FdOutput, LeavesWhatAWholeFrameWriteWouldWritingOnlyChanges) {
    FramebufferFile fb(FRAME + SPARE, '\x55');
    int fd = open(fb.path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GT(fd, 0);
    FdOutput output(fd);
    std::vector<unsigned char> frame(FRAME, 0x20);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        for (int i : step.changedBytes) frame[i]++;
        if (step.everyByte)
            for (unsigned char& byte : frame) byte++;

        std::optional<FullDevice> full;
        if (step.deviceFull) full.emplace(fd);
        long long before = bytesWrittenSoFar();
        bool presented = output.present(frame.data());
        // A sanitizer's runtime may write a few bytes of its own meanwhile;
        // far fewer than a row, so a whole frame still tells from a span.
        const long long written = bytesWrittenSoFar() - before;
        EXPECT_GE(written, step.written);
        EXPECT_LT(written, step.written + 64);
        full.reset();
        EXPECT_EQ(presented, step.presented);
        if (!step.presented) continue;

        std::vector<unsigned char> device = fb.contents();
        ASSERT_EQ(device.size(), FRAME + SPARE);
        EXPECT_TRUE(std::equal(frame.begin(), frame.end(), device.begin()));
        EXPECT_EQ(std::vector<unsigned char>(device.begin() + FRAME, device.end()),
                  std::vector<unsigned char>(SPARE, 0x55));
    }
}

// Puts a descriptor that refuses writes (EBADF) in place of `fd` while it lives.
class ReadOnlyDevice {
public:
    explicit ReadOnlyDevice(int fd, const std::string& path) : fd(fd), saved(dup(fd)) {
        int readOnly = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        dup2(readOnly, fd);
        close(readOnly);
    }
    ~ReadOnlyDevice() {
        dup2(saved, fd);
        close(saved);
    }

private:
    int fd;
    int saved;
};

TEST(FdOutput, SaysEachFailureWhenItStartsAndOnceWhenPresentingWorksAgain) {
    enum Device { Working, Full, ReadOnly };
    const struct {
        Device device;
        const char* printed;
    } presents[] = {
        {Working, ""},
        {Full, "Cannot present the frame: No space left on device\n"},
        {Full, ""},
        {ReadOnly, "Cannot present the frame: Bad file descriptor\n"},
        {Full, "Cannot present the frame: No space left on device\n"},
        {Working, "Presenting the frame again\n"},
        {Working, ""},
        {Full, "Cannot present the frame: No space left on device\n"},
        {Working, "Presenting the frame again\n"},
    };
    FramebufferFile fb(FRAME);
    int fd = open(fb.path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GT(fd, 0);
    FdOutput output(fd);
    std::vector<unsigned char> frame(FRAME, 0x20);
    for (size_t i = 0; i < std::size(presents); ++i) {
        frame[i]++;
        std::optional<FullDevice> full;
        std::optional<ReadOnlyDevice> readOnly;
        if (presents[i].device == Full) full.emplace(fd);
        if (presents[i].device == ReadOnly) readOnly.emplace(fd, fb.path);
        LogCapture out;
        EXPECT_EQ(output.present(frame.data()), presents[i].device == Working) << i;
        EXPECT_EQ(out.out(), presents[i].printed) << i;
    }
    EXPECT_EQ(fb.contents(), frame);
}

TEST(FdOutput, GrowsAnEmptyFileToOneFrameAndClosesItsDescriptor) {
    FramebufferFile fb;
    int fd = open(fb.path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GT(fd, 0);
    std::vector<unsigned char> frame(FRAME, 0x07);
    {
        FdOutput output(fd);
        EXPECT_TRUE(output.present(frame.data()));
    }
    EXPECT_EQ(fb.contents(), frame);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "descriptor still open";
}

}  // namespace
