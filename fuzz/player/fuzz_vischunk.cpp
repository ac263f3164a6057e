// libFuzzer target for the visualization chunk decoder: slots and datagrams
// come from the daemon's shared memory or the network, so a header may claim
// more values than the bytes hold, or more than a chunk can take.
#include <cstdint>

#include "player/visualization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VisChunk chunk;
    if (decodeVisChunk(data, size, chunk) && chunk.size > VisChunk::kMaxValues) __builtin_trap();
    return 0;
}
