/*
 * Drives the provider against a simulated Dock and checks which minimized windows it reports, when
 * their tokens change and when a restore presses an item. `Windows` ties one simulated world to
 * one provider: a test alters the Dock, calls `refresh` to read it, then turns a window of that
 * snapshot into an entry for `restore`. Both helpers start a call, run the world's dispatcher
 * until it is idle and require exactly one completion. Changes made between the two helpers
 * therefore stand for a Dock that moved on after it was last read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <limits>

#include "live/DockBadgeReaderTestSupport.h"
#include "live/NativeDockWindowProvider.h"

namespace velmora {
namespace {

using platform::AXError;
using Result = NativeDockActivationResult;
namespace ax = platform::ax;
namespace st = sim::testing;

const Url kNotesDocument = Url::fileURL("/Users/tester/Notes.txt");

struct Windows {
  explicit Windows(sim::Scene scene = testing::badgeScene())
      : world(std::move(scene)), provider(world.services()) {}

  // Returns the Dock's number for the new item, which `itemObject`, `removeItem` and
  // `setItemPressResult` take to reach this window later.
  int minimize(std::string title, std::optional<Url> document = std::nullopt) {
    return world.dock().addMinimizedWindow(
        {std::move(title), std::move(document), Rect(100, 80, 640, 480), 0, {}});
  }
  // One refresh run to its end: the snapshot the provider keeps, with `changed` as its completion
  // said. The test fails unless exactly one completion came.
  NativeDockWindowSnapshot refresh() {
    // A list rather than a flag, so that a completion delivered twice fails the count below
    // instead of overwriting the first.
    std::vector<bool> delivered;
    provider.refreshNativeWindows([&](bool c) { delivered.push_back(c); });
    world.dispatch.runUntilIdle();
    EXPECT_EQ(delivered.size(), 1u);
    // With no completion at all, `changed` becomes false rather than keeping the answer of an
    // earlier refresh.
    changed = !delivered.empty() && delivered.front();
    return provider.snapshot();
  }
  // Collects the results as `refresh` does. `atOnce`, when given, tells whether the completion had
  // already run when `activateNativeWindow` returned, before the dispatcher got a turn.
  Result restore(const DockEntry& entry, bool* atOnce = nullptr) {
    std::vector<Result> results;
    provider.activateNativeWindow(entry, [&](Result r) { results.push_back(r); });
    // Must be read before `runUntilIdle`; afterwards a deferred completion would look the same as
    // an immediate one.
    if (atOnce) *atOnce = !results.empty();
    world.dispatch.runUntilIdle();
    EXPECT_EQ(results.size(), 1u);
    return results.empty() ? Result::unavailable : results.front();
  }
  void restartDock() {
    // The signal ends the running Dock, and advancing the clock by the restart gap lets its
    // successor come up. Without that step a test would read while no Dock is there.
    world.services().process.kill(world.dock().processIdentifier().value(), SIGHUP);
    world.dispatch.advance(world.dock().options().restartGap);
  }

  // Declared before `provider`, which is built from its services: members are constructed in this
  // order and destroyed in reverse.
  st::DockWorld world;
  NativeDockWindowProvider provider;
  bool changed = false;  // as the last refresh's completion said
};

TEST(NativeWindows, ReadsEveryMinimizedWindowWithTokensThatLastWhileTheDockDoes) {
  Windows t;
  EXPECT_EQ(t.provider.snapshot(), emptyWindowSnapshot());
  EXPECT_EQ(t.refresh(),
            (NativeDockWindowSnapshot{{}, NativeWindowStatus::current}));  // the Trash and no window
  EXPECT_TRUE(t.changed) << "from not read to read";

  const int notes = t.minimize("Notes", kNotesDocument);
  t.minimize("Untitled");
  const auto first = t.refresh();
  EXPECT_EQ(first.status, NativeWindowStatus::current);
  ASSERT_EQ(first.windows.size(), 2u);
  EXPECT_EQ(first.windows[0].title, "Notes");
  EXPECT_EQ(first.windows[0].documentURL, kNotesDocument);
  EXPECT_EQ(first.windows[1].documentURL, std::nullopt);
  const auto layout = t.world.dock().layout().value();
  // The Trash is the last item and the two windows stand just before it in the order they were
  // minimized, so "Notes" is third from the end.
  EXPECT_EQ(first.windows[0].frame, layout.items[layout.items.size() - 3].frame);
  EXPECT_NE(first.windows[0].id, first.windows[1].id);

  // An unchanged Dock reads equal; a window gone leaves the other its token.
  EXPECT_EQ(t.refresh(), first);
  EXPECT_FALSE(t.changed);
  // Removing the first window moves "Untitled" from index 1 to index 0, so the token has to follow
  // the window and not its place.
  t.world.dock().removeItem(notes);
  const auto second = t.refresh();
  EXPECT_TRUE(t.changed);
  ASSERT_EQ(second.windows.size(), 1u);
  EXPECT_EQ(second.windows[0].id, first.windows[1].id);

  // The remaining window is still in the new Dock, yet it gets another token: tokens do not carry
  // over from one Dock process to the next.
  t.restartDock();
  const auto restarted = t.refresh();
  ASSERT_EQ(restarted.windows.size(), 1u);
  EXPECT_NE(restarted.windows[0].id, second.windows[0].id);
}

TEST(NativeWindows, AFailedReadSaysWhyAndForgetsEveryToken) {
  Windows t;
  t.minimize("Notes");
  const std::string token = t.refresh().windows.at(0).id;

  // Only the permission changes here; the Dock and its window stay as they are. The new token
  // after trust returns thus comes from the failed read in between.
  t.world.accessibility().setTrusted(false);
  EXPECT_EQ(t.refresh(), (NativeDockWindowSnapshot{{}, NativeWindowStatus::permissionRequired}));
  t.world.accessibility().setTrusted(true);
  EXPECT_NE(t.refresh().windows.at(0).id, token);

  // One way to make the Dock unreadable, applied to its options as it is relaunched.
  struct Case {
    const char* name;
    std::function<void(sim::SimDockOptions&)> change;
  };
  const Case cases[] = {
      {"no Trash", [](auto& o) { o.showsTrash = false; }},
      {"past the deadline", [](auto& o) { o.latency = 0.03; }},
      {"more than 700 entries", [](auto& o) { o.decoyGroups = 700; }},
  };
  for (const auto& c : cases) {
    t.world.relaunchDock(c.change);
    EXPECT_EQ(t.refresh(), (NativeDockWindowSnapshot{{}, NativeWindowStatus::dockUnavailable})) << c.name;
    // Back to default options, so that no case inherits the fault of the one before.
    t.world.relaunchDock([](auto& o) { o = sim::SimDockOptions{}; });
  }
  t.world.dock().quit();
  EXPECT_EQ(t.refresh(), (NativeDockWindowSnapshot{{}, NativeWindowStatus::dockUnavailable}));
}

TEST(NativeWindows, WindowItemsAreFoundDownToDepthFiveAndNeverBelowAnotherItem) {
  // Items lie two levels below the depth given here: 3 puts the window at depth 5, the last one
  // searched, and 4 puts it at 6.
  for (const auto& [listDepth, found] : {std::pair{3, 1u}, std::pair{4, 0u}}) {
    Windows t;
    t.world.relaunchDock([depth = listDepth](auto& o) { o.listDepth = depth; });
    t.minimize("Notes");
    // At depth 6 the window is out of reach, but the Trash beside it is not examined either.
    const auto snapshot = t.refresh();
    EXPECT_EQ(snapshot.windows.size(), found) << listDepth;
  }
  Windows t;
  const int notes = t.minimize("Notes");
  t.world.relaunchDock([&](auto& o) {
    // Runs while the simulated tree is being built, which lets the test plant a node that the
    // layout does not list.
    o.customize = [&](sim::SimAccessibilityTree& tree, const sim::SimDockLayout& layout) {
      // A window item hidden under an app tile is not examined.
      auto hidden = tree.addNode(layout.items[1].object, ax::kDockItemRole);
      tree.setAttribute(hidden, ax::kSubrole, "AXMinimizedWindowDockItem");
    };
  });
  // Counts "Notes" alone; a search that went on below the app tile would find 2.
  EXPECT_EQ(t.refresh().windows.size(), 1u);
  (void)notes;
}

// An empty title falls back to the description, and to a fixed text when there is none. A frame
// needs both a readable size and a finite position, or it is left out whole while the window
// itself stays in the snapshot.
TEST(NativeWindows, TitlesFallBackAndAnUnreadableOrNonFiniteFrameIsAbsent) {
  Windows t;
  const int described = t.minimize("");
  const int bare = t.minimize("");
  const int sizeless = t.minimize("Sizeless");
  const int infinite = t.minimize("Far away");
  auto tree = t.world.dock().tree();
  tree->setAttribute(t.world.dock().itemObject(described), ax::kDescription, "Report");
  tree->setAttributeError(t.world.dock().itemObject(sizeless), ax::kSize, AXError::cannotComplete);
  // NaN is unequal even to itself, so a frame that kept it would make each later snapshot differ
  // from the last and report a change for ever.
  tree->setAttribute(t.world.dock().itemObject(infinite), ax::kPosition,
                     Point{std::numeric_limits<double>::quiet_NaN(), 10});
  (void)bare;
  const auto first = t.refresh();
  ASSERT_EQ(first.windows.size(), 4u);
  EXPECT_EQ(first.windows[0].title, "Report");
  EXPECT_EQ(first.windows[1].title, "Minimized Window");
  EXPECT_EQ(first.windows[2].frame, std::nullopt);
  EXPECT_EQ(first.windows[3].frame, std::nullopt);
  // Every window equals itself, so an unchanged Dock reads as unchanged.
  EXPECT_EQ(t.refresh(), first);
  EXPECT_FALSE(t.changed);
}

TEST(NativeWindows, ARestorePressesTheVerifiedItemAndTheWindowLeavesTheDock) {
  Windows t;
  t.minimize("Notes", kNotesDocument);
  const auto window = t.refresh().windows.at(0);
  // Starts as the opposite of what is expected, so the check below also proves that `restore`
  // wrote it.
  bool atOnce = true;
  EXPECT_EQ(t.restore(windowEntry(window), &atOnce), Result::activated);
  EXPECT_FALSE(atOnce);
  ASSERT_EQ(t.world.dock().restoredWindows().size(), 1u);
  EXPECT_EQ(t.world.dock().restoredWindows()[0].title, "Notes");
  EXPECT_TRUE(t.refresh().windows.empty());
  // Its item is gone now: nothing to press.
  EXPECT_EQ(t.restore(windowEntry(window)), Result::unavailable);
}

// In each case the entry comes from a good read and something changes before the restore. The
// provider has to notice this by looking at the Dock again, not by trusting its snapshot.
TEST(NativeWindows, ARestoreThatCannotBeVerifiedPressesNothing) {
  struct Case {
    const char* name;
    // Gets the item's number to alter the Dock, and the entry by reference to alter what is asked
    // for.
    std::function<void(Windows&, int item, DockEntry& entry)> change;
    Result expected = Result::unavailable;
  };
  const Case cases[] = {
      {"the entry's title differs from the read", [](Windows&, int, DockEntry& e) { e.title = "Other"; }},
      {"the title changed since",
       [](Windows& t, int item, DockEntry&) {
         t.world.dock().tree()->setAttribute(t.world.dock().itemObject(item), ax::kTitle, "Renamed");
       }},
      {"the document changed since",
       [](Windows& t, int item, DockEntry&) {
         t.world.dock().tree()->setAttribute(t.world.dock().itemObject(item), ax::kURL, Url::fileURL("/x"));
       }},
      {"no AXPress",
       [](Windows& t, int item, DockEntry&) {
         t.world.dock().tree()->removeAction(t.world.dock().itemObject(item), ax::kPress);
       }},
      {"the Dock restarted", [](Windows& t, int, DockEntry&) { t.restartDock(); }},
      {"untrusted", [](Windows& t, int, DockEntry&) { t.world.accessibility().setTrusted(false); }},
      {"the press is not accepted",
       [](Windows& t, int item, DockEntry&) {
         // Here the item passes verification and the press is sent, but it answers with an error.
         // That is `unconfirmed`, unlike the cases where nothing was pressed.
         t.world.dock().setItemPressResult(item, AXError::cannotComplete);
       },
       Result::unconfirmed},
  };
  for (const auto& c : cases) {
    Windows t;
    const int item = t.minimize("Notes", kNotesDocument);
    DockEntry entry = windowEntry(t.refresh().windows.at(0));
    c.change(t, item, entry);
    const std::size_t presses = t.world.dock().pressLog().size();
    EXPECT_EQ(t.restore(entry), c.expected) << c.name;
    // The comparison adds 1 for the unconfirmed case and 0 for the others: a refused press is
    // still logged.
    EXPECT_EQ(t.world.dock().pressLog().size(), presses + (c.expected == Result::unconfirmed)) << c.name;
  }

  Windows t;
  bool atOnce = false;
  // The id looks like a window token but the kind is `app`, so the entry is turned down at once,
  // without waiting for the dispatcher.
  EXPECT_EQ(t.restore({"native-window-x", "Notes", std::nullopt, std::nullopt, DockEntryKind::app}, &atOnce),
            Result::unavailable);
  EXPECT_TRUE(atOnce);
}

TEST(NativeWindows, ARefreshWhileOneIsInFlightIsDropped) {
  Windows t;
  int calls = 0;
  // Both calls are made before the dispatcher runs, so the first is still in flight when the
  // second arrives. The second caller hears nothing, not even a failure.
  t.provider.refreshNativeWindows([&](bool) { ++calls; });
  t.provider.refreshNativeWindows([&](bool) { ADD_FAILURE() << "a dropped refresh completed"; });
  t.world.dispatch.runUntilIdle();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace velmora
