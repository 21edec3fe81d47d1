#pragma once

// The one breadth-first walk of the running Dock's Accessibility tree. Every reader walks through it
// with bounds of its own (DockWalkLimits) and, where its rule needs one, a visitor that decides what
// becomes of each element. Elements are told apart by equality, never by hash alone, and every
// element is given the root handle's messaging timeout before it is asked.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Services.h"

namespace velmora {

// What the entry limit counts.
enum class DockWalkCount {
  entries,   // every entry taken from the walk's queue, the root and repeated elements included
  elements,  // the distinct elements examined, the root included
  queued,    // every element put on the walk's queue so far, the root included
};

// Children of an element deeper than the deepest parent:
enum class DockWalkBelowDeepest {
  unread,         // are not read; the element is a leaf
  failWhenFound,  // are read, and when there are any the walk fails
};

// A read of children that fails, gives no value or gives no list of elements:
enum class DockWalkFailedRead {
  leaf,         // the element is a leaf, the root too
  failsAtRoot,  // fails the walk when it is the root's; any other element is a leaf
};

// An element equal to one examined before:
enum class DockWalkRepeats {
  skipped,        // is skipped
  examinedAgain,  // is examined like a new one
  fail,           // fails the walk
};

struct DockWalkLimits {
  // The walk fails rather than take an entry while this many have been counted.
  std::size_t entryLimit = 0;
  DockWalkCount counting = DockWalkCount::entries;
  // The deepest element whose children are walked; the root is at depth 0.
  int deepestParent = 0;
  DockWalkBelowDeepest belowDeepest = DockWalkBelowDeepest::unread;
  // Dispatch clock. The walk fails when an entry is due and the deadline has been reached.
  double deadline = 0;
  // When any are given, every element's "AXSubrole" is read; those with one of these subroles are
  // collected and not walked into, the others are walked into. None: every element is collected and
  // walked into, and no subrole is read.
  std::vector<std::string_view> subroles;
  DockWalkFailedRead failedRead = DockWalkFailedRead::leaf;
  DockWalkRepeats repeats = DockWalkRepeats::skipped;
};

// One examined element, as a visitor sees it.
struct DockWalkElement {
  const platform::AXElement& element;
  int depth;
  // Its "AXSubrole" when the walk reads subroles and the read gave a string; otherwise null.
  const std::string* subrole;
  // The subrole is one of the wanted ones.
  bool wanted;
  // Its place on the walk's queue (the root is 0) and that of the element whose children it came
  // from; none for the root. With repeated elements failing the walk, these number the elements met.
  std::size_t index;
  std::optional<std::size_t> parentIndex;
};

// What becomes of an examined element.
enum class DockWalkVisit {
  collect,            // into the result; its children are not walked
  collectAndDescend,  // into the result, and its children are walked
  descend,            // its children are walked; it is not in the result
  skip,               // neither
  finish,             // into the result, and the walk ends here and succeeds
  fail,               // the walk fails
};
using DockWalkVisitor = std::function<DockWalkVisit(const DockWalkElement&)>;

// Walks `root`'s tree breadth-first on the caller's thread within `limits` and gives the collected
// elements in the order they were examined; nothing when the walk fails. Without a visitor the
// subroles of `limits` decide as described there.
std::optional<std::vector<platform::AXElement>> walkDockTree(const platform::AXElement& root,
                                                             const DockWalkLimits& limits,
                                                             const platform::Services& services,
                                                             const DockWalkVisitor& visit = {});

// The input in order without the elements equal to an earlier one.
std::vector<platform::AXElement> uniqueElements(const std::vector<platform::AXElement>& elements);

}  // namespace velmora
