#pragma once

// The context menus of the bars' tiles: the Dock's own menu of an item rebuilt as a menu of ours, and
// the basic menu the shell builds by itself when the Dock's menu is not used. The delegate reads and
// presses the Dock's menus and carries the commands out; these only build and show. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Menu.h"
#include "live/NativeDockMenuItem.h"
#include "model/DockEntry.h"
#include "model/DockStackOptions.h"
#include "platform/Services.h"

namespace velmora {

namespace kit {
class Event;
class View;
}  // namespace kit

// The disabled line above the basic commands when the Dock's menu could not be read.
inline constexpr const char* kNativeMenuUnavailableHeader = "Native menu unavailable — basic commands";
inline constexpr const char* kPinDragHint = "Drag pins to rearrange; drop new items beside a pin";
inline constexpr const char* kFolderUnlisted = "Open folder to view its contents";
// At most this many of a folder's items, newest first, at this icon size.
inline constexpr std::size_t kFolderMenuItemLimit = 25;
inline constexpr double kFolderMenuIconSize = 18;

// Whether the kind may show the Dock's own menu: apps, folders, files, web addresses and the Trash.
bool mayShowNativeMenu(DockEntryKind kind);

// Off for no mark, mixed for "-", on for any other mark.
kit::MenuItemState nativeMenuItemState(const std::string& mark);

// The Dock's menu items rebuilt one for one, submenus included. Choosing an item calls `choose` with
// its path from the top level; every menu's delegate is `delegate`.
std::shared_ptr<kit::Menu> buildNativeMenu(const std::vector<NativeDockMenuItem>& items,
                                           const MenuPath& parentPath,
                                           const std::weak_ptr<kit::MenuDelegate>& delegate,
                                           const std::function<void(const MenuPath&)>& choose);

// Puts the disabled header line and a separator above the menu's items.
void insertNativeMenuUnavailableHeader(kit::Menu& menu);

// Whether the running application is the entry's: not terminated, and the same bundle identifier, or
// the same standardized bundle URL as the entry's URL.
bool runningAppMatchesEntry(const platform::RunningApplication& app, const DockEntry& entry);

// The folder's items that are not hidden, newest content modification first (a missing date counts as
// the distant past; equal dates keep the listing's order), at most `limit`. Nothing when the folder
// cannot be listed.
std::optional<std::vector<Url>> newestFolderItems(const Url& folder, platform::Files& files,
                                                  std::size_t limit);

// What the basic menu's commands do; the builder only decides which are offered.
struct BasicTileMenuCommands {
  std::function<void()> open;  // the first item: as a click on the tile, modifier keys honoured
  std::function<void(int processIdentifier)> toggleHidden;
  std::function<void(int processIdentifier)> quit;
  std::function<void()> removeAppPin;
  std::function<void()> removeOthersPin;
  std::function<void(const std::string& key, std::int64_t value)> setStackOption;
  std::function<void(const Url&)> openItem;
  std::function<void(const Url&)> revealInFinder;
};

// The basic tile menu of the entry, from the running applications and the folder's options and items
// as they are now; its menus' delegate is `delegate`. `stackOptions` is asked only for a pinned folder.
std::shared_ptr<kit::Menu> buildBasicTileMenu(const DockEntry& entry, platform::Services& services,
                                              const std::function<DockStackOptions()>& stackOptions,
                                              const BasicTileMenuCommands& commands,
                                              const std::weak_ptr<kit::MenuDelegate>& delegate);

// Where a menu request's mouse event happened, in screen coordinates; nothing without an event.
std::optional<Point> eventScreenLocation(const kit::Event* event);

// Pops a tile's menu up: as a context menu at the event's place when there was one, otherwise with no
// item under the pointer at the middle of the tile's top edge. In the foreground test mode the
// application comes forward first.
void popUpTileMenu(kit::Menu& menu, platform::Services& services, const std::optional<Point>& eventLocation,
                   const kit::View& tile, bool activateFirst);

}  // namespace velmora
