/*
 * Tracks whether the app may read the Dock and drives the setup window from that. A repeating
 * check reads Accessibility trust, and while it is granted a spaced-out probe reads one Dock tile;
 * trust and the probe's status together decide the state. State changes pass through one setter,
 * which renders the window and then notifies the owner. A generation counter, moved on when a
 * check finds no trust or at shutdown, separates current probe results from stale ones.
 */
#include "app/PermissionSetupController.h"

#include <cstdlib>
#include <utility>

#include "app/LaunchRules.h"
#include "app/RepeatingTimer.h"
#include "base/Url.h"
#include "kit/Window.h"
#include "live/NativeDockArtworkReader.h"

namespace velmora {

DockEntry PermissionSetupController::probeEntry() {
  return {"permission-check-finder", "Finder", Url::fileURL("/System/Library/CoreServices/Finder.app", true),
          "com.apple.finder", DockEntryKind::app};
}

std::shared_ptr<PermissionSetupController> PermissionSetupController::make(kit::Application& application,
                                                                           platform::Services& services,
                                                                           platform::UserDefaults& settings) {
  return std::make_shared<PermissionSetupController>(PassKey{}, application, services, settings);
}

PermissionSetupController::PermissionSetupController(PassKey, kit::Application& application,
                                                     platform::Services& services,
                                                     platform::UserDefaults& settings)
    : application_(application), services_(services), settings_(settings), reader_(services) {}

PermissionSetupController::~PermissionSetupController() {
  if (timer_) timer_->invalidate();
  if (window_) window_->orderOut();
}

void PermissionSetupController::startPermissionMonitoring(bool present) {
  presentRecovery_ = present;
  // This unforced check still starts a probe when trusted, because the last check time begins at
  // minus infinity and any distance from it exceeds the spacing.
  checkPermissions(false);
  timer_ = scheduleRepeatingTimer(services_.dispatch, kMonitorInterval, kMonitorTolerance,
                                  platform::RunLoopMode::common, weak_from_this(),
                                  [](PermissionSetupController& self) { self.checkPermissions(false); });
  if (!present) return;
  if (isSetupPreviouslyCompleted() && services_.accessibility.isProcessTrusted()) return;
  presentSetupWindow();
}

void PermissionSetupController::checkPermissions(bool force) {
  platform::requireMainThread(services_.dispatch);
  const bool trusted = services_.accessibility.isProcessTrusted();
  // The previous trust is an optional that is empty before the first check. Empty equals neither
  // true nor false, so the first check counts as neither a return nor a loss.
  const bool trustReturned = previousTrust_ == false && trusted;
  const bool trustLost = previousTrust_ == true && !trusted;
  previousTrust_ = trusted;

  if (!trusted) {
    ++generation_;  // a probe still running is ignored when it ends
    setPermissionState(DockPermissionState::accessNeeded);
    // Presenting the window calls this method again. The recursion ends there because the previous
    // trust is already stored as false, so no loss is seen the second time.
    if (trustLost && presentRecovery_) presentSetupWindow();
    return;
  }
  // This holds for forced checks too: at most one probe runs at a time.
  if (inFlight_) return;
  const double now = services_.dispatch.now();
  // With a probe started at 10.0, an unforced check at 14.0 is skipped and one at 15.0 may start
  // the next.
  if (!force && !trustReturned && now - lastCheck_ < kProbeSpacing) return;

  // Time, flag and generation are recorded before the read starts, so they already hold if its
  // completion comes at once.
  lastCheck_ = now;
  inFlight_ = true;
  const std::int64_t probeGeneration = generation_;
  // A re-check of a verified setup keeps showing ready while it runs.
  if (state_ != DockPermissionState::ready) setPermissionState(DockPermissionState::checking);
  // Needed even when the state stayed ready, since the window also reflects that a probe is
  // running.
  renderSetupWindow();
  reader_.refreshBadges({probeEntry()},
                        [weak = weak_from_this(), probeGeneration](const DockBadgeSnapshot& snapshot) {
                          if (auto self = weak.lock())
                            self->finishLiveDockProbe(probeGeneration, snapshot.status);
                        });
}

// Only the probe's status counts; its badge values are not used.
void PermissionSetupController::finishLiveDockProbe(std::int64_t probeGeneration, DockBadgeStatus status) {
  // Cleared before the generation is compared: a stale result must still make room for the next
  // probe. If trust is lost during a probe of generation 4, the counter becomes 5 and the result
  // is dropped.
  inFlight_ = false;
  if (probeGeneration != generation_) {
    renderSetupWindow();  // "Check Again" is enabled again
    return;
  }
  // Trust is read again here because it may have changed since the probe began.
  setPermissionState(decidePermissionState(services_.accessibility.isProcessTrusted(), status));
}

// An equal state still renders, because the window shows more than the state, but the callback
// runs only on a real change.
void PermissionSetupController::setPermissionState(DockPermissionState state) {
  if (state == state_) {
    renderSetupWindow();
    return;
  }
  state_ = state;
  renderSetupWindow();
  if (stateDidChange_) stateDidChange_();
}

bool PermissionSetupController::isSetupWindowVisible() const {
  return window_ && window_->isVisible();
}

void PermissionSetupController::bringWindowForward() {
  if (!window_) buildSetupWindow();
  renderSetupWindow();
  window_->makeKeyAndOrderFront();
  ++windowPresentations_;
  services_.application.activate(true);
}

// The window is kept: it is built once and shows the current state whenever it comes back.
void PermissionSetupController::closeWindow() {
  if (window_) window_->close();
}

void PermissionSetupController::presentSetupWindow() {
  // The window comes first so that it exists when the forced check renders its progress.
  bringWindowForward();
  checkPermissions(true);
}

void PermissionSetupController::closePermissionSetup() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  // The completion of a running probe then finds another generation and leaves the state alone.
  ++generation_;
  closeWindow();
}

NativeArtworkStatus PermissionSetupController::artworkStatus() const {
  return artworkStatus_ ? artworkStatus_() : NativeArtworkStatus::notRead;
}

void PermissionSetupController::artworkStatusChanged(NativeArtworkStatus previous) {
  renderSetupWindow();
  // Only the step from a good capture to the missing permission opens the window. Later reads that
  // fail the same way have a different previous status, so a window the user closed is not
  // reopened each time.
  if (previous == NativeArtworkStatus::current &&
      artworkStatus() == NativeArtworkStatus::screenRecordingRequired && presentRecovery_) {
    presentSetupWindow();
  }
}

void PermissionSetupController::openSettingsPane(const char* address) {
  // An address that forms no URL opens nothing; the rest of the action still runs.
  if (auto url = Url::parse(address)) services_.workspace.open(*url);
}

void PermissionSetupController::requestAccess() {
  // The answer is not used; the forced check below reads the trust itself.
  services_.accessibility.isProcessTrustedWithOptions(true);
  openSettingsPane(kPrivacySecurityPane);
  checkPermissions(true);
}

void PermissionSetupController::requestCapture() {
  services_.screenCapture.requestScreenCaptureAccess();
  openSettingsPane(kScreenCapturePane);
}

void PermissionSetupController::closeSetup() {
  closeWindow();
}

void PermissionSetupController::finishSetup() {
  // Verification is repeated at the click, since trust may have gone since the button was last
  // rendered. The revision is stored only once it passes.
  if (!isSetupVerified()) {
    checkPermissions(true);
    return;
  }
  settings_.set(SettingKey::permissionSetupRevision, PlistValue(kSetupRevision));
  closeWindow();
}

bool PermissionSetupController::isSetupVerified() {
  return state_ == DockPermissionState::ready && services_.accessibility.isProcessTrusted() &&
         (!nativeArtworkEnabled() || artworkStatus() == NativeArtworkStatus::current);
}

bool PermissionSetupController::isSetupPreviouslyCompleted() const {
  // The qualifier is required: inside the class the plain name finds this member, which takes no
  // argument, and hides the free function.
  return velmora::isSetupPreviouslyCompleted(settings_.integerForKey(SettingKey::permissionSetupRevision));
}

bool PermissionSetupController::nativeArtworkEnabled() const {
  const std::optional<PlistValue> value = settings_.object(SettingKey::nativeArtwork);
  // A missing value and a non-Boolean one both give true; only a stored false turns the artwork
  // off.
  return value ? value->boolean().value_or(true) : true;
}

void PermissionSetupController::addDiagnostics(DiagnosticsKeys& keys) const {
  keys.set("permissionSetupStatus", std::string(rawValue(state_)));
  keys.set("permissionSetupPreviouslyCompleted", isSetupPreviouslyCompleted());
}

}  // namespace velmora
