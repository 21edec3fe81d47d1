#pragma once

#include <optional>
#include <string_view>

#include "base/Geometry.h"
#include "model/DockEdge.h"

// Whether a bar is shown, decided anew on every presence tick (every 0.12 s for every surface).
// The rule reads only the values handed in and allocates nothing; a decision that leaves the panel
// as it is tells the view it has nothing to do.
namespace velmora {

// Whether a surface gives way to Apple's Dock: the Dock shows on the surface's display and at the
// surface's own edge. A Dock at another edge of the same display leaves the bar up.
bool yieldsToNativeDock(std::string_view surfaceScreenID, DockEdge surfaceEdge,
                        std::optional<std::string_view> dockDisplayID, DockEdge dockOrientation);

// Whether this tick reads the on-screen window list for the Dock's presence: at once when the
// pointer is at the Dock's edge of some surface's display, otherwise once `now` reaches `nextScan`
// (0 before the first scan and after a rebuild, so those scan at once).
bool presenceScanDue(double now, double nextScan, bool pointerAtDockEdge);
// When the scan after one made at `scannedAt` is due: 1.5 s later, whatever it found.
double nextPresenceScan(double scannedAt);

enum class SurfaceVisibilityState {
  hidden,      // manually hidden, or yielding to Apple's Dock
  shown,       // neither auto-hide nor a full-screen window
  heldOpen,    // auto-hiding, but kept open, in keyboard mode, pointer near the panel or at the edge
  waiting,     // auto-hiding, left 0.65 s ago or less
  autoHidden,  // auto-hiding, left more than 0.65 s ago
};

enum class PanelOrdering { unchanged, orderFront, orderOut };

struct SurfaceVisibilityInput {
  bool manuallyHidden = false;       // the user's manuallyHidden setting
  bool nativeDockPresent = false;    // the surface yields to Apple's Dock
  bool autoHide = false;             // the bar's own auto-hide setting
  bool fullScreenOnDisplay = false;  // a full-screen window covers the display: as if auto-hiding
  bool keepVisible = false;          // a menu or stack of the application is open
  bool panelVisible = false;
  bool panelIsKey = false;
  bool keyboardNavigationEnabled = false;  // the panel's keyboard mode
  Rect panelFrame;
  Point pointer;  // global screen coordinates
  DockEdge edge = DockEdge::bottom;
  Rect screenFrame;
  double now = 0;                          // seconds on the main clock
  std::optional<double> lastInside;        // absent: the distant past
  std::optional<double> lastTrashRefresh;  // absent: the distant past
};

struct SurfaceVisibilityDecision {
  SurfaceVisibilityState state = SurfaceVisibilityState::shown;
  PanelOrdering ordering = PanelOrdering::unchanged;
  std::optional<double> lastInside;  // present: store it as the surface's lastInside
  bool refreshTrash = false;         // list the Trash now and store `now` as lastTrashRefresh

  // The panel stays as it is and the Trash is not due: the view does nothing beyond storing
  // `lastInside` when that is present.
  bool nothingChanged() const { return ordering == PanelOrdering::unchanged && !refreshTrash; }

  friend bool operator==(const SurfaceVisibilityDecision&, const SurfaceVisibilityDecision&) = default;
};

// One visibility tick. Hidden wins over everything, a menu included. An auto-hiding bar is held
// open while a menu is open, while the panel is key in keyboard mode, while it is visible with the
// pointer within 8 points of it, and while the pointer is at the display's edge; otherwise it goes
// out once more than 0.65 s have passed since it was last held open. A panel that is key outside
// keyboard mode does not hold it open: leaving keyboard mode gives up key status, and a key status
// left over must not keep an auto-hiding bar up.
SurfaceVisibilityDecision decideSurfaceVisibility(const SurfaceVisibilityInput& input);

}  // namespace velmora
