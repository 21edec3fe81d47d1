// Removing an app's pin through the simulated Dock's own menu, end to end on the virtual clock.

#include <gtest/gtest.h>

#include <algorithm>

#include "live/DockBadgeReaderTestSupport.h"
#include "live/DockPinActions.h"

namespace velmora {
namespace {

using platform::AXError;
using sim::SimDockMenu;
using sim::SimDockMenuEntry;
using namespace testing;  // the app paths
namespace ax = platform::ax;

// Each test builds its own world, and the table test one per case, so a removal never starts from
// what another left in the Dock or its file. The helpers look at the simulated Dock and disk
// directly and not through the code under test.
struct RemovalWorld {
  explicit RemovalWorld(sim::Scene scene = badgeScene()) : world(std::move(scene)) {}

  sim::SimDock& dock() { return world.dock(); }
  DockEntry beta() {
    return {"app-2", "Beta", Url::fileURL(kBeta, true), "local.test.beta", DockEntryKind::app};
  }

  // Starts a removal and runs the clock until it completes (or 10 s have passed).
  std::optional<Error> remove(const DockEntry& entry) {
    // Completions are collected in a list rather than a single slot, so that a second completion
    // would show up as a size of 2 instead of overwriting the first.
    std::vector<std::optional<Error>> results;
    DockPinActions::removePin(world.services(), entry, [&](std::optional<Error> r) { results.push_back(r); });
    // The clock moves in steps of 0.1 s and the loop ends with the step that brought the
    // completion. A removal that never completes ends it after 100 steps, and the count check then
    // reports it.
    for (int step = 0; step < 100 && results.empty(); ++step) world.dispatch.advance(0.1);
    world.dispatch.advance(1);  // nothing more may arrive
    EXPECT_EQ(results.size(), 1u);
    // If no completion came, an empty error is returned and not nullopt, because nullopt means the
    // pin was removed and would let a silent removal pass as a success.
    return results.empty() ? Error{} : results.front();
  }
  // Folds both outcomes into one string so that a table can compare them: a success becomes
  // "<removed>", a failure its description. The error's domain is checked on the way, so tables
  // need not repeat it.
  std::string messageOf(const DockEntry& entry) {
    auto error = remove(entry);
    if (error) {
      EXPECT_EQ(error->domain, "Velmora.PinRemoval");
    }
    return error ? error->description : "<removed>";
  }

  // Looks at URLs only. An item without a URL is passed over even if it bears the app's title, so
  // a test can see the real tile gone while such an item is still in the list. The Dock must be
  // running, since the layout is dereferenced unchecked.
  bool inTree(const std::string& path) {
    const auto layout = dock().layout();
    for (const auto& item : layout->items) {
      if (item.url && item.url->path() == path) return true;
    }
    return false;
  }
  // Decodes the preference file from the simulated disk, so the answer is what is stored there and
  // not what the Dock shows. No bundle identifier is passed, which leaves the path as the only way
  // to match. The file must exist and hold a "persistent-apps" array.
  bool inFile(const std::string& path) {
    auto prefs = PlistValue::fromBytes(*world.mac->diskRoot().readFile(world.mac->dockPreferencesPath()));
    for (const auto& tile : *prefs->find("persistent-apps")->array()) {
      if (DockPinActions::tileMatchesTarget(tile, std::nullopt, {path}, world.services().files)) return true;
    }
    return false;
  }

  st::DockWorld world;
};

TEST(PinRemoval, TheAppsTileLeavesTheDocksTreeAndItsPreferenceFileThroughTheOptionsSubmenu) {
  RemovalWorld w;
  const int launches = w.dock().launchCount();
  // Drops the calls logged while the world was set up; the loop below must judge the removal's own
  // calls only.
  w.world.accessibility().clearCalls();
  EXPECT_EQ(w.remove(w.beta()), std::nullopt);
  // Every element was given the removal's timeout before it was asked, not only the Dock's own.
  for (const auto& call : w.world.accessibility().calls()) {
    const bool asks = call.kind == sim::SimAXCall::Kind::copyAttributeValue ||
                      call.kind == sim::SimAXCall::Kind::performAction;
    // Written as an implication: a call that neither reads an attribute nor performs an action
    // passes whatever its timeout, while those two kinds must carry the removal's timeout.
    EXPECT_TRUE(!asks || call.timeout == kPinRemovalMessagingTimeout) << call.name;
  }
  EXPECT_FALSE(w.inTree(kBeta));
  EXPECT_FALSE(w.inFile(kBeta));
  // Gamma is the control: its tile must survive, so clearing the whole array would not pass.
  EXPECT_TRUE(w.inFile(kGamma));
  EXPECT_EQ(w.dock().menuCommands(), (std::vector<sim::SimDockMenuCommand>{{"Beta", "Remove from Dock"}}));
  EXPECT_EQ(w.dock().launchCount(), launches) << "nothing restarts";
  EXPECT_EQ(w.dock().openMenuObject(), std::nullopt);
}

// The completion notes its thread in a list, so comparing with a list of one true value checks two
// things at once: it ran exactly once, and it ran on the main thread.
TEST(PinRemoval, ACallFromAnotherQueueStartsOnTheMainQueueAndCompletesThere) {
  RemovalWorld w;
  auto queue = w.world.services().dispatch.makeSerialQueue("test.other", platform::QueuePriority::utility);
  std::vector<bool> onMain;
  queue->async([&] {
    DockPinActions::removePin(w.world.services(), w.beta(), [&](std::optional<Error> error) {
      EXPECT_EQ(error, std::nullopt);
      onMain.push_back(w.world.services().dispatch.isMainThread());
    });
  });
  w.world.dispatch.advance(2);
  EXPECT_EQ(onMain, std::vector<bool>{true});
  EXPECT_FALSE(w.inFile(kBeta));
}

TEST(PinRemoval, TwoWalksWithoutTheItemConfirmItWhenTheFileStaysButAHalfBuiltTreeNeverDoes) {
  RemovalWorld w;
  // The tile leaves the tree 0.2 s after the command, but the file is never rewritten, so the
  // success can rest only on walks of the tree.
  w.dock().setRemoval({.treeDelay = 0.2, .fileDelay = std::nullopt});
  EXPECT_EQ(w.remove(w.beta()), std::nullopt);
  EXPECT_TRUE(w.inFile(kBeta));

  // The Dock empties its list and never fills it again: neither the pin nor the Trash is in sight,
  // which proves nothing.
  RemovalWorld half;
  half.dock().setRemoval({.treeDelay = std::nullopt, .fileDelay = std::nullopt});
  // The helper that runs the clock to completion is of no use here, because the tree has to be
  // changed between the press of the command and the end of the wait.
  std::vector<std::optional<Error>> results;
  DockPinActions::removePin(half.world.services(), half.beta(), [&](auto r) { results.push_back(r); });
  half.world.dispatch.advance(0.15);
  ASSERT_EQ(half.dock().menuCommands().size(), 1u) << "pressed at the second poll, inside Options";
  const auto layout = half.dock().layout().value();
  // The list keeps only its first item. Beta is missing just as after a real removal, but so is
  // the Trash, and a list without it does not count as complete.
  half.dock().tree()->setChildren(layout.list, {layout.items.front().object});
  half.world.dispatch.advance(4);
  ASSERT_EQ(results.size(), 1u);
  ASSERT_TRUE(results[0]);
  EXPECT_EQ(results[0]->description,
            "The native removal was requested, but Velmora could not confirm that the pin disappeared. Check "
            "Apple's Dock before trying again.");

  // An item without a URL that bears the app's title may still be its tile: no confirmation either.
  RemovalWorld untitled;
  untitled.world.relaunchDock([](sim::SimDockOptions& options) {
    options.customize = [](sim::SimAccessibilityTree& tree, const sim::SimDockLayout& layout) {
      // The added item has an application's subrole and the title "Beta" but gets no URL, so
      // nothing tells whether it is the pin being removed.
      auto item = tree.addNode(layout.list, ax::kDockItemRole);
      tree.setAttribute(item, ax::kSubrole, std::string(ax::kApplicationDockItem));
      tree.setAttribute(item, ax::kTitle, std::string("Beta"));
    };
  });
  untitled.dock().setRemoval({.treeDelay = 0.2, .fileDelay = std::nullopt});
  auto waited = untitled.remove(untitled.beta());
  ASSERT_TRUE(waited);
  EXPECT_EQ(waited->description, results[0]->description);
  // The real tile did leave the tree, so the item without a URL is what held back the
  // confirmation.
  EXPECT_FALSE(untitled.inTree(kBeta));
}

TEST(PinRemoval, AnOptionsEntryWithoutShowMenuIsOpenedByAPress) {
  RemovalWorld w;
  SimDockMenu menu = w.dock().defaultMenu(ax::kApplicationDockItem);
  // The first entry must be the submenu; otherwise the refusal set on it next would not exercise
  // the fallback.
  ASSERT_TRUE(menu.entries[0].hasSubmenu);
  menu.entries[0].showMenuUnsupported = true;
  w.dock().setMenu(kBeta, menu);
  // Beta's object is looked up before the removal because its tile is gone afterwards. The items
  // are copied into a local so that the iterator into them stays valid.
  const auto items = w.dock().layout()->items;
  const auto beta = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.title == "Beta"; });
  ASSERT_NE(beta, items.end());
  w.world.accessibility().clearCalls();
  EXPECT_EQ(w.remove(w.beta()), std::nullopt);
  // The actions on the menu's entries, in order: the submenu refuses AXShowMenu, is pressed instead,
  // and the command inside it is pressed.
  std::vector<std::pair<std::string, AXError>> actions;
  std::vector<uint64_t> objects;
  for (const auto& call : w.world.accessibility().calls()) {
    // Actions on Beta's own tile, such as opening its menu, are left out; what remains are the
    // actions on entries inside the menu.
    if (call.kind != sim::SimAXCall::Kind::performAction || call.object == beta->object) continue;
    actions.emplace_back(call.name, call.result);
    objects.push_back(call.object);
  }
  EXPECT_EQ(actions, (std::vector<std::pair<std::string, AXError>>{
                         {std::string(ax::kShowMenu), AXError::actionUnsupported},
                         {std::string(ax::kPress), AXError::success},
                         {std::string(ax::kPress), AXError::success}}));
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0], objects[1]) << "the press goes to the submenu's own entry";
  EXPECT_EQ(w.dock().menuCommands(), (std::vector<sim::SimDockMenuCommand>{{"Beta", "Remove from Dock"}}));
  EXPECT_FALSE(w.inFile(kBeta));
}

// A case edits a copy of the default menu, the world or both, and may name another entry to
// remove. The same checks follow for all cases, so even one about Alpha or a folder proves that
// Beta kept its tile and its pin.
TEST(PinRemoval, EveryRefusalGivesItsErrorAndChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(RemovalWorld&, SimDockMenu&)> change;
    std::string message;
    // An entry with an empty id stands for Beta, so only the cases about another item need to fill
    // it in.
    DockEntry entry = {};
  };
  const std::string noSafeAction =
      "Apple's Dock did not offer a safely associated Remove from Dock action for this item. Close Dock "
      "menus and "
      "try again. No removal was confirmed.";
  const Case cases[] = {
      {"remove command disabled", [](auto&, SimDockMenu& m) { m.entries[0].submenu[0].enabled = false; },
       "macOS has disabled Remove from Dock for this item."},
      {"no remove command",
       [](auto&, SimDockMenu& m) { m.entries[0].submenu.erase(m.entries[0].submenu.begin()); }, noSafeAction},
      {"two remove commands",
       [](auto&, SimDockMenu& m) {
         // The copies go to the top level, beside the Options entry whose submenu keeps its own
         // command. With more than one candidate nothing is pressed, and the message is the same
         // as with none.
         m.entries.push_back(m.entries[0].submenu[0]);
         m.entries.push_back(m.entries[0].submenu[0]);
       },
       noSafeAction},
      {"the Dock never drops the tile",
       [](RemovalWorld& w, SimDockMenu&) {
         w.dock().setRemoval({.treeDelay = std::nullopt, .fileDelay = std::nullopt});
       },
       "The native removal was requested, but Velmora could not confirm that the pin disappeared. Check "
       "Apple's "
       "Dock before trying again."},
      {"the menu never opens",
       [](auto&, SimDockMenu& m) {
         // Both settings matter: the menu stays closed and the call reports a failure. An error
         // answer alone does not end a removal, as the localized test shows with a menu that opens
         // despite one.
         m.opens = false;
         m.showMenuAnswer = AXError::failure;
       },
       "macOS did not open this app's Dock menu. No pins were changed."},
      {"another menu open", [](RemovalWorld& w, SimDockMenu&) { w.dock().openMenuAsUser(kGamma); },
       "Close the open menu in Apple's Dock, then try removing the pin again."},
      {"the menu replaced between polls",
       [](auto&, SimDockMenu& m) {
         // The late fill keeps the removal waiting for the Options entries beyond 0.05 s, when the
         // menu is replaced, so a later poll meets a menu other than the one it opened.
         m.entries[0].fillDelay = 0.15;
         m.replacedAfter = 0.05;
       },
       "The Dock menu changed or could not be associated safely with this app. Close Dock menus and try "
       "again. No "
       "removal was confirmed."},
      {"a running app", [](auto&, SimDockMenu&) {}, "Quit Alpha before removing its Dock pin.",
       DockEntry{"app-1", "Alpha", Url::fileURL(kAlpha, true), "local.test.alpha", DockEntryKind::app}},
      {"a folder", [](auto&, SimDockMenu&) {}, "This item cannot be removed from the Dock.",
       DockEntry{"other-4", "Documents", Url::fileURL("/Users/tester/Documents", true), std::nullopt,
                 DockEntryKind::folder}},
      {"Finder", [](auto&, SimDockMenu&) {}, "This item cannot be removed from the Dock.",
       DockEntry{"finder", "Finder", Url::fileURL("/System/Library/CoreServices/Finder.app", true),
                 "com.apple.finder", DockEntryKind::app}},
      {"not trusted", [](RemovalWorld& w, SimDockMenu&) { w.world.accessibility().setTrusted(false); },
       "Removing a native Dock pin requires Accessibility access for Velmora. Enable it in System Settings "
       "→ Privacy & Security → Accessibility, then try again."},
      {"an app nobody can locate", [](auto&, SimDockMenu&) {},
       "The app's location is unavailable, so its Dock pin could not be identified safely.",
       DockEntry{"app-9", "Ghost", std::nullopt, "local.test.ghost", DockEntryKind::app}},
      {"a second Dock item with the same path",
       [](RemovalWorld& w, SimDockMenu&) {
         // The two paths differ as strings but name the same bundle once ".." is resolved:
         // Gamma.app/../Beta.app is Beta.app. Two items then match, and neither is chosen.
         showAppOnASecondTile(w.world, "/Applications/Gamma.app/../Beta.app");
       },
       "The matching item could not be identified in Apple's Dock. No pins were changed."},
      {"the app started while its menu is open",
       [](RemovalWorld& w, SimDockMenu&) {
         // Between the poll that opened the menu and the one that would press the command.
         w.world.services().dispatch.mainQueue().asyncAfter(
             0.05, [&w] { EXPECT_TRUE(w.world.mac->workspace().launchApplication(kBeta)); });
       },
       "The app started running. Quit it before removing its Dock pin."},
      {"the pin already gone", [](auto&, SimDockMenu&) {}, "<removed>",
       DockEntry{"app-5", "Epsilon", Url::fileURL(kEpsilon, true), "local.test.epsilon", DockEntryKind::app}},
  };
  for (const Case& c : cases) {
    RemovalWorld w;
    SimDockMenu menu = w.dock().defaultMenu(ax::kApplicationDockItem);
    // The change must come before the menu is installed, since it edits the local copy that is
    // handed to the Dock on the next line.
    c.change(w, menu);
    w.dock().setMenu(kBeta, menu);
    const DockEntry entry = c.entry.id.empty() ? w.beta() : c.entry;
    EXPECT_EQ(w.messageOf(entry), c.message) << c.name;
    EXPECT_TRUE(w.inTree(kBeta)) << c.name;
    EXPECT_TRUE(w.inFile(kBeta)) << c.name;
    // The removal closes a menu it opened, unless the menu can no longer be proven the item's.
    const bool leftOpen = std::string(c.name) == "another menu open" ||
                          std::string(c.name) == "the menu replaced between polls";
    EXPECT_EQ(w.dock().openMenuObject().has_value(), leftOpen) << c.name;
    // Only this case gets as far as the command. The others must end without a press, including
    // the pin that is already gone, which counts as removed without opening a menu.
    const bool pressed = std::string(c.name) == "the Dock never drops the tile";
    EXPECT_EQ(w.dock().menuCommands().empty(), !pressed) << c.name;
  }
}

TEST(PinRemoval, FindsTheCommandByTheDocksOwnLocalizedTitles) {
  sim::Scene scene = badgeScene();
  scene.language = "de";
  RemovalWorld w(scene);
  SimDockMenu menu = w.dock().defaultMenu(ax::kApplicationDockItem);
  // Makes sure the simulated menu really is in German; with English titles the removal would
  // succeed without showing that localized titles are looked up.
  ASSERT_EQ(menu.entries[0].title, "Optionen");
  menu.showMenuAnswer = AXError::cannotComplete;  // the menu opens all the same
  w.dock().setMenu(kBeta, menu);
  EXPECT_EQ(w.remove(w.beta()), std::nullopt);
  EXPECT_EQ(w.dock().menuCommands().front().entryTitle, "Aus dem Dock entfernen");
  EXPECT_FALSE(w.inFile(kBeta));
}

TEST(PinRemoval, TilesMatchByBundleIdentifierOrTheCanonicalPathOfTheirFileURL) {
  RemovalWorld w;
  platform::Files& files = w.world.services().files;
  // Builds the nested shape of a preference tile, with the identifier left out when empty, so that
  // a case can offer a path, an identifier, both or neither.
  auto tile = [](PlistValue fileData, std::string bundle = "") {
    PlistValue::Dictionary data{{"file-data", std::move(fileData)}};
    if (!bundle.empty()) data.emplace("bundle-identifier", bundle);
    return PlistValue(PlistValue::Dictionary{{"tile-data", PlistValue(std::move(data))}});
  };
  const std::set<std::string> target{"/Applications/Alpha App.app"};
  // The URL's %20 and trailing slash must be gone before the comparison: "Alpha%20App.app/"
  // matches the target "Alpha App.app". The next check gives the same path without a URL scheme.
  EXPECT_TRUE(DockPinActions::tileMatchesTarget(tile(st::fileData("file:///Applications/Alpha%20App.app/")),
                                                std::nullopt, target, files));
  EXPECT_TRUE(DockPinActions::tileMatchesTarget(tile(st::fileData("/Applications/Alpha App.app")),
                                                std::nullopt, target, files));
  // Unusable file data is no match and no failure. With a matching identifier, as in the check
  // after it, the same tile does match, so either proof is enough.
  EXPECT_FALSE(
      DockPinActions::tileMatchesTarget(tile(PlistValue("not a dictionary")), std::nullopt, target, files));
  EXPECT_TRUE(DockPinActions::tileMatchesTarget(tile(PlistValue("not a dictionary"), "local.alpha"),
                                                std::string("local.alpha"), target, files));
  // An identifier is sought but the tile has none, and its path is another app's; a missing
  // identifier must not count as agreement.
  EXPECT_FALSE(DockPinActions::tileMatchesTarget(tile(st::fileData("file:///Applications/Other.app/")),
                                                 std::string("local.alpha"), target, files));
}

}  // namespace
}  // namespace velmora
