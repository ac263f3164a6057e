// libFuzzer target for PngImage: skin sheets come from whatever skin a user drops in,
// so the header read, the decode and the background lookup must survive any bytes.
// The input is handed over as an in-memory stream.
#include <cstdint>
#include <cstdio>

#include "display/pngimage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!stream) return 0;
    {
        PngImage image;
        if (image.init(stream) == 0) {
            unsigned char r, g, b;
            image.getBgcolor(&r, &g, &b);
            // A header may honestly declare a picture far larger than any skin; decoding
            // it would only measure the machine's memory, not the decoder.
            if (uint64_t(image.getWidth()) * image.getHeight() <= 4u << 20) {
                if (unsigned char* pixels = image.getImage()) {
                    volatile unsigned char last =
                        pixels[uint64_t(image.getRowBytes()) * image.getHeight() - 1];
                    (void)last;
                }
            }
        }
    }
    fclose(stream);
    return 0;
}
