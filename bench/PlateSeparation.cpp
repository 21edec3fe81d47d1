// Plate separation of a Dock capture against memcpy of the same bytes (both screenshots), on a
// 2600 x 160 capture (one thread) and a 5120 x 320 one (on one thread, and in four bands). "vs_memcpy" is
// memcpy's time over the separation's: the share of memcpy bandwidth the separation reaches (the goal is
// 0.5).

#include "live/PlateSeparation.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

// A plate of tint 60 and transmission 100 under rows of opaque tiles with soft edges.
struct Capture {
  Capture(int w, int h) : width(w), height(h), black(std::size_t(4 * w * h)), white(black.size()) {
    const int tile = h * 3 / 5;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::size_t at = std::size_t(4 * (y * w + x));
        if (y < h / 8 || x < w / 40 || x >= w - w / 40) continue;  // outside the plate: transparent
        const int inTile = x % (tile + tile / 4);
        const bool icon = y > h / 4 && y < h / 4 + tile && inTile < tile;
        const double alpha = icon ? (inTile == 0 || inTile == tile - 1 ? 0.5 : 1.0) : 0.0;
        const int colour[3] = {(x * 7) % 200, (y * 5) % 220, (x + y) % 180};
        for (int c = 0; c < 3; ++c) {
          const double f = colour[c] * alpha;
          black[at + std::size_t(c)] = std::uint8_t(std::lround(f + (1 - alpha) * 60));
          white[at + std::size_t(c)] = std::uint8_t(std::lround(f + (1 - alpha) * 160));
        }
        black[at + 3] = white[at + 3] = 255;
      }
    }
  }
  RgbaPixels blackPixels() const { return {width, height, black}; }
  RgbaPixels whitePixels() const { return {width, height, white}; }

  int width, height;
  std::vector<std::uint8_t> black, white;
};

void separationBeside(benchmark::State& state, int width, int height, unsigned threads = 0,
                      PlateKernel kernel = PlateKernel::automatic) {
  const Capture capture(width, height);
  std::vector<std::uint8_t> copy(capture.black.size() * 2);
  double separating = 0, copying = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto result = extractDockForeground(capture.blackPixels(), capture.whitePixels(), width / 2.0,
                                        height / 2.0, threads, kernel);
    benchmark::DoNotOptimize(result);
    const auto middle = Clock::now();
    std::memcpy(copy.data(), capture.black.data(), capture.black.size());
    std::memcpy(copy.data() + capture.black.size(), capture.white.data(), capture.white.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    const auto end = Clock::now();
    separating += std::chrono::duration<double>(middle - start).count();
    copying += std::chrono::duration<double>(end - middle).count();
  }
  const double runs = double(state.iterations());
  state.counters["separation_us"] = separating / runs * 1e6;
  state.counters["memcpy_us"] = copying / runs * 1e6;
  state.counters["vs_memcpy"] = copying / separating;
  state.counters["separation_GBps"] = double(copy.size()) * runs / separating / 1e9;
}

void BM_PlateSeparation_2600x160(benchmark::State& state) {
  separationBeside(state, 2600, 160);
}
void BM_PlateSeparation_5120x320(benchmark::State& state) {
  separationBeside(state, 5120, 320);
}
// The large capture in four bands, to show what the threads would gain.
void BM_PlateSeparation_5120x320_fourBands(benchmark::State& state) {
  separationBeside(state, 5120, 320, 4);
}
// With the baseline vector unit alone, as on a processor without wider ones.
void BM_PlateSeparation_2600x160_portable(benchmark::State& state) {
  separationBeside(state, 2600, 160, 0, PlateKernel::portable);
}
BENCHMARK(BM_PlateSeparation_2600x160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlateSeparation_2600x160_portable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlateSeparation_5120x320)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlateSeparation_5120x320_fourBands)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
