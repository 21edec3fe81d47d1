// One badge scan of a 60-item Dock, as the shell runs it every 0.5 s: the wanted paths on the main
// thread, the scan on the reader's queue, the delivery on the main queue. On the simulated Mac with a
// virtual clock and no Accessibility latency.
//
// "own_us" is the program's own work per scan, which must stay well under a millisecond: the scan's time
// less "sim_us", the time the simulated Mac took to answer it, counted as the calls are made: its
// Accessibility's answers ("ax_us", from its own count) and the disk, workspace and other ports the
// reader reaches through timed wrappers. (Repeating the scan's port calls on their own afterwards does
// not split it: the reader keeps the canonical paths while the disk is unchanged, so the same calls
// made directly would resolve them all again.)

#include <benchmark/benchmark.h>

#include <chrono>

#include "PerIteration.h"
#include "SixtyItemScene.h"
#include "TimedPorts.h"
#include "live/DockBadgeReader.h"
#include "sim/SimDockTestSupport.h"

namespace velmora {
namespace {

using bench::Clock;
using bench::microsecondsPerIteration;
namespace st = sim::testing;
namespace ax = platform::ax;

// Finder, 52 pinned apps (10 running, every third badged), 2 running apps that are not pinned, the
// separator, a folder, a document, a web address and the Trash.
struct SixtyItemDock {
  SixtyItemDock() {
    world = std::make_unique<st::DockWorld>(bench::sceneWithPinnedAppsAndOthers(52));
    world->accessibility().setCallLogEnabled(false);

    const sim::SimDockLayout layout = world->dock().layout().value();
    for (const auto& item : layout.items) {
      if (item.subrole != ax::kApplicationDockItem) continue;
      entries.push_back(
          {"app-" + item.title, item.title, item.url, item.bundleIdentifier, DockEntryKind::app});
      if (entries.size() % 3 == 0) world->dock().setBadge(item.url->path(), sim::SimDockBadge::text("12"));
    }
    entries.push_back({"other-901", "Documents", Url::fileURL("/Users/tester/Documents", true), std::nullopt,
                       DockEntryKind::folder});
    items = layout.items.size();
  }

  std::unique_ptr<st::DockWorld> world;
  std::vector<DockEntry> entries;
  std::size_t items = 0;
};

void scanOnce(DockBadgeReader& reader, SixtyItemDock& dock, benchmark::State& state) {
  bool delivered = false;
  reader.refreshBadges(dock.entries, [&](DockBadgeSnapshot snapshot) {
    delivered = snapshot.status == velmora::DockBadgeStatus::current && snapshot.values.size() == 55;
    benchmark::DoNotOptimize(snapshot);
  });
  dock.world->dispatch.runUntilIdle();
  if (!delivered) state.SkipWithError("the scan did not read every badge");
}

// The steady state: every tile is cached, nothing is walked.
void BadgeScanOfSixtyItemDock(benchmark::State& state) {
  SixtyItemDock dock;
  if (dock.items != 60) state.SkipWithError("the Dock does not show 60 items");
  bench::TimedServices timed(dock.world->services());
  DockBadgeReader reader(timed.services);
  scanOnce(reader, dock, state);  // the first scan walks and fills the cache

  sim::SimAccessibility& accessibility = dock.world->accessibility();
  accessibility.clearCalls();
  const Clock::duration portsBefore = timed.spent.total();
  Clock::duration scans{};
  for (auto _ : state) {
    auto start = Clock::now();
    scanOnce(reader, dock, state);
    scans += Clock::now() - start;
  }
  const Clock::duration ax = accessibility.answeringTime();
  const Clock::duration simulated = timed.spent.total() - portsBefore + ax;
  state.counters["own_us"] = microsecondsPerIteration(scans - simulated, state);
  state.counters["sim_us"] = microsecondsPerIteration(simulated, state);
  state.counters["ax_us"] = microsecondsPerIteration(ax, state);
  state.counters["ax_calls"] =
      static_cast<double>(accessibility.callCount()) / static_cast<double>(state.iterations());
}
BENCHMARK(BadgeScanOfSixtyItemDock)->Unit(benchmark::kMicrosecond);

// A scan that has to walk the Dock's tree first (a new reader, or a Dock that restarted), all included.
void BadgeScanWithWalkOfSixtyItemDock(benchmark::State& state) {
  SixtyItemDock dock;
  for (auto _ : state) {
    DockBadgeReader reader(dock.world->services());
    scanOnce(reader, dock, state);
  }
}
BENCHMARK(BadgeScanWithWalkOfSixtyItemDock)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
