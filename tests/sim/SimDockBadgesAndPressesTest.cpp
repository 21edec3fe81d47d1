// The simulated Dock's badges (status labels of app tiles) and what a press on an app tile does.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "sim/SimDockTestSupport.h"
#include "sim/SimTestSupport.h"

namespace velmora::sim {
namespace {

using platform::AXElement;
using platform::AXError;
using testing::DockWorld;
namespace ax = platform::ax;

// The tile element of the item whose URL has `path`, through a fresh handle.
AXElement tileFor(SimDock& dock, const std::string& path) {
  // The layout is read anew at each call, so the handle belongs to the present Dock even after a
  // restart. Callers need a Dock that has a layout.
  auto layout = dock.layout();
  for (const auto& item : layout->items) {
    // Items without a URL are passed over. The path must match exactly, without a trailing slash.
    if (item.url && item.url->path() == path) return dock.tree()->element(item.object);
  }
  // A null element when no tile matches.
  return {};
}

// Goes by bundle path rather than identifier; processes without a bundle URL never match.
bool isRunning(DockWorld& world, const std::string& path) {
  auto running = world.services().workspace.runningApplications();
  return std::any_of(running.begin(), running.end(),
                     [&](const auto& app) { return app.bundleURL && app.bundleURL->path() == path; });
}

// An app without a badge answers noValue, and a tile that is no app answers attributeUnsupported.
// The two errors differ so that a reader can tell "no badge now" from "never a badge".
TEST(SimDockBadges, AppTilesAnswerTheirBadgeNoValueOrTheInjectedErrorAndKeepThemAcrossRestarts) {
  DockWorld world(testing::sceneWithPinnedApps(3));
  SimDock& dock = world.dock();
  auto& accessibility = world.accessibility();
  // Set with a trailing slash and read without it: both spellings mean the same app.
  dock.setBadge("/Applications/App 1.app/", SimDockBadge::text("11"));
  dock.setBadge("/Applications/App 2.app", SimDockBadge::failing(AXError::cannotComplete));

  auto label = [&](const std::string& path) {
    return accessibility.copyAttributeValue(tileFor(dock, path), ax::kStatusLabel);
  };
  auto one = label("/Applications/App 1.app");
  EXPECT_EQ(one.error, AXError::success);
  EXPECT_EQ(one.value, platform::AXValue("11"));
  EXPECT_EQ(label("/Applications/App 2.app").error, AXError::cannotComplete);
  EXPECT_EQ(label("/Applications/App 3.app").error, AXError::noValue);
  EXPECT_EQ(label("/System/Library/CoreServices/Finder.app").error, AXError::noValue);
  // Only app tiles carry a status label.
  EXPECT_EQ(label("/Users/tester/.Trash").error, AXError::attributeUnsupported);

  // A change shows at the next read, and the badge stays with the app when the Dock restarts.
  dock.setBadge("/Applications/App 1.app", SimDockBadge::text("12"));
  EXPECT_EQ(label("/Applications/App 1.app").value, platform::AXValue("12"));
  // The Dock's process ends here and a new one is up after restartGap, so the clock has to move on
  // before a tile can be read again.
  world.services().process.kill(dock.processIdentifier().value(), SIGHUP);
  world.dispatch.advance(dock.options().restartGap);
  EXPECT_EQ(label("/Applications/App 1.app").value, platform::AXValue("12"));
  // Clears the text, after which the tile answers as if it had never had a badge.
  dock.setBadge("/Applications/App 1.app", SimDockBadge::none());
  EXPECT_EQ(label("/Applications/App 1.app").error, AXError::noValue);
}

// The scene's badge is plain text, so "99+" passes unchanged, and leaving it out gives nullopt.
TEST(SimDockBadges, ComeFromTheScene) {
  Scene scene = testing::sceneFromJson(R"({"apps": [
      {"bundleIdentifier": "local.test.mailer", "name": "Mailer", "badge": "99+"},
      {"bundleIdentifier": "local.test.quiet", "name": "Quiet", "running": true}]})");
  ASSERT_EQ(scene.apps.size(), 2u);
  EXPECT_EQ(scene.apps[0].badge, "99+");
  EXPECT_EQ(scene.apps[1].badge, std::nullopt);

  // Pins Mailer, which is not running and would have no tile otherwise. Quiet is not pinned and
  // gets its tile from running.
  PlistValue::Dictionary prefs{
      {"persistent-apps",
       PlistValue::Array{testing::appTile(1, "/Applications/Mailer.app", "Mailer", "local.test.mailer")}}};
  scene.dockPreferences = prefs;
  testing::SimTestMac sim(scene);
  auto label = [&](const std::string& path) {
    return sim.mac.accessibility().copyAttributeValue(tileFor(sim.mac.dock(), path), ax::kStatusLabel);
  };
  EXPECT_EQ(label("/Applications/Mailer.app").value, platform::AXValue("99+"));
  EXPECT_EQ(label("/Applications/Quiet.app").error, AXError::noValue);

  for (const char* bad : {R"({"apps": [{"bundleIdentifier": "a.b", "name": "A", "badge": 3}]})",
                          R"({"apps": [{"bundleIdentifier": "a.b", "name": "A", "badge": ""}]})"}) {
    // A number and an empty string are both refused: having no badge is written by leaving the key
    // out.
    EXPECT_THROW(testing::sceneFromJson(bad), std::runtime_error) << bad;
  }
}

// One app runs and the other does not, so the two outcomes of a press are compared in the same
// world: activation keeps the pid, a launch makes a new one.
TEST(SimDockPresses, AnAcceptedPressActivatesARunningAppAndLaunchesAnotherOne) {
  DockWorld world(testing::sceneWithPinnedApps(2, 1));
  SimDock& dock = world.dock();
  auto& accessibility = world.accessibility();
  const std::string running = "/Applications/App 1.app";
  const std::string stopped = "/Applications/App 2.app";
  // Zero means not found, and the assertion below stops the test before it could compare against
  // it.
  int32_t runningPid = 0;
  for (const auto& app : world.services().workspace.runningApplications()) {
    if (app.bundleIdentifier == "local.test.app1") runningPid = app.processIdentifier;
  }
  ASSERT_NE(runningPid, 0);
  ASSERT_FALSE(isRunning(world, stopped));

  EXPECT_EQ(accessibility.performAction(tileFor(dock, running), ax::kPress), AXError::success);
  EXPECT_EQ(world.services().workspace.frontmostApplication()->processIdentifier, runningPid);
  EXPECT_EQ(accessibility.performAction(tileFor(dock, stopped), ax::kPress), AXError::success);

  auto activations = dock.activations();
  ASSERT_EQ(activations.size(), 2u);
  // The record holds the app's path, its pid and whether the press launched it, here false.
  EXPECT_EQ(activations[0], (SimDockActivation{running, runningPid, false}));
  EXPECT_EQ(activations[1].appPath, stopped);
  EXPECT_TRUE(activations[1].launched);
  auto apps = world.services().workspace.runningApplications();
  // Looks up the pid from the Dock's record in the workspace's list, which ties the two accounts
  // of the launch together.
  auto launched = std::find_if(apps.begin(), apps.end(), [&](const auto& app) {
    return app.processIdentifier == activations[1].processIdentifier;
  });
  ASSERT_NE(launched, apps.end());
  EXPECT_EQ(launched->bundleIdentifier, "local.test.app2");
  EXPECT_EQ(launched->bundleURL->path(), stopped);
  EXPECT_EQ(launched->activationPolicy, platform::ActivationPolicy::regular);
  EXPECT_EQ(world.services().workspace.frontmostApplication()->processIdentifier,
            launched->processIdentifier);
  EXPECT_EQ(dock.pressLog(), (std::vector<std::string>{"App 1", "App 2"}));
}

// An injected error must be answered without side effects, and setting success afterwards brings
// the usual launch back.
TEST(SimDockPresses, ASetResultIsAnsweredAndLeavesTheWorkspaceAlone) {
  for (AXError result :
       {AXError::invalidUIElement, AXError::cannotComplete, AXError::actionUnsupported, AXError::failure}) {
    SCOPED_TRACE(static_cast<int>(result));
    // A new world for each result, since the last step of a round leaves the app running.
    DockWorld world(testing::sceneWithPinnedApps(1));
    const std::string path = "/Applications/App 1.app";
    world.dock().setPressResult(path + "/", result);
    EXPECT_EQ(world.accessibility().performAction(tileFor(world.dock(), path), ax::kPress), result);
    // The log counts presses that arrived, including refused ones; activations holds those that
    // took effect.
    EXPECT_EQ(world.dock().pressLog(), std::vector<std::string>{"App 1"});
    EXPECT_TRUE(world.dock().activations().empty());
    EXPECT_FALSE(isRunning(world, path));

    // Replaces the error set with a trailing slash above, so both spellings reach the same entry.
    world.dock().setPressResult(path, AXError::success);
    EXPECT_EQ(world.accessibility().performAction(tileFor(world.dock(), path), ax::kPress), AXError::success);
    EXPECT_TRUE(isRunning(world, path));
  }
}

}  // namespace
}  // namespace velmora::sim
