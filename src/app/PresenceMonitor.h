#pragma once

// The 0.12 s presence tick: whether Apple's Dock shows on each bar's display at its edge (the
// Dock-presence scan, when due), each bar shown or hidden, then window spacing switched on or off,
// handed the visible bars' strips and, while no menu is open, one pass. It owns window spacing.
// Main thread only.

#include <memory>
#include <vector>

#include "app/Diagnostics.h"
#include "kit/Application.h"
#include "model/DockPreferences.h"
#include "platform/Services.h"
#include "ui/InteractionHold.h"
#include "windows/WindowSpaceManager.h"

namespace velmora {

class VelmoraSurface;

class PresenceMonitor final : public std::enable_shared_from_this<PresenceMonitor> {
  struct PassKey {};

 public:
  static constexpr double kPresenceInterval = 0.12;
  static constexpr double kPresenceTolerance = 0.03;

  // `bars` and `preferences` are the delegate's own (the bars of the moment and the Dock's
  // preferences as last read); they, `application`, `services` and `hold` outlive the monitor.
  static std::shared_ptr<PresenceMonitor> make(kit::Application& application, platform::Services& services,
                                               const InteractionHold& hold,
                                               const std::vector<std::shared_ptr<VelmoraSurface>>& bars,
                                               const DockPreferences& preferences);
  PresenceMonitor(PassKey, kit::Application& application, platform::Services& services,
                  const InteractionHold& hold, const std::vector<std::shared_ptr<VelmoraSurface>>& bars,
                  const DockPreferences& preferences);
  PresenceMonitor(const PresenceMonitor&) = delete;
  PresenceMonitor& operator=(const PresenceMonitor&) = delete;

  // The tick scheduled in the default run-loop mode (it waits while a menu or a drag is tracked).
  void start();
  // The tick ends and the windows that spacing moved go back.
  void stop();
  // One presence and spacing pass now; nothing unless started.
  void update();
  // New bars: the Dock's presence is scanned again at once.
  void barsRebuilt();

  WindowSpaceManager& windowSpace() { return windowSpace_; }
  // When the next Dock-presence scan is due without the pointer at a Dock edge (Dispatch clock).
  double nextDockPresenceCheck() const { return nextDockPresenceCheck_; }

  // Window spacing's keys.
  void addDiagnostics(DiagnosticsKeys& keys) { windowSpace_.addDiagnostics(keys); }

 private:
  void scanForNativeDock(double now);
  // `manuallyHidden` and `menuOpen`: the setting and the hold as the tick just read them.
  void updateWindowSpacing(bool manuallyHidden, bool menuOpen);

  kit::Application& application_;
  platform::Services& services_;
  const InteractionHold& hold_;
  const std::vector<std::shared_ptr<VelmoraSurface>>& bars_;
  const DockPreferences& preferences_;
  WindowSpaceManager windowSpace_;
  std::shared_ptr<platform::Timer> presenceTimer_;
  bool running_ = false;
  double nextDockPresenceCheck_ = 0;
};

}  // namespace velmora
