#pragma once

// NSStatusBar.system: the items this application puts into the menu bar's status area. The toolkit
// (src/kit) is the only user. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

namespace velmora::platform {

// What an item's button shows.
struct StatusButtonLook {
  // A system symbol image ("rectangle.bottomthird.inset.filled"); empty: no image.
  std::string symbolName;
  std::string accessibilityDescription;
  std::string toolTip;
  // The button's disabled look; it stays clickable.
  bool appearsDisabled = false;

  friend bool operator==(const StatusButtonLook&, const StatusButtonLook&) = default;
};

class StatusBar {
 public:
  using ItemID = std::uint64_t;
  // NSStatusItem.squareLength and variableLength.
  static constexpr double kSquareLength = -2;
  static constexpr double kVariableLength = -1;

  virtual ~StatusBar() = default;

  // statusItem(withLength:): a new item at the end of the status area. `buttonPressed` runs on the
  // main thread when the user clicks the item's button.
  virtual ItemID addItem(double length, std::function<void()> buttonPressed) = 0;
  // NSStatusItem.button is nil for this item: it has nothing to show or click.
  virtual bool itemHasButton(ItemID item) = 0;
  virtual void setButtonLook(ItemID item, const StatusButtonLook& look) = 0;
  // removeStatusItem(_:).
  virtual void removeItem(ItemID item) = 0;
};

}  // namespace velmora::platform
