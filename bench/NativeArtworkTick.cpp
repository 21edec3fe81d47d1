// The 0.5 s artwork tick with nothing changing, on the real delegate with two bars on the simulated
// Mac: the geometry read, both screenshots, the plate separation, the second geometry read and the
// result applied to every bar (which only replaces the picture). "own_us" is the program's own work,
// "sim_us" the time the simulated Mac took to answer (its drawing of both screenshots included). A
// run in which the artwork is not current, or a bar is rebuilt, fails.

#include <benchmark/benchmark.h>

#include <chrono>

#include "TimedPorts.h"
#include "app/VelmoraDelegateTestSupport.h"
#include "ui/VelmoraSurface.h"

namespace {

using velmora::bench::Clock;
using velmora::testing::DelegateWorld;

template <typename Tick>
void artworkTick(benchmark::State& state, velmora::sim::Scene scene, Tick tick) {
  DelegateWorld world(std::move(scene));
  velmora::bench::TimedServices timed(world.sim.services());
  world.delegateServices = &timed.services;
  Clock::duration total{}, simulated{};
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(2.0);
    const int rebuilds = world.rebuilds;
    auto& accessibility = world.sim.mac.accessibility();
    accessibility.setCallLogEnabled(false);
    const Clock::duration simBefore = timed.spent.total() + accessibility.answeringTime();
    for (auto _ : state) {
      const auto start = Clock::now();
      tick(world);
      total += Clock::now() - start;
    }
    simulated = timed.spent.total() + accessibility.answeringTime() - simBefore;
    if (world.delegate->artwork().status() != velmora::NativeArtworkStatus::current)
      state.SkipWithError("the artwork is not current");
    if (world.rebuilds != rebuilds) state.SkipWithError("a bar was rebuilt");
    int applied = 0;
    for (const auto& surface : world.delegate->surfaces()) applied += surface->usesNativeArtwork();
    state.counters["bars_applied"] = applied;
  });
  auto perIteration = [&](Clock::duration spent) {
    return std::chrono::duration<double, std::micro>(spent).count() / static_cast<double>(state.iterations());
  };
  state.counters["own_us"] = perIteration(total - simulated);
  state.counters["sim_us"] = perIteration(simulated);
}

void BM_UnchangedArtworkTick(benchmark::State& state) {
  artworkTick(state, velmora::sim::defaultScene(), [](DelegateWorld& world) {
    world.delegate->artwork().refresh();
    world.sim.dispatch.runUntilIdle();
  });
}
BENCHMARK(BM_UnchangedArtworkTick)->Unit(benchmark::kMicrosecond);

// Its parts: the capture alone, and the result handed to the bars alone.
void BM_UnchangedArtworkCapture(benchmark::State& state) {
  artworkTick(state, velmora::sim::defaultScene(), [](DelegateWorld& world) {
    world.delegate->artwork().reader().readNativeArtwork(velmora::DockEdge::bottom, [](auto, auto) {});
    world.sim.dispatch.runUntilIdle();
  });
}
BENCHMARK(BM_UnchangedArtworkCapture)->Unit(benchmark::kMicrosecond);

void BM_UnchangedArtworkApplied(benchmark::State& state) {
  artworkTick(state, velmora::sim::defaultScene(), [](DelegateWorld& world) {
    world.delegate->artwork().apply(world.delegate->artwork().artwork(),
                                    velmora::NativeArtworkStatus::current);
  });
}
BENCHMARK(BM_UnchangedArtworkApplied)->Unit(benchmark::kMicrosecond);

}  // namespace
