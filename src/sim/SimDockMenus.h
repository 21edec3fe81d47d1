#pragma once

// The simulated Dock's context menus: what AXShowMenu on an item opens, how the menu's elements answer,
// and the faults a test can inject into the opening, the menu's place in the tree and its closing.
// SimDock owns the state (sim/SimDockMenus.cpp); these are the values a test hands it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "platform/Accessibility.h"

namespace velmora::sim {

// One entry of a Dock menu: an "AXMenuItem" element.
struct SimDockMenuEntry {
  std::string title;  // "" with `enabled` false: a separator
  bool enabled = true;
  std::string mark;                              // "AXMenuItemMarkChar"; "" answers no value
  std::string commandCharacter;                  // "AXMenuItemCmdChar"; "" answers no value
  std::optional<uint64_t> commandModifiers = 0;  // "AXMenuItemCmdModifiers"; nullopt: unsupported
  // "AXMenuItemPrimaryUIElement": the entry itself, or for an Option-key alternate its primary sibling
  // at this index of the same level. Not reported at all when `reportsPrimary` is false.
  std::optional<std::size_t> alternateOf;
  bool reportsPrimary = true;
  // Reports as its primary the menu that holds its level, which is no entry of that level.
  bool primaryOutsideLevel = false;
  std::optional<Size> size;  // "AXSize" when set
  // What pressing the leaf does besides being recorded: the Dock's own removal of the item.
  bool removesFromDock = false;
  // What AXPress answers; anything but success runs nothing and leaves the menu open.
  platform::AXError pressAnswer = platform::AXError::success;

  // A submenu: one "AXMenu" child, empty until AXShowMenu or AXPress on the entry fills it with these,
  // `fillDelay` seconds later, or never.
  bool hasSubmenu = false;
  std::vector<SimDockMenuEntry> submenu;
  double fillDelay = 0;
  bool submenuNeverFills = false;
  bool showMenuUnsupported = false;  // the entry offers AXPress only

  static SimDockMenuEntry separator() { return {.enabled = false, .commandModifiers = std::nullopt}; }
  static SimDockMenuEntry withSubmenu(std::string title, std::vector<SimDockMenuEntry> entries) {
    return {.title = std::move(title), .hasSubmenu = true, .submenu = std::move(entries)};
  }
};

// The menu of one item and how it behaves.
struct SimDockMenu {
  std::vector<SimDockMenuEntry> entries;

  // Opening: what AXShowMenu answers, whether the menu opens (also after an error), and when.
  platform::AXError showMenuAnswer = platform::AXError::success;
  bool opens = true;
  double openDelay = 0;

  bool reportsVisibleChildren = true;  // "AXVisibleChildren": the entries that are no alternates
  // "Is AXPosition settable" on the menu: true, false or an error.
  platform::AXResult<bool> positionSettable{platform::AXError::success, false};
  platform::AXError cancelAnswer = platform::AXError::success;  // anything else keeps it open

  // Ownership faults.
  enum class Parent { item, application, list };
  Parent attachedTo = Parent::item;
  bool secondMenuOnItem = false;
  bool foreignItemInside = false;  // an "AXDockItem" of another app as an entry of the menu
  // Seconds after it appeared, the menu is rebuilt with new elements (its old ones answer -25202).
  std::optional<double> replacedAfter;
};

// What the Dock does with its own "Remove from Dock": drops the tile from its tree and from its
// preference file, each after its delay or never; restarts nothing.
struct SimDockRemoval {
  std::optional<double> treeDelay = 0.2;
  std::optional<double> fileDelay = 0.3;
  bool keepsInRecents = false;  // the app stays listed under "recent-apps"
};

// One menu command the Dock carried out.
struct SimDockMenuCommand {
  std::string itemTitle;
  std::string entryTitle;

  friend bool operator==(const SimDockMenuCommand&, const SimDockMenuCommand&) = default;
};

}  // namespace velmora::sim
