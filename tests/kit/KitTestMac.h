#pragma once

// The toolkit on a simulated Mac with two displays side by side, on the virtual clock:
//
//   velmora::kit::testing::KitTestMac mac;
//   auto panel = mac.panel(Rect(100, 100, 200, 50));
//   mac.server().click({150, 120});

#include <memory>
#include <optional>

#include "kit/Application.h"
#include "kit/Panel.h"
#include "sim/SimTestSupport.h"

namespace velmora::kit::testing {

// "Main" (0, 0, 1440, 900) with a 25-point menu bar, then "Side" (1440, 0, 1920, 1080) at scale 2.
inline sim::Scene twoDisplayScene() {
  return sim::testing::sceneFromJson(R"({"displays": [
    {"name": "Main", "frame": [0, 0, 1440, 900], "visibleFrame": [0, 0, 1440, 875],
     "uuid": "11111111-2222-3333-4444-555555555555"},
    {"name": "Side", "frame": [1440, 0, 1920, 1080], "visibleFrame": [1440, 0, 1920, 1080],
     "uuid": null, "scale": 2}]})");
}

struct KitTestMac {
  KitTestMac() : sim(twoDisplayScene()), app(sim.services()) {}

  sim::SimWindowServer& server() { return sim.mac.windowServer(); }

  // A borderless, non-activating panel on screen at `frame`.
  std::shared_ptr<Panel> panel(Rect frame, StyleMask style = WindowStyle::nonactivatingPanel) {
    auto panel = std::make_shared<Panel>(app, frame, style);
    panel->orderFront();
    return panel;
  }

  // What the window server shows of `window` once the application has drawn what changed.
  std::optional<graphics::Image> shown(const Window& window) {
    app.displayWindowsIfNeeded();
    return server().windowContent(window.windowNumber());
  }

  sim::testing::SimTestMac sim;
  Application app;
};

}  // namespace velmora::kit::testing
