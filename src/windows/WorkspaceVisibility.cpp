/*
 * Sifts the window list by geometry on the calling thread, then has the surviving windows' own
 * applications confirm them on a serial queue. The candidates move into the queued work by value,
 * and the confirmed frames travel back to the main queue, which clears inFlight_ and calls the
 * completion. That flag is touched on the main thread alone, so it needs no lock. Trust is looked
 * up at the start, before each application and again before delivery, because it can be withdrawn
 * in between.
 */
#include "windows/WorkspaceVisibility.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "windows/WindowAccessibility.h"
#include "windows/WindowSpaceGeometry.h"

namespace velmora {

namespace {

// Strict: with a tolerance of 3, 1437.5 matches 1440 but 1437 does not.
bool closeTo(double a, double b, double tolerance) {
  return std::abs(a - b) < tolerance;
}

}  // namespace

WorkspaceVisibility::WorkspaceVisibility(platform::Services& services)
    : services_(services),
      queue_(services.dispatch.makeSerialQueue(kQueueLabel, platform::QueuePriority::utility)) {}

void WorkspaceVisibility::scanFullScreenWindows(Completion completion) {
  // A dropped request gets no completion call, so a caller must not wait for one.
  if (inFlight_) return;
  WindowAccessibility access(services_.accessibility);
  if (!access.isAccessibilityTrusted()) return completion({});
  const std::vector<platform::Screen> screens = services_.screens.screens();
  if (screens.empty()) return completion({});
  auto list = services_.windowList.copyWindowInfo(platform::WindowListOption::onScreenOnly);
  if (!list) return completion({});

  // Display frames in top-left-origin points.
  const double top = screens.front().frame.maxY();
  // One flip serves every display: with top edges at 900 for the first screen and 1980 for one
  // above it, the upper display starts at 900 - 1980 = -1080.
  std::vector<Rect> displays;
  for (const auto& screen : screens) displays.push_back(flippedRect(screen.frame, top));

  const int ownPid = services_.process.processIdentifier();
  std::vector<Candidate> candidates;
  for (const auto& info : *list) {
    // Entries without an owner, a layer (not layer 0) or bounds are no candidates.
    if (!info.ownerPID || *info.ownerPID == ownPid || info.layer != 0 || !info.bounds) continue;
    const Rect& bounds = *info.bounds;
    // Position and size must both fit, so a window that starts 25 points below the display's top
    // edge is no candidate even at full width.
    const bool coversDisplay = std::any_of(displays.begin(), displays.end(), [&](const Rect& display) {
      return closeTo(display.origin.x, bounds.origin.x, kCoverTolerance) &&
             closeTo(display.origin.y, bounds.origin.y, kCoverTolerance) &&
             closeTo(display.size.width, bounds.size.width, kCoverTolerance) &&
             closeTo(display.size.height, bounds.size.height, kCoverTolerance);
    });
    if (coversDisplay) candidates.push_back({*info.ownerPID, bounds});
  }

  // Set after the early returns, which would otherwise block later scans. With no candidates the
  // work is still queued, and the completion gets an empty list later.
  inFlight_ = true;
  // The queue's work holds the services and the completion until it has finished; the finishing step
  // on the main queue touches this object only while it lives.
  queue_->async([&services = services_, candidates = std::move(candidates),
                 completion = std::move(completion), alive = std::weak_ptr<bool>(alive_),
                 self = this]() mutable {
    std::vector<Rect> confirmed;
    verifyFullScreenWindows(services, std::move(candidates), confirmed);
    services.dispatch.mainQueue().async([&services, confirmed = std::move(confirmed),
                                         completion = std::move(completion), alive, self]() mutable {
      // Cleared before the completion runs, so that the completion can start the next scan. When
      // the object is gone only this step is skipped.
      if (alive.lock()) self->inFlight_ = false;
      const bool trusted = WindowAccessibility(services.accessibility).isAccessibilityTrusted();
      completion(trusted ? std::move(confirmed) : std::vector<Rect>{});
    });
  });
}

// Stopping early on budget or trust leaves the frames confirmed so far in the output.
void WorkspaceVisibility::verifyFullScreenWindows(platform::Services& services,
                                                  std::vector<Candidate> candidates,
                                                  std::vector<Rect>& confirmed) {
  platform::Accessibility& accessibility = services.accessibility;
  WindowAccessibility access(accessibility);
  // Counted from when the work starts, not from when it was queued. It is tested between calls, so
  // a call already under way can run past it.
  const double deadline = services.dispatch.now() + kBudget;

  // A set, so an application with several candidates is asked for its windows once.
  std::set<int32_t> pids;
  for (const auto& candidate : candidates) pids.insert(candidate.pid);
  for (int32_t pid : pids) {
    if (!(services.dispatch.now() < deadline) || !access.isAccessibilityTrusted()) return;
    const auto application = access.applicationElement(pid, kApplicationTimeout);
    auto listed = accessibility.copyAttributeValue(application, platform::ax::kWindows);
    // Points into listed, which must stay alive for the whole loop.
    const auto* windows = listed.succeeded() ? listed.value.elements() : nullptr;
    if (!windows) continue;
    const std::size_t count = std::min(windows->size(), kMaximumWindows);
    for (std::size_t index = 0; index < count; ++index) {
      // Out of budget: the check at the next application ends the pass.
      if (!(services.dispatch.now() < deadline)) break;
      const platform::AXElement& window = (*windows)[index];
      accessibility.setMessagingTimeout(window, kWindowTimeout);
      if (!access.boolAttribute(window, platform::ax::kFullScreen)) continue;
      auto position = accessibility.copyAttributeValue(window, platform::ax::kPosition);
      if (!position.succeeded()) continue;
      const auto origin = position.value.point();
      const auto size = access.sizeAttribute(window, platform::ax::kSize);
      if (!origin || !size) continue;
      const Rect frame(*origin, *size);
      // Position and owner decide here; size is not compared. A candidate at (0, 0) confirms a
      // window of the same process at (2, -1), and the frame kept is the one the application
      // reported.
      const bool matches = std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& candidate) {
        return candidate.pid == pid && closeTo(candidate.bounds.origin.x, frame.origin.x, kCoverTolerance) &&
               closeTo(candidate.bounds.origin.y, frame.origin.y, kCoverTolerance);
      });
      // Drops exact repeats only; frames a point apart are both kept.
      if (matches && std::find(confirmed.begin(), confirmed.end(), frame) == confirmed.end())
        confirmed.push_back(frame);
    }
  }
}

}  // namespace velmora
