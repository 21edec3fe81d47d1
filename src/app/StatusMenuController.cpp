#include "app/StatusMenuController.h"

#include "app/CommandItem.h"
#include "app/EntryActivation.h"
#include "app/LaunchRules.h"
#include "app/PermissionSetupController.h"
#include "app/ProductInfo.h"
#include "app/RefreshRules.h"
#include "model/DockPreferenceEditing.h"
#include "ui/VelmoraSurface.h"
#include "windows/AppWindowMemory.h"

namespace velmora {

namespace {

constexpr const char* kStatusSymbol = "rectangle.bottomthird.inset.filled";
constexpr const char* kStatusToolTip = "Velmora — synchronized with your Dock";

constexpr const char* kKeepWindowsAboveMessage = "Keep app windows above the velmora";
constexpr const char* kKeepWindowsAboveInformation =
    "Optional window spacing uses app control for selected apps to read and adjust ordinary window "
    "positions and sizes, leaving room for the velmora. It does not reserve a native desktop area. It "
    "restores its own adjustments when you hide or quit the velmora, unless you moved a window yourself. "
    "Full-screen and non-resizable windows are excluded; some apps may refuse resizing.\n\n"
    "Accessibility is broad access to other apps' interfaces. Velmora uses it locally for window "
    "placement, live Dock reading, and native Dock commands you choose. It does not send this "
    "information to a server. You control access in System Settings.";
constexpr const char* kClearMemoryMessage = "Clear remembered window positions?";
constexpr const char* kClearMemoryInformation =
    "This removes saved window titles, document URLs, display identifiers and positions from this app's "
    "local preferences, and turns off window-position memory. Your documents and current window "
    "positions are kept. You can turn memory on again to start fresh.";

std::string launchAtLoginFailure(const Error& error) {
  return "macOS could not update Launch at Login: " + error.description +
         "\n\nYou can add Velmora manually under System Settings \u2192 General \u2192 Login Items.";
}

}  // namespace

bool saveDockSize(platform::Services& services, std::int64_t size) {
  return DockPreferenceEditing::writeDockPreference("tilesize", PlistValue(size), services.preferences,
                                                    services.notifications);
}

std::shared_ptr<StatusMenuController> StatusMenuController::make(platform::Services& services, Hooks hooks) {
  return std::make_shared<StatusMenuController>(PassKey{}, services, std::move(hooks));
}

StatusMenuController::StatusMenuController(PassKey, platform::Services& services, Hooks hooks)
    : services_(services), settings_(services.userDefaults), hooks_(std::move(hooks)) {}

void StatusMenuController::install() {
  status_ = kit::StatusBar(services_).statusItem(kit::StatusBar::kSquareLength);
  if (kit::StatusBarButton* button = status_->button()) {
    button->setImage(kStatusSymbol, "Velmora");
    button->setToolTip(kStatusToolTip);
  }
  auto menu = std::make_shared<kit::Menu>();
  menu->setDelegate(weak_from_this());
  status_->setMenu(std::move(menu));
}

void StatusMenuController::updateButton(bool hasTargetScreens) {
  if (!status_) return;
  kit::StatusBarButton* button = status_->button();
  if (!button) return;
  const StatusButtonState state = statusButtonState(settings_.boolForKey(SettingKey::manuallyHidden),
                                                    hasTargetScreens, hooks_.bars().size());
  button->setAppearsDisabled(state.appearsDisabled);
  button->setToolTip(state.toolTip);
}

void StatusMenuController::disableButton() {
  if (!status_) return;
  if (kit::StatusBarButton* button = status_->button()) button->setAppearsDisabled(true);
}

void StatusMenuController::openMenuLater() {
  services_.dispatch.mainQueue().async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self || !self->status_) return;
    if (kit::StatusBarButton* button = self->status_->button()) button->performClick();
  });
}

void StatusMenuController::menuNeedsUpdate(kit::Menu& menu) {
  if (status_ && status_->menu().get() == &menu) rebuildMenu();
}

void StatusMenuController::menuWillOpen(kit::Menu& menu) {
  if (auto counter = hooks_.openMenus.lock()) counter->menuWillOpen(menu);
}

void StatusMenuController::menuDidClose(kit::Menu& menu) {
  if (auto counter = hooks_.openMenus.lock()) counter->menuDidClose(menu);
}

StatusMenuState StatusMenuController::menuState() {
  StatusMenuState state;
  state.barCount = hooks_.bars().size();
  state.manuallyHidden = settings_.boolForKey(SettingKey::manuallyHidden);
  state.autoHideVelmora = settings_.boolForKey(SettingKey::autoHideVelmora);
  state.iconSize = hooks_.iconSize();
  for (const auto& screen : services_.screens.screens())
    state.screens.push_back({screen.localizedName, screenDisplayIdentifier(screen, services_.screens)});
  state.targetDisplay = settings_.stringForKey(SettingKey::targetDisplay);
  state.edgeOverride = settings_.stringForKey(SettingKey::edgeOverride);
  state.reserveSpace = settings_.boolForKey(SettingKey::reserveSpace);
  state.accessibilityTrusted = services_.accessibility.isProcessTrusted();
  state.rememberAppWindows = settings_.boolForKey(SettingKey::rememberAppWindows);
  state.windowMemoryEnabled = hooks_.windowMemory().enabled();
  state.nativeArtwork = settings_.boolForKey(SettingKey::nativeArtwork);
  state.nativeArtworkStatus = hooks_.nativeArtworkStatus();
  PermissionSetupController& setup = hooks_.permissionSetup();
  state.setupPreviouslyCompleted = setup.isSetupPreviouslyCompleted();
  state.setupVerified = setup.isSetupVerified();
  state.loginItem = services_.serviceManagement.mainAppStatus();
  return state;
}

void StatusMenuController::rebuildMenu() {
  if (!status_ || !status_->menu()) return;
  kit::Menu& menu = *status_->menu();
  menu.removeAllItems();
  for (const StatusMenuItem& item : statusMenuItems(menuState())) menu.addItem(makeMenuItem(item));
}

std::shared_ptr<kit::MenuItem> StatusMenuController::makeMenuItem(const StatusMenuItem& item) {
  if (item.isSeparator) return kit::MenuItem::separatorItem();
  std::shared_ptr<kit::MenuItem> menuItem;
  if (item.command == StatusMenuCommand::none) {
    menuItem = std::make_shared<kit::MenuItem>(item.title, item.keyEquivalent);
  } else {
    menuItem = std::make_shared<CommandItem>(item.title, item.keyEquivalent, menuAction(item));
  }
  menuItem->setEnabled(item.enabled);
  menuItem->setState(item.state);
  if (!item.children.empty()) {
    // Submenus have no delegate: they do not count as open menus of their own.
    auto submenu = std::make_shared<kit::Menu>(item.title);
    for (const StatusMenuItem& child : item.children) submenu->addItem(makeMenuItem(child));
    menuItem->setSubmenu(std::move(submenu));
  }
  return menuItem;
}

std::function<void()> StatusMenuController::menuAction(const StatusMenuItem& item) {
  using C = StatusMenuCommand;
  std::weak_ptr<StatusMenuController> weak = weak_from_this();
  platform::Services& services = services_;
  using Command = std::function<void(StatusMenuController&)>;
  const auto withController = [weak](Command command) -> std::function<void()> {
    return [weak, command = std::move(command)] {
      if (auto self = weak.lock()) command(*self);
    };
  };
  // Run on the next turn of the main queue, once the menu has closed.
  const auto deferred = [weak, &services](Command command) -> std::function<void()> {
    return [weak, &services, command = std::move(command)] {
      if (weak.expired()) return;
      services.dispatch.mainQueue().async([weak, command] {
        if (auto later = weak.lock()) command(*later);
      });
    };
  };
  switch (item.command) {
    case C::none:
      return {};
    case C::toggleManuallyHidden:
      return withController(&StatusMenuController::toggleManuallyHidden);
    case C::toggleAutoHide:
      return withController(&StatusMenuController::toggleAutoHide);
    case C::focusDockWithKeyboard:
      return deferred(&StatusMenuController::focusDockWithKeyboard);
    case C::selectDockSize:
      // The size is written even when the controller has gone meanwhile.
      return [weak, &services, size = item.size.value_or(0)] {
        const bool saved = saveDockSize(services, size);
        if (auto self = weak.lock(); self && saved) self->hooks_.refreshBars(true);
      };
    case C::syncNow:
      return deferred([](StatusMenuController& self) { self.hooks_.refreshBars(true); });
    case C::selectDisplay:
    case C::selectPosition:
      return [weak,
              key = item.command == C::selectDisplay ? SettingKey::targetDisplay : SettingKey::edgeOverride,
              value = item.value.value_or("")] {
        if (auto self = weak.lock()) self->setDisplaySetting(key, value);
      };
    case C::toggleKeepWindowsAbove:
      return withController(&StatusMenuController::toggleKeepWindowsAbove);
    case C::toggleRememberWindows:
      return withController(&StatusMenuController::toggleRememberWindows);
    case C::confirmClearWindowMemory:
      return withController(&StatusMenuController::confirmClearWindowMemory);
    case C::toggleNativeArtwork:
      return withController(&StatusMenuController::toggleNativeArtwork);
    case C::presentSetup:
      return withController(
          [](StatusMenuController& self) { self.hooks_.permissionSetup().presentSetupWindow(); });
    case C::toggleLaunchAtLogin:
      return withController(&StatusMenuController::toggleLaunchAtLogin);
    case C::openUserGuide:
      return [weak, &services] {
        if (weak.lock()) ProductInfo::openUserGuide(services);
      };
    case C::openPrivacyInformation:
      return [weak, &services] { ProductInfo::openPrivacyInformation(services, !weak.expired()); };
    case C::contactSupport:
      return [&services] { ProductInfo::contactSupport(services); };
    case C::showAbout:
      return [weak, &services] {
        if (weak.lock()) ProductInfo::showAbout(services);
      };
    case C::quit:
      return [&services] { services.application.terminate(); };
  }
  return {};
}

void StatusMenuController::toggleManuallyHidden() {
  hooks_.closeStack();
  settings_.set(SettingKey::manuallyHidden, PlistValue(!settings_.boolForKey(SettingKey::manuallyHidden)));
  hooks_.updatePresence();
}

void StatusMenuController::toggleAutoHide() {
  settings_.set(SettingKey::autoHideVelmora, PlistValue(!settings_.boolForKey(SettingKey::autoHideVelmora)));
  hooks_.refreshBars(true);
}

void StatusMenuController::focusDockWithKeyboard() {
  settings_.set(SettingKey::manuallyHidden, PlistValue(false));
  hooks_.updatePresence();
  const Point pointer = services_.windowServer.mouseLocation();
  const std::vector<std::shared_ptr<VelmoraSurface>>& surfaces = hooks_.bars();
  VelmoraSurface* chosen = nullptr;
  for (const auto& surface : surfaces) {
    if (!surface->nativeDockPresent && surface->screenFrame().contains(pointer)) {
      chosen = surface.get();
      break;
    }
  }
  for (auto it = surfaces.begin(); !chosen && it != surfaces.end(); ++it) {
    if (!(*it)->nativeDockPresent) chosen = it->get();
  }
  if (chosen) chosen->beginKeyboardNavigation();
}

void StatusMenuController::setDisplaySetting(const char* key, const std::string& value) {
  settings_.set(key, PlistValue(value));
  hooks_.displayChosen();
  services_.dispatch.mainQueue().async([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->hooks_.refreshBars(true);
  });
}

void StatusMenuController::toggleKeepWindowsAbove() {
  if (services_.accessibility.isProcessTrusted()) {
    settings_.set(SettingKey::reserveSpace, PlistValue(!settings_.boolForKey(SettingKey::reserveSpace)));
    hooks_.updatePresence();
    return;
  }
  services_.application.activate(true);
  const platform::ModalResponse response = services_.alerts.runModal(
      {kKeepWindowsAboveMessage, kKeepWindowsAboveInformation, {"Open Privacy & Security", "Cancel"}});
  if (response != platform::kAlertFirstButtonReturn) return;
  settings_.set(SettingKey::reserveSpace, PlistValue(true));
  if (auto pane = Url::parse(kPrivacySecurityPane)) services_.workspace.open(*pane);
}

// Turning the setting on before setup is done brings the setup window; memory itself runs only
// where its rule holds.
void StatusMenuController::toggleRememberWindows() {
  const bool wasOn = settings_.boolForKey(SettingKey::rememberAppWindows);
  settings_.set(SettingKey::rememberAppWindows, PlistValue(!wasOn));
  hooks_.windowMemory().setWindowMemoryEnabled(!wasOn && hooks_.windowMemoryRuleHolds());
  if (wasOn) return;
  PermissionSetupController& setup = hooks_.permissionSetup();
  if (!setup.isSetupPreviouslyCompleted() || setup.state() != DockPermissionState::ready)
    setup.presentSetupWindow();
}

void StatusMenuController::confirmClearWindowMemory() {
  const platform::ModalResponse response = services_.alerts.runModal(
      {kClearMemoryMessage, kClearMemoryInformation, {"Clear and Turn Off", "Cancel"}});
  if (response != platform::kAlertFirstButtonReturn) return;
  settings_.set(SettingKey::rememberAppWindows, PlistValue(false));
  hooks_.windowMemory().clearAndTurnOff([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->hooks_.writeDiagnostics();
  });
}

void StatusMenuController::toggleNativeArtwork() {
  const bool on = !settings_.boolForKey(SettingKey::nativeArtwork);
  settings_.set(SettingKey::nativeArtwork, PlistValue(on));
  hooks_.nativeArtworkSettingChanged();
  if (on && hooks_.nativeArtworkStatus() != NativeArtworkStatus::current)
    hooks_.permissionSetup().presentSetupWindow();
}

void StatusMenuController::toggleLaunchAtLogin() {
  platform::ServiceManagement& login = services_.serviceManagement;
  const platform::LoginItemStatus status = login.mainAppStatus();
  if (status == platform::LoginItemStatus::requiresApproval) {
    login.openSystemSettingsLoginItems();
    return;
  }
  if (status == platform::LoginItemStatus::enabled) {
    if (auto error = login.unregisterMainApp()) showMessage(services_, launchAtLoginFailure(*error));
    return;
  }
  if (auto error = login.registerMainApp()) {
    showMessage(services_, launchAtLoginFailure(*error));
    return;
  }
  if (login.mainAppStatus() == platform::LoginItemStatus::requiresApproval)
    login.openSystemSettingsLoginItems();
}

}  // namespace velmora
