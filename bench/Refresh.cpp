// The shell's two frequent ticks with nothing changing, on the real delegate with two bars on the
// simulated Mac: the 1.5 s refresh (a preference read, one composition and the signature; it must not
// rebuild) and the 0.12 s presence tick (the window-list scan every 1.5 s, every bar's visibility).
// A run that rebuilds a bar fails.

#include <benchmark/benchmark.h>

#include "app/VelmoraDelegateTestSupport.h"

namespace {

using velmora::testing::DelegateWorld;
using velmora::testing::surfacePointers;

// Launches the delegate, lets the start-up settle, then hands the running world to `measure`.
template <typename Measure>
void withRunningDelegate(benchmark::State& state, Measure measure) {
  DelegateWorld world(velmora::testing::twoDisplayScene());
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(2.0);
    const auto before = surfacePointers(*world.delegate);
    const int rebuilds = world.rebuilds;
    measure(world);
    if (world.rebuilds != rebuilds || surfacePointers(*world.delegate) != before)
      state.SkipWithError("a bar was rebuilt");
  });
}

void BM_UnchangedRefresh(benchmark::State& state) {
  withRunningDelegate(state, [&](DelegateWorld& world) {
    for (auto _ : state) world.delegate->refreshSurfaces(false);
  });
}
BENCHMARK(BM_UnchangedRefresh)->Unit(benchmark::kMicrosecond);

// The virtual clock steps 120 ms per tick, so one tick in 12.5 scans the window list.
void BM_PresenceTickOfTheShell(benchmark::State& state) {
  withRunningDelegate(state, [&](DelegateWorld& world) {
    for (auto _ : state) {
      state.PauseTiming();
      world.sim.dispatch.sleepFor(0.12);
      state.ResumeTiming();
      world.delegate->updatePresenceAndSpacing();
    }
  });
}
BENCHMARK(BM_PresenceTickOfTheShell)->Unit(benchmark::kMicrosecond);

}  // namespace
