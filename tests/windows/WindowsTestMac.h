#pragma once

// A simulated Mac for the window-management tests: displays of the test's choosing, other apps
// launched on demand with windows of their own, and the virtual clock.

#include <string>
#include <utility>
#include <vector>

#include "sim/SimTestSupport.h"

namespace velmora::testing {

inline sim::SceneDisplay display(Rect frame, std::string uuid) {
  sim::SceneDisplay display;
  display.name = "Display " + uuid;
  display.frame = frame;
  display.visibleFrame = frame;
  display.uuid = std::move(uuid);
  return display;
}

// One 1440 x 900 display.
inline std::vector<sim::SceneDisplay> oneDisplay() {
  return {display(Rect(0, 0, 1440, 900), "11111111-1111-1111-1111-111111111111")};
}

// 1440 x 900, then 1920 x 1080 to its right and 1280 x 800 to the right of that (bottoms aligned).
inline std::vector<sim::SceneDisplay> threeDisplays() {
  return {display(Rect(0, 0, 1440, 900), "11111111-1111-1111-1111-111111111111"),
          display(Rect(1440, 0, 1920, 1080), "22222222-2222-2222-2222-222222222222"),
          display(Rect(3360, 0, 1280, 800), "33333333-3333-3333-3333-333333333333")};
}

inline sim::Scene windowsScene(std::vector<sim::SceneDisplay> displays) {
  sim::Scene scene = sim::defaultScene();
  scene.apps.clear();
  scene.displays = std::move(displays);
  return scene;
}

struct WindowsMac {
  explicit WindowsMac(std::vector<sim::SceneDisplay> displays = oneDisplay())
      : sim(windowsScene(std::move(displays))) {}

  // A regular application, running.
  int32_t launch(const std::string& name) {
    platform::RunningApplication app;
    app.bundleIdentifier = "local.qa." + name;
    app.bundleURL = Url::fileURL("/Applications/" + name + ".app", true);
    app.localizedName = name;
    app.activationPolicy = platform::ActivationPolicy::regular;
    return sim.mac.processTable().launch(std::move(app));
  }
  int addWindow(int32_t pid, Rect frame, sim::SimAppWindow window = {}) {
    window.frame = frame;
    return windows().addWindow(pid, std::move(window));
  }
  Rect frameOf(int window) { return windows().window(window)->frame; }

  platform::Services& services() { return sim.services(); }
  sim::SimAppWindows& windows() { return sim.mac.appWindows(); }
  sim::SimAccessibility& accessibility() { return sim.mac.accessibility(); }

  // The attribute sets of one process since the log was last cleared, by attribute name.
  std::vector<std::string> setsOf(int32_t pid) {
    std::vector<std::string> names;
    for (const auto& call : accessibility().calls()) {
      if (call.kind == sim::SimAXCall::Kind::setAttributeValue && call.processIdentifier == pid)
        names.push_back(call.name);
    }
    return names;
  }

  sim::testing::SimTestMac sim;
};

}  // namespace velmora::testing
