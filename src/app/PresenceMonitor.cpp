/*
 * Decides on each timer tick, and at once after a bar rebuild, which bars give way to Apple's
 * Dock, which are shown, and which strips of the screens window spacing works with. update() keeps
 * a fixed order because later steps read what earlier ones left: the scan sets nativeDockPresent
 * on the surfaces, updateVisibility() settles the panels, and the strips are built from both. The
 * scan runs on its own schedule, so between scans the flags on the surfaces keep their last
 * answer.
 */
#include "app/PresenceMonitor.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/DockPresenceScan.h"
#include "app/LaunchRules.h"
#include "app/RepeatingTimer.h"
#include "app/SpacingRules.h"
#include "ui/DockLayout.h"
#include "ui/SurfaceVisibility.h"
#include "ui/VelmoraSurface.h"

namespace velmora {

std::shared_ptr<PresenceMonitor> PresenceMonitor::make(
    kit::Application& application, platform::Services& services, const InteractionHold& hold,
    const std::vector<std::shared_ptr<VelmoraSurface>>& bars, const DockPreferences& preferences) {
  return std::make_shared<PresenceMonitor>(PassKey{}, application, services, hold, bars, preferences);
}

PresenceMonitor::PresenceMonitor(PassKey, kit::Application& application, platform::Services& services,
                                 const InteractionHold& hold,
                                 const std::vector<std::shared_ptr<VelmoraSurface>>& bars,
                                 const DockPreferences& preferences)
    : application_(application),
      services_(services),
      hold_(hold),
      bars_(bars),
      preferences_(preferences),
      windowSpace_(services) {}

void PresenceMonitor::start() {
  running_ = true;
  presenceTimer_ =
      scheduleRepeatingTimer(services_.dispatch, kPresenceInterval, kPresenceTolerance,
                             platform::RunLoopMode::defaultMode, weak_from_this(), &PresenceMonitor::update);
}

// running_ drops first, so an update() or barsRebuilt() that still comes in returns early and
// cannot switch spacing on again after the reset.
void PresenceMonitor::stop() {
  running_ = false;
  if (presenceTimer_) presenceTimer_->invalidate();
  windowSpace_.resetWindowSpace();
}

// The zero outlasts a call made while the monitor is stopped: update() then returns at once, and
// the first tick after start() finds the scan due.
void PresenceMonitor::barsRebuilt() {
  nextDockPresenceCheck_ = 0;
  update();
}

void PresenceMonitor::update() {
  if (!running_) return;
  const double now = services_.dispatch.now();
  const Point pointer = application_.mouseLocation();

  // One bar with the pointer at its screen's Dock edge is enough to bring the scan forward. With
  // no bars this is false and the schedule alone decides.
  const bool pointerAtDockEdge = std::any_of(bars_.begin(), bars_.end(), [&](const auto& surface) {
    return DockLayout::isPointerAtEdge(preferences_.orientation, pointer, surface->screenFrame());
  });
  if (presenceScanDue(now, nextDockPresenceCheck_, pointerAtDockEdge)) scanForNativeDock(now);

  const bool menuOpen = hold_.menuOpen();
  const bool hidden = services_.userDefaults.boolForKey(SettingKey::manuallyHidden);
  // Goes through a copy of the list: bars_ refers to the delegate's own vector, and a change to it
  // during updateVisibility() would otherwise invalidate the loop.
  for (const auto& surface : std::vector(bars_)) surface->updateVisibility(menuOpen, hidden);

  updateWindowSpacing(hidden, menuOpen);
}

void PresenceMonitor::updateWindowSpacing(bool manuallyHidden, bool menuOpen) {
  windowSpace_.setWindowSpaceEnabled(services_.userDefaults.boolForKey(SettingKey::reserveSpace) &&
                                     !manuallyHidden);
  const std::vector<platform::Screen> screens = services_.screens.screens();
  const double top = screens.empty() ? 0 : screens.front().frame.maxY();
  std::vector<ReservedStrip> strips;
  strips.reserve(bars_.size());
  for (const auto& surface : bars_) {
    // A bar that is not on screen, or that yields to Apple's Dock, reserves nothing. If no bar is
    // left, the empty list still goes to setStrips() and replaces the former strips.
    if (!surface->panel().isVisible() || surface->nativeDockPresent) continue;
    if (auto strip = reservedStrip(surface->screenID(), surface->edge(), surface->screenFrame(),
                                   surface->panel().frame(), surface->visibleBarScreenRect(), top))
      strips.push_back(std::move(*strip));
  }
  windowSpace_.setStrips(std::move(strips));
  if (!menuOpen) windowSpace_.tick();
}

void PresenceMonitor::scanForNativeDock(double now) {
  const std::vector<platform::Screen> screens = services_.screens.screens();
  std::optional<std::vector<platform::WindowInfo>> windows;
  // Without screens the query is skipped and windows stays empty, which also keeps screens.front()
  // below from being reached on an empty list.
  if (!screens.empty())
    windows = services_.windowList.copyWindowInfo(platform::WindowListOption::onScreenOnly);

  std::optional<std::string> dockDisplay;
  if (windows) {
    const DockWindowFrames frames = collectDockWindowFrames(*windows, screens.front().frame.maxY());
    std::vector<Rect> screenFrames;
    std::vector<Rect> visibleFrames;
    for (const auto& screen : screens) {
      screenFrames.push_back(screen.frame);
      visibleFrames.push_back(screen.visibleFrame);
    }
    // Both frame lists were filled in the order of screens, so the index found in them is valid
    // for screens too.
    if (auto index = DockLayout::nativeDockDisplayIndex(screenFrames, visibleFrames, frames.dockWindows,
                                                        frames.dockSizedWindows, preferences_.orientation,
                                                        preferences_.autoHide)) {
      dockDisplay = screenDisplayIdentifier(screens[*index], services_.screens);
    }
  }
  // Runs even when the query failed or no Dock was found: the empty dockDisplay then replaces the
  // earlier answer on every bar.
  for (const auto& surface : bars_) {
    surface->nativeDockPresent =
        yieldsToNativeDock(surface->screenID(), surface->edge(), dockDisplay, preferences_.orientation);
  }
  nextDockPresenceCheck_ = nextPresenceScan(now);
}

}  // namespace velmora
