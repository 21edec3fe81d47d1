/*
 * Ties an item in the platform's status bar to its button and menu: changes of look go out under
 * the item's id, and presses come back to open the menu. The destructor takes the item out of the
 * bar again.
 */
#include "kit/StatusItem.h"

namespace velmora::kit {

void StatusBarButton::setImage(std::string symbolName, std::string accessibilityDescription) {
  look_.symbolName = std::move(symbolName);
  look_.accessibilityDescription = std::move(accessibilityDescription);
  item_.lookChanged();
}

void StatusBarButton::setToolTip(std::string toolTip) {
  look_.toolTip = std::move(toolTip);
  item_.lookChanged();
}

void StatusBarButton::setAppearsDisabled(bool appearsDisabled) {
  look_.appearsDisabled = appearsDisabled;
  item_.lookChanged();
}

void StatusBarButton::performClick() {
  item_.pressed();
}

StatusItem::StatusItem(PassKey, platform::Services& services, double length)
    : services_(services), length_(length) {}

StatusItem::~StatusItem() {
  services_.statusBar.removeItem(id_);
}

void StatusItem::attach() {
  // weak_from_this() works only once a shared_ptr owns the item, so statusItem() attaches after
  // make_shared. The weak capture keeps the callback from holding the item alive, which would put
  // off its removal.
  id_ = services_.statusBar.addItem(length_, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->pressed();
  });
  if (services_.statusBar.itemHasButton(id_)) button_.emplace(StatusBarButton(*this));
}

void StatusItem::pressed() {
  // The menu hangs below the button; where that is on screen is the window server's business.
  if (menu_) menu_->popUpForStatusItem(services_, Point{});
}

void StatusItem::lookChanged() {
  if (button_) services_.statusBar.setButtonLook(id_, button_->look_);
}

std::shared_ptr<StatusItem> StatusBar::statusItem(double length) {
  auto item = std::make_shared<StatusItem>(StatusItem::PassKey{}, services_, length);
  item->attach();
  return item;
}

}  // namespace velmora::kit
