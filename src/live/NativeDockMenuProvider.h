#pragma once

// Reads the context menu that Apple's Dock shows for an item and presses an entry of it, through
// Accessibility, on the provider's own queue ("Velmora.NativeMenus", the one queue allowed to sleep
// while it polls). Nothing is read or pressed in a menu that is not proven to belong to the item
// (live/DockMenuOwnership.h), a press happens only in a menu found unchanged since the user saw it, and
// every failure ends with one of a fixed set of sentences for the user. One request at a time: a second
// one is refused, not queued.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/DiagnosticsKeys.h"
#include "base/Error.h"
#include "live/NativeDockMenuItem.h"
#include "model/DockEntry.h"
#include "platform/Services.h"

namespace velmora {

// Bounds of one request.
inline constexpr double kNativeMenuBudget = 2.5;        // seconds for the whole request
inline constexpr double kNativeMenuCloseBudget = 0.6;   // a fresh budget for each close
inline constexpr double kNativeMenuReadTimeout = 0.05;  // messaging timeout of every attribute read
inline constexpr double kNativeMenuActionTimeout = 0.1;
inline constexpr double kNativeMenuPollInterval = 0.035;
inline constexpr std::size_t kMenuTreeElementLimit = 700;  // elements of one tree snapshot
inline constexpr int kMenuTreeDeepestParent = 9;           // children at depth 10 or deeper fail it
inline constexpr int kMenuLevelLimit = 7;                  // menu levels 0 to 6 are read
inline constexpr std::size_t kMenuLevelEntryLimit = 150;
inline constexpr int kSubmenuFillPolls = 5;

// The identity of the Trash item, which has no URL of its own to match by.
inline constexpr const char* kNativeTrashIdentity = "native:trash";

// The sentences a request can end with.
namespace NativeMenuMessage {
inline constexpr const char* unavailable =
    "The native Dock menu is unavailable. Check Velmora's Accessibility access.";
inline constexpr const char* notActionable =
    "Use Apple's Dock to choose between these same-name or unavailable menu items.";
inline constexpr const char* menuAlreadyOpen = "Close the open menu in Apple's Dock, then try again.";
inline constexpr const char* itemNotIdentified = "The matching app could not be identified in Apple's Dock.";
inline constexpr const char* readSafety =
    "The native Dock menu could not be read safely. Try opening it again.";
inline constexpr const char* menuChanged =
    "This app's Dock menu changed. Open its menu again before choosing an action.";
inline constexpr const char* pressUnconfirmed =
    "macOS did not confirm that menu action. Check the app before trying again.";
inline constexpr const char* closeFailed = "Close this app's menu in Apple's Dock before continuing.";
}  // namespace NativeMenuMessage

// An error of domain "Velmora.NativeMenu", code 1, with the sentence as its description.
Error nativeMenuError(std::string message);

using NativeMenuReadResult = std::variant<NativeDockMenuSnapshot, Error>;
// Nothing on success.
using NativeMenuPerformResult = std::optional<Error>;

class NativeDockMenuProvider {
 public:
  explicit NativeDockMenuProvider(const platform::Services& services);
  ~NativeDockMenuProvider();
  NativeDockMenuProvider(const NativeDockMenuProvider&) = delete;
  NativeDockMenuProvider& operator=(const NativeDockMenuProvider&) = delete;

  // Opens the entry's menu in the Dock, proves it is the item's, reads it and closes it again. The
  // completion runs once on the main thread: before this returns when the request is refused,
  // otherwise after the work on the queue. Main thread only (anything else stops the process).
  void readNativeMenu(const DockEntry& entry, std::function<void(NativeMenuReadResult)> completion);

  // Presses the entry at `path` of the menu the user chose from, after opening the Dock's menu again
  // and finding it equal to `snapshot`, checking title, state and ownership at every step of the path.
  // Same threading as readNativeMenu.
  void performNativeMenuItem(const DockEntry& entry, const NativeDockMenuSnapshot& snapshot,
                             const MenuPath& path, std::function<void(NativeMenuPerformResult)> completion);

  // From an accepted request until its completion is delivered. Main thread only.
  bool busy() const;

  // What the shell last showed of the Dock's menus, as its menu code records the results it used:
  // the last snapshot read successfully (none after a failed read), and "not-opened", "captured",
  // "action-confirmed" or the description of the last read or press error. Main thread only.
  void recordReadResult(const NativeMenuReadResult& result);
  void recordPerformResult(const NativeMenuPerformResult& result);
  const std::optional<NativeDockMenuSnapshot>& lastNativeMenuSnapshot() const { return lastSnapshot_; }
  const std::string& lastNativeMenuStatus() const { return lastStatus_; }
  // The diagnostics file's "nativeMenuStatus" (the status word), "nativeMenuItems" (the snapshot's
  // top-level items as menu item objects) and "nativeMenuMetadata" (its rows); empty lists without a
  // snapshot.
  void addDiagnostics(DiagnosticsKeys& keys) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::optional<NativeDockMenuSnapshot> lastSnapshot_;
  std::string lastStatus_ = "not-opened";
};

}  // namespace velmora
