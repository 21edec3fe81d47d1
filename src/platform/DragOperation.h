#pragma once

#include <cstdint>

namespace velmora::platform {

// NSDragOperation: the bit set a drag source allows and a destination answers with.
enum class DragOperation : uint64_t {
  none = 0,
  copy = 1,
  link = 2,
  generic = 4,  // "some operation": a source or destination that does not say which
  privateOperation = 8,
  move = 16,
  deleteOperation = 32,
  every = UINT64_MAX,
};

constexpr DragOperation operator|(DragOperation a, DragOperation b) {
  return static_cast<DragOperation>(static_cast<uint64_t>(a) | static_cast<uint64_t>(b));
}

// True when every bit of `operation` is in `mask` (and `operation` is not none).
constexpr bool contains(DragOperation mask, DragOperation operation) {
  const auto bits = static_cast<uint64_t>(operation);
  return bits != 0 && (static_cast<uint64_t>(mask) & bits) == bits;
}

}  // namespace velmora::platform
