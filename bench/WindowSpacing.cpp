// One pass of window spacing over 20 windows of five apps on three displays, each with a bottom bar,
// when every window is already clear of its bar: the pass the manager makes every 0.7 s while Keep
// Windows Above is on and nothing changes. On the simulated Mac with a virtual clock and no
// Accessibility latency.
//
// "own_us" is the program's own work per pass: the pass's time less the time the simulated Mac spent
// answering its Accessibility calls and less "ports_us", the time its window-list and workspace reads
// take when made directly. "ax_calls" counts the Accessibility calls of one pass.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "PerIteration.h"
#include "windows/WindowSpaceManager.h"
#include "windows/WindowsTestMac.h"

namespace velmora {
namespace {

using bench::Clock;
using bench::PassTimes;

struct TwentyWindows {
  TwentyWindows() : manager(mac.services()) {
    const auto displays = mac.sim.mac.screens().displays();
    std::vector<ReservedStrip> strips;
    std::vector<Rect> safeFrames;
    for (const auto& display : displays) {
      const Rect screen = mac.sim.mac.screens().topLeftFromBottomLeft(display.frame);
      const Rect safe(screen.origin.x, screen.origin.y, screen.size.width, screen.size.height - 80);
      const Rect footprint(screen.midX() - 400, safe.maxY() + 4, 800, 72);
      strips.push_back({*display.uuid, screen, safe, footprint});
      safeFrames.push_back(safe);
    }
    for (int app = 0; app < 5; ++app) {
      const int32_t pid = mac.launch("App" + std::to_string(app));
      for (int i = 0; i < 4; ++i) {
        const Rect& safe = safeFrames[(app + i) % safeFrames.size()];
        mac.addWindow(pid,
                      Rect(safe.origin.x + 20 + 60 * i + 13 * app, safe.origin.y + 40 + 30 * i, 500, 400));
      }
    }
    manager.setWindowSpaceEnabled(true);
    manager.setStrips(std::move(strips));
    mac.accessibility().setCallLogEnabled(false);
    // The first passes observe the windows; from the third on each is stable and left where it is.
    for (int i = 0; i < 3; ++i) pass();
  }

  void pass() {
    mac.sim.dispatch.advance(0.72);
    manager.tick();
  }

  // The pass's own reads of the window list and the workspace, made directly.
  void portReads() {
    platform::Services& services = mac.services();
    benchmark::DoNotOptimize(services.windowList.copyWindowInfo(
        platform::WindowListOption::onScreenOnly | platform::WindowListOption::excludeDesktopElements));
    benchmark::DoNotOptimize(services.workspace.runningApplications());
    benchmark::DoNotOptimize(services.windowServer.pressedMouseButtons());
  }

  testing::WindowsMac mac{testing::threeDisplays()};
  WindowSpaceManager manager;
};

void SpacingPassOverTwentyUnchangedWindows(benchmark::State& state) {
  TwentyWindows world;
  PassTimes times;
  for (auto _ : state) {
    world.mac.sim.dispatch.advance(0.72);
    world.mac.accessibility().clearCalls();
    const auto start = Clock::now();
    world.manager.tick();
    const auto end = Clock::now();
    world.portReads();
    times.add(start, end, world.mac.accessibility());
    if (!world.manager.records().empty()) state.SkipWithError("a window was moved");
  }
  times.report(state);
}
BENCHMARK(SpacingPassOverTwentyUnchangedWindows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
