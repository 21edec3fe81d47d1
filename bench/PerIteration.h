#pragma once

// The steady clock the benchmarks time their own spans with, and a span spread over the iterations of
// a run, in microseconds, as their counters report it.

#include <benchmark/benchmark.h>

#include <chrono>

namespace velmora::bench {

using Clock = std::chrono::steady_clock;

inline double microsecondsPerIteration(Clock::duration spent, const benchmark::State& state) {
  return std::chrono::duration<double, std::micro>(spent).count() / static_cast<double>(state.iterations());
}

}  // namespace velmora::bench
