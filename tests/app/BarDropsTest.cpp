/*
 * Exercises file drops, the resize handle and keyboard focus by calling the actions the delegate
 * gave its bars, or its status menu, and then reads the outcome from the diagnostics, the
 * preferences and the simulated system. No drag is simulated: DropWorld calls the drop action of
 * the second bar directly. Time stands still until a test advances the dispatcher, which is why a
 * drop can be seen first as requested and, once the queue has run, as confirmed or failed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VelmoraDelegateTestSupport.h"
#include "app/LaunchRules.h"
#include "ui/DockBarView.h"

namespace velmora {
namespace {

using testing::DelegateWorld;
using testing::twoDisplayScene;

// A path on the simulated Mac; hostPath gives the real folder behind it, where the files are
// written.
constexpr const char* kDocuments = "/Users/tester/Documents";

struct DropWorld : DelegateWorld {
  // scene() is static because it runs before the base class exists. The files have to wait until
  // the base is built, since sim supplies their folder.
  DropWorld() : DelegateWorld(scene()) {
    const std::filesystem::path host = *sim.root().hostPath(kDocuments);
    std::filesystem::create_directories(host);
    std::ofstream(host / "notes.txt") << "notes";
    std::ofstream(host / "photo.png") << "png";
  }
  // Alpha reads text documents.
  static sim::Scene scene() {
    sim::Scene scene = twoDisplayScene();
    scene.apps[1].documentTypes = {{{"txt"}, {}}};
    return scene;
  }
  // The bar's drop action on the tile, as a drop on it hands it up.
  bool drop(const std::string& id, const std::vector<std::string>& names) {
    DockTileView* tile = delegate->surfaces().at(1)->tileForEntryID(id);
    // Throws rather than returning false, which a test would mistake for a declined drop.
    if (!tile) throw std::runtime_error("no tile " + id);
    std::vector<Url> urls;
    for (const auto& name : names) urls.push_back(Url::fileURL(std::string(kDocuments) + "/" + name));
    return delegate->surfaces().at(1)->bar()->actions().dropAction(tile->entry(), urls);
  }
};

TEST(BarDrops, AnAppOpensTheDocumentsItAcceptsAndEverythingElseIsDeclined) {
  struct Case {
    const char* tile;
    std::vector<std::string> files;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"app-101", {"notes.txt"}, true},
      {"app-101", {"notes.txt", "photo.png"}, false},  // one it cannot open refuses the whole drop
      {"app-102", {"notes.txt"}, false},               // Beta declares no documents
      {"other-201", {"notes.txt"}, false},             // a folder is no app
  };
  // Each case gets its own world and diagnostics file, so a status left by one case cannot satisfy
  // the next.
  for (const Case& c : cases) {
    // The last file name tells apart cases that share a tile: the first two read "app-101
    // notes.txt" and "app-101 photo.png".
    SCOPED_TRACE(std::string(c.tile) + " " + c.files.back());
    const testing::ScratchFolder folder("bar-drops");
    const std::string file = folder.file("diagnostics.json");
    DropWorld world;
    world.run({"velmora", "--diagnostics-file", file}, [&] {
      world.sim.dispatch.advance(0.2);
      EXPECT_EQ(world.drop(c.tile, c.files), c.accepted);
      // Copied before the queue runs again, so the size check further down also proves that the
      // request went out during the drop itself.
      const auto requests = world.sim.mac.launchServices().openRequests();
      if (!c.accepted) {
        EXPECT_EQ(world.delegate->diagnostics()["lastFileDropStatus"], "declined");
        EXPECT_TRUE(requests.empty());
        // Leaves the lambda only; the loop goes on with the next case.
        return;
      }
      EXPECT_EQ(world.delegate->diagnostics()["lastFileDropStatus"], "open-requested");
      world.sim.dispatch.runUntilIdle();
      EXPECT_EQ(world.delegate->diagnostics()["lastFileDropStatus"], "open-confirmed");
      std::ifstream in(file);
      EXPECT_EQ(Json::parse(in)["lastFileDropStatus"], "open-confirmed")
          << "written when the workspace reports";
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0].applicationURL.path(), "/Applications/Alpha.app");
      EXPECT_TRUE(world.sim.mac.alerts().shown().empty());
    });
  }
}

// The drop itself still returns true, because the application accepts the file and the failure
// arrives only once the queue runs. The user then sees the error's own text in a single alert.
TEST(BarDrops, AWorkspaceThatFailsToOpenIsShownAndRecorded) {
  DropWorld world;
  world.sim.mac.launchServices().setOpenFailure(
      Error{"NSCocoaErrorDomain", 260, "The file couldn't be opened."});
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    EXPECT_TRUE(world.drop("app-101", {"notes.txt"}));
    world.sim.dispatch.runUntilIdle();
    EXPECT_EQ(world.delegate->diagnostics()["lastFileDropStatus"], "open-failed");
    const auto alerts = world.sim.mac.alerts().shown();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].alert.informativeText, "The file couldn't be opened.");
  });
}

TEST(BarDrops, TheResizeHandleWritesTheNearestWholeSizeAndTheBarsRebuildAtIt) {
  // The two sizes sit on either side of the midpoint: cutting off the fraction would turn 47.5
  // into 47, and rounding up would turn 47.49 into 48.
  for (auto [size, written] : {std::pair{47.5, 48}, std::pair{47.49, 47}}) {
    SCOPED_TRACE(size);
    DelegateWorld world(twoDisplayScene());
    world.run({"velmora"}, [&] {
      world.sim.dispatch.advance(0.2);
      // Were the starting size already the expected one, the last check would pass without a
      // rebuild.
      ASSERT_NE(world.delegate->surfaces().at(1)->bar()->tileSize(), written);
      world.delegate->surfaces().at(1)->bar()->actions().resizeAction(size);
      EXPECT_EQ(world.sim.services().preferences.copyValue("tilesize", "com.apple.dock"),
                PlistValue(written));
      // Asks the delegate for its surfaces afresh, since a rebuild can replace the bars held
      // before it.
      for (const auto& surface : world.delegate->surfaces()) EXPECT_EQ(surface->bar()->tileSize(), written);
    });
  }
}

TEST(BarDrops, FocusDockWithKeyboardShowsTheBarsAndFocusesOneBesideNoDock) {
  DelegateWorld world(twoDisplayScene());
  // Set before the run, so the bars start hidden and the menu item has something to undo.
  world.settings().set(SettingKey::manuallyHidden, PlistValue(true));
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    ASSERT_TRUE(world.chooseStatusMenuItem({"Focus Dock with Keyboard"}));
    EXPECT_FALSE(world.settings().boolForKey(SettingKey::manuallyHidden));
    const auto& surfaces = world.delegate->surfaces();
    ASSERT_EQ(surfaces.size(), 2u);
    // Establishes why focus must skip the first bar; without a Dock there, the two key-window
    // checks below would prove nothing about avoiding it.
    EXPECT_TRUE(surfaces[0]->nativeDockPresent) << "the Dock is on the first display";
    EXPECT_FALSE(surfaces[0]->panel().isKeyWindow());
    EXPECT_TRUE(surfaces[1]->panel().isKeyWindow());
    // A key window alone is not enough: the bar must also have a keyboard position to move from.
    EXPECT_TRUE(surfaces[1]->bar()->keyboardIndex().has_value());
  });
}

}  // namespace
}  // namespace velmora
