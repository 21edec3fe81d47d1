/*
 * Picks the Dock out of the running applications and reads its accessibility elements. A caller
 * chooses a process under a rule, makes an application element from its identifier, then asks
 * elements for URLs and frames. The URL and frame reads turn a failed or mistyped answer into an
 * empty result, while the bounded reader passes the raw answer on and is empty only when its time
 * is up.
 */
#include "live/DockAccess.h"

#include <cmath>

#include "platform/Dispatch.h"
#include "platform/SystemDock.h"

namespace velmora {

using platform::AXElement;
namespace ax = platform::ax;

std::optional<platform::RunningApplication> findDockApplication(platform::Workspace& workspace,
                                                                DockProcessRule rule) {
  // Asked by identifier first: the full list, every app copied, is wanted only for the path rule.
  for (auto& app : workspace.runningApplicationsWithBundleIdentifier(platform::kDockBundleIdentifier)) {
    if (rule == DockProcessRule::firstRunning && app.isTerminated) continue;
    return std::move(app);
  }
  // Under firstRunning, a list holding only terminated matches ends here with nothing; the path is
  // not tried.
  if (rule != DockProcessRule::firstListedOrAtBundlePath) return std::nullopt;
  for (auto& app : workspace.runningApplications()) {
    if (isAtDockBundlePath(app)) return std::move(app);
  }
  return std::nullopt;
}

std::optional<int32_t> findDockProcess(platform::Workspace& workspace, DockProcessRule rule) {
  auto app = findDockApplication(workspace, rule);
  if (!app) return std::nullopt;
  return app->processIdentifier;
}

bool isAtDockBundlePath(const platform::RunningApplication& application) {
  return application.bundleURL && application.bundleURL->standardized().path() == platform::kDockBundlePath;
}

AXElement dockApplicationElement(platform::Accessibility& accessibility, int32_t dockProcess,
                                 double messagingTimeout) {
  AXElement application = accessibility.createApplication(dockProcess);
  accessibility.setMessagingTimeout(application, messagingTimeout);
  return application;
}

// The result points into `read` or `parsed`, so both must outlive it. `parsed` must come in empty:
// a value left in it would be returned when the read holds neither a URL nor a string.
const Url* urlInRead(const platform::AXResult<platform::AXValue>& read, std::optional<Url>& parsed) {
  if (!read.succeeded()) return nullptr;
  if (const Url* url = read.value.url()) return url;
  if (const std::string* text = read.value.string()) parsed = Url::parse(*text);
  return parsed ? &*parsed : nullptr;
}

std::optional<Url> urlOfRead(const platform::AXResult<platform::AXValue>& read) {
  std::optional<Url> parsed;
  const Url* url = urlInRead(read, parsed);
  // An empty `parsed` means the URL lies in the read itself, so it is copied out.
  if (url && !parsed) return *url;
  return parsed;
}

std::optional<Url> axURL(const AXElement& element, platform::Accessibility& accessibility) {
  return urlOfRead(accessibility.copyAttributeValue(element, platform::ax::kURL));
}

std::optional<Rect> readElementFrame(const AXElement& element, platform::Accessibility& accessibility) {
  auto position = accessibility.copyAttributeValue(element, ax::kPosition);
  // Checked before the size is asked for, so a failed position costs no second request.
  if (!position.succeeded() || !position.value.isStructValue()) return std::nullopt;
  auto size = accessibility.copyAttributeValue(element, ax::kSize);
  if (!size.succeeded() || !size.value.isStructValue()) return std::nullopt;
  const std::optional<Point> origin = position.value.point();
  const std::optional<Size> extent = size.value.size();
  if (!origin || !extent) return std::nullopt;
  for (double number : {origin->x, origin->y, extent->width, extent->height}) {
    if (!std::isfinite(number)) return std::nullopt;
  }
  return Rect(*origin, *extent);
}

bool BoundedDockReads::inTime() const {
  // The deadline itself is already too late: with a deadline of 10.0, a read at 9.9 goes ahead and
  // one at 10.0 does not.
  return services_.dispatch.now() < deadline_;
}

std::optional<platform::AXResult<platform::AXValue>> BoundedDockReads::read(
    const AXElement& element, std::string_view attribute) const {
  // Time is checked only before the request, so a read begun just in time can still end after the
  // deadline.
  if (!inTime()) return std::nullopt;
  return services_.accessibility.copyAttributeValue(element, attribute);
}

}  // namespace velmora
