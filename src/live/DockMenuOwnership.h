#pragma once

// Which open Dock menu belongs to a given Dock item, decided on a plain description of the tree below
// it, so that nothing is read or pressed in a menu that cannot be tied to the item. Anything ambiguous
// or malformed answers nothing. Pure; any thread.

#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmora::DockMenuOwnership {

enum class Kind { dockItem, menu, menuItem, other };

// One element met by a walk of the tree. `id` is unique within one list; `parentID` is absent for the
// top of the walked tree; `canonicalURL` is the canonical path of the element's URL.
struct Node {
  int id = 0;
  std::optional<int> parentID;
  Kind kind = Kind::other;
  std::optional<std::string> canonicalURL;

  friend bool operator==(const Node&, const Node&) = default;
};

// The one menu hanging from the target item: its id, the ids of every menu inside it (itself
// included), and the ids of the root menu and of every node inside it that is not a Dock item. Callers
// act only on elements whose ids are in `contentIDs`.
struct Selection {
  int rootMenuID = 0;
  std::set<int> menuIDs;
  std::set<int> contentIDs;

  friend bool operator==(const Selection&, const Selection&) = default;
};

// The menu owned by the Dock item `rootID`, recognised by its exact path among `targetPaths` (never by
// a title). Nothing for an empty path set, repeated ids, a root that is no Dock item or has another
// path, and unless exactly one menu hangs from the item without another menu between them. The order
// of `nodes` does not matter.
std::optional<Selection> selectOwnedMenu(const std::vector<Node>& nodes, int rootID,
                                         const std::set<std::string>& targetPaths);

// The ancestors of the node (`id`, `parentID`) from its parent upward, the target item `rootID`
// excluded; an empty list when it hangs directly from the item. Nothing for a node without parent, a
// cycle, a missing parent, another Dock item on the way or a chain that ends before the item.
std::optional<std::vector<Node>> ancestorsToRoot(int id, std::optional<int> parentID, int rootID,
                                                 const std::unordered_map<int, Node>& nodesByID);

}  // namespace velmora::DockMenuOwnership
