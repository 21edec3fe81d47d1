#pragma once

// The one read of the Dock's configuration that the rest of the program uses: the "com.apple.dock"
// domain parsed into DockPreferences and, when Accessibility trusts this process, checked against the
// running Dock's own app items. It never fails; a bad read is answered with the last good result.
// Main thread only: what the reads remember (DockReader::DockReadState) belongs to their owner.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/Url.h"
#include "model/DockPreferences.h"
#include "model/DockReader.h"
#include "platform/Accessibility.h"
#include "platform/Services.h"

namespace velmora {

// Bounds of the walk of the Dock's tree for the live check.
inline constexpr double kDockWalkBudget = 0.25;  // seconds
inline constexpr std::size_t kDockWalkElementLimit = 900;
inline constexpr int kDockWalkDeepestParent = 6;  // elements below depth 7 make the walk fail

// Breadth-first walk of `root`'s subtree (live/DockWalk.h): the root, then every reached element
// once, in breadth-first order. Absent when the root's children cannot be read, when the walk would
// pass kDockWalkElementLimit elements, when an element deeper than kDockWalkDeepestParent has
// children, or when `deadline` (Dispatch clock) passes. The overload without a deadline allows
// kDockWalkBudget from now.
std::optional<std::vector<platform::AXElement>> collectDockElements(const platform::AXElement& root,
                                                                    const platform::Services& services);
std::optional<std::vector<platform::AXElement>> collectDockElements(const platform::AXElement& root,
                                                                    const platform::Services& services,
                                                                    double deadline);

namespace DockReader {

// Seconds each message to the Dock may take during the live check.
inline constexpr double kLiveCheckMessagingTimeout = 0.08;

// Synchronizes and copies the domain, parses it and reconciles it with the live Dock. Sets the
// state's lastReadStatus and lastNativeAppURLs, keeps the result of a good read there as the last
// good one, and answers a bad read with that.
DockPreferences readDockPreferences(const platform::Services& services, DockReadState& state);

// What the last parse and live check were made from, so that a read whose inputs are all exactly
// those of the last one reuses its result instead of parsing again: the domain, the disk's event id
// and the application database's registrations (the parse looks at files and bundles), and for the
// live check the Dock's app URLs. Without a notice from the disk or the database nothing is reused.
struct DockReadMemo {
  struct Inputs {
    PlistValue::Dictionary domain;
    std::uint64_t diskEvents = 0;
    std::uint64_t registrations = 0;
  };
  std::optional<Inputs> parsedFrom;
  DockPreferences parsed;
  std::optional<std::vector<Url>> checkedWith;  // only for `parsed`
  DockPreferences checked;
  // False only when the last read handed out the very result the read before it handed out, kept
  // and unchanged, so that a caller holding a copy of that one need not copy it again.
  bool resultChanged = true;
  const DockPreferences* handedOut = nullptr;  // `parsed` or `checked`, as the last read handed it out
};

// As above, reusing and keeping the work in `memo`; the result is exactly what the read would give.
// It lives in `memo` or is the state's last good result, until the next read.
const DockPreferences& readDockPreferences(const platform::Services& services, DockReadState& state,
                                           DockReadMemo& memo);

}  // namespace DockReader

}  // namespace velmora
