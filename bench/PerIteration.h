#pragma once

// The steady clock the benchmarks time their own spans with, a span spread over the iterations of a
// run, in microseconds, as their counters report it, and the parts of a tick's pass over the
// simulated Mac.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>

namespace velmora::bench {

using Clock = std::chrono::steady_clock;

inline double microsecondsPerIteration(Clock::duration spent, const benchmark::State& state) {
  return std::chrono::duration<double, std::micro>(spent).count() / static_cast<double>(state.iterations());
}

// One pass of a tick per iteration, taken apart: its span, the span of the port reads it makes,
// repeated right after it to be taken off, and the Accessibility answers it waited for; reported as
// "own_us", "ports_us", "ax_us" and "ax_calls".
struct PassTimes {
  Clock::duration passes{};
  Clock::duration ports{};
  std::chrono::nanoseconds answering{};
  std::size_t calls = 0;

  // After a pass from `start` to `end` whose port reads were just repeated, with `accessibility`'s
  // calls cleared before the pass.
  template <typename Accessibility>
  void add(Clock::time_point start, Clock::time_point end, const Accessibility& accessibility) {
    ports += Clock::now() - end;
    passes += end - start;
    answering += accessibility.answeringTime();
    calls += accessibility.callCount();
  }

  void report(benchmark::State& state) const {
    state.counters["own_us"] = microsecondsPerIteration(passes - ports - answering, state);
    state.counters["ports_us"] = microsecondsPerIteration(ports, state);
    state.counters["ax_us"] = microsecondsPerIteration(answering, state);
    state.counters["ax_calls"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
  }
};

}  // namespace velmora::bench
