// The simulated Dock's context menus: opening, entries, submenus, closing, the removal command and the
// injectable faults.

#include <gtest/gtest.h>

#include <csignal>

#include "sim/SimDockTestSupport.h"

namespace velmora::sim {
namespace {

using platform::AXElement;
using platform::AXError;
using platform::AXValue;
using testing::DockWorld;
namespace ax = platform::ax;

// The first pinned app, without a trailing slash, as item() compares paths exactly.
const std::string kApp = "/Applications/App 1.app";

// A Dock world with short reads of the accessibility tree. Two pinned apps by default, so one menu
// can be opened while another is up.
struct MenuWorld : DockWorld {
  MenuWorld(Scene scene = testing::sceneWithPinnedApps(2)) : DockWorld(std::move(scene)) {}

  // Shares its name with the namespace alias. This works because a name before :: is looked up
  // without regard to functions, so ax::kChildren still means the namespace.
  platform::Accessibility& ax() { return services().accessibility; }
  // Finds the tile through the present layout; null when there is no layout or no match, which is
  // what listed() builds on.
  AXElement item(const std::string& path) {
    auto layout = dock().layout();
    if (!layout) return {};
    for (const auto& i : layout->items) {
      if (i.url && i.url->path() == path) return dock().tree()->element(i.object);
    }
    return {};
  }
  // A failed read and an element without children both give an empty list, so tests that care
  // about the error read the attribute themselves.
  std::vector<AXElement> children(const AXElement& element) {
    auto read = ax().copyAttributeValue(element, ax::kChildren);
    return read.value.elements() ? *read.value.elements() : std::vector<AXElement>{};
  }
  // Without a string the result is the error's number in angle brackets, so a failed read shows up
  // in a comparison instead of passing for an empty title.
  std::string text(const AXElement& element, std::string_view name) {
    auto read = ax().copyAttributeValue(element, name);
    return read.value.string() ? *read.value.string() : "<" + std::to_string(code(read.error)) + ">";
  }
  // Keeps one entry per child; the separator gives "", so positions match the indexes used to pick
  // entries.
  std::vector<std::string> titles(const AXElement& menu) {
    std::vector<std::string> result;
    for (const auto& child : children(menu)) result.push_back(text(child, ax::kTitle));
    return result;
  }
  bool listed(const std::string& path) { return !item(path).isNull(); }
  // Looks in the preference file rather than the live tree, because a removal reaches the two at
  // different times. The file must exist and its tiles must have the whole chain of keys, as each
  // step is dereferenced.
  bool pinnedInFile(const std::string& path) {
    auto bytes = mac->diskRoot().readFile(mac->dockPreferencesPath());
    auto prefs = PlistValue::fromBytes(*bytes);
    for (const auto& tile : *prefs->find("persistent-apps")->array()) {
      if (tile.find("tile-data")
              ->find("file-data")
              ->find("_CFURLString")
              ->string()
              ->find(Url::fileURL(path, true).absoluteString()) != std::string::npos)
        return true;
    }
    return false;
  }
};

// Walks from tile to menu to entry to submenu. The submenu element is there from the start, but
// its entries appear after the parent entry is asked to show them.
TEST(SimDockMenus, ShowMenuOpensTheDefaultAppMenuWithItsSubmenuFilledOnDemandAndCancelClosesIt) {
  MenuWorld world;
  AXElement app = world.item(kApp);
  EXPECT_TRUE(world.children(app).empty());
  ASSERT_EQ(world.ax().performAction(app, ax::kShowMenu), AXError::success);
  auto menus = world.children(app);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(world.text(menus[0], ax::kRole), "AXMenu");
  EXPECT_EQ(world.titles(menus[0]), (std::vector<std::string>{"Options", "", "Open"}));

  auto entries = world.children(menus[0]);
  EXPECT_EQ(world.text(entries[0], ax::kRole), "AXMenuItem");
  EXPECT_EQ(world.ax().copyAttributeValue(entries[1], "AXEnabled").value, AXValue(false)) << "separator";
  // An entry that is no alternate of another names itself as the primary one.
  EXPECT_EQ(world.ax().copyAttributeValue(entries[0], "AXMenuItemPrimaryUIElement").value,
            AXValue(entries[0]));
  EXPECT_EQ(world.ax().copyAttributeValue(entries[0], "AXMenuItemMarkChar").error, AXError::noValue);
  auto options = world.children(entries[0]);
  ASSERT_EQ(options.size(), 1u);
  EXPECT_TRUE(world.children(options[0]).empty()) << "filled only when asked";
  EXPECT_EQ(world.ax().performAction(entries[0], ax::kShowMenu), AXError::success);
  EXPECT_EQ(world.titles(options[0]),
            (std::vector<std::string>{"Remove from Dock", "Open at Login", "Show in Finder"}));

  // Opening another item's menu closes this one: one menu at a time.
  EXPECT_EQ(world.ax().performAction(world.item("/Applications/App 2.app"), ax::kShowMenu), AXError::success);
  // The handle to the closed menu goes dead instead of answering for the new menu.
  EXPECT_EQ(world.ax().copyAttributeValue(menus[0], ax::kRole).error, AXError::invalidUIElement);
  auto other = world.children(world.item("/Applications/App 2.app"));
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(world.ax().performAction(other[0], ax::kCancel), AXError::success);
  EXPECT_EQ(world.ax().copyAttributeValue(other[0], ax::kChildren).error, AXError::invalidUIElement);
  EXPECT_EQ(world.dock().openMenuObject(), std::nullopt);
}

// The answer to a call and what the call sets in motion are set apart from each other, so a caller
// can't take an error as proof that no menu will come.
TEST(SimDockMenus, OpeningAndFillingFollowTheClockAndTheInjectedAnswers) {
  MenuWorld world;
  SimDockMenu menu = world.dock().defaultMenu(ax::kApplicationDockItem);
  // Asked at 0, the menu is absent at 0.29 and there at 0.3.
  menu.openDelay = 0.3;
  menu.showMenuAnswer = AXError::cannotComplete;  // a tracking menu blocks the call, and opens anyway
  menu.entries[0].fillDelay = 0.1;
  menu.cancelAnswer = AXError::failure;
  world.dock().setMenu(kApp, menu);
  AXElement app = world.item(kApp);
  EXPECT_EQ(world.ax().performAction(app, ax::kShowMenu), AXError::cannotComplete);
  world.dispatch.advance(0.29);
  EXPECT_TRUE(world.children(app).empty());
  world.dispatch.advance(0.01);
  auto menus = world.children(app);
  ASSERT_EQ(menus.size(), 1u);
  AXElement options = world.children(menus[0])[0];
  // Pressing an entry that has a submenu asks for the submenu, as kShowMenu does, and its three
  // entries arrive 0.1 s later.
  EXPECT_EQ(world.ax().performAction(options, ax::kPress), AXError::success);
  EXPECT_TRUE(world.children(world.children(options)[0]).empty());
  world.dispatch.advance(0.1);
  EXPECT_EQ(world.children(world.children(options)[0]).size(), 3u);
  EXPECT_EQ(world.ax().performAction(menus[0], ax::kCancel), AXError::failure);
  EXPECT_TRUE(world.dock().openMenuObject()) << "a failed cancel leaves it open";

  menu.showMenuAnswer = AXError::failure;
  // The opposite case to the first: an error, and no menu however long one waits. The empty list
  // also shows that the menu left by the failed cancel is gone.
  menu.opens = false;
  world.dock().setMenu(kApp, menu);
  EXPECT_EQ(world.ax().performAction(app, ax::kShowMenu), AXError::failure);
  world.dispatch.advance(1);
  EXPECT_TRUE(world.children(app).empty());
}

// The tile leaves the tree 0.2 s after the press and the file 0.1 s later. In between the two
// disagree, which a reader of both must put up with.
TEST(SimDockMenus, RemoveFromDockDropsTheTileFromTheTreeAndTheFileAfterTheirDelaysWithoutARestart) {
  MenuWorld world;
  // Noted beforehand, since an unchanged pid and launch count are the proof that no restart took
  // place.
  const int32_t pid = world.dock().processIdentifier().value();
  const int launches = world.dock().launchCount();
  AXElement app = world.item(kApp);
  world.ax().performAction(app, ax::kShowMenu);
  // First menu of the tile, then its first entry, Options; the command is the first entry of that
  // submenu.
  AXElement options = world.children(world.children(app)[0])[0];
  world.ax().performAction(options, ax::kShowMenu);
  AXElement remove = world.children(world.children(options)[0])[0];
  EXPECT_EQ(world.ax().performAction(remove, ax::kPress), AXError::success);
  EXPECT_EQ(world.dock().openMenuObject(), std::nullopt) << "a press closes the menu";
  EXPECT_EQ(world.dock().menuCommands(), (std::vector<SimDockMenuCommand>{{"App 1", "Remove from Dock"}}));

  // Stops just short of the delay, so that the next 0.01 s pins down the moment of removal.
  world.dispatch.advance(0.19);
  EXPECT_TRUE(world.listed(kApp));
  world.dispatch.advance(0.01);
  EXPECT_FALSE(world.listed(kApp));
  EXPECT_TRUE(world.pinnedInFile(kApp));
  world.dispatch.advance(0.1);
  EXPECT_FALSE(world.pinnedInFile(kApp));
  EXPECT_TRUE(world.pinnedInFile("/Applications/App 2.app"));
  EXPECT_EQ(world.dock().processIdentifier(), pid);
  EXPECT_EQ(world.dock().launchCount(), launches);

  // Other commands are only recorded.
  world.ax().performAction(world.item("/Applications/App 2.app"), ax::kShowMenu);
  // Index 2, as Options and the separator come before Open.
  AXElement open = world.children(world.children(world.item("/Applications/App 2.app"))[0])[2];
  EXPECT_EQ(world.ax().performAction(open, ax::kPress), AXError::success);
  // Well past the 0.3 s a removal needs, so a tile still listed now was not touched.
  world.dispatch.advance(1);
  EXPECT_TRUE(world.listed("/Applications/App 2.app"));
  EXPECT_EQ(world.dock().menuCommands().back(), (SimDockMenuCommand{"App 2", "Open"}));
}

// With German set, the Dock's own accessors, the bundle's strings and the open menu must agree on
// the words.
TEST(SimDockMenus, TitlesComeFromTheDockBundlesStringsInTheUsersLanguage) {
  Scene scene = testing::sceneWithPinnedApps(1);
  scene.language = "de";
  MenuWorld world(scene);
  EXPECT_EQ(world.dock().removeFromDockTitle(), "Aus dem Dock entfernen");
  EXPECT_EQ(world.dock().optionsTitle(), "Optionen");
  auto& files = world.services().files;
  const Url dock = Url::fileURL(kDockBundlePath, true);
  EXPECT_EQ(files.localizedBundleString(dock, "REMOVE_FROM_DOCK", "Remove from Dock", "DockMenus"),
            "Aus dem Dock entfernen");
  // A missing key gives the fallback, while a missing bundle below gives nullopt, so the caller
  // can tell that there were no strings to read.
  EXPECT_EQ(files.localizedBundleString(dock, "NO_SUCH_KEY", "Fallback", "DockMenus"), "Fallback");
  EXPECT_EQ(files.localizedBundleString(Url::fileURL("/Applications/Nowhere.app", true), "OPTIONS", "Options",
                                        "DockMenus"),
            std::nullopt);
  AXElement app = world.item(kApp);
  world.ax().performAction(app, ax::kShowMenu);
  EXPECT_EQ(world.titles(world.children(app)[0]).front(), "Optionen");
}

// Each fault breaks one assumption about whose menu it is. They are opened one after another on
// the same tile, whose handle stays good because the Dock does not restart.
TEST(SimDockMenus, OwnershipFaultsPutTheMenuElsewhereAddASecondOneAForeignItemOrReplaceIt) {
  MenuWorld world;
  AXElement app = world.item(kApp);
  AXElement application = world.ax().createApplication(world.dock().processIdentifier().value());
  // Begins with a fresh default menu at each call, so a fault does not carry over into the next
  // case.
  auto open = [&](auto change) {
    SimDockMenu menu = world.dock().defaultMenu(ax::kApplicationDockItem);
    change(menu);
    world.dock().setMenu(kApp, menu);
    world.ax().performAction(app, ax::kShowMenu);
  };

  // The tile has no menu child; it hangs at the end of the application's children instead.
  open([](SimDockMenu& m) { m.attachedTo = SimDockMenu::Parent::application; });
  EXPECT_TRUE(world.children(app).empty());
  EXPECT_EQ(world.text(world.children(application).back(), ax::kRole), "AXMenu");

  open([](SimDockMenu& m) { m.secondMenuOnItem = true; });
  EXPECT_EQ(world.children(app).size(), 2u);

  // The last entry is a Dock tile and no menu item, so code that takes children for entries has to
  // check the role.
  open([](SimDockMenu& m) { m.foreignItemInside = true; });
  EXPECT_EQ(world.text(world.children(world.children(app)[0]).back(), ax::kRole), "AXDockItem");

  // After 0.1 s another menu takes the first one's place at the same spot, and a handle kept from
  // before no longer works.
  open([](SimDockMenu& m) { m.replacedAfter = 0.1; });
  AXElement first = world.children(app)[0];
  world.dispatch.advance(0.1);
  AXElement second = world.children(app)[0];
  EXPECT_NE(first, second);
  EXPECT_EQ(world.ax().copyAttributeValue(first, ax::kRole).error, AXError::invalidUIElement);
}

// The open menu belongs to the Dock process that ends, so the new one starts without a menu.
TEST(SimDockMenus, ARestartDropsTheOpenMenu) {
  MenuWorld world;
  // Opens the menu without an accessibility call, as a user's click would.
  ASSERT_TRUE(world.dock().openMenuAsUser(kApp));
  EXPECT_TRUE(world.dock().openMenuObject());
  world.services().process.kill(world.dock().processIdentifier().value(), SIGHUP);
  world.dispatch.advance(world.dock().options().restartGap);
  EXPECT_EQ(world.dock().openMenuObject(), std::nullopt);
  // Looked up anew after the restart, so the empty list speaks for the present tile and not for a
  // dead handle.
  EXPECT_TRUE(world.children(world.item(kApp)).empty());
}

}  // namespace
}  // namespace velmora::sim
