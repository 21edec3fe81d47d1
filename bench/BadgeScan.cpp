// One badge scan of a 60-item Dock, as the shell runs it every 0.5 s: the wanted paths on the main
// thread, the scan on the reader's queue, the delivery on the main queue. On the simulated Mac with a
// virtual clock and no Accessibility latency.
//
// "own_us" is the program's own work per scan: the scan's time less "ports_us", the time the same port
// calls take when made directly (trust, running apps, the canonical paths, and the two reads per app of
// a scan from the cache). It must stay well under a millisecond.

#include <benchmark/benchmark.h>

#include <chrono>

#include "PerIteration.h"
#include "SixtyItemScene.h"
#include "live/DockBadgeReader.h"
#include "model/CanonicalPath.h"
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

  // The port calls of one scan from the cache, made directly.
  void portCallsOfOneScan(const std::vector<platform::AXElement>& tiles) {
    platform::Services& services = world->services();
    benchmark::DoNotOptimize(services.accessibility.isProcessTrusted());
    benchmark::DoNotOptimize(services.workspace.runningApplications());
    for (const auto& entry : entries) benchmark::DoNotOptimize(canonicalPath(*entry.url, services.files));
    auto application = services.accessibility.createApplication(world->dock().processIdentifier().value());
    services.accessibility.setMessagingTimeout(application, kBadgeScanMessagingTimeout);
    for (const auto& tile : tiles) {
      auto url = services.accessibility.copyAttributeValue(tile, ax::kURL);
      benchmark::DoNotOptimize(canonicalPath(*url.value.url(), services.files));
      benchmark::DoNotOptimize(services.accessibility.copyAttributeValue(tile, ax::kStatusLabel));
    }
  }

  std::unique_ptr<st::DockWorld> world;
  std::vector<DockEntry> entries;
  std::size_t items = 0;
};

void scanOnce(DockBadgeReader& reader, SixtyItemDock& dock, benchmark::State& state) {
  bool delivered = false;
  reader.refreshBadges(dock.entries, [&](DockBadgeSnapshot snapshot) {
    delivered = snapshot.status == "current" && snapshot.values.size() == 55;
    benchmark::DoNotOptimize(snapshot);
  });
  dock.world->dispatch.runUntilIdle();
  if (!delivered) state.SkipWithError("the scan did not read every badge");
}

// The steady state: every tile is cached, nothing is walked.
void BadgeScanOfSixtyItemDock(benchmark::State& state) {
  SixtyItemDock dock;
  if (dock.items != 60) state.SkipWithError("the Dock does not show 60 items");
  DockBadgeReader reader(dock.world->services());
  scanOnce(reader, dock, state);  // the first scan walks and fills the cache

  std::vector<platform::AXElement> tiles;
  auto application =
      dock.world->accessibility().createApplication(dock.world->dock().processIdentifier().value());
  CanonicalPathMemo paths;
  const DockTileMap walked =
      collectApplicationDockTiles(application, 1e12, dock.world->services(), paths).value();
  for (const auto& [path, tile] : walked) tiles.push_back(tile);

  Clock::duration scans{};
  Clock::duration ports{};
  for (auto _ : state) {
    auto start = Clock::now();
    scanOnce(reader, dock, state);
    auto middle = Clock::now();
    dock.portCallsOfOneScan(tiles);
    ports += Clock::now() - middle;
    scans += middle - start;
  }
  state.counters["own_us"] = microsecondsPerIteration(scans - ports, state);
  state.counters["ports_us"] = microsecondsPerIteration(ports, state);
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
