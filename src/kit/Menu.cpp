/*
 * Keeps the items of a menu and runs it through the platform's menu tracking. Items are shared,
 * while each holds a plain pointer back to its menu, which the code that adds, removes or destroys
 * must keep in step. Showing a menu lets the delegate update it, hands a snapshot of its items to
 * the platform, and leaves a Tracking object to answer the later callbacks. Those callbacks name
 * items by index path, which is looked up again in the live menus each time.
 */
#include "kit/Menu.h"

#include <algorithm>

namespace velmora::kit {

MenuItem::MenuItem(std::string title, std::string keyEquivalent)
    : title_(std::move(title)), keyEquivalent_(std::move(keyEquivalent)) {}

std::shared_ptr<MenuItem> MenuItem::separatorItem() {
  auto item = std::make_shared<MenuItem>();
  item->separator_ = true;
  item->enabled_ = false;
  return item;
}

void MenuItem::setSubmenu(std::shared_ptr<Menu> submenu) {
  submenu_ = std::move(submenu);
}

void MenuItem::performAction() {
  if (action_) action_();
}

Menu::Menu(std::string title) : title_(std::move(title)) {}

Menu::~Menu() {
  // Items can outlive the menu through other owners, so their back pointers are cleared before
  // they dangle.
  for (const auto& item : items_) item->menu_ = nullptr;
}

bool Menu::canChoose(const MenuItem& item) const {
  // Separators are refused before either enabling rule is consulted, so even one that was given an
  // action cannot be chosen.
  if (item.isSeparatorItem()) return false;
  if (autoenablesItems_) return item.hasAction() || item.submenu() != nullptr;
  return item.isEnabled();
}

std::shared_ptr<MenuItem> Menu::item(int index) const {
  if (index < 0 || index >= numberOfItems()) return nullptr;
  return items_[static_cast<std::size_t>(index)];
}

std::shared_ptr<MenuItem> Menu::itemWithTitle(const std::string& title) const {
  auto found =
      std::find_if(items_.begin(), items_.end(), [&](const auto& item) { return item->title() == title; });
  return found == items_.end() ? nullptr : *found;
}

void Menu::adopt(const std::shared_ptr<MenuItem>& item) {
  // Takes the item out of another menu and sets the back pointer, but does not add it to items_;
  // the caller does that.
  if (item->menu_ && item->menu_ != this) {
    auto& old = item->menu_->items_;
    old.erase(std::remove(old.begin(), old.end(), item), old.end());
  }
  item->menu_ = this;
}

void Menu::addItem(std::shared_ptr<MenuItem> item) {
  insertItem(std::move(item), numberOfItems());
}

void Menu::insertItem(std::shared_ptr<MenuItem> item, int index) {
  if (!item) return;
  // An item already here is taken out before the index is clamped, so the index counts positions
  // without it. With A, B, C, inserting A at 3 leaves two items, clamps to 2 and gives B, C, A.
  if (item->menu_ == this) items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
  adopt(item);
  index = std::clamp(index, 0, numberOfItems());
  items_.insert(items_.begin() + index, std::move(item));
}

void Menu::removeItem(int index) {
  if (index < 0 || index >= numberOfItems()) return;
  // Cleared before the erase, which may release the last reference to the item.
  items_[static_cast<std::size_t>(index)]->menu_ = nullptr;
  items_.erase(items_.begin() + index);
}

void Menu::removeAllItems() {
  for (const auto& item : items_) item->menu_ = nullptr;
  items_.clear();
}

std::vector<platform::MenuItemSnapshot> Menu::snapshot() const {
  std::vector<platform::MenuItemSnapshot> snapshot;
  for (const auto& item : items_) {
    platform::MenuItemSnapshot entry;
    entry.title = item->title();
    entry.isSeparator = item->isSeparatorItem();
    // The platform gets the result of canChoose, not the item's own flag, so the display agrees
    // with the check made when an item is chosen.
    entry.enabled = canChoose(*item);
    entry.state = item->state();
    entry.isAlternate = item->isAlternate();
    entry.keyEquivalent = item->keyEquivalent();
    entry.keyEquivalentModifierMask = item->keyEquivalentModifierMask();
    entry.hasSubmenu = item->submenu() != nullptr;
    if (!item->image().isEmpty()) {
      // If encoding fails, the bytes stay empty while the size is still passed on.
      entry.imagePNG = item->image().encodePNG().value_or(std::vector<std::uint8_t>{});
      entry.imageSize = item->image().size();
    }
    snapshot.push_back(std::move(entry));
  }
  return snapshot;
}

// The toolkit's side of one tracking session: it keeps the menu alive, tells the delegates of the
// menu and of its submenus what happens, and performs the chosen item after the menu has closed.
class Menu::Tracking final : public platform::MenuTrackingClient {
 public:
  Tracking(std::shared_ptr<Menu> root, platform::Dispatch& dispatch, platform::RunLoopMode previousMode)
      : root_(std::move(root)), dispatch_(dispatch), previousMode_(previousMode) {}

  std::vector<platform::MenuItemSnapshot> submenuWillOpen(const platform::MenuItemPath& path) override {
    auto submenu = itemAt(path).second;
    if (!submenu) return {};
    if (auto delegate = submenu->delegate()) {
      // Both calls come before the snapshot, so items the delegate adds or changes here appear in
      // the submenu that opens.
      delegate->menuNeedsUpdate(*submenu);
      delegate->menuWillOpen(*submenu);
    }
    return submenu->snapshot();
  }

  void submenuDidClose(const platform::MenuItemPath& path) override {
    auto submenu = itemAt(path).second;
    if (!submenu) return;
    if (auto delegate = submenu->delegate()) delegate->menuDidClose(*submenu);
  }

  void trackingDidEnd(const std::optional<platform::MenuItemPath>& chosen) override {
    if (auto delegate = root_->delegate()) delegate->menuDidClose(*root_);
    // The earlier run-loop mode is back before the action runs, so an action that opens another
    // menu or starts work does not inherit the tracking mode.
    dispatch_.setCurrentRunLoopMode(previousMode_);
    if (!chosen) return;
    // The path is resolved after menuDidClose, so it applies to the items as the delegate left
    // them. Whether the item can be chosen is checked again, and an item with a submenu performs
    // nothing.
    auto [item, submenu] = itemAt(*chosen);
    if (item && !submenu && item->menu() && item->menu()->canChoose(*item)) item->performAction();
  }

 private:
  // The item at the path and its submenu, through the menus as they are now.
  std::pair<std::shared_ptr<MenuItem>, std::shared_ptr<Menu>> itemAt(
      const platform::MenuItemPath& path) const {
    // The path {2, 0} means item 2 of the root, then item 0 of its submenu. An empty path gives no
    // item and the root menu; a bad index or a missing submenu on the way gives two nulls.
    std::shared_ptr<Menu> level = root_;
    std::shared_ptr<MenuItem> item;
    for (int index : path) {
      if (!level) return {nullptr, nullptr};
      item = level->item(index);
      if (!item) return {nullptr, nullptr};
      level = item->submenu();
    }
    return {item, level};
  }

  std::shared_ptr<Menu> root_;
  platform::Dispatch& dispatch_;
  platform::RunLoopMode previousMode_;
};

void Menu::track(platform::Services& services, const platform::MenuPlacement& placement) {
  // One menu at a time: the one still open closes first and puts its run-loop mode back.
  services.menus.cancelTracking();
  // The menu must already be owned by a shared_ptr, otherwise this throws. The reference passes to
  // Tracking, so the caller may drop its own while the menu is open.
  auto self = shared_from_this();
  if (auto delegate = this->delegate()) {
    delegate->menuNeedsUpdate(*this);
    delegate->menuWillOpen(*this);
  }
  auto previousMode = services.dispatch.currentRunLoopMode();
  services.dispatch.setCurrentRunLoopMode(platform::RunLoopMode::eventTracking);
  services.menus.trackMenu(snapshot(), placement,
                           std::make_shared<Tracking>(self, services.dispatch, previousMode));
}

void Menu::popUp(platform::Services& services, std::optional<int> positioningItem, Point screenLocation) {
  track(services, {platform::MenuPlacement::Kind::popUp, screenLocation, positioningItem});
}

void Menu::popUpContextMenu(platform::Services& services, Point screenLocation) {
  track(services, {platform::MenuPlacement::Kind::context, screenLocation, std::nullopt});
}

void Menu::popUpForStatusItem(platform::Services& services, Point screenLocation) {
  track(services, {platform::MenuPlacement::Kind::statusItem, screenLocation, std::nullopt});
}

}  // namespace velmora::kit
