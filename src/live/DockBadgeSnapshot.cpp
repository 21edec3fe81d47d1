/*
 * Gives each way a badge read can end its fixed text, and an empty view for a value outside the
 * enumerators.
 */
#include "live/DockBadgeSnapshot.h"

namespace velmora {

std::string_view dockBadgeStatusText(DockBadgeStatus status) {
  using enum DockBadgeStatus;
  switch (status) {
    case notRead:
      return "not-read";
    case current:
      return "current";
    case partial:
      return "partial";
    case permissionRequired:
      return "permission-required";
    case dockUnavailable:
      return "dock-unavailable";
  }
  return {};
}

}  // namespace velmora
