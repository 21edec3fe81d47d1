#pragma once

// The live Dock's own item list (running apps that are not pinned, recents, minimized windows,
// Handoff items, separators, in its order), each item with a token that stays while it is the same
// element of the same Dock process; the press of such an item; and the merge of the list into the
// bar's composed entries.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "live/NativeDockActivation.h"
#include "live/NativeDockItem.h"
#include "live/NativeDockItemMerge.h"
#include "live/NativeDockWindow.h"
#include "model/DockEntry.h"
#include "platform/Services.h"

namespace velmora {

// Bounds of one read and one press.
inline constexpr double kNativeItemMessagingTimeout = 0.025;  // seconds, every element asked
inline constexpr double kNativeItemWalkBudget = 0.25;
inline constexpr std::size_t kNativeItemWalkEntryLimit = 40;   // examined elements before the item list
inline constexpr std::size_t kNativeItemListChildLimit = 300;  // an "AXList" this long is not the Dock's

class NativeDockItemProvider {
 public:
  explicit NativeDockItemProvider(const platform::Services& services);
  ~NativeDockItemProvider();
  NativeDockItemProvider(const NativeDockItemProvider&) = delete;
  NativeDockItemProvider& operator=(const NativeDockItemProvider&) = delete;

  // Reads the live items on the provider's queue ("Velmora.NativeItems"), replaces `items` and calls
  // `completion` once on the main thread with whether they changed. A read that cannot be made (no
  // trust, no Dock, no item list with the Trash within the bounds) delivers no items and forgets
  // every token. While a refresh is in flight a new one is dropped and its completion never called.
  // Main thread only.
  void refreshNativeItems(std::function<void(bool changed)> completion);

  // The last delivered read, in the Dock's order. Main thread only.
  const std::vector<NativeDockItem>& items() const;

  // Presses the live item whose token is the entry's id, after finding that very element once in a
  // new walk of the same Dock process. Untrusted: unavailable before this returns; otherwise the
  // result comes later on the main thread. Main thread only.
  void activateNativeItem(const DockEntry& entry, std::function<void(NativeDockActivationResult)> completion);

  // The composed entries rebuilt from `items` (NativeDockItemMerge.h). Main thread only.
  std::vector<DockEntry> mergeNativeDockItems(const std::vector<DockEntry>& entries,
                                              const std::vector<NativeDockWindow>& windows) const;

  bool isRefreshInFlight() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace velmora
