#pragma once

// Menu tracking by the window server: a menu is handed over as a description of its items, shown, and
// tracked until the user chooses an item or dismisses it. The toolkit (src/kit) builds the menus and
// is the only user. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"

namespace velmora::platform {

// NSControl.StateValue of a menu item, with the platform's raw values.
enum class MenuItemState : int { off = 0, on = 1, mixed = -1 };

// One item as the user sees it.
struct MenuItemSnapshot {
  std::string title;
  bool isSeparator = false;
  // Whether the user can choose it (after the menu's automatic enabling, when it has that).
  bool enabled = true;
  MenuItemState state = MenuItemState::off;
  bool isAlternate = false;
  std::string keyEquivalent;
  // NSEvent.ModifierFlags bits of the key equivalent.
  std::uint64_t keyEquivalentModifierMask = 0;
  bool hasSubmenu = false;
  // The submenu's items are asked for when it opens (MenuTrackingClient::submenuWillOpen).
  // The image drawn before the title, as PNG data (ports stay free of the toolkit), at `imageSize`
  // points; empty for none.
  std::vector<std::uint8_t> imagePNG;
  Size imageSize;

  friend bool operator==(const MenuItemSnapshot&, const MenuItemSnapshot&) = default;
};

// Where a menu appears.
struct MenuPlacement {
  enum class Kind {
    statusItem,  // below a status item's button
    popUp,    // popUp(positioning:at:in:): `location` is where the positioning item (or the menu's top-left)
              // goes
    context,  // popUpContextMenu(_:with:for:): at the event's location
  };
  Kind kind = Kind::popUp;
  // Global screen coordinates (points, origin at the lower left of the first screen).
  Point location;
  // popUp only: the index of the item put at `location`; nullopt puts none there.
  std::optional<int> positioningItem;

  friend bool operator==(const MenuPlacement&, const MenuPlacement&) = default;
};

// Item paths are zero-based indexes from the top level down, separators counted.
using MenuItemPath = std::vector<int>;

// What the window server tells the owner of the menu it tracks, on the main thread.
class MenuTrackingClient {
 public:
  virtual ~MenuTrackingClient() = default;
  // The submenu of the item at `path` is about to open; answers the items to show in it.
  virtual std::vector<MenuItemSnapshot> submenuWillOpen(const MenuItemPath& path) = 0;
  virtual void submenuDidClose(const MenuItemPath& path) = 0;
  // Tracking ended: the open submenus have closed (innermost first), the menu is off the screen, and
  // `chosen` is the item the user chose, or nullopt when the menu was dismissed.
  virtual void trackingDidEnd(const std::optional<MenuItemPath>& chosen) = 0;
};

class Menus {
 public:
  virtual ~Menus() = default;
  // Shows the menu and starts tracking it; returns at once, and the client hears the rest. A menu
  // that is being tracked is dismissed first. The window server keeps the client until tracking ends.
  virtual void trackMenu(std::vector<MenuItemSnapshot> items, const MenuPlacement& placement,
                         std::shared_ptr<MenuTrackingClient> client) = 0;
  // NSMenu.cancelTracking(): dismisses the menu being tracked, if any.
  virtual void cancelTracking() = 0;
};

}  // namespace velmora::platform
