#pragma once

#include <map>
#include <string>
#include <string_view>

#include "live/DockBadgeValue.h"

namespace velmora {

// How one badge read ended.
enum class DockBadgeStatus { notRead, current, partial, permissionRequired, dockUnavailable };

// "not-read", "current", "partial", "permission-required" or "dock-unavailable".
std::string_view dockBadgeStatusText(DockBadgeStatus status);

// One read of the badges the bar wants: a value per canonical app path and how the read ended.
struct DockBadgeSnapshot {
  std::map<std::string, DockBadgeValue> values;
  DockBadgeStatus status = DockBadgeStatus::notRead;

  friend bool operator==(const DockBadgeSnapshot&, const DockBadgeSnapshot&) = default;
};

// No values and not read: what the bar holds before the first read.
inline const DockBadgeSnapshot& notReadBadgeSnapshot() {
  static const DockBadgeSnapshot snapshot{{}, DockBadgeStatus::notRead};
  return snapshot;
}

}  // namespace velmora
