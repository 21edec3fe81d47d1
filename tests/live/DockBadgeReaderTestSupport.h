#pragma once

// A simulated Mac with a small Dock for the badge reader and the tile press, on a virtual clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live/DockBadgeReader.h"
#include "model/DockEntry.h"
#include "sim/SimDockTestSupport.h"

namespace velmora::testing {

namespace st = sim::testing;

inline const std::string kAlpha = "/Applications/Alpha.app";
inline const std::string kBeta = "/Applications/Beta.app";
inline const std::string kGamma = "/Applications/Gamma.app";
inline const std::string kDelta = "/Applications/Delta.app";      // runs, not pinned
inline const std::string kEpsilon = "/Applications/Epsilon.app";  // installed, not in the Dock
// A link to Alpha's bundle, from outside /Applications.
inline const std::string kAlphaLink = "/Users/tester/Links/Alpha.app";

// Pins Alpha, Beta and Gamma and one folder; Alpha and Delta run.
inline sim::Scene badgeScene() {
  PlistValue::Dictionary prefs{
      {"persistent-apps", PlistValue::Array{st::appTile(1, kAlpha, "Alpha", "local.test.alpha"),
                                            st::appTile(2, kBeta, "Beta", "local.test.beta"),
                                            st::appTile(3, kGamma, "Gamma", "local.test.gamma")}},
      {"persistent-others", PlistValue::Array{st::folderTile(4, "/Users/tester/Documents", "Documents")}}};
  return st::dockScene(
      std::move(prefs),
      {st::sceneApp("local.test.alpha", "Alpha", true), st::sceneApp("local.test.beta", "Beta", false),
       st::sceneApp("local.test.gamma", "Gamma", false), st::sceneApp("local.test.delta", "Delta", true),
       st::sceneApp("local.test.epsilon", "Epsilon", false)});
}

inline DockEntry appEntry(const std::string& path, const std::string& title = "App") {
  return {"app-" + title, title, Url::fileURL(path, true), std::nullopt, DockEntryKind::app};
}

// Starts the Dock again with one more app item, at `path` spelled another way (its canonical path is
// that of an item the Dock shows already): the same app on two tiles.
inline void showAppOnASecondTile(st::DockWorld& world, std::string path) {
  world.relaunchDock([path = std::move(path)](sim::SimDockOptions& options) {
    options.customize = [path](sim::SimAccessibilityTree& tree, const sim::SimDockLayout& layout) {
      auto copy = tree.addNode(layout.list, platform::ax::kDockItemRole);
      tree.setAttribute(copy, platform::ax::kSubrole, std::string(platform::ax::kApplicationDockItem));
      tree.setAttribute(copy, platform::ax::kURL, Url::fileURL(path, true));
    };
  });
}

// The reader on a simulated Mac; the world is declared first, so it outlives the reader.
struct BadgeWorld {
  explicit BadgeWorld(sim::Scene scene = badgeScene()) : world(std::move(scene)), reader(world.services()) {
    world.mac->diskRoot().createDirectories("/Users/tester/Links");
    world.mac->diskRoot().createSymlink(kAlphaLink, kAlpha);
  }

  sim::SimDock& dock() { return world.dock(); }
  sim::SimAccessibility& accessibility() { return world.accessibility(); }

  // The Dock's item for the app at `path`; fails the test when there is none.
  sim::SimDockItem item(const std::string& path) {
    const sim::SimDockLayout layout = dock().layout().value();
    for (const auto& i : layout.items) {
      if (i.url && i.url->path() == path) return i;
    }
    ADD_FAILURE() << "no Dock item for " << path;
    return {};
  }

  // Calls logged since the last clearCalls of `kind` and, when given, for `name`.
  std::size_t callsOf(sim::SimAXCall::Kind kind, std::string_view name = {}) {
    std::size_t count = 0;
    for (const auto& call : accessibility().calls())
      count += call.kind == kind && (name.empty() || call.name == name);
    return count;
  }

  // One refresh, run to its end; the test fails unless exactly one completion came.
  DockBadgeSnapshot refresh(const std::vector<DockEntry>& entries) {
    std::vector<DockBadgeSnapshot> delivered;
    reader.refreshBadges(entries,
                         [&](DockBadgeSnapshot snapshot) { delivered.push_back(std::move(snapshot)); });
    world.dispatch.runUntilIdle();
    EXPECT_EQ(delivered.size(), 1u);
    return delivered.empty() ? DockBadgeSnapshot{} : delivered.back();
  }

  st::DockWorld world;
  DockBadgeReader reader;
};

}  // namespace velmora::testing
