/*
 * Maps the state of the permission setup to the texts and button states of the wizard's window.
 * setupWindowContent() is a pure function: it takes a snapshot of the facts and returns everything
 * the window changes between renders, so the window code only copies the answer into its controls.
 * The button flags are worked out first, then one switch picks the progress line, the detail and
 * the recovery text together, so that the three always belong to the same step.
 */
#include "app/SetupWindowContent.h"

namespace velmora {

namespace SetupWindowText {
// A const at namespace scope is local to its file unless declared extern before, so the window can
// use this text only through the declaration in the header included above.
const char* const kIntroduction =
    "Allow Dock control to keep badge text synchronized, use native Dock commands, remember app window "
    "positions, and enable optional window spacing. This is broad access to other apps\u2019 interfaces; "
    "Velmora uses it locally for these features.";
const char* const kFootnote =
    "You can use the basic bar without this access. Live badges, native Dock commands, pin removal, "
    "window-position memory, and window spacing will be unavailable. Setup can be reopened from the "
    "Velmora menu.";
}  // namespace SetupWindowText

namespace {

// A middle dot with a space on each side, written as an escape to keep the source plain ASCII.
constexpr const char* kStepSeparator = " \u00b7 ";

constexpr const char* kAccessDetail =
    "Under Privacy & Security, select Velmora in System & App Protection Override (macOS 27.3), Device "
    "Control and Data Access or Accessibility. Start with the Dock where available. Include only apps whose "
    "windows you want to manage.";
constexpr const char* kAccessRecovery =
    "Return here after approving. If an update left an old approval, remove the stale Velmora entry in "
    "Settings and add this installed copy again. Authenticate only in macOS, never in Velmora.";
constexpr const char* kCheckingDetail = "Checking that this running copy can read Apple\u2019s Dock.";
constexpr const char* kCheckingRecovery = "No apps or windows are changed by this check.";
constexpr const char* kUnavailableDetail =
    "macOS reports Accessibility approval, but this copy has not successfully read Apple\u2019s Dock. Setup "
    "is not verified yet.";
constexpr const char* kUnavailableRecovery =
    "Wait for the Dock to finish restarting, then choose Check Again. If the problem continues after an "
    "update, reopen Accessibility Settings, refresh approval for this copy, and restart Velmora.";
// This text makes promises to the user about what is captured and kept. A change to the capture
// code that touches any of them has to change the text as well.
constexpr const char* kArtworkDetail =
    "Exact badge styling and custom dot badges are copied from Apple\u2019s actual Dock artwork. This needs "
    "Screen Recording permission in addition to Accessibility. macOS grants broad capture access; Velmora "
    "filters capture to the window owned by Apple\u2019s Dock and never captures other application windows, "
    "audio or your microphone. Frames stay in memory and are not saved or transmitted.";
// The remedy is in the app's menu and not in this window, as the capture button is hidden in this
// case.
constexpr const char* kNeedsNewerSystemRecovery =
    "Native artwork requires macOS 14 or later. Turn off Copy Native Dock Appearance in the Velmora menu to "
    "use the basic bar on this version.";
constexpr const char* kCaptureRecovery =
    "Choose Allow Dock Capture, enable this installed copy in Screen Recording settings, and return here. "
    "You may need to quit and reopen Velmora after granting access. Set Up Later keeps the basic bar "
    "available.";
constexpr const char* kVerifiedWithArtwork =
    "\u2713 App control, live Dock reading and Dock artwork verified";
constexpr const char* kVerifiedWithoutArtwork = "\u2713 App control and live Dock reading verified";
constexpr const char* kVerifiedDetail =
    "This running copy successfully read Apple\u2019s Dock. Choose Done to finish permission setup.";
constexpr const char* kVerifiedRecovery =
    "Access is checked again while Velmora runs. You can revoke it at any time in System Settings. Optional "
    "Launch at Login is controlled separately in the Velmora menu.";

std::string stepLine(int step, int steps, const char* title) {
  return "Step " + std::to_string(step) + " of " + std::to_string(steps) + kStepSeparator + title;
}

}  // namespace

SetupWindowContent setupWindowContent(const SetupWindowInputs& inputs) {
  // Steps 1 and 2 are access and the Dock check; copying the artwork adds 3 and 4, capture and its
  // verification. The total is thus 4 from the start when artwork is on, and does not grow midway.
  const int steps = inputs.nativeArtworkEnabled ? 4 : 2;
  const bool ready = inputs.state == DockPermissionState::ready;
  SetupWindowContent content;
  content.allowAccessShown = !ready;
  // Shown under the same conditions that select kCaptureRecovery below, the text that tells the
  // user to choose this button. Change the two together, or the text will name a button that is
  // not there.
  content.allowDockCaptureShown = ready && inputs.nativeArtworkEnabled &&
                                  inputs.artworkStatus != NativeArtworkStatus::current &&
                                  inputs.artworkStatus != NativeArtworkStatus::requiresMacOS14;
  // Off while a probe runs, in whatever state, so a second check cannot be asked for from the
  // button before the first has ended.
  content.checkAgainEnabled = !inputs.probeInFlight;
  // Taken from the caller as it is, not derived from the state here.
  content.doneEnabled = inputs.verified;

  // There is no default case, so a new state needs its own; without one the three texts would keep
  // their initial values.
  switch (inputs.state) {
    case DockPermissionState::accessNeeded:
      content.progress = stepLine(1, steps, "Allow Dock control");
      content.detail = kAccessDetail;
      content.recovery = kAccessRecovery;
      break;
    case DockPermissionState::checking:
      content.progress = stepLine(2, steps, "Check the live Dock");
      content.detail = kCheckingDetail;
      content.recovery = kCheckingRecovery;
      break;
    // Still step 2: a failed check does not move the user back to step 1, it only changes the
    // title and the advice.
    case DockPermissionState::dockUnavailable:
      content.progress = stepLine(2, steps, "Live Dock check needs attention");
      content.detail = kUnavailableDetail;
      content.recovery = kUnavailableRecovery;
      break;
    case DockPermissionState::ready:
      // Approval and the Dock check are done here, but artwork that is switched on and not yet
      // current keeps the wizard going. With artwork off its status is ignored and the verified
      // texts show at once.
      if (inputs.nativeArtworkEnabled && inputs.artworkStatus != NativeArtworkStatus::current) {
        // The total is a plain 4 because this branch is reached only with artwork on. Only a
        // missing Screen Recording permission is step 3; every other status short of current,
        // requiresMacOS14 included, reads as step 4.
        content.progress = inputs.artworkStatus == NativeArtworkStatus::screenRecordingRequired
                               ? stepLine(3, 4, "Allow native Dock capture")
                               : stepLine(4, 4, "Verify native Dock artwork");
        content.detail = kArtworkDetail;
        content.recovery = inputs.artworkStatus == NativeArtworkStatus::requiresMacOS14
                               ? kNeedsNewerSystemRecovery
                               : kCaptureRecovery;
      } else {
        // The line with artwork appears only when its status is current, so it never claims
        // artwork that was not verified.
        content.progress = inputs.nativeArtworkEnabled ? kVerifiedWithArtwork : kVerifiedWithoutArtwork;
        content.detail = kVerifiedDetail;
        content.recovery = kVerifiedRecovery;
      }
      break;
  }
  return content;
}

}  // namespace velmora
