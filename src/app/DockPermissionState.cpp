/*
 * Converts states to and from text through one table, and derives a state from trust and the last
 * probe.
 */
#include "app/DockPermissionState.h"

#include <array>
#include <utility>

namespace velmora {

namespace {

// Both lookups scan this table, so a new state needs a row. Raising the size without one would
// leave a pair of the first state and an empty text, which the text lookup would then accept.
constexpr std::array<std::pair<DockPermissionState, std::string_view>, 4> kRawValues{{
    {DockPermissionState::accessNeeded, "access-needed"},
    {DockPermissionState::checking, "checking-live-dock"},
    {DockPermissionState::dockUnavailable, "live-dock-unavailable"},
    {DockPermissionState::ready, "verified"},
}};

}  // namespace

std::string_view rawValue(DockPermissionState state) {
  for (const auto& [candidate, raw] : kRawValues) {
    if (candidate == state) return raw;
  }
  return {};
}

std::optional<DockPermissionState> dockPermissionState(std::string_view raw) {
  for (const auto& [state, candidate] : kRawValues) {
    if (candidate == raw) return state;
  }
  return std::nullopt;
}

DockPermissionState decidePermissionState(bool trusted, std::optional<DockBadgeStatus> probeStatus) {
  // Trust comes first, so a `current` probe result still held cannot make an untrusted process
  // ready.
  if (!trusted) return DockPermissionState::accessNeeded;
  if (!probeStatus) return DockPermissionState::checking;
  return *probeStatus == DockBadgeStatus::current ? DockPermissionState::ready
                                                  : DockPermissionState::dockUnavailable;
}

}  // namespace velmora
