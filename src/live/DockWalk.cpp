#include "live/DockWalk.h"

#include <algorithm>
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
  std::vector<Entry> work{{root, 0, std::nullopt}};
  std::unordered_set<AXElement, platform::AXElementHash> examined;
  std::vector<AXElement> collected;
  // A Dock's tree has a few dozen elements: room for them from the start spares growing step by step.
  constexpr std::size_t kUsualElements = 64;
  work.reserve(kUsualElements);
  examined.reserve(kUsualElements);
  collected.reserve(kUsualElements);

  for (std::size_t index = 0; index < work.size();) {
    if (limitReached(limits, index, examined.size(), work.size())) return std::nullopt;
    if (!(services.dispatch.now() < limits.deadline)) return std::nullopt;
    const std::size_t position = index;
    Entry entry = std::move(work[index++]);
    if (!examined.insert(entry.element).second) {
      if (limits.repeats == DockWalkRepeats::fail) return std::nullopt;
      if (limits.repeats == DockWalkRepeats::skipped) continue;
    }
    // A timeout holds for the one handle it was set on, and every element comes as a new handle.
    if (timeout > 0 && !entry.element.isSameHandle(root))
      accessibility.setMessagingTimeout(entry.element, timeout);

    std::optional<std::string> subrole;
    bool wanted = false;
    if (!limits.subroles.empty()) {
      auto read = accessibility.copyAttributeValue(entry.element, ax::kSubrole);
      if (const std::string* text = read.succeeded() ? read.value.string() : nullptr) subrole = *text;
      wanted = subrole &&
               std::find(limits.subroles.begin(), limits.subroles.end(), *subrole) != limits.subroles.end();
    }
    const DockWalkVisit decision = visit ? visit({entry.element, entry.depth, subrole ? &*subrole : nullptr,
                                                  wanted, position, entry.parent})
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

    const bool deeper = entry.depth > limits.deepestParent;
    if (deeper && limits.belowDeepest == DockWalkBelowDeepest::unread) continue;
    auto children = accessibility.copyAttributeValue(entry.element, ax::kChildren);
    const std::vector<AXElement>* list = children.succeeded() ? children.value.elements() : nullptr;
    if (!list) {
      if (entry.depth == 0 && limits.failedRead == DockWalkFailedRead::failsAtRoot) return std::nullopt;
      continue;
    }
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
