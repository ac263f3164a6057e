// Framebuffer conversion benchmarks, in one run: a full canvas frame converted
// to each device format, each against memcpy of the converted frame's size
// (the floor a conversion is measured against; the aim is within 3x).
//
//   build/bench/display/bench_framebuffer
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "display/canvas.h"
#include "display/pixelformat.h"

namespace {

const int PIXELS = Canvas::WIDTH * Canvas::HEIGHT;

// A frame of varied packed pixels.
std::vector<unsigned char> packedFrame() {
    std::vector<unsigned char> frame(Canvas::BUFFER_SIZE);
    for (int i = 0; i < PIXELS; ++i)
        Canvas::pack(&frame[size_t(i) * 3], static_cast<unsigned char>(i),
                     static_cast<unsigned char>(i >> 8), static_cast<unsigned char>(i * 7));
    return frame;
}

void BM_ConvertFrame(benchmark::State& state) {
    const PixelFormat format = ALL_PIXEL_FORMATS[state.range(0)];
    const std::vector<unsigned char> frame = packedFrame();
    std::vector<unsigned char> out(size_t(PIXELS) * bytesPerPixel(format));
    for (auto _ : state) {
        convertPixels(format, frame.data(), PIXELS, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(pixelFormatName(format));
    state.SetBytesProcessed(state.iterations() * int64_t(out.size()));
}

// memcpy of as many bytes as the converted frame of the same format holds.
void BM_MemcpyConverted(benchmark::State& state) {
    const PixelFormat format = ALL_PIXEL_FORMATS[state.range(0)];
    const std::vector<unsigned char> from(size_t(PIXELS) * bytesPerPixel(format), 0x5A);
    std::vector<unsigned char> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(pixelFormatName(format));
    state.SetBytesProcessed(state.iterations() * int64_t(to.size()));
}

void everyFormat(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < 7; ++i) b->Arg(i);
}
BENCHMARK(BM_ConvertFrame)->Apply(everyFormat);
BENCHMARK(BM_MemcpyConverted)->Apply(everyFormat);

}  // namespace

BENCHMARK_MAIN();
