/*
 * Walks an Accessibility tree breadth-first with one growing vector as the queue: the loop index
 * is its head, and children are appended at its end. An entry passes the limit, the deadline and
 * the repeat rule before it is asked anything; then the visitor, or the default rule, decides
 * whether it is collected and whether its children are queued. A failed walk returns nothing, so
 * what was collected up to then is lost.
 */
#include "live/DockWalk.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>
#include <unordered_set>
#include <utility>

#include "platform/Dispatch.h"

namespace velmora {

using platform::AXElement;
namespace ax = platform::ax;

namespace {

struct Entry {
  AXElement element;
  int depth;
  std::optional<std::size_t> parent;
};

// Asked before an entry is taken, so with a limit of 900 counted by entries, a tree of exactly 900
// passes and the 901st entry fails the walk. Counted by queued elements, the same tree fails as
// soon as its 900th element is on the queue. A limit of 0 fails at the root.
bool limitReached(const DockWalkLimits& limits, std::size_t entriesTaken, std::size_t elementsExamined,
                  std::size_t queued) {
  std::size_t counted = 0;
  switch (limits.counting) {
    case DockWalkCount::entries:
      counted = entriesTaken;
      break;
    case DockWalkCount::elements:
      counted = elementsExamined;
      break;
    case DockWalkCount::queued:
      counted = queued;
      break;
  }
  return counted >= limits.entryLimit;
}

DockWalkVisit defaultVisit(const DockWalkLimits& limits, bool wanted) {
  if (limits.subroles.empty()) return DockWalkVisit::collectAndDescend;
  return wanted ? DockWalkVisit::collect : DockWalkVisit::descend;
}

}  // namespace

std::optional<std::vector<AXElement>> walkDockTree(const AXElement& root, const DockWalkLimits& limits,
                                                   const platform::Services& services,
                                                   const DockWalkVisitor& visit) {
  platform::Accessibility& accessibility = services.accessibility;
  const double timeout = root.messagingTimeout();
  // A Dock's tree has a few dozen elements: room for them from the start spares growing step by step,
  // and the walk's own bookkeeping for them fits on the stack, so that it asks the heap for none.
  constexpr std::size_t kUsualElements = 64;
  std::array<std::byte, 8192> stack;
  // Declared before the containers that draw on it, so it outlives them. It frees nothing until it
  // is destroyed, and goes to the default heap resource once the 8192 bytes are used up.
  std::pmr::monotonic_buffer_resource arena(stack.data(), stack.size());
  std::pmr::vector<Entry> work(&arena);
  std::pmr::unordered_set<AXElement, platform::AXElementHash> examined(&arena);
  std::vector<AXElement> collected;
  work.reserve(kUsualElements);
  examined.reserve(kUsualElements);
  collected.reserve(kUsualElements);
  work.push_back({root, 0, std::nullopt});

  for (std::size_t index = 0; index < work.size();) {
    if (limitReached(limits, index, examined.size(), work.size())) return std::nullopt;
    if (!(services.dispatch.now() < limits.deadline)) return std::nullopt;
    const std::size_t position = index;
    // Moved into a local because appending children below may reallocate `work`. The emptied slot
    // stays, which keeps positions valid as parent indices.
    Entry entry = std::move(work[index++]);
    // Under examinedAgain a repeat goes on from here, so a cycle in the tree ends only through the
    // limits.
    if (!examined.insert(entry.element).second) {
      if (limits.repeats == DockWalkRepeats::fail) return std::nullopt;
      if (limits.repeats == DockWalkRepeats::skipped) continue;
    }
    // A timeout holds for the one handle it was set on, and every element comes as a new handle.
    if (timeout > 0 && !entry.element.isSameHandle(root))
      accessibility.setMessagingTimeout(entry.element, timeout);

    platform::AXResult<platform::AXValue> subroleRead;
    const std::string* subrole = nullptr;
    bool wanted = false;
    if (!limits.subroles.empty()) {
      subroleRead = accessibility.copyAttributeValue(entry.element, ax::kSubrole);
      // Points into `subroleRead`, which therefore has to live until the visitor has returned.
      if (subroleRead.succeeded()) subrole = subroleRead.value.string();
      wanted = subrole &&
               std::find(limits.subroles.begin(), limits.subroles.end(), *subrole) != limits.subroles.end();
    }
    const DockWalkVisit decision =
        visit ? visit({entry.element, entry.depth, subrole, wanted, position, entry.parent})
              : defaultVisit(limits, wanted);
    switch (decision) {
      case DockWalkVisit::fail:
        return std::nullopt;
      case DockWalkVisit::finish:
        collected.push_back(entry.element);
        return collected;
      case DockWalkVisit::collect:
        collected.push_back(entry.element);
        continue;
      case DockWalkVisit::skip:
        continue;
      case DockWalkVisit::collectAndDescend:
        collected.push_back(entry.element);
        break;
      case DockWalkVisit::descend:
        break;
    }

    // With a deepest parent of 6, children of depth 6 are queued at depth 7, and an element at
    // depth 7 is `deeper`.
    const bool deeper = entry.depth > limits.deepestParent;
    if (deeper && limits.belowDeepest == DockWalkBelowDeepest::unread) continue;
    auto children = accessibility.copyAttributeValue(entry.element, ax::kChildren);
    const std::vector<AXElement>* list = children.succeeded() ? children.value.elements() : nullptr;
    if (!list) {
      if (entry.depth == 0 && limits.failedRead == DockWalkFailedRead::failsAtRoot) return std::nullopt;
      continue;
    }
    // Tested before `deeper`, so a childless element below the deepest parent does not fail the
    // walk.
    if (list->empty()) continue;
    if (deeper) return std::nullopt;
    for (const AXElement& child : *list) work.push_back({child, entry.depth + 1, position});
  }
  return collected;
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
