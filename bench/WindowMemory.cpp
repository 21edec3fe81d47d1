// One pass of window-position memory over 100 remembered apps (two windows each, on two displays)
// when nothing moved: the pass the placement tick schedules every 1.5 s while memory is on. On the
// simulated Mac with a virtual clock and no Accessibility latency.
//
// "own_us" is the program's own work per pass: the tick's and the pass's time less the time the
// simulated Mac spent answering its Accessibility calls and less "ports_us", the time the tick's
// workspace and screen reads take when made directly. "ax_calls" counts the Accessibility calls of
// one pass.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "PerIteration.h"
#include "windows/AppWindowMemory.h"
#include "windows/WindowsTestMac.h"

namespace velmora {
namespace {

using bench::Clock;
using bench::PassTimes;

struct HundredApps {
  HundredApps() : memory(mac.services(), mac.services().userDefaults) {
    for (int app = 0; app < 100; ++app) {
      const int32_t pid = mac.launch("App" + std::to_string(app));
      mac.addWindow(pid, Rect(40 + 7 * app, 60 + 3 * app, 500, 400),
                    {.title = "Main " + std::to_string(app)});
      mac.addWindow(pid, Rect(1500 + 5 * app, 80 + 4 * app, 400, 300),
                    {.title = "Tools " + std::to_string(app)});
    }
    memory.setWindowMemoryEnabled(true);
    mac.accessibility().setCallLogEnabled(false);
    // The first pass remembers every app; the next ones find nothing changed.
    for (int i = 0; i < 3; ++i) pass();
  }

  std::vector<PlacementDisplay> displays() {
    return AppWindowMemory::placementDisplays(mac.services().screens, [&](const platform::Screen& screen) {
      return *mac.services().screens.displayUUIDString(*screen.screenNumber);
    });
  }
  void pass() {
    mac.sim.dispatch.advance(AppWindowMemory::kIdleInterval);
    memory.refreshPlacements(
        [&] { return AppWindowMemory::runningAppTargets(mac.services().workspace, std::nullopt); },
        [&] { return displays(); }, false);
    mac.sim.dispatch.runUntilIdle();
  }
  // The tick's own reads of the workspace and the screens, made directly.
  void portReads() {
    benchmark::DoNotOptimize(mac.services().workspace.runningApplications());
    benchmark::DoNotOptimize(mac.services().screens.screens());
  }

  testing::WindowsMac mac{{testing::threeDisplays()[0], testing::threeDisplays()[1]}};
  AppWindowMemory memory;
};

void MemoryPassOverHundredUnchangedApps(benchmark::State& state) {
  HundredApps world;
  if (world.memory.savedAppCount() != 100) state.SkipWithError("the apps were not remembered");
  const auto stored = world.mac.services().userDefaults.dataForKey(RememberedAppWindowsFormat::kKey);
  PassTimes times;
  for (auto _ : state) {
    world.mac.accessibility().clearCalls();
    world.mac.sim.dispatch.advance(AppWindowMemory::kIdleInterval);
    const auto start = Clock::now();
    world.memory.refreshPlacements(
        [&] { return AppWindowMemory::runningAppTargets(world.mac.services().workspace, std::nullopt); },
        [&] { return world.displays(); }, false);
    world.mac.sim.dispatch.runUntilIdle();
    const auto end = Clock::now();
    world.portReads();
    times.add(start, end, world.mac.accessibility());
  }
  if (world.mac.services().userDefaults.dataForKey(RememberedAppWindowsFormat::kKey) != stored)
    state.SkipWithError("the history was written again");
  times.report(state);
}
BENCHMARK(MemoryPassOverHundredUnchangedApps)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
