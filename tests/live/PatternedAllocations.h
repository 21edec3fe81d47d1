#pragma once

namespace velmora::test {

// While one lives, every allocation of the test program starts out filled with a pattern, so that a
// byte some code never writes shows as a difference rather than as the zero fresh memory often holds.
class PatternedAllocations {
 public:
  PatternedAllocations();
  ~PatternedAllocations();
  PatternedAllocations(const PatternedAllocations&) = delete;
  PatternedAllocations& operator=(const PatternedAllocations&) = delete;
};

}  // namespace velmora::test
