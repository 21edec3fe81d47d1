// The shell's two frequent ticks with nothing changing, on the real delegate with two bars on the
// simulated Mac: the 1.5 s refresh (a preference read, one composition and the signature; it must not
// rebuild) and the 0.12 s presence tick (the window-list scan every 1.5 s, every bar's visibility).
// A run that rebuilds a bar fails. With a sixty-item Dock the refresh reports "own_us", the program's
// own work, apart from "sim_us", the time the simulated Mac's preferences, disk, workspace, screens
// and Accessibility took to answer.

#include <benchmark/benchmark.h>

#include <chrono>

#include "TimedPorts.h"
#include "app/VelmoraDelegateTestSupport.h"
#include "sim/SimDockTestSupport.h"

namespace {

using velmora::testing::DelegateWorld;
using velmora::testing::surfacePointers;

// Launches the delegate, lets the start-up settle, then hands the running world to `measure`.
template <typename Measure>
void runSettled(benchmark::State& state, DelegateWorld& world, Measure measure) {
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(2.0);
    const auto before = surfacePointers(*world.delegate);
    const int rebuilds = world.rebuilds;
    measure(world);
    if (world.rebuilds != rebuilds || surfacePointers(*world.delegate) != before)
      state.SkipWithError("a bar was rebuilt");
  });
}

template <typename Measure>
void withRunningDelegate(benchmark::State& state, Measure measure) {
  DelegateWorld world(velmora::testing::twoDisplayScene());
  runSettled(state, world, measure);
}

void BM_UnchangedRefresh(benchmark::State& state) {
  withRunningDelegate(state, [&](DelegateWorld& world) {
    for (auto _ : state) world.delegate->refreshSurfaces(false);
  });
}
BENCHMARK(BM_UnchangedRefresh)->Unit(benchmark::kMicrosecond);

void BM_UnchangedRefreshOfSixtyItems(benchmark::State& state) {
  using velmora::bench::Clock;
  velmora::sim::Scene scene = velmora::sim::testing::sixtyItemScene();
  scene.displays = velmora::testing::twoDisplayScene().displays;
  DelegateWorld world(std::move(scene));
  velmora::bench::TimedServices timed(world.sim.services());
  world.delegateServices = &timed.services;
  Clock::duration total{};
  Clock::duration simulated{};
  runSettled(state, world, [&](DelegateWorld& running) {
    auto& accessibility = running.sim.mac.accessibility();
    accessibility.setCallLogEnabled(false);
    const Clock::duration simBefore = timed.spent.total() + accessibility.answeringTime();
    for (auto _ : state) {
      const auto start = Clock::now();
      running.delegate->refreshSurfaces(false);
      total += Clock::now() - start;
    }
    simulated = timed.spent.total() + accessibility.answeringTime() - simBefore;
  });
  auto perIteration = [&](Clock::duration spent) {
    return std::chrono::duration<double, std::micro>(spent).count() / static_cast<double>(state.iterations());
  };
  state.counters["own_us"] = perIteration(total - simulated);
  state.counters["sim_us"] = perIteration(simulated);
}
BENCHMARK(BM_UnchangedRefreshOfSixtyItems)->Unit(benchmark::kMicrosecond);

// The virtual clock steps 120 ms per tick, so one tick in 12.5 scans the window list.
void BM_PresenceTickOfTheShell(benchmark::State& state) {
  withRunningDelegate(state, [&](DelegateWorld& world) {
    for (auto _ : state) {
      state.PauseTiming();
      world.sim.dispatch.sleepFor(0.12);
      state.ResumeTiming();
      world.delegate->presence().update();
    }
  });
}
BENCHMARK(BM_PresenceTickOfTheShell)->Unit(benchmark::kMicrosecond);

}  // namespace
