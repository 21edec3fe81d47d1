#pragma once

// The Dock the tick benchmarks read: Finder, `pinnedApps` pinned apps (the first 10 running), 2
// running apps that are not pinned, the separator, a folder, a document, a web address and the Trash.

#include "sim/SimDockTestSupport.h"

namespace velmora::bench {

inline sim::Scene sceneWithPinnedAppsAndOthers(int pinnedApps) {
  namespace st = sim::testing;
  sim::Scene scene = st::sceneWithPinnedApps(pinnedApps, 10);
  scene.apps.push_back(st::sceneApp("local.bench.one", "Running One", true));
  scene.apps.push_back(st::sceneApp("local.bench.two", "Running Two", true));
  (*scene.dockPreferences)["persistent-others"] =
      PlistValue::Array{st::folderTile(901, "/Users/tester/Documents", "Documents"),
                        st::documentTile(902, "/Users/tester/Report.pdf", "Report"),
                        st::webTile(903, "https://example.com/", "Example")};
  scene.files.push_back("/Users/tester/Report.pdf");
  return scene;
}

}  // namespace velmora::bench
