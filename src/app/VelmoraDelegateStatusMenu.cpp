// The status menu of VelmoraDelegate: its items, rebuilt before every opening, and its commands.

#include "app/CommandItem.h"
#include "app/LaunchRules.h"
#include "app/PermissionSetupController.h"
#include "app/ProductInfo.h"
#include "app/VelmoraDelegate.h"
#include "ui/VelmoraSurface.h"

namespace velmora {

namespace {

// Shown by toggleKeepWindowsAbove only while Accessibility access is missing; with access the
// command switches straight away.
constexpr const char* kKeepWindowsAboveMessage = "Keep app windows above the velmora";
constexpr const char* kKeepWindowsAboveInformation =
    "Optional window spacing uses app control for selected apps to read and adjust ordinary window "
    "positions and sizes, leaving room for the velmora. It does not reserve a native desktop area. It "
    "restores its own adjustments when you hide or quit the velmora, unless you moved a window yourself. "
    "Full-screen and non-resizable windows are excluded; some apps may refuse resizing.\n\n"
    "Accessibility is broad access to other apps' interfaces. Velmora uses it locally for window "
    "placement, live Dock reading, and native Dock commands you choose. It does not send this "
    "information to a server. You control access in System Settings.";
// This text promises two effects, erasing the saved data and turning memory off, and
// confirmClearWindowMemory has to carry out both.
constexpr const char* kClearMemoryMessage = "Clear remembered window positions?";
constexpr const char* kClearMemoryInformation =
    "This removes saved window titles, document URLs, display identifiers and positions from this app's "
    "local preferences, and turns off window-position memory. Your documents and current window "
    "positions are kept. You can turn memory on again to start fresh.";

// Shared by registering and unregistering, so the wording has to suit a failure in either
// direction.
std::string launchAtLoginFailure(const Error& error) {
  return "macOS could not update Launch at Login: " + error.description +
         "\n\nYou can add Velmora manually under System Settings \u2192 General \u2192 Login Items.";
}

}  // namespace

// Collects settings, screens and system answers anew on each call. statusMenuItems receives this
// value and nothing else, so an item that depends on something new needs its own field filled
// here.
StatusMenuState VelmoraDelegate::statusMenuState() {
  StatusMenuState state;
  state.barCount = surfaces_.size();
  state.manuallyHidden = settings_.boolForKey(SettingKey::manuallyHidden);
  state.autoHideVelmora = settings_.boolForKey(SettingKey::autoHideVelmora);
  state.iconSize = preferences_.iconSize;
  for (const auto& screen : services_.screens.screens())
    state.screens.push_back({screen.localizedName, displayIdentifier(screen)});
  state.targetDisplay = settings_.stringForKey(SettingKey::targetDisplay);
  state.edgeOverride = settings_.stringForKey(SettingKey::edgeOverride);
  state.reserveSpace = settings_.boolForKey(SettingKey::reserveSpace);
  state.accessibilityTrusted = services_.accessibility.isProcessTrusted();
  state.rememberAppWindows = settings_.boolForKey(SettingKey::rememberAppWindows);
  state.windowMemoryEnabled = windowMemory().enabled();
  state.nativeArtwork = settings_.boolForKey(SettingKey::nativeArtwork);
  state.nativeArtworkStatus = nativeArtworkStatus_;
  state.setupPreviouslyCompleted = permissionSetup().isSetupPreviouslyCompleted();
  state.setupVerified = permissionSetup().isSetupVerified();
  state.loginItem = services_.serviceManagement.mainAppStatus();
  return state;
}

// Refills the existing menu object instead of replacing it. The old items go first, or each
// opening would append another full set. Without a status item or a menu there is nothing to fill
// and the call does nothing.
void VelmoraDelegate::rebuildStatusMenu() {
  if (!status_ || !status_->menu()) return;
  kit::Menu& menu = *status_->menu();
  menu.removeAllItems();
  for (const StatusMenuItem& item : statusMenuItems(statusMenuState()))
    menu.addItem(makeStatusMenuItem(item));
}

// Turns one item description into a menu item, calling itself for the children. A description with
// three children gives one item whose submenu holds three.
std::shared_ptr<kit::MenuItem> VelmoraDelegate::makeStatusMenuItem(const StatusMenuItem& item) {
  if (item.isSeparator) return kit::MenuItem::separatorItem();
  std::shared_ptr<kit::MenuItem> menuItem;
  // Without a command the item is a plain one that carries no action; it can still have a submenu.
  if (item.command == StatusMenuCommand::none) {
    menuItem = std::make_shared<kit::MenuItem>(item.title, item.keyEquivalent);
  } else {
    menuItem = std::make_shared<CommandItem>(item.title, item.keyEquivalent, statusMenuAction(item));
  }
  menuItem->setEnabled(item.enabled);
  menuItem->setState(item.state);
  if (!item.children.empty()) {
    // Submenus have no delegate: they do not count as open menus of their own.
    auto submenu = std::make_shared<kit::Menu>(item.title);
    // Children take the same path as top-level items, so separators, commands and further submenus
    // work at any depth.
    for (const StatusMenuItem& child : item.children) submenu->addItem(makeStatusMenuItem(child));
    menuItem->setSubmenu(std::move(submenu));
  }
  return menuItem;
}

// Builds the closure that a menu item runs when chosen. The closure outlives this call, so
// whatever it needs from `item`, such as the size or the value, is copied out now and no reference
// to `item` is kept.
std::function<void()> VelmoraDelegate::statusMenuAction(const StatusMenuItem& item) {
  using C = StatusMenuCommand;
  // Held weakly because the delegate reaches its menu through status_: a strong pointer inside a
  // menu item could keep the delegate alive through its own menu.
  std::weak_ptr<VelmoraDelegate> weak = weak_from_this();
  // Closures that capture this reference reach the services without going through the delegate, so
  // the services have to outlive the menu items.
  platform::Services& services = services_;
  using Command = std::function<void(VelmoraDelegate&)>;
  // Wraps a command to run at once on the living delegate, or not at all when it has gone. The
  // locked pointer keeps the delegate alive until the command returns. Command accepts member
  // function pointers as well as lambdas.
  const auto withDelegate = [weak](Command command) -> std::function<void()> {
    return [weak, command = std::move(command)] {
      if (auto self = weak.lock()) command(*self);
    };
  };
  // Run on the next turn of the main queue, once the menu has closed.
  const auto deferred = [weak](Command command) -> std::function<void()> {
    // The delegate is looked up twice, at the choice and again on the later turn, since it may go
    // away between the two. The inner closure copies `command` instead of moving it, so the same
    // item can be chosen again.
    return [weak, command = std::move(command)] {
      if (auto self = weak.lock()) {
        self->performOnMainQueue([weak, command] {
          if (auto later = weak.lock()) command(*later);
        });
      }
    };
  };
  switch (item.command) {
    case C::none:
      return {};
    case C::toggleManuallyHidden:
      return withDelegate(&VelmoraDelegate::toggleManuallyHidden);
    case C::toggleAutoHide:
      return withDelegate(&VelmoraDelegate::toggleAutoHide);
    case C::focusDockWithKeyboard:
      return deferred(&VelmoraDelegate::focusDockWithKeyboard);
    case C::selectDockSize:
      // The size is written even when the delegate has gone meanwhile.
      return [weak, &services, size = item.size.value_or(0)] {
        const bool saved = saveDockSize(services, size);
        // The bars are refreshed only after a successful save.
        if (auto self = weak.lock(); self && saved) self->refreshSurfaces(true);
      };
    case C::syncNow:
      return deferred([](VelmoraDelegate& self) { self.refreshSurfaces(true); });
    case C::selectDisplay:
    case C::selectPosition:
      // Both commands differ only in the settings key, which is picked here while `item` is still
      // at hand.
      return [weak,
              key = item.command == C::selectDisplay ? SettingKey::targetDisplay : SettingKey::edgeOverride,
              value = item.value.value_or("")] {
        if (auto self = weak.lock()) self->setDisplaySetting(key, value);
      };
    case C::toggleKeepWindowsAbove:
      return withDelegate(&VelmoraDelegate::toggleKeepWindowsAbove);
    case C::toggleRememberWindows:
      return withDelegate(&VelmoraDelegate::toggleRememberWindows);
    case C::confirmClearWindowMemory:
      return withDelegate(&VelmoraDelegate::confirmClearWindowMemory);
    case C::toggleNativeArtwork:
      return withDelegate(&VelmoraDelegate::toggleNativeArtwork);
    case C::presentSetup:
      return withDelegate([](VelmoraDelegate& self) { self.permissionSetup().presentSetupWindow(); });
    case C::toggleLaunchAtLogin:
      return withDelegate(&VelmoraDelegate::toggleLaunchAtLogin);
    case C::openUserGuide:
      return [weak, &services] {
        if (weak.lock()) ProductInfo::openUserGuide(services);
      };
    case C::openPrivacyInformation:
      // Runs with or without the delegate and passes on whether it still exists, unlike the user
      // guide and About commands, which do nothing once it has gone.
      return [weak, &services] { ProductInfo::openPrivacyInformation(services, !weak.expired()); };
    case C::contactSupport:
      return [&services] { ProductInfo::contactSupport(services); };
    case C::showAbout:
      return [weak, &services] {
        if (weak.lock()) ProductInfo::showAbout(services);
      };
    case C::quit:
      // Quitting needs no delegate, so it works even when that has gone.
      return [&services] { services.application.terminate(); };
  }
  // The switch has no default label, so a compiler that checks enum switches can point out a new
  // command without a case. A value outside the cases gets an empty function.
  return {};
}

// Returns before the action runs. The action is not tied to the delegate's lifetime, so callers
// capture a weak pointer and check it themselves.
void VelmoraDelegate::performOnMainQueue(std::function<void()> action) {
  services_.dispatch.mainQueue().async(std::move(action));
}

// The stored setting is the state being flipped, and statusMenuState reads the same key for the
// next menu. It is written before the update, so the update can already see the new value.
void VelmoraDelegate::toggleManuallyHidden() {
  stacks_.closeStack();
  settings_.set(SettingKey::manuallyHidden, PlistValue(!settings_.boolForKey(SettingKey::manuallyHidden)));
  updatePresenceAndSpacing();
}

void VelmoraDelegate::toggleAutoHide() {
  settings_.set(SettingKey::autoHideVelmora, PlistValue(!settings_.boolForKey(SettingKey::autoHideVelmora)));
  refreshSurfaces(true);
}

// Shows the bars again if they were hidden, then gives the keyboard to one of them. First choice
// is the bar on the pointer's screen, then the first bar in order; bars whose screen has the
// native Dock are passed over both times. With bars A, B and C, the pointer on B's screen and the
// native Dock there too, A is chosen if its own screen is free.
void VelmoraDelegate::focusDockWithKeyboard() {
  settings_.set(SettingKey::manuallyHidden, PlistValue(false));
  updatePresenceAndSpacing();
  const Point pointer = application_.mouseLocation();
  // A plain pointer into surfaces_, good only while that list stays unchanged. That is why
  // updatePresenceAndSpacing comes before the search and not after it.
  VelmoraSurface* chosen = nullptr;
  for (const auto& surface : surfaces_) {
    if (!surface->nativeDockPresent && surface->screenFrame().contains(pointer)) {
      chosen = surface.get();
      break;
    }
  }
  // The loop condition tests `chosen`, so this pass is skipped when the pointer already decided
  // and stops at its first find. If nothing qualifies, no navigation starts, but the bars stay
  // unhidden.
  for (auto it = surfaces_.begin(); !chosen && it != surfaces_.end(); ++it) {
    if (!(*it)->nativeDockPresent) chosen = it->get();
  }
  if (chosen) chosen->beginKeyboardNavigation();
}

void VelmoraDelegate::setDisplaySetting(const char* key, const std::string& value) {
  settings_.set(key, PlistValue(value));
  // A preview run follows the chosen display from now on instead of the first screen.
  preview_ = false;
  // The refresh waits for a later turn of the main queue, so the bars are not rebuilt inside the
  // menu item's own action.
  performOnMainQueue([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->refreshSurfaces(true);
  });
}

// With Accessibility access this is a plain toggle. Without it the user is asked first, and that
// path can only turn the setting on: the first button stores true, Cancel changes nothing.
void VelmoraDelegate::toggleKeepWindowsAbove() {
  if (services_.accessibility.isProcessTrusted()) {
    settings_.set(SettingKey::reserveSpace, PlistValue(!settings_.boolForKey(SettingKey::reserveSpace)));
    updatePresenceAndSpacing();
    return;
  }
  // Brings the app to the front first, so that the alert does not open behind another app's
  // windows.
  services_.application.activate(true);
  const platform::ModalResponse response = services_.alerts.runModal(
      {kKeepWindowsAboveMessage, kKeepWindowsAboveInformation, {"Open Privacy & Security", "Cancel"}});
  // The answer is matched by position: the first button listed is the one that goes ahead, so
  // reordering the labels would change what Cancel does.
  if (response != platform::kAlertFirstButtonReturn) return;
  settings_.set(SettingKey::reserveSpace, PlistValue(true));
  if (auto pane = Url::parse(kPrivacySecurityPane)) services_.workspace.open(*pane);
}

// Turning the setting on before setup is done brings the setup window; memory itself runs only
// where its rule holds.
void VelmoraDelegate::toggleRememberWindows() {
  // Read before the write, because each later decision depends on the old value.
  const bool wasOn = settings_.boolForKey(SettingKey::rememberAppWindows);
  settings_.set(SettingKey::rememberAppWindows, PlistValue(!wasOn));
  // The setting is stored first because the rule reads it back from the store. When switching off,
  // the rule is not asked at all. If it does not hold yet, the placement tick asks again and can
  // turn memory on later.
  windowMemory().setWindowMemoryEnabled(!wasOn && windowMemoryRuleHolds());
  if (wasOn) return;
  PermissionSetupController& setup = permissionSetup();
  // One condition is enough: a setup completed earlier still brings the window when the permission
  // state is no longer ready.
  if (!setup.isSetupPreviouslyCompleted() || setup.state() != DockPermissionState::ready)
    setup.presentSetupWindow();
}

void VelmoraDelegate::confirmClearWindowMemory() {
  const platform::ModalResponse response = services_.alerts.runModal(
      {kClearMemoryMessage, kClearMemoryInformation, {"Clear and Turn Off", "Cancel"}});
  if (response != platform::kAlertFirstButtonReturn) return;
  // Turned off before the clearing starts, because the placement tick reads this setting each time
  // and must not find it still on while the data is being erased.
  settings_.set(SettingKey::rememberAppWindows, PlistValue(false));
  // Diagnostics are written from the callback, not right after the call, so that they follow the
  // clearing.
  windowMemory().clearAndTurnOff([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->writeDiagnosticsIfRequested();
  });
}

void VelmoraDelegate::toggleNativeArtwork() {
  const bool on = !settings_.boolForKey(SettingKey::nativeArtwork);
  settings_.set(SettingKey::nativeArtwork, PlistValue(on));
  // Runs before the status test below, which then sees any status this call has updated. Turning
  // artwork off does not open the setup window.
  nativeArtworkSettingChanged();
  if (on && nativeArtworkStatus_ != NativeArtworkStatus::current) permissionSetup().presentSetupWindow();
}

// Keeps no setting of its own: the system's status decides what the command does, so a change made
// in System Settings is respected.
void VelmoraDelegate::toggleLaunchAtLogin() {
  platform::ServiceManagement& login = services_.serviceManagement;
  const platform::LoginItemStatus status = login.mainAppStatus();
  // Approval can only be given by the user in System Settings, so the command opens that page and
  // neither registers nor unregisters.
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
  // Asked again because a registration can succeed and still wait for the user's approval.
  if (login.mainAppStatus() == platform::LoginItemStatus::requiresApproval)
    login.openSystemSettingsLoginItems();
}

}  // namespace velmora
