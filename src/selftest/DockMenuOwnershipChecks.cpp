/*
 * Feeds small hand-built menu trees to selectOwnershipForTarget and checks which menu, if any, is
 * selected for Dock item 1. A node is written as id, parent id, kind and path. A case is either
 * the seven-node base tree with nodes added or altered, or a short list built from its first
 * nodes. Most cases expect no selection at all; the others look at the selected ids. The order of
 * the checks matters, because the tree-order check reuses the selection stored by the first one.
 */
#include <initializer_list>

#include "selftest/DockMenuFixtures.h"
#include "selftest/SelfTestFixtures.h"
#include "selftest/SelfTestGroups.h"

namespace velmora::selftest {

using DockMenuOwnership::Kind;
using DockMenuOwnership::Node;
using DockMenuOwnership::Selection;

namespace {

// The Dock's application element, the target item and another item, the target's menu, its Options
// item, that item's submenu and the submenu's command.
std::vector<Node> baseNodes() {
  return {
      {0, std::nullopt, Kind::other, std::nullopt},
      {1, 0, Kind::dockItem, "/Applications/Target.app"},
      {2, 0, Kind::dockItem, "/Applications/Other.app"},
      {3, 1, Kind::menu, std::nullopt},
      {4, 3, Kind::menuItem, std::nullopt},
      {5, 4, Kind::menu, std::nullopt},
      {6, 5, Kind::menuItem, std::nullopt},
  };
}

// Takes the list by value, so the shared base tree is not changed. Ids are not compared on the way
// in, which lets a case add a second node 3 on purpose.
std::vector<Node> plus(std::vector<Node> nodes, std::initializer_list<Node> more) {
  nodes.insert(nodes.end(), more);
  return nodes;
}

bool holds(const Selection& selection, int id) {
  return selection.contentIDs.contains(id);
}

}  // namespace

void runDockMenuOwnershipChecks(SelfTestReport& report) {
  const std::vector<Node> base = baseNodes();
  // These refer to elements of base, which is const and therefore never reallocates under them.
  const Node& root = base[0];
  const Node& target = base[1];
  const Node& other = base[2];
  auto selectsNothing = [&](std::string_view sentence, const std::vector<Node>& nodes) {
    report.checkSucceeds(sentence, [&] { return !selectOwnershipForTarget(nodes); });
  };

  // Check 78's selection, which check 88 compares with; absent when check 78 could not make it.
  std::optional<std::optional<Selection>> nested;
  report.checkSucceeds("nested Options submenu retains explicit ownership by the URL-identified Dock item",
                       [&] {
                         // Stored before it is compared, so the later tree-order check has a
                         // selection to use even when this comparison fails.
                         nested = selectOwnershipForTarget(base);
                         // Menu 3 hangs directly from item 1, menu 5 is its submenu, and the last
                         // set adds items 4 and 6. Nodes 0, 1 and 2 stay outside.
                         return *nested == Selection{3, {3, 5}, {3, 4, 5, 6}};
                       });
  // Menu 3 has parent 0 here instead of 1, so its chain reaches the application element without
  // passing the target.
  selectsNothing(
      "a root-only Dock menu never authorizes a removal action",
      {root, target, other, {3, 0, Kind::menu, std::nullopt}, {6, 3, Kind::menuItem, std::nullopt}});
  const std::vector<Node> withUnrelatedMenu =
      plus(base, {{7, 2, Kind::menu, std::nullopt}, {8, 7, Kind::menuItem, std::nullopt}});
  // Menu 7 belongs to item 2. Id 6 must still be held, otherwise an empty selection would pass as
  // an exclusion of 8.
  report.checkSucceeds("an unrelated Dock menu cannot supply its Remove action to the target operation", [&] {
    auto selection = selectOwnershipForTarget(withUnrelatedMenu);
    return selection && holds(*selection, 6) && !holds(*selection, 8);
  });
  selectsNothing("changing the target item's URL invalidates even an otherwise identical menu tree",
                 replaceTargetURL(base));
  selectsNothing("a menu cannot be authorized from a title-only target without its exact URL",
                 removeTargetURL(base));
  // Menu 9 joins menu 3 directly under item 1, so there are two candidates and neither may be
  // picked.
  selectsNothing("multiple independent menus attached to one item fail closed as ambiguous",
                 plus(base, {{9, 1, Kind::menu, std::nullopt}}));
  // Id 3 now names two menus, one under item 1 and one under item 2.
  selectsNothing("duplicate tree identities cannot establish safe menu ownership",
                 plus(base, {{3, 2, Kind::menu, std::nullopt}}));
  // Nodes 3 and 4 are each other's parent, so a walk upwards goes 3, 4, 3 and never arrives at
  // item 1.
  selectsNothing("cyclic menu ancestry never authorizes an action",
                 {root, target, {3, 4, Kind::menu, std::nullopt}, {4, 3, Kind::menuItem, std::nullopt}});
  // The chain from 8 is 7, 2, 1: it does reach the target, but only through another Dock item.
  selectsNothing("another Dock item blocks inherited menu ownership even if nested under the target",
                 {root,
                  target,
                  {2, 1, Kind::dockItem, "/Applications/Other.app"},
                  {7, 2, Kind::menu, std::nullopt},
                  {8, 7, Kind::menuItem, std::nullopt}});
  selectsNothing("an orphan menu is never associated with the requested Dock item",
                 {root, target, {3, 999, Kind::menu, std::nullopt}});
  report.checkSucceeds("tree order and unrelated menu insertion cannot change the authorized action set",
                       [&] {
                         // Reversing puts children ahead of their parents, with node 8 first and
                         // node 0 last.
                         std::vector<Node> reversed(withUnrelatedMenu.rbegin(), withUnrelatedMenu.rend());
                         auto selection = selectOwnershipForTarget(reversed);
                         const auto& earlier = need(nested);
                         if (!selection || !earlier) return !selection && !earlier;
                         return selection->contentIDs == earlier->contentIDs;
                       });
  report.checkSucceeds(
      "a foreign Dock item and its descendants are excluded even inside the target menu tree", [&] {
        auto selection =
            selectOwnershipForTarget(plus(base, {{9, 3, Kind::dockItem, "/Applications/Other.app"},
                                                 {10, 9, Kind::menu, std::nullopt},
                                                 {11, 10, Kind::menuItem, std::nullopt}}));
        // Node 9 sits in the target's own menu 3, and 10 and 11 descend from it; all three must
        // stay out while the target's command 6 stays in.
        return selection && holds(*selection, 6) && !holds(*selection, 9) && !holds(*selection, 10) &&
               !holds(*selection, 11);
      });
}

}  // namespace velmora::selftest
