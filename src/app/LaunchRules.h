#pragma once

// What launching decides before the runtime starts: whether another copy already runs, and the
// setting defaults registered at every launch. Also the names of the application's settings.

#include <string>
#include <string_view>
#include <vector>

#include "base/PlistValue.h"
#include "platform/Process.h"
#include "platform/Workspace.h"

namespace velmora {

// The application's settings in the standard user defaults.
namespace SettingKey {
inline constexpr const char* autoHideVelmora = "autoHideVelmora";
inline constexpr const char* targetDisplay = "targetDisplay";
inline constexpr const char* edgeOverride = "edgeOverride";
inline constexpr const char* manuallyHidden = "manuallyHidden";
inline constexpr const char* reserveSpace = "reserveSpace";
inline constexpr const char* rememberAppWindows = "rememberAppWindows";
inline constexpr const char* nativeArtwork = "nativeArtwork";
inline constexpr const char* permissionSetupRevision = "permissionSetupRevision";
}  // namespace SettingKey

// The identifier the single-copy test uses when the main bundle has none.
inline constexpr const char* kFallbackBundleIdentifier = "local.Velmora";

// Some running application other than this process (`ownProcessIdentifier`) has `bundleIdentifier`.
bool anotherCopyRuns(const std::vector<platform::RunningApplication>& runningApplications,
                     std::string_view bundleIdentifier, int ownProcessIdentifier);

// reserveSpace false, rememberAppWindows true, nativeArtwork true from macOS 14.0 on.
PlistValue::Dictionary registeredSettingDefaults(const platform::OperatingSystemVersion& system);

// Setup counts as completed once the wizard's Done has stored a revision above 2.
bool isSetupPreviouslyCompleted(std::int64_t permissionSetupRevision);

// Whether window-position memory may run: never in a preview run, nor in a test build unless
// --qa-window-memory asks for it; otherwise while `rememberAppWindows` is on, setup was completed
// and the permission state is ready.
struct WindowMemoryConditions {
  bool preview = false;
  bool testBuild = false;
  bool qaWindowMemory = false;
  bool rememberAppWindows = false;
  bool setupPreviouslyCompleted = false;
  bool permissionsReady = false;
};
bool windowMemoryAllowed(const WindowMemoryConditions& conditions);
// The part of that rule a launch settles: not a preview run, and not a test build without the flag.
bool windowMemoryMayRun(const WindowMemoryConditions& conditions);

// How the setup wizard starts with the runtime: not at all in a smoke test; otherwise it monitors,
// and its window comes forward by itself in a normal run, in a test build only with
// --qa-permission-setup, and in a preview run only on request.
struct PermissionSetupLaunch {
  bool smokeTest = false;
  bool testBuild = false;
  bool qaPermissionSetup = false;
  bool preview = false;
};
enum class PermissionSetupStart { none, monitor, monitorAndPresent };
PermissionSetupStart permissionSetupStart(const PermissionSetupLaunch& launch);

}  // namespace velmora
