#pragma once

// Scenes for tests that talk to the simulated Dock: tile dictionaries in the Dock's own format, a
// small scene around them, and a simulated Mac on a virtual clock.

#include <memory>
#include <string>
#include <vector>

#include "base/PlistValue.h"
#include "base/Url.h"
#include "sim/DiskRoot.h"
#include "sim/Scene.h"
#include "sim/SimulatedMac.h"
#include "sim/VirtualDispatch.h"

namespace velmora::sim::testing {

inline PlistValue tile(int64_t guid, std::string type, PlistValue::Dictionary data) {
  return PlistValue(PlistValue::Dictionary{
      {"GUID", guid}, {"tile-type", std::move(type)}, {"tile-data", PlistValue(std::move(data))}});
}

inline PlistValue fileData(const std::string& url) {
  return PlistValue(PlistValue::Dictionary{{"_CFURLString", url}, {"_CFURLStringType", 15}});
}

inline PlistValue appTile(int64_t guid, const std::string& path, const std::string& label,
                          const std::string& bundleIdentifier) {
  return tile(guid, "file-tile",
              {{"file-label", label},
               {"bundle-identifier", bundleIdentifier},
               {"file-type", 41},
               {"file-data", fileData(Url::fileURL(path, true).absoluteString())}});
}

inline PlistValue folderTile(int64_t guid, const std::string& path, const std::string& label) {
  return tile(guid, "directory-tile",
              {{"file-label", label},
               {"file-type", 2},
               {"file-data", fileData(Url::fileURL(path, true).absoluteString())}});
}

inline PlistValue documentTile(int64_t guid, const std::string& path, const std::string& label) {
  return tile(guid, "file-tile",
              {{"file-label", label},
               {"file-type", 32},
               {"file-data", fileData(Url::fileURL(path).absoluteString())}});
}

inline PlistValue webTile(int64_t guid, const std::string& url, const std::string& label) {
  return tile(guid, "url-tile", {{"label", label}, {"url", url}});
}

inline PlistValue spacerTile(int64_t guid) {
  return tile(guid, "spacer-tile", {});
}

inline SceneApp sceneApp(const std::string& bundleIdentifier, const std::string& name, bool running) {
  SceneApp app;
  app.bundleIdentifier = bundleIdentifier;
  app.name = name;
  app.path = "/Applications/" + name + ".app";
  app.running = running;
  return app;
}

inline Scene dockScene(PlistValue::Dictionary dockPreferences, std::vector<SceneApp> apps) {
  Scene scene;
  scene.name = "test scene";
  scene.userName = "tester";
  scene.dockPreferences = std::move(dockPreferences);
  scene.apps = std::move(apps);
  SceneDisplay display;
  display.name = "Built-in";
  display.frame = Rect(0, 0, 1440, 900);
  display.visibleFrame = Rect(0, 70, 1440, 805);
  display.uuid = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
  scene.displays.push_back(display);
  return scene;
}

// n pinned apps "App 1" ... "App n" (GUIDs 1 ... n), all installed; the first `running` of them run.
inline Scene sceneWithPinnedApps(int count, int running = 0) {
  PlistValue::Array pins;
  std::vector<SceneApp> apps;
  for (int i = 1; i <= count; ++i) {
    std::string name = "App " + std::to_string(i);
    std::string id = "local.test.app" + std::to_string(i);
    pins.push_back(appTile(i, "/Applications/" + name + ".app", name, id));
    apps.push_back(sceneApp(id, name, i <= running));
  }
  return dockScene(
      {{"persistent-apps", PlistValue(std::move(pins))}, {"persistent-others", PlistValue::Array{}}},
      std::move(apps));
}

// 60 items in the Dock: Finder, 52 pinned apps, 2 running apps that are not pinned, the separator, a
// folder, a document, a web address and the Trash.
inline Scene sixtyItemScene() {
  Scene scene = sceneWithPinnedApps(52, 10);
  scene.apps.push_back(sceneApp("local.test.extra1", "Extra One", true));
  scene.apps.push_back(sceneApp("local.test.extra2", "Extra Two", true));
  (*scene.dockPreferences)["persistent-others"] =
      PlistValue::Array{folderTile(901, "/Users/tester/Documents", "Documents"),
                        documentTile(902, "/Users/tester/Report.pdf", "Report"),
                        webTile(903, "https://example.com/", "Example")};
  scene.files.push_back("/Users/tester/Report.pdf");
  return scene;
}

// A simulated Mac on a virtual clock, on a fresh temporary disk root.
struct DockWorld {
  explicit DockWorld(Scene scene)
      : mac(std::make_unique<SimulatedMac>(std::move(scene), DiskRoot::temporary(), dispatch)) {}

  SimDock& dock() { return mac->dock(); }
  SimAccessibility& accessibility() { return mac->accessibility(); }
  platform::Services& services() { return mac->services(); }

  // Starts the Dock again at once, with options changed from the current ones by `change`.
  template <typename Change>
  void relaunchDock(Change change) {
    SimDockOptions options = dock().options();
    change(options);
    dock().quit();
    dock().setOptions(options);
    dock().launch();
  }

  // Replaces the Dock's preference file as another process would write it.
  void writeDockPreferences(const PlistValue::Dictionary& preferences) {
    mac->diskRoot().writeFileAtomically(mac->dockPreferencesPath(), PlistValue(preferences).toBinary());
  }

  VirtualDispatch dispatch;
  std::unique_ptr<SimulatedMac> mac;
};

}  // namespace velmora::sim::testing
