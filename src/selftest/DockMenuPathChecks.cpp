/*
 * Checks which index paths isActionableMenuPath accepts in a menu snapshot, and which flags
 * menuItemModifierFlags derives from an item's key modifiers. Each number in a path is a
 * zero-based position one level further down, so {3, 0} is the first child of the fourth item.
 * Most path cases share one four-item menu, and the rest build a small menu of their own.
 */
#include "live/NativeDockMenuItem.h"
#include "selftest/SelfTestGroups.h"

namespace velmora::selftest {

namespace {

NativeDockMenuItem menuItem(std::string title, bool enabled, bool separator,
                            std::vector<NativeDockMenuItem> children = {}) {
  return NativeDockMenuItem{std::move(title), enabled, "", separator, std::move(children)};
}

}  // namespace

void runDockMenuPathChecks(SelfTestReport& report) {
  const NativeDockMenuItem open = menuItem("Open Window", true, false);
  const NativeDockMenuItem unavailable = menuItem("Unavailable", false, false);
  const NativeDockMenuItem separator = menuItem("", false, true);
  const NativeDockMenuItem more = menuItem("More", true, false, {open});
  const NativeDockMenuSnapshot menu{{open, unavailable, separator, more}, {}};

  auto actionable = [](const MenuPath& path, const NativeDockMenuSnapshot& snapshot) {
    return isActionableMenuPath(path, snapshot.items);
  };
  auto pathCheck = [&](std::string_view sentence, const MenuPath& path, bool expected,
                       const NativeDockMenuSnapshot& snapshot) {
    report.checkSucceeds(sentence, [&] { return actionable(path, snapshot) == expected; });
  };

  pathCheck("a unique enabled native command can be selected", {0}, true, menu);
  pathCheck("disabled native commands are not selectable", {1}, false, menu);
  pathCheck("native separators cannot execute an action", {2}, false, menu);
  pathCheck("a submenu header is not treated as a leaf command", {3}, false, menu);
  report.checkSucceeds("a unique nested native command retains its path", [&] {
    // Being accepted does not show which item a path reaches, so the item is also looked up and
    // compared with the original.
    if (!actionable({3, 0}, menu)) return false;
    const NativeDockMenuItem* item = menuItemAtPath({3, 0}, menu.items);
    return item && *item == open;
  });
  report.checkSucceeds("invalid native menu paths cannot choose a nearby command", [&] {
    // Covers a position before the first item, one past the last of four, and one past the only
    // child of the submenu.
    return !actionable({-1}, menu) && !actionable({4}, menu) && !actionable({3, 1}, menu);
  });
  // The two items are equal, so position 0 alone cannot tell which is meant and even a valid index
  // is refused.
  pathCheck("same-name native window items cannot be selected by ordinal alone", {0}, false,
            NativeDockMenuSnapshot{{open, open}, {}});
  NativeDockMenuItem disabledMore = more;
  // Only the copied parent is disabled. Its child is still enabled, so the refusal has to come
  // from checking the parents along the path.
  disabledMore.enabled = false;
  pathCheck("disabled native parent menus cannot authorize a child action", {0, 0}, false,
            NativeDockMenuSnapshot{{disabledMore}, {}});

  auto flagsCheck = [&](std::string_view sentence, uint64_t keyModifiers, platform::ModifierFlags expected) {
    report.checkSucceeds(sentence, [&] {
      NativeDockMenuItem item = open;
      item.keyModifiers = keyModifiers;
      return menuItemModifierFlags(item) == expected;
    });
  };
  flagsCheck("native zero modifier flags include Command by default", 0, 0x100000);
  // 10 is 8 + 2: the 8 keeps Command out and the 2 yields Option, 0x80000.
  flagsCheck("native Option alternate does not acquire an extra Command modifier", 10, 0x80000);
  // 7 is 1 + 2 + 4 without the 8, so Command is added as the fourth key: 0x1E0000 is 0xE0000 plus
  // 0x100000.
  flagsCheck("combined native shortcut modifiers preserve all four keys", 7, 0x1E0000);
  flagsCheck("native no-Command modifier flag permits an unmodified shortcut", 8, 0);
}

}  // namespace velmora::selftest
