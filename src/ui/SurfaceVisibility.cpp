/*
 * Decides for one tick whether a bar's panel goes in front, goes out or stays, and whether the
 * Trash is due for a listing. decideSurfaceVisibility tests the reasons in order of precedence and
 * returns early; its caller carries out the ordering and stores the times, which come back in with
 * the next input.
 */
#include "ui/SurfaceVisibility.h"

#include "ui/DockLayout.h"

namespace velmora {

namespace {

constexpr double kPresenceScanInterval = 1.5;
constexpr double kAutoHideDelay = 0.65;
constexpr double kTrashRefreshInterval = 2;
constexpr double kHoldMargin = 8;

// A missing time counts as long ago. The comparison is strict, so exactly `seconds` is not yet
// more.
bool moreThanSince(double now, std::optional<double> then, double seconds) {
  return !then || now - *then > seconds;
}

PanelOrdering show(bool panelVisible) {
  return panelVisible ? PanelOrdering::unchanged : PanelOrdering::orderFront;
}

PanelOrdering hide(bool panelVisible) {
  return panelVisible ? PanelOrdering::orderOut : PanelOrdering::unchanged;
}

}  // namespace

bool yieldsToNativeDock(std::string_view surfaceScreenID, DockEdge surfaceEdge,
                        std::optional<std::string_view> dockDisplayID, DockEdge dockOrientation) {
  return dockDisplayID && *dockDisplayID == surfaceScreenID && surfaceEdge == dockOrientation;
}

bool presenceScanDue(double now, double nextScan, bool pointerAtDockEdge) {
  return pointerAtDockEdge || now >= nextScan;
}

double nextPresenceScan(double scannedAt) {
  return scannedAt + kPresenceScanInterval;
}

SurfaceVisibilityDecision decideSurfaceVisibility(const SurfaceVisibilityInput& input) {
  SurfaceVisibilityDecision decision;
  // Yielding to Apple's Dock wins even while a menu is open.
  if (input.manuallyHidden || input.nativeDockPresent) {
    decision.state = SurfaceVisibilityState::hidden;
    decision.ordering = hide(input.panelVisible);
    return decision;
  }
  // Set ahead of the auto-hide rule, so an auto-hidden bar still has its Trash refreshed while a
  // hidden one does not.
  decision.refreshTrash = moreThanSince(input.now, input.lastTrashRefresh, kTrashRefreshInterval);

  if (input.autoHide || input.fullScreenOnDisplay) {
    // The negative inset grows the frame by 8 points on each side. It counts only for a visible
    // panel, so the place where a hidden bar would be does not bring it back.
    const bool heldOpen =
        input.keepVisible || (input.panelIsKey && input.keyboardNavigationEnabled) ||
        (input.panelVisible && input.panelFrame.insetBy(-kHoldMargin, -kHoldMargin).contains(input.pointer));
    if (!heldOpen && !DockLayout::isPointerAtEdge(input.edge, input.pointer, input.screenFrame)) {
      // Last held open at 10.0, the bar waits at 10.5 and goes out at 10.7. Waiting leaves the
      // ordering unchanged, so a panel that is already out stays out.
      if (moreThanSince(input.now, input.lastInside, kAutoHideDelay)) {
        decision.state = SurfaceVisibilityState::autoHidden;
        decision.ordering = hide(input.panelVisible);
      } else {
        decision.state = SurfaceVisibilityState::waiting;
      }
      return decision;
    }
    decision.state = SurfaceVisibilityState::heldOpen;
    // Each held-open tick restarts the delay.
    decision.lastInside = input.now;
  } else {
    decision.state = SurfaceVisibilityState::shown;
  }
  decision.ordering = show(input.panelVisible);
  return decision;
}

}  // namespace velmora
