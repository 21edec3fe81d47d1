// The running application on the real clock with nothing changing, as scripts/measure runs it: 20 s
// after 5 s to settle, on the scene of VELMORA_SCENE (the default scene without it). It reports the
// share of one core that the whole process took ("cpu_pct", from the scheduler, every thread), the
// share the simulated Mac took answering the program's calls ("simulated_pct": its Accessibility,
// files, preferences, workspace, screens, window list, screen capture, bundle and user defaults), and
// the rest ("own_pct"): the program's own work, with its run loops and the wake-ups of its timers.
// On a shared virtual machine every figure moves with the host's load.
#include <benchmark/benchmark.h>

#include <ctime>
#include <sstream>
#include <variant>

#include "TimedPorts.h"
#include "app/NormalRun.h"
#include "sim/RealDispatch.h"
#include "sim/SimEnvironment.h"
#include "sim/SimulatedMac.h"

namespace velmora {
namespace {

using bench::Clock;

constexpr double kSettleSeconds = 5;
constexpr double kMeasuredSeconds = 20;

Clock::duration processCpuTime() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void IdleRunOverTwentySeconds(benchmark::State& state) {
  Clock::duration cpu{};
  Clock::duration simulated{};
  for (auto _ : state) {
    sim::RealDispatch dispatch;
    auto mac = sim::simulatedMacFromEnvironment(dispatch);
    if (auto* error = std::get_if<Error>(&mac)) {
      state.SkipWithError(error->description.c_str());
      return;
    }
    sim::SimulatedMac& simulatedMac = *std::get<0>(mac);
    sim::SimAccessibility& accessibility = simulatedMac.accessibility();
    accessibility.setCallLogEnabled(false);
    bench::TimedServices timed(simulatedMac.services());

    Clock::duration cpuAtStart{};
    Clock::duration simulatedAtStart{};
    auto simulatedSoFar = [&] { return timed.spent.total() + accessibility.answeringTime(); };
    dispatch.mainQueue().asyncAfter(kSettleSeconds, [&] {
      cpuAtStart = processCpuTime();
      simulatedAtStart = simulatedSoFar();
    });
    dispatch.mainQueue().asyncAfter(kSettleSeconds + kMeasuredSeconds, [&] {
      cpu = processCpuTime() - cpuAtStart;
      simulated = simulatedSoFar() - simulatedAtStart;
      simulatedMac.services().application.terminate();
    });
    std::ostringstream errors;
    runVelmora(timed.services, {"velmora"}, {}, errors);
    dispatch.shutDown();
    if (!errors.str().empty()) state.SkipWithError(errors.str().c_str());
  }
  auto percent = [](Clock::duration spent) {
    return 100 * std::chrono::duration<double>(spent).count() / kMeasuredSeconds;
  };
  state.counters["cpu_pct"] = percent(cpu);
  state.counters["simulated_pct"] = percent(simulated);
  state.counters["own_pct"] = percent(cpu - simulated);
  state.counters["cpu_ms"] = std::chrono::duration<double, std::milli>(cpu).count();
}

}  // namespace
}  // namespace velmora

BENCHMARK(velmora::IdleRunOverTwentySeconds)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
