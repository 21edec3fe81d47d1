#pragma once

// NSMenu, NSMenuItem and NSMenuDelegate: menus built in code, shown through the window server's menu
// tracking (platform/Menus.h). Main thread only.
//
// Unlike the platform's popUp calls, which return only after the menu has closed, `popUp` and
// `popUpContextMenu` return as soon as the menu is shown: what happens next reaches the menu's
// delegate (menuDidClose) and the chosen item (its action, after the menu has closed).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "graphics/Image.h"
#include "platform/Menus.h"
#include "platform/Services.h"

namespace velmora::kit {

class Menu;

using MenuItemState = platform::MenuItemState;

// NSEvent.ModifierFlags.command, the default modifier mask of a key equivalent.
inline constexpr std::uint64_t kCommandKeyMask = 0x100000;

class MenuItem : public std::enable_shared_from_this<MenuItem> {
 public:
  explicit MenuItem(std::string title = "", std::string keyEquivalent = "");
  virtual ~MenuItem() = default;
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  // NSMenuItem.separator().
  static std::shared_ptr<MenuItem> separatorItem();

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  bool isSeparatorItem() const { return separator_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  MenuItemState state() const { return state_; }
  void setState(MenuItemState state) { state_ = state; }
  bool isAlternate() const { return alternate_; }
  void setAlternate(bool alternate) { alternate_ = alternate; }
  const std::string& keyEquivalent() const { return keyEquivalent_; }
  void setKeyEquivalent(std::string keyEquivalent) { keyEquivalent_ = std::move(keyEquivalent); }
  std::uint64_t keyEquivalentModifierMask() const { return keyEquivalentModifierMask_; }
  void setKeyEquivalentModifierMask(std::uint64_t mask) { keyEquivalentModifierMask_ = mask; }

  // NSMenuItem.image, drawn before the title at its own size; empty for none.
  const graphics::Image& image() const { return image_; }
  void setImage(graphics::Image image) { image_ = std::move(image); }

  const std::shared_ptr<Menu>& submenu() const { return submenu_; }
  void setSubmenu(std::shared_ptr<Menu> submenu);
  // The menu the item is in; null when it is in none.
  Menu* menu() const { return menu_; }

  // The item's target and action, as one closure; an item without one has no action. Choosing the
  // item calls `performAction`.
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  bool hasAction() const { return static_cast<bool>(action_); }
  virtual void performAction();

 private:
  friend class Menu;

  std::string title_;
  bool separator_ = false;
  bool enabled_ = true;
  MenuItemState state_ = MenuItemState::off;
  bool alternate_ = false;
  std::string keyEquivalent_;
  std::uint64_t keyEquivalentModifierMask_ = kCommandKeyMask;
  graphics::Image image_;
  std::shared_ptr<Menu> submenu_;
  Menu* menu_ = nullptr;
  std::function<void()> action_;
};

// NSMenuDelegate.
class MenuDelegate {
 public:
  virtual ~MenuDelegate() = default;
  // Before the menu opens, to bring its items up to date.
  virtual void menuNeedsUpdate(Menu& /*menu*/) {}
  virtual void menuWillOpen(Menu& /*menu*/) {}
  virtual void menuDidClose(Menu& /*menu*/) {}
};

class Menu : public std::enable_shared_from_this<Menu> {
 public:
  explicit Menu(std::string title = "");
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  const std::string& title() const { return title_; }

  // NSMenu.delegate, held weakly.
  void setDelegate(std::weak_ptr<MenuDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<MenuDelegate> delegate() const { return delegate_.lock(); }

  // With automatic enabling (the default) an item can be chosen when it has an action or a submenu,
  // whatever its own enabled flag says; without it the flag decides.
  bool autoenablesItems() const { return autoenablesItems_; }
  void setAutoenablesItems(bool autoenables) { autoenablesItems_ = autoenables; }
  bool canChoose(const MenuItem& item) const;

  const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }
  int numberOfItems() const { return static_cast<int>(items_.size()); }
  // nullptr for an index out of range.
  std::shared_ptr<MenuItem> item(int index) const;
  std::shared_ptr<MenuItem> itemWithTitle(const std::string& title) const;
  // An item belongs to one menu at a time; adding it elsewhere takes it out of its old menu.
  void addItem(std::shared_ptr<MenuItem> item);
  void insertItem(std::shared_ptr<MenuItem> item, int index);
  void removeItem(int index);
  void removeAllItems();

  // The items as the window server shows them (submenus are described when they open).
  std::vector<platform::MenuItemSnapshot> snapshot() const;

  // popUp(positioning:at:in:), with the location already in screen coordinates: `positioningItem`
  // (an index) is put at `location`, or the menu's top-left corner when there is none.
  void popUp(platform::Services& services, std::optional<int> positioningItem, Point screenLocation);
  // popUpContextMenu(_:with:for:), at the event's location in screen coordinates.
  void popUpContextMenu(platform::Services& services, Point screenLocation);
  // What a status item does when its button is pressed.
  void popUpForStatusItem(platform::Services& services, Point screenLocation);

 private:
  friend class MenuItem;
  class Tracking;

  void adopt(const std::shared_ptr<MenuItem>& item);
  void track(platform::Services& services, const platform::MenuPlacement& placement);

  std::string title_;
  std::weak_ptr<MenuDelegate> delegate_;
  bool autoenablesItems_ = true;
  std::vector<std::shared_ptr<MenuItem>> items_;
};

}  // namespace velmora::kit
