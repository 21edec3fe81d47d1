#pragma once

// The Dock's own context menu as values: one entry, one read of a menu, index paths into it, and the
// rules on them the shell and the menu performer share: which entry may be pressed at all, how the
// Dock's shortcut modifier bits become menu-item modifier flags, and the diagnostics of an entry.
// Pure; any thread.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Json.h"
#include "platform/WindowServer.h"

namespace velmora {

// The shortcut modifier bits as Accessibility reports them in AXMenuItemCmdModifiers.
namespace MenuModifierBit {
inline constexpr uint64_t shift = 1;
inline constexpr uint64_t option = 2;
inline constexpr uint64_t control = 4;
inline constexpr uint64_t noCommand = 8;
}  // namespace MenuModifierBit

struct NativeDockMenuItem {
  std::string title;  // "" when it has none
  bool enabled = false;
  std::string mark;  // the check-mark character; "" when none
  bool separator = false;
  std::vector<NativeDockMenuItem> children;  // its submenu, in menu order
  bool alternate = false;                    // the Option-key alternate of an entry of its level
  std::string keyEquivalent;
  uint64_t keyModifiers = 0;  // MenuModifierBit values

  friend bool operator==(const NativeDockMenuItem&, const NativeDockMenuItem&) = default;
};

// One diagnostics row: the root row of a read, or the row of one entry.
using NativeDockMenuMetadataRow = std::map<std::string, std::string>;

// One read of a Dock menu. Equal when the items are; the metadata only describes the read.
struct NativeDockMenuSnapshot {
  std::vector<NativeDockMenuItem> items;
  std::vector<NativeDockMenuMetadataRow> metadata;

  friend bool operator==(const NativeDockMenuSnapshot& a, const NativeDockMenuSnapshot& b) {
    return a.items == b.items;
  }
};

// One index per level, starting at the top level: {3, 0} is the first child of the fourth entry.
using MenuPath = std::vector<int>;

// The title of the root row of a read.
inline constexpr const char* kNativeRootMenuTitle = "__native_root_menu__";

// Command unless the no-Command bit is set, plus Shift, Option and Control for their bits.
platform::ModifierFlags menuItemModifierFlags(const NativeDockMenuItem& item);

// The diagnostics file's object of one entry: its eight fields, children the same way, the modifier
// bits raw.
Json menuItemDiagnosticDictionary(const NativeDockMenuItem& item);

// The item at `path`; nothing for an empty path or an index outside its level.
const NativeDockMenuItem* menuItemAtPath(const MenuPath& path, const std::vector<NativeDockMenuItem>& items);

// Whether the entry at `path` may be pressed in the Dock: every step inside its level, enabled, no
// separator and the only entry of its level (separators aside, disabled ones counted) with its title;
// the last one without a submenu. Titles must be unique because the press finds the entry again by
// index and checks it by title.
bool isActionableMenuPath(const MenuPath& path, const std::vector<NativeDockMenuItem>& items);

}  // namespace velmora
