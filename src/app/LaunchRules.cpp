/*
 * Launch decisions computed purely from values the caller passes in. The full window memory rule
 * includes the launch-time one, so a run excluded there stays excluded whatever the settings say.
 */
#include "app/LaunchRules.h"

#include <algorithm>

namespace velmora {

bool anotherCopyRuns(const std::vector<platform::RunningApplication>& runningApplications,
                     std::string_view bundleIdentifier, int ownProcessIdentifier) {
  return std::any_of(runningApplications.begin(), runningApplications.end(), [&](const auto& app) {
    // This process can be in the list under the same bundle identifier, so only the process
    // identifier tells it from another copy.
    return app.bundleIdentifier == bundleIdentifier && app.processIdentifier != ownProcessIdentifier;
  });
}

PlistValue::Dictionary registeredSettingDefaults(const platform::OperatingSystemVersion& system) {
  return {{SettingKey::reserveSpace, PlistValue(false)},
          {SettingKey::rememberAppWindows, PlistValue(true)},
          {SettingKey::nativeArtwork, PlistValue(system.majorVersion >= 14)}};
}

bool isSetupPreviouslyCompleted(std::int64_t permissionSetupRevision) {
  return permissionSetupRevision > 2;
}

bool windowMemoryMayRun(const WindowMemoryConditions& conditions) {
  return !conditions.preview && (!conditions.testBuild || conditions.qaWindowMemory);
}

PermissionSetupStart permissionSetupStart(const PermissionSetupLaunch& launch) {
  if (launch.smokeTest) return PermissionSetupStart::none;
  // In a test build the flag alone decides, so a flagged one presents even in a preview run;
  // windowMemoryMayRun differs, as preview overrides its flag.
  const bool present = launch.testBuild ? launch.qaPermissionSetup : !launch.preview;
  return present ? PermissionSetupStart::monitorAndPresent : PermissionSetupStart::monitor;
}

bool windowMemoryAllowed(const WindowMemoryConditions& conditions) {
  return windowMemoryMayRun(conditions) && conditions.rememberAppWindows &&
         conditions.setupPreviouslyCompleted && conditions.permissionsReady;
}

}  // namespace velmora
