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

#include "PerIteration.h"
#include "TimedPorts.h"
#include "live/DockPinActions.h"
#include "live/DockPreferenceReader.h"
#include "model/AppOrderAlignment.h"
#include "model/DockPreferencesParser.h"
#include "model/DockReader.h"
#include "sim/RealDispatch.h"
#include "sim/SimDockTestSupport.h"

namespace velmora {
namespace {

using bench::Clock;
using bench::microsecondsPerIteration;
using sim::testing::sixtyItemScene;

void LiveVerifiedReadOfSixtyItems(benchmark::State& state) {
  sim::RealDispatch dispatch;
  sim::SimulatedMac mac(sixtyItemScene(), sim::DiskRoot::temporary(), dispatch);
  mac.accessibility().setCallLogEnabled(false);
  if (mac.dock().layout()->items.size() != 60) state.SkipWithError("the Dock does not show 60 items");
  const platform::Services& services = mac.services();

  bench::SpentTime filesSpent;
  bench::TimedFiles files(services.files, filesSpent);
  Clock::duration read{};
  Clock::duration preferences{};
  DockReader::DockReadState reads;
  mac.accessibility().clearCalls();
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(DockReader::readDockPreferences(services, reads));
    auto readEnd = Clock::now();
    services.preferences.synchronize("com.apple.dock");
    auto domain = services.preferences.copyMultiple(std::nullopt, "com.apple.dock");
    preferences += Clock::now() - readEnd;
    read += readEnd - start;
    auto parsed = parseDockPreferences(domain, files, services.workspace);
    benchmark::DoNotOptimize(
        reconcileWithNativeDock(parsed, reads.lastNativeAppURLs().value(), files, services.workspace));
  }
  if (reads.lastReadStatus() != DockReader::DockReadStatus::currentNativeVerified)
    state.SkipWithError("the read was not verified");

  Clock::duration ax = mac.accessibility().answeringTime();
  state.counters["own_us"] = microsecondsPerIteration(read - ax - preferences - filesSpent.total(), state);
  state.counters["ax_us"] = microsecondsPerIteration(ax, state);
  state.counters["preferences_us"] = microsecondsPerIteration(preferences, state);
  state.counters["files_us"] = microsecondsPerIteration(filesSpent.total(), state);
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
