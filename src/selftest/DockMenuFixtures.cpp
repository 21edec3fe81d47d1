/*
 * Asks the ownership question with fixed arguments and builds edited copies of a node list; the
 * caller's own list stays as it was.
 */
#include "selftest/DockMenuFixtures.h"

#include <string>

namespace velmora::selftest {

using DockMenuOwnership::Kind;
using DockMenuOwnership::Node;

namespace {

std::vector<Node> withTarget(const std::vector<Node>& nodes, const std::optional<std::string>& canonicalURL) {
  std::vector<Node> rewritten = nodes;
  for (Node& node : rewritten) {
    // The whole node is replaced, so a different parent or kind is lost too. A list without id 1
    // comes back as an equal copy.
    if (node.id == 1) node = Node{1, 0, Kind::dockItem, canonicalURL};
  }
  return rewritten;
}

}  // namespace

std::optional<DockMenuOwnership::Selection> selectOwnershipForTarget(const std::vector<Node>& nodes) {
  return DockMenuOwnership::selectOwnedMenu(nodes, 1, {"/Applications/Target.app"});
}

std::vector<Node> replaceTargetURL(const std::vector<Node>& nodes) {
  return withTarget(nodes, "/Applications/Replaced.app");
}

std::vector<Node> removeTargetURL(const std::vector<Node>& nodes) {
  return withTarget(nodes, std::nullopt);
}

}  // namespace velmora::selftest
