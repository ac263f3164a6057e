// The output that shows nothing: every frame is taken and dropped. The
// smallest complete output, for benchmarks, previews and tests that need a
// canvas but no picture.
//
//   Canvas canvas(std::make_unique<NullOutput>());
#ifndef DISPLAY_NULLOUTPUT_H
#define DISPLAY_NULLOUTPUT_H

#include "display/output.h"

class NullOutput final : public DisplayOutput {
public:
    bool present(const unsigned char*) override { return true; }
};

#endif
