/*
 * Answers what the bars' tiles ask for. The closures from barActions lead each request to the
 * hooks, the Dock's menu reader, the pin editor or the platform services, and results that come
 * later return to this class to be shown, recorded and followed by a refresh. A menu request
 * becomes either the Dock's own menu, read asynchronously while the bars are held still, or the
 * basic menu built at once. Late callbacks hold the handler weakly and copy the entry they
 * concern, since the bars and their tiles may be rebuilt in between. The status words set on the
 * way are what addDiagnostics reports.
 */
#include "app/TileActionHandler.h"

#include <cmath>
#include <cstdint>

#include "app/EntryActivation.h"
#include "app/EntryPoint.h"
#include "app/LaunchRules.h"
#include "app/StatusMenuController.h"
#include "app/TileMenus.h"
#include "kit/View.h"
#include "live/DockPinActions.h"
#include "model/DockFileDrops.h"
#include "model/DockFileManagement.h"

namespace velmora {

namespace {

// A press of a rebuilt item and a removal from the basic menu wait until the menu has closed.
constexpr double kNativeMenuPressDelay = 0.12;
constexpr double kPinRemovalDelay = 0.2;
constexpr const char* kDockSizeNotSaved = "The Dock size is managed or could not be saved.";

// Halves away from zero, as the icon-size handle's size is stored.
std::int64_t roundedIconSize(double size) {
  // For example 47.5 gives 48 and 52.4 gives 52. The cast has no defined result for NaN or
  // infinity, so the caller turns those away first.
  return static_cast<std::int64_t>(std::round(size));
}

}  // namespace

std::shared_ptr<TileActionHandler> TileActionHandler::make(platform::Services& services,
                                                           bool foregroundTestRun, Hooks hooks) {
  // The handler has to live in a shared pointer. Without one, weak_from_this yields an empty
  // pointer and the callbacks made from it would silently do nothing.
  return std::make_shared<TileActionHandler>(PassKey{}, services, foregroundTestRun, std::move(hooks));
}

TileActionHandler::TileActionHandler(PassKey, platform::Services& services, bool foregroundTestRun,
                                     Hooks hooks)
    : services_(services),
      foregroundTestRun_(foregroundTestRun),
      hooks_(std::move(hooks)),
      nativeMenus_(services),
      pinEditor_(services) {}

// Once the handler is gone, a call finds the weak pointer empty and does nothing, apart from the
// file transfer and the resize, which work on the services alone. Those two capture the services
// by reference, so the services must outlive the bars.
BarActions TileActionHandler::barActions() {
  std::weak_ptr<TileActionHandler> weak = weak_from_this();
  BarActions actions;
  // True lets held modifier keys take part in routing the click; the spring action passes false
  // for an app.
  actions.openAction = [weak](const DockEntry& entry) {
    if (auto self = weak.lock()) self->hooks_.activateEntry(entry, true);
  };
  actions.menuAction = [weak](const DockEntry& entry, const kit::Event* event, kit::View& tile) {
    if (auto self = weak.lock()) self->showEntryMenu(entry, event, tile);
  };
  actions.dropAction = [weak](const DockEntry& entry, const std::vector<Url>& urls) {
    auto self = weak.lock();
    // False, from a missing handler or a declined drop, tells the tile that the files were not
    // taken.
    return self && self->handleFileDrop(urls, entry);
  };
  // A drag held over a folder opens its stack; over an app, the app opens as a plain click would.
  actions.springAction = [weak](const DockEntry& entry, kit::View& tile) {
    // Kinds other than folder and app have no spring action and fall through both tests.
    auto self = weak.lock();
    if (!self) return;
    if (entry.kind == DockEntryKind::folder) self->hooks_.showStackAtTile(entry, tile);
    if (entry.kind == DockEntryKind::app) self->hooks_.activateEntry(entry, false);
  };
  // The transfer starts also when the handler has gone meanwhile; then its end is not reported.
  actions.fileManagementAction = [weak, &services = services_](const DockEntry& entry,
                                                               const std::vector<Url>& urls,
                                                               platform::DragOperation operation) {
    // The returned value answers the drop itself, while a failure of the transfer arrives
    // separately through the completion.
    return DockFileManagement::performFileDrop(
        urls, entry, operation,
        [weak](std::optional<Error> error) {
          if (auto self = weak.lock()) self->handleFileOperationResult(error);
        },
        services.files, services.workspace, services.dispatch);
  };
  actions.pinAction = [weak](const std::optional<std::string>& draggedID, const std::optional<Url>& url,
                             const std::optional<std::string>& destinationID, DockPinSection section) {
    if (auto self = weak.lock()) self->pinAction(draggedID, url, destinationID, section);
  };
  // The size is written even when the handler has gone meanwhile.
  actions.resizeAction = [weak, &services = services_](double size) {
    // A size that is no number has no whole number to write.
    if (!std::isfinite(size)) return;
    const bool saved = saveDockSize(services, roundedIconSize(size));
    auto self = weak.lock();
    if (!self) return;
    if (saved) {
      // Forced, so that the bars are rebuilt with the stored size even when the refresh signature
      // compares equal.
      self->hooks_.refreshBars(true);
    } else {
      showMessage(services, kDockSizeNotSaved);
    }
  };
  return actions;
}

void TileActionHandler::addDiagnostics(DiagnosticsKeys& keys) const {
  nativeMenus_.addDiagnostics(keys);
  keys.set("lastFileDropStatus", lastFileDropStatus_);
  keys.set("lastPinEditStatus", lastPinEditStatus_);
}

// Tile menus.

void TileActionHandler::showEntryMenu(const DockEntry& entry, const kit::Event* event, kit::View& tile) {
  // The place is taken from the event now, because the event pointer is not kept for the
  // asynchronous read below.
  const std::optional<Point> location = eventScreenLocation(event);
  if (mayShowNativeMenu(entry.kind) && services_.accessibility.isProcessTrusted()) {
    // Taken before the read starts and given back in the first step of presentEntryMenu, which is
    // where the read ends.
    hooks_.holdBars(true);
    // The tile is held weakly and the entry by copy: a rebuild during the read may destroy the
    // tile, and the entry reference need not last that long.
    nativeMenus_.readNativeMenu(entry, [weak = weak_from_this(), weakTile = tile.weak_from_this(), entry,
                                        location](NativeMenuReadResult result) {
      if (auto self = weak.lock()) self->presentEntryMenu(result, weakTile, entry, location);
    });
    return;
  }
  popUpEntryMenu(*buildBasicEntryMenu(entry), location, tile);
}

void TileActionHandler::presentEntryMenu(const NativeMenuReadResult& result,
                                         const std::weak_ptr<kit::View>& tile, const DockEntry& entry,
                                         const std::optional<Point>& eventLocation) {
  // The release stands ahead of the early return, so that a tile that has vanished cannot leave
  // the bars held.
  hooks_.holdBars(false);
  // The bars may have been rebuilt meanwhile: a menu over a tile that is gone would float anywhere.
  auto view = tile.lock();
  if (!view || !view->window()) return;
  // A result whose tile has gone is dropped before this point and leaves the recorded status as it
  // was.
  nativeMenus_.recordReadResult(result);
  hooks_.writeDiagnostics();
  if (const auto* snapshot = std::get_if<NativeDockMenuSnapshot>(&result)) {
    // The choice comes after this call has ended, so the closure keeps its own copy of the
    // snapshot. The empty path marks the top level: choosing an item hands back its whole path,
    // which is looked up in that same snapshot.
    auto menu = buildNativeMenu(snapshot->items, {}, hooks_.openMenus,
                                [weak = weak_from_this(), entry, snapshot = *snapshot](const MenuPath& path) {
                                  if (auto self = weak.lock())
                                    self->performNativeMenuChoice(entry, snapshot, path);
                                });
    popUpEntryMenu(*menu, eventLocation, *view);
    return;
  }
  auto menu = buildBasicEntryMenu(entry);
  // Added after the build, because it puts its lines above the items that are already there.
  insertNativeMenuUnavailableHeader(*menu);
  popUpEntryMenu(*menu, eventLocation, *view);
}

void TileActionHandler::popUpEntryMenu(kit::Menu& menu, const std::optional<Point>& eventLocation,
                                       const kit::View& tile) {
  popUpTileMenu(menu, services_, eventLocation, tile, foregroundTestRun_);
}

void TileActionHandler::performNativeMenuChoice(const DockEntry& entry,
                                                const NativeDockMenuSnapshot& snapshot,
                                                const MenuPath& path) {
  // Everything the press needs is copied, since the menu and its closures may be gone after the
  // delay.
  services_.dispatch.mainQueue().asyncAfter(kNativeMenuPressDelay, [weak = weak_from_this(), entry, snapshot,
                                                                    path] {
    auto self = weak.lock();
    if (!self) return;
    // The hold begins with the press, not with the choice, and ends in the completion. There an
    // empty result means success; a filled one carries the description to show.
    self->hooks_.holdBars(true);
    self->nativeMenus_.performNativeMenuItem(entry, snapshot, path, [weak](NativeMenuPerformResult result) {
      auto self = weak.lock();
      if (!self) return;
      self->hooks_.holdBars(false);
      self->nativeMenus_.recordPerformResult(result);
      self->hooks_.writeDiagnostics();
      if (result) showMessage(self->services_, result->description);
    });
  });
}

std::shared_ptr<kit::Menu> TileActionHandler::buildBasicEntryMenu(const DockEntry& entry) {
  std::weak_ptr<TileActionHandler> weak = weak_from_this();
  platform::Services& services = services_;
  // The shared end of both kinds of pin removal. An error is shown and leaves the bars alone;
  // success forces a rebuild without the pin.
  auto removed = [weak](std::optional<Error> error) {
    auto self = weak.lock();
    if (!self) return;
    if (error) {
      showMessage(self->services_, error->description);
    } else {
      self->hooks_.refreshBars(true);
    }
  };

  BasicTileMenuCommands commands;
  commands.open = [weak, entry] {
    if (auto self = weak.lock()) self->hooks_.activateEntry(entry, true);
  };
  // Hidden or not is asked again when the command runs: the app may have changed since the menu opened.
  commands.toggleHidden = [&services](int pid) {
    // A process that has ended meanwhile matches nothing in the list, and the command then does
    // nothing.
    for (const auto& app : services.workspace.runningApplications()) {
      if (app.processIdentifier != pid) continue;
      if (app.isHidden) {
        services.workspace.unhide(pid);
      } else {
        services.workspace.hide(pid);
      }
    }
  };
  commands.quit = [&services](int pid) { services.workspace.terminate(pid); };
  // The removal through the Dock's menu starts also when the delegate has gone meanwhile.
  commands.removeAppPin = [&services, entry, removed] {
    services.dispatch.mainQueue().asyncAfter(kPinRemovalDelay, [&services, entry, removed] {
      DockPinActions::removePin(services, entry, removed);
    });
  };
  commands.removeOthersPin = [&services, weak, entry, removed] {
    // The pin editor belongs to the handler, so this removal is given up when the handler has gone
    // during the delay.
    services.dispatch.mainQueue().asyncAfter(kPinRemovalDelay, [weak, entry, removed] {
      if (auto self = weak.lock())
        self->pinEditor_.removePinFromPreferences(entry.id, DockPinSection::others, removed);
    });
  };
  commands.setStackOption = [weak, entry](const std::string& key, std::int64_t value) {
    auto self = weak.lock();
    if (!self) return;
    // The bars are refreshed after a failure too, unlike after a pin removal, so that they are
    // built from the options that are really stored.
    self->pinEditor_.setStackOption(entry.id, key, value, [weak](std::optional<Error> error) {
      auto self = weak.lock();
      if (!self) return;
      if (error) showMessage(self->services_, error->description);
      self->hooks_.refreshBars(true);
    });
  };
  commands.openItem = [&services](const Url& url) { services.workspace.open(url); };
  commands.revealInFinder = [&services](const Url& url) {
    services.workspace.activateFileViewerSelecting({url});
  };

  // These plain captures are good only during the build call below. The commands run later, so the
  // ones that need the entry copy it.
  auto stackOptions = [this, &entry] {
    return readStackOptions(entry, [this] { return pinEditor_.readPreferences(); });
  };
  return buildBasicTileMenu(entry, services_, stackOptions, commands, hooks_.openMenus);
}

// Drops on app tiles.

bool TileActionHandler::handleFileDrop(const std::vector<Url>& urls, const DockEntry& entry) {
  if (entry.kind == DockEntryKind::app && entry.url &&
      DockFileDrops::canOpenFiles(urls, entry.url, services_.files, services_.launchServices)) {
    // Set before the request: if the completion came back during the call, a later assignment
    // would overwrite its word.
    lastFileDropStatus_ = "open-requested";
    const bool requested = DockFileDrops::openFiles(
        urls, entry.url,
        [weak = weak_from_this()](std::optional<Error> error) {
          if (auto self = weak.lock()) self->handleOpenFilesResult(error);
        },
        services_.files, services_.launchServices, services_.dispatch);
    // A request that is refused after the check passed falls through and counts as declined, like
    // a tile that is no app or has no URL.
    if (requested) return true;
  }
  lastFileDropStatus_ = "declined";
  return false;
}

void TileActionHandler::handleOpenFilesResult(const std::optional<Error>& error) {
  lastFileDropStatus_ = error ? "open-failed" : "open-confirmed";
  hooks_.writeDiagnostics();
  if (error) showMessage(services_, error->description);
}

// The Trash's picture, or a folder's, may have changed on the Dock: its artwork is read again.
void TileActionHandler::handleFileOperationResult(const std::optional<Error>& error) {
  if (error) showMessage(services_, error->description);
  // Runs after a failure as well as after a success.
  hooks_.refreshArtwork();
}

// Pin moves.

void TileActionHandler::pinAction(const std::optional<std::string>& draggedID, const std::optional<Url>& url,
                                  const std::optional<std::string>& destinationID, DockPinSection section) {
  // Stands until the editor's completion reaches handlePinMoveResult, which replaces it with one
  // of the two final words.
  lastPinEditStatus_ = "saving";
  std::weak_ptr<TileActionHandler> weak = weak_from_this();
  pinEditor_.movePin(draggedID, url, destinationID, section, [weak](std::optional<Error> error) {
    if (auto self = weak.lock()) self->handlePinMoveResult(error);
  });
}

void TileActionHandler::handlePinMoveResult(const std::optional<Error>& error) {
  if (error) {
    lastPinEditStatus_ = "unconfirmed";
    showMessage(services_, error->description);
  } else {
    lastPinEditStatus_ = "saved-and-dock-reloaded";
  }
  // Either way the bars are rebuilt from the Dock's preferences, so after an unconfirmed move they
  // show the stored order and not the one the drag suggested.
  hooks_.refreshBars(true);
}

}  // namespace velmora
