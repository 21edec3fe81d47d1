/*
 * Runs the application's delegate against a simulated Mac and checks what a launch, a refresh, a
 * user's edit and a stop leave behind. A DelegateWorld is built from a scene, its settings or
 * processes are prepared, and run() launches with the given arguments and calls the test's lambda
 * once the launch goes through. Simulated time moves as the lambda advances it, so many checks
 * rest on sums counted from the launch, with ordinary refreshes due every 1.5 s. Kept bars are
 * told from rebuilt ones by the addresses of the surfaces and by the world's rebuild counter, and
 * most other state is read from the diagnostics.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DiagnosticsFileSchema.h"
#include "VelmoraDelegateTestSupport.h"
#include "app/LaunchRules.h"
#include "app/SetupWindowContent.h"
#include "kit/DraggingInfo.h"
#include "model/DockPinDragSession.h"
#include "ui/VelmoraSurface.h"

namespace velmora {
namespace {

using testing::DelegateWorld;
using testing::surfacePointers;
using testing::twoDisplayScene;

// It carries the release build's bundle identifier under another path, so a launch can take it for
// a second copy of itself. Once the launch is over, it also serves as just another app that can
// take the focus.
platform::RunningApplication ownBundleCopy() {
  platform::RunningApplication copy;
  copy.bundleIdentifier = "local.tovan.Velmora";
  copy.bundleURL = Url::fileURL("/Users/tester/Downloads/Velmora.app", true);
  copy.localizedName = "Velmora";
  copy.activationPolicy = platform::ActivationPolicy::accessory;
  return copy;
}

// The setup window as the window server shows it, when it is on screen.
std::optional<sim::SimOwnWindow> shownSetupWindow(DelegateWorld& world) {
  for (int number : world.windowServer().ownWindowNumbers()) {
    auto window = world.windowServer().ownWindow(number);
    // A window counts only when it is both on screen and titled as the setup window, so one that
    // was closed or ordered out gives the same nullopt as one never made. The result is a
    // snapshot: call again after a change.
    if (window && window->onScreen && window->description.title == SetupWindowText::kTitle) return window;
  }
  return std::nullopt;
}

// The user clicks the close box in the title bar of our window numbered `windowNumber`.
void clickCloseBox(DelegateWorld& world, int windowNumber) {
  for (kit::Window* window : world.application.windows()) {
    if (window->windowNumber() != windowNumber) continue;
    // Pending display work is done before the close box is measured, since the click goes to a
    // screen point and not to the window object. With no window of that number, nothing is
    // clicked.
    world.application.displayWindowsIfNeeded();
    const Rect box = window->convertRectToScreen(window->closeButtonRect());
    world.windowServer().click({box.midX(), box.midY()});
  }
}

// Whether the setup wizard watches the permissions: Accessibility taken away shows in the
// diagnostics within one tick of its monitor. Trust stays taken away.
bool watchesPermissions(DelegateWorld& world) {
  // Call this with trust granted and the status at "verified". The last status stays in the
  // diagnostics, so an older "access-needed" would make a wizard that no longer watches look as if
  // it did.
  world.sim.mac.accessibility().setTrusted(false);
  world.sim.dispatch.advance(PermissionSetupController::kMonitorInterval + 0.1);
  return world.delegate->diagnostics()["permissionSetupStatus"] == "access-needed";
}

TEST(VelmoraDelegate, AnotherRunningCopyEndsTheLaunchUnlessPreviewing) {
  for (bool preview : {false, true}) {
    SCOPED_TRACE(preview ? "with --preview" : "without --preview");
    DelegateWorld world(twoDisplayScene());
    // The copy has to be running before run(), because the launch itself looks for it.
    world.sim.mac.processTable().launch(ownBundleCopy());
    Arguments arguments{"velmora"};
    if (preview) arguments.push_back("--preview");

    bool ran = false;
    world.run(arguments, [&] {
      ran = true;
      world.sim.dispatch.advance(0.2);
    });

    // The lambda is reached only when the launch goes through, so `ran` tells a refused launch
    // from one that ended later.
    EXPECT_EQ(ran, preview);
    EXPECT_EQ(world.sim.mac.application().hasTerminated(), !preview);
    EXPECT_EQ(world.sim.mac.statusBar().items().size(), preview ? 1u : 0u);
    EXPECT_EQ(world.workspace().notificationCenter().observerCount() > 0, preview)
        << "the runtime's observers";
    // The preview copy's bar goes to the first screen only.
    EXPECT_EQ(world.delegate->surfaces().size(), preview ? 1u : 0u);
  }
}

TEST(VelmoraDelegate, LaunchTakesTheAccessoryPolicyAndBuildsTheStatusItem) {
  DelegateWorld world(twoDisplayScene());
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    EXPECT_EQ(world.sim.mac.application().activationPolicy(), platform::ActivationPolicy::accessory);
    const auto items = world.sim.mac.statusBar().items();
    ASSERT_EQ(items.size(), 1u);
    // The look is read after 0.2 s of simulated time, when the first refresh has already put the
    // display count into the tooltip.
    EXPECT_EQ(items[0].length, kit::StatusBar::kSquareLength);
    EXPECT_EQ(items[0].look.symbolName, "rectangle.bottomthird.inset.filled");
    EXPECT_EQ(items[0].look.accessibilityDescription, "Velmora");
    EXPECT_EQ(items[0].look.toolTip, "Velmora — 2 display(s)");
    EXPECT_FALSE(items[0].look.appearsDisabled);

    // Setup was never done: the setup window is up. Reopening the application while it shows
    // brings it forward again, after another app took the focus, and opens no menu.
    const auto setup = shownSetupWindow(world);
    ASSERT_TRUE(setup.has_value());
    // The copy is launched after our own start, so it does not end this run; it is only there to
    // take the key window away.
    world.windowServer().activateApplication(world.sim.mac.processTable().launch(ownBundleCopy()));
    // Without this precondition the key window check after reopen() would pass even if reopening
    // did nothing.
    ASSERT_NE(world.windowServer().keyWindowNumber(), setup->windowNumber);
    world.sim.mac.application().reopen();
    world.sim.dispatch.runUntilIdle();
    EXPECT_FALSE(world.sim.mac.menus().isTracking());
    EXPECT_EQ(world.windowServer().keyWindowNumber(), setup->windowNumber);
    EXPECT_TRUE(world.sim.mac.application().isActive());

    // Once it is closed, reopening opens the status menu, which holds the bars as any open menu does.
    clickCloseBox(world, setup->windowNumber);
    // Reopening chooses between the window and the menu by whether the setup window shows, so the
    // menu part means something only once the window is really gone.
    ASSERT_FALSE(shownSetupWindow(world).has_value());
    world.sim.mac.application().reopen();
    world.sim.dispatch.runUntilIdle();
    EXPECT_TRUE(world.sim.mac.menus().isTracking());
    EXPECT_TRUE(world.barsHeld());
    world.sim.mac.menus().dismiss();
    EXPECT_FALSE(world.barsHeld());
  });
}

TEST(VelmoraDelegate, AForegroundTestRunIsRegularActiveAndEndsOnTime) {
  for (bool testBuild : {true, false}) {
    SCOPED_TRACE(testBuild ? "test build" : "release build");
    sim::Scene scene = twoDisplayScene();
    // The bundle identifier alone makes the difference between the two rounds: the arguments are
    // the same, and the release build ignores both the foreground and the session length ones.
    scene.ownBundle.bundleIdentifier = testBuild ? "local.preview.Velmora" : "local.tovan.Velmora";
    DelegateWorld world(scene);
    // Setup done before: the setup window does not bring a release build forward.
    world.settings().set(SettingKey::permissionSetupRevision, PlistValue(3));
    world.run({"velmora", "--qa-foreground", "--qa-session-seconds", "7"}, [&] {
      world.sim.dispatch.advance(0.2);
      EXPECT_EQ(world.sim.mac.application().activationPolicy(),
                testBuild ? platform::ActivationPolicy::regular : platform::ActivationPolicy::accessory);
      EXPECT_EQ(world.sim.mac.application().isActive(), testBuild);
      // The session is 7 s long: 0.2 + 6.7 = 6.9 s is just before its end, and the next 0.2 s
      // brings the clock to 7.1 s, just after it.
      world.sim.dispatch.advance(6.7);
      EXPECT_FALSE(world.sim.mac.application().hasTerminated());
      world.sim.dispatch.advance(0.2);
      EXPECT_EQ(world.sim.mac.application().hasTerminated(), testBuild);
    });
  }
}

TEST(VelmoraDelegate, RegisteredDefaultsNeverOverrideTheUsersValue) {
  // Without a stored value, macOS 13 answers false and macOS 14 answers true. Both stored cases
  // hold the opposite of their system's default, so an answer taken from the registered value
  // instead of the user's would fail.
  struct Case {
    int osMajor;
    std::optional<bool> stored;
    bool nativeArtwork;
  };
  for (const Case& c : {Case{13, std::nullopt, false}, Case{14, std::nullopt, true}, Case{13, true, true},
                        Case{14, false, false}}) {
    SCOPED_TRACE("macOS " + std::to_string(c.osMajor));
    sim::Scene scene = twoDisplayScene();
    scene.osVersion = {c.osMajor, 0, 0};
    DelegateWorld world(scene);
    if (c.stored) world.settings().set("nativeArtwork", PlistValue(*c.stored));
    sim::PreferenceStore& store = world.sim.mac.preferenceStore();
    // The log is cleared after the user's value is stored, so the loop below judges only what the
    // run itself writes.
    store.clearLog();
    // The lambda is empty because the defaults are registered during the launch; no simulated time
    // has to pass.
    world.run({"velmora"}, [] {});
    EXPECT_EQ(world.settings().boolForKey("nativeArtwork"), c.nativeArtwork);
    EXPECT_TRUE(world.settings().boolForKey("rememberAppWindows"));
    EXPECT_FALSE(world.settings().boolForKey("reserveSpace"));
    // Registration writes nothing to the user's domain: reads answer from the registered values.
    const std::string& domain = world.sim.mac.userDefaults().domain();
    for (const auto& entry : store.log()) EXPECT_NE(entry.domain, domain) << entry.key;
    // The count covers the three keys read above. Registering another default means raising it
    // here.
    EXPECT_EQ(world.sim.mac.userDefaults().registeredDefaults().size(), 3u);
  }
}

TEST(VelmoraDelegate, AnUnchangedRefreshKeepsTheBarsAndANewFrontmostAppRebuildsThem) {
  DelegateWorld world(twoDisplayScene());
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    const auto first = surfacePointers(*world.delegate);
    ASSERT_EQ(first.size(), 2u);
    // Later checks compare with this count and not with an absolute one, since the launch has
    // already built the bars at least once.
    const int rebuilds = world.rebuilds;

    // Going from 0.2 s to 3.3 s passes the refreshes due at 1.5 s and 3.0 s.
    world.sim.dispatch.advance(3.1);  // two ordinary refreshes
    EXPECT_EQ(surfacePointers(*world.delegate), first);
    EXPECT_EQ(world.rebuilds, rebuilds);

    // Only the signature can tell: the activation's own forced refresh has not been delivered yet.
    const auto gamma = world.workspace().runningApplications();
    auto app = std::find_if(gamma.begin(), gamma.end(),
                            [](const auto& running) { return running.bundleIdentifier == "local.qa.Gamma"; });
    ASSERT_NE(app, gamma.end());
    world.sim.mac.processTable().activate(app->processIdentifier);
    // With false the refresh is not forced: it rebuilds only when the signature differs from the
    // last one. Called straight after the activation, with no time advanced, it must notice the
    // new frontmost app by itself.
    world.delegate->refreshSurfaces(false);
    EXPECT_EQ(world.rebuilds, rebuilds + 1);
    EXPECT_NE(surfacePointers(*world.delegate), first);
  });
}

// A refresh reuses the last composition while nothing it reads changed; each change below reaches
// the displayed entries at the next refresh all the same.
TEST(VelmoraDelegate, ARefreshThatReusesItsCompositionSeesEveryChange) {
  // The displayed entries as the diagnostics list them.
  auto entryWhere = [](const Json& entries, const std::function<bool(const Json&)>& test) {
    return std::find_if(entries.begin(), entries.end(), test) != entries.end();
  };
  auto titled = [&](const std::string& id, const std::string& title) {
    // The returned test copies id and title. The cases keep it long after titled() has returned,
    // when references to its arguments would dangle.
    return [=](const Json& entries) {
      return entryWhere(entries, [&](const Json& e) { return e["id"] == id && e["title"] == title; });
    };
  };
  // Matches by kind where the case has no fixed entry ID to look for, such as a minimized window
  // or a Handoff item.
  auto ofKind = [&](const std::string& kind, const std::string& title) {
    return [=](const Json& entries) {
      return entryWhere(entries, [&](const Json& e) { return e["kind"] == kind && e["title"] == title; });
    };
  };
  auto pid = [](DelegateWorld& world, const std::string& bundleID) {
    for (const auto& app : world.workspace().runningApplications())
      if (app.bundleIdentifier == bundleID) return app.processIdentifier;
    // Zero means that no running application has this bundle identifier.
    return 0;
  };
  const Url projects = Url::fileURL("/Users/tester/Projects");
  // Minimized windows and Handoff items reach the entries through the poller, so one poll has to
  // pass before a refresh can show them. Launches, quits and files on disk need no such wait, and
  // their cases refresh at once.
  auto settleLiveReads = [](DelegateWorld& world) {
    world.sim.dispatch.advance(NativeStatePoller::kPollInterval + 0.1);
  };
  // `shows` must be false after `before` and the first refresh, and true after `change` and the
  // second. A new case needs a test that its own change flips.
  struct Case {
    const char* name;
    std::function<void(DelegateWorld&)> before;  // before the first refresh
    std::function<void(DelegateWorld&)> change;  // between the refreshes
    std::function<bool(const Json&)> shows;
  };
  const std::vector<Case> cases{
      {"a pin renamed in the Dock's preferences", [](DelegateWorld&) {},
       [](DelegateWorld& world) {
         // The preferences file is replaced whole, so the edit starts from the scene's full domain
         // and changes one tile. The tile keeps its number 102, hence the entry ID "app-102", and
         // only its title becomes "Bravo".
         PlistValue::Dictionary domain = *twoDisplayScene().dockPreferences;
         PlistValue::Array apps = *domain["persistent-apps"].array();
         apps[1] = sim::testing::appTile(102, "/Applications/Beta.app", "Bravo", "local.qa.Beta");
         domain["persistent-apps"] = PlistValue(apps);
         ASSERT_TRUE(world.sim.mac.diskRoot().writeFileAtomically(world.sim.mac.dockPreferencesPath(),
                                                                  PlistValue(domain).toBinary()));
       },
       titled("app-102", "Bravo")},
      {"an app launched", [](DelegateWorld&) {},
       [](DelegateWorld& world) {
         ASSERT_TRUE(world.workspace().launchApplication("/Applications/Delta.app"));
       },
       titled("running-local.qa.Delta", "Delta")},
      {"an app quit", [](DelegateWorld&) {},
       [&](DelegateWorld& world) { world.workspace().quitApplication(pid(world, "local.qa.Gamma")); },
       [&](const Json& entries) { return !titled("running-local.qa.Gamma", "Gamma")(entries); }},
      {"a window minimized", [](DelegateWorld&) {},
       [&](DelegateWorld& world) {
         world.sim.mac.dock().addMinimizedWindow(
             {"Report", std::nullopt, Rect(200, 120, 800, 600), pid(world, "local.qa.Alpha"), nullptr});
         settleLiveReads(world);
       },
       ofKind("window", "Report")},
      {"a Handoff item in the Dock", [](DelegateWorld&) {},
       [&](DelegateWorld& world) {
         world.sim.mac.dock().addHandoffItem({"Safari from iPhone", Url::parse("https://example.com/")});
         settleLiveReads(world);
       },
       ofKind("handoff", "Safari from iPhone")},
      // Only the disk changes: the Dock's item stays as it was.
      {"a folder made where a file item of the Dock points",
       [&](DelegateWorld& world) {
         world.sim.mac.dock().addHandoffItem(
             {"Projects", projects, std::string(platform::ax::kFileDockItem)});
         settleLiveReads(world);
       },
       [](DelegateWorld& world) {
         // The refresh follows without a poll in between, so the kind can become "folder" only if
         // the refresh looks at the disk again and does not trust the composition it kept.
         ASSERT_TRUE(world.sim.mac.diskRoot().createDirectories("/Users/tester/Projects"));
       },
       ofKind("folder", "Projects")},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    sim::Scene scene = twoDisplayScene();
    // Delta is installed but not running and has no pin, so it has no entry until its case
    // launches it.
    scene.apps.push_back(sim::testing::sceneApp("local.qa.Delta", "Delta", false));
    DelegateWorld world(std::move(scene));
    world.run({"velmora"}, [&] {
      world.sim.dispatch.advance(0.2);
      test.before(world);
      // This refresh leaves a composition made after `before`, which the refresh after the change
      // could wrongly reuse.
      world.delegate->refreshSurfaces(false);
      ASSERT_FALSE(test.shows(world.delegate->diagnostics()["displayedEntries"]));
      test.change(world);
      world.delegate->refreshSurfaces(false);
      EXPECT_TRUE(test.shows(world.delegate->diagnostics()["displayedEntries"]));
    });
  }
}

// The signature is written again only when one of its parts changed; each change below rebuilds the
// bars at the next refresh, before any notice of it arrives, and once only.
TEST(VelmoraDelegate, AKeptSignatureStillRebuildsTheBarsForEveryChange) {
  // No `change` here advances the clock. The refresh that follows must find the difference by
  // comparing, not by being told.
  struct Case {
    const char* name;
    std::function<void(DelegateWorld&)> change;
  };
  const std::vector<Case> cases{
      {"the Dock's icon size",
       [](DelegateWorld& world) {
         PlistValue::Dictionary domain = *twoDisplayScene().dockPreferences;
         domain["tilesize"] = PlistValue(std::int64_t{40});
         ASSERT_TRUE(world.sim.mac.diskRoot().writeFileAtomically(world.sim.mac.dockPreferencesPath(),
                                                                  PlistValue(domain).toBinary()));
       }},
      {"a pinned app launched",
       [](DelegateWorld& world) {
         // Beta is pinned already, so its launch adds no tile; the signature has to cover whether
         // a pinned app is running.
         ASSERT_TRUE(world.workspace().launchApplication("/Applications/Beta.app"));
       }},
      {"the bars' edge",
       [](DelegateWorld& world) { world.settings().set(SettingKey::edgeOverride, PlistValue("left")); }},
      {"auto-hide",
       [](DelegateWorld& world) { world.settings().set(SettingKey::autoHideVelmora, PlistValue(true)); }},
      {"a display's frame",
       [](DelegateWorld& world) {
         // Only the second display's frames change. The number of displays stays the same, so
         // counting them would not be enough.
         auto displays = world.sim.mac.screens().displays();
         displays[1].frame = Rect(1440, 0, 2560, 1440);
         displays[1].visibleFrame = Rect(1440, 0, 2560, 1415);
         world.sim.mac.screens().setDisplays(displays);
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    DelegateWorld world(twoDisplayScene());
    world.run({"velmora"}, [&] {
      world.sim.dispatch.advance(0.2);
      world.delegate->refreshSurfaces(false);
      const auto bars = surfacePointers(*world.delegate);
      const int rebuilds = world.rebuilds;
      world.delegate->refreshSurfaces(false);
      // Two refreshes in a row without a rebuild show that the signature has settled. Otherwise a
      // rebuild left over from the launch could be taken for the effect of the change.
      ASSERT_EQ(world.rebuilds, rebuilds);

      test.change(world);
      world.delegate->refreshSurfaces(false);
      // The count must rise by exactly one: for example from 1 to 2 at this refresh, and still 2
      // after the next. Were the new signature not stored, the next refresh would differ again and
      // rebuild again.
      EXPECT_EQ(world.rebuilds, rebuilds + 1);
      EXPECT_NE(surfacePointers(*world.delegate), bars);
      world.delegate->refreshSurfaces(false);
      EXPECT_EQ(world.rebuilds, rebuilds + 1) << "the new signature was kept";
    });
  }
}

TEST(VelmoraDelegate, AnOpenMenuAPressedButtonOrAPinDragSkipsEveryRefresh) {
  const testing::ScratchFolder folder("delegate-skips");
  const std::string diagnostics = folder.file("d.json");

  // `hold` starts a state in which refreshes are skipped and `release` ends it. They are separate
  // because the checks in between must run while the state lasts.
  struct Case {
    const char* what;
    std::function<void(DelegateWorld&)> hold;
    std::function<void(DelegateWorld&)> release;
  };
  // The drag lives outside the cases because `release` has to end the same drag that `hold` began.
  std::shared_ptr<kit::DraggingInfo> pinDrag;
  const std::vector<Case> cases = {
      {"the status menu open", [](DelegateWorld& world) { ASSERT_TRUE(world.openStatusMenu()); },
       [](DelegateWorld& world) { world.sim.mac.menus().dismiss(); }},
      {"a mouse button down",
       [](DelegateWorld& world) {
         world.windowServer().mouseDown({2400, 600});
       },
       [](DelegateWorld& world) {
         world.windowServer().mouseUp({2400, 600});
       }},
      // Beta's pin dragged over Alpha on the second bar, the button aside: the bar's report alone.
      {"a pin drag over a bar",
       [&](DelegateWorld& world) {
         const auto& surface = world.delegate->surfaces().at(1);
         DockTileView* beta = surface->tileForEntryID("app-102");
         DockTileView* alpha = surface->tileForEntryID("app-101");
         ASSERT_TRUE(beta && alpha);
         platform::Pasteboard& pasteboard = world.sim.mac.dragPasteboard();
         // The bar knows a pin drag by its pasteboard type, and the string under that type is the
         // ID of the dragged entry. Older contents are cleared so that the pin is the only item.
         pasteboard.clearContents();
         platform::PasteboardItem pin;
         pin.setString("app-102", DockPinDragSession::pinPasteboardType());
         pasteboard.writeObjects({pin});
         DockBarView* bar = surface->bar();
         // The point lies 12 inside Alpha's left edge at half its height, in the bar's
         // coordinates. Converting to a null view gives window coordinates, which is how a drag
         // reports its location.
         const Point over =
             bar->convertPointToView({alpha->frame().minX() + 12, alpha->frame().midY()}, nullptr);
         pinDrag = std::make_shared<kit::DraggingInfo>(kit::DraggingInfo{
             beta, pasteboard, over, platform::DragOperation::move | platform::DragOperation::copy});
         // The source offers both move and copy; the answer "move" shows that the bar took this
         // for a pin to reorder, so the hold really began.
         ASSERT_EQ(bar->draggingEntered(*pinDrag), platform::DragOperation::move);
       },
       [&](DelegateWorld& world) { world.delegate->surfaces().at(1)->bar()->draggingEnded(*pinDrag); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DelegateWorld world(twoDisplayScene());
    // Artwork results write the file too, open menu or not.
    world.settings().set("nativeArtwork", PlistValue(false));
    world.run({"velmora", "--diagnostics-file", diagnostics}, [&] {
      world.sim.dispatch.advance(0.2);
      const auto first = surfacePointers(*world.delegate);
      ASSERT_TRUE(std::filesystem::exists(diagnostics));
      // A refresh writes this file again, so once it is removed its absence means that no refresh
      // ran. That catches even a refresh that would have left the bars alone, which the surface
      // addresses cannot show.
      std::filesystem::remove(diagnostics);

      c.hold(world);
      // A workspace event asks for a forced refresh, and the timer for ordinary ones.
      world.workspace().switchSpace();
      // The clock goes from 0.2 s to 3.3 s, past two ordinary refreshes as well as the forced one
      // the space change asks for.
      world.sim.dispatch.advance(3.1);
      EXPECT_EQ(surfacePointers(*world.delegate), first);
      EXPECT_FALSE(std::filesystem::exists(diagnostics));

      c.release(world);
      // 1.6 s is a little more than one refresh interval, so at least one ordinary refresh falls
      // due after the release and writes the file again.
      world.sim.dispatch.advance(1.6);
      EXPECT_TRUE(std::filesystem::exists(diagnostics));
    });
  }
}

TEST(VelmoraDelegate, OneDisplayGetsNoBarAndTheButtonWaits) {
  DelegateWorld world(twoDisplayScene());
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    ASSERT_EQ(world.delegate->surfaces().size(), 2u);

    auto displays = world.sim.mac.screens().displays();
    displays.pop_back();
    world.sim.mac.screens().setDisplays(displays);
    // At 0.3 s the first ordinary refresh is still far off, so the bars must go because of the
    // screen change itself.
    world.sim.dispatch.advance(0.1);

    EXPECT_TRUE(world.delegate->surfaces().empty());
    const auto look = world.sim.mac.statusBar().items().at(0).look;
    EXPECT_EQ(look.toolTip, "Velmora — waiting for an additional display");
    EXPECT_TRUE(look.appearsDisabled);
  });
}

TEST(VelmoraDelegate, BadgesReachTheExistingBars) {
  sim::Scene scene = twoDisplayScene();
  scene.apps[1].badge = "3";  // Alpha
  DelegateWorld world(scene);
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    const auto first = surfacePointers(*world.delegate);
    // The clock stands at 1.2 s, before the refresh at 1.5 s. The badge therefore reaches the
    // tiles through its own reading, and the unchanged surfaces show that no rebuild carried it.
    world.sim.dispatch.advance(1.0);

    EXPECT_EQ(world.delegate->diagnostics()["badgeReadStatus"], "current");
    EXPECT_EQ(surfacePointers(*world.delegate), first);
    for (const auto& surface : world.delegate->surfaces()) {
      DockTileView* alpha = surface->tileForEntryID("app-101");
      ASSERT_NE(alpha, nullptr);
      EXPECT_EQ(alpha->badge(), DockBadgeValue::text("3"));
    }
  });
}

TEST(VelmoraDelegate, TheDiagnosticsShowTheLastNativeMenuTheShellRecorded) {
  DelegateWorld world(twoDisplayScene());
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    // Each call takes fresh diagnostics. `captured` below is a copy and does not follow later
    // changes.
    auto json = [&] { return world.delegate->diagnostics(); };
    EXPECT_EQ(json()["nativeMenuStatus"], "not-opened");
    EXPECT_EQ(json()["nativeMenuItems"], Json::array());

    // Alpha's menu as the Dock has it, read by a right-click on its tile on the second bar.
    auto rightClickAlpha = [&] {
      // The tile is looked up again for each click, since a rebuild in between would replace it. A
      // failed ASSERT here leaves only this lambda, not the test.
      DockTileView* alpha = world.delegate->surfaces().at(1)->tileForEntryID("app-101");
      ASSERT_TRUE(alpha && alpha->window());
      const Rect onScreen =
          alpha->window()->convertRectToScreen(alpha->convertRectToView(alpha->bounds(), nullptr));
      world.windowServer().click({onScreen.midX(), onScreen.midY()}, testing::kRightMouseButton);
      world.sim.dispatch.runUntilIdle();
      ASSERT_TRUE(world.sim.mac.menus().isTracking());
    };
    rightClickAlpha();
    Json captured = json();
    EXPECT_EQ(captured["nativeMenuStatus"], "captured");
    ASSERT_EQ(captured["nativeMenuItems"].size(), 3u);
    EXPECT_EQ(captured["nativeMenuItems"][0]["title"], "Options");
    EXPECT_EQ(captured["nativeMenuItems"][0]["children"].size(), 3u);
    // The metadata begins with the root menu itself, which the items leave out: their first entry
    // is already "Options".
    EXPECT_EQ(captured["nativeMenuMetadata"][0]["title"], kNativeRootMenuTitle);
    EXPECT_EQ(captured["nativeMenuMetadata"].size(), 7u);

    ASSERT_TRUE(world.sim.mac.menus().chooseTitled({"Options", "Open at Login"}));
    world.sim.dispatch.advance(0.2);
    world.sim.dispatch.runUntilIdle();
    EXPECT_EQ(json()["nativeMenuStatus"], "action-confirmed");
    EXPECT_EQ(json()["nativeMenuItems"].size(), 3u) << "a press keeps the snapshot";

    sim::SimDockMenu closed;  // the Dock never opens it: the read fails
    closed.opens = false;
    // From here on Alpha's native menu cannot be read, yet the right-click must still open a menu,
    // as the lambda asserts. The failed read also drops the earlier snapshot, so the old items are
    // not shown beside the new status.
    world.sim.mac.dock().setMenu("/Applications/Alpha.app", closed);
    rightClickAlpha();
    EXPECT_EQ(json()["nativeMenuStatus"], NativeMenuMessage::readSafety);
    EXPECT_EQ(json()["nativeMenuItems"], Json::array());
    EXPECT_EQ(json()["nativeMenuMetadata"], Json::array());
  });
}

TEST(VelmoraDelegate, AResizeHandleWritesTheRoundedIconSizeOrSaysWhyNot) {
  for (bool managed : {false, true}) {
    SCOPED_TRACE(managed ? "managed" : "free");
    DelegateWorld world(twoDisplayScene());
    // A forced value stands for a setting managed from outside: the write cannot take effect, and
    // the user must be told.
    if (managed) world.sim.mac.preferenceStore().setForcedValue("com.apple.dock", "tilesize", PlistValue(64));
    world.run({"velmora"}, [&] {
      world.sim.dispatch.advance(0.2);
      const int rebuilds = world.rebuilds;
      DockBarView* bar = world.delegate->surfaces().at(1)->bar();
      ASSERT_NE(bar, nullptr);
      ASSERT_TRUE(bar->actions().resizeAction);
      // 52.5 is where the ways of rounding part: halves go up to 53, while cutting off the
      // fraction or rounding to the even neighbour would give 52.
      bar->actions().resizeAction(52.5);
      world.sim.dispatch.advance(0.1);

      const auto stored = world.sim.services().preferences.copyValue("tilesize", "com.apple.dock");
      const auto alerts = world.sim.mac.alerts().shown();
      if (managed) {
        EXPECT_NE(stored, PlistValue(53));
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].alert.informativeText, "The Dock size is managed or could not be saved.");
      } else {
        EXPECT_EQ(stored, PlistValue(53));
        // The new size reaches the bars in one rebuild within 0.1 s, without waiting for the next
        // ordinary refresh.
        EXPECT_EQ(world.rebuilds, rebuilds + 1);
        EXPECT_EQ(world.delegate->diagnostics()["iconSize"], 53);
        EXPECT_TRUE(alerts.empty());
      }
    });
  }
}

std::vector<std::string> displayedIDs(const VelmoraDelegate& delegate) {
  const Json file = delegate.diagnostics();
  std::vector<std::string> ids;
  // The IDs keep the order of the displayed entries, which is what lets a caller compare the
  // positions of two pins.
  for (const auto& entry : file["displayedEntries"]) ids.push_back(entry["id"]);
  return ids;
}

TEST(VelmoraDelegate, APinDroppedOnABarReordersTheDockAndNoRefreshRunsWhileItReloads) {
  DelegateWorld world(twoDisplayScene());
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    // The process identifier is kept because a reloaded Dock is a new process; a different number
    // afterwards proves the restart.
    const int oldDock = world.sim.mac.dock().processIdentifier().value();
    DockBarView* bar = world.delegate->surfaces().at(1)->bar();
    ASSERT_TRUE(bar && bar->actions().pinAction);
    // Asks for Beta's pin to be put before Alpha's in the apps section. The call returns while the
    // edit is still going on, hence "saving" right after it.
    bar->actions().pinAction("app-102", std::nullopt, "app-101", DockPinSection::apps);
    EXPECT_EQ(world.delegate->diagnostics()["lastPinEditStatus"], "saving");

    // While the Dock reloads, neither the timer nor a workspace event rebuilds the bars.
    const auto during = surfacePointers(*world.delegate);
    world.workspace().switchSpace();
    // The edit ends between 0.45 s and 0.55 s after the drop. This step stops just short of that,
    // and the 0.1 s below goes past it.
    world.sim.dispatch.advance(0.45);
    EXPECT_EQ(surfacePointers(*world.delegate), during);
    EXPECT_TRUE(world.barsHeld());

    world.sim.dispatch.advance(0.1);
    EXPECT_EQ(world.delegate->diagnostics()["lastPinEditStatus"], "saved-and-dock-reloaded");
    EXPECT_NE(world.sim.mac.dock().processIdentifier().value(), oldDock);
    EXPECT_NE(surfacePointers(*world.delegate), during);
    const auto ids = displayedIDs(*world.delegate);
    // If "app-102" were lost in the edit, its search would give the end of the list, which is less
    // than no position, so the check fails then too.
    EXPECT_LT(std::find(ids.begin(), ids.end(), "app-102"), std::find(ids.begin(), ids.end(), "app-101"));
    EXPECT_TRUE(world.sim.mac.alerts().shown().empty());
    EXPECT_FALSE(world.barsHeld()) << "the finished edit holds nothing";
  });
}

TEST(VelmoraDelegate, ARefusedPinMoveIsShownAndStillRebuildsTheBars) {
  DelegateWorld world(twoDisplayScene());
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    const int rebuilds = world.rebuilds;
    // No pin has this ID, so the edit is refused before anything is saved.
    world.delegate->surfaces().at(1)->bar()->actions().pinAction("app-999", std::nullopt, std::nullopt,
                                                                 DockPinSection::apps);
    EXPECT_EQ(world.delegate->diagnostics()["lastPinEditStatus"], "unconfirmed");
    // The rebuild happens within the call, with no time advanced. The alert is looked for only
    // after the clock has moved on.
    EXPECT_EQ(world.rebuilds, rebuilds + 1);
    world.sim.dispatch.advance(0.1);
    const auto alerts = world.sim.mac.alerts().shown();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].alert.informativeText, "The dragged pin changed. Try again.");
  });
}

TEST(VelmoraDelegate, StoppingHidesTheBarsAndRemovesEveryObserverAndTimer) {
  DelegateWorld world(twoDisplayScene());
  std::vector<std::shared_ptr<VelmoraSurface>> bars;
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    // Shared ownership keeps the surfaces alive after the delegate has let go of them, so their
    // panels can still be asked whether they are visible.
    bars = world.delegate->surfaces();
    EXPECT_GT(world.workspace().notificationCenter().observerCount(), 0u);
    world.delegate->quitApplication();
  });

  EXPECT_TRUE(world.sim.mac.application().hasTerminated());
  EXPECT_TRUE(world.delegate->surfaces().empty());
  EXPECT_EQ(world.workspace().notificationCenter().observerCount(), 0u);
  // Every timer was invalidated: nothing is left to run.
  world.sim.dispatch.runUntilIdle();
  // With no due time left, no repeating timer survived the stop; a single one would always have a
  // next time.
  EXPECT_EQ(world.sim.dispatch.nextDueTime(), std::nullopt);
  for (const auto& bar : bars) EXPECT_FALSE(bar->panel().isVisible());
  // The status item is still there after the stop, only dimmed.
  EXPECT_TRUE(world.sim.mac.statusBar().items().at(0).look.appearsDisabled);

  // Nothing answers any more: a screen change rebuilds nothing.
  world.sim.mac.screens().setDisplays(world.sim.mac.screens().displays());
  // Two seconds cover one full refresh interval, so a refresh timer still alive would show itself
  // as well.
  world.sim.dispatch.advance(2);
  EXPECT_TRUE(world.delegate->surfaces().empty());
}

TEST(VelmoraDelegate, TheSetupWizardIsMonitoredFromLaunchAndClosedAtStop) {
  DelegateWorld world(twoDisplayScene());
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    // Setup was never completed: the window comes forward at launch.
    EXPECT_TRUE(shownSetupWindow(world).has_value());
    EXPECT_TRUE(world.sim.mac.application().isActive());
    // The status speaks of the permissions, not of whether setup was completed, so "verified" and
    // an open setup window go together.
    EXPECT_EQ(world.delegate->diagnostics()["permissionSetupStatus"], "verified");
    EXPECT_TRUE(watchesPermissions(world));
    // The check above took trust away. It is given back, and one more tick lets the wizard record
    // "verified" before the stop; otherwise the last check would read the old "access-needed" and
    // report a watch that has ended.
    world.sim.mac.accessibility().setTrusted(true);
    world.sim.dispatch.advance(PermissionSetupController::kMonitorInterval);
    world.delegate->quitApplication();
  });
  EXPECT_FALSE(shownSetupWindow(world).has_value());
  EXPECT_EQ(world.delegate->diagnostics()["permissionSetupStatus"], "verified");
  EXPECT_FALSE(watchesPermissions(world));
}

TEST(VelmoraDelegate, TheLaunchDecidesWhetherTheSetupWindowMayOpenByItself) {
  const testing::ScratchFolder folder("delegate-setup-launch");
  // Monitoring and the window are decided separately: a preview run watches the permissions
  // without opening the window, while a smoke test does neither.
  struct Case {
    const char* bundleIdentifier;
    Arguments arguments;
    bool monitoring;
    bool windowOpens;
  };
  for (const Case& c : {
           Case{"local.tovan.Velmora", {"velmora", "--preview"}, true, false},
           Case{"local.tovan.Velmora", {"velmora", "--smoke-test", folder.file("smoke.json")}, false, false},
           Case{"local.preview.Velmora", {"velmora"}, true, false},
           Case{"local.preview.Velmora", {"velmora", "--qa-permission-setup", "--preview"}, true, true},
       }) {
    SCOPED_TRACE(std::string(c.bundleIdentifier) + " " + c.arguments.back());
    sim::Scene scene = twoDisplayScene();
    scene.ownBundle.bundleIdentifier = c.bundleIdentifier;
    DelegateWorld world(scene);
    world.run(c.arguments, [&] {
      world.sim.dispatch.advance(0.2);
      // The window has to be checked first, because watchesPermissions() takes trust away, and
      // that loss can itself bring the window forward.
      EXPECT_EQ(shownSetupWindow(world).has_value(), c.windowOpens);
      EXPECT_EQ(watchesPermissions(world), c.monitoring);
    });
  }
}

TEST(VelmoraDelegate, AChangedPermissionStateRewritesTheDiagnosticsAtOnce) {
  const testing::ScratchFolder folder("delegate-setup-state");
  const std::string file = folder.file("diagnostics.json");
  DelegateWorld world(twoDisplayScene());
  // This marks setup as completed earlier, so the window stays closed at launch and its later
  // appearance can be put down to the lost trust.
  world.settings().set(SettingKey::permissionSetupRevision, PlistValue(3));
  world.run({"velmora", "--diagnostics-file", file}, [&] {
    world.sim.dispatch.advance(0.2);
    EXPECT_FALSE(shownSetupWindow(world).has_value());
    world.sim.mac.accessibility().setTrusted(false);
    // The wizard's next tick at 1.0 s, before the next refresh at 1.5 s writes the file.
    world.sim.dispatch.advance(0.9);
    std::ifstream in(file);
    const Json written = Json::parse(in);
    EXPECT_EQ(written["permissionSetupStatus"], "access-needed");
    EXPECT_EQ(written["permissionSetupPreviouslyCompleted"], true);
    // Trust lost while presenting on its own: the window comes forward.
    EXPECT_TRUE(shownSetupWindow(world).has_value());
  });
}

TEST(VelmoraDelegate, TheSmokeTestWritesItsFileAndQuitsThreeSecondsIn) {
  const testing::ScratchFolder folder("delegate-smoke");
  const std::string file = folder.file("smoke.json");
  DelegateWorld world(twoDisplayScene());
  world.run({"velmora", "--smoke-test", file}, [&] {
    // The file and the quit both come between 2.9 s and 3.1 s. This differs from
    // --diagnostics-file, whose file is there within the first 0.2 s.
    world.sim.dispatch.advance(2.9);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(world.sim.mac.application().hasTerminated());
    world.sim.dispatch.advance(0.2);
  });
  EXPECT_TRUE(world.sim.mac.application().hasTerminated());
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(VelmoraDelegate, TheDiagnosticsHoldEveryKeyWithItsType) {
  sim::Scene scene = twoDisplayScene();
  scene.apps[1].badge = "3";  // Alpha
  DelegateWorld world(scene);
  world.run({"velmora"}, [&] {
    // 1.2 s gives the badge reading time to finish; earlier the labels could still be empty.
    world.sim.dispatch.advance(1.2);
    const Json json = world.delegate->diagnostics();
    // Comparing with an empty list, and not just asking whether it is empty, makes a failure print
    // the problems found.
    EXPECT_EQ(testing::diagnosticsFileProblems(json), std::vector<std::string>{});
    // The labels are keyed by entry ID and hold only apps with a badge, here Alpha alone. The
    // extra parentheses keep the macro from splitting its argument at the comma inside the braces.
    EXPECT_EQ(json["badgeLabels"], (Json{{"app-101", "3"}}));
    EXPECT_EQ(json["lastActivationRoute"], "none");
    EXPECT_EQ(json["lastActivationTarget"], "");
    EXPECT_EQ(json["nativeMenuStatus"], "not-opened");
    EXPECT_EQ(json["surfaceCount"], 2);
  });
}

}  // namespace
}  // namespace velmora
