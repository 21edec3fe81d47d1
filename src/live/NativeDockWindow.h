#pragma once

// Minimized windows as Apple's Dock shows them, one read of them, and their bar entries.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Geometry.h"
#include "base/Url.h"
#include "model/DockEntry.h"

namespace velmora {

struct NativeDockWindow {
  std::string id;  // the identity token of the window's Dock item; its bar entry's id
  std::string title;
  std::optional<Url> documentURL;
  // On screen, top-left origin; absent when it cannot be read or holds a number that is not finite,
  // so that a window always equals itself.
  std::optional<Rect> frame;

  friend bool operator==(const NativeDockWindow&, const NativeDockWindow&) = default;
};

// How a window read ended.
enum class NativeWindowStatus { notRead, current, dockUnavailable, permissionRequired };

// "not-read", "current", "dock-unavailable" or "permission-required".
std::string_view nativeWindowStatusText(NativeWindowStatus status);

struct NativeDockWindowSnapshot {
  std::vector<NativeDockWindow> windows;  // in the order the Dock's items were found
  NativeWindowStatus status = NativeWindowStatus::notRead;

  friend bool operator==(const NativeDockWindowSnapshot&, const NativeDockWindowSnapshot&) = default;
};

// No windows, not read.
const NativeDockWindowSnapshot& emptyWindowSnapshot();

// The bar entry of a window: its token, title and document URL, kind `window`, no bundle identifier.
DockEntry windowEntry(const NativeDockWindow& window);

// Where a window's entries go among the bar's entries: every window entry is taken out of `entries`;
// of `windowEntries`, those of kind `window` whose id occurs exactly once go in, in their order,
// just before the first Trash entry (at the end when there is none). A duplicated id is dropped
// altogether rather than one of its entries chosen by position.
std::vector<DockEntry> placeWindowEntries(const std::vector<DockEntry>& windowEntries,
                                          const std::vector<DockEntry>& entries);

}  // namespace velmora
