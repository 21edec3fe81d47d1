#pragma once

// What the bars hand up, answered: a tile's menu (the Dock's own, rebuilt, or the basic one) and the
// commands chosen in it, files dropped on a tile, pins moved or removed, stack options, the icon size
// from a resize handle. It owns the Dock's menu reader and the pin editor, with the status words of
// menus, drops and pin edits and their keys of the diagnostics file. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Diagnostics.h"
#include "kit/Menu.h"
#include "live/DockPinEditor.h"
#include "live/NativeDockMenuProvider.h"
#include "model/DockEntry.h"
#include "platform/Services.h"
#include "ui/BarActions.h"

namespace velmora {

class TileActionHandler final : public std::enable_shared_from_this<TileActionHandler> {
  struct PassKey {};

 public:
  // What the actions ask of the rest of the program. The delegate that owns the handler answers them;
  // they are called only while it exists.
  struct Hooks {
    // A tile's activation, routed by kind (and modifier keys when honoured).
    std::function<void(const DockEntry&, bool honoringModifiers)> activateEntry;
    // A file drag held over a folder tile opens its stack there.
    std::function<void(const DockEntry&, kit::View& tile)> showStackAtTile;
    // The sync refresh.
    std::function<void(bool force)> refreshBars;
    // The Dock's artwork read again (a folder's or the Trash's picture may have changed).
    std::function<void()> refreshArtwork;
    std::function<void()> writeDiagnostics;
    // A read or press of the Dock's menu holds the bars still (true) until it has ended (false).
    std::function<void(bool held)> holdBars;
    // Counts the tile menus' openings and closings with the other menus that hold the bars still.
    std::weak_ptr<kit::MenuDelegate> openMenus;
  };

  // `foregroundTestRun`: a test run in the foreground shows its menus without tracking them.
  static std::shared_ptr<TileActionHandler> make(platform::Services& services, bool foregroundTestRun,
                                                 Hooks hooks);
  TileActionHandler(PassKey, platform::Services& services, bool foregroundTestRun, Hooks hooks);
  TileActionHandler(const TileActionHandler&) = delete;
  TileActionHandler& operator=(const TileActionHandler&) = delete;

  // The actions every bar gets; each holds the handler weakly.
  BarActions barActions();

  // A tile's menu request (right-click, keyboard or accessibility): the Dock's own menu of the item
  // while Accessibility is trusted and the kind has one, otherwise the basic menu.
  void showEntryMenu(const DockEntry& entry, const kit::Event* event, kit::View& tile);
  // Files dropped on a tile: opened with the app when it is an app that accepts every one of them
  // ("open-requested"), otherwise refused ("declined").
  bool handleFileDrop(const std::vector<Url>& urls, const DockEntry& entry);
  // A pin dropped on a bar: "saving", then the pin editor's move; its result is recorded as
  // "saved-and-dock-reloaded" or "unconfirmed" (with the error shown), and the bars are rebuilt.
  void pinAction(const std::optional<std::string>& draggedID, const std::optional<Url>& url,
                 const std::optional<std::string>& destinationID, DockPinSection section);

  // Pin moves, removals and stack options, and whether one is under way.
  DockPinEditor& pinEditor() { return pinEditor_; }

  // nativeMenuStatus, nativeMenuItems, nativeMenuMetadata, lastFileDropStatus and lastPinEditStatus.
  void addDiagnostics(DiagnosticsKeys& keys) const;

 private:
  std::shared_ptr<kit::Menu> buildBasicEntryMenu(const DockEntry& entry);
  void presentEntryMenu(const NativeMenuReadResult& result, const std::weak_ptr<kit::View>& tile,
                        const DockEntry& entry, const std::optional<Point>& eventLocation);
  void performNativeMenuChoice(const DockEntry& entry, const NativeDockMenuSnapshot& snapshot,
                               const MenuPath& path);
  void popUpEntryMenu(kit::Menu& menu, const std::optional<Point>& eventLocation, const kit::View& tile);
  void handleOpenFilesResult(const std::optional<Error>& error);
  // The end of a move, copy or trash of files dropped on a folder or the Trash tile: its error shown,
  // then the artwork read again.
  void handleFileOperationResult(const std::optional<Error>& error);
  void handlePinMoveResult(const std::optional<Error>& error);

  platform::Services& services_;
  const bool foregroundTestRun_;
  const Hooks hooks_;
  NativeDockMenuProvider nativeMenus_;
  DockPinEditor pinEditor_;
  std::string lastFileDropStatus_ = "none";
  std::string lastPinEditStatus_ = "none";
};

}  // namespace velmora
