#pragma once

// The status item: its button (look, tool tip, greyed while nothing runs) and its menu, rebuilt from
// the state of the moment before every opening, with the commands behind the items. What a command
// changes elsewhere (the bars, the stack, window memory, the artwork) it asks of the delegate through
// Hooks. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/StatusMenuItems.h"
#include "kit/Menu.h"
#include "kit/StatusItem.h"
#include "platform/Services.h"

namespace velmora {

class AppWindowMemory;
class PermissionSetupController;
class VelmoraSurface;

// Writes the Dock's icon size (the menu's sizes, the bars' resize handle); false when the Dock's
// preferences refuse it.
bool saveDockSize(platform::Services& services, std::int64_t size);

class StatusMenuController final : public kit::MenuDelegate,
                                   public std::enable_shared_from_this<StatusMenuController> {
  struct PassKey {};

 public:
  // What the menu reads of the rest of the program and asks of it. The delegate that owns the
  // controller answers them; they are called only while it exists.
  struct Hooks {
    // The bars of the moment, in display order.
    std::function<const std::vector<std::shared_ptr<VelmoraSurface>>&()> bars;
    // The Dock's icon size as last read.
    std::function<double()> iconSize;
    std::function<NativeArtworkStatus()> nativeArtworkStatus;
    std::function<PermissionSetupController&()> permissionSetup;
    std::function<AppWindowMemory&()> windowMemory;
    // Whether window-position memory is to be on now.
    std::function<bool()> windowMemoryRuleHolds;
    std::function<void()> closeStack;
    // The bars shown or hidden, and window spacing, at once.
    std::function<void()> updatePresence;
    // The sync refresh.
    std::function<void(bool force)> refreshBars;
    // A Display or Position choice was stored.
    std::function<void()> displayChosen;
    // The nativeArtwork setting was switched (and written).
    std::function<void()> nativeArtworkSettingChanged;
    std::function<void()> writeDiagnostics;
    // Counts the status menu's openings and closings with the other menus that hold the bars still.
    std::weak_ptr<kit::MenuDelegate> openMenus;
  };

  static std::shared_ptr<StatusMenuController> make(platform::Services& services, Hooks hooks);
  StatusMenuController(PassKey, platform::Services& services, Hooks hooks);
  StatusMenuController(const StatusMenuController&) = delete;
  StatusMenuController& operator=(const StatusMenuController&) = delete;

  // Adds the status item with its button's look and its (empty) menu.
  void install();
  // The button greyed, and its tool tip, as the manuallyHidden setting, the target screens and the
  // bars stand now. Nothing before install.
  void updateButton(bool hasTargetScreens);
  // The runtime stopped: the button greyed.
  void disableButton();
  // The status menu opens on the next turn of the main queue, as a click on the button opens it.
  void openMenuLater();

  // kit::MenuDelegate: the status menu is rebuilt before it opens; it counts as an open menu.
  void menuNeedsUpdate(kit::Menu& menu) override;
  void menuWillOpen(kit::Menu& menu) override;
  void menuDidClose(kit::Menu& menu) override;

  // The items for the state of this moment.
  StatusMenuState menuState();
  // Shows the bars and gives keyboard navigation to the bar under the pointer (or the first one)
  // that does not yield to Apple's Dock.
  void focusDockWithKeyboard();

 private:
  void rebuildMenu();
  // The menu's item for `item`, and what choosing it does; every closure holds the controller
  // weakly, and those that must work without it refer only to the ports.
  std::shared_ptr<kit::MenuItem> makeMenuItem(const StatusMenuItem& item);
  std::function<void()> menuAction(const StatusMenuItem& item);
  void toggleManuallyHidden();
  void toggleAutoHide();
  // Stores a Display or Position choice; the bars follow on the next turn of the main queue.
  void setDisplaySetting(const char* key, const std::string& value);
  // With Accessibility: window spacing on or off. Without: an alert that can open the pane.
  void toggleKeepWindowsAbove();
  void toggleRememberWindows();
  void confirmClearWindowMemory();
  void toggleNativeArtwork();
  void toggleLaunchAtLogin();

  platform::Services& services_;
  platform::UserDefaults& settings_;
  const Hooks hooks_;
  std::shared_ptr<kit::StatusItem> status_;
};

}  // namespace velmora
