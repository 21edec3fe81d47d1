// The delegate's answers to a tile's menu request and to files dropped on a tile, and the keyboard
// focus command: the Dock's own menu rebuilt or the basic menu, the commands chosen in them, and the
// drop's status word.

#include <algorithm>

#include "app/EntryActivation.h"
#include "app/EntryPoint.h"
#include "app/LaunchRules.h"
#include "app/TileMenus.h"
#include "app/VelmoraDelegate.h"
#include "kit/View.h"
#include "live/DockPinActions.h"
#include "model/DockFileDrops.h"
#include "ui/VelmoraSurface.h"

namespace velmora {

namespace {

// A press of a rebuilt item and a removal from the basic menu wait until the menu has closed.
constexpr double kNativeMenuPressDelay = 0.12;
constexpr double kPinRemovalDelay = 0.2;

}  // namespace

// Tile menus.

void VelmoraDelegate::showEntryMenu(const DockEntry& entry, const kit::Event* event, kit::View& tile) {
  // Taken from the event now, since the native menu is read asynchronously and the event pointer
  // may not be valid by the time the answer arrives.
  const std::optional<Point> location = eventScreenLocation(event);
  if (mayShowNativeMenu(entry.kind) && services_.accessibility.isProcessTrusted()) {
    // Counts the pending read as an open menu until presentEntryMenu takes it back. It is raised
    // before the call, so that even an immediate answer finds it counted.
    ++menuDepth_;
    // The callback owns a copy of the entry but holds delegate and tile weakly: a slow answer must
    // not keep a removed bar alive.
    nativeMenus_.readNativeMenu(entry, [weak = weak_from_this(), weakTile = tile.weak_from_this(), entry,
                                        location](NativeMenuReadResult result) {
      if (auto self = weak.lock()) self->presentEntryMenu(result, weakTile, entry, location);
    });
    return;
  }
  // Entries whose kind has no native menu to show, and all entries while access is missing, get
  // the basic menu at once, with no read and no count.
  popUpEntryMenu(*buildBasicEntryMenu(entry), location, tile);
}

void VelmoraDelegate::presentEntryMenu(const NativeMenuReadResult& result,
                                       const std::weak_ptr<kit::View>& tile, const DockEntry& entry,
                                       const std::optional<Point>& eventLocation) {
  // Undoes the count from showEntryMenu. It has to come before the early return below, or a
  // vanished tile would leave the count raised for good. The lower bound keeps it from going
  // negative.
  menuDepth_ = std::max(0, menuDepth_ - 1);
  // The bars may have been rebuilt meanwhile: a menu over a tile that is gone would float anywhere.
  auto view = tile.lock();
  if (!view || !view->window()) return;
  // Recorded before the diagnostics are written, so that they can include this read.
  nativeMenus_.recordReadResult(result);
  writeDiagnosticsIfRequested();
  if (const auto* snapshot = std::get_if<NativeDockMenuSnapshot>(&result)) {
    // The handler copies the snapshot because `result` is only borrowed for this call, while a
    // choice comes later. A choice is reported as a path into that same snapshot, so the two have
    // to travel together.
    auto menu = buildNativeMenu(snapshot->items, {}, weak_from_this(),
                                [weak = weak_from_this(), entry, snapshot = *snapshot](const MenuPath& path) {
                                  if (auto self = weak.lock())
                                    self->performNativeMenuChoice(entry, snapshot, path);
                                });
    popUpEntryMenu(*menu, eventLocation, *view);
    return;
  }
  // Any result other than a snapshot falls back to the basic menu, with a header saying that the
  // native one is unavailable.
  auto menu = buildBasicEntryMenu(entry);
  insertNativeMenuUnavailableHeader(*menu);
  popUpEntryMenu(*menu, eventLocation, *view);
}

void VelmoraDelegate::popUpEntryMenu(kit::Menu& menu, const std::optional<Point>& eventLocation,
                                     const kit::View& tile) {
  popUpTileMenu(menu, services_, eventLocation, tile,
                isQAForeground(arguments_, ownBundleIdentifier().value_or("")));
}

void VelmoraDelegate::performNativeMenuChoice(const DockEntry& entry, const NativeDockMenuSnapshot& snapshot,
                                              const MenuPath& path) {
  // Entry, snapshot and path are copied into the delayed closure, since the menu they came from
  // may be gone when it runs.
  services_.dispatch.mainQueue().asyncAfter(kNativeMenuPressDelay, [weak = weak_from_this(), entry, snapshot,
                                                                    path] {
    auto self = weak.lock();
    if (!self) return;
    // A second count, separate from the one for reading: it spans the press, from here until the
    // result callback lowers it again. The waiting time before the press is not counted.
    ++self->menuDepth_;
    self->nativeMenus_.performNativeMenuItem(entry, snapshot, path, [weak](NativeMenuPerformResult result) {
      auto self = weak.lock();
      if (!self) return;
      self->menuDepth_ = std::max(0, self->menuDepth_ - 1);
      self->nativeMenus_.recordPerformResult(result);
      self->writeDiagnosticsIfRequested();
      // The result holds an error or nothing: an empty one means the press succeeded, and only a
      // failure is shown.
      if (result) showMessage(self->services_, result->description);
    });
  });
}

// Fills a set of commands and hands them to buildBasicTileMenu with the entry. Each command owns
// its copy of what it needs, because it runs after this function has returned. Those that use the
// delegate's members check that it still exists; the others need the services alone.
std::shared_ptr<kit::Menu> VelmoraDelegate::buildBasicEntryMenu(const DockEntry& entry) {
  std::weak_ptr<VelmoraDelegate> weak = weak_from_this();
  platform::Services& services = services_;
  // Shared ending of both pin removals: an error is shown and the bars stay as they are, success
  // refreshes them.
  auto removed = [weak](std::optional<Error> error) {
    auto self = weak.lock();
    if (!self) return;
    if (error) {
      showMessage(self->services_, error->description);
    } else {
      self->refreshSurfaces(true);
    }
  };

  BasicTileMenuCommands commands;
  commands.open = [weak, entry] {
    if (auto self = weak.lock()) self->activateEntry(entry, true);
  };
  // Hidden or not is asked again when the command runs: the app may have changed since the menu opened.
  commands.toggleHidden = [&services](int pid) {
    // The list is fetched anew, so a process that has ended in the meantime matches nothing and
    // the command has no effect.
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
  // Unlike removeAppPin, this one needs the delegate's pinEditor_, so it is dropped if the
  // delegate has gone when the delay ends.
  commands.removeOthersPin = [&services, weak, entry, removed] {
    services.dispatch.mainQueue().asyncAfter(kPinRemovalDelay, [weak, entry, removed] {
      if (auto self = weak.lock())
        self->pinEditor_.removePinFromPreferences(entry.id, DockPinSection::others, removed);
    });
  };
  commands.setStackOption = [weak, entry](const std::string& key, std::int64_t value) {
    auto self = weak.lock();
    if (!self) return;
    self->pinEditor_.setStackOption(entry.id, key, value, [weak](std::optional<Error> error) {
      auto self = weak.lock();
      if (!self) return;
      if (error) showMessage(self->services_, error->description);
      // Refreshes after an error too, unlike `removed`, so the bars are brought up to date whether
      // or not the option was stored.
      self->refreshSurfaces(true);
    });
  };
  commands.openItem = [&services](const Url& url) { services.workspace.open(url); };
  commands.revealInFinder = [&services](const Url& url) {
    services.workspace.activateFileViewerSelecting({url});
  };

  // Borrows `this` and `entry` by reference, so it may be called only while both exist; it is not
  // fit to be kept for later like the commands above.
  auto stackOptions = [this, &entry] {
    return readStackOptions(entry, [this] { return pinEditor_.readPreferences(); });
  };
  return buildBasicTileMenu(entry, services_, stackOptions, commands, weak_from_this());
}

// Drops on app tiles.

bool VelmoraDelegate::handleFileDrop(const std::vector<Url>& urls, const DockEntry& entry) {
  // The order of the tests matters: the URL is known to be present before canOpenFiles receives
  // it.
  if (entry.kind == DockEntryKind::app && entry.url &&
      DockFileDrops::canOpenFiles(urls, entry.url, services_.files, services_.launchServices)) {
    // Set before the request, because the callback writes the final word. Set afterwards, it could
    // replace an "open-confirmed" that had already arrived.
    lastFileDropStatus_ = "open-requested";
    const bool requested = DockFileDrops::openFiles(
        urls, entry.url,
        [weak = weak_from_this()](std::optional<Error> error) {
          if (auto self = weak.lock()) self->handleOpenFilesResult(error);
        },
        services_.files, services_.launchServices, services_.dispatch);
    // A request that could not be started falls through, and "declined" replaces "open-requested".
    if (requested) return true;
  }
  lastFileDropStatus_ = "declined";
  return false;
}

// Gives the real outcome of a drop; the true returned by handleFileDrop meant only that opening
// was requested. The status changes first, so that the diagnostics show the new word.
void VelmoraDelegate::handleOpenFilesResult(const std::optional<Error>& error) {
  lastFileDropStatus_ = error ? "open-failed" : "open-confirmed";
  writeDiagnosticsIfRequested();
  if (error) showMessage(services_, error->description);
}

}  // namespace velmora
