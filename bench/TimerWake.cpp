// What one timed sleep and wake-up of a thread costs this machine's CPU, apart from any work: the
// floor under the idle figure of scripts/measure, since the 0.12 s presence timer wakes the main
// thread 8.3 times a second whatever else runs. On a virtual machine this cost moves with the host's
// load, and the idle figure moves with it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

void TimedWakeAtThePresenceInterval(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable never;
  std::unique_lock lock(mutex);
  for (auto _ : state) never.wait_for(lock, std::chrono::milliseconds(120));
}

}  // namespace

BENCHMARK(TimedWakeAtThePresenceInterval)->Iterations(40)->Unit(benchmark::kMicrosecond);
