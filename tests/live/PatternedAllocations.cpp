#include "live/PatternedAllocations.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<int> patterning{0};

}  // namespace

// The program's own allocation functions, kept in this file alone so that no caller sees them paired
// with malloc and free. The array and non-throwing forms call these.
void* operator new(std::size_t size) {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  if (patterning.load(std::memory_order_relaxed) > 0) std::memset(memory, 0xa5, size);
  return memory;
}

void operator delete(void* memory) noexcept {
  std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace velmora::test {

PatternedAllocations::PatternedAllocations() {
  ++patterning;
}

PatternedAllocations::~PatternedAllocations() {
  --patterning;
}

}  // namespace velmora::test
