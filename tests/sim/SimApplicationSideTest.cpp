// The application side of the simulated Mac: the application object, the program's own bundle and
// user defaults, alerts, status items and menus.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/Menu.h"
#include "kit/StatusItem.h"
#include "sim/RealDispatch.h"
#include "sim/SimTestSupport.h"

namespace velmora::sim {
namespace {

using testing::sceneFromJson;
using testing::SimTestMac;

// Turns callbacks into lines of text, so a single comparison checks both their order and the
// virtual time of termination. It holds the Mac by reference, so the Mac has to outlive it. Tests
// keep their own shared_ptr to it while they read the log.
struct LoggingDelegate : platform::ApplicationDelegate {
  explicit LoggingDelegate(SimTestMac& sim) : sim(sim) {}
  void applicationDidFinishLaunching() override {
    log.push_back("didFinishLaunching");
    // The line above is logged first, so a launch that terminates itself still shows
    // didFinishLaunching ahead of willTerminate.
    if (terminateAtLaunch) sim.services().application.terminate();
  }
  void applicationWillTerminate() override {
    // std::to_string fixes the number of decimals, so a test has to build its expected line with
    // the same call, as in to_string(start + 5.0).
    log.push_back("willTerminate at " + std::to_string(sim.dispatch.now()));
  }
  bool applicationShouldHandleReopen(bool) override {
    log.push_back("reopen");
    return false;
  }
  SimTestMac& sim;
  bool terminateAtLaunch = false;
  std::vector<std::string> log;
};

// Picks the entry whose pid equals the one the process service reports, or gives nullopt when the
// workspace lists no such process. The match is copied out, so a test can still read it after the
// process has left the list.
std::optional<platform::RunningApplication> ownProcess(SimTestMac& sim) {
  for (const auto& app : sim.services().workspace.runningApplications()) {
    if (app.processIdentifier == sim.services().process.processIdentifier()) return app;
  }
  return std::nullopt;
}

// run() does not return before terminate(), so whatever should happen meanwhile is queued first.
// Virtual time then goes from launch to the block at 1 s and the terminate at 5 s, with no real
// waiting.
TEST(SimApplication, RunsTheVirtualClockUntilTerminateAndListsItsOwnProcessMeanwhile) {
  SimTestMac sim;
  auto& application = sim.services().application;
  auto delegate = std::make_shared<LoggingDelegate>(sim);
  application.setDelegate(delegate);
  // Later checks are relative to this value, so they hold wherever the virtual clock begins.
  const double start = sim.dispatch.now();
  std::optional<platform::RunningApplication> during;
  bool activeDuring = false;
  // The block gathers its findings in locals and the checks come after run(), because the own
  // process is listed and active just while run() is under way. Capturing by reference works since
  // run() ends within this scope.
  sim.dispatch.mainQueue().asyncAfter(1.0, [&] {
    application.setActivationPolicy(platform::ActivationPolicy::accessory);
    application.activate(true);
    activeDuring = application.isActive();
    during = ownProcess(sim);
    sim.mac.application().reopen();
  });
  sim.dispatch.mainQueue().asyncAfter(5.0, [&] { application.terminate(); });
  // Creating the Mac does not list the process yet; together with the same check after run(), this
  // bounds its lifetime to the run.
  EXPECT_FALSE(ownProcess(sim));

  application.run();

  EXPECT_DOUBLE_EQ(sim.dispatch.now() - start, 5.0);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"didFinishLaunching", "reopen",
                                                     "willTerminate at " + std::to_string(start + 5.0)}));
  ASSERT_TRUE(during);
  EXPECT_EQ(during->bundleIdentifier, "local.tovan.Velmora");
  EXPECT_EQ(during->localizedName, "Velmora");
  EXPECT_EQ(during->activationPolicy, platform::ActivationPolicy::accessory);
  EXPECT_TRUE(activeDuring);
  EXPECT_FALSE(ownProcess(sim)) << "the process ends with run";
  EXPECT_FALSE(application.isRunning());
}

// Terminating from the launch callback must keep the run loop from starting at all. The second
// half covers a delegate destroyed before run().
TEST(SimApplication, TerminateWhileLaunchingEndsRunAtOnceAndAGoneDelegateIsNotCalled) {
  SimTestMac sim;
  auto delegate = std::make_shared<LoggingDelegate>(sim);
  delegate->terminateAtLaunch = true;
  sim.services().application.setDelegate(delegate);
  bool ranLater = false;
  // Would run at start + 1 s if the loop turned even that far, so the flag tells an immediate end
  // from a late one.
  sim.dispatch.mainQueue().asyncAfter(1.0, [&] { ranLater = true; });
  const double start = sim.dispatch.now();
  sim.services().application.run();
  // Compared exactly, because no virtual time at all may pass.
  EXPECT_EQ(sim.dispatch.now(), start);
  EXPECT_FALSE(ranLater);
  // Two lines, didFinishLaunching and willTerminate: ending during launch does not skip the second
  // callback.
  EXPECT_EQ(delegate->log.size(), 2u);

  // A fresh Mac, since the first one's application has already terminated.
  SimTestMac other;
  {
    // The inner block drops the test's last reference before run() is called.
    auto gone = std::make_shared<LoggingDelegate>(other);
    other.services().application.setDelegate(gone);
  }
  other.dispatch.mainQueue().asyncAfter(2.0, [&] { other.services().application.terminate(); });
  other.services().application.run();  // no delegate: launching and the run loop still work
  EXPECT_TRUE(other.mac.application().hasTerminated());
}

// With a real clock run() has to wait on the main queue itself. The block is queued without a
// delay, so the test ends as soon as the loop takes it.
TEST(SimApplication, OnRealTimeRunServicesTheMainRunLoopUntilTerminate) {
  // Declared before the Mac that uses it, so it is destroyed after it.
  RealDispatch dispatch;
  SimulatedMac mac(defaultScene(), DiskRoot::temporary(), dispatch);
  bool ran = false;
  dispatch.mainQueue().async([&] {
    ran = mac.services().application.isRunning();
    mac.services().application.terminate();
  });
  mac.services().application.run();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(mac.application().hasTerminated());
}

// A null identifier in the scene means a bundle without one, which is different from leaving the
// field out and getting the usual identifier. Extra info entries are read back through the bundle.
TEST(SimMainBundle, ReadsTheOwnBundlesInfoPlistFromTheDisk) {
  SimTestMac sim(sceneFromJson(R"({"ownBundle": {"bundleIdentifier": null,
      "info": {"VLSupportEmail": "help@example.com", "CFBundleShortVersionString": 2}}})"));
  auto& bundle = sim.services().mainBundle;
  EXPECT_FALSE(bundle.bundleIdentifier());
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("VLSupportEmail"), PlistValue("help@example.com"));
  // The number stays a number; it is not turned into the string "2".
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), PlistValue(2));
  EXPECT_FALSE(bundle.objectForInfoDictionaryKey("CFBundleName"));
  EXPECT_TRUE(sim.root().fileExists("/Applications/Velmora.app/Contents/Info.plist").exists);
  // Without a bundle identifier the defaults fall back to this domain; otherwise the domain is the
  // identifier, as the preference file name in the restart test shows.
  EXPECT_EQ(sim.mac.userDefaults().domain(), "velmora");

  SimTestMac preview(sceneFromJson(R"({"ownBundle": {"bundleIdentifier": "local.preview.Velmora"}})"));
  EXPECT_EQ(preview.services().mainBundle.bundleIdentifier(), "local.preview.Velmora");
  // The changed identifier also reaches the workspace's lookup, while the bundle keeps its usual
  // path.
  EXPECT_EQ(preview.services().workspace.urlForApplication("local.preview.Velmora"),
            Url::fileURL("/Applications/Velmora.app", true));
}

// Refused here are a path without the .app ending, an identifier given inside info instead of in
// its own field, and the key "name". The error comes from reading the scene, before a Mac is
// built.
TEST(SimScene, RefusesABadOwnBundle) {
  for (const char* json :
       {R"({"ownBundle": {"path": "/Applications/Velmora"}})",
        R"({"ownBundle": {"info": {"CFBundleIdentifier": "x"}}})", R"({"ownBundle": {"name": "Velmora"}})"}) {
    EXPECT_THROW(sceneFromJson(json), std::runtime_error) << json;
  }
}

// A restart is played by two Macs, one after the other, on the same host folder. The inner scope
// destroys the first, so the second can know its settings only from the disk.
TEST(SimUserDefaults, SettingsLiveInTheOwnDomainsPreferenceFileAndSurviveARestart) {
  DiskRoot scratch = DiskRoot::temporary();
  const auto folder = scratch.hostRoot() / "root";
  VirtualDispatch dispatch;
  const std::string file = "/Users/user/Library/Preferences/local.tovan.Velmora.plist";
  {
    SimulatedMac mac(defaultScene(), DiskRoot::at(folder), dispatch);
    auto& defaults = mac.services().userDefaults;
    // These values answer reads for keys that have no stored value; rememberAppWindows is never
    // set, so it must not turn up in the file below.
    defaults.registerDefaults({{"reserveSpace", false}, {"rememberAppWindows", true}});
    defaults.set("targetDisplay", PlistValue("5A1D0000-0000-4000-8000-000000000002"));
    defaults.set("manuallyHidden", true);
    defaults.set("permissionSetupRevision", 3);
    defaults.set("rememberedAppWindowsV1", PlistValue::data({'[', ']'}));
    // Stores true and takes it away again. The read then falls through to the registered false,
    // and the key is missing from the file.
    defaults.set("reserveSpace", true);
    defaults.removeObject("reserveSpace");
    EXPECT_FALSE(defaults.boolForKey("reserveSpace")) << "the registered default answers again";

    // Read while the first Mac is still alive and without a synchronize call, so the sets must
    // already have reached the disk.
    auto bytes = mac.diskRoot().readFile(file);
    ASSERT_TRUE(bytes);
    auto written = PlistValue::fromBytes(*bytes);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written->dictionary(),
              (PlistValue::Dictionary{{"manuallyHidden", true},
                                      {"permissionSetupRevision", 3},
                                      {"rememberedAppWindowsV1", PlistValue::data({'[', ']'})},
                                      {"targetDisplay", "5A1D0000-0000-4000-8000-000000000002"}}))
        << "registered defaults are never written";
  }
  SimulatedMac again(defaultScene(), DiskRoot::at(folder), dispatch);
  auto& defaults = again.services().userDefaults;
  EXPECT_EQ(defaults.stringForKey("targetDisplay"), "5A1D0000-0000-4000-8000-000000000002");
  EXPECT_TRUE(defaults.boolForKey("manuallyHidden"));
  EXPECT_EQ(defaults.integerForKey("permissionSetupRevision"), 3);
  EXPECT_EQ(defaults.dataForKey("rememberedAppWindowsV1"), (std::vector<uint8_t>{'[', ']'}));
  // The first Mac registered true for this key. Nothing is registered here yet, so the read gives
  // false, the answer for a missing key.
  EXPECT_FALSE(defaults.boolForKey("rememberAppWindows")) << "registration lasts one run";
  // Registers the opposite of the stored true, so the next read shows which of the two wins.
  defaults.registerDefaults({{"manuallyHidden", false}});
  EXPECT_TRUE(defaults.boolForKey("manuallyHidden")) << "registration never overrides a stored value";
}

// Each row stores a raw value and reads it back as bool, integer and string, so a change to one
// conversion can't slip past the others.
TEST(SimUserDefaults, TypedReadsConvertAsFoundationDoes) {
  SimTestMac sim;
  auto& store = sim.mac.preferenceStore();
  auto& defaults = sim.services().userDefaults;
  const std::string domain = sim.mac.userDefaults().domain();
  // One stored value with its three expected readings; asString is nullopt where the value has no
  // string form.
  struct Case {
    PlistValue stored;
    bool asBool;
    int64_t asInteger;
    std::optional<std::string> asString;
  };
  // Numbers are cut toward zero for integers, 2.75 to 2 and -3.9 to -3, and a nonzero one is true.
  // Strings give their leading number, so "0012abc" is 12 and "YES" is 0, while as bool both are
  // true; leading spaces are skipped. Data and arrays read as false, 0 and no string.
  const Case cases[] = {
      {PlistValue(true), true, 1, "1"},
      {PlistValue(0), false, 0, "0"},
      {PlistValue(2.75), true, 2, "2.75"},
      {PlistValue(-3.9), true, -3, "-3.9"},
      {PlistValue("YES"), true, 0, "YES"},
      {PlistValue("  true"), true, 0, "  true"},
      {PlistValue("no"), false, 0, "no"},
      {PlistValue("0012abc"), true, 12, "0012abc"},
      {PlistValue("-42"), true, -42, "-42"},
      {PlistValue(""), false, 0, ""},
      {PlistValue::data({1, 2}), false, 0, std::nullopt},
      {PlistValue(PlistValue::Array{}), false, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    // Raw values put straight into the domain, as another writer of the file would.
    store.setValue("key", c.stored, domain);
    // The string form names the failing row; data and array rows have none and show "?".
    EXPECT_EQ(defaults.boolForKey("key"), c.asBool) << c.asString.value_or("?");
    EXPECT_EQ(defaults.integerForKey("key"), c.asInteger) << c.asString.value_or("?");
    EXPECT_EQ(defaults.stringForKey("key"), c.asString);
  }
  // The untyped read can tell a missing key from a stored false or 0; the typed reads below
  // cannot.
  EXPECT_FALSE(defaults.object("absent"));
  EXPECT_FALSE(defaults.boolForKey("absent"));
  EXPECT_EQ(defaults.integerForKey("absent"), 0);
}

// The defaults keep what they read, so each kind of change to the domain must reach the next read.
TEST(SimUserDefaults, AKeptReadFollowsEveryChangeOfTheDomain) {
  SimTestMac sim;
  auto& store = sim.mac.preferenceStore();
  auto& defaults = sim.services().userDefaults;
  const std::string domain = sim.mac.userDefaults().domain();
  // Read twice, so that the second answer may come from what the first one kept, here the fact
  // that the key is missing.
  EXPECT_FALSE(defaults.boolForKey("manuallyHidden"));
  EXPECT_FALSE(defaults.boolForKey("manuallyHidden"));

  // Another writer of the file, seen once the domain is synchronized.
  const auto bytes = PlistValue(PlistValue::Dictionary{{"manuallyHidden", true}}).toBinary();
  // Goes straight to the disk, past the store, so neither the store nor the defaults are told of
  // the change.
  ASSERT_TRUE(sim.mac.diskRoot().writeFileAtomically(store.preferenceFilePath(domain), bytes));
  EXPECT_FALSE(defaults.boolForKey("manuallyHidden")) << "read before the file again";
  store.synchronize(domain);
  EXPECT_TRUE(defaults.boolForKey("manuallyHidden"));

  // A forced value hides the stored true without replacing it: clearing it with nullopt brings
  // true back.
  store.setForcedValue(domain, "manuallyHidden", PlistValue(false));
  EXPECT_FALSE(defaults.boolForKey("manuallyHidden"));
  store.setForcedValue(domain, "manuallyHidden", std::nullopt);
  EXPECT_TRUE(defaults.boolForKey("manuallyHidden"));
  // Registered twice with different values, because a value kept from the first registration would
  // hide the second.
  defaults.registerDefaults({{"reserveSpace", true}});
  EXPECT_TRUE(defaults.boolForKey("reserveSpace"));
  defaults.registerDefaults({{"reserveSpace", false}});
  EXPECT_FALSE(defaults.boolForKey("reserveSpace"));

  int copies = 0;
  // The hook has to see reads that could have been answered from a kept value, so keeping is
  // bypassed while it is set: two reads, two copies.
  store.setCopyHook([&](const std::string&, int) { ++copies; });
  defaults.boolForKey("manuallyHidden");
  defaults.boolForKey("manuallyHidden");
  EXPECT_EQ(copies, 2) << "a copy hook sees every read";
}

// Three alerts, one for each source of an answer, in their order of precedence.
TEST(SimAlerts, ScriptedAnswersThenTheResponderThenTheFirstButton) {
  SimTestMac sim;
  auto& alerts = sim.services().alerts;
  // A single answer, used up by the first alert. The second has neither script nor responder left
  // and gets the first button.
  sim.mac.alerts().scriptAnswers({platform::kAlertSecondButtonReturn});
  const platform::AlertContent confirm{
      "Clear remembered window positions?", "This removes...", {"Clear and Turn Off", "Cancel"}};
  EXPECT_EQ(alerts.runModal(confirm), platform::kAlertSecondButtonReturn);
  EXPECT_EQ(alerts.runModal(confirm), platform::kAlertFirstButtonReturn);
  platform::RunLoopMode modeWhileUp = platform::RunLoopMode::defaultMode;
  // Runs while the alert is up, the one moment the modal mode can be seen; by the time runModal
  // returns, the mode is back to the default.
  sim.mac.alerts().setResponder([&](const platform::AlertContent& alert) {
    modeWhileUp = sim.dispatch.currentRunLoopMode();
    return alert.buttonTitles.size() == 2 ? platform::kAlertSecondButtonReturn
                                          : platform::kAlertFirstButtonReturn;
  });
  // No buttons are given, so there are not two titles and the responder picks the first button.
  EXPECT_EQ(alerts.runModal({"Velmora", "Something failed.", {}}), platform::kAlertFirstButtonReturn);
  EXPECT_EQ(modeWhileUp, platform::RunLoopMode::modalPanel);
  EXPECT_EQ(sim.dispatch.currentRunLoopMode(), platform::RunLoopMode::defaultMode);

  auto shown = sim.mac.alerts().shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].response, platform::kAlertSecondButtonReturn);
  // The alert is recorded as it was shown, with the "OK" that stands in for an empty button list.
  EXPECT_EQ(shown[2].alert, (platform::AlertContent{"Velmora", "Something failed.", {"OK"}}));
}

// A menu delegate that logs, like the application delegate's menu callbacks.
struct MenuLog : kit::MenuDelegate {
  // The title goes into the line, so callbacks of different menus can be told apart in one log.
  void menuNeedsUpdate(kit::Menu& menu) override { lines.push_back("needsUpdate " + menu.title()); }
  void menuWillOpen(kit::Menu& menu) override { lines.push_back("willOpen " + menu.title()); }
  void menuDidClose(kit::Menu& menu) override { lines.push_back("didClose " + menu.title()); }
  // Commands may log here too, which puts "run" lines in sequence with the callbacks.
  std::vector<std::string> lines;
};

// Makes an item whose action logs "run" and its title. The action refers to log, so log must
// outlive the item, while the title is copied.
std::shared_ptr<kit::MenuItem> command(std::string title, std::vector<std::string>& log) {
  auto item = std::make_shared<kit::MenuItem>(title);
  item->setAction([&log, title] { log.push_back("run " + title); });
  return item;
}

// Follows one menu from click to choice. Opening returns with the menu still tracking, so the test
// can inspect it and then choose, and the action comes after the menu has closed.
TEST(StatusItemAndMenus, AClickOpensTheMenuAndAChoiceRunsAfterItClosed) {
  SimTestMac sim;
  kit::StatusBar bar(sim.services());
  auto item = bar.statusItem(kit::StatusBar::kSquareLength);
  ASSERT_TRUE(item->button());
  item->button()->setImage("rectangle.bottomthird.inset.filled", "Velmora");
  item->button()->setToolTip("Velmora — synchronized with your Dock");
  item->button()->setAppearsDisabled(true);
  auto items = sim.mac.statusBar().items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].length, -2);
  EXPECT_EQ(items[0].look, (platform::StatusButtonLook{"rectangle.bottomthird.inset.filled", "Velmora",
                                                       "Velmora — synchronized with your Dock", true}));

  auto menu = std::make_shared<kit::Menu>("status");
  item->setMenu(menu);
  // Built when it opens, as the status menu is.
  struct Rebuild : MenuLog {
    // Refills the menu at each opening. Without removeAllItems a second opening would show eight
    // entries instead of four. The commands log into this delegate's own lines, so the delegate
    // must live as long as the menu's items.
    void menuNeedsUpdate(kit::Menu& menu) override {
      MenuLog::menuNeedsUpdate(menu);
      menu.removeAllItems();
      menu.addItem(std::make_shared<kit::MenuItem>("Velmora"));  // no action: disabled
      menu.addItem(kit::MenuItem::separatorItem());
      auto hide = command("Hide Velmora", lines);
      hide->setKeyEquivalent("h");
      menu.addItem(hide);
      auto sizes = std::make_shared<kit::Menu>("sizes");
      sizes->setDelegate(sizeLog);
      sizes->addItem(command("48 points", lines));
      auto size = std::make_shared<kit::MenuItem>("Dock Size");
      size->setSubmenu(sizes);
      menu.addItem(size);
    }
    // Made once rather than per rebuild, so the submenu's callbacks outlast the items and stay
    // apart from those of the main menu.
    std::shared_ptr<MenuLog> sizeLog = std::make_shared<MenuLog>();
  };
  auto rebuilding = std::make_shared<Rebuild>();
  menu->setDelegate(rebuilding);

  // Uses the id from the snapshot taken above, as the simulation addresses items by id.
  EXPECT_TRUE(sim.mac.statusBar().clickButton(items[0].id));
  auto& menus = sim.mac.menus();
  ASSERT_TRUE(menus.isTracking());
  EXPECT_EQ(menus.placement()->kind, platform::MenuPlacement::Kind::statusItem);
  EXPECT_EQ(sim.dispatch.currentRunLoopMode(), platform::RunLoopMode::eventTracking);
  auto shown = *menus.items();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_FALSE(shown[0].enabled);
  EXPECT_TRUE(shown[1].isSeparator);
  EXPECT_EQ(shown[2].keyEquivalent, "h");
  // The item was given just "h"; the Command modifier is what it has when none is set.
  EXPECT_EQ(shown[2].keyEquivalentModifierMask, kit::kCommandKeyMask);
  EXPECT_TRUE(shown[3].hasSubmenu);
  // Choices are index paths from the top menu. Refusing the disabled title and the separator must
  // leave the menu open, or the next choice would have nothing to act on.
  EXPECT_FALSE(menus.choose({0})) << "a disabled item cannot be chosen";
  EXPECT_FALSE(menus.choose({1}));

  // Goes by titles through the submenu, which is updated, opened and closed on the way.
  EXPECT_TRUE(menus.chooseTitled({"Dock Size", "48 points"}));
  EXPECT_FALSE(menus.isTracking());
  EXPECT_EQ(rebuilding->lines, (std::vector<std::string>{"needsUpdate status", "willOpen status",
                                                         "didClose status", "run 48 points"}));
  EXPECT_EQ(rebuilding->sizeLog->lines,
            (std::vector<std::string>{"needsUpdate sizes", "willOpen sizes", "didClose sizes"}));
  EXPECT_EQ(sim.dispatch.currentRunLoopMode(), platform::RunLoopMode::defaultMode);

  // The button's own click opens the menu as well. Dismissing it runs no action, so the last line
  // is the close.
  item->button()->performClick();
  menus.dismiss();
  EXPECT_EQ(rebuilding->lines.back(), "didClose status");
  // Counts the two openings of the status menu; the submenu does not add one.
  EXPECT_EQ(menus.shownMenus().size(), 2u);

  item.reset();  // the item leaves the status bar with its last reference
  EXPECT_TRUE(sim.mac.statusBar().items().empty());
}

// Two menus in a row: the first checks item flags, the second that opening a menu while another
// tracks closes the earlier one.
TEST(StatusItemAndMenus, AMenuWithoutAutomaticEnablingFollowsItsItemsAndANewMenuClosesTheOldOne) {
  SimTestMac sim;
  std::vector<std::string> log;
  auto first = std::make_shared<kit::Menu>("first");
  auto firstLog = std::make_shared<MenuLog>();
  first->setDelegate(firstLog);
  // With automatic enabling on, the item without an action would be disabled, as the title in the
  // previous test is.
  first->setAutoenablesItems(false);
  auto off = command("Remove from Dock", log);
  off->setEnabled(false);
  auto mixed = command("Options", log);
  mixed->setState(kit::MenuItemState::mixed);
  auto plain = std::make_shared<kit::MenuItem>("Native menu unavailable — basic commands");
  first->addItem(off);
  first->addItem(mixed);
  // Inserted in front, so the shown order is plain, off, mixed at indexes 0, 1 and 2.
  first->insertItem(plain, 0);
  // Returns while the menu is open; nothing below has to close it, since the second menu does.
  first->popUp(sim.services(), std::nullopt, Point{100, 80});

  auto shown = *sim.mac.menus().items();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].title, "Native menu unavailable — basic commands");
  EXPECT_TRUE(shown[0].enabled) << "without automatic enabling the item's own flag counts";
  EXPECT_FALSE(shown[1].enabled);
  EXPECT_EQ(shown[2].state, kit::MenuItemState::mixed);
  EXPECT_EQ(*sim.mac.menus().placement(),
            (platform::MenuPlacement{platform::MenuPlacement::Kind::popUp, {100, 80}, std::nullopt}));

  auto second = std::make_shared<kit::Menu>("second");
  second->addItem(command("Open", log));
  second->popUpContextMenu(sim.services(), Point{5, 6});
  EXPECT_EQ(firstLog->lines.back(), "didClose first");
  // Closing the first menu must not end tracking, because the second one is open by now.
  EXPECT_EQ(sim.dispatch.currentRunLoopMode(), platform::RunLoopMode::eventTracking);
  EXPECT_TRUE(sim.mac.menus().choose({0}));
  // A single line: the first menu was closed without running one of its commands.
  EXPECT_EQ(log, std::vector<std::string>{"run Open"});
  EXPECT_EQ(sim.dispatch.currentRunLoopMode(), platform::RunLoopMode::defaultMode);
}

TEST(StatusItemAndMenus, AnItemWithoutAButtonStillTakesItsMenu) {
  SimTestMac sim;
  // Set before the item is made, so that the item comes without a button.
  sim.mac.statusBar().setItemsHaveButtons(false);
  kit::StatusBar bar(sim.services());
  auto item = bar.statusItem(kit::StatusBar::kSquareLength);
  EXPECT_EQ(item->button(), nullptr);
  item->setMenu(std::make_shared<kit::Menu>());
  EXPECT_TRUE(item->menu());
  // The menu is attached, yet a click has no button to land on and reports false.
  EXPECT_FALSE(sim.mac.statusBar().clickButton(sim.mac.statusBar().items()[0].id));
}

}  // namespace
}  // namespace velmora::sim
