#pragma once

#include <array>
#include <functional>
#include <optional>

#include "base/PlistValue.h"
#include "model/DockEntry.h"

namespace velmora {

// How a folder stack lays out its items: the Dock's "showas" number.
enum class DockStackStyle { automatic = 0, fan = 1, grid = 2, list = 3 };

// How a folder stack orders its items: the Dock's "arrangement" number.
enum class DockStackSort { name = 1, added = 2, modified = 3, created = 4, kind = 5 };

inline constexpr std::array<DockStackStyle, 4> allDockStackStyles{
    DockStackStyle::automatic, DockStackStyle::fan, DockStackStyle::grid, DockStackStyle::list};
inline constexpr std::array<DockStackSort, 5> allDockStackSorts{DockStackSort::name, DockStackSort::added,
                                                                DockStackSort::modified,
                                                                DockStackSort::created, DockStackSort::kind};

// Exactly 0 to 3, and 1 to 5; nullopt for any other number.
std::optional<DockStackStyle> dockStackStyleFromRawValue(long long rawValue);
std::optional<DockStackSort> dockStackSortFromRawValue(long long rawValue);
constexpr int rawValue(DockStackStyle style) {
  return static_cast<int>(style);
}
constexpr int rawValue(DockStackSort sort) {
  return static_cast<int>(sort);
}

// A folder pin's stack choices as the Dock keeps them in its tile data.
struct DockStackOptions {
  DockStackStyle style = DockStackStyle::automatic;
  DockStackSort sort = DockStackSort::name;
  // "displayas": the tile shows the folder's own icon instead of a stack.
  bool folderIcon = false;

  friend bool operator==(const DockStackOptions&, const DockStackOptions&) = default;
};

// The options of the entry's tile in a copy of the Dock's preference domain: the first
// "persistent-others" tile whose GUID is the entry's "other-" identifier's. Every missing or malformed
// piece gives the default of what depends on it.
DockStackOptions stackOptionsInPreferences(const DockEntry& entry, const PlistValue::Dictionary& preferences);

// The Dock's whole preference domain, or nullopt when it cannot be read.
using DockPreferencesRead = std::function<std::optional<PlistValue::Dictionary>()>;

// Reads the Dock's preferences afresh (nothing is cached) and returns the entry's options; an entry
// that is no others pin gets the defaults without any read.
DockStackOptions readStackOptions(const DockEntry& entry, const DockPreferencesRead& readPreferences);

}  // namespace velmora
