/*
 * Flattens an accessibility subtree into a list, breadth first, and answers nothing when the tree
 * exceeds its bounds of size, depth or time. The overload without a deadline sets one and calls
 * the other, which works through a queue of elements with their depths and a set of those already
 * met. uniqueElements applies the same equality to a list that is already at hand.
 */
#include "live/DockElementWalk.h"

#include <deque>
#include <unordered_set>
#include <utility>

#include "platform/Dispatch.h"

namespace velmora {

using platform::AXElement;
namespace ax = platform::ax;

namespace {

// The children of `element`, asked under the walk's timeout; nullopt for a failed read, no value or
// a value that is not a list of elements.
std::optional<std::vector<AXElement>> readChildren(const AXElement& element, double timeout,
                                                   platform::Accessibility& accessibility) {
  // A timeout of zero or less is not passed on, and the element keeps the one it has.
  if (timeout > 0) accessibility.setMessagingTimeout(element, timeout);
  auto read = accessibility.copyAttributeValue(element, ax::kChildren);
  if (!read.succeeded() || !read.value.elements()) return std::nullopt;
  return std::move(*read.value.elements());
}

}  // namespace

std::optional<std::vector<AXElement>> collectDockElements(const AXElement& root,
                                                          const platform::Services& services) {
  return collectDockElements(root, services, services.dispatch.now() + kDockWalkBudget);
}

std::optional<std::vector<AXElement>> collectDockElements(const AXElement& root,
                                                          const platform::Services& services,
                                                          double deadline) {
  platform::Accessibility& accessibility = services.accessibility;
  const double timeout = root.messagingTimeout();
  auto rootChildren = readChildren(root, timeout, accessibility);
  if (!rootChildren) return std::nullopt;

  struct Entry {
    AXElement element;
    int depth;
  };
  std::deque<Entry> queue;
  // The root counts as depth 0, so its children start at 1.
  for (AXElement& child : *rootChildren) queue.push_back({std::move(child), 1});
  std::vector<AXElement> result{root};
  // The root is entered at once, so a child list that leads back to it cannot start a loop.
  std::unordered_set<AXElement, platform::AXElementHash> visited{root};

  while (!queue.empty()) {
    // With 900 elements collected, the root included, the walk fails if entries still wait;
    // exactly 900 and an empty queue succeed.
    if (result.size() >= kDockWalkElementLimit) return std::nullopt;
    if (!(services.dispatch.now() < deadline)) return std::nullopt;
    Entry entry = std::move(queue.front());
    queue.pop_front();
    if (!visited.insert(entry.element).second) continue;
    result.push_back(entry.element);

    auto children = readChildren(entry.element, timeout, accessibility);
    // Below the root a failed read makes the element a leaf; only the root's own failure ends the
    // walk.
    if (!children || children->empty()) continue;
    // Tested only for elements that have children: one at depth 6 may have them, one at depth 7
    // fails the walk, and a childless one at depth 7 is kept.
    if (entry.depth > kDockWalkDeepestParent) return std::nullopt;
    for (AXElement& child : *children) queue.push_back({std::move(child), entry.depth + 1});
  }
  return result;
}

std::vector<AXElement> uniqueElements(const std::vector<AXElement>& elements) {
  std::vector<AXElement> kept;
  std::unordered_set<AXElement, platform::AXElementHash> seen;
  for (const AXElement& element : elements) {
    if (seen.insert(element).second) kept.push_back(element);
  }
  return kept;
}

}  // namespace velmora
