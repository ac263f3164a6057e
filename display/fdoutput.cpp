// Changed spans of a frame written to a descriptor; see fdoutput.h.
#include "display/fdoutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/log.h"
#include "display/canvas.h"

namespace {

off_t offsetOf(int row, int pixel) {
    return off_t(row) * Canvas::ROW_BYTES + off_t(pixel) * Canvas::BYTES_PER_PIXEL;
}

}  // namespace

FdOutput::~FdOutput() { close(fd); }

bool FdOutput::present(const unsigned char* frame) {
    const std::vector<FrameDamage::Span>& spans = damage.update(frame);
    for (size_t i = 0; i < spans.size();) {
        off_t start = offsetOf(spans[i].row, spans[i].first);
        off_t end = offsetOf(spans[i].row, spans[i].last);
        // Spans that meet in the file, such as whole rows one after another,
        // go out in one write.
        for (i++; i < spans.size() && offsetOf(spans[i].row, spans[i].first) == end; i++)
            end = offsetOf(spans[i].row, spans[i].last);
        size_t length = size_t(end - start);
        const ssize_t written = pwrite(fd, frame + start, length, start);
        if (written != ssize_t(length)) {
            // What reached the device is unknown now: send it all next time.
            damage.invalidate();
            sayFailure(written < 0 ? errno : shortWrite);
            return false;
        }
    }
    if (failing != 0) logOut("Presenting the frame again\n");
    failing = 0;
    return true;
}

// One line when presents start failing or fail otherwise, not one per frame.
void FdOutput::sayFailure(int kind) {
    if (kind == failing) return;
    failing = kind;
    logOut("Cannot present the frame: %s\n",
           kind == shortWrite ? "the device took part of it" : std::strerror(kind));
}
