#pragma once

#include <optional>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Services.h"

namespace velmora {

// Bounds of the walk of the Dock's tree.
inline constexpr double kDockWalkBudget = 0.25;  // seconds
inline constexpr std::size_t kDockWalkElementLimit = 900;
inline constexpr int kDockWalkDeepestParent = 6;  // elements below depth 7 make the walk fail

// Breadth-first walk of `root`'s subtree: the root, then every reached element once, in breadth-first
// order. Absent when the root's children cannot be read, when the walk would pass 900 elements, when
// an element at depth 7 has children, or when `deadline` (Dispatch clock) passes. Elements are told
// apart by equality, so two elements that share a hash are both kept. Every element is given the
// root handle's messaging timeout before it is asked, so that one hung element cannot hold the
// caller for the system-wide default. The overload without a deadline allows 0.25 s from now.
std::optional<std::vector<platform::AXElement>> collectDockElements(const platform::AXElement& root,
                                                                    const platform::Services& services);
std::optional<std::vector<platform::AXElement>> collectDockElements(const platform::AXElement& root,
                                                                    const platform::Services& services,
                                                                    double deadline);

// The input in order without the elements equal to an earlier one.
std::vector<platform::AXElement> uniqueElements(const std::vector<platform::AXElement>& elements);

}  // namespace velmora
