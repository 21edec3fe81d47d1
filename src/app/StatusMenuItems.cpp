#include "app/StatusMenuItems.h"

#include <cmath>
#include <utility>

namespace velmora {

namespace {

using platform::MenuItemState;

// Disabled and without a command, so it serves as plain text in the menu.
StatusMenuItem label(std::string title) {
  StatusMenuItem item;
  item.title = std::move(title);
  item.enabled = false;
  return item;
}

StatusMenuItem separator() {
  StatusMenuItem item;
  item.isSeparator = true;
  return item;
}

StatusMenuItem command(std::string title, StatusMenuCommand kind, MenuItemState state = MenuItemState::off,
                       std::string key = {}) {
  StatusMenuItem item;
  item.title = std::move(title);
  item.command = kind;
  item.state = state;
  item.keyEquivalent = std::move(key);
  return item;
}

// The parent gets no command of its own; the choices are in its children.
StatusMenuItem submenu(std::string title, std::vector<StatusMenuItem> children) {
  StatusMenuItem item;
  item.title = std::move(title);
  item.children = std::move(children);
  return item;
}

MenuItemState mark(bool on) {
  return on ? MenuItemState::on : MenuItemState::off;
}

// On when set and confirmed, mixed when set but not (yet) in effect, off when not set.
MenuItemState triState(bool requested, bool inEffect) {
  // The request decides first: a granted permission alone never shows a mark for a feature that is
  // switched off.
  if (!requested) return MenuItemState::off;
  return inEffect ? MenuItemState::on : MenuItemState::mixed;
}

// `value` tells items with the same command apart, and `on` marks the current one.
StatusMenuItem choice(std::string title, StatusMenuCommand kind, std::string value, bool on) {
  StatusMenuItem item = command(std::move(title), kind, mark(on));
  item.value = std::move(value);
  return item;
}

std::vector<StatusMenuItem> dockSizeItems(double iconSize) {
  std::vector<StatusMenuItem> items;
  // The tolerance lets a fractional icon size still mark an entry: 47.2 would mark a 48-point one,
  // while 47 would not because the difference must be below 1. A size near none of the entries
  // leaves the submenu without a mark.
  for (std::int64_t size : kStatusMenuDockSizes) {
    StatusMenuItem item = command(std::to_string(size) + " points", StatusMenuCommand::selectDockSize,
                                  mark(std::abs(iconSize - static_cast<double>(size)) < 1));
    // The number travels in its own field, so that nobody has to parse it back out of the title.
    item.size = size;
    items.push_back(std::move(item));
  }
  return items;
}

// "All Displays (Automatic)", then every screen; the first screen of the list is the primary one.
// Screens with the same name get the same title.
std::vector<StatusMenuItem> displayItems(const StatusMenuState& state) {
  // An unset choice counts as "auto". A stored identifier that matches no current screen leaves
  // every item unmarked, the automatic one included.
  const std::string target = state.targetDisplay.value_or("auto");
  std::vector<StatusMenuItem> items;
  items.push_back(
      choice("All Displays (Automatic)", StatusMenuCommand::selectDisplay, "auto", target == "auto"));
  for (std::size_t index = 0; index < state.screens.size(); ++index) {
    const StatusMenuScreen& screen = state.screens[index];
    // The identifier goes along as the value, which keeps screens with equal titles
    // distinguishable.
    items.push_back(choice(screen.name + (index == 0 ? " (Primary)" : ""), StatusMenuCommand::selectDisplay,
                           screen.identifier, target == screen.identifier));
  }
  return items;
}

std::vector<StatusMenuItem> positionItems(const std::optional<std::string>& edgeOverride) {
  // Unset and "match" mean the same here, as they do in effectiveEdge.
  const std::string current = edgeOverride.value_or("match");
  std::vector<StatusMenuItem> items;
  // The literals decay to const char*, giving all pairs one type. Comparing with `current` is
  // still by content, because that is a std::string.
  for (const auto& [title, value] : {std::pair{"Match Apple Dock", "match"}, std::pair{"Bottom", "bottom"},
                                     std::pair{"Left", "left"}, std::pair{"Right", "right"}}) {
    items.push_back(choice(title, StatusMenuCommand::selectPosition, value, current == value));
  }
  return items;
}

}  // namespace

std::vector<StatusMenuItem> statusMenuItems(const StatusMenuState& state) {
  using C = StatusMenuCommand;
  std::vector<StatusMenuItem> items;
  items.push_back(label("Velmora"));
  items.push_back(label(state.barCount > 0
                            ? "Following your Dock \u00b7 " + std::to_string(state.barCount) + " display(s)"
                            : "Waiting for an additional display"));
  items.push_back(separator());
  items.push_back(command(state.manuallyHidden ? "Show Velmora" : "Hide Velmora", C::toggleManuallyHidden,
                          MenuItemState::off, "h"));
  items.push_back(
      command("Automatically Hide and Show Velmora", C::toggleAutoHide, mark(state.autoHideVelmora)));
  items.push_back(command("Focus Dock with Keyboard", C::focusDockWithKeyboard));
  items.push_back(submenu("Dock Size", dockSizeItems(state.iconSize)));
  items.push_back(command("Sync Now", C::syncNow));
  items.push_back(submenu("Display", displayItems(state)));
  items.push_back(submenu("Position", positionItems(state.edgeOverride)));

  const bool spacingNeedsPermission = state.reserveSpace && !state.accessibilityTrusted;
  items.push_back(command(spacingNeedsPermission ? "Keep Windows Above Velmora (Permission Needed\u2026)"
                                                 : "Keep Windows Above Velmora",
                          C::toggleKeepWindowsAbove,
                          triState(state.reserveSpace, state.accessibilityTrusted)));
  items.push_back(command("Remember App Window Positions", C::toggleRememberWindows,
                          triState(state.rememberAppWindows, state.windowMemoryEnabled)));
  items.push_back(command("Clear Remembered Window Positions\u2026", C::confirmClearWindowMemory));
  items.push_back(
      command("Copy Native Dock Appearance", C::toggleNativeArtwork,
              triState(state.nativeArtwork, state.nativeArtworkStatus == NativeArtworkStatus::current)));
  items.push_back(command(state.setupPreviouslyCompleted && state.setupVerified
                              ? "Permissions and Setup\u2026"
                              : "Finish Permission Setup\u2026",
                          C::presentSetup));
  items.push_back(separator());

  const bool needsApproval = state.loginItem == LoginItemStatus::requiresApproval;
  items.push_back(command(
      needsApproval ? "Launch at Login (Approval Needed\u2026)" : "Launch at Login", C::toggleLaunchAtLogin,
      needsApproval ? MenuItemState::mixed : mark(state.loginItem == LoginItemStatus::enabled)));
  items.push_back(command("Installation and User Guide\u2026", C::openUserGuide));
  items.push_back(command("Privacy Information\u2026", C::openPrivacyInformation));
  items.push_back(command("Contact Support\u2026", C::contactSupport));
  items.push_back(command("About Velmora", C::showAbout));
  items.push_back(separator());
  items.push_back(command("Quit Velmora", C::quit, MenuItemState::off, "q"));
  return items;
}

}  // namespace velmora
