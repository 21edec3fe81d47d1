#pragma once

// The 1.0 s native-state tick: the Dock's minimized windows and its live items (each kept by its
// provider) and the full-screen scan (applied to the bars), each read independent of the others.
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "live/NativeDockItemProvider.h"
#include "live/NativeDockWindow.h"
#include "live/NativeDockWindowProvider.h"
#include "platform/Services.h"
#include "windows/WorkspaceVisibility.h"

namespace velmora {

class VelmoraSurface;

class NativeStatePoller final : public std::enable_shared_from_this<NativeStatePoller> {
  struct PassKey {};

 public:
  static constexpr double kPollInterval = 1.0;
  static constexpr double kPollTolerance = 0.15;

  // What a read's result asks of the rest of the program; called only while the delegate that owns
  // the poller exists.
  struct Hooks {
    // The minimized windows differ from their provider's last ones: they are entries of the bars.
    std::function<void()> windowsChanged;
    // A live-item read ended; `changed` when the items differ from the last ones.
    std::function<void(bool changed)> itemsChanged;
  };

  // `bars` is the delegate's own list of the bars of the moment; it and `services` outlive the poller.
  static std::shared_ptr<NativeStatePoller> make(platform::Services& services,
                                                 const std::vector<std::shared_ptr<VelmoraSurface>>& bars,
                                                 Hooks hooks);
  NativeStatePoller(PassKey, platform::Services& services,
                    const std::vector<std::shared_ptr<VelmoraSurface>>& bars, Hooks hooks);
  NativeStatePoller(const NativeStatePoller&) = delete;
  NativeStatePoller& operator=(const NativeStatePoller&) = delete;

  // The tick scheduled (in every run-loop mode), then the windows read at once; the live items come
  // with the first tick.
  void start();
  void stop();
  // The minimized windows read again now (a wake, a window restored); nothing unless started.
  void readWindows();

  const std::vector<NativeDockWindow>& windows() const { return windows_.windows(); }
  NativeDockWindowProvider& windowProvider() { return windows_; }
  NativeDockItemProvider& itemProvider() { return items_; }
  WorkspaceVisibility& workspaceVisibility() { return workspaceVisibility_; }

 private:
  void tick();
  // A full-screen scan's result (top-left-origin frames): which bars' displays a full-screen window
  // covers.
  void applyFullScreenFrames(const std::vector<Rect>& frames);

  platform::Services& services_;
  const std::vector<std::shared_ptr<VelmoraSurface>>& bars_;
  const Hooks hooks_;
  NativeDockWindowProvider windows_;
  NativeDockItemProvider items_;
  WorkspaceVisibility workspaceVisibility_;
  std::shared_ptr<platform::Timer> pollTimer_;
  bool running_ = false;
};

}  // namespace velmora
