// A folder stack of 2,000 items on the simulated Mac. The listing (what runs on
// "Velmora.StackContents": the folder read, the resource values of every item and the sort) is
// measured apart from the work on the main thread: the pure layout, and a whole reload, which is the
// listing plus building the panel's content (2,000 buttons with their icons) and showing it. The
// main thread's share of a reload is the reload less the listing.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "kit/Application.h"
#include "kit/View.h"
#include "sim/SimTestSupport.h"
#include "ui/DockStackController.h"
#include "ui/StackLayout.h"

namespace velmora {
namespace {

constexpr int kItems = 2000;

struct StackWorld {
  StackWorld() {
    folder = sim.mac.homeFolder() + "/Big";
    auto host = *sim.root().hostPath(folder);
    std::filesystem::create_directories(host);
    for (int i = 0; i < kItems; ++i) {
      std::string name = "Item " + std::to_string(kItems - i) + (i % 3 ? ".txt" : ".pdf");
      std::ofstream(host / name) << i;
      sim.mac.files().setResourceValues(folder + "/" + name,
                                        {double(i), double(i * 7 % 13), double(i % 97), {}});
    }
  }
  sim::testing::SimTestMac sim;
  std::string folder;
};

void BM_StackListing2000(benchmark::State& state) {
  StackWorld world;
  const Url url = Url::fileURL(world.folder, true);
  const auto sort = static_cast<DockStackSort>(state.range(0));
  for (auto _ : state) {
    StackListingResult result =
        listStackFolder(world.sim.mac.files(), url, {DockStackStyle::grid, sort, false});
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_StackListing2000)->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_StackLayout2000(benchmark::State& state) {
  const Rect area(12, 12, 1416, 851);
  for (auto _ : state) {
    StackLayout layout =
        layoutStack(kItems, DockStackStyle::grid, DockEdge::bottom, Rect(700, 4, 48, 48), area);
    benchmark::DoNotOptimize(layout);
  }
}
BENCHMARK(BM_StackLayout2000)->Unit(benchmark::kMicrosecond);

void BM_StackReload2000(benchmark::State& state) {
  StackWorld world;
  kit::Application application(world.sim.services());
  DockStackController stacks(application, [] { return std::optional<PlistValue::Dictionary>(); });
  auto bar = std::make_shared<kit::Window>(application, Rect(400, 4, 640, 64), 0);
  bar->setContentView(std::make_shared<kit::View>(Rect(0, 0, 640, 64)));
  auto tile = std::make_shared<kit::View>(Rect(300, 8, 48, 48));
  bar->contentView()->addSubview(tile);
  bar->orderFront();
  DockEntry entry{"other-1", "Big", Url::fileURL(world.folder, true), std::nullopt, DockEntryKind::folder};
  stacks.showStack(entry, *tile, DockEdge::bottom);
  world.sim.dispatch.runUntilIdle();
  const bool mainThreadOnly = state.range(0) == 1;
  for (auto _ : state) {
    stacks.reloadStack();
    if (mainThreadOnly) {
      // The listing is the one block due (on "Velmora.StackContents"); what follows is the main
      // thread's: applying the listing and building the panel's content.
      state.PauseTiming();
      world.sim.dispatch.runOne();
      state.ResumeTiming();
    }
    world.sim.dispatch.runUntilIdle();
  }
  if (!stacks.panel() || !stacks.panel()->isVisible()) state.SkipWithError("the stack did not show");
}
// Arg 0: the whole reload; arg 1: its main-thread part only.
BENCHMARK(BM_StackReload2000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
