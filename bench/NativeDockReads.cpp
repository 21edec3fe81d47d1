// One live-item read and one minimized-window read of a 60-item Dock, as the shell's 1.0 s
// native-state tick runs them: the Dock lookup on the main thread, the walk and the reads on the
// provider's queue, the delivery on the main queue. On the simulated Mac with a virtual clock and no
// Accessibility latency; the Dock is unchanged between reads, so every token is handed on.
//
// "own_us" is the program's own work per read: the read's time less "ports_us", the time the same
// port calls take when made directly. It must stay well under a millisecond.

#include <benchmark/benchmark.h>

#include <chrono>

#include "PerIteration.h"
#include "SixtyItemScene.h"
#include "live/NativeDockItemProvider.h"
#include "live/NativeDockWindowProvider.h"
#include "sim/SimDockTestSupport.h"

namespace velmora {
namespace {

using bench::Clock;
using bench::microsecondsPerIteration;
using platform::AXElement;
namespace st = sim::testing;
namespace ax = platform::ax;

// Finder, 49 pinned apps (10 running), 2 running apps that are not pinned, the separator, a folder,
// a document, a web address, 3 minimized windows and the Trash.
struct SixtyItemDock {
  SixtyItemDock() {
    world = std::make_unique<st::DockWorld>(bench::sceneWithPinnedAppsAndOthers(49));
    world->accessibility().setCallLogEnabled(false);
    for (const char* title : {"Report", "Notes", "Budget"}) {
      world->dock().addMinimizedWindow(
          {title, Url::fileURL(std::string("/Users/tester/") + title + ".txt"), Rect(0, 0, 800, 600), 0, {}});
    }
    const sim::SimDockLayout layout = world->dock().layout().value();
    items = layout.items.size();
    auto tree = world->dock().tree();
    for (const auto& item : layout.items) elements.push_back(tree->element(item.object));
    list = tree->element(layout.list);
  }

  platform::Services& services() { return world->services(); }
  platform::Accessibility& accessibility() { return world->services().accessibility; }

  // What every read does before its own reads: trust, the Dock lookup, the application element.
  AXElement portCallsToReachTheDock(double timeout) {
    benchmark::DoNotOptimize(accessibility().isProcessTrusted());
    benchmark::DoNotOptimize(services().workspace.runningApplications());
    auto application = accessibility().createApplication(world->dock().processIdentifier().value());
    accessibility().setMessagingTimeout(application, timeout);
    benchmark::DoNotOptimize(services().dispatch.now());
    return application;
  }

  void portCallsOfOneItemRead() {
    auto application = portCallsToReachTheDock(kNativeItemMessagingTimeout);
    benchmark::DoNotOptimize(accessibility().copyAttributeValue(application, ax::kRole));
    benchmark::DoNotOptimize(accessibility().copyAttributeValue(application, ax::kChildren));
    accessibility().setMessagingTimeout(list, kNativeItemMessagingTimeout);
    benchmark::DoNotOptimize(accessibility().copyAttributeValue(list, ax::kRole));
    benchmark::DoNotOptimize(accessibility().copyAttributeValue(list, ax::kChildren));
    for (const auto& element : elements) {
      accessibility().setMessagingTimeout(element, kNativeItemMessagingTimeout);
      benchmark::DoNotOptimize(accessibility().copyAttributeValue(element, ax::kRole));
    }
    for (const auto& element : elements) {
      for (auto attribute :
           {ax::kSubrole, ax::kPosition, ax::kSize, ax::kURL, ax::kTitle, ax::kRole, ax::kSubrole})
        benchmark::DoNotOptimize(accessibility().copyAttributeValue(element, attribute));
    }
    benchmark::DoNotOptimize(accessibility().isProcessTrusted());
  }

  void portCallsOfOneWindowRead() {
    auto application = portCallsToReachTheDock(kNativeWindowMessagingTimeout);
    benchmark::DoNotOptimize(accessibility().copyAttributeValue(application, ax::kSubrole));
    benchmark::DoNotOptimize(accessibility().copyAttributeValue(application, ax::kChildren));
    accessibility().setMessagingTimeout(list, kNativeWindowMessagingTimeout);
    benchmark::DoNotOptimize(accessibility().copyAttributeValue(list, ax::kSubrole));
    benchmark::DoNotOptimize(accessibility().copyAttributeValue(list, ax::kChildren));
    for (const auto& element : elements) {
      accessibility().setMessagingTimeout(element, kNativeWindowMessagingTimeout);
      benchmark::DoNotOptimize(accessibility().copyAttributeValue(element, ax::kSubrole));
    }
    for (std::size_t i = elements.size() - 4; i + 1 < elements.size(); ++i) {
      for (auto attribute : {ax::kTitle, ax::kURL, ax::kPosition, ax::kSize})
        benchmark::DoNotOptimize(accessibility().copyAttributeValue(elements[i], attribute));
    }
    benchmark::DoNotOptimize(accessibility().isProcessTrusted());
  }

  std::unique_ptr<st::DockWorld> world;
  std::vector<AXElement> elements;
  AXElement list;
  std::size_t items = 0;
};

template <typename ReadOnce, typename PortCalls>
void measure(benchmark::State& state, SixtyItemDock& dock, ReadOnce readOnce, PortCalls portCalls) {
  if (dock.items != 60) state.SkipWithError("the Dock does not show 60 items");
  readOnce();  // the first read mints the tokens
  Clock::duration reads{};
  Clock::duration ports{};
  for (auto _ : state) {
    auto start = Clock::now();
    readOnce();
    auto middle = Clock::now();
    portCalls();
    ports += Clock::now() - middle;
    reads += middle - start;
  }
  state.counters["own_us"] = microsecondsPerIteration(reads - ports, state);
  state.counters["ports_us"] = microsecondsPerIteration(ports, state);
}

void LiveItemReadOfSixtyItemDock(benchmark::State& state) {
  SixtyItemDock dock;
  NativeDockItemProvider provider(dock.services());
  measure(
      state, dock,
      [&] {
        bool changed = true;
        provider.refreshNativeItems([&](bool c) { changed = c; });
        dock.world->dispatch.runUntilIdle();
        if (provider.items().size() != 60) state.SkipWithError("the read did not give 60 items");
        benchmark::DoNotOptimize(changed);
      },
      [&] { dock.portCallsOfOneItemRead(); });
}
BENCHMARK(LiveItemReadOfSixtyItemDock)->Unit(benchmark::kMicrosecond);

void MinimizedWindowReadOfSixtyItemDock(benchmark::State& state) {
  SixtyItemDock dock;
  NativeDockWindowProvider provider(dock.services());
  measure(
      state, dock,
      [&] {
        bool changed = true;
        provider.refreshNativeWindows([&](bool c) { changed = c; });
        dock.world->dispatch.runUntilIdle();
        if (provider.windows().size() != 3) state.SkipWithError("the read did not give 3 windows");
        benchmark::DoNotOptimize(changed);
      },
      [&] { dock.portCallsOfOneWindowRead(); });
}
BENCHMARK(MinimizedWindowReadOfSixtyItemDock)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
