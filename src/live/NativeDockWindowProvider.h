#pragma once

// The minimized windows Apple's Dock shows, read with stable tokens as one snapshot with a status
// word, and the restore of one by pressing its item in the Dock once it is proven to be the item the
// bar shows.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "base/DiagnosticsKeys.h"
#include "live/NativeDockActivation.h"
#include "live/NativeDockWindow.h"
#include "model/DockEntry.h"
#include "platform/Services.h"

namespace velmora {

// Bounds of one read and one restore.
inline constexpr double kNativeWindowMessagingTimeout = 0.04;  // seconds, every element asked
inline constexpr double kNativeWindowWalkBudget = 0.3;
inline constexpr std::size_t kNativeWindowWalkEntryLimit = 700;  // queue entries, repeats included
inline constexpr int kNativeWindowWalkDeepestParent = 4;

class NativeDockWindowProvider {
 public:
  explicit NativeDockWindowProvider(const platform::Services& services);
  ~NativeDockWindowProvider();
  NativeDockWindowProvider(const NativeDockWindowProvider&) = delete;
  NativeDockWindowProvider& operator=(const NativeDockWindowProvider&) = delete;

  // Reads the minimized windows on the provider's queue ("Velmora.NativeWindows"), replaces the
  // snapshot and calls `completion` once on the main thread with whether it changed: "current" with
  // every window found, or no windows with "permission-required" or "dock-unavailable", after which
  // every token is forgotten. While a refresh is in flight a new one is dropped and its completion
  // never called. Main thread only.
  void refreshNativeWindows(std::function<void(bool changed)> completion);

  // The last delivered read ("not-read" before the first). Main thread only.
  const NativeDockWindowSnapshot& snapshot() const;
  const std::vector<NativeDockWindow>& windows() const { return snapshot().windows; }

  // "nativeWindowStatus" (the snapshot's status word) and "nativeWindows" (one object per window in
  // its order, with its "id" token and "title").
  void addDiagnostics(DiagnosticsKeys& keys) const;

  // Restores the entry's window by pressing its item, once a new walk finds that very element alone
  // and its title and document still match the entry. A window entry with trust and a running Dock
  // completes later on the main thread; anything else unavailable before this returns. Main thread
  // only.
  void activateNativeWindow(const DockEntry& entry,
                            std::function<void(NativeDockActivationResult)> completion);

  bool isRefreshInFlight() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace velmora
