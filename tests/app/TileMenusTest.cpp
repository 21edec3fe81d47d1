/*
 * Drives the right-click menus of Dock tiles inside a simulated Mac and checks what the user would
 * see and what reaches the Dock. A test builds a world from one scene, right-clicks through the
 * second bar's menu action, and moves the simulated clock by hand, since menu reads and presses
 * finish later on the dispatch queue. Depending on Accessibility and on whether the Dock's menu
 * could be read, the menu shown is a rebuilt copy of the Dock's own or a basic one. Results are
 * read back from the tracked menu, the diagnostics, the preferences and the alerts. The bars'
 * refresh hold has to be released again on the paths checked for it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VelmoraDelegateTestSupport.h"
#include "app/TileMenus.h"
#include "sim/SimMenuPicture.h"
#include "ui/DockBarView.h"

namespace velmora {
namespace {

using platform::MenuItemSnapshot;
using platform::MenuItemState;
using testing::DelegateWorld;
using testing::menuTitles;
using testing::twoDisplayScene;

// Stands for a separator wherever a list of titles is compared, so separators count as positions
// in those lists.
constexpr const char* kSeparator = "---";
constexpr const char* kDocuments = "/Users/tester/Documents";

// The two-display scene with Alpha reading text documents and a spacer after the pins.
sim::Scene menuScene() {
  // Tests change the scene before a world is built from it, so the bars start with these document
  // types in place.
  sim::Scene scene = twoDisplayScene();
  scene.apps[1].documentTypes = {{{"txt"}, {}}};
  return scene;
}

// Throws instead of returning null, so callers can use the reference directly and a missing tile
// is reported by its id.
DockTileView& tileOf(DelegateWorld& world, const std::string& id) {
  DockTileView* tile = world.delegate->surfaces().at(1)->tileForEntryID(id);
  if (!tile) throw std::runtime_error("no tile " + id);
  return *tile;
}

// A right-click on the tile of the bar on the second display.
void rightClick(DelegateWorld& world, const std::string& id) {
  DockTileView& tile = tileOf(world, id);
  // Calls the bar's menu action directly with a null second argument, so no mouse event or hit
  // test takes part.
  world.delegate->surfaces().at(1)->bar()->actions().menuAction(tile.entry(), nullptr, tile);
}

// The path names a submenu by item indexes: an empty path is the top level, {5} the submenu of the
// item at index 5. With no items to read the result is an empty list, so a comparison fails
// instead of dereferencing an empty optional.
std::vector<std::string> shownTitles(DelegateWorld& world, const platform::MenuItemPath& level = {}) {
  auto items = world.sim.mac.menus().items(level);
  return items ? menuTitles(*items) : std::vector<std::string>{};
}

void keepPicture(DelegateWorld& world, const std::string& name) {
  // Rendering is checked on each run, even when no picture is kept. A failed ASSERT here leaves
  // only this helper, and the calling test goes on.
  auto picture = sim::renderTrackedMenu(world.sim.mac.menus());
  ASSERT_TRUE(picture.has_value());
  const char* dir = std::getenv("VELMORA_RENDER_DIR");
  if (!dir) return;
  auto png = picture->encodePNG();
  ASSERT_TRUE(png);
  // The folder must exist already, because an ofstream creates the file but not its directory.
  std::ofstream(std::filesystem::path(dir) / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

// The menu a right-click on each tile shows, one tile after the other.
struct MenuCase {
  const char* id;
  std::vector<std::string> expected;
};
// Reads the titles straight after the click without running the dispatch queue, so it suits only
// menus that appear at once. Each menu is dismissed before the next click, so one case cannot
// leave its menu open for the next.
void expectMenus(DelegateWorld& world, const std::vector<MenuCase>& cases) {
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.id);
    rightClick(world, c.id);
    EXPECT_EQ(shownTitles(world), c.expected);
    world.sim.mac.menus().dismiss();
  }
}

// How many pins the others section of the Dock's preference file on the disk holds.
std::size_t othersOnDisk(DelegateWorld& world) {
  // Reads the file itself and not the preferences service, to see whether an edit has reached the
  // disk. A missing file, unreadable content and a missing key all count as 0, so a check that a
  // pin is still there should expect a number above 0.
  const auto bytes = world.sim.mac.diskRoot().readFile(world.sim.mac.dockPreferencesPath());
  const auto file = bytes ? PlistValue::fromBytes(*bytes) : std::nullopt;
  const PlistValue* others = file ? file->find("persistent-others") : nullptr;
  return others && others->array() ? others->array()->size() : 0;
}

// An empty mark leaves the entry unmarked. In the test below "✓" comes back as the on state and
// "-" as mixed.
sim::SimDockMenuEntry leaf(std::string title, std::string mark = "") {
  return {.title = std::move(title), .mark = std::move(mark)};
}

TEST(TileMenus, TheDocksMenuIsRebuiltItemForItemAndAChoiceIsPressedInTheDock) {
  DelegateWorld world(menuScene());
  // The Dock's modifier value 1 is expected back as Command and Shift, and 1 | 2 as Command, Shift
  // and Option. Command is in both results though no bit here names it.
  sim::SimDockMenuEntry newWindow{.title = "New Window", .commandCharacter = "N", .commandModifiers = 1};
  sim::SimDockMenuEntry privateWindow{
      .title = "New Private Window", .commandCharacter = "N", .commandModifiers = 1 | 2, .alternateOf = 2};
  sim::SimDockMenuEntry disabled = leaf("Empty");
  disabled.enabled = false;
  sim::SimDockMenu menu;
  // The order matters: alternateOf = 2 above matches the index of New Window here, and the checks
  // below use the same indexes. The separator takes index 4, which puts Options at 5 and the
  // disabled entry at 6.
  menu.entries = {
      leaf("Keep Open", "✓"),
      leaf("Some Windows", "-"),
      newWindow,
      privateWindow,
      sim::SimDockMenuEntry::separator(),
      sim::SimDockMenuEntry::withSubmenu("Options", {leaf("Open at Login", "✓"), leaf("Show in Finder")}),
      disabled};
  world.sim.mac.dock().setMenu("/Applications/Alpha.app", menu);

  world.run({"velmora"}, [&] {
    // Lets start-up work run first, so that the hold seen after the click can only come from the
    // click.
    world.sim.dispatch.advance(0.2);
    ASSERT_FALSE(world.barsHeld());
    rightClick(world, "app-101");
    EXPECT_TRUE(world.barsHeld()) << "the read holds the refreshes";
    EXPECT_FALSE(world.sim.mac.menus().isTracking()) << "nothing shows before the read is done";
    // The read is asynchronous: the click only starts it, and the menu opens while the queue is
    // drained.
    world.sim.dispatch.runUntilIdle();

    ASSERT_TRUE(world.sim.mac.menus().isTracking());
    EXPECT_EQ(world.delegate->diagnostics()["nativeMenuStatus"], "captured");
    EXPECT_FALSE(world.delegate->diagnostics()["nativeMenuItems"].empty());
    EXPECT_TRUE(world.barsHeld()) << "the open menu holds them";
    // Dereferencing is allowed because the ASSERT above has established that a menu is being
    // tracked.
    const auto items = *world.sim.mac.menus().items();
    EXPECT_EQ(menuTitles(items),
              (std::vector<std::string>{"Keep Open", "Some Windows", "New Window", "New Private Window",
                                        kSeparator, "Options", "Empty"}));
    EXPECT_EQ(items[0].state, MenuItemState::on);
    EXPECT_EQ(items[1].state, MenuItemState::mixed);
    EXPECT_EQ(items[2].state, MenuItemState::off);
    // The key comes back in lower case, since AppKit takes an upper-case key equivalent to include
    // Shift. Shift is carried by the mask alone.
    EXPECT_EQ(items[2].keyEquivalent, "n");
    EXPECT_EQ(items[2].keyEquivalentModifierMask,
              platform::ModifierFlag::command | platform::ModifierFlag::shift);
    EXPECT_FALSE(items[2].isAlternate);
    EXPECT_TRUE(items[3].isAlternate);
    EXPECT_EQ(items[3].keyEquivalentModifierMask, platform::ModifierFlag::command |
                                                      platform::ModifierFlag::shift |
                                                      platform::ModifierFlag::option);
    EXPECT_TRUE(items[5].hasSubmenu);
    EXPECT_FALSE(items[6].enabled);
    // The submenu is opened before its items are read and before the picture is taken.
    ASSERT_TRUE(world.sim.mac.menus().openSubmenu({5}));
    const auto options = *world.sim.mac.menus().items({5});
    EXPECT_EQ(menuTitles(options), (std::vector<std::string>{"Open at Login", "Show in Finder"}));
    EXPECT_EQ(options[0].state, MenuItemState::on);
    keepPicture(world, "tile-menu-native.png");

    ASSERT_TRUE(world.sim.mac.menus().chooseTitled({"Options", "Show in Finder"}));
    EXPECT_FALSE(world.barsHeld()) << "the read's hold went with it";
    // The press is delayed: 0.1 s after the choice the Dock has received nothing, and after
    // another 0.05 s and a drained queue it has exactly one command.
    world.sim.dispatch.advance(0.1);
    EXPECT_TRUE(world.sim.mac.dock().menuCommands().empty()) << "the press waits for the menu to close";
    world.sim.dispatch.advance(0.05);
    world.sim.dispatch.runUntilIdle();
    const auto commands = world.sim.mac.dock().menuCommands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].entryTitle, "Show in Finder");
    // The status moves from "captured" to "action-confirmed" only once the press has gone through,
    // not when the item is chosen.
    EXPECT_EQ(world.delegate->diagnostics()["nativeMenuStatus"], "action-confirmed");
    EXPECT_FALSE(world.barsHeld()) << "the press let go of them";
    EXPECT_TRUE(world.sim.mac.alerts().shown().empty());
  });
}

TEST(TileMenus, APressInADockMenuThatChangedMeanwhileIsRefusedAndShown) {
  DelegateWorld world(menuScene());
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    rightClick(world, "app-102");
    world.sim.dispatch.runUntilIdle();
    // The Dock's menu is swapped between the read and the choice, while the user still sees the
    // old items. The new menu also has an Open entry, so the refusal cannot come from a missing
    // title.
    sim::SimDockMenu changed;
    changed.entries = {leaf("Open"), leaf("New Window")};
    world.sim.mac.dock().setMenu("/Applications/Beta.app", changed);
    ASSERT_TRUE(world.sim.mac.menus().chooseTitled({"Open"}));
    world.sim.dispatch.advance(0.2);
    world.sim.dispatch.runUntilIdle();

    EXPECT_TRUE(world.sim.mac.dock().menuCommands().empty());
    EXPECT_EQ(world.delegate->diagnostics()["nativeMenuStatus"], NativeMenuMessage::menuChanged);
    EXPECT_FALSE(world.delegate->diagnostics()["nativeMenuItems"].empty()) << "a press keeps the read";
    const auto alerts = world.sim.mac.alerts().shown();
    ASSERT_EQ(alerts.size(), 1u);
    // The alert shows the same text as the diagnostics status, so both must come from one message
    // constant.
    EXPECT_EQ(alerts[0].alert.informativeText, NativeMenuMessage::menuChanged);
    EXPECT_FALSE(world.barsHeld());
  });
}

TEST(TileMenus, RemoveFromDockInTheRebuiltMenuTakesThePinOutOfTheDockAndTheBars) {
  DelegateWorld world(menuScene());
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    rightClick(world, "app-102");  // Beta, not running
    world.sim.dispatch.runUntilIdle();
    ASSERT_TRUE(world.sim.mac.menus().chooseTitled({"Options", "Remove from Dock"}));
    // The press is confirmed within the first half second. The longer wait after it gives the
    // changed preferences time to reach the bars.
    world.sim.dispatch.advance(0.5);
    EXPECT_EQ(world.delegate->diagnostics()["nativeMenuStatus"], "action-confirmed");
    world.sim.dispatch.advance(1.5);

    const auto apps = world.sim.services().preferences.copyValue("persistent-apps", "com.apple.dock");
    ASSERT_TRUE(apps && apps->array());
    // The scene starts with two pinned apps, so one is left, and the loop below checks on both
    // displays that it is Alpha.
    EXPECT_EQ(apps->array()->size(), 1u);
    for (const auto& surface : world.delegate->surfaces()) {
      EXPECT_EQ(surface->tileForEntryID("app-102"), nullptr);
      EXPECT_NE(surface->tileForEntryID("app-101"), nullptr);
    }
  });
}

TEST(TileMenus, WithoutAccessibilityEachKindGetsTheBasicMenuAtOnce) {
  // The running Alpha offers Hide and Quit but no removal, while Beta, pinned and not running,
  // offers removal instead. Finder cannot be quit, and the trash has only Open and the hint.
  const std::vector<MenuCase> cases = {
      {"finder", {"Open", "Hide", kSeparator, "Show in Finder", kSeparator, kPinDragHint}},
      {"app-101", {"Open", "Hide", "Quit", kSeparator, "Show in Finder", kSeparator, kPinDragHint}},
      {"app-102",
       {"Open", kSeparator, "Remove from Dock", kSeparator, "Show in Finder", kSeparator, kPinDragHint}},
      {"trash", {"Open", kSeparator, kPinDragHint}},
      {"other-201",
       {"Open in Finder", kSeparator, "Remove from Dock", "View Content As", "Sort By", "Display As",
        kSeparator, "Show in Finder", kSeparator, kPinDragHint}},
  };
  DelegateWorld world(menuScene());
  // Access is withdrawn before the run starts, so no click in this test can start a read. That is
  // why the titles can be checked without draining the queue.
  world.sim.mac.accessibility().setTrusted(false);
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    expectMenus(world, cases);
    EXPECT_EQ(world.delegate->diagnostics()["nativeMenuStatus"], "not-opened") << "no read was tried";
    EXPECT_EQ(world.dockMenusOpened(), 0u);
    EXPECT_FALSE(world.barsHeld());

    // A hidden app offers Show, and the command asks again whether it is hidden.
    rightClick(world, "app-101");
    ASSERT_TRUE(world.sim.mac.menus().chooseTitled({"Hide"}));
    rightClick(world, "app-101");
    // Show takes Hide's place at index 1, right after Open, so the menu is built from the app's
    // state at the moment of the click.
    EXPECT_EQ(shownTitles(world).at(1), "Show");
    ASSERT_TRUE(world.sim.mac.menus().chooseTitled({"Quit"}));
    const auto running = world.sim.services().workspace.runningApplications();
    EXPECT_TRUE(std::none_of(running.begin(), running.end(),
                             [](const auto& app) { return app.bundleIdentifier == "local.qa.Alpha"; }));
  });
}

TEST(TileMenus, AFailedReadShowsTheBasicMenuUnderItsHeaderAndASpacerNeverAsks) {
  sim::Scene scene = menuScene();
  DelegateWorld world(scene);
  sim::SimDockMenu closed;  // the Dock never opens it
  // With access granted, a Dock menu that will not open makes the read fail, which leads to the
  // basic menu by another way than missing access does.
  closed.opens = false;
  world.sim.mac.dock().setMenu("/Applications/Alpha.app", closed);
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    rightClick(world, "app-101");
    world.sim.dispatch.runUntilIdle();
    const auto items = world.sim.mac.menus().items();
    ASSERT_TRUE(items.has_value());
    EXPECT_EQ(menuTitles(*items),
              (std::vector<std::string>{kNativeMenuUnavailableHeader, kSeparator, "Open", "Hide", "Quit",
                                        kSeparator, "Show in Finder", kSeparator, kPinDragHint}));
    // The header only explains why the Dock's menu is missing, so it must not be selectable.
    EXPECT_FALSE((*items)[0].enabled);
    EXPECT_EQ(world.delegate->diagnostics()["nativeMenuStatus"], NativeMenuMessage::readSafety);
    // A failed read leaves an empty array in the diagnostics, unlike a captured one, whose items
    // stay there.
    EXPECT_EQ(world.delegate->diagnostics()["nativeMenuItems"], Json::array());
    keepPicture(world, "tile-menu-basic.png");
    world.sim.mac.menus().dismiss();
    EXPECT_FALSE(world.barsHeld());

    // A minimized window's tile is never read, with Accessibility granted.
    DockTileView& tile = tileOf(world, "app-102");
    // The entry is built by hand because the scene has no such tile. Beta's tile is passed only as
    // the view the menu belongs to, and the entry decides which menu is shown.
    DockEntry window{"native-window-1", "Report", std::nullopt, std::nullopt, DockEntryKind::window};
    // The count is taken here because the failed read of Alpha may already have added to it. Only
    // a change from now on would mean a read for the window.
    const std::size_t opened = world.dockMenusOpened();
    world.delegate->surfaces().at(1)->bar()->actions().menuAction(window, nullptr, tile);
    EXPECT_EQ(shownTitles(world), (std::vector<std::string>{"Restore Window"}));
    world.sim.dispatch.runUntilIdle();
    EXPECT_EQ(world.dockMenusOpened(), opened);
    // The status is still the one Alpha's read left, so showing a menu without a read does not
    // overwrite it.
    EXPECT_EQ(world.delegate->diagnostics()["nativeMenuStatus"], NativeMenuMessage::readSafety);
  });
}

TEST(TileMenus, AMenuReadThatOutlivesItsBarShowsNothingAndKeepsTheStatus) {
  DelegateWorld world(menuScene());
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    rightClick(world, "app-101");
    world.delegate->quitApplication();  // the bars go while the read runs
  });
  // The pending read finishes only here, after the run has ended and the bars are gone, so its
  // late result has nothing to attach to.
  world.sim.dispatch.runUntilIdle();
  EXPECT_FALSE(world.sim.mac.menus().isTracking());
  EXPECT_EQ(world.delegate->diagnostics()["nativeMenuStatus"], "not-opened");
  // The read let go of the bars all the same: started again, the runtime builds them.
  world.delegate->startRuntime();
  // One bar for each of the scene's two displays. A hold left over from the abandoned read would
  // keep them from being built.
  EXPECT_EQ(world.delegate->surfaces().size(), 2u);
}

TEST(TileMenus, AFoldersMenuListsItsNewestItemsAndItsStackOptionsReachTheDock) {
  DelegateWorld world(menuScene());
  world.sim.mac.accessibility().setTrusted(false);
  // The simulated path maps to a real directory on the host, so files are written through the host
  // path while their dates are set under the simulated one.
  const std::filesystem::path host = *world.sim.root().hostPath(kDocuments);
  std::filesystem::create_directories(host);
  // Thirty dated files, written oldest last, and a hidden one.
  for (int i = 29; i >= 0; --i) {
    // Adding 100 keeps the numbers at three digits. The date grows with i, so file-129 is the
    // newest at 1029 and file-100 the oldest at 1000.
    const std::string name = "file-" + std::to_string(100 + i) + ".txt";
    std::ofstream(host / name) << name;
    world.sim.mac.files().setResourceValues(std::string(kDocuments) + "/" + name,
                                            {std::nullopt, 1000.0 + i, std::nullopt, {}});
  }
  std::ofstream(host / ".hidden") << "x";

  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    // A copy of the entry, so later activations do not depend on the tile view it came from.
    const DockEntry docs = tileOf(world, "other-201").entry();
    // Opens the folder's stack, notes its frame and closes it again, so that the next click starts
    // with no stack open. If no stack appeared the result is an empty Rect.
    auto openStackFrame = [&] {
      world.delegate->activateEntry(docs, false);
      world.sim.dispatch.runUntilIdle();
      const auto stack = world.stackWindow();
      world.pressEscape();
      EXPECT_FALSE(world.stackWindow().has_value()) << "Escape closes the stack";
      return stack ? stack->description.frame : Rect();
    };
    const Rect automatic = openStackFrame();

    rightClick(world, "other-201");
    const auto shown = shownTitles(world);
    // Seven entries come before the files, then 25 files, then four more (separator, Show in
    // Finder, separator, hint): 7 + 25 + 4 = 36. The hidden file and the five oldest are left out.
    ASSERT_EQ(shown.size(), 36u);
    const std::vector<std::string> head(shown.begin(), shown.begin() + 9);
    EXPECT_EQ(head, (std::vector<std::string>{"Open in Finder", kSeparator, "Remove from Dock",
                                              "View Content As", "Sort By", "Display As", kSeparator,
                                              "file-129.txt", "file-128.txt"}));
    // The files start at index 7, so the 25th is at 7 + 24 = 31, and counting down 24 from 129
    // gives 105.
    EXPECT_EQ(shown[31], "file-105.txt") << "the 25 newest, newest first";
    const auto item = world.sim.mac.menus().items()->at(7);
    EXPECT_FALSE(item.imagePNG.empty()) << "with the workspace's icon";
    EXPECT_EQ(item.imageSize.width, kFolderMenuIconSize);
    // Index 3 is View Content As, counting the separator at index 1.
    ASSERT_TRUE(world.sim.mac.menus().openSubmenu({3}));
    const auto styles = *world.sim.mac.menus().items({3});
    EXPECT_EQ(menuTitles(styles), (std::vector<std::string>{"Automatic", "Fan", "Grid", "List"}));
    EXPECT_EQ(styles[0].state, MenuItemState::on);
    EXPECT_EQ(styles[3].state, MenuItemState::off);
    keepPicture(world, "tile-menu-folder.png");
    ASSERT_TRUE(world.sim.mac.menus().chooseTitled({"View Content As", "List"}));
    world.sim.dispatch.advance(1.0);

    const auto others = world.sim.services().preferences.copyValue("persistent-others", "com.apple.dock");
    ASSERT_TRUE(others && others->array() && !others->array()->empty());
    const PlistValue* data = (*others->array())[0].find("tile-data");
    ASSERT_TRUE(data && data->find("showas"));
    // The stored number equals List's index in the submenu, where Automatic is 0.
    EXPECT_EQ(*data->find("showas"), PlistValue(3));
    EXPECT_TRUE(world.sim.mac.alerts().shown().empty());

    // Opening the stack again shows that the choice also changes how Velmora draws it, not only
    // what the Dock stores.
    const Rect list = openStackFrame();
    EXPECT_NE(list, automatic);
    EXPECT_EQ(list.size.width, 340) << "the list style's width";
    rightClick(world, "other-201");
    ASSERT_TRUE(world.sim.mac.menus().openSubmenu({3}));
    EXPECT_EQ((*world.sim.mac.menus().items({3}))[3].state, MenuItemState::on);
  });
}

TEST(TileMenus, RemoveFromDockInTheBasicMenuEditsTheOthersPinsAfterTheMenuCloses) {
  DelegateWorld world(menuScene());
  world.sim.mac.accessibility().setTrusted(false);
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    rightClick(world, "other-201");
    ASSERT_TRUE(world.sim.mac.menus().chooseTitled({"Remove from Dock"}));
    world.sim.dispatch.advance(0.15);
    // Checks the file on the disk, so an edit made too early would show even if the bars had not
    // caught up.
    EXPECT_EQ(othersOnDisk(world), 1u) << "the edit waits for the menu to be gone";
    world.sim.dispatch.advance(1.0);

    const auto others = world.sim.services().preferences.copyValue("persistent-others", "com.apple.dock");
    ASSERT_TRUE(others && others->array());
    // The key must remain with an empty array. A removed key would fail the ASSERT before this.
    EXPECT_TRUE(others->array()->empty());
    for (const auto& surface : world.delegate->surfaces())
      EXPECT_EQ(surface->tileForEntryID("other-201"), nullptr);
    EXPECT_TRUE(world.sim.mac.alerts().shown().empty());
  });
}

// Row 5: "Remove from Dock" of a pinned app that is not running waits 0.2 s after the menu closes,
// then removes the pin through the Dock's own command; the bars follow at once when it is done, and a
// refusal is told in the alert with the remover's reason.
TEST(TileMenus, RemoveFromDockOfAnAppInTheBasicMenuWaitsThenRemovesThroughTheDock) {
  // Both rounds show the basic menu for different reasons, and a new world for each keeps the
  // first removal from affecting the second.
  for (bool trusted : {true, false}) {
    SCOPED_TRACE(trusted ? "the Dock's menu could not be read" : "without Accessibility");
    DelegateWorld world(menuScene());
    world.sim.mac.accessibility().setTrusted(trusted);
    sim::SimDockMenu closed;  // the read fails: the basic menu stands in for the Dock's
    closed.opens = false;
    if (trusted) world.sim.mac.dock().setMenu("/Applications/Beta.app", closed);
    // Looks the tile up anew on each call, since the bars may be rebuilt between checks.
    auto tileOnBar = [&] { return world.delegate->surfaces().at(1)->tileForEntryID("app-102"); };
    auto pinnedApps = [&] {
      const auto apps = world.sim.services().preferences.copyValue("persistent-apps", "com.apple.dock");
      return apps && apps->array() ? apps->array()->size() : 0u;
    };
    world.run({"velmora"}, [&] {
      world.sim.dispatch.advance(0.2);
      rightClick(world, "app-102");
      world.sim.dispatch.runUntilIdle();
      ASSERT_TRUE(world.sim.mac.menus().isTracking());
      EXPECT_EQ(shownTitles(world).front(), trusted ? kNativeMenuUnavailableHeader : "Open");
      // The Dock's menu is made to open again after the failed read, because the removal itself
      // has to press a command in that menu.
      if (trusted)
        world.sim.mac.dock().setMenu("/Applications/Beta.app",
                                     world.sim.mac.dock().defaultMenu("AXApplicationDockItem"));
      // Cleared so that the alert checks below count only what the removal causes.
      world.sim.mac.alerts().clear();
      ASSERT_TRUE(world.sim.mac.menus().chooseTitled({"Remove from Dock"}));
      world.sim.dispatch.advance(0.15);
      EXPECT_TRUE(world.sim.mac.alerts().shown().empty()) << "nothing starts before 0.2 s";
      EXPECT_TRUE(world.sim.mac.dock().menuCommands().empty());
      if (!trusted) {
        // Brings the time since the choice to 0.25 s, just past the 0.2 s wait, so the refusal
        // must have been shown by now.
        world.sim.dispatch.advance(0.1);
        const auto alerts = world.sim.mac.alerts().shown();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].alert.informativeText,
                  "Removing a native Dock pin requires Accessibility access for Velmora. Enable it in System "
                  "Settings \u2192 Privacy & Security \u2192 Accessibility, then try again.");
        EXPECT_EQ(pinnedApps(), 2u);
        EXPECT_NE(tileOnBar(), nullptr);
        // Leaves only the callback passed to run. The remaining checks are for the round in which
        // the pin is really removed.
        return;
      }
      // The bars lose the tile as soon as the Dock's preferences do, not at a later refresh.
      for (int step = 0; step < 60 && pinnedApps() == 2u; ++step) {
        world.sim.dispatch.advance(0.05);
        // While both pins are still stored the tile must still be on the bar, so the bar may not
        // run ahead of the Dock.
        EXPECT_TRUE(pinnedApps() == 1u || tileOnBar() != nullptr);
      }
      ASSERT_EQ(pinnedApps(), 1u);
      // No time passes between seeing the pin gone and this check, so the bar must have dropped
      // the tile within the same 0.05 s step.
      EXPECT_EQ(tileOnBar(), nullptr);
      const auto commands = world.sim.mac.dock().menuCommands();
      ASSERT_EQ(commands.size(), 1u);
      EXPECT_EQ(commands[0].entryTitle, "Remove from Dock");
      EXPECT_TRUE(world.sim.mac.alerts().shown().empty());
    });
  }
}

// The others section's other kinds, each as the basic menu shows it: a document and a web address
// (which has no place in Finder), an empty folder (no separator and no items for its contents) and a
// folder that cannot be listed; and a Handoff tile, which offers Open alone.
TEST(TileMenus, DocumentsWebAddressesAndFoldersWithNothingToListGetTheirBasicMenus) {
  using namespace sim::testing;
  sim::Scene scene = menuScene();
  // Replaces the whole section, so the Documents folder of the other tests has no tile here.
  scene.dockPreferences->insert_or_assign(
      "persistent-others",
      PlistValue(PlistValue::Array{documentTile(202, "/Users/tester/Report.txt", "Report"),
                                   webTile(203, "https://example.com/", "Example"),
                                   folderTile(204, "/Users/tester/Empty", "Empty"),
                                   folderTile(205, "/Users/tester/Gone", "Gone")}));
  // Empty ends in a slash and exists as a folder with nothing in it. Gone is pinned but has no
  // entry here, which makes listing it fail.
  scene.files = {"/Users/tester/Report.txt", "/Users/tester/Empty/"};
  const std::vector<std::string> folderOptions = {"Remove from Dock", "View Content As", "Sort By",
                                                  "Display As"};
  // Contents follow Display As directly, without a separator of their own, which fits both an
  // empty list and the single line for a folder that cannot be listed.
  auto folderMenu = [&](std::vector<std::string> contents) {
    std::vector<std::string> titles{"Open in Finder", kSeparator};
    titles.insert(titles.end(), folderOptions.begin(), folderOptions.end());
    titles.insert(titles.end(), contents.begin(), contents.end());
    titles.insert(titles.end(), {kSeparator, "Show in Finder", kSeparator, kPinDragHint});
    return titles;
  };
  const std::vector<MenuCase> cases = {
      {"other-202",
       {"Open", kSeparator, "Remove from Dock", kSeparator, "Show in Finder", kSeparator, kPinDragHint}},
      {"other-203", {"Open", kSeparator, "Remove from Dock", kSeparator, kPinDragHint}},
      {"other-204", folderMenu({})},
      {"other-205", folderMenu({"Open folder to view its contents"})},
  };
  DelegateWorld world(scene);
  world.sim.mac.accessibility().setTrusted(false);
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    expectMenus(world, cases);
    rightClick(world, "other-205");
    // Index 6 is the first place after the folder options: Open in Finder is 0, the separator 1,
    // and the four options 2 to 5.
    EXPECT_FALSE(world.sim.mac.menus().items()->at(6).enabled) << "the unlisted line is no command";
    world.sim.mac.menus().dismiss();

    // Like the window entry earlier, this one is built by hand and borrows another tile's view.
    // The document's longer menu must not show through.
    DockEntry handoff{"native-handoff-1", "Notes from iPhone", std::nullopt, std::nullopt,
                      DockEntryKind::handoff};
    world.delegate->surfaces().at(1)->bar()->actions().menuAction(handoff, nullptr,
                                                                  tileOf(world, "other-202"));
    EXPECT_EQ(shownTitles(world), (std::vector<std::string>{"Open"}));
    world.sim.mac.menus().dismiss();
    EXPECT_FALSE(world.barsHeld());
  });
}

}  // namespace
}  // namespace velmora
