/*
 * Checks how windows from the window list are recognised as the Dock's. One table runs each window
 * through isDockWindow, which looks at name and layer, and isDockSizedWindow, which goes by shape
 * instead; both want the Dock as owner. The second test passes a mixed list to
 * collectDockWindowFrames and checks which frames come back, in what order and in which
 * coordinates.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/DockPresenceScan.h"

namespace velmora {
namespace {

// The defaults satisfy both checks, so a case that changes one property shows the effect of that
// property alone.
platform::WindowInfo dockOwned(Rect bounds, int layer = 20) {
  platform::WindowInfo window;
  window.ownerName = "Dock";
  window.name = "Dock";
  window.layer = layer;
  window.alpha = 1.0;
  window.bounds = bounds;
  window.isOnscreen = true;
  return window;
}

TEST(DockPresenceScan, ClassifiesTheDocksWindows) {
  const Rect plate(120, 820, 1200, 80);
  // A missing name is accepted, whereas a different name, as in the next window, rules out the
  // Dock window.
  platform::WindowInfo unnamed = dockOwned(plate);
  unnamed.name.reset();
  platform::WindowInfo otherName = dockOwned(plate);
  otherName.name = "Magnification";
  platform::WindowInfo transparent = dockOwned(plate);
  transparent.alpha = 0.0;
  // A missing alpha counts as visible; only the explicit 0 above hides the window from both
  // checks.
  platform::WindowInfo noAlpha = dockOwned(plate);
  noAlpha.alpha.reset();
  platform::WindowInfo foreign = dockOwned(plate);
  foreign.ownerName = "Finder";
  platform::WindowInfo noOwner = dockOwned(plate);
  noOwner.ownerName.reset();
  platform::WindowInfo noLayer = dockOwned(plate);
  noLayer.layer.reset();
  platform::WindowInfo noBounds = dockOwned(plate);
  noBounds.bounds.reset();

  struct Case {
    const char* what;
    platform::WindowInfo window;
    bool dockWindow;
    bool dockSized;
  };
  // The last five windows sit on layer 0, so only their size can count. With a length of 1200, a
  // thickness of 80 passes while 20 and 240 fail, and a length of 150 is too short. Width and
  // height may swap, as for 80 x 1200.
  const std::vector<Case> cases = {
      {"the Dock's window", dockOwned(plate), true, true},
      {"without a name", unnamed, true, true},
      {"another name", otherName, false, true},
      {"layer 19", dockOwned(plate, 19), false, true},
      {"alpha 0", transparent, false, false},
      {"no alpha", noAlpha, true, true},
      {"another owner", foreign, false, false},
      {"no owner", noOwner, false, false},
      {"no layer", noLayer, false, true},
      {"no bounds", noBounds, false, false},
      {"1200 x 80", dockOwned(Rect(0, 0, 1200, 80), 0), false, true},
      {"1200 x 20", dockOwned(Rect(0, 0, 1200, 20), 0), false, false},
      {"1200 x 240", dockOwned(Rect(0, 0, 1200, 240), 0), false, false},
      {"150 x 80", dockOwned(Rect(0, 0, 150, 80), 0), false, false},
      {"80 x 1200 (a side Dock)", dockOwned(Rect(0, 0, 80, 1200), 0), false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isDockWindow(c.window), c.dockWindow) << c.what;
    EXPECT_EQ(isDockSizedWindow(c.window), c.dockSized) << c.what;
  }
}

TEST(DockPresenceScan, CollectsInListOrderInScreenCoordinates) {
  // Dropped for its owner, Safari, and so absent from both results.
  platform::WindowInfo app = dockOwned(Rect(0, 0, 800, 600), 0);
  app.ownerName = "Safari";
  platform::WindowInfo noBounds = dockOwned(Rect(120, 820, 1200, 80));
  noBounds.bounds.reset();
  const std::vector<platform::WindowInfo> list = {app, dockOwned(Rect(120, 820, 1200, 80)), noBounds,
                                                  dockOwned(Rect(1500, 1000, 300, 60), 0)};
  // The 900 is the height used to turn top-left coordinates into bottom-left ones: y becomes 900 -
  // top - height. The plate gives 900 - 820 - 80 = 0, the last window 900 - 1000 - 60 = -160,
  // below the main screen.
  const DockWindowFrames frames = collectDockWindowFrames(list, 900);
  EXPECT_EQ(frames.dockWindows, std::vector<Rect>{Rect(120, 0, 1200, 80)});
  // The plate is in both lists. The window on layer 0 appears only here, after the plate, as in
  // the input.
  EXPECT_EQ(frames.dockSizedWindows, (std::vector<Rect>{Rect(120, 0, 1200, 80), Rect(1500, -160, 300, 60)}));
}

}  // namespace
}  // namespace velmora
