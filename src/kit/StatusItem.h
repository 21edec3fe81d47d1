#pragma once

// NSStatusBar, NSStatusItem and its button: this application's item in the menu bar's status area.
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "kit/Menu.h"
#include "platform/Services.h"

namespace velmora::kit {

class StatusItem;

// NSStatusBarButton, as far as the program sets it up.
class StatusBarButton {
 public:
  // image = NSImage(systemSymbolName:accessibilityDescription:).
  void setImage(std::string symbolName, std::string accessibilityDescription);
  const std::string& symbolName() const { return look_.symbolName; }
  const std::string& accessibilityDescription() const { return look_.accessibilityDescription; }
  void setToolTip(std::string toolTip);
  const std::string& toolTip() const { return look_.toolTip; }
  // The disabled look only: the button stays clickable.
  void setAppearsDisabled(bool appearsDisabled);
  bool appearsDisabled() const { return look_.appearsDisabled; }
  // performClick(_:): as if the user clicked it, which opens the item's menu.
  void performClick();

 private:
  friend class StatusItem;
  explicit StatusBarButton(StatusItem& item) : item_(item) {}

  StatusItem& item_;
  platform::StatusButtonLook look_;
};

class StatusItem : public std::enable_shared_from_this<StatusItem> {
  struct PassKey {};

 public:
  StatusItem(PassKey, platform::Services& services, double length);
  // The item leaves the status bar with its last reference, as on the platform.
  ~StatusItem();
  StatusItem(const StatusItem&) = delete;
  StatusItem& operator=(const StatusItem&) = delete;

  double length() const { return length_; }
  // Null when the status bar gave the item no button.
  StatusBarButton* button() { return button_ ? &*button_ : nullptr; }
  // The menu that a click on the button opens.
  void setMenu(std::shared_ptr<Menu> menu) { menu_ = std::move(menu); }
  const std::shared_ptr<Menu>& menu() const { return menu_; }

 private:
  friend class StatusBar;
  friend class StatusBarButton;

  void attach();
  void pressed();
  void lookChanged();

  platform::Services& services_;
  const double length_;
  platform::StatusBar::ItemID id_ = 0;
  std::optional<StatusBarButton> button_;
  std::shared_ptr<Menu> menu_;
};

// NSStatusBar.system.
class StatusBar {
 public:
  static constexpr double kSquareLength = platform::StatusBar::kSquareLength;
  static constexpr double kVariableLength = platform::StatusBar::kVariableLength;

  explicit StatusBar(platform::Services& services) : services_(services) {}

  // statusItem(withLength:): a new item at the end of the status area.
  std::shared_ptr<StatusItem> statusItem(double length);

 private:
  platform::Services& services_;
};

}  // namespace velmora::kit
