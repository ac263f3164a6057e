// Test helper: a temporary file that stands in for the framebuffer device.
// Construct it before a Canvas; it points FRAMEBUFFER at itself and removes
// the file (and restores the environment) when destroyed.
#ifndef TESTS_DISPLAY_FBFILE_H
#define TESTS_DISPLAY_FBFILE_H

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class FramebufferFile {
public:
    explicit FramebufferFile(size_t initialSize = 0, char fill = 0) {
        char name[] = "/tmp/brelko-fb-XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path = name;
        std::ofstream(path, std::ios::binary) << std::string(initialSize, fill);
        setenv("FRAMEBUFFER", path.c_str(), 1);
    }
    ~FramebufferFile() {
        unsetenv("FRAMEBUFFER");
        unlink(path.c_str());
    }
    std::vector<unsigned char> contents() const {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }

    std::string path;
};

#endif
