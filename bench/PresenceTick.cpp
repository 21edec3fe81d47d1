// One presence tick over three bars when nothing changed, as the shell runs it every 0.12 s: the
// visibility tick of every surface (and every 2 s the Trash's refresh, which lists it again only when
// the disk has had an event since). On the simulated Mac with a virtual clock, before macOS 26 and
// with the tint panel. With the clock stepping 120 ms per tick the average holds one Trash refresh
// per surface every 17 ticks; stepping 1 ms, almost none: that is the tick itself.
//
// Such a tick must not redraw anything: a tick that leaves any window needing display fails the
// run. "allocs_per_tick" counts the heap allocations of the ticks themselves.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "kit/Application.h"
#include "kit/Window.h"
#include "sim/SimTestSupport.h"
#include "ui/VelmoraSurface.h"

// The allocation counter replaces the global operator new. GCC takes the free() of the replaced
// operator delete, once inlined into callers, for a mismatch with new; it is not one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

std::atomic<bool> countAllocations{false};
std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  if (countAllocations.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace velmora {
namespace {

constexpr double kTick = 0.12;

DockEntry app(const std::string& name, const std::string& path, const std::string& bundleID) {
  return DockEntry{"app-" + name, name, Url::fileURL(path, true), bundleID, DockEntryKind::app};
}

// Finder, eight apps, the others separator, a folder and the Trash.
std::vector<DockEntry> entries() {
  return {app("Finder", "/System/Library/CoreServices/Finder.app", "com.apple.finder"),
          app("Safari", "/Applications/Safari.app", "com.apple.Safari"),
          app("Mail", "/System/Applications/Mail.app", "com.apple.mail"),
          app("Calendar", "/System/Applications/Calendar.app", "com.apple.iCal"),
          app("Notes", "/System/Applications/Notes.app", "com.apple.Notes"),
          app("Music", "/System/Applications/Music.app", "com.apple.Music"),
          app("Photos", "/System/Applications/Photos.app", "com.apple.Photos"),
          app("Messages", "/System/Applications/Messages.app", "com.apple.MobileSMS"),
          app("Terminal", "/System/Applications/Utilities/Terminal.app", "com.apple.Terminal"),
          DockEntry{"section-others", "", std::nullopt, std::nullopt, DockEntryKind::separator},
          DockEntry{"other-1", "Downloads", Url::fileURL("/Users/user/Downloads", true), std::nullopt,
                    DockEntryKind::folder},
          DockEntry{"trash", "Trash", Url::fileURL("/Users/user/.Trash", true), std::nullopt,
                    DockEntryKind::trash}};
}

struct ThreeBars {
  explicit ThreeBars(int osMajorVersion) : sim(scene(osMajorVersion)), application(sim.services()) {
    const auto screens = sim.services().screens.screens();
    DockPreferences preferences;
    preferences.iconSize = 48;
    const std::pair<std::size_t, DockEdge> placements[] = {
        {0, DockEdge::left}, {1, DockEdge::bottom}, {1, DockEdge::left}};
    for (const auto& [display, edge] : placements) {
      const SurfaceConfiguration configuration{.entries = entries(),
                                               .preferences = preferences,
                                               .edge = edge,
                                               .runningBundleIDs = {"com.apple.mail"},
                                               .frontmostBundleID = "com.apple.mail"};
      surfaces.push_back(std::make_unique<VelmoraSurface>(application, screens.at(display), configuration));
    }
    std::vector<uint8_t> bytes{'x'};
    sim.root().writeFileAtomically("/Users/user/.Trash/Old.txt", bytes);
    tick();
    for (kit::Window* window : application.windows()) window->displayIfNeeded();
  }

  static sim::Scene scene(int osMajorVersion) {
    sim::Scene scene = sim::defaultScene();
    scene.osVersion = {osMajorVersion, 0, 0};
    return scene;
  }

  void tick() {
    for (const auto& surface : surfaces) surface->updateVisibility(false, false);
  }

  bool anythingToDraw() const {
    for (kit::Window* window : application.windows()) {
      if (window->isVisible() && window->needsDisplay()) return true;
    }
    return false;
  }

  sim::testing::SimTestMac sim;
  kit::Application application;
  std::vector<std::unique_ptr<VelmoraSurface>> surfaces;
};

void BM_PresenceTickNothingChanged(benchmark::State& state) {
  ThreeBars bars(static_cast<int>(state.range(0)));
  const double step = static_cast<double>(state.range(1)) / 1000;
  long ticks = 0;
  allocations = 0;
  for (auto _ : state) {
    bars.sim.dispatch.advance(step);
    countAllocations = true;
    bars.tick();
    countAllocations = false;
    ++ticks;
    if (bars.anythingToDraw()) {
      state.SkipWithError("a tick that changed nothing left a window to redraw");
      break;
    }
  }
  state.counters["allocs_per_tick"] =
      benchmark::Counter(ticks ? static_cast<double>(allocations.load()) / static_cast<double>(ticks) : 0);
}

BENCHMARK(BM_PresenceTickNothingChanged)
    ->ArgNames({"macOS", "clock_ms"})
    ->ArgsProduct({{15, 26}, {static_cast<long>(kTick * 1000), 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
