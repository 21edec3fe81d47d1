#pragma once

#include <map>
#include <string>

#include "live/DockBadgeValue.h"

namespace velmora {

// One read of the badges the bar wants: a value per canonical app path and a status word, "not-read",
// "current", "partial", "permission-required" or "dock-unavailable".
struct DockBadgeSnapshot {
  std::map<std::string, DockBadgeValue> values;
  std::string status;

  friend bool operator==(const DockBadgeSnapshot&, const DockBadgeSnapshot&) = default;
};

// No values and "not-read": what the bar holds before the first read.
inline const DockBadgeSnapshot& notReadBadgeSnapshot() {
  static const DockBadgeSnapshot snapshot{{}, "not-read"};
  return snapshot;
}

}  // namespace velmora
