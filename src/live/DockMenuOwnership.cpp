/*
 * Decides which open menu hangs from a given Dock item by following parent ids in a flat list of
 * nodes. selectOwnedMenu checks the item, then uses ancestorsToRoot twice: first to find the
 * single outermost menu, then to gather what lies inside it.
 */
#include "live/DockMenuOwnership.h"

#include <algorithm>
#include <unordered_set>

namespace velmora::DockMenuOwnership {

std::optional<std::vector<Node>> ancestorsToRoot(int id, std::optional<int> parentID, int rootID,
                                                 const std::unordered_map<int, Node>& nodesByID) {
  // Starting with the node's own id makes a chain that leads back to it count as a cycle.
  std::unordered_set<int> met{id};
  std::vector<Node> chain;
  if (!parentID) return std::nullopt;
  int current = *parentID;
  while (true) {
    // Must come before the kind check below, which would refuse the target item because it is a
    // Dock item itself.
    if (current == rootID) return chain;
    if (!met.insert(current).second) return std::nullopt;
    auto it = nodesByID.find(current);
    if (it == nodesByID.end()) return std::nullopt;
    const Node& node = it->second;
    if (node.kind == Kind::dockItem) return std::nullopt;
    chain.push_back(node);
    if (!node.parentID) return std::nullopt;
    current = *node.parentID;
  }
}

std::optional<Selection> selectOwnedMenu(const std::vector<Node>& nodes, int rootID,
                                         const std::set<std::string>& targetPaths) {
  if (targetPaths.empty()) return std::nullopt;
  std::unordered_map<int, Node> byID;
  for (const Node& node : nodes) {
    if (!byID.emplace(node.id, node).second) return std::nullopt;
  }
  auto root = byID.find(rootID);
  if (root == byID.end() || root->second.kind != Kind::dockItem || !root->second.canonicalURL ||
      !targetPaths.contains(*root->second.canonicalURL)) {
    return std::nullopt;
  }

  auto isMenu = [](const Node& node) { return node.kind == Kind::menu; };
  std::set<int> ownedMenus;
  std::optional<int> topLevel;
  int topLevelCount = 0;
  for (const Node& node : nodes) {
    if (node.kind != Kind::menu) continue;
    auto chain = ancestorsToRoot(node.id, node.parentID, rootID, byID);
    if (!chain) continue;
    ownedMenus.insert(node.id);
    // With item 1, menu 2 under it, menu item 3 in that and submenu 4 in that, the chain of 4 is
    // 3, 2 and holds a menu, so only 2 is top level while both are owned.
    if (std::none_of(chain->begin(), chain->end(), isMenu)) {
      topLevel = node.id;
      ++topLevelCount;
    }
  }
  if (topLevelCount != 1) return std::nullopt;

  std::set<int> content;
  for (const Node& node : nodes) {
    if (node.kind == Kind::dockItem) continue;
    if (node.id == *topLevel) {
      content.insert(node.id);
      continue;
    }
    auto chain = ancestorsToRoot(node.id, node.parentID, rootID, byID);
    // A node that hangs from the item but outside the menu has a valid chain without the menu's
    // id, and is left out.
    if (chain && std::any_of(chain->begin(), chain->end(), [&](const Node& n) { return n.id == *topLevel; }))
      content.insert(node.id);
  }
  return Selection{*topLevel, std::move(ownedMenus), std::move(content)};
}

}  // namespace velmora::DockMenuOwnership
