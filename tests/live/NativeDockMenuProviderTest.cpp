// Reading and pressing the Dock's own menus on the simulated Dock, on the virtual clock.

#include <gtest/gtest.h>

#include "live/DockBadgeReaderTestSupport.h"
#include "live/NativeDockMenuProvider.h"

namespace velmora {
namespace {

using platform::AXError;
using sim::SimDockMenu;
using sim::SimDockMenuCommand;
using sim::SimDockMenuEntry;
using namespace testing;  // the app paths
namespace ax = platform::ax;
namespace Message = NativeMenuMessage;

// The world is declared before the provider, which is built from its services and must be
// destroyed before it.
struct MenuWorld {
  MenuWorld() : world(badgeScene()), provider(world.services()) {}

  sim::SimDock& dock() { return world.dock(); }
  // Returns a new entry on each call, so a test may alter its copy without touching the others.
  DockEntry alpha() {
    return {"app-1", "Alpha", Url::fileURL(kAlpha, true), "local.test.alpha", DockEntryKind::app};
  }
  // The tests rely on the order of this default menu: entry 0 is Options with a submenu, 1 a
  // separator and 2 Open.
  SimDockMenu appMenu() { return dock().defaultMenu(ax::kApplicationDockItem); }
  void setAlphaMenu(const SimDockMenu& menu) { dock().setMenu(kAlpha, menu); }

  // One read run to its end; `atOnce` tells whether it completed before the call returned.
  NativeMenuReadResult read(const DockEntry& entry, bool* atOnce = nullptr) {
    std::vector<NativeMenuReadResult> results;
    provider.readNativeMenu(entry, [&](NativeMenuReadResult r) { results.push_back(std::move(r)); });
    if (atOnce) *atOnce = !results.empty();
    // The clock is virtual, so delays, polls and timeouts all run out here without any real
    // waiting.
    world.dispatch.runUntilIdle();
    EXPECT_EQ(results.size(), 1u);
    EXPECT_FALSE(provider.busy());
    // A missing result becomes an error, so that no test can take it for a snapshot.
    return results.empty() ? NativeMenuReadResult(Error{}) : std::move(results.front());
  }
  // For reads that should succeed. A failure is recorded with its message and an empty snapshot
  // returned, so the caller must check the items before it indexes them where that matters.
  NativeDockMenuSnapshot snapshot(const DockEntry& entry) {
    auto result = read(entry);
    if (auto* error = std::get_if<Error>(&result)) ADD_FAILURE() << error->description;
    auto* snapshot = std::get_if<NativeDockMenuSnapshot>(&result);
    return snapshot ? *snapshot : NativeDockMenuSnapshot{};
  }
  // The path holds one index per level: {0, 1} is the second entry of the first entry's submenu.
  // An empty result means the press went through, an error that it did not.
  NativeMenuPerformResult perform(const DockEntry& entry, const NativeDockMenuSnapshot& snapshot,
                                  MenuPath path) {
    std::vector<NativeMenuPerformResult> results;
    provider.performNativeMenuItem(entry, snapshot, path,
                                   [&](NativeMenuPerformResult r) { results.push_back(std::move(r)); });
    world.dispatch.runUntilIdle();
    EXPECT_EQ(results.size(), 1u);
    return results.empty() ? NativeMenuPerformResult(Error{}) : results.front();
  }
  // Closes whatever menu a failed request had to leave open, as the user would.
  void closeAnyMenu() {
    if (auto menu = dock().openMenuObject())
      world.accessibility().performAction(dock().tree()->element(*menu), ax::kCancel);
  }
  // Counts the cancel actions since the calls were last cleared, so tests compare it with an
  // earlier count or start from a new world.
  std::size_t cancels() {
    std::size_t count = 0;
    for (const auto& call : world.accessibility().calls())
      count += call.kind == sim::SimAXCall::Kind::performAction && call.name == ax::kCancel;
    return count;
  }

  st::DockWorld world;
  NativeDockMenuProvider provider;
};

// A successful read gives a marker text, so a comparison with an expected message fails readably
// instead of reading an error that is not there.
std::string messageOf(const NativeMenuReadResult& result) {
  auto* error = std::get_if<Error>(&result);
  return error ? error->description : "<snapshot>";
}

NativeDockMenuItem plain(std::string title, std::vector<NativeDockMenuItem> children = {}) {
  return {.title = std::move(title), .enabled = true, .children = std::move(children)};
}

TEST(NativeMenuReader, ReadsTheItemsOwnMenuWithItsMetadataAndClosesIt) {
  MenuWorld w;
  auto menu = w.appMenu();
  menu.entries[2].commandCharacter = "o";
  menu.entries[2].commandModifiers = 10;
  menu.entries[2].mark = "✓";
  // The alternate refers to its primary by index, here to Open, and sits on the same level.
  menu.entries.push_back({.title = "Open Hidden", .alternateOf = 2});
  menu.entries.back().size = Size(180, 22);
  menu.positionSettable = {AXError::success, true};
  w.setAlphaMenu(menu);

  // Limits the timeout checks below to the calls of this one read.
  w.world.accessibility().clearCalls();
  NativeDockMenuSnapshot snapshot = w.snapshot(w.alpha());
  for (const auto& call : w.world.accessibility().calls()) {
    using Kind = sim::SimAXCall::Kind;
    // Reads as an implication: a call of another kind passes, an attribute read must carry the
    // read timeout.
    EXPECT_TRUE(call.kind != Kind::copyAttributeValue || call.timeout == kNativeMenuReadTimeout) << call.name;
    EXPECT_TRUE(call.kind != Kind::performAction || call.timeout == kNativeMenuActionTimeout) << call.name;
  }
  NativeDockMenuItem open = plain("Open");
  open.keyEquivalent = "o";
  open.keyModifiers = 10;
  open.mark = "✓";
  NativeDockMenuItem hidden = plain("Open Hidden");
  // An alternate is kept in the items and flagged, not left out, although its metadata row says
  // that it is not visible.
  hidden.alternate = true;
  const std::vector<NativeDockMenuItem> expected{
      plain("Options", {plain("Remove from Dock"), plain("Open at Login"), plain("Show in Finder")}),
      NativeDockMenuItem{.separator = true}, open, hidden};
  EXPECT_EQ(snapshot.items, expected);

  std::vector<std::string> order;
  // The rows run depth first: the menu itself, then each entry followed at once by its submenu.
  // The separator has an empty title but still takes a row, so the rows below can be addressed by
  // fixed indexes.
  for (const auto& row : snapshot.metadata) order.push_back(row.at("title"));
  EXPECT_EQ(order, (std::vector<std::string>{kNativeRootMenuTitle, "Options", "Remove from Dock",
                                             "Open at Login", "Show in Finder", "", "Open", "Open Hidden"}));
  // The menu's own row has depth -1, so that its direct entries start at 0 and those of a submenu
  // at 1.
  EXPECT_EQ(snapshot.metadata[0],
            (NativeDockMenuMetadataRow{
                {"title", kNativeRootMenuTitle}, {"depth", "-1"}, {"positionSettable", "true"}}));
  EXPECT_EQ(snapshot.metadata[2].at("depth"), "1");
  EXPECT_EQ(snapshot.metadata[5].at("commandModifiers"), "unsupported") << "the separator reports none";
  // The whole row is compared, so an attribute too many fails the test just as a missing one does.
  EXPECT_EQ(snapshot.metadata[6], (NativeDockMenuMetadataRow{{"title", "Open"},
                                                             {"mark", "✓"},
                                                             {"enabled", "true"},
                                                             {"depth", "0"},
                                                             {"visible", "true"},
                                                             {"commandChar", "o"},
                                                             {"commandModifiers", "10"},
                                                             {"primaryTitle", "Open"},
                                                             {"primaryIsSelf", "true"}}));
  EXPECT_EQ(snapshot.metadata[7].at("visible"), "false");
  EXPECT_EQ(snapshot.metadata[7].at("primaryIsSelf"), "false");
  EXPECT_EQ(snapshot.metadata[7].at("size"), "{180, 22}");

  EXPECT_EQ(w.dock().openMenuObject(), std::nullopt) << "a read always closes the menu";
  // Exactly one cancel, although a submenu was opened as well: closing the item's menu is enough.
  EXPECT_EQ(w.cancels(), 1u);
  EXPECT_TRUE(w.dock().menuCommands().empty());
}

// An error from the show action does not settle the matter, since the menu may open all the same;
// what counts is whether it appears within the budget.
TEST(NativeMenuReader, WaitsForADelayedMenuAndGivesUpOnOneThatNeverOpens) {
  MenuWorld w;
  auto menu = w.appMenu();
  menu.openDelay = 0.3;
  menu.showMenuAnswer = AXError::cannotComplete;  // opens all the same
  menu.entries[0].fillDelay = 0.1;                // within the five polls
  w.setAlphaMenu(menu);
  const double started = w.world.dispatch.now();
  EXPECT_EQ(w.snapshot(w.alpha()).items.size(), 3u);
  // A lower bound only, as the read cannot end before the menu has opened after 0.3 seconds.
  EXPECT_GE(w.world.dispatch.now() - started, 0.3);

  menu.opens = false;
  menu.showMenuAnswer = AXError::success;
  w.setAlphaMenu(menu);
  const double again = w.world.dispatch.now();
  EXPECT_EQ(messageOf(w.read(w.alpha())), Message::readSafety);
  // With no menu to find, the read must use up its budget and then end, neither giving up early
  // nor hanging.
  EXPECT_NEAR(w.world.dispatch.now() - again, kNativeMenuBudget, 0.05);
  EXPECT_EQ(w.cancels(), 1u) << "only the first read's menu was cancelled";

  // Here the action fails and no menu opens either, which must end with the same message as the
  // silent case.
  menu.showMenuAnswer = AXError::failure;
  w.setAlphaMenu(menu);
  EXPECT_EQ(messageOf(w.read(w.alpha())), Message::readSafety);
}

TEST(NativeMenuReader, TheGateRefusesAtOnceAndABusyReaderRefusesTheSecondRequest) {
  MenuWorld w;
  DockEntry spacer{"spacer-1", "", std::nullopt, std::nullopt, DockEntryKind::spacer};
  // This entry has a URL, so its kind is what gets it refused.
  DockEntry window{"native-window-1", "Doc", Url::fileURL("/Users/tester/Doc.txt"), std::nullopt,
                   DockEntryKind::window};
  DockEntry noURL = w.alpha();
  noURL.url.reset();
  for (const DockEntry& entry : {spacer, window, noURL}) {
    bool atOnce = false;
    EXPECT_EQ(messageOf(w.read(entry, &atOnce)), Message::unavailable) << entry.id;
    EXPECT_TRUE(atOnce);
  }

  std::vector<NativeMenuReadResult> first, second;
  // Not run to its end yet, so that the provider is still busy when the second request arrives.
  w.provider.readNativeMenu(w.alpha(), [&](NativeMenuReadResult r) { first.push_back(std::move(r)); });
  EXPECT_TRUE(w.provider.busy());
  w.provider.readNativeMenu(w.alpha(), [&](NativeMenuReadResult r) { second.push_back(std::move(r)); });
  // The refusal is delivered inside the call, before the dispatcher has run, while the first
  // request stays pending and later succeeds.
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(messageOf(second[0]), Message::unavailable);
  EXPECT_TRUE(first.empty());
  w.world.dispatch.runUntilIdle();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<NativeDockMenuSnapshot>(first[0]));

  w.world.accessibility().setTrusted(false);
  EXPECT_EQ(messageOf(w.read(w.alpha())), Message::unavailable);
  // Trust is restored first, so that the Dock having quit is the one reason left for the refusal.
  w.world.accessibility().setTrusted(true);
  w.dock().quit();
  EXPECT_EQ(messageOf(w.read(w.alpha())), Message::unavailable);
}

// Each row makes the menu or its owner ambiguous, or keeps it from being closed, and the read must
// end in an error instead of a partial snapshot.
TEST(NativeMenuReader, FailsClosedOnEveryMenuItCannotProve) {
  struct Case {
    const char* name;
    // Gets the world as well as the menu, because an ambiguous Dock item is made in the Dock and
    // not in the menu.
    std::function<void(MenuWorld&, SimDockMenu&)> change;
    std::string message;
  };
  const Case cases[] = {
      {"menu on the application",
       [](auto&, SimDockMenu& m) { m.attachedTo = SimDockMenu::Parent::application; }, Message::readSafety},
      {"two menus on the item", [](auto&, SimDockMenu& m) { m.secondMenuOnItem = true; },
       Message::readSafety},
      {"a foreign item inside", [](auto&, SimDockMenu& m) { m.foreignItemInside = true; },
       Message::readSafety},
      {"replaced while it is read",
       [](auto&, SimDockMenu& m) {
         m.entries[0].fillDelay = 0.05;  // the reader polls for the submenu meanwhile
         m.replacedAfter = 0.02;
       },
       Message::readSafety},
      {"an alternate whose primary is no sibling",
       [](auto&, SimDockMenu& m) {
         m.entries.push_back({.title = "Open Hidden", .alternateOf = 2, .primaryOutsideLevel = true});
       },
       Message::readSafety},
      {"cancel refused", [](auto&, SimDockMenu& m) { m.cancelAnswer = AXError::failure; },
       Message::closeFailed},
      {"a second Dock item with the same path",
       [](MenuWorld& w, SimDockMenu&) {
         // The path differs as text but leads to Alpha once the two dots are resolved, so two
         // tiles fit the entry and neither may be chosen.
         showAppOnASecondTile(w.world, "/Applications/Beta.app/../Alpha.app");
       },
       Message::itemNotIdentified},
  };
  for (const Case& c : cases) {
    // A new world for each row: the row whose cancel is refused may leave its menu open, which
    // would make the next read fail for another reason.
    MenuWorld w;
    auto menu = w.appMenu();
    // The change must come before the menu is handed to the Dock, since it edits the local menu.
    c.change(w, menu);
    w.setAlphaMenu(menu);
    EXPECT_EQ(messageOf(w.read(w.alpha())), c.message) << c.name;
    EXPECT_TRUE(w.dock().menuCommands().empty()) << c.name;
  }

  // Another item's menu already open: nothing is opened.
  MenuWorld w;
  ASSERT_TRUE(w.dock().openMenuAsUser(kBeta));
  // Remembered so the check after the read can tell that the user's menu was neither closed nor
  // replaced by another.
  const auto betaMenu = w.dock().openMenuObject();
  EXPECT_EQ(messageOf(w.read(w.alpha())), Message::menuAlreadyOpen);
  EXPECT_EQ(w.dock().openMenuObject(), betaMenu);
}

TEST(NativeMenuReader, ASubmenuEntryWithoutShowMenuIsOpenedByAPress) {
  MenuWorld w;
  auto menu = w.appMenu();
  // Checks the premise: without a submenu on this entry there would be nothing to open by a press.
  ASSERT_TRUE(menu.entries[0].hasSubmenu);
  menu.entries[0].showMenuUnsupported = true;
  w.setAlphaMenu(menu);
  w.world.accessibility().clearCalls();
  const auto items = w.snapshot(w.alpha()).items;
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0],
            plain("Options", {plain("Remove from Dock"), plain("Open at Login"), plain("Show in Finder")}));
  // Name and result are kept together, so the list shows that the press came after the refusal and
  // not instead of asking.
  std::vector<std::pair<std::string, AXError>> actions;
  for (const auto& call : w.world.accessibility().calls()) {
    if (call.kind == sim::SimAXCall::Kind::performAction) actions.emplace_back(call.name, call.result);
  }
  // The item's menu, the submenu refusing AXShowMenu and then pressed, and the close.
  EXPECT_EQ(actions, (std::vector<std::pair<std::string, AXError>>{
                         {std::string(ax::kShowMenu), AXError::success},
                         {std::string(ax::kShowMenu), AXError::actionUnsupported},
                         {std::string(ax::kPress), AXError::success},
                         {std::string(ax::kCancel), AXError::success}}));
  // The press opened a submenu and must not count as a chosen command.
  EXPECT_TRUE(w.dock().menuCommands().empty());
}

TEST(NativeMenuReader, LevelAndEntryLimitsFailTheRead) {
  MenuWorld w;
  auto nested = [](int levels) {
    SimDockMenuEntry entry{.title = "Leaf"};
    // Wraps the entry once per further level: nested(1) is the leaf alone, nested(5) the leaf
    // inside four submenus.
    for (int level = 1; level < levels; ++level) entry = SimDockMenuEntry::withSubmenu("Level", {entry});
    return SimDockMenu{.entries = {entry}};
  };
  auto wide = [](int count) {
    SimDockMenu menu;
    // Unique titles with no submenus, so the number of entries is the one limit such a menu can
    // reach.
    for (int i = 0; i < count; ++i) menu.entries.push_back({.title = "Entry " + std::to_string(i)});
    return menu;
  };
  struct Case {
    const char* name;
    SimDockMenu menu;
    bool reads;
  };
  // The tree snapshot below the item stops at depth 10, which a menu passes at its sixth level, before
  // the reader's own limit of seven levels is reached: both fail closed.
  const Case cases[] = {
      {"five levels", nested(5), true},
      {"six levels", nested(6), false},
      {"150 entries", wide(150), true},
      {"151 entries", wide(151), false},
  };
  // All cases share one world, so a menu left open by one would make the next read stop at an
  // already open menu.
  for (const Case& c : cases) {
    w.setAlphaMenu(c.menu);
    auto result = w.read(w.alpha());
    EXPECT_EQ(std::holds_alternative<NativeDockMenuSnapshot>(result), c.reads)
        << c.name << ": " << messageOf(result);
    // A menu too deep to be proven the item's any more is not cancelled by the reader.
    w.closeAnyMenu();
  }
}

TEST(NativeMenuReader, TheTrashIsFoundByItsSubroleAndAnEnabledEntryWhoseSubmenuStaysEmptyReadsDisabled) {
  MenuWorld w;
  // It has no bundle identifier and is an entry of its own kind, so it is not looked up the way an
  // app is.
  DockEntry trash{"trash", "Trash", Url::fileURL("/Users/tester/.Trash", true), std::nullopt,
                  DockEntryKind::trash};
  EXPECT_EQ(w.snapshot(trash).items.size(), 3u);

  auto menu = w.appMenu();
  menu.entries[0].submenuNeverFills = true;
  // Becomes entry 3. Its missing title alone must not turn it into a separator, because it is
  // enabled.
  menu.entries.push_back({.title = "", .enabled = true});
  w.setAlphaMenu(menu);
  auto items = w.snapshot(w.alpha()).items;
  // The simulated entry is enabled, but its submenu never gets any content, so it is reported as a
  // disabled entry without children.
  EXPECT_FALSE(items[0].enabled);
  EXPECT_TRUE(items[0].children.empty());
  EXPECT_FALSE(items[0].separator);
  EXPECT_FALSE(items[3].separator) << "an enabled untitled entry is no separator";
}

TEST(NativeMenuPerformer, PressesTheChosenEntryOnlyInAnUnchangedMenu) {
  MenuWorld w;
  // This snapshot stands for the menu the user saw; the later presses are checked against it.
  NativeDockMenuSnapshot seen = w.snapshot(w.alpha());
  const std::size_t cancelsAfterRead = w.cancels();

  EXPECT_EQ(w.perform(w.alpha(), seen, {2}), std::nullopt);
  EXPECT_EQ(w.dock().menuCommands(), (std::vector<SimDockMenuCommand>{{"Alpha", "Open"}}));
  // The count is unchanged from after the read, so the performer sent no cancel after its
  // successful press.
  EXPECT_EQ(w.cancels(), cancelsAfterRead) << "a press closes the menu by itself";

  // Inside the submenu.
  EXPECT_EQ(w.perform(w.alpha(), seen, {0, 1}), std::nullopt);
  EXPECT_EQ(w.dock().menuCommands().back(), (SimDockMenuCommand{"Alpha", "Open at Login"}));

  // The menu changed since the user saw it: nothing pressed, the menu cancelled.
  auto menu = w.appMenu();
  // Just the mark differs, while the path still leads to an entry with the same title. That is
  // enough to refuse the press.
  menu.entries[2].mark = "✓";
  w.setAlphaMenu(menu);
  auto changed = w.perform(w.alpha(), seen, {2});
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->description, Message::menuChanged);
  EXPECT_EQ(changed->domain, "Velmora.NativeMenu");
  // Still the two commands from above, so the refused request pressed nothing.
  EXPECT_EQ(w.dock().menuCommands().size(), 2u);
  EXPECT_EQ(w.dock().openMenuObject(), std::nullopt);

  // Paths that may not be pressed are refused before anything is asked.
  w.world.accessibility().clearCalls();
  // Index 1 is the separator, 0 the entry that opens a submenu, and the empty path names no entry.
  for (const MenuPath& path : {MenuPath{1}, MenuPath{0}, MenuPath{}})
    EXPECT_EQ(w.perform(w.alpha(), seen, path)->description, Message::notActionable);
  // The snapshot alone decides these refusals, so not even a read reaches the Dock.
  EXPECT_TRUE(w.world.accessibility().calls().empty());

  // A press the Dock refuses.
  menu = w.appMenu();
  menu.entries[2].pressAnswer = AXError::cannotComplete;
  w.setAlphaMenu(menu);
  // The inner read runs before the press is requested, so the snapshot matches the new menu and
  // the refused press is the one thing left to fail.
  EXPECT_EQ(w.perform(w.alpha(), w.snapshot(w.alpha()), {2})->description, Message::pressUnconfirmed);
}

}  // namespace
}  // namespace velmora
