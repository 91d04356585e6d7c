// Flood fill speed: a 2048 x 2048 region (a 2050 x 2050 picture whose one-pixel frame the fill
// never visits), open or holding a maze of walls, with one boundary colour and a tolerance.
// Figures are megapixels of the region per second ("Mpx/s").
#include "framework/widgets/XKGraphics.h"

#include "engine/render/Image.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kSide = 2050; // 2048 inside the frame

// White, optionally with vertical black walls every 16 columns, each with one gap that alternates
// between the top and the bottom, so the fill snakes through every corridor.
std::vector<uint8_t> picture(bool maze) {
    std::vector<uint8_t> px(size_t(kSide) * kSide * 4, 255);
    if (!maze) return px;
    for (int x = 16, n = 0; x < kSide - 1; x += 16, ++n)
        for (int y = 1; y < kSide - 1; ++y) {
            const bool gap = (n % 2 == 0) ? y < 4 : y > kSide - 5;
            if (gap) continue;
            uint8_t* p = &px[(size_t(y) * kSide + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 0;
        }
    return px;
}

void fill(benchmark::State& state, bool maze) {
    const std::vector<uint8_t> source = picture(maze);
    eng::RefPtr<eng::Image> image(eng::Image::create());
    const std::vector<eng::Rgba8> boundary{eng::Rgba8(0, 0, 0, 255)};
    for (auto _ : state) {
        state.PauseTiming();
        image->initWithRawData(source.data(), source.size(), kSide, kSide, eng::PixelFormat::RGBA8888, false);
        state.ResumeTiming();
        XKGraphics::fillColor(image.get(), eng::Vec2(5, 5), eng::Rgba8(255, 0, 0, 255), boundary, 64);
        benchmark::DoNotOptimize(image->getData());
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(2048.0 * 2048.0 / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FloodFillOpen(benchmark::State& state) { fill(state, false); }
void BM_FloodFillMaze(benchmark::State& state) { fill(state, true); }

} // namespace

BENCHMARK(BM_FloodFillOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodFillMaze)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
