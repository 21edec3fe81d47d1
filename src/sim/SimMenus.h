#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Menus.h"

namespace velmora::sim {

// Menu tracking on the simulated Mac. A menu handed over stays open until the test acts as the user:
// it opens submenus, chooses an item or dismisses the menu, and the owner hears of it as it would on a
// Mac. Every menu shown is logged. Main thread only (the test's thread on the virtual clock).
class SimMenus final : public platform::Menus {
 public:
  struct Shown {
    std::vector<platform::MenuItemSnapshot> items;
    platform::MenuPlacement placement;
  };

  void trackMenu(std::vector<platform::MenuItemSnapshot> items, const platform::MenuPlacement& placement,
                 std::shared_ptr<platform::MenuTrackingClient> client) override;
  void cancelTracking() override { dismiss(); }

  bool isTracking() const;
  // The items of the tracked menu's level at `submenuPath`: the top level for an empty path, otherwise
  // the open submenu of the item at that path; nullopt when that level is not open.
  std::optional<std::vector<platform::MenuItemSnapshot>> items(
      const platform::MenuItemPath& submenuPath = {}) const;
  std::optional<platform::MenuPlacement> placement() const;

  // The user moves into the submenu of the item at `path`, opening the submenus on the way and closing
  // the others. False when some item on the way has no submenu or is disabled.
  bool openSubmenu(const platform::MenuItemPath& path);
  // The user chooses the item at `path` (opening the submenus on the way): false, and the menu stays
  // open, unless it is an enabled item without a submenu that is no separator.
  bool choose(const platform::MenuItemPath& path);
  // The same by titles, level by level: {"Display", "Studio Display"}. The first item with the title.
  bool chooseTitled(const std::vector<std::string>& titles);
  // The path of the item with these titles, level by level, opening submenus on the way.
  std::optional<platform::MenuItemPath> pathOfTitles(const std::vector<std::string>& titles);
  // Escape, or a click elsewhere: the menu closes without a choice.
  void dismiss();

  std::vector<Shown> shownMenus() const;

 private:
  struct Tracking {
    std::vector<platform::MenuItemSnapshot> items;
    platform::MenuPlacement placement;
    std::shared_ptr<platform::MenuTrackingClient> client;
    std::vector<std::pair<platform::MenuItemPath, std::vector<platform::MenuItemSnapshot>>> openSubmenus;
  };

  static const platform::MenuItemSnapshot* itemAt(const Tracking& tracking,
                                                  const platform::MenuItemPath& path);
  void closeSubmenusOutside(const platform::MenuItemPath& path);
  void endTracking(const std::optional<platform::MenuItemPath>& chosen);

  std::optional<Tracking> tracking_;
  std::vector<Shown> shown_;
};

}  // namespace velmora::sim
