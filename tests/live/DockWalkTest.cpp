/*
 * Exercises the breadth-first walk over the Dock's accessibility tree by building small trees of
 * groups and varying one limit or policy at a time. A test adds nodes, makes its limits and walks;
 * the outcome is compared as object ids in the order collected, or as a failure. Deadlines are
 * absolute times on the virtual clock, so limits have to be made after anything that lets time
 * pass. The recorded accessibility calls show what was asked and under which timeout, including
 * what must not be asked. Finding the Dock's process, with which a caller starts, is tested apart
 * from the walk.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "live/DockAccess.h"
#include "live/DockWalk.h"
#include "platform/SystemDock.h"
#include "sim/SimDockTestSupport.h"

namespace velmora {
namespace {

using platform::AXElement;
using platform::AXError;
using sim::SimAccessibilityTree;
using sim::SimAXCall;
using ObjectId = SimAccessibilityTree::ObjectId;
namespace ax = platform::ax;
namespace st = sim::testing;

constexpr double kTimeout = 0.04;

// A Dock whose application element holds a small tree of groups that each test builds.
class DockWalkTest : public ::testing::Test {
 protected:
  DockWalkTest() : world_(st::sceneWithPinnedApps(1)), tree_(world_.dock().tree()) {
    // Detaches the Dock's own list, so the walks meet only the nodes a test adds.
    tree_->setChildren(kRoot, {});
  }

  static constexpr ObjectId kRoot = SimAccessibilityTree::kApplicationObject;

  // The empty child list is set explicitly, so that reading a leaf's children succeeds with
  // nothing in it instead of testing an error by accident.
  ObjectId add(ObjectId parent, std::string_view subrole = {}) {
    ObjectId node = tree_->addNode(parent, ax::kGroupRole);
    tree_->setChildren(node, {});
    if (!subrole.empty()) tree_->setAttribute(node, ax::kSubrole, std::string(subrole));
    return node;
  }
  AXElement root() {
    return dockApplicationElement(world_.accessibility(), world_.dock().processIdentifier().value(),
                                  kTimeout);
  }
  // Roomy bounds that a small tree does not reach, so a test tightens just the one it is about.
  // The deadline lies 1 s after the moment of this call.
  DockWalkLimits limits() {
    return {.entryLimit = 100, .deepestParent = 10, .deadline = world_.dispatch.now() + 1};
  }
  std::optional<std::vector<AXElement>> walk(const DockWalkLimits& limits,
                                             const DockWalkVisitor& visit = {}) {
    return walkDockTree(root(), limits, world_.services(), visit);
  }
  // The objects of a walk's result, or {0} for a failed walk.
  std::vector<ObjectId> objects(const std::optional<std::vector<AXElement>>& walked) {
    // An id of 0 marks a failed walk, which keeps it apart from a walk that succeeded and
    // collected nothing.
    if (!walked) return {0};
    std::vector<ObjectId> ids;
    for (const AXElement& element : *walked) ids.push_back(element.object());
    return ids;
  }

  // Must stay declared before the tree, which is initialised from it.
  st::DockWorld world_;
  std::shared_ptr<SimAccessibilityTree> tree_;
};

TEST_F(DockWalkTest, CollectsBreadthFirstAndTreatsRepeatsAndCountsEntriesAsItsLimitsSay) {
  const ObjectId a = add(kRoot), b = add(kRoot);
  const ObjectId a1 = add(a);
  tree_->setChildren(kRoot, {a, a, b});  // a twice: a repeated entry, one element
  EXPECT_EQ(objects(walk(limits())), (std::vector<ObjectId>{kRoot, a, b, a1}));
  DockWalkLimits repeating = limits();
  repeating.repeats = DockWalkRepeats::examinedAgain;
  // With repeats examined again, both entries for a are collected and both are read for children,
  // so a1 turns up twice as well.
  EXPECT_EQ(objects(walk(repeating)), (std::vector<ObjectId>{kRoot, a, a, b, a1, a1}));
  repeating.repeats = DockWalkRepeats::fail;
  EXPECT_FALSE(walk(repeating).has_value());

  struct Case {
    DockWalkCount counting;
    std::size_t limit;
    bool succeeds;
  };
  // Five entries (the root, a, a again, b, a1) of four distinct elements.
  for (const Case& c : {Case{DockWalkCount::entries, 5, true}, Case{DockWalkCount::entries, 4, false},
                        Case{DockWalkCount::elements, 4, true}, Case{DockWalkCount::elements, 3, false}}) {
    // Both limits are inclusive: 5 entries pass a limit of 5 and fail at 4, while the same tree
    // counted by distinct elements passes at 4 and fails at 3.
    DockWalkLimits bounded = limits();
    bounded.counting = c.counting;
    bounded.entryLimit = c.limit;
    EXPECT_EQ(walk(bounded).has_value(), c.succeeds) << static_cast<int>(c.counting) << " " << c.limit;
  }
}

TEST_F(DockWalkTest, ElementsAreToldApartByEqualityNotByHash) {
  const ObjectId a = add(kRoot), b = add(kRoot);
  // Equal hashes put both nodes in the same bucket, where only a real comparison can keep the
  // second from being dropped as a repeat.
  tree_->setHash(a, 7);
  tree_->setHash(b, 7);
  EXPECT_EQ(objects(walk(limits())), (std::vector<ObjectId>{kRoot, a, b}));
}

TEST_F(DockWalkTest, BelowTheDeepestParentChildrenAreLeftUnreadOrFailTheWalk) {
  const ObjectId g1 = add(kRoot);
  const ObjectId g2 = add(g1);
  DockWalkLimits shallow = limits();
  // The root is at depth 0 and g1 at depth 1, so g1 is the last whose children are read. g2 at
  // depth 2 is still collected.
  shallow.deepestParent = 1;
  EXPECT_EQ(objects(walk(shallow)), (std::vector<ObjectId>{kRoot, g1, g2}));
  shallow.belowDeepest = DockWalkBelowDeepest::failWhenFound;
  EXPECT_EQ(objects(walk(shallow)), (std::vector<ObjectId>{kRoot, g1, g2}));  // g2 has no children

  const ObjectId g3 = add(g2);
  // The same limits now fail, because g2 has a child below the allowed depth.
  EXPECT_FALSE(walk(shallow).has_value());
  // Forgets the failing walk, which did ask g2 for its children; the checks below are about the
  // next walk alone.
  world_.accessibility().clearCalls();
  shallow.belowDeepest = DockWalkBelowDeepest::unread;
  EXPECT_EQ(objects(walk(shallow)), (std::vector<ObjectId>{kRoot, g1, g2}));
  for (const auto& call : world_.accessibility().calls()) {
    EXPECT_FALSE(call.object == g2 && call.name == ax::kChildren);
    EXPECT_NE(call.object, g3);
  }
}

TEST_F(DockWalkTest, AFailedChildrenReadIsALeafOrFailsTheWalkAtTheRoot) {
  const ObjectId a = add(kRoot);
  const ObjectId a1 = add(a);
  tree_->setAttributeError(a, ax::kChildren, AXError::cannotComplete);
  DockWalkLimits limits = this->limits();
  // Below the root the two policies agree: a stays in the result and a1 behind it is simply not
  // found.
  for (auto failedRead : {DockWalkFailedRead::leaf, DockWalkFailedRead::failsAtRoot}) {
    limits.failedRead = failedRead;
    EXPECT_EQ(objects(walk(limits)), (std::vector<ObjectId>{kRoot, a}));
  }
  // Makes a readable again, so the failures that follow can come only from the root.
  tree_->setAttribute(a, ax::kChildren, std::vector<AXElement>{tree_->element(a1)});

  // The empty optional stands for a third failure, a read that succeeds but gives a value of the
  // wrong type.
  for (auto root : {std::optional<AXError>(AXError::noValue), std::optional<AXError>(AXError::cannotComplete),
                    std::optional<AXError>()}) {
    if (root) {
      tree_->setAttributeError(kRoot, ax::kChildren, *root);
    } else {
      tree_->setAttribute(kRoot, ax::kChildren, "not a list");
    }
    limits.failedRead = DockWalkFailedRead::leaf;
    EXPECT_EQ(objects(walk(limits)), std::vector<ObjectId>{kRoot});
    limits.failedRead = DockWalkFailedRead::failsAtRoot;
    EXPECT_FALSE(walk(limits).has_value());
  }
}

TEST_F(DockWalkTest, FailsOnceTheDeadlineIsReachedAndAsksEveryElementUnderTheRootsTimeout) {
  // Ten groups with one child each, plus the root, make the 21 elements expected below.
  for (int i = 0; i < 10; ++i) add(add(kRoot));
  world_.accessibility().clearCalls();
  ASSERT_EQ(walk(limits())->size(), 21u);
  for (const auto& call : world_.accessibility().calls()) {
    if (call.kind == SimAXCall::Kind::copyAttributeValue) {
      EXPECT_DOUBLE_EQ(call.timeout, kTimeout);
    }
  }

  // At 0.01 s a call, reading the children of 21 elements takes at least 0.21 s, well past the
  // deadline of 0.1 s.
  tree_->setDefaultLatency(0.01);
  DockWalkLimits limits = this->limits();
  limits.deadline = world_.dispatch.now() + 0.1;
  const double start = world_.dispatch.now();
  EXPECT_FALSE(walk(limits).has_value());
  // The deadline is looked at between calls, so a call already begun may overrun it by its own
  // 0.01 s. The last term allows for rounding.
  EXPECT_LT(world_.dispatch.now() - start, 0.1 + 0.01 + 1e-9);

  // A deadline equal to the current time already counts as reached, so not even the root may be
  // asked for an attribute.
  limits.deadline = world_.dispatch.now();
  world_.accessibility().clearCalls();
  EXPECT_FALSE(walk(limits).has_value());
  for (const auto& call : world_.accessibility().calls())
    EXPECT_NE(call.kind, SimAXCall::Kind::copyAttributeValue);
}

TEST_F(DockWalkTest, WantedSubrolesAreCollectedAndNotWalkedIntoAndAVisitorDecidesOtherwise) {
  const ObjectId list = add(kRoot);
  const ObjectId app = add(list, ax::kApplicationDockItem);
  add(app, ax::kApplicationDockItem);  // below a wanted element: never reached
  const ObjectId trash = add(list, ax::kTrashDockItem);
  const ObjectId folder = add(list, ax::kFolderDockItem);
  // The folder is not among the wanted subroles, so the walk goes through it and finds this window
  // one level deeper.
  const ObjectId window = add(folder, ax::kMinimizedWindowDockItem);
  DockWalkLimits limits = this->limits();
  limits.subroles = {ax::kApplicationDockItem, ax::kTrashDockItem, ax::kMinimizedWindowDockItem};
  EXPECT_EQ(objects(walk(limits)), (std::vector<ObjectId>{app, trash, window}));

  // The visitor sees what the walk read, and may end it either way.
  std::vector<std::string> seen;
  // Records depth, subrole and a plus sign for wanted elements, then overrides the walk's choice:
  // the Trash is wanted but skipped, and the folder is unwanted but ends the walk.
  auto visit = [&](const DockWalkElement& e) {
    seen.push_back(std::to_string(e.depth) + ":" + (e.subrole ? *e.subrole : "-") + (e.wanted ? "+" : ""));
    if (e.subrole && *e.subrole == ax::kFolderDockItem) return DockWalkVisit::finish;
    if (e.subrole && *e.subrole == ax::kTrashDockItem) return DockWalkVisit::skip;
    return e.wanted ? DockWalkVisit::collect : DockWalkVisit::descend;
  };
  // Finishing still collects the element it was answered for, so the folder is in the result,
  // while the window below it is never visited.
  EXPECT_EQ(objects(walk(limits, visit)), (std::vector<ObjectId>{app, folder}));
  EXPECT_EQ(seen, (std::vector<std::string>{"0:-", "1:-", "2:AXApplicationDockItem+", "2:AXTrashDockItem+",
                                            "2:AXFolderDockItem"}));
  // A visitor's failure discards everything, unlike finishing early, which keeps what was
  // collected.
  EXPECT_FALSE(walk(limits, [](const DockWalkElement& e) {
                 return e.depth == 2 ? DockWalkVisit::fail : DockWalkVisit::descend;
               }).has_value());
}

TEST(DockProcess, EachRuleFindsTheDockItsReaderLooksFor) {
  st::DockWorld world(st::sceneWithPinnedApps(1));
  auto& workspace = world.services().workspace;
  auto& processes = world.mac->processTable();
  auto launch = [&](std::optional<std::string> identifier, const std::string& path) {
    platform::RunningApplication app;
    app.bundleIdentifier = std::move(identifier);
    app.bundleURL = Url::fileURL(path, true);
    return processes.launch(app, nullptr);
  };
  // Ends the simulated Dock's own process, so that just the processes launched below can be found.
  world.dock().quit();
  // Has no bundle identifier, and its path leads to the Dock's bundle only once the ".." is
  // resolved. The one rule that also looks at paths must find it.
  const int32_t unnamed = launch(std::nullopt, "/System/Library/CoreServices/../CoreServices/Dock.app");
  EXPECT_EQ(findDockProcess(workspace, DockProcessRule::firstListed), std::nullopt);
  EXPECT_EQ(findDockProcess(workspace, DockProcessRule::firstRunning), std::nullopt);
  EXPECT_EQ(findDockProcess(workspace, DockProcessRule::firstListedOrAtBundlePath), unnamed);

  // The bundle identifier goes first, wherever its bundle lies.
  const int32_t named = launch(std::string(platform::kDockBundleIdentifier), "/Applications/Other.app");
  for (auto rule : {DockProcessRule::firstListed, DockProcessRule::firstRunning,
                    DockProcessRule::firstListedOrAtBundlePath}) {
    // The unnamed process was launched earlier and is still running, yet the rule that accepts a
    // path must prefer the identifier too.
    EXPECT_EQ(findDockProcess(workspace, rule), named) << static_cast<int>(rule);
  }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(DockWalkTest, TreeSnapshotsCountQueuedElementsAndKnowEachElementsParent) {
  const ObjectId a = add(kRoot), b = add(kRoot);
  const ObjectId a1 = add(a), a2 = add(a);
  DockWalkLimits strict = limits();
  strict.repeats = DockWalkRepeats::fail;
  // Counts elements as soon as they are queued, before they are visited, so a limit can stop the
  // walk earlier than the other ways of counting.
  strict.counting = DockWalkCount::queued;

  std::vector<std::pair<std::size_t, std::optional<std::size_t>>> places;
  auto walked = walk(strict, [&](const DockWalkElement& seen) {
    places.emplace_back(seen.index, seen.parentIndex);
    return DockWalkVisit::collectAndDescend;
  });
  EXPECT_EQ(objects(walked), (std::vector<ObjectId>{kRoot, a, b, a1, a2}));
  // Each pair is an element's index and its parent's. The root has no parent, a and b point to 0,
  // and a1 and a2 point to 1, which is a.
  const std::vector<std::pair<std::size_t, std::optional<std::size_t>>> expected{
      {0, std::nullopt}, {1, 0}, {2, 0}, {3, 1}, {4, 1}};
  EXPECT_EQ(places, expected);

  // Five queued once a's children are read: a limit of five fails at the next entry, six does not.
  strict.entryLimit = 5;
  EXPECT_EQ(objects(walk(strict)), std::vector<ObjectId>{0});
  // This count needs a limit one above the size of the tree, while the counts by entries and by
  // distinct elements accept a limit equal to it.
  strict.entryLimit = 6;
  EXPECT_EQ(objects(walk(strict)).size(), 5u);
}

}  // namespace
}  // namespace velmora
