#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/StatusBar.h"

namespace velmora::sim {

// The status area of the simulated menu bar: it keeps the items the program put there, in order, with
// what their buttons show, and lets a test click them.
class SimStatusBar final : public platform::StatusBar {
 public:
  struct Item {
    ItemID id = 0;
    double length = 0;
    bool hasButton = true;
    platform::StatusButtonLook look;
  };

  ItemID addItem(double length, std::function<void()> buttonPressed) override;
  bool itemHasButton(ItemID item) override;
  void setButtonLook(ItemID item, const platform::StatusButtonLook& look) override;
  void removeItem(ItemID item) override;

  // Items added from now on have no button (NSStatusItem.button nil).
  void setItemsHaveButtons(bool haveButtons);
  std::vector<Item> items() const;
  // The user clicks the item's button (on the main thread); false when there is no such button.
  bool clickButton(ItemID item);

 private:
  struct Entry {
    Item item;
    std::function<void()> pressed;
  };

  mutable std::mutex mutex_;
  ItemID nextID_ = 1;
  bool itemsHaveButtons_ = true;
  std::map<ItemID, Entry> entries_;
};

}  // namespace velmora::sim
