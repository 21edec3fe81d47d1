#pragma once

// The status menu's items for one moment of the app's state, as data: titles, marks, key equivalents
// and the command each item runs. The delegate turns the list into menu items before every opening,
// so that every mark reflects the settings and statuses of that moment.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "live/NativeArtworkStatus.h"
#include "platform/Menus.h"
#include "platform/ServiceManagement.h"

namespace velmora {

// What a chosen item does. Items that only show text run none.
enum class StatusMenuCommand {
  none,
  toggleManuallyHidden,
  toggleAutoHide,
  focusDockWithKeyboard,
  selectDockSize,  // argument: the size in points
  syncNow,
  selectDisplay,   // argument: the targetDisplay value to store
  selectPosition,  // argument: the edgeOverride value to store
  toggleKeepWindowsAbove,
  toggleRememberWindows,
  confirmClearWindowMemory,
  toggleNativeArtwork,
  presentSetup,
  toggleLaunchAtLogin,
  openUserGuide,
  openPrivacyInformation,
  contactSupport,
  showAbout,
  quit,
};

struct StatusMenuItem {
  std::string title;
  bool isSeparator = false;
  bool enabled = true;
  platform::MenuItemState state = platform::MenuItemState::off;
  // With the Command modifier when not empty.
  std::string keyEquivalent;
  StatusMenuCommand command = StatusMenuCommand::none;
  // selectDockSize: the size; selectDisplay and selectPosition: the value to store.
  std::optional<std::int64_t> size;
  std::optional<std::string> value;
  // An item with children carries a submenu of them (without a delegate).
  std::vector<StatusMenuItem> children;

  friend bool operator==(const StatusMenuItem&, const StatusMenuItem&) = default;
};

// The app's login item as the login service reports it.
using LoginItemStatus = platform::LoginItemStatus;

struct StatusMenuScreen {
  std::string name;        // the screen's localized name
  std::string identifier;  // its display identifier
};

// Everything the menu shows, read at the moment it opens.
struct StatusMenuState {
  std::size_t barCount = 0;
  bool manuallyHidden = false;
  bool autoHideVelmora = false;
  double iconSize = 48;
  std::vector<StatusMenuScreen> screens;  // the platform's screen list, in its order
  std::optional<std::string> targetDisplay;
  std::optional<std::string> edgeOverride;
  bool reserveSpace = false;
  bool accessibilityTrusted = false;
  bool rememberAppWindows = false;
  bool windowMemoryEnabled = false;
  bool nativeArtwork = false;
  NativeArtworkStatus nativeArtworkStatus = NativeArtworkStatus::notRead;
  bool setupPreviouslyCompleted = false;
  bool setupVerified = false;
  LoginItemStatus loginItem = LoginItemStatus::notRegistered;
};

// The Dock sizes the "Dock Size" submenu offers, in points.
inline constexpr std::int64_t kStatusMenuDockSizes[] = {24, 32, 48, 64, 80, 96, 128};

// The 23 items, separators included, in the menu's order.
std::vector<StatusMenuItem> statusMenuItems(const StatusMenuState& state);

}  // namespace velmora
