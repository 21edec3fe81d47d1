// One message to the simulated Dock's Accessibility, as the program's Dock walks and reads send about
// nine hundred a second: a read of one attribute of a tile, the list's 60 children, and a messaging
// timeout set on a handle. On the simulated Mac with the real-time clock (as the running program has
// it) and no latency, the call log off unless the name says it is kept.
//
// This is the simulated Mac's own cost, which every tick benchmark counts apart from the program's.

#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "sim/RealDispatch.h"
#include "sim/SimDockTestSupport.h"

namespace velmora {
namespace {

namespace ax = platform::ax;
using platform::AXElement;

struct SixtyItemDock {
  explicit SixtyItemDock(bool keepCalls) {
    mac.accessibility().setCallLogEnabled(keepCalls);
    if (keepCalls) mac.accessibility().setCallHook([this](const sim::SimAXCall&) { ++hooked; });
    const sim::SimDockLayout layout = mac.dock().layout().value();
    items = layout.items.size();
    auto tree = mac.dock().tree();
    list = tree->element(layout.list);
    // The second pinned app's tile: an app tile with a URL, a title and a status label.
    tile = tree->element(layout.items.at(2).object);
  }

  sim::RealDispatch dispatch;
  sim::SimulatedMac mac{sim::testing::sixtyItemScene(), sim::DiskRoot::temporary(), dispatch};
  std::size_t items = 0;
  std::size_t hooked = 0;
  AXElement list;
  AXElement tile;
};

constexpr std::array<std::string_view, 7> kTileAttributes{
    ax::kSubrole, ax::kURL, ax::kRole, ax::kPosition, ax::kSize, ax::kTitle, ax::kStatusLabel};

// Arg 0: the attribute of kTileAttributes; arg 1: whether the call log and a hook keep the calls.
void TileAttributeRead(benchmark::State& state) {
  SixtyItemDock dock(state.range(1) != 0);
  const std::string_view attribute = kTileAttributes.at(static_cast<std::size_t>(state.range(0)));
  state.SetLabel(std::string(attribute));
  auto& accessibility = dock.mac.accessibility();
  for (auto _ : state) benchmark::DoNotOptimize(accessibility.copyAttributeValue(dock.tile, attribute));
  if (dock.items != 60) state.SkipWithError("the Dock does not show 60 items");
}
BENCHMARK(TileAttributeRead)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0}})->Args({0, 1});

void ChildrenOfTheSixtyItemList(benchmark::State& state) {
  SixtyItemDock dock(false);
  auto& accessibility = dock.mac.accessibility();
  for (auto _ : state) {
    auto children = accessibility.copyAttributeValue(dock.list, ax::kChildren);
    if (!children.value.elements() || children.value.elements()->size() != 60)
      state.SkipWithError("the list does not have 60 children");
    benchmark::DoNotOptimize(children);
  }
}
BENCHMARK(ChildrenOfTheSixtyItemList);

void SetMessagingTimeout(benchmark::State& state) {
  SixtyItemDock dock(false);
  auto& accessibility = dock.mac.accessibility();
  for (auto _ : state) benchmark::DoNotOptimize(accessibility.setMessagingTimeout(dock.tile, 0.25));
}
BENCHMARK(SetMessagingTimeout);

}  // namespace
}  // namespace velmora
