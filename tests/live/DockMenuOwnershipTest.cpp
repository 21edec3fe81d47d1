// Which open Dock menu belongs to an item, on fixed trees.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "live/DockMenuOwnership.h"

namespace velmora::DockMenuOwnership {
namespace {

const std::string kTarget = "/Applications/Target.app";
const std::string kOther = "/Applications/Other.app";

// Without a path unless one is given.
Node node(int id, std::optional<int> parent, Kind kind, const std::string* path = nullptr) {
  Node result{id, parent, kind, std::nullopt};
  if (path) result.canonicalURL = *path;
  return result;
}

// The Dock application 0; items 1 (the target) and 2 under it; menu 3 on item 1 holding item 4, whose
// submenu 5 holds item 6.
std::vector<Node> plainTree() {
  // Each node's position equals its id. The cases that erase from begin() + 3 rely on this to drop
  // the menu and all below it while keeping nodes 0 to 2.
  return {node(0, std::nullopt, Kind::other),  node(1, 0, Kind::dockItem, &kTarget),
          node(2, 0, Kind::dockItem, &kOther), node(3, 1, Kind::menu),
          node(4, 3, Kind::menuItem),          node(5, 4, Kind::menu),
          node(6, 5, Kind::menuItem)};
}

// Starts from a fresh tree each time, so one case's change cannot reach another.
std::vector<Node> changed(std::function<void(std::vector<Node>&)> change) {
  auto nodes = plainTree();
  change(nodes);
  return nodes;
}

// The id must be present, since the result is dereferenced unchecked. With a repeated id the first
// node wins, and the reference does not outlive a push_back that reallocates.
Node& find(std::vector<Node>& nodes, int id) {
  return *std::find_if(nodes.begin(), nodes.end(), [&](const Node& n) { return n.id == id; });
}

// The menu found, then the menus in it with the submenu, then all nodes inside, menus included.
// The Dock item that owns the menu is not part of it.
const Selection kPlain{3, {3, 5}, {3, 4, 5, 6}};

TEST(DockMenuOwnership, ProvesTheOneMenuOfTheItemWhateverElseTheTreeHolds) {
  struct Case {
    const char* name;
    std::vector<Node> nodes;
    Selection expected;
  };
  // A second menu is open, but on item 2. It must neither enter the selection nor make item 1's
  // menu ambiguous.
  auto withOtherMenu = changed([](auto& n) {
    n.push_back(node(7, 2, Kind::menu));
    n.push_back(node(8, 7, Kind::menuItem));
  });
  // Puts children before their parents, so the selection may not depend on parents coming first.
  auto reversed = withOtherMenu;
  std::reverse(reversed.begin(), reversed.end());
  const Case cases[] = {
      {"the plain tree", plainTree(), kPlain},
      {"another item's menu stays out", withOtherMenu, kPlain},
      {"in any order", reversed, kPlain},
      {"a Dock item inside the menu is left out with what is below it", changed([](auto& n) {
         n.push_back(node(9, 3, Kind::dockItem, &kOther));
         n.push_back(node(10, 9, Kind::menu));
         n.push_back(node(11, 10, Kind::menuItem));
       }),
       kPlain},
  };
  for (const Case& c : cases) {
    auto selection = selectOwnedMenu(c.nodes, 1, {kTarget});
    ASSERT_TRUE(selection) << c.name;
    EXPECT_EQ(*selection, c.expected) << c.name;
  }
}

// Each case spoils one condition of the proof, and the answer has to be nothing at all rather than
// a best guess.
TEST(DockMenuOwnership, RefusesEveryAmbiguousOrMalformedShape) {
  struct Case {
    const char* name;
    std::vector<Node> nodes;
    std::set<std::string> paths = {kTarget};
  };
  // In the cycle, menu 3 hangs on item 4, which hangs on 3, so a climb must stop by itself without
  // reaching item 1. In the case with another item, menu 7 does lead up to item 1, but through
  // Dock item 2, and is refused for that.
  const Case cases[] = {
      {"menu on the application instead of the item", changed([](auto& n) { find(n, 3).parentID = 0; })},
      {"item with another path",
       changed([](auto& n) { find(n, 1).canonicalURL = "/Applications/Replaced.app"; })},
      {"item without path", changed([](auto& n) { find(n, 1).canonicalURL.reset(); })},
      {"target is no Dock item", changed([](auto& n) { find(n, 1).kind = Kind::other; })},
      {"two menus on the item", changed([](auto& n) { n.push_back(node(9, 1, Kind::menu)); })},
      {"a repeated id", changed([](auto& n) { n.push_back(node(3, 1, Kind::menuItem)); })},
      {"a cycle", changed([](auto& n) { find(n, 3).parentID = 4; })},
      {"an orphan menu", changed([](auto& n) { find(n, 3).parentID = 999; })},
      {"the only menu reached through another item", changed([](auto& n) {
         n.erase(n.begin() + 3, n.end());
         find(n, 2).parentID = 1;
         n.push_back(node(7, 2, Kind::menu));
         n.push_back(node(8, 7, Kind::menuItem));
       })},
      {"no menu at all", changed([](auto& n) { n.erase(n.begin() + 3, n.end()); })},
      {"no target paths", plainTree(), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(selectOwnedMenu(c.nodes, 1, c.paths), std::nullopt) << c.name;
  EXPECT_EQ(selectOwnedMenu(plainTree(), 42, {kTarget}), std::nullopt) << "no such root";
}

TEST(DockMenuOwnership, AncestorsRunFromTheParentUpToTheItem) {
  std::unordered_map<int, Node> byID;
  for (const Node& n : plainTree()) byID.emplace(n.id, n);
  // From node 6 with parent 5, the chain holds 5, 4 and 3. Both the starting node and item 1 are
  // left out.
  auto chain = ancestorsToRoot(6, 5, 1, byID);
  ASSERT_TRUE(chain);
  std::vector<int> ids;
  for (const Node& n : *chain) ids.push_back(n.id);
  EXPECT_EQ(ids, (std::vector<int>{5, 4, 3}));
  // Menu 3 sits directly on the item, so the chain is empty but valid. That differs from no chain,
  // the answer when the climb ends elsewhere.
  EXPECT_EQ(ancestorsToRoot(3, 1, 1, byID), std::vector<Node>{});
  EXPECT_EQ(ancestorsToRoot(0, std::nullopt, 1, byID), std::nullopt);
  EXPECT_EQ(ancestorsToRoot(2, 0, 1, byID), std::nullopt) << "ends without reaching the item";
}

}  // namespace
}  // namespace velmora::DockMenuOwnership
