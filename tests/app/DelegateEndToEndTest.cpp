// The real delegate on the simulated Mac's virtual clock, watched through its diagnostics file: two
// displays, a Dock preference change, a launch, clicks on tiles with and without Accessibility and
// with modifier keys, and the routes that nothing may claim.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "DiagnosticsFileSchema.h"
#include "VelmoraDelegateTestSupport.h"
#include "base/Json.h"
#include "model/DockPinDragSession.h"
#include "sim/Compositor.h"
#include "ui/VelmoraSurface.h"

namespace velmora {
namespace {

using testing::DelegateWorld;
using testing::twoDisplayScene;
using OpenKind = sim::SimWorkspace::OpenRecord::Kind;

// Drives the whole app against a simulated machine: a test builds a DelegateWorld from a scene,
// hands run() a body that clicks, drops or posts events, moves the virtual clock, and then
// compares the diagnostics file, the Dock's logs or the tiles with what should have happened.
// Nothing happens by itself between steps, so a check placed before the clock has moved sees the
// state before the queued work.
class DelegateEndToEnd : public ::testing::Test {
 protected:
  // The same path goes on the command line and into diagnostics(), so the reader and the app agree
  // on the file.
  std::string diagnosticsPath() const { return folder_.file("d.json"); }

  // Reads the file from disk on each call, so the result is what the app last wrote, not its live
  // state. A Json taken earlier does not follow later writes: advance the clock, then call this
  // again.
  Json diagnostics() const {
    std::ifstream in(diagnosticsPath());
    return Json::parse(in);
  }

  // Keeps the order of the file, so comparing the result with a list checks where each tile stands
  // as well as which tiles exist.
  static std::vector<std::string> displayedIDs(const Json& file) {
    std::vector<std::string> ids;
    for (const auto& entry : file["displayedEntries"]) ids.push_back(entry["id"]);
    return ids;
  }

  // A click at the middle of the tile for `entryID` on the bar at `surfaceIndex`, through the window
  // server, as a person's click arrives.
  static void clickTile(DelegateWorld& world, std::size_t surfaceIndex, const std::string& entryID,
                        platform::ModifierFlags modifiers = 0, int button = 0) {
    // Index 0 is the bar on the built-in display, which is hidden while Apple's Dock is there, and
    // index 1 the visible bar on the external one. An index past the end throws.
    const auto& surface = world.delegate->surfaces().at(surfaceIndex);
    DockTileView* tile = surface->tileForEntryID(entryID);
    // A fatal assertion in a helper leaves only the helper. The calling test goes on without the
    // click, and its later checks then fail as well.
    ASSERT_NE(tile, nullptr) << entryID;
    ASSERT_NE(tile->window(), nullptr);
    // Two conversions are needed because the server takes screen points: the tile's bounds go to
    // window coordinates, which is what the null view stands for, and from there to the screen.
    const Rect onScreen =
        tile->window()->convertRectToScreen(tile->convertRectToView(tile->bounds(), nullptr));
    // The modifiers are state of the server, not an argument of the click, so they are set first
    // and cleared afterwards. Left set, an Option from one click would turn the next plain click
    // into an Option-click.
    world.windowServer().setModifierFlags(modifiers);
    world.windowServer().click({onScreen.midX(), onScreen.midY()}, button);
    world.windowServer().setModifierFlags(0);
  }

  // Returns a copy of the record as it is now, or nothing when the app is not running. Fields such
  // as isHidden do not change in a copy already taken, so call it again after an event.
  static std::optional<platform::RunningApplication> runningApp(DelegateWorld& world, const std::string& id) {
    for (const auto& app : world.workspace().runningApplications()) {
      if (app.bundleIdentifier == id) return app;
    }
    return std::nullopt;
  }

  // The test framework builds a new fixture object for each test, so each test has its own
  // ScratchFolder object, and it lives until after the body and the checks that follow run().
  testing::ScratchFolder folder_{"delegate-e2e"};
};

TEST_F(DelegateEndToEnd, TheBarsFollowTheDockAndRouteClicks) {
  // Delta and Epsilon have no tile at the start. Step 2 pins Delta, and step 3 launches Epsilon,
  // which stays unpinned.
  sim::Scene scene = twoDisplayScene();
  scene.apps.push_back(sim::testing::sceneApp("local.qa.Delta", "Delta", false));
  scene.apps.push_back(sim::testing::sceneApp("local.qa.Epsilon", "Epsilon", false));
  DelegateWorld world(scene);
  auto& dispatch = world.sim.dispatch;
  // Set before run() so that the first diagnostics already report the artwork as disabled, with no
  // surface using it.
  world.settings().set("nativeArtwork", PlistValue(false));

  // The body runs while the app is up, and run() returns after the quit at its end. That is why
  // the checks for termination and left-over observers stand after this call.
  world.run({"velmora", "--diagnostics-file", diagnosticsPath()}, [&] {
    // (1) Start: a bar on each display; the one on the Dock's display gives way to it.
    dispatch.advance(0.2);
    Json file = diagnostics();
    EXPECT_EQ(world.sim.mac.statusBar().items().at(0).look.toolTip, "Velmora — 2 display(s)");
    // Alpha is running but is listed once, under its pin app-101. Only Gamma, which runs without a
    // pin, gets a tile with the running- prefix.
    EXPECT_EQ(displayedIDs(file),
              (std::vector<std::string>{"finder", "app-101", "app-102", "running-local.qa.Gamma",
                                        "section-others", "other-201", "trash"}));
    EXPECT_EQ(file["dockReadStatus"], "current-native-verified");
    // The bar that gives way to the Dock is hidden but still exists, so it counts here and in the
    // tooltip.
    EXPECT_EQ(file["surfaceCount"], 2);
    ASSERT_EQ(file["surfaces"].size(), 2u);
    EXPECT_EQ(file["surfaces"][0]["screenID"], testing::kBuiltInUUID);
    EXPECT_EQ(file["surfaces"][0]["yieldingToAppleDock"], true);
    EXPECT_EQ(file["surfaces"][0]["visible"], false);
    EXPECT_EQ(file["surfaces"][1]["screenID"], testing::kExternalUUID);
    EXPECT_EQ(file["surfaces"][1]["yieldingToAppleDock"], false);
    EXPECT_EQ(file["surfaces"][1]["visible"], true);
    EXPECT_EQ(file["lastActivationRoute"], "none");
    EXPECT_EQ(file["lastActivationTarget"], "");

    // Checks the file as a whole against the schema helper; the lines around it check single
    // values.
    EXPECT_EQ(testing::diagnosticsFileProblems(file), std::vector<std::string>{});
    EXPECT_EQ(file["nativeWindowStatus"], "current");
    EXPECT_EQ(file["nativeArtworkAppliedSurfaces"], 0);
    EXPECT_EQ(file["nativeArtworkStatus"], "disabled");
    EXPECT_EQ(file["permissionSetupStatus"], "verified");
    EXPECT_EQ(file["permissionSetupPreviouslyCompleted"], false);
    EXPECT_EQ(file["pinnedTitles"], (std::vector<std::string>{"Finder", "Alpha", "Beta", "Docs", "Trash"}));
    EXPECT_EQ(file["runningTitles"], (std::vector<std::string>{"Alpha", "Finder", "Gamma"}));

    // (2) Another program rewrites the Dock's preferences and makes the Dock reload them: the next
    // refresh builds new bars.
    const auto before = world.delegate->surfaces();
    // The write replaces the whole file, so the pins that should stay are listed again with their
    // old numbers. The number becomes the entry id: 103 in the new tile gives app-103 in the list
    // below.
    world.sim.mac.diskRoot().writeFileAtomically(
        world.sim.mac.dockPreferencesPath(),
        PlistValue(
            PlistValue::Dictionary{
                {"persistent-apps",
                 PlistValue(PlistValue::Array{
                     sim::testing::appTile(101, "/Applications/Alpha.app", "Alpha", "local.qa.Alpha"),
                     sim::testing::appTile(102, "/Applications/Beta.app", "Beta", "local.qa.Beta"),
                     sim::testing::appTile(103, "/Applications/Delta.app", "Delta", "local.qa.Delta")})},
                {"persistent-others", PlistValue(PlistValue::Array{
                                          sim::testing::folderTile(201, "/Users/tester/Documents", "Docs")})},
                {"show-recents", PlistValue(false)}})
            .toBinary());
    // The restart has to follow the write, as it is what makes the Dock take up the new file.
    world.sim.mac.dock().restart();
    dispatch.advance(1.5);
    file = diagnostics();
    EXPECT_EQ(displayedIDs(file),
              (std::vector<std::string>{"finder", "app-101", "app-102", "app-103", "running-local.qa.Gamma",
                                        "section-others", "other-201", "trash"}));
    // Stops the test here if a bar is missing, since the loop below indexes both lists up to 1.
    ASSERT_EQ(world.delegate->surfaces().size(), 2u);
    // The earlier list is a copy, so it still names the old surfaces after the delegate has
    // replaced its own. A difference at each index shows new bars, not old ones with new tiles.
    for (std::size_t i = 0; i < 2; ++i) EXPECT_NE(world.delegate->surfaces()[i], before[i]);

    EXPECT_EQ(file["dockReadStatus"], "current-native-verified");

    // (3) A launch: the app gets its tile on every bar, and the tile bounces. The launch is handled
    // first; the activation that follows it rebuilds the bars once more.
    ASSERT_TRUE(world.workspace().launchApplication("/Applications/Epsilon.app"));
    // Runs one queued task instead of moving the clock, so the checks fall between the launch and
    // the activation. With advance() the activation's rebuild would already have replaced the
    // tiles being looked at.
    ASSERT_TRUE(dispatch.runOne(dispatch.mainQueue()));
    for (const auto& surface : world.delegate->surfaces()) {
      DockTileView* epsilon = surface->tileForEntryID("running-local.qa.Epsilon");
      ASSERT_NE(epsilon, nullptr);
      ASSERT_NE(epsilon->layer(), nullptr);
      EXPECT_NE(epsilon->layer()->animationForKey("launchBounce"), nullptr);
      // The counter-check: Alpha was running before, so its tile must stay still while Epsilon's
      // bounces.
      EXPECT_EQ(surface->tileForEntryID("app-101")->layer()->animationForKey("launchBounce"), nullptr);
    }

    // (4) A click on Alpha's tile on D2 presses Alpha's tile in Apple's Dock.
    clickTile(world, 1, "app-101");
    dispatch.advance(1.5);
    // Guards back() on the next line, which is undefined on an empty log.
    ASSERT_FALSE(world.sim.mac.dock().pressLog().empty());
    EXPECT_EQ(world.sim.mac.dock().pressLog().back(), "Alpha");
    auto front = world.workspace().frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->bundleIdentifier, "local.qa.Alpha");
    file = diagnostics();
    EXPECT_EQ(file["lastActivationRoute"], "native-dock");
    // For an app the target is the path of its bundle, not the entry id app-101 that was clicked.
    // Step 7 shows an entry id in the same field for a window.
    EXPECT_EQ(file["lastActivationTarget"], "/Applications/Alpha.app");

    // (5) Without Accessibility the app opens through the workspace instead.
    world.sim.mac.accessibility().setTrusted(false);
    // Counted before the click so that the check below can demand exactly one more open, whatever
    // earlier steps added to the log.
    const std::size_t opens = world.workspace().openLog().size();
    clickTile(world, 1, "app-102");
    dispatch.advance(1.5);
    file = diagnostics();
    EXPECT_EQ(file["lastActivationRoute"], "workspace-fallback");
    EXPECT_EQ(file["lastActivationTarget"], "/Applications/Beta.app");
    EXPECT_EQ(file["accessibilityTrusted"], false);
    auto log = world.workspace().openLog();
    ASSERT_EQ(log.size(), opens + 1);
    EXPECT_EQ(log.back().kind, OpenKind::openApplication);
    EXPECT_EQ(log.back().urls, std::vector<Url>{Url::fileURL("/Applications/Beta.app", true)});
    EXPECT_TRUE(log.back().activates);
    // Trust is restored so that the remaining steps do not run under this step's fallback.
    world.sim.mac.accessibility().setTrusted(true);

    // (6) Option-click hides a running app; Command-click reveals an app in Finder.
    clickTile(world, 1, "running-local.qa.Gamma", platform::ModifierFlag::option);
    dispatch.advance(0.2);
    // Looked up again after the click, because the record is a copy. That it is found at all shows
    // that Gamma was hidden and not quit.
    auto gamma = runningApp(world, "local.qa.Gamma");
    ASSERT_TRUE(gamma);
    EXPECT_TRUE(gamma->isHidden);

    clickTile(world, 1, "app-101", platform::ModifierFlag::command);
    dispatch.advance(0.2);
    log = world.workspace().openLog();
    EXPECT_EQ(log.back().kind, OpenKind::revealInFinder);
    EXPECT_EQ(log.back().urls, std::vector<Url>{Url::fileURL("/Applications/Alpha.app", true)});

    // (7) A minimized window or a Handoff item that nothing can press is reported, never claimed.
    world.sim.mac.alerts().clear();
    // The two entries are made by hand with ids that were never read from the Dock, so there is no
    // item behind them to press.
    world.delegate->activateEntry(
        {"native-window-1", "Report", std::nullopt, std::nullopt, DockEntryKind::window}, true);
    world.delegate->activateEntry(
        {"native-window-2", "Safari", std::nullopt, std::nullopt, DockEntryKind::handoff}, true);
    dispatch.advance(0.1);
    file = diagnostics();
    EXPECT_EQ(file["lastActivationRoute"], "native-window-unavailable");
    // Both entries raise an alert, but only the window is recorded: the Handoff entry came second,
    // and the target still names native-window-1.
    EXPECT_EQ(file["lastActivationTarget"], "native-window-1");
    const auto alerts = world.sim.mac.alerts().shown();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].alert.informativeText,
              "That minimized window is no longer available in Apple's Dock. Refresh Velmora and try again.");
    EXPECT_EQ(alerts[1].alert.informativeText, "This Handoff item is no longer available in Apple's Dock.");

    world.delegate->quitApplication();
  });

  EXPECT_TRUE(world.sim.mac.application().hasTerminated());
  // Quitting must remove every observer the app added; one left behind could be called after its
  // owner is gone.
  EXPECT_EQ(world.workspace().notificationCenter().observerCount(), 0u);
}

TEST_F(DelegateEndToEnd, MinimizedWindowsAndHandoffItemsComeFromTheDockAndArePressedThere) {
  DelegateWorld world(twoDisplayScene());
  auto& dispatch = world.sim.dispatch;
  sim::SimDock& dock = world.sim.mac.dock();
  const Url report = Url::fileURL("/Users/tester/Report.txt");
  // With VELMORA_RENDER_DIR set, the displays as they stand, in a folder of their own.
  auto render = [&](const char* name) {
    // Without the variable the helper does nothing, so a normal run writes no pictures and depends
    // on no folder.
    if (const char* folder = std::getenv("VELMORA_RENDER_DIR")) {
      world.application.displayWindowsIfNeeded();  // as the end of a run-loop turn draws
      std::filesystem::create_directories(std::filesystem::path(folder) / name);
      // An empty optional means the rendering reported no error.
      EXPECT_EQ(sim::renderAllDisplays(world.sim.mac, std::filesystem::path(folder) / name), std::nullopt);
    }
  };

  world.run({"velmora", "--diagnostics-file", diagnosticsPath()}, [&] {
    dispatch.advance(0.2);
    const int32_t alpha = runningApp(world, "local.qa.Alpha").value().processIdentifier;

    // (1) A window of Alpha is minimized: within a tick its tile stands just before the Trash.
    dock.addMinimizedWindow({"Report", report, Rect(200, 120, 800, 600), alpha, nullptr});
    // Just over one poll interval, so at least one read of the Dock falls after the window was
    // added, wherever the last poll stood.
    dispatch.advance(NativeStatePoller::kPollInterval + 0.1);
    Json file = diagnostics();
    EXPECT_EQ(file["nativeWindowStatus"], "current");
    ASSERT_EQ(file["nativeWindows"].size(), 1u);
    // The test cannot know the id beforehand, so it takes it from the file, as a string of its own
    // that outlives the reassignment of the Json below.
    const std::string token = file["nativeWindows"][0]["id"];
    EXPECT_EQ(file["nativeWindows"][0]["title"], "Report");
    // The window's tile comes after the folder pin and before the Trash, which stays last.
    EXPECT_EQ(displayedIDs(file),
              (std::vector<std::string>{"finder", "app-101", "app-102", "running-local.qa.Gamma",
                                        "section-others", "other-201", token, "trash"}));
    render("minimized-window");

    // (2) A click on it restores the window through the Dock, and the tile goes with the next read.
    clickTile(world, 1, token);
    dispatch.advance(0.1);
    EXPECT_EQ(diagnostics()["lastActivationRoute"], "native-window-dock");
    EXPECT_EQ(diagnostics()["lastActivationTarget"], token);
    ASSERT_EQ(dock.restoredWindows().size(), 1u);
    // The frame is the one given when the window was minimized, so the Dock restored this very
    // window.
    EXPECT_EQ(dock.restoredWindows()[0].windowFrame, Rect(200, 120, 800, 600));
    EXPECT_TRUE(diagnostics()["nativeWindows"].empty());
    EXPECT_EQ(world.delegate->surfaces().at(1)->tileForEntryID(token), nullptr);

    // (3) A window that left the Dock after the last read is reported, never pressed blindly.
    const int notes = dock.addMinimizedWindow({"Notes", std::nullopt, Rect(0, 0, 400, 300), alpha, nullptr});
    dispatch.advance(NativeStatePoller::kPollInterval + 0.1);
    const std::string gone = diagnostics()["nativeWindows"].at(0)["id"];
    // The clock must not move between this removal and the click. The bar then still shows the
    // tile from its last read, which is the stale state under test; after another poll clickTile
    // would find no tile.
    dock.removeItem(notes);
    world.sim.mac.alerts().clear();
    // Together with the check after the click, this proves that no other Dock item was pressed in
    // place of the missing one.
    const std::size_t presses = dock.pressLog().size();
    clickTile(world, 1, gone);
    dispatch.advance(0.1);
    EXPECT_EQ(diagnostics()["lastActivationRoute"], "native-window-unavailable");
    EXPECT_EQ(dock.pressLog().size(), presses);
    const auto alerts = world.sim.mac.alerts().shown();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].alert.informativeText,
              "That minimized window is no longer available in Apple's Dock. Refresh Velmora and try again.");

    // (4) A Handoff item exists only through the live Dock; a click on its tile presses it there.
    dock.addHandoffItem({"Safari from iPhone", Url::parse("https://example.com/")});
    dispatch.advance(NativeStatePoller::kPollInterval + 0.1);
    file = diagnostics();
    const auto& entries = file["displayedEntries"];
    auto handoff =
        std::find_if(entries.begin(), entries.end(), [](const Json& e) { return e["kind"] == "handoff"; });
    // Guards the dereferences below, which are undefined when no Handoff entry was found.
    ASSERT_NE(handoff, entries.end());
    EXPECT_EQ((*handoff)["title"], "Safari from iPhone");
    render("handoff");
    clickTile(world, 1, (*handoff)["id"]);
    dispatch.advance(0.1);
    EXPECT_EQ(dock.pressLog().back(), "Safari from iPhone");
    // The value dates from step 3. The press log is therefore what proves the Handoff press, not
    // the route.
    EXPECT_EQ(diagnostics()["lastActivationRoute"],
              "native-window-unavailable");  // a Handoff press leaves it

    world.delegate->quitApplication();
  });
}

TEST_F(DelegateEndToEnd, ASceneWindowThatStartsMinimizedShowsOnTheBarBeforeTheTrash) {
  sim::Scene scene = twoDisplayScene();
  // Two windows of one app, one minimized and one open, so the test shows that a tile comes from
  // being minimized and not from merely existing. The scene must be complete before the world is
  // built from it.
  scene.apps[1].windows = {
      {.title = "Quarterly Report", .frame = Rect(200, 120, 800, 600), .minimized = true},
      {.title = "Open Window", .frame = Rect(100, 100, 400, 300)}};
  DelegateWorld world(scene);
  world.run({"velmora", "--diagnostics-file", diagnosticsPath()}, [&] {
    // Leaves room for the start as well as one full poll, since the window is there from the
    // beginning and is first seen by a read of the Dock.
    world.sim.dispatch.advance(NativeStatePoller::kPollInterval + 0.2);
    const Json file = diagnostics();
    const std::vector<std::string> titles = file["displayedTitles"];
    // The index below is unsigned arithmetic: with fewer than two titles, size() - 2 would wrap
    // round to a huge number.
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles[titles.size() - 2], "Quarterly Report");
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Open Window"), 0);
    ASSERT_EQ(file["nativeWindows"].size(), 1u);
    const std::string token = file["nativeWindows"][0]["id"];
    // Taken from the second bar because the first gives way to the Dock, and its window would not
    // be visible.
    const DockTileView* tile = world.delegate->surfaces().at(1)->tileForEntryID(token);
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(tile->window(), nullptr);
    EXPECT_TRUE(tile->window()->isVisible());
    world.delegate->quitApplication();
  });
}

TEST_F(DelegateEndToEnd, TheDiagnosticsFileOfAFullRunHoldsEveryKeyWithItsType) {
  sim::Scene scene = twoDisplayScene();
  scene.apps[1].badge = "3";  // Alpha
  DelegateWorld world(scene);
  auto& dispatch = world.sim.dispatch;
  sim::SimDock& dock = world.sim.mac.dock();
  world.run({"velmora", "--diagnostics-file", diagnosticsPath()}, [&] {
    dispatch.advance(0.2);
    // A minimized window, a click on a tile and the Dock's own menu of a tile, read as a right-click
    // reads it, so that every list of the file has something in it.
    const int32_t alpha = runningApp(world, "local.qa.Alpha").value().processIdentifier;
    dock.addMinimizedWindow({"Report", std::nullopt, Rect(200, 120, 800, 600), alpha, nullptr});
    dispatch.advance(NativeStatePoller::kPollInterval + 0.1);
    clickTile(world, 1, "app-101");
    // The zero stands for no modifiers and is there only to reach the button argument. This click
    // opens the menu, while the one before it sets the activation route.
    clickTile(world, 1, "app-101", 0, testing::kRightMouseButton);
    // Runs the work already queued, which brings the menu up, without waiting for timers.
    dispatch.runUntilIdle();
    ASSERT_TRUE(world.sim.mac.menus().isTracking());
    // The menu is closed before the clock moves on, so that a full refresh interval passes with
    // nothing tracked and the captured menu reaches the file.
    world.sim.mac.menus().dismiss();
    dispatch.advance(VelmoraDelegate::kRefreshInterval + 0.1);

    // The file is read once and checked both as raw text and as parsed values, so the two checks
    // speak of the same write.
    std::ifstream in(diagnosticsPath());
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(testing::diagnosticsTextProblems(text), std::vector<std::string>{});
    const Json file = Json::parse(text);
    EXPECT_EQ(testing::diagnosticsFileProblems(file), std::vector<std::string>{});

    EXPECT_EQ(file["screens"].size(), 2u);
    EXPECT_EQ(
        file["screens"][0],
        (Json{{"name", "Built-in"}, {"frame", "{{0, 0}, {1440, 900}}"}, {"id", testing::kBuiltInUUID}}));
    EXPECT_EQ(file["nativeWindows"].size(), 1u);
    // Badges are keyed by entry id, so Alpha's badge appears under its pin app-101.
    EXPECT_EQ(file["badgeLabels"], (Json{{"app-101", "3"}}));
    EXPECT_EQ(file["lastActivationRoute"], "native-dock");
    EXPECT_EQ(file["lastActivationTarget"], "/Applications/Alpha.app");
    EXPECT_EQ(file["nativeMenuStatus"], "captured");
    EXPECT_FALSE(file["nativeMenuItems"].empty());
    EXPECT_FALSE(file["nativeMenuMetadata"].empty());
    EXPECT_FALSE(file["nativeAppOrder"].empty());
    EXPECT_EQ(file["surfaceCount"], 2);
    EXPECT_EQ(file["permissionSetupStatus"], "verified");
    EXPECT_EQ(file["selectedDisplay"], "auto");
    EXPECT_EQ(file["iconSize"], 64) << "the Dock's default, the scene setting none";
    // Compared with the bundle's own value, so a new version number needs no change here.
    EXPECT_EQ(file["version"], world.sim.mac.mainBundle()
                                   .objectForInfoDictionaryKey("CFBundleShortVersionString")
                                   ->string()
                                   ->c_str());
    world.delegate->quitApplication();
  });
}

TEST_F(DelegateEndToEnd, DraggingAPinAlongABarReordersTheDockAndTheBars) {
  DelegateWorld world(twoDisplayScene());
  auto& dispatch = world.sim.dispatch;
  world.run({"velmora", "--diagnostics-file", diagnosticsPath()}, [&] {
    dispatch.advance(0.2);
    // Kept to show later that the Dock really restarted: a new process has another id.
    const int oldDock = world.sim.mac.dock().processIdentifier().value();
    const auto& surface = world.delegate->surfaces().at(1);
    // Holding a share keeps the old bar alive through the rebuild. Without it a new bar could get
    // the same address, and the comparison at the end would mean nothing.
    std::shared_ptr<DockBarView> bar = surface->bar()->sharedAs<DockBarView>();
    DockTileView* beta = surface->tileForEntryID("app-102");
    DockTileView* alpha = surface->tileForEntryID("app-101");
    ASSERT_TRUE(bar && beta && alpha);

    platform::Pasteboard& pasteboard = world.sim.mac.dragPasteboard();
    // Cleared first so that the pin is the only thing on the pasteboard. The pin is carried as its
    // entry id under the app's own pasteboard type, which marks the drag as a pin and not a file.
    pasteboard.clearContents();
    platform::PasteboardItem pin;
    pin.setString("app-102", DockPinDragSession::pinPasteboardType());
    pasteboard.writeObjects({pin});
    // Twelve points inside Alpha's left edge, so the pin lands before Alpha: 101, 102 becomes 102,
    // 101. The point is converted to window coordinates, as dragging information carries it.
    const Point over = bar->convertPointToView({alpha->frame().minX() + 12, alpha->frame().midY()}, nullptr);
    const kit::DraggingInfo drag{beta, pasteboard, over,
                                 platform::DragOperation::move | platform::DragOperation::copy};
    // The drag offers both move and copy; for a pin of its own the bar must choose move.
    EXPECT_EQ(bar->draggingEntered(drag), platform::DragOperation::move);
    ASSERT_TRUE(bar->insertionLine());
    world.application.displayWindowsIfNeeded();
    if (const char* folder = std::getenv("VELMORA_RENDER_DIR")) {
      std::filesystem::create_directories(std::string(folder) + "/pin-drag");
      EXPECT_EQ(sim::renderAllDisplays(world.sim.mac, std::string(folder) + "/pin-drag"), std::nullopt);
    }
    EXPECT_TRUE(bar->performDragOperation(drag));
    // Asked of the delegate directly and before the clock moves, because the saving state is
    // brief: the drop has been accepted, but the Dock has not yet reloaded.
    EXPECT_EQ(world.delegate->diagnostics()["lastPinEditStatus"], "saving");

    dispatch.advance(1.0);
    const Json file = diagnostics();
    EXPECT_EQ(file["lastPinEditStatus"], "saved-and-dock-reloaded");
    EXPECT_EQ(displayedIDs(file),
              (std::vector<std::string>{"finder", "app-102", "app-101", "running-local.qa.Gamma",
                                        "section-others", "other-201", "trash"}));
    EXPECT_NE(world.sim.mac.dock().processIdentifier().value(), oldDock);
    EXPECT_NE(world.delegate->surfaces().at(1)->bar(), bar.get());

    // Reads the preferences back from the disk, so the new order is proved by the stored file and
    // not only by the app's own report.
    const auto bytes = world.sim.mac.diskRoot().readFile(world.sim.mac.dockPreferencesPath());
    const auto stored = PlistValue::fromBytes(bytes.value());
    // Optional numbers let a tile without a number show up as an empty value, which fails the
    // comparison instead of being skipped.
    std::vector<std::optional<int64_t>> guids;
    for (const auto& tile : *stored->find("persistent-apps")->array())
      guids.push_back(tile.find("GUID")->integer());
    EXPECT_EQ(guids, (std::vector<std::optional<int64_t>>{102, 101}));
  });
}

TEST_F(DelegateEndToEnd, AFolderTileTogglesItsStack) {
  DelegateWorld world(twoDisplayScene());
  auto& dispatch = world.sim.dispatch;
  // Maps the simulated path to the real folder behind it, so that ordinary file streams can put
  // two files there.
  const auto host = *world.sim.root().hostPath("/Users/tester/Documents");
  std::filesystem::create_directories(host);
  std::ofstream(host / "b.txt") << "b";
  std::ofstream(host / "a.txt") << "a";
  // The folder pin's stored style: a list.
  PlistValue pin = sim::testing::folderTile(201, "/Users/tester/Documents", "Docs");
  // The dictionaries are copies, so the change works from the inside out: alter the tile data, put
  // it back into the tile, then put the tile into the preferences. Changing a copy alone would
  // leave the pin as it was.
  PlistValue::Dictionary tile = *pin.dictionary();
  PlistValue::Dictionary data = *tile.at("tile-data").dictionary();
  data.insert_or_assign("showas", PlistValue(3));
  tile.insert_or_assign("tile-data", PlistValue(data));
  // Stored before run(), so the style is already there when the app first reads the pins.
  world.sim.services().preferences.setValue(
      "persistent-others", PlistValue(PlistValue::Array{PlistValue(tile)}), "com.apple.dock");

  world.run({"velmora"}, [&] {
    dispatch.advance(0.2);
    const std::size_t opens = world.workspace().openLog().size();
    clickTile(world, 1, "other-201");
    dispatch.advance(0.1);
    const auto stack = world.stackWindow();
    ASSERT_TRUE(stack.has_value()) << "the click opened the stack, not the folder";
    // The count is unchanged, so the click did not also open the folder in the Finder.
    EXPECT_EQ(world.workspace().openLog().size(), opens);
    EXPECT_EQ(stack->description.frame.width(), 340) << "the stored list style";
    EXPECT_TRUE(world.barsHeld()) << "an open stack holds the bars as an open menu does";

    clickTile(world, 1, "other-201");
    EXPECT_FALSE(world.stackWindow().has_value()) << "a second click on the tile closes it";
    EXPECT_FALSE(world.barsHeld());

    clickTile(world, 1, "other-201");
    dispatch.advance(0.1);
    ASSERT_TRUE(world.stackWindow().has_value());
    world.workspace().notificationCenter().post(
        {platform::WorkspaceNotificationName::activeSpaceDidChange, {}});
    dispatch.advance(0.1);
    EXPECT_FALSE(world.stackWindow().has_value()) << "a Space change closes it";
    EXPECT_FALSE(world.barsHeld());

    // The stack is already closed here, so finding none afterwards shows that Command-click does
    // not open one.
    clickTile(world, 1, "other-201", platform::ModifierFlag::command);
    EXPECT_FALSE(world.stackWindow().has_value());
    EXPECT_EQ(world.workspace().openLog().back().urls,
              std::vector<Url>{Url::fileURL("/Users/tester/Documents", true)})
        << "Command-click opens the folder itself";

    // The Finder that the Command-click brought forward: its activation, an event that closes a
    // stack, arrives before the next click.
    dispatch.runUntilIdle();
    clickTile(world, 1, "other-201");
    dispatch.advance(0.1);
    ASSERT_TRUE(world.stackWindow().has_value());
    // Quits with the stack still open on purpose; the check after run() needs something that
    // stopping has to close.
    world.delegate->quitApplication();
  });
  EXPECT_FALSE(world.stackWindow().has_value()) << "stopping closes the stack";
}

// Each of the workspace events the delegate follows closes an open stack first: an open stack holds
// refreshes, and the event's own refresh must reach the bars, as a launch or a quit shows at once.
TEST_F(DelegateEndToEnd, EveryWorkspaceEventClosesTheStackAndItsRefreshReachesTheBars) {
  namespace Name = platform::WorkspaceNotificationName;
  DelegateWorld world(twoDisplayScene());
  const std::string gamma = "running-local.qa.Gamma";
  // An empty gammaShown means the event changes no tile, so only the closing of the stack and the
  // release of the bars are checked.
  struct Case {
    const char* what;
    std::function<void()> event;
    std::optional<bool> gammaShown;  // after the event, for a launch or a quit
  };
  // The name is captured by copy because the parameter is gone when the event is fired later from
  // the loop; the world outlives the list and can be held by reference.
  auto post = [&](const char* name) {
    return [&, name] { world.workspace().notificationCenter().post({name, {}}); };
  };
  // The order of the first two matters, since all cases share one world: Gamma runs at the start,
  // so it can quit, and only then can the launch bring its tile back.
  const std::vector<Case> cases = {
      {"a quit",
       [&] { world.workspace().quitApplication(runningApp(world, "local.qa.Gamma")->processIdentifier); },
       false},
      {"a launch", [&] { ASSERT_TRUE(world.workspace().launchApplication("/Applications/Gamma.app")); },
       true},
      {"an activation", post(Name::didActivateApplication), std::nullopt},
      {"a hidden app", post(Name::didHideApplication), std::nullopt},
      {"an app shown again", post(Name::didUnhideApplication), std::nullopt},
      {"a wake", post(Name::didWake), std::nullopt},
      {"a screen wake", post(Name::screensDidWake), std::nullopt},
      {"a Space change", post(Name::activeSpaceDidChange), std::nullopt},
  };
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    ASSERT_NE(world.delegate->surfaces().at(1)->tileForEntryID(gamma), nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      clickTile(world, 1, "other-201");
      world.sim.dispatch.advance(0.1);
      // Each case needs its own open stack, because the one before has closed it. Without this
      // check a click that opened nothing would let the case pass.
      ASSERT_TRUE(world.stackWindow().has_value());
      c.event();
      world.sim.dispatch.runUntilIdle();  // the event arrives; no refresh tick comes meanwhile
      EXPECT_FALSE(world.stackWindow().has_value());
      if (c.gammaShown) {
        // Compares presence with the expected flag: after the quit the tile must be null, after
        // the launch it must not be.
        EXPECT_EQ(world.delegate->surfaces().at(1)->tileForEntryID(gamma) != nullptr, *c.gammaShown);
      }
      // Only now: asking rebuilds bars that do not hold, which would hide a lost refresh above.
      EXPECT_FALSE(world.barsHeld());
    }
  });
}

// Files from the file manager dropped on the Docs tile of the second bar through the shell's own
// actions: a collision is refused in the alert with nothing moved, a clean drop moves, and holding
// the drag over the tile opens the folder's stack.
TEST_F(DelegateEndToEnd, FilesDroppedOnAFolderTileMoveReportCollisionsAndSpringTheStack) {
  DelegateWorld world(twoDisplayScene());
  auto& dispatch = world.sim.dispatch;
  const sim::DiskRoot& root = world.sim.mac.diskRoot();
  const std::string docs = "/Users/tester/Documents";
  // Returns nothing because a fatal assertion may only be used in a function without a result.
  auto write = [&](const std::string& path, std::string_view text) {
    ASSERT_TRUE(root.writeFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end())));
  };
  root.createDirectories("/Users/tester/Desktop");
  write(docs + "/plan.txt", "old");
  write("/Users/tester/Desktop/plan.txt", "new");
  write("/Users/tester/Desktop/free.txt", "free");
  // The free file comes first, so moving files one by one until a collision would already have
  // taken it away. That it stays on the Desktop shows that the whole drop was refused.
  const std::vector<Url> both{Url::fileURL("/Users/tester/Desktop/free.txt"),
                              Url::fileURL("/Users/tester/Desktop/plan.txt")};
  world.run({"velmora"}, [&] {
    dispatch.advance(0.2);
    DockTileView* folder = world.delegate->surfaces().at(1)->tileForEntryID("other-201");
    ASSERT_TRUE(folder && folder->window());
    const Rect onScreen =
        folder->window()->convertRectToScreen(folder->convertRectToView(folder->bounds(), nullptr));
    // Worked out once and used for both drags, as the tile stays where it is between them.
    const Point over{onScreen.midX(), onScreen.midY()};
    sim::SimWindowServer& server = world.windowServer();
    world.sim.mac.alerts().clear();

    // The drag starts away from the tile, so the move that follows is what brings it over the tile
    // and makes the tile answer.
    server.beginForeignDrag(sim::SimWindowServer::fileManagerDrag(both), {2500, 700});
    server.moveMouse(over);
    EXPECT_EQ(server.lastDragOperation(), platform::DragOperation::move);
    server.mouseUp(over);
    dispatch.advance(0.1);
    auto alerts = world.sim.mac.alerts().shown();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(
        alerts[0].alert.informativeText,
        "An item named \u201cplan.txt\u201d already exists. Resolve this in Finder; no items were replaced.");
    EXPECT_TRUE(root.itemExists("/Users/tester/Desktop/free.txt"));
    // The file in Documents still reads "old" where the dragged one holds "new", so nothing was
    // overwritten.
    EXPECT_EQ(root.readFile(docs + "/plan.txt"), (std::vector<uint8_t>{'o', 'l', 'd'}));

    // Only free.txt this time, which has no namesake in Documents.
    server.beginForeignDrag(sim::SimWindowServer::fileManagerDrag({both[0]}), {2500, 700});
    server.moveMouse(over);
    // The pointer rests on the tile for the full spring delay with the button still down; a drop
    // before that would not test the spring.
    dispatch.advance(DockTileView::kSpringDelay);
    EXPECT_TRUE(world.stackWindow().has_value()) << "the held drag opened the Docs stack";
    server.mouseUp(over);
    dispatch.advance(0.1);
    EXPECT_FALSE(root.itemExists("/Users/tester/Desktop/free.txt"));
    EXPECT_TRUE(root.itemExists(docs + "/free.txt"));
    // Still the one alert of the first drop, since the list was not cleared in between: the second
    // drop raised none.
    EXPECT_EQ(world.sim.mac.alerts().shown().size(), 1u);

    world.delegate->quitApplication();
  });
}

}  // namespace
}  // namespace velmora
