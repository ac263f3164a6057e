// Opening the framebuffer output; see output.h.
#include "display/output.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>

#include "config/log.h"
#include "display/fdoutput.h"

std::string framebufferPath() {
    const char* path = getenv("FRAMEBUFFER");
    return (path && *path) ? path : "/dev/fb0";
}

std::unique_ptr<DisplayOutput> openFramebufferOutput(const std::string& path) {
    logOut("Open FrameBuffer ... \n");
    // Write-only suffices since frames are only written; O_CLOEXEC keeps the descriptor from
    // programs started later with exec.
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    logOut("FrameBuffer: %d\n", fd);
    // A failed open gives -1, caught here along with 0.
    if (fd <= 0) return nullptr;
    return std::make_unique<FdOutput>(fd);
}
