#include "live/DockAccess.h"

#include "platform/Dispatch.h"
#include "platform/SystemDock.h"

namespace velmora {

using platform::AXElement;

std::optional<platform::RunningApplication> findDockApplication(platform::Workspace& workspace,
                                                                DockProcessRule rule) {
  auto running = workspace.runningApplications();
  for (auto& app : running) {
    if (app.bundleIdentifier != platform::kDockBundleIdentifier) continue;
    if (rule == DockProcessRule::firstRunning && app.isTerminated) continue;
    return std::move(app);
  }
  if (rule != DockProcessRule::firstListedOrAtBundlePath) return std::nullopt;
  for (auto& app : running) {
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

std::optional<Url> urlOfRead(const platform::AXResult<platform::AXValue>& read) {
  if (!read.succeeded()) return std::nullopt;
  if (const Url* url = read.value.url()) return *url;
  if (const std::string* text = read.value.string()) return Url::parse(*text);
  return std::nullopt;
}

std::optional<Url> axURL(const AXElement& element, platform::Accessibility& accessibility) {
  return urlOfRead(accessibility.copyAttributeValue(element, platform::ax::kURL));
}

bool BoundedDockReads::inTime() const {
  return services_.dispatch.now() < deadline_;
}

std::optional<platform::AXResult<platform::AXValue>> BoundedDockReads::read(
    const AXElement& element, std::string_view attribute) const {
  if (!inTime()) return std::nullopt;
  return services_.accessibility.copyAttributeValue(element, attribute);
}

}  // namespace velmora
