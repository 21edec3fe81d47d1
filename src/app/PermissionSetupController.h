#pragma once

// The permission setup wizard: it follows Accessibility trust once a second, proves with a badge
// read of Finder's Dock tile through a reader of its own (the probe) that this copy can really read
// the live Dock, and keeps the resulting DockPermissionState for the rest of the shell. It decides
// when its setup window comes forward and renders the window after every change of what it shows
// (the window itself is built in PermissionSetupWindow.cpp). Main thread only; no locks: a generation
// counter keeps stale probe results out.
//
// Made with PermissionSetupController::make (a shared object): its timer and its probe completion
// hold it weakly and do nothing once it is gone.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "app/DockPermissionState.h"
#include "base/DiagnosticsKeys.h"
#include "graphics/Font.h"
#include "live/DockBadgeReader.h"
#include "live/NativeArtworkStatus.h"
#include "model/DockEntry.h"
#include "platform/Services.h"

namespace velmora {

namespace kit {
class Application;
class Button;
class Label;
class Window;
}  // namespace kit

// System Settings' Privacy & Security pane, and its Screen Recording list.
inline constexpr const char* kPrivacySecurityPane = "x-apple.systempreferences:com.apple.preference.security";
inline constexpr const char* kScreenCapturePane =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";

class PermissionSetupController : public std::enable_shared_from_this<PermissionSetupController> {
  struct PassKey {};

 public:
  // The revision the wizard's Done stores under permissionSetupRevision.
  static constexpr std::int64_t kSetupRevision = 3;
  // While trusted, probes start at least this far apart unless forced or trust has just returned.
  static constexpr double kProbeSpacing = 5.0;
  static constexpr double kMonitorInterval = 1.0;
  static constexpr double kMonitorTolerance = 0.15;

  // The one entry the probe reads: Finder's tile.
  static DockEntry probeEntry();

  // No timer, no window and no probe yet. `application`, `services` and `settings` must outlive the
  // controller.
  static std::shared_ptr<PermissionSetupController> make(kit::Application& application,
                                                         platform::Services& services,
                                                         platform::UserDefaults& settings);
  PermissionSetupController(PassKey, kit::Application& application, platform::Services& services,
                            platform::UserDefaults& settings);
  ~PermissionSetupController();
  PermissionSetupController(const PermissionSetupController&) = delete;
  PermissionSetupController& operator=(const PermissionSetupController&) = delete;

  // A first check, the monitoring timer (common modes), then the window when `present` and either
  // setup was never completed or Accessibility is not granted. `present` false also keeps the window
  // from coming forward by itself when a permission is lost. Called once per launch.
  void startPermissionMonitoring(bool present);
  // Follows trust (a lost trust moves the generation on and may bring the window forward), then starts
  // a probe unless one runs or, unforced, the last one started less than kProbeSpacing ago.
  void checkPermissions(bool force);
  // Shows the window, activates the app and runs a forced check.
  void presentSetupWindow();
  // At application stop: the timer ends, a running probe is ignored, the window closes. The state
  // stays as it is.
  void closePermissionSetup();
  // Where the artwork's status is read: the artwork controller keeps it. Without one it is not read.
  void setArtworkStatusSource(std::function<NativeArtworkStatus()> source) {
    artworkStatus_ = std::move(source);
  }
  // The artwork's status was recorded again, after `previous`: the window shows it, and losing
  // Screen Recording after a verified capture brings the window forward (with recovery presentation on).
  void artworkStatusChanged(NativeArtworkStatus previous);

  // The window's buttons.
  // "Allow Access…": the system's own prompt, the Privacy & Security pane, a forced check.
  void requestAccess();
  // "Allow Dock Capture…": asks the system for Screen Recording, then opens its list in Privacy &
  // Security. No check follows: the next artwork read reports the new status.
  void requestCapture();
  // "Check Again".
  void checkAgain() { checkPermissions(true); }
  // "Set Up Later": the window closes; monitoring goes on and nothing is stored.
  void closeSetup();
  // "Done": when verified, stores the setup revision and closes the window; otherwise a forced check.
  void finishSetup();

  // Ready, trusted now, and native artwork either off or captured ("current").
  bool isSetupVerified();
  // The stored permissionSetupRevision is above 2.
  bool isSetupPreviouslyCompleted() const;
  // The nativeArtwork setting; anything but a Boolean there counts as on.
  bool nativeArtworkEnabled() const;
  bool isSetupWindowVisible() const;

  DockPermissionState state() const { return state_; }
  // Called after every change of the state.
  void setStateDidChange(std::function<void()> callback) { stateDidChange_ = std::move(callback); }

  // For tests and the status menu.
  bool isProbeInFlight() const { return inFlight_; }
  std::int64_t generation() const { return generation_; }
  NativeArtworkStatus artworkStatus() const;
  // When the last probe started (Dispatch clock); minus infinity before the first.
  double lastCheck() const { return lastCheck_; }
  bool isMonitoring() const { return timer_ && timer_->isValid(); }
  // How often the window came forward.
  int windowPresentations() const { return windowPresentations_; }
  // The setup window once it was first presented (kept when closed), else null.
  kit::Window* setupWindow() const { return window_.get(); }

  // "permissionSetupStatus" and "permissionSetupPreviouslyCompleted".
  void addDiagnostics(DiagnosticsKeys& keys) const;

 private:
  void finishLiveDockProbe(std::int64_t probeGeneration, DockBadgeStatus status);
  void setPermissionState(DockPermissionState state);
  // Makes the window key and front and activates the app ignoring others.
  void bringWindowForward();
  void openSettingsPane(const char* address);
  void closeWindow();

  // The window (PermissionSetupWindow.cpp). Building makes the window, its labels and buttons once;
  // rendering sets the changing texts and the buttons from the state, for a window that exists.
  static std::shared_ptr<kit::Label> makeSetupLabel(std::string text, double pointSize,
                                                    graphics::FontWeight weight);
  void buildSetupWindow();
  void renderSetupWindow();

  kit::Application& application_;
  platform::Services& services_;
  platform::UserDefaults& settings_;
  DockBadgeReader reader_;
  std::shared_ptr<platform::Timer> timer_;
  std::shared_ptr<kit::Window> window_;
  std::shared_ptr<kit::Label> heading_;
  std::shared_ptr<kit::Label> detail_;
  std::shared_ptr<kit::Label> progress_;
  std::shared_ptr<kit::Label> recovery_;
  std::shared_ptr<kit::Button> allowButton_;
  std::shared_ptr<kit::Button> checkButton_;
  std::shared_ptr<kit::Button> finishButton_;
  std::shared_ptr<kit::Button> captureButton_;
  int windowPresentations_ = 0;
  std::function<NativeArtworkStatus()> artworkStatus_;
  bool inFlight_ = false;
  std::int64_t generation_ = 0;
  double lastCheck_ = -std::numeric_limits<double>::infinity();  // the distant past
  std::optional<bool> previousTrust_;
  bool presentRecovery_ = true;
  DockPermissionState state_ = DockPermissionState::checking;
  std::function<void()> stateDidChange_;
};

}  // namespace velmora
