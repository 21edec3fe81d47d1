/*
 * Checks the provider that reads the Dock's item list through accessibility and presses single
 * items, run against a simulated Dock. A refresh is asynchronous: it walks the element tree,
 * replaces the item list and reports whether anything changed, while the tests drive the dispatch
 * queue until it is idle. A press names an item by the token it got in a refresh, so a refresh has
 * to come first. Tokens last as long as the Dock process and its readings do; a restart or a
 * failed read ends them.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <set>

#include "live/DockBadgeReaderTestSupport.h"
#include "live/NativeDockItemProvider.h"

namespace velmora {
namespace {

using platform::AXError;
using Result = NativeDockActivationResult;
namespace ax = platform::ax;
namespace st = sim::testing;

// The provider on the badge scene's Dock: Finder, Alpha, Beta, Gamma, Delta (running, not pinned),
// the separator, Documents and the Trash.
struct Items {
  // The provider receives the world's services and keeps working with them, so both have to come
  // from the same scene.
  explicit Items(sim::Scene scene = testing::badgeScene())
      : world(std::move(scene)), provider(world.services()) {}

  // One refresh run to its end; the test fails unless exactly one completion came.
  bool refresh() {
    // Completions are collected in a list, not a flag, so that a second call shows up as a failure
    // and is not overwritten unseen.
    std::vector<bool> changes;
    provider.refreshNativeItems([&](bool changed) { changes.push_back(changed); });
    world.dispatch.runUntilIdle();
    EXPECT_EQ(changes.size(), 1u);
    // Without any completion this answers false; calling front() on an empty vector would be
    // undefined.
    return !changes.empty() && changes.front();
  }
  Result press(const std::string& token) {
    std::vector<Result> results;
    // Only the token is filled in besides the kind: the title and URL are left out, so the
    // provider has to find the element by token.
    provider.activateNativeItem({token, "", std::nullopt, std::nullopt, DockEntryKind::handoff},
                                [&](Result r) { results.push_back(r); });
    world.dispatch.runUntilIdle();
    EXPECT_EQ(results.size(), 1u);
    // The fallback is reached only after the check above has already failed the test, so it cannot
    // pass for a real answer.
    return results.empty() ? Result::unavailable : results.front();
  }
  std::vector<std::string> tokens() {
    std::vector<std::string> result;
    for (const auto& item : provider.items()) result.push_back(item.token);
    return result;
  }
  std::vector<std::string> titles() {
    std::vector<std::string> result;
    for (const auto& item : provider.items()) result.push_back(item.title);
    return result;
  }
  void restartDock() {
    // The signal ends the Dock process, and the clock then has to pass the restart gap before a
    // new one is there to be read.
    world.services().process.kill(world.dock().processIdentifier().value(), SIGHUP);
    world.dispatch.advance(world.dock().options().restartGap);
  }
  template <typename Customize>
  void customize(Customize change) {
    // The change is applied by relaunching the Dock, so a test has to refresh afterwards to see
    // it.
    world.relaunchDock([&](sim::SimDockOptions& options) { options.customize = change; });
  }

  // Declared before the provider because members are built in this order and destroyed in reverse:
  // the services exist before the provider takes them and outlive it.
  st::DockWorld world;
  NativeDockItemProvider provider;
};

TEST(NativeItems, ReadsTheDocksOwnListWithFramesAndKeepsTokensWhileTheDockIsTheSame) {
  Items t;
  EXPECT_TRUE(t.refresh());
  EXPECT_EQ(t.titles(), (std::vector<std::string>{"Finder", "Alpha", "Beta", "Gamma", "Delta", "",
                                                  "Documents", "Trash"}));
  // The simulated Dock's own layout is the reference, compared index by index, so order, frame and
  // subrole are checked together.
  const auto layout = t.world.dock().layout().value();
  for (std::size_t i = 0; i < layout.items.size(); ++i) {
    EXPECT_EQ(t.provider.items()[i].frame, layout.items[i].frame);
    EXPECT_EQ(t.provider.items()[i].subrole, layout.items[i].subrole);
  }
  EXPECT_EQ(t.provider.items().back().url, Url::fileURL("/Users/tester/.Trash", true));
  const auto first = t.tokens();
  // A set drops duplicates, so equal sizes prove that no two items share a token.
  EXPECT_EQ(std::set(first.begin(), first.end()).size(), first.size());

  // Reading the same Dock again reports no change and gives the same tokens, which lets a caller
  // hold on to a token between refreshes.
  EXPECT_FALSE(t.refresh());
  EXPECT_EQ(t.tokens(), first);

  // A Handoff item moves the items after it: changed, and every other item keeps its token.
  t.world.dock().addHandoffItem({"Notes from iPhone", std::nullopt});
  EXPECT_TRUE(t.refresh());
  // The five apps take indexes 0 to 4, so the new item at 5 stands where the separator was.
  // Erasing it must leave the first list exactly, token for token.
  EXPECT_EQ(t.provider.items()[5].subrole, "AXHandoffDockItem");
  auto now = t.tokens();
  now.erase(now.begin() + 5);
  EXPECT_EQ(now, first);
}

TEST(NativeItems, ARestartOrAFailedReadLeavesNoTokenAlive) {
  Items t;
  t.refresh();
  const auto first = t.tokens();
  t.restartDock();
  // The same apps are shown as before, yet this counts as a change because the tokens are new.
  EXPECT_TRUE(t.refresh());
  for (const auto& token : t.tokens()) EXPECT_EQ(std::count(first.begin(), first.end(), token), 0);
  // The second token was Alpha's. Alpha is in the new Dock too, but the old token must not be
  // carried over to it.
  EXPECT_EQ(t.press(first[1]), Result::unavailable);

  const auto second = t.tokens();
  t.world.accessibility().setTrusted(false);
  // Losing permission empties the list, and going from eight items to none is reported as a
  // change.
  EXPECT_TRUE(t.refresh());
  EXPECT_TRUE(t.provider.items().empty());
  t.world.accessibility().setTrusted(true);
  EXPECT_TRUE(t.refresh());
  // The Dock process did not restart this time. The failed read alone is enough to retire the
  // earlier tokens.
  for (const auto& token : t.tokens()) EXPECT_EQ(std::count(second.begin(), second.end(), token), 0);
}

TEST(NativeItems, AReadOutsideTheBoundsDeliversNoItems) {
  struct Case {
    const char* name;
    std::function<void(sim::SimDockOptions&)> change;
  };
  // With 39 groups ahead of it the list is the 41st element examined, one past the limit. Eight
  // groups stay far below that limit, so in the third case the slow answers are what uses up the
  // time. The 300 children all have the Dock item role, so their number is what counts against
  // them.
  const Case cases[] = {
      {"no Trash", [](auto& o) { o.showsTrash = false; }},
      {"the list beyond 40 examined elements", [](auto& o) { o.decoyGroups = 39; }},
      {"the list reached past the deadline",
       [](auto& o) {
         o.latency = 0.02;
         o.decoyGroups = 8;
       }},
      {"a 300-child list",
       [](auto& o) {
         o.customize = [](sim::SimAccessibilityTree& tree, const sim::SimDockLayout& layout) {
           auto children = tree.children(layout.list);
           while (children.size() < 300) children.push_back(tree.addNode(layout.list, ax::kDockItemRole));
           tree.setChildren(layout.list, children);
         };
       }},
  };
  for (const auto& c : cases) {
    // A new world for each case, so an empty list cannot be left over from the case before.
    Items t;
    t.world.relaunchDock(c.change);
    t.refresh();
    EXPECT_TRUE(t.provider.items().empty()) << c.name;
  }
  // The bounds themselves: 38 groups leave the list the 40th element examined.
  Items t;
  t.world.relaunchDock([](auto& o) { o.decoyGroups = 38; });
  t.refresh();
  // All eight items of the scene are read, which shows that the 40th element is still within the
  // limit.
  EXPECT_EQ(t.provider.items().size(), 8u);
}

TEST(NativeItems, TitlesSubrolesAndFramesFollowWhatTheElementsAnswer) {
  Items t;
  t.customize([](sim::SimAccessibilityTree& tree, const sim::SimDockLayout& layout) {
    tree.removeAttribute(layout.items[1].object, ax::kTitle);  // Alpha: its description instead
    tree.setAttribute(layout.items[1].object, ax::kDescription, "Alpha app");
    tree.removeAttribute(layout.items[2].object, ax::kTitle);           // Beta: nothing at all
    // A width of zero gives no usable tile, so Gamma drops out and the items after it move up by
    // one: Delta is then at index 3 and the separator at 4.
    tree.setAttribute(layout.items[3].object, ax::kSize, Size(0, 64));  // Gamma: degenerate
    // The URL attribute may come as text instead of a URL object; the item must end up with the
    // same file URL either way.
    tree.setAttribute(layout.items[4].object, ax::kURL, "file:///Applications/Delta.app/");  // a string
    // Without a subrole the role alone has to identify the separator, which is then reported under
    // the usual subrole.
    tree.setAttribute(layout.items[5].object, ax::kRole, "AXSeparator");                     // bare separator
    tree.removeAttribute(layout.items[5].object, ax::kSubrole);
  });
  t.refresh();
  EXPECT_EQ(t.titles(), (std::vector<std::string>{"Finder", "Alpha app", "Dock item", "Delta", "",
                                                  "Documents", "Trash"}));
  EXPECT_EQ(t.provider.items()[3].url, Url::fileURL(testing::kDelta, true));
  EXPECT_EQ(t.provider.items()[4].subrole, "AXSeparatorDockItem");
}

TEST(NativeItems, APressLandsOnlyOnTheVerySameElement) {
  Items t;
  // The returned number is the simulation's handle for this item, used below to set its answer,
  // find its element and remove it. The provider knows the item by token alone.
  const int handoff = t.world.dock().addHandoffItem({"Notes from iPhone", std::nullopt});
  t.refresh();
  const std::string token = t.provider.items()[5].token;
  EXPECT_EQ(t.press(token), Result::activated);
  EXPECT_EQ(t.world.dock().pressLog(), std::vector<std::string>{"Notes from iPhone"});

  // The two errors lead to different results: after cannotComplete the press may still have
  // landed, so it is unconfirmed, while an unsupported action cannot have done anything.
  t.world.dock().setItemPressResult(handoff, AXError::cannotComplete);
  EXPECT_EQ(t.press(token), Result::unconfirmed);
  t.world.dock().setItemPressResult(handoff, AXError::actionUnsupported);
  EXPECT_EQ(t.press(token), Result::unavailable);
  EXPECT_EQ(t.press("native-window-unknown"), Result::unavailable);

  // Listed twice, or gone: nothing is pressed.
  const auto object = t.world.dock().itemObject(handoff);
  auto tree = t.world.dock().tree();
  const auto list = t.world.dock().layout()->list;
  auto children = tree->children(list);
  // Adds the same element to the list a second time. With two places for one element the provider
  // can no longer tell which is meant and refuses.
  children.push_back(object);
  tree->setChildren(list, children);
  // Earlier presses are already in the log, so the count is kept here and compared after the
  // refusals.
  const std::size_t presses = t.world.dock().pressLog().size();
  EXPECT_EQ(t.press(token), Result::unavailable);
  t.world.dock().removeItem(handoff);
  EXPECT_EQ(t.press(token), Result::unavailable);
  EXPECT_EQ(t.world.dock().pressLog().size(), presses);

  t.world.accessibility().setTrusted(false);
  bool atOnce = false;
  // The queue is not run before the check below, so the refusal has to arrive within the call
  // itself.
  t.provider.activateNativeItem({token, "", std::nullopt, std::nullopt, DockEntryKind::handoff},
                                [&](Result r) { atOnce = r == Result::unavailable; });
  EXPECT_TRUE(atOnce);
}

TEST(NativeItems, ARefreshWhileOneIsInFlightIsDropped) {
  Items t;
  int calls = 0;
  t.provider.refreshNativeItems([&](bool changed) {
    ++calls;
    EXPECT_TRUE(changed);
  });
  // The dropped call's completion is never invoked, not even with false, so a caller must not wait
  // for it.
  t.provider.refreshNativeItems([&](bool) { ADD_FAILURE() << "a dropped refresh completed"; });
  EXPECT_TRUE(t.provider.isRefreshInFlight());
  t.world.dispatch.runUntilIdle();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(t.provider.isRefreshInFlight());
}

}  // namespace
}  // namespace velmora
