// One live-verified read of the Dock's preferences, as the main thread runs it at every refresh
// (every 1.5 s): synchronize and copy the domain, parse it, walk the running Dock's tree of 60 items,
// read every subrole and every app URL, reconcile. On the simulated Mac with the real-time clock and
// no Accessibility latency.
//
// What the simulated Mac spends answering is taken out, leaving "own_us", the program's own work,
// which must stay well under a millisecond: "ax_us" is the time its Accessibility took to answer,
// "preferences_us" the synchronize and copy of the domain, and "files_us" the file look-ups of the
// parse and the reconciliation (on the simulated disk they cost several system calls each), both
// done once more on their own after each read with the same input.

#include <benchmark/benchmark.h>

#include <chrono>

#include "live/DockPreferenceReader.h"
#include "model/AppOrderAlignment.h"
#include "model/DockPreferencesParser.h"
#include "model/DockReader.h"
#include "sim/RealDispatch.h"
#include "sim/SimDockTestSupport.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

// The simulated disk, with the time spent in it counted.
class TimedFiles final : public platform::Files {
 public:
  explicit TimedFiles(platform::Files& inner) : inner_(inner) {}

  template <typename Call>
  auto timed(Call call) -> decltype(call()) {
    auto start = Clock::now();
    auto result = call();
    spent += Clock::now() - start;
    return result;
  }
  platform::FileExistence fileExists(std::string_view path) override {
    return timed([&] { return inner_.fileExists(path); });
  }
  std::string resolvingSymlinksInPath(std::string_view path) override {
    return timed([&] { return inner_.resolvingSymlinksInPath(path); });
  }
  std::optional<Url> urlByResolvingBookmarkData(std::span<const uint8_t> data) override {
    return timed([&] { return inner_.urlByResolvingBookmarkData(data); });
  }
  std::optional<std::vector<uint8_t>> bookmarkData(const Url& url) override {
    return timed([&] { return inner_.bookmarkData(url); });
  }
  Url homeDirectoryForCurrentUser() override {
    return timed([&] { return inner_.homeDirectoryForCurrentUser(); });
  }

  Clock::duration spent{};

 private:
  platform::Files& inner_;
};

// 60 items in the Dock: Finder, 52 pinned apps, 2 running apps that are not pinned, the separator, a
// folder, a document, a web address and the Trash.
sim::Scene sixtyItemScene() {
  namespace st = sim::testing;
  sim::Scene scene = st::sceneWithPinnedApps(52, 10);
  scene.apps.push_back(st::sceneApp("local.test.extra1", "Extra One", true));
  scene.apps.push_back(st::sceneApp("local.test.extra2", "Extra Two", true));
  (*scene.dockPreferences)["persistent-others"] =
      PlistValue::Array{st::folderTile(901, "/Users/tester/Documents", "Documents"),
                        st::documentTile(902, "/Users/tester/Report.pdf", "Report"),
                        st::webTile(903, "https://example.com/", "Example")};
  scene.files.push_back("/Users/tester/Report.pdf");
  return scene;
}

double microsecondsPerIteration(Clock::duration total, const benchmark::State& state) {
  return std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(state.iterations());
}

void LiveVerifiedReadOfSixtyItems(benchmark::State& state) {
  sim::RealDispatch dispatch;
  sim::SimulatedMac mac(sixtyItemScene(), sim::DiskRoot::temporary(), dispatch);
  mac.accessibility().setCallLogEnabled(false);
  if (mac.dock().layout()->items.size() != 60) state.SkipWithError("the Dock does not show 60 items");
  const platform::Services& services = mac.services();

  TimedFiles files(services.files);
  Clock::duration read{};
  Clock::duration preferences{};
  mac.accessibility().clearCalls();
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(DockReader::readDockPreferences(services));
    auto readEnd = Clock::now();
    services.preferences.synchronize("com.apple.dock");
    auto domain = services.preferences.copyMultiple(std::nullopt, "com.apple.dock");
    preferences += Clock::now() - readEnd;
    read += readEnd - start;
    auto parsed = parseDockPreferences(domain, files, services.workspace);
    benchmark::DoNotOptimize(
        reconcileWithNativeDock(parsed, DockReader::lastNativeAppURLs().value(), files, services.workspace));
  }
  if (DockReader::lastReadStatus() != "current-native-verified")
    state.SkipWithError("the read was not verified");

  Clock::duration ax = mac.accessibility().answeringTime();
  state.counters["own_us"] = microsecondsPerIteration(read - ax - preferences - files.spent, state);
  state.counters["ax_us"] = microsecondsPerIteration(ax, state);
  state.counters["preferences_us"] = microsecondsPerIteration(preferences, state);
  state.counters["files_us"] = microsecondsPerIteration(files.spent, state);
  state.counters["ax_messages"] =
      static_cast<double>(mac.accessibility().callCount()) / static_cast<double>(state.iterations());
}
BENCHMARK(LiveVerifiedReadOfSixtyItems)->Unit(benchmark::kMicrosecond);

// The live app-order check alone: the Dock lookup, the walk and the reads after it.
void LiveAppOrderSnapshotOfSixtyItems(benchmark::State& state) {
  sim::RealDispatch dispatch;
  sim::SimulatedMac mac(sixtyItemScene(), sim::DiskRoot::temporary(), dispatch);
  mac.accessibility().setCallLogEnabled(false);
  const platform::Services& services = mac.services();

  Clock::duration total{};
  mac.accessibility().clearCalls();
  for (auto _ : state) {
    auto start = Clock::now();
    auto urls = DockPinActions::nativeAppOrderSnapshot(services);
    total += Clock::now() - start;
    if (!urls || urls->size() != 55) state.SkipWithError("the snapshot failed");
    benchmark::DoNotOptimize(urls);
  }
  Clock::duration ax = mac.accessibility().answeringTime();
  state.counters["own_us"] = microsecondsPerIteration(total - ax, state);
  state.counters["ax_us"] = microsecondsPerIteration(ax, state);
}
BENCHMARK(LiveAppOrderSnapshotOfSixtyItems)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
