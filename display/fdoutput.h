// The display output on a file descriptor: a framebuffer device that takes
// the canvas's packed 18-bit layout as it is, or an ordinary file standing in
// for one (tests, the demo, screenshots with fbshot).
//
//   FdOutput output(fd);        // takes the descriptor; closes it when destroyed
//   output.present(frame);      // the whole frame the first time, then only changes
//
// present() writes each changed row span at its own offset (pwrite), so the
// descriptor's file offset is never used or moved. Afterwards the first
// Canvas::BUFFER_SIZE bytes are the frame, as a whole-frame write would leave
// them; bytes past the frame are never touched. After a failed or short write
// the next present writes the whole frame again. Failures are printed on
// standard output, a line when they start or change kind ("Cannot present the
// frame: No space left on device") and one when presenting works again
// ("Presenting the frame again"). One thread presents at a time.
#ifndef DISPLAY_FDOUTPUT_H
#define DISPLAY_FDOUTPUT_H

#include "display/damage.h"
#include "display/output.h"

class FdOutput : public DisplayOutput {
public:
    explicit FdOutput(int fd) : fd(fd) {}
    ~FdOutput() override;
    FdOutput(const FdOutput&) = delete;
    FdOutput& operator=(const FdOutput&) = delete;

    bool present(const unsigned char* frame) override;

private:
    static constexpr int shortWrite = -1;  // a failure kind besides the error numbers
    void sayFailure(int kind);

    int fd;
    FrameDamage damage;
    int failing = 0;  // the kind of failure said last; 0 while presents succeed
};

#endif
