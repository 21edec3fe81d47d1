/*
 * Turns shortcut bits into modifier flags, walks index paths through the entry tree and decides
 * which entries may be pressed. The two path functions descend alike, taking one index per level
 * and moving into that entry's children, and reject an index outside its level before using it.
 */
#include "live/NativeDockMenuItem.h"

#include <algorithm>

namespace velmora {

using platform::ModifierFlag;

platform::ModifierFlags menuItemModifierFlags(const NativeDockMenuItem& item) {
  const uint64_t bits = item.keyModifiers;
  platform::ModifierFlags flags = 0;
  // This bit works the other way round: 0 means plain Command, while 9 (shift plus noCommand)
  // gives Shift without Command.
  if (!(bits & MenuModifierBit::noCommand)) flags |= ModifierFlag::command;
  if (bits & MenuModifierBit::shift) flags |= ModifierFlag::shift;
  if (bits & MenuModifierBit::option) flags |= ModifierFlag::option;
  if (bits & MenuModifierBit::control) flags |= ModifierFlag::control;
  return flags;
}

Json menuItemDiagnosticDictionary(const NativeDockMenuItem& item) {
  Json children = Json::array();
  for (const NativeDockMenuItem& child : item.children)
    children.push_back(menuItemDiagnosticDictionary(child));
  return Json{{"title", item.title},
              {"enabled", item.enabled},
              {"mark", item.mark},
              {"separator", item.separator},
              {"children", std::move(children)},
              {"alternate", item.alternate},
              {"keyEquivalent", item.keyEquivalent},
              {"keyModifiers", item.keyModifiers}};
}

// The result points into `items`, so it lasts only until that tree is changed or destroyed.
const NativeDockMenuItem* menuItemAtPath(const MenuPath& path, const std::vector<NativeDockMenuItem>& items) {
  const std::vector<NativeDockMenuItem>* level = &items;
  const NativeDockMenuItem* item = nullptr;
  for (int index : path) {
    if (index < 0 || static_cast<std::size_t>(index) >= level->size()) return nullptr;
    item = &(*level)[static_cast<std::size_t>(index)];
    level = &item->children;
  }
  return item;
}

bool isActionableMenuPath(const MenuPath& path, const std::vector<NativeDockMenuItem>& items) {
  if (path.empty()) return false;
  const std::vector<NativeDockMenuItem>* level = &items;
  for (std::size_t step = 0; step < path.size(); ++step) {
    const int index = path[step];
    if (index < 0 || static_cast<std::size_t>(index) >= level->size()) return false;
    const NativeDockMenuItem& item = (*level)[static_cast<std::size_t>(index)];
    if (!item.enabled || item.separator) return false;
    // The entry itself is counted too, so 1 means unique; a disabled entry with the same title
    // makes it 2 and refuses the path.
    auto namesakes = std::count_if(level->begin(), level->end(), [&](const NativeDockMenuItem& other) {
      return !other.separator && other.title == item.title;
    });
    if (namesakes != 1) return false;
    if (step + 1 == path.size()) return item.children.empty();
    level = &item.children;
  }
  return false;
}

}  // namespace velmora
