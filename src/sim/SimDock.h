#pragma once

// The simulated Dock process: "com.apple.dock" at /System/Library/CoreServices/Dock.app. At each
// launch it reads the user's Dock preference file (its own small reading, as the real Dock does) and
// builds its Accessibility tree: the application element, optional decoy groups, one "AXList" and the
// "AXDockItem" children in Dock order (Finder, pinned apps, running apps that are not pinned, recent
// apps, Handoff items, a separator, folders, files and web addresses, minimized windows, the Trash),
// laid out along its edge of its display. While it runs it follows the running applications. SIGHUP through
// the Process port ends it (its elements then answer "invalid element"); after a gap on the Dispatch clock it
// is back with a new process identifier and a new tree. Thread-safe.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Geometry.h"
#include "base/PlistValue.h"
#include "base/Url.h"
#include "platform/Dispatch.h"
#include "platform/Workspace.h"
#include "sim/DiskRoot.h"
#include "sim/ProcessTable.h"
#include "sim/SimAccessibility.h"
#include "sim/SimAccessibilityTree.h"
#include "sim/SimDockMenus.h"

namespace velmora::sim {

struct SimDockBridge;

inline constexpr const char* kDockBundleIdentifier = "com.apple.dock";
inline constexpr const char* kDockBundlePath = "/System/Library/CoreServices/Dock.app";
inline constexpr const char* kFinderBundlePath = "/System/Library/CoreServices/Finder.app";

// One item of the Dock's list as the Dock built it.
struct SimDockItem {
  SimAccessibilityTree::ObjectId object = 0;
  std::string role;     // "AXDockItem"
  std::string subrole;  // "AXApplicationDockItem", "AXTrashDockItem", ...
  std::string title;
  std::optional<Url> url;
  std::optional<std::string> bundleIdentifier;
  Rect frame;  // top-left global points

  friend bool operator==(const SimDockItem&, const SimDockItem&) = default;
};

// The Dock's current tree, for tests and for the parts of the simulated Mac that draw it.
struct SimDockLayout {
  int32_t processIdentifier = 0;
  SimAccessibilityTree::ObjectId list = 0;
  Rect listFrame;
  std::string orientation;  // "bottom", "left" or "right"
  double tileSize = 64;
  std::vector<SimDockItem> items;

  friend bool operator==(const SimDockLayout&, const SimDockLayout&) = default;
};

// What an app tile's "AXStatusLabel" answers: its badge text, or an error. A tile without a badge
// answers "no value" (-25212), as the Dock's tiles do.
struct SimDockBadge {
  platform::AXResult<platform::AXValue> answer{platform::AXError::noValue, {}};

  static SimDockBadge text(std::string text) { return {{platform::AXError::success, std::move(text)}}; }
  static SimDockBadge none() { return {}; }
  static SimDockBadge failing(platform::AXError error) { return {{error, {}}}; }
};

// What an accepted press on an app tile did in the workspace.
struct SimDockActivation {
  std::string appPath;
  int32_t processIdentifier = 0;
  bool launched = false;  // the app was not running and the press started it

  friend bool operator==(const SimDockActivation&, const SimDockActivation&) = default;
};

// A window minimized into the Dock. The window belongs to its app; the Dock shows it as an
// "AXMinimizedWindowDockItem" (title, document as "AXURL") until it is restored or removed.
struct SimDockMinimizedWindow {
  std::string title;
  std::optional<Url> document;
  Rect windowFrame;  // where the window comes back, top-left global points
  int32_t ownerProcess = 0;
  // Brings the window back on its display after an accepted AXPress; the item has left the Dock by
  // then. Called without the Dock's locks, so it may call back into the Dock. Without it the Dock
  // only records the restore (restoredWindows).
  std::function<void(const SimDockMinimizedWindow&)> restore;
};

// A Handoff item: shown on the apps side after the recent apps; a press is only recorded.
struct SimDockHandoffItem {
  std::string title;
  std::optional<Url> url;
  std::string subrole = "AXHandoffDockItem";
};

struct SimDockOptions {
  // Seconds between SIGHUP and the relaunch.
  double restartGap = 0.5;
  // What SIGHUP does: restart the Dock, nothing (but it is delivered), or refused with EPERM.
  enum class HangUp { restart, ignore, refuse };
  HangUp hangUp = HangUp::restart;
  // Where the process runs from. Another path with the Dock's bundle identifier makes an impostor.
  std::string bundlePath = kDockBundlePath;
  // Runs on the preference domain as each launch reads it; when it changes the domain, the Dock
  // writes it back to its preference file before using it, as a Dock that tidies its arrays would.
  std::function<void(PlistValue::Dictionary&)> rewritePreferencesOnLaunch;
  // Every message to the Dock's elements takes this long (Dispatch clock).
  double latency = 0;
  // The display the Dock sits on, in top-left global points.
  Rect display{0, 0, 1440, 900};
  // Groups put before the list under the application element, each a chain `decoyDepth` deep.
  int decoyGroups = 0;
  int decoyDepth = 1;
  // Groups wrapping the list, one inside the other: its items then lie at depth listDepth + 2,
  // counting the application element as depth 0.
  int listDepth = 0;
  bool showsTrash = true;
  // Every element below the list gets this hash, to collide.
  std::optional<std::size_t> itemHash;
  // Runs on each tree after it was built or brought up to date, for faults the options do not cover.
  std::function<void(SimAccessibilityTree&, const SimDockLayout&)> customize;
  // Answers AXPress on an item; by default the press succeeds.
  std::function<platform::AXError(const SimDockItem&)> press;
  // The language of the Dock's menu titles: its bundle's "<language>.lproj/DockMenus.strings".
  std::string language = "en";
};

class SimDock final : public SimAccessibilityProcess {
 public:
  struct Host {
    platform::Dispatch& dispatch;
    ProcessTable& processes;
    const DiskRoot& disk;
    std::string preferenceFilePath;  // the macOS path of the user's com.apple.dock.plist
    std::string homeFolder;
  };

  SimDock(Host host, SimDockOptions options = {});
  ~SimDock() override;
  SimDock(const SimDock&) = delete;
  SimDock& operator=(const SimDock&) = delete;

  // Options take effect at the next launch; latency and customize also at the next tree update.
  void setOptions(SimDockOptions options);
  SimDockOptions options() const;

  // Starts the Dock when it is not running or waiting to relaunch.
  void launch();
  // Ends it for good (the "no Dock" case) until launch is called again.
  void quit();
  // What SIGHUP does with the restart response: ends it now, back after the gap.
  void restart();

  // The live process identifier; nullopt while it is away.
  std::optional<int32_t> processIdentifier() const;
  // How often it has launched.
  int launchCount() const;
  // Its tree brought up to date with the running applications; nullopt while it is away.
  std::optional<SimDockLayout> layout();
  // Where its window lies (the item list's frame) and whose it is, without copying the layout.
  struct Window {
    int32_t processIdentifier = 0;
    Rect frame;
  };
  std::optional<Window> window();
  // Rises whenever what the Dock draws may have changed: its layout, its running indicators (the tree
  // follows the processes), a badge, a launch or a quit.
  std::uint64_t drawingChangeCount();
  // The live tree, for tests that change it directly.
  std::shared_ptr<SimAccessibilityTree> tree();
  // Presses the Dock received, in order, by item title.
  std::vector<std::string> pressLog() const;

  // Badges of app tiles, by the app's bundle path. They belong to the apps, so they outlast restarts
  // of the Dock and apply to every tile of the app; an app never given one shows none.
  void setBadge(std::string_view appPath, SimDockBadge badge);
  // The text the app's tiles show as a badge; nothing without one.
  std::optional<std::string> badgeText(std::string_view appPath) const;
  // What AXPress on the app's tiles answers (0 unless set). A press answered 0 activates the app when
  // it runs and launches it when it does not; any other answer leaves the workspace alone. The
  // `press` option, when set, decides instead.
  void setPressResult(std::string_view appPath, platform::AXError result);
  // What the accepted presses on app tiles did, in order.
  std::vector<SimDockActivation> activations() const;

  // Minimized windows and Handoff items, by the id these return (never 0, never reused). They
  // outlast restarts of the Dock, which shows them again with new elements. A minimized window
  // whose owner no longer runs is not shown.
  int addMinimizedWindow(SimDockMinimizedWindow window);
  int addHandoffItem(SimDockHandoffItem item);
  void removeItem(int id);
  // What AXPress on the item answers (0 unless set). A minimized window pressed with 0 leaves the
  // Dock and is restored; any other answer leaves it where it is.
  void setItemPressResult(int id, platform::AXError result);
  // The Dock's element for the item; 0 while it is not shown.
  SimAccessibilityTree::ObjectId itemObject(int id);
  // The minimized windows restored by a press without a restore hook of their own, in order.
  std::vector<SimDockMinimizedWindow> restoredWindows() const;

  std::shared_ptr<SimAccessibilityTree> accessibilityTree(int32_t processIdentifier) override;

  // Menus (sim/SimDockMenus.cpp). Only one is open at a time; AXCancel or a press on a leaf closes it.
  // The menu of the item whose URL has this path (or, for a web address, this absolute string), in
  // place of the default of its kind.
  void setMenu(std::string_view itemPath, SimDockMenu menu);
  // What an item with this subrole shows without one set, in the Dock's language.
  SimDockMenu defaultMenu(std::string_view subrole) const;
  // The Dock's titles of "Remove from Dock" and "Options" in its language.
  std::string removeFromDockTitle() const;
  std::string optionsTitle() const;
  void setRemoval(SimDockRemoval removal);
  // Opens the item's menu at once, as the user would with a right-click; false without such an item.
  bool openMenuAsUser(std::string_view itemPath);
  // The open menu's element object; nullopt when none is open or it has not appeared yet.
  std::optional<SimAccessibilityTree::ObjectId> openMenuObject();
  std::vector<SimDockMenuCommand> menuCommands() const;

  // Told the Dock's layout each time it launches or lays out its tree again, and null when it goes
  // away, so that its on-screen window can follow. Called with the Dock's lock held: the observer
  // must not call back into the Dock.
  using LayoutObserver = std::function<void(const SimDockLayout*)>;
  void setLayoutObserver(LayoutObserver observer);

 private:
  struct ShownItem;

  void launchLocked();
  void terminateLocked();
  int handleSignal(int32_t pid, int signal);
  // Reads the preference file into the tiles the Dock shows.
  void readPreferencesLocked();
  // Lays out the items for the running applications and updates the tree in place: items that stay
  // keep their elements.
  void followProcessesLocked();
  void updateTreeLocked(const std::vector<platform::RunningApplication>& running);
  std::vector<ShownItem> shownItemsLocked(const std::vector<platform::RunningApplication>& running) const;
  platform::RunningApplication dockApplication() const;
  platform::AXError pressItem(SimAccessibilityTree::ObjectId object);
  platform::AXError pressAppTileLocked(const SimDockItem& item);
  // A minimized window or Handoff item behind an item key; nullptr for other items.
  struct ExtraItem {
    std::optional<SimDockMinimizedWindow> window;
    std::optional<SimDockHandoffItem> handoff;
    platform::AXError pressResult = platform::AXError::success;
  };
  ExtraItem* extraItemLocked(const std::string& key);

  // Menus (sim/SimDockMenus.cpp).
  struct MenuState;
  void installMenuActionLocked(SimAccessibilityTree::ObjectId item);
  void loadMenuTitlesLocked();
  // Brings the open menu up to the clock: a delayed opening, submenus filling, a replacement.
  void settleMenusLocked();
  platform::AXError showMenuLocked(SimAccessibilityTree::ObjectId item, bool asUser);
  platform::AXError cancelMenuLocked(SimAccessibilityTree::ObjectId menu);
  platform::AXError pressMenuEntryLocked(SimAccessibilityTree::ObjectId entry, bool showMenu);
  void closeMenuLocked();
  void scheduleRemovalLocked(const SimDockItem& item);
  void dropTileLocked(const Url& url);
  void dropTileFromFile(const Url& url, bool keepsInRecents);

  Host host_;
  mutable std::mutex mutex_;
  SimDockOptions options_;
  std::shared_ptr<SimDockBridge> bridge_;

  bool running_ = false;
  bool relaunchPending_ = false;
  uint64_t launchGeneration_ = 0;
  int launches_ = 0;
  int32_t pid_ = 0;
  std::shared_ptr<SimAccessibilityTree> tree_;
  SimDockLayout layout_;
  std::vector<std::string> itemKeys_;  // parallel to layout_.items
  std::vector<platform::RunningApplication> builtFor_;
  std::optional<std::uint64_t> processChangesSeen_;
  std::vector<std::string> presses_;
  struct BadgeBoard;
  std::shared_ptr<BadgeBoard> badges_;  // shared with the tiles' status-label answers
  std::uint64_t layoutChanges_ = 0;
  std::map<std::string, platform::AXError, std::less<>> pressResults_;
  std::vector<SimDockActivation> activations_;
  LayoutObserver layoutObserver_;
  std::map<int, ExtraItem> extraItems_;  // by id, in the order added
  int nextExtraItem_ = 1;
  std::vector<SimDockMinimizedWindow> restoredWindows_;

  // From the preference file, read at launch.
  struct Preferences;
  std::unique_ptr<Preferences> preferences_;
  std::unique_ptr<MenuState> menus_;
};

}  // namespace velmora::sim
