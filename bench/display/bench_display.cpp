// Display benchmarks, in one run: a full-screen three-channel region blit,
// memcpy of one frame (the physical floor the blit is measured against),
// setPixel over a full frame, and paint() to a file with few or many rows
// changed.
//
//   build/bench/display/bench_display
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "display/canvas.h"
#include "display/pngimage.h"
#include "tests/display/fbfile.h"
#include "tests/display/pngfixture.h"

namespace {

// A full-screen sheet with varied pixels, decoded once.
struct Sheet {
    Sheet() {
        PngPicture picture;
        picture.width = Canvas::WIDTH;
        picture.height = Canvas::HEIGHT;
        for (int y = 0; y < Canvas::HEIGHT; ++y) {
            std::vector<unsigned char> row;
            for (int x = 0; x < Canvas::WIDTH; ++x)
                row.insert(row.end(), {static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                                       static_cast<unsigned char>(x ^ y)});
            picture.rows.push_back(row);
        }
        if (!writePng(dir.file("sheet.png"), picture) ||
            image.init(dir.file("sheet.png").c_str()) != 0 || !image.getImage())
            abort();
    }
    TempDir dir;
    PngImage image;
};

void setFrameCounters(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * int64_t(Canvas::BUFFER_SIZE));
}

void BM_RegionBlitFullScreen(benchmark::State& state) {
    static Sheet sheet;
    FramebufferFile fb;
    auto canvas = std::make_unique<Canvas>();
    for (auto _ : state) {
        canvas->drawImage(&sheet.image, 0, 0, Canvas::WIDTH, Canvas::HEIGHT, 0, 0, 0, 0, 0);
        benchmark::DoNotOptimize(canvas->getBuffer());
        benchmark::ClobberMemory();
    }
    setFrameCounters(state);
}
BENCHMARK(BM_RegionBlitFullScreen);

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<unsigned char> from(Canvas::BUFFER_SIZE, 0x5A), to(Canvas::BUFFER_SIZE);
    for (auto _ : state) {
        memcpy(to.data(), from.data(), Canvas::BUFFER_SIZE);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    setFrameCounters(state);
}
BENCHMARK(BM_MemcpyFrame);

void BM_SetPixelFullFrame(benchmark::State& state) {
    FramebufferFile fb;
    auto canvas = std::make_unique<Canvas>();
    unsigned char shade = 0;
    for (auto _ : state) {
        ++shade;
        for (unsigned short y = 0; y < Canvas::HEIGHT; ++y)
            for (unsigned short x = 0; x < Canvas::WIDTH; ++x)
                canvas->setPixel(x, y, shade, static_cast<unsigned char>(x),
                                 static_cast<unsigned char>(y));
        benchmark::DoNotOptimize(canvas->getBuffer());
        benchmark::ClobberMemory();
    }
    setFrameCounters(state);
}
BENCHMARK(BM_SetPixelFullFrame);

// paint() to a file with the first and last pixel of the first N rows
// changed each time, so that N whole rows are written: 0 (a still screen),
// 10 (about what a refresh tick changes at most) or every row.
void BM_PaintToFile(benchmark::State& state) {
    FramebufferFile fb;
    auto canvas = std::make_unique<Canvas>();
    const int rows = static_cast<int>(state.range(0));
    unsigned char shade = 0;
    for (auto _ : state) {
        ++shade;
        for (unsigned short y = 0; y < rows; ++y) {
            canvas->setPixel(0, y, shade, 0, 0);
            canvas->setPixel(Canvas::WIDTH - 1, y, shade, 0, 0);
        }
        canvas->paint();
    }
    setFrameCounters(state);
}
BENCHMARK(BM_PaintToFile)->Arg(0)->Arg(10)->Arg(Canvas::HEIGHT);

}  // namespace

BENCHMARK_MAIN();
