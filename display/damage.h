// What changed between two frames, so an output writes only that: each
// changed row as one span of pixels, from its first to past its last
// differing pixel. Used by every display output.
//
//   FrameDamage damage;
//   for (const FrameDamage::Span& s : damage.update(frame))
//       write row s.row, pixels s.first .. s.last - 1
//   damage.invalidate();   // after a failed write: the next update is whole
//
// Frames are the canvas's packed back buffer (height rows of width packed
// pixels; the phone's 240 x 320 by default). Not thread-safe; one owner
// presents with it.
#ifndef DISPLAY_DAMAGE_H
#define DISPLAY_DAMAGE_H

#include <vector>

class FrameDamage {
public:
    struct Span {
        int row;
        int first;  // first changed pixel
        int last;   // one past the last changed pixel
    };

    explicit FrameDamage(int width = 240, int height = 320);
    // The spans where `frame` differs from the previous frame given, and
    // remembers `frame`. Every row whole on the first call and after
    // invalidate().
    const std::vector<Span>& update(const unsigned char* frame);
    // Forgets the previous frame.
    void invalidate() { known = false; }

private:
    int width, height;
    std::vector<unsigned char> previous;
    std::vector<Span> spans;
    bool known = false;
};

#endif
