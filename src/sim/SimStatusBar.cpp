/*
 * Keeps status items in a map by ID behind one mutex; IDs count up from 1 and are not reused, so
 * the map's order is the order of adding.
 */
#include "sim/SimStatusBar.h"

namespace velmora::sim {

platform::StatusBar::ItemID SimStatusBar::addItem(double length, std::function<void()> buttonPressed) {
  std::lock_guard lock(mutex_);
  ItemID id = nextID_++;
  entries_.emplace(id, Entry{{id, length, itemsHaveButtons_, {}}, std::move(buttonPressed)});
  return id;
}

bool SimStatusBar::itemHasButton(ItemID item) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(item);
  return it != entries_.end() && it->second.item.hasButton;
}

void SimStatusBar::setButtonLook(ItemID item, const platform::StatusButtonLook& look) {
  std::lock_guard lock(mutex_);
  // An unknown item, or one without a button, is passed over silently.
  if (auto it = entries_.find(item); it != entries_.end() && it->second.item.hasButton)
    it->second.item.look = look;
}

void SimStatusBar::removeItem(ItemID item) {
  std::lock_guard lock(mutex_);
  entries_.erase(item);
}

void SimStatusBar::setItemsHaveButtons(bool haveButtons) {
  std::lock_guard lock(mutex_);
  itemsHaveButtons_ = haveButtons;
}

std::vector<SimStatusBar::Item> SimStatusBar::items() const {
  std::lock_guard lock(mutex_);
  std::vector<Item> items;
  for (const auto& [id, entry] : entries_) items.push_back(entry.item);
  return items;
}

bool SimStatusBar::clickButton(ItemID item) {
  // The handler is copied out and run after the lock ends, so it may call back into this class,
  // even to remove its own item, without deadlock or destroying the function being run.
  std::function<void()> pressed;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(item);
    if (it == entries_.end() || !it->second.item.hasButton) return false;
    pressed = it->second.pressed;
  }
  if (pressed) pressed();
  return true;
}

}  // namespace velmora::sim
