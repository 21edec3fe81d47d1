/*
 * Drives the status menu of the whole app in a simulated Mac: a test builds a world, starts the
 * app in it, lets simulated time pass, chooses items and then reads the stored settings, bars,
 * alerts and opened URLs. Settings and scene changes made before the run are what the app finds at
 * launch; those made inside it must be taken up while it runs. An open menu holds the bars, so the
 * tests that open it directly also check that closing it lets them go. The last tests call the
 * product information and launch rules directly, without a running app.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "SetupWindowTestSupport.h"
#include "VelmoraDelegateTestSupport.h"
#include "app/LaunchRules.h"
#include "app/ProductInfo.h"
#include "base/LocalFile.h"
#include "sim/Compositor.h"
#include "sim/SimMenuPicture.h"
#include "ui/VelmoraSurface.h"

namespace velmora {
namespace {

using platform::MenuItemSnapshot;
using platform::MenuItemState;
using testing::DelegateWorld;
using testing::menuTitles;
using testing::twoDisplayScene;

// Looks for the exact title at one level and gives null when there is none. The pointer is into
// the caller's list and lasts only as long as that list stays unchanged.
const MenuItemSnapshot* titled(const std::vector<MenuItemSnapshot>& items, const std::string& title) {
  for (const auto& item : items) {
    if (item.title == title) return &item;
  }
  return nullptr;
}

// Nothing holds the bars any more: a forced refresh rebuilds them.
bool barsFollowAForcedRefresh(DelegateWorld& world) {
  // The switch of Space asks for the forced refresh, and running the queue lets it happen. Exactly
  // one more rebuild is expected: none means the bars are still held, two that the refresh ran
  // twice.
  const int rebuilds = world.rebuilds;
  world.workspace().switchSpace();
  world.sim.dispatch.runUntilIdle();
  return world.rebuilds == rebuilds + 1;
}

// Flattens the log into one list in the order of opening, as one record may hold several URLs. The
// log runs from the start of the world, so counts taken from it add up over a test.
std::vector<std::string> openedURLs(DelegateWorld& world) {
  std::vector<std::string> urls;
  for (const auto& record : world.workspace().openLog()) {
    for (const auto& url : record.urls) urls.push_back(url.absoluteString());
  }
  return urls;
}

// With VELMORA_RENDER_DIR set, the picture is written there too, for a person to look at.
void keepPicture(const std::optional<graphics::Image>& image, const std::string& name) {
  // A failed ASSERT leaves just this helper, not the test that called it, so the caller's later
  // checks still run.
  ASSERT_TRUE(image);
  auto png = image->encodePNG();
  ASSERT_TRUE(png);
  EXPECT_GT(image->size().width, 100);
  if (const char* folder = std::getenv("VELMORA_RENDER_DIR")) {
    // The folder is made on demand, and a picture that cannot be written fails the test instead of
    // being passed over.
    std::filesystem::create_directories(folder);
    EXPECT_EQ(writeLocalFileOrReason(std::filesystem::path(folder) / name, *png), std::nullopt);
  }
}

TEST(StatusMenu, OpensRebuiltForEachStateWithItsTextsMarksAndKeys) {
  struct Case {
    const char* what;
    // Runs after launch and before the menu opens, so the expected texts appear only if the menu
    // is built from the state at opening and not from that at launch.
    std::function<void(DelegateWorld&)> prepare;
    // Top-level titles that must be there, and their marks.
    std::vector<std::pair<std::string, MenuItemState>> expected;
  };
  const std::vector<Case> cases = {
      {"two displays",
       [](DelegateWorld&) {},
       {{"Following your Dock \u00b7 2 display(s)", MenuItemState::off},
        {"Hide Velmora", MenuItemState::off},
        {"Keep Windows Above Velmora", MenuItemState::off},
        {"Copy Native Dock Appearance", MenuItemState::on},
        {"Launch at Login", MenuItemState::off}}},
      {"artwork on without Screen Recording",
       [](DelegateWorld& world) {
         world.sim.mac.screenCapture().setAllowed(false);
         // Time passes so that the running app can notice the lost permission before the menu is
         // built.
         world.sim.dispatch.advance(0.5);
       },
       {{"Copy Native Dock Appearance", MenuItemState::mixed}}},
      {"one display",
       [](DelegateWorld& world) {
         auto displays = world.sim.mac.screens().displays();
         displays.pop_back();
         world.sim.mac.screens().setDisplays(displays);
         world.sim.dispatch.advance(0.1);
       },
       {{"Waiting for an additional display", MenuItemState::off}}},
      {"hidden",
       [](DelegateWorld& world) { world.settings().set(SettingKey::manuallyHidden, PlistValue(true)); },
       {{"Show Velmora", MenuItemState::off}}},
      {"permissions missing",
       [](DelegateWorld& world) {
         // The setting has to be on for the mixed mark to appear: in the first case, where it is
         // left alone, the same item is simply off.
         world.settings().set(SettingKey::reserveSpace, PlistValue(true));
         world.sim.mac.accessibility().setTrusted(false);
         world.sim.mac.serviceManagement().setStatus(platform::LoginItemStatus::requiresApproval);
         world.sim.dispatch.advance(1.1);
       },
       {{"Keep Windows Above Velmora (Permission Needed\u2026)", MenuItemState::mixed},
        {"Finish Permission Setup\u2026", MenuItemState::off},
        {"Launch at Login (Approval Needed\u2026)", MenuItemState::mixed}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case, so that a permission or display taken away in one does not carry
    // over to the next.
    DelegateWorld world(twoDisplayScene());
    world.run({"velmora"}, [&] {
      world.sim.dispatch.advance(0.2);
      c.prepare(world);
      ASSERT_TRUE(world.openStatusMenu());
      const auto items = world.statusMenuItems();
      // Separators count too. The fixed indexes below rely on this number, and stopping here keeps
      // them from reading past a shorter list.
      ASSERT_EQ(items.size(), 23u);
      EXPECT_EQ(items[0].title, "Velmora");
      EXPECT_FALSE(items[0].enabled);
      EXPECT_FALSE(items[1].enabled);
      for (const auto& [title, state] : c.expected) {
        const MenuItemSnapshot* item = titled(items, title);
        ASSERT_NE(item, nullptr) << title;
        EXPECT_EQ(item->state, state) << title;
        // The line at index 1 is never enabled, yet some cases list it for its text, so it is let
        // through here.
        EXPECT_TRUE(item->enabled || item == &items[1]) << title;
      }
      // The keyed items take the Command modifier.
      EXPECT_EQ(items[3].keyEquivalent, "h");
      EXPECT_EQ(items[3].keyEquivalentModifierMask, kit::kCommandKeyMask);
      EXPECT_EQ(items[22].title, "Quit Velmora");
      EXPECT_EQ(items[22].keyEquivalent, "q");
      EXPECT_TRUE(items[6].hasSubmenu);  // Dock Size
      // The menu must be closed before the next check, since a refresh asked for while it is open
      // is skipped.
      world.sim.mac.menus().dismiss();
      EXPECT_TRUE(barsFollowAForcedRefresh(world)) << "the closed menu holds the bars no more";
    });
  }
}

TEST(StatusMenu, TheDisplayAndSizeSubmenusMarkTheCurrentChoice) {
  DelegateWorld world(twoDisplayScene());
  // Stored before the run, so the marks come from what the app reads at launch and not from a
  // choice in the menu.
  world.settings().set(SettingKey::targetDisplay, PlistValue(testing::kExternalUUID));
  // The size is the Dock's own preference, not one of the app's settings. At 47.5 the mark is
  // expected on "48 points", the third of seven entries.
  world.sim.mac.preferenceStore().setValue("tilesize", PlistValue(47.5), "com.apple.dock");
  world.sim.mac.preferenceStore().synchronize("com.apple.dock");
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    ASSERT_TRUE(world.openStatusMenu());
    // The path gives the item's index at the top level, separators counted: 8 is Display, and 6,
    // opened later, is Dock Size.
    ASSERT_TRUE(world.sim.mac.menus().openSubmenu({8}));
    const auto displays = world.statusMenuItems({8});
    EXPECT_EQ(menuTitles(displays),
              (std::vector<std::string>{"All Displays (Automatic)", "Built-in (Primary)", "External"}));
    EXPECT_EQ(displays[0].state, MenuItemState::off);
    EXPECT_EQ(displays[2].state, MenuItemState::on);
    ASSERT_TRUE(world.sim.mac.menus().openSubmenu({6}));
    const auto sizes = world.statusMenuItems({6});
    ASSERT_EQ(sizes.size(), 7u);
    EXPECT_EQ(sizes[2].title, "48 points");
    EXPECT_EQ(sizes[2].state, MenuItemState::on);
    // Taken while the menu is still open with Dock Size as the last submenu opened; after the
    // dismissal there is nothing to draw.
    keepPicture(sim::renderTrackedMenu(world.sim.mac.menus()), "status-menu.png");
    // Submenus have no delegate: the status menu's close alone releases the bars.
    world.sim.mac.menus().dismiss();
    EXPECT_TRUE(barsFollowAForcedRefresh(world));
  });
}

// A --preview run shows one bar on the first display, whatever the display setting says and over
// ordinary refreshes, until the user picks a display or a position: the choice then holds.
TEST(StatusMenu, APreviewShowsOneBarOnTheFirstDisplayUntilADisplayOrPositionIsChosen) {
  struct Case {
    // The path of titles to choose, submenu first. Its last part names the case in a failure
    // message.
    std::vector<std::string> choice;
    std::vector<Rect> screensAfter;
  };
  const Rect builtIn(0, 0, 1440, 900), external(1440, 0, 1920, 1080);
  const std::vector<Case> cases = {
      {{"Display", "External"}, {external}},
      {{"Position", "Left"}, {builtIn, external}},  // the stored "auto": a bar on each display
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice.back());
    DelegateWorld world(twoDisplayScene());
    // Reads the bars afresh at each call, in the order in which the delegate keeps them, so the
    // comparison also fixes left display before right.
    auto barScreens = [&] {
      std::vector<Rect> frames;
      for (const auto& surface : world.delegate->surfaces()) frames.push_back(surface->screenFrame());
      return frames;
    };
    world.run({"velmora", "--preview"}, [&] {
      world.sim.dispatch.advance(0.2);
      EXPECT_EQ(barScreens(), std::vector<Rect>{builtIn});
      world.sim.dispatch.advance(3.1);  // two ordinary refreshes
      EXPECT_EQ(barScreens(), std::vector<Rect>{builtIn});
      ASSERT_TRUE(world.chooseStatusMenuItem(c.choice));
      // Checked with no time passed, so the choice itself must move the bars. The same check 3.1 s
      // later shows that the next refreshes do not bring the preview's single bar back.
      EXPECT_EQ(barScreens(), c.screensAfter);
      world.sim.dispatch.advance(3.1);
      EXPECT_EQ(barScreens(), c.screensAfter);
    });
  }
}

TEST(StatusMenu, EveryItemChangesItsSettingInTheAppsOwnPreferenceFile) {
  struct Case {
    std::vector<std::string> item;
    const char* key;
    PlistValue stored;
  };
  // Each switch is expected to store the opposite of its default: window memory and copied artwork
  // start on and so store false, the others start off and store true. Choosing the automatic
  // display writes "auto" even though it is already in effect.
  const std::vector<Case> cases = {
      {{"Hide Velmora"}, SettingKey::manuallyHidden, PlistValue(true)},
      {{"Automatically Hide and Show Velmora"}, SettingKey::autoHideVelmora, PlistValue(true)},
      {{"Display", "External"}, SettingKey::targetDisplay, PlistValue(testing::kExternalUUID)},
      {{"Display", "All Displays (Automatic)"}, SettingKey::targetDisplay, PlistValue("auto")},
      {{"Position", "Left"}, SettingKey::edgeOverride, PlistValue("left")},
      {{"Keep Windows Above Velmora"}, SettingKey::reserveSpace, PlistValue(true)},
      {{"Remember App Window Positions"}, SettingKey::rememberAppWindows, PlistValue(false)},
      {{"Copy Native Dock Appearance"}, SettingKey::nativeArtwork, PlistValue(false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item.back());
    DelegateWorld world(twoDisplayScene());
    world.run({"velmora"}, [&] {
      world.sim.dispatch.advance(0.2);
      // Nothing is stored before the choice, so defaults are not written to the file at launch and
      // the value read afterwards can only come from the item.
      EXPECT_EQ(world.storedSetting(c.key), std::nullopt);
      ASSERT_TRUE(world.chooseStatusMenuItem(c.item));
      EXPECT_EQ(world.storedSetting(c.key), c.stored);
    });
  }
}

// The steps build on one another: the display choice leaves one bar, which the later steps move,
// hide, focus and resize.
TEST(StatusMenu, SettingsTakeEffectOnTheBars) {
  DelegateWorld world(twoDisplayScene());
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    ASSERT_EQ(world.delegate->surfaces().size(), 2u);

    ASSERT_TRUE(world.chooseStatusMenuItem({"Display", "External"}));
    // Must stop the test on failure, because everything below reads the bar at index 0.
    ASSERT_EQ(world.delegate->surfaces().size(), 1u);
    EXPECT_EQ(world.delegate->surfaces()[0]->screenID(), testing::kExternalUUID);

    ASSERT_TRUE(world.chooseStatusMenuItem({"Position", "Right"}));
    // The bar is fetched from the delegate again at each step instead of being kept, as a refresh
    // may replace the surface objects.
    EXPECT_EQ(world.delegate->surfaces()[0]->edge(), DockEdge::right);

    ASSERT_TRUE(world.chooseStatusMenuItem({"Hide Velmora"}));
    EXPECT_FALSE(world.delegate->surfaces()[0]->panel().isVisible());
    // Keyboard focus shows the bar again and takes the keyboard.
    ASSERT_TRUE(world.chooseStatusMenuItem({"Focus Dock with Keyboard"}));
    // The hidden setting is written back as false, so the bar also stays visible over later
    // refreshes and not just while it has the focus.
    EXPECT_EQ(world.storedSetting(SettingKey::manuallyHidden), PlistValue(false));
    EXPECT_TRUE(world.delegate->surfaces()[0]->panel().isVisible());
    EXPECT_TRUE(world.delegate->surfaces()[0]->panel().keyboardNavigationEnabled());

    // The Dock's own size goes to the Dock's preferences and the bars follow.
    ASSERT_TRUE(world.chooseStatusMenuItem({"Dock Size", "64 points"}));
    EXPECT_EQ(world.delegate->diagnostics()["iconSize"], 64);
    // Read from the Dock's own domain: a size kept only by the app would pass the check above and
    // fail this one.
    EXPECT_EQ(world.sim.mac.preferenceStore().copyValue("tilesize", "com.apple.dock"), PlistValue(64));
  });
}

TEST(StatusMenu, LaunchAtLoginRegistersUnregistersAndSendsToApproval) {
  DelegateWorld world(twoDisplayScene());
  sim::SimServiceManagement& login = world.sim.mac.serviceManagement();
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    // The same item registers when the app is not registered and unregisters when it is, so two
    // choices in a row return to the start.
    ASSERT_TRUE(world.chooseStatusMenuItem({"Launch at Login"}));
    EXPECT_EQ(login.mainAppStatus(), platform::LoginItemStatus::enabled);
    ASSERT_TRUE(world.chooseStatusMenuItem({"Launch at Login"}));
    EXPECT_EQ(login.mainAppStatus(), platform::LoginItemStatus::notRegistered);

    // A registration the user must approve opens the Login Items pane, and so does every later
    // choice, without registering again.
    login.setRegistrationNeedsApproval(true);
    ASSERT_TRUE(world.chooseStatusMenuItem({"Launch at Login"}));
    ASSERT_TRUE(world.chooseStatusMenuItem({"Launch at Login (Approval Needed\u2026)"}));
    // The first registration is from the start of the test and the second from the choice that
    // came to need approval. The choice after that, under the changed title, adds none.
    EXPECT_EQ(login.registrations(), 2);
    const auto urls = openedURLs(world);
    // Once from the registration that needed approval and once from the choice made while it was
    // pending. The earlier successful ones opened nothing.
    EXPECT_EQ(std::count(urls.begin(), urls.end(), sim::SimServiceManagement::kLoginItemsPane), 2);

    // A failure is told, with where to do it by hand.
    login.approve();
    login.setFailure(Error{"SMAppServiceErrorDomain", 1, "Operation not permitted"});
    // Leaves the alert of the next choice as the only one, so that index 0 is that alert.
    world.sim.mac.alerts().clear();
    ASSERT_TRUE(world.chooseStatusMenuItem({"Launch at Login"}));
    ASSERT_EQ(world.sim.mac.alerts().shown().size(), 1u);
    EXPECT_EQ(world.sim.mac.alerts().shown()[0].alert.informativeText,
              "macOS could not update Launch at Login: Operation not permitted\n\nYou can add Velmora "
              "manually under System Settings \u2192 General \u2192 Login Items.");
    EXPECT_EQ(login.mainAppStatus(), platform::LoginItemStatus::enabled);
  });
}

TEST(StatusMenu, KeepWindowsAboveWithoutAccessibilityAsksFirst) {
  for (platform::ModalResponse answer :
       {platform::kAlertFirstButtonReturn, platform::kAlertSecondButtonReturn}) {
    const bool opens = answer == platform::kAlertFirstButtonReturn;
    SCOPED_TRACE(opens ? "Open Privacy & Security" : "Cancel");
    sim::Scene scene = twoDisplayScene();
    // Set in the scene, so the app has no Accessibility permission from launch on and the question
    // is bound to come.
    scene.accessibilityTrusted = false;
    DelegateWorld world(scene);
    world.run({"velmora"}, [&] {
      world.sim.dispatch.advance(0.2);
      world.sim.mac.alerts().clear();
      // The answer is put in place before the choice, because the alert is asked and answered
      // while the item is being handled.
      world.sim.mac.alerts().scriptAnswers({answer});
      ASSERT_TRUE(world.chooseStatusMenuItem({"Keep Windows Above Velmora"}));
      const auto shown = world.sim.mac.alerts().shown();
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].alert.messageText, "Keep app windows above the velmora");
      EXPECT_EQ(shown[0].alert.informativeText,
                "Optional window spacing uses app control for selected apps to read and adjust ordinary "
                "window positions and sizes, leaving room for the velmora. It does not reserve a native "
                "desktop area. It restores its own adjustments when you hide or quit the velmora, unless "
                "you moved a window yourself. Full-screen and non-resizable windows are excluded; some "
                "apps may refuse resizing.\n\nAccessibility is broad access to other apps' interfaces. "
                "Velmora uses it locally for window placement, live Dock reading, and native Dock commands "
                "you choose. It does not send this information to a server. You control access in System "
                "Settings.");
      EXPECT_EQ(shown[0].alert.buttonTitles, (std::vector<std::string>{"Open Privacy & Security", "Cancel"}));
      // Agreeing stores the setting at once, before the permission is granted. Cancelling leaves
      // it unset, not false, so the user's stored choices are untouched.
      EXPECT_EQ(world.storedSetting(SettingKey::reserveSpace),
                opens ? std::optional(PlistValue(true)) : std::nullopt);
      const auto urls = openedURLs(world);
      // The system pane is opened only by the first button, and once. The log is counted for this
      // URL alone, so others in it do not matter.
      EXPECT_EQ(std::count(urls.begin(), urls.end(), kPrivacySecurityPane), opens ? 1 : 0);
    });
  }
}

TEST(StatusMenu, ClearingRememberedPositionsIsConfirmedAndTurnsMemoryOff) {
  DelegateWorld world(twoDisplayScene());
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    // Answers are used up in order: the first choice of the item is cancelled, the second is
    // confirmed.
    world.sim.mac.alerts().scriptAnswers(
        {platform::kAlertSecondButtonReturn, platform::kAlertFirstButtonReturn});
    ASSERT_TRUE(world.chooseStatusMenuItem({"Clear Remembered Window Positions\u2026"}));
    // After the cancelled question the setting is still unset, so the false found after the second
    // one comes from the confirmation.
    EXPECT_EQ(world.storedSetting(SettingKey::rememberAppWindows), std::nullopt);
    ASSERT_TRUE(world.chooseStatusMenuItem({"Clear Remembered Window Positions\u2026"}));
    EXPECT_EQ(world.storedSetting(SettingKey::rememberAppWindows), PlistValue(false));
    const auto shown = world.sim.mac.alerts().shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].alert.messageText, "Clear remembered window positions?");
    EXPECT_EQ(shown[1].alert.buttonTitles, (std::vector<std::string>{"Clear and Turn Off", "Cancel"}));
  });
}

TEST(StatusMenu, TurningMemoryOrArtworkOnBeforeSetupIsDoneBringsTheSetupWindow) {
  DelegateWorld world(twoDisplayScene());
  // Both start switched off, since choosing a switch that is on would turn it off and bring no
  // setup window.
  world.settings().set(SettingKey::rememberAppWindows, PlistValue(false));
  world.settings().set(SettingKey::nativeArtwork, PlistValue(false));
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    // Counted as a difference, as the launch may already have put the setup window in front. Each
    // of the three choices must add exactly one.
    const int before = testing::setupWindowFrontings(world);
    ASSERT_TRUE(world.chooseStatusMenuItem({"Remember App Window Positions"}));
    EXPECT_EQ(testing::setupWindowFrontings(world), before + 1);
    ASSERT_TRUE(world.chooseStatusMenuItem({"Copy Native Dock Appearance"}));
    EXPECT_EQ(testing::setupWindowFrontings(world), before + 2);
    ASSERT_TRUE(world.chooseStatusMenuItem({"Finish Permission Setup\u2026"}));
    EXPECT_EQ(testing::setupWindowFrontings(world), before + 3);
    EXPECT_NE(testing::shownSetupWindow(world), nullptr);
  });
}

TEST(StatusMenu, WhileItIsOpenOnlyTheCommonModeTimersFire) {
  sim::Scene scene = twoDisplayScene();
  // A badge at launch that differs from the one set later: "5" on the tile can then only come from
  // a reading made while the menu was open.
  scene.apps[1].badge = "3";  // Alpha
  DelegateWorld world(scene);
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(1.0);
    // The surfaces are compared by identity: a rebuild that gives equal bars on the same displays
    // would still be noticed.
    const auto bars = testing::surfacePointers(*world.delegate);
    // With the pointer at the Dock's edge every presence tick (0.12 s) reads the window list for the
    // Dock's window; while the menu is open only the full-screen scan (1.0 s) reads it.
    world.windowServer().moveMouse({2400, 2});
    ASSERT_TRUE(world.openStatusMenu());
    EXPECT_EQ(world.sim.dispatch.currentRunLoopMode(), platform::RunLoopMode::eventTracking);
    // Taken after the menu opened, so reads made while the pointer moved or the menu was built do
    // not count.
    const int reads = world.windowServer().windowListReadCount();
    world.sim.mac.dock().setBadge("/Applications/Alpha.app", sim::SimDockBadge::text("5"));
    world.workspace().switchSpace();  // a forced refresh asked for, and skipped
    world.sim.dispatch.advance(3.1);

    // In 3.1 s a scan each second reads three times, with one to spare for where the period
    // begins. Presence ticks every 0.12 s would give about 25.
    EXPECT_LE(world.windowServer().windowListReadCount() - reads, 4);
    // The refresh asked for above must not have replaced a bar, while the badge check that follows
    // shows that badges are still brought up to date.
    EXPECT_EQ(testing::surfacePointers(*world.delegate), bars);
    for (const auto& surface : world.delegate->surfaces()) {
      EXPECT_EQ(surface->tileForEntryID("app-101")->badge(), DockBadgeValue::text("5"));
    }

    world.sim.mac.menus().dismiss();
    EXPECT_EQ(world.sim.dispatch.currentRunLoopMode(), platform::RunLoopMode::defaultMode);
    const int closed = world.windowServer().windowListReadCount();
    world.sim.dispatch.advance(1.2);  // ten presence ticks
    // The pointer is still at the Dock's edge, so each of the ten ticks reads the list again. That
    // shows the timer was merely held back by the menu and resumes without being restarted.
    EXPECT_GE(world.windowServer().windowListReadCount() - closed, 10);
  });
}

TEST(StatusMenu, HelpPrivacySupportAndAboutComeFromTheBundle) {
  DelegateWorld world(twoDisplayScene());
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    const std::string customer = "file:///Applications/Velmora.app/Contents/Resources/Customer/";
    // The guide item opens the folder holding the guide, whereas the privacy item opens its text
    // file directly. This is why the first expected URL ends in a slash.
    ASSERT_TRUE(world.chooseStatusMenuItem({"Installation and User Guide\u2026"}));
    ASSERT_TRUE(world.chooseStatusMenuItem({"Privacy Information\u2026"}));
    ASSERT_TRUE(world.chooseStatusMenuItem({"Contact Support\u2026"}));
    EXPECT_EQ(openedURLs(world),
              (std::vector<std::string>{customer, customer + "Privacy%20information.txt",
                                        "mailto:support@tovan.example?subject=Velmora%201.3.1%20support"}));
    // The folder URL does not show whether the guide is in it, so the file is looked up on the
    // simulated disk.
    EXPECT_TRUE(world.sim.mac.diskRoot()
                    .fileExists("/Applications/Velmora.app/Contents/Resources/Customer/Install and use.txt")
                    .exists);

    world.sim.mac.alerts().clear();
    ASSERT_TRUE(world.chooseStatusMenuItem({"About Velmora"}));
    const auto shown = world.sim.mac.alerts().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].alert.messageText, "Velmora 1.3.1");
    EXPECT_EQ(shown[0].alert.informativeText,
              "Norrowind\n\nKeep your apps within reach on an additional display.\n\nFollow your Apple "
              "Dock\u2019s apps, pins and badges. Use the menu-bar controls for display selection, "
              "visibility, permission setup and the included user guide.\n\nWindow spacing adjusts "
              "eligible ordinary windows; it does not reserve native desktop space. Complete native Dock "
              "parity remains unfinished. See the user guide for current capabilities and "
              "limitations.\n\nSupport: support@tovan.example");
    EXPECT_EQ(shown[0].alert.buttonTitles, (std::vector<std::string>{"OK"}));
    // The app has to come to the front with the alert, which could otherwise open behind another
    // app's windows.
    EXPECT_TRUE(world.sim.mac.application().isActive());
    keepPicture(sim::renderAlert(shown[0].alert), "about.png");
  });
}

TEST(StatusMenu, MissingHelpFilesAreToldAndTheFolderStaysShut) {
  DelegateWorld world(twoDisplayScene());
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    const std::string customer = "/Applications/Velmora.app/Contents/Resources/Customer/";
    // The rest of the folder stays in place, so it is the guide's absence alone that must keep the
    // folder from being opened.
    ASSERT_TRUE(world.sim.mac.diskRoot().remove(customer + "Install and use.txt"));
    world.sim.mac.alerts().clear();
    ASSERT_TRUE(world.chooseStatusMenuItem({"Installation and User Guide\u2026"}));
    // The privacy text still opens without the guide.
    ASSERT_TRUE(world.chooseStatusMenuItem({"Privacy Information\u2026"}));
    // Removed only after it was opened once, so that the same item is seen both working and
    // failing in one run.
    ASSERT_TRUE(world.sim.mac.diskRoot().remove(customer + "Privacy information.txt"));
    ASSERT_TRUE(world.chooseStatusMenuItem({"Privacy Information\u2026"}));

    // One URL for four choices made in three steps would hide an extra opening, so the whole log
    // is compared: neither the guide nor the second privacy choice may add to it.
    EXPECT_EQ(openedURLs(world),
              (std::vector<std::string>{"file://" + customer + "Privacy%20information.txt"}));
    const auto shown = world.sim.mac.alerts().shown();
    ASSERT_EQ(shown.size(), 2u);
    // The alerts stand in the order of the failed choices, the guide first and the privacy text
    // second.
    EXPECT_EQ(shown[0].alert.informativeText,
              "The user guide is missing from this copy. Download the complete package from the seller's "
              "official download page.");
    EXPECT_EQ(shown[1].alert.informativeText, "The included privacy information is missing from this copy.");
  });
}

TEST(ProductInfo, TheSupportMailNamesTheAddressAndTheVersion) {
  struct Case {
    std::string address;
    std::optional<std::string> version;
    const char* url;
  };
  // Without a version the subject keeps both spaces around the gap, hence %20%20. In the last case
  // ? and = inside the address are escaped, so the only query in the URL is the subject.
  for (const Case& c : {
           Case{"support@tovan.example", "2.0",
                "mailto:support@tovan.example?subject=Velmora%202.0%20support"},
           Case{"support@tovan.example", std::nullopt,
                "mailto:support@tovan.example?subject=Velmora%20%20support"},
           // An address cannot add a header or a second recipient of its own.
           Case{"a@b.example?cc=x@y.example", "1",
                "mailto:a@b.example%3Fcc%3Dx@y.example?subject=Velmora%201%20support"},
       }) {
    SCOPED_TRACE(c.address);
    auto url = ProductInfo::supportMailURL(c.address, c.version);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), c.url);
  }
  // An empty address gives no URL at all, not a mail without a recipient.
  EXPECT_EQ(ProductInfo::supportMailURL("", "1"), std::nullopt);
  // Here a lacking version falls back to the built-in one, unlike the mail subject, which leaves
  // it out.
  EXPECT_EQ(ProductInfo::aboutMessage(std::nullopt), "Velmora 1.3.1");
  EXPECT_EQ(ProductInfo::aboutMessage("2.0"), "Velmora 2.0");
}

TEST(ProductInfo, TheBundlesAddressAndVersionWinOverTheBuiltInOnes) {
  // The version is given as the number 2, not as text. It is then treated as absent, and the mail
  // subject shows the gap although the address is taken from the bundle.
  sim::testing::SimTestMac sim(sim::testing::sceneFromJson(
      R"({"ownBundle": {"info": {"VLSupportEmail": "help@example.com", "CFBundleShortVersionString": 2}}})"));
  platform::MainBundle& bundle = sim.services().mainBundle;
  EXPECT_EQ(ProductInfo::supportEmailAddress(bundle), "help@example.com");
  EXPECT_EQ(ProductInfo::version(bundle), std::nullopt);  // not a string
  EXPECT_EQ(ProductInfo::supportMailURL(bundle)->absoluteString(),
            "mailto:help@example.com?subject=Velmora%20%20support");

  // The standard scene's bundle names no address of its own here, or one equal to the built-in, so
  // the same constant is expected.
  sim::testing::SimTestMac shipped;
  EXPECT_EQ(ProductInfo::supportEmailAddress(shipped.services().mainBundle), ProductInfo::kMakerSupportEmail);
  EXPECT_EQ(ProductInfo::version(shipped.services().mainBundle), "1.3.1");
}

TEST(LaunchRules, WindowMemoryRunsOnlyOutsidePreviewsAndTestBuildsOnceSetupIsReady) {
  // Every condition is met here and preview and testBuild keep their defaults. Each check below
  // changes a copy, so a refusal can be put down to the one field changed.
  const WindowMemoryConditions ready{
      .rememberAppWindows = true, .setupPreviouslyCompleted = true, .permissionsReady = true};
  EXPECT_TRUE(windowMemoryAllowed(ready));
  auto with = [&](auto change) {
    WindowMemoryConditions conditions = ready;
    change(conditions);
    return windowMemoryAllowed(conditions);
  };
  EXPECT_FALSE(with([](auto& c) { c.preview = true; }));
  EXPECT_FALSE(with([](auto& c) { c.testBuild = true; }));
  // A test build is let through when qaWindowMemory is set with it. The other conditions still
  // hold in this case, so it does not show the flag overriding them.
  EXPECT_TRUE(with([](auto& c) { c.testBuild = c.qaWindowMemory = true; }));
  EXPECT_FALSE(with([](auto& c) { c.rememberAppWindows = false; }));
  EXPECT_FALSE(with([](auto& c) { c.setupPreviouslyCompleted = false; }));
  EXPECT_FALSE(with([](auto& c) { c.permissionsReady = false; }));
}

}  // namespace
}  // namespace velmora
