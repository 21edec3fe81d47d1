#pragma once

// What the permission setup window shows for each state of the wizard: the three changing texts
// (the step line, the detail and the recovery advice) and which buttons are shown and enabled. The
// fixed texts of the window are here too, so that every word of it is in one place.

#include <string>

#include "app/DockPermissionState.h"
#include "live/NativeArtworkStatus.h"

namespace velmora {

namespace SetupWindowText {
inline constexpr const char* kTitle = "Velmora Setup";
inline constexpr const char* kHeading = "Set up Velmora";
extern const char* const kIntroduction;
extern const char* const kFootnote;
inline constexpr const char* kAllowAccess = "Allow Access\u2026";
inline constexpr const char* kAllowDockCapture = "Allow Dock Capture\u2026";
inline constexpr const char* kCheckAgain = "Check Again";
inline constexpr const char* kSetUpLater = "Set Up Later";
inline constexpr const char* kDone = "Done";
}  // namespace SetupWindowText

// What rendering reads from the wizard.
struct SetupWindowInputs {
  DockPermissionState state = DockPermissionState::checking;
  bool nativeArtworkEnabled = true;
  NativeArtworkStatus artworkStatus = NativeArtworkStatus::notRead;
  bool probeInFlight = false;
  bool verified = false;
};

struct SetupWindowContent {
  std::string progress;
  std::string detail;
  std::string recovery;
  bool allowAccessShown = true;
  bool allowDockCaptureShown = false;
  bool checkAgainEnabled = true;
  bool doneEnabled = false;
  // "Set Up Later" is always shown and enabled.

  friend bool operator==(const SetupWindowContent&, const SetupWindowContent&) = default;
};

// Four steps while native artwork is on (Dock control, the live Dock check, Dock capture, the
// artwork check), two while it is off.
SetupWindowContent setupWindowContent(const SetupWindowInputs& inputs);

}  // namespace velmora
