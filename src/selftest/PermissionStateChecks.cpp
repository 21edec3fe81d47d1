/*
 * Checks the state decidePermissionState returns for a trust flag paired with an optional Dock
 * read status. Single pairs come first, then a series of pairs that follows permission being
 * granted, withdrawn and granted again.
 */
#include <vector>

#include "app/DockPermissionState.h"
#include "selftest/SelfTestGroups.h"

namespace velmora::selftest {

void runPermissionStateChecks(SelfTestReport& report) {
  using enum DockPermissionState;
  using Status = std::optional<DockBadgeStatus>;
  using Read = DockBadgeStatus;
  auto decides = [&](std::string_view sentence, bool trusted, Status status, DockPermissionState expected) {
    report.checkSucceeds(sentence, [&] { return decidePermissionState(trusted, status) == expected; });
  };

  // Without trust the answer is accessNeeded even though the read status is the best one.
  decides("saved or stale native success never overrides missing current permission", false, Read::current,
          accessNeeded);
  // No status means no read result yet, which is checking and not a failure.
  decides("a trusted switch alone does not complete permission setup", true, std::nullopt, checking);
  decides("a successful live Dock read completes current permission verification", true, Read::current,
          ready);
  decides("an unavailable Dock cannot be certified from trust alone", true, Read::dockUnavailable,
          dockUnavailable);
  report.checkSucceeds("a partial or denied read never completes permission setup", [] {
    // Both statuses come with trust, so they must not fall back to accessNeeded.
    return decidePermissionState(true, Read::partial) == dockUnavailable &&
           decidePermissionState(true, Read::permissionRequired) == dockUnavailable;
  });
  report.checkSucceeds("grant revoke stale approval and recovery require a new successful live read", [] {
    // The third and fourth calls differ only in trust, so ready must turn into accessNeeded. The
    // last call must be ready again right after dockUnavailable, so an earlier failure may not
    // stick.
    const std::vector<std::pair<bool, Status>> calls{{false, std::nullopt},         {true, std::nullopt},
                                                     {true, Read::current},         {false, Read::current},
                                                     {true, Read::dockUnavailable}, {true, Read::current}};
    std::vector<DockPermissionState> states;
    for (const auto& [trusted, status] : calls) states.push_back(decidePermissionState(trusted, status));
    return states == std::vector{accessNeeded, checking, ready, accessNeeded, dockUnavailable, ready};
  });
}

}  // namespace velmora::selftest
