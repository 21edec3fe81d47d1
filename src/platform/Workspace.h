#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "base/Url.h"

namespace velmora::platform {

struct OpenConfiguration;  // platform/LaunchServices.h

// NSApplication.ActivationPolicy.
enum class ActivationPolicy { regular, accessory, prohibited };

// What NSRunningApplication tells about one process, read at the moment of the call.
struct RunningApplication {
  std::optional<std::string> bundleIdentifier;
  std::optional<Url> bundleURL;
  int processIdentifier = 0;
  std::optional<std::string> localizedName;
  ActivationPolicy activationPolicy = ActivationPolicy::regular;
  bool isHidden = false;
  bool isTerminated = false;
  // Seconds since 1970 on the wall clock (the clock of Dispatch::wallNow).
  std::optional<double> launchDate;

  friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// The names of the notifications of NSWorkspace.shared.notificationCenter that the program follows.
namespace WorkspaceNotificationName {
inline constexpr const char* didLaunchApplication = "NSWorkspaceDidLaunchApplicationNotification";
inline constexpr const char* didTerminateApplication = "NSWorkspaceDidTerminateApplicationNotification";
inline constexpr const char* didActivateApplication = "NSWorkspaceDidActivateApplicationNotification";
inline constexpr const char* didHideApplication = "NSWorkspaceDidHideApplicationNotification";
inline constexpr const char* didUnhideApplication = "NSWorkspaceDidUnhideApplicationNotification";
inline constexpr const char* didWake = "NSWorkspaceDidWakeNotification";
inline constexpr const char* screensDidWake = "NSWorkspaceScreensDidWakeNotification";
inline constexpr const char* activeSpaceDidChange = "NSWorkspaceActiveSpaceDidChangeNotification";
inline constexpr const char* accessibilityDisplayOptionsDidChange =
    "NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification";
}  // namespace WorkspaceNotificationName

// One posted workspace notification.
struct WorkspaceNotification {
  std::string name;
  // userInfo[NSWorkspaceApplicationKey]: the application the notification is about, as it stood then.
  std::optional<RunningApplication> application;

  friend bool operator==(const WorkspaceNotification&, const WorkspaceNotification&) = default;
};

// NSWorkspace.
class Workspace {
 public:
  using ObserverToken = std::uint64_t;
  // NSWorkspace.openApplication's completion: the application or the error. Called once, on some queue.
  using OpenApplicationCompletion =
      std::function<void(std::optional<RunningApplication>, std::optional<Error>)>;

  virtual ~Workspace() = default;

  // NSWorkspace.urlForApplication(withBundleIdentifier:): the app bundle's directory URL, or nullopt
  // when no application with that identifier is known.
  virtual std::optional<Url> urlForApplication(std::string_view bundleIdentifier) = 0;

  // Rises whenever the application database learns an application other than by a change on the
  // disk (a registration); with the disk's event id it tells when urlForApplication may answer
  // differently. nullopt when the backend gives no such notice.
  virtual std::optional<std::uint64_t> applicationRegistrationCount() { return std::nullopt; }

  // NSWorkspace.runningApplications, in launch order.
  virtual std::vector<RunningApplication> runningApplications() = 0;
  // NSRunningApplication.runningApplications(withBundleIdentifier:): those of them with the identifier.
  virtual std::vector<RunningApplication> runningApplicationsWithBundleIdentifier(
      std::string_view bundleIdentifier) = 0;

  // NSWorkspace.frontmostApplication: the application that receives key events; nullopt when none does.
  virtual std::optional<RunningApplication> frontmostApplication() = 0;

  // NSRunningApplication.activate(options: .activateIgnoringOtherApps), hide() and unhide() on the
  // running application with that pid: false when there is no such live process. Activating a hidden
  // application unhides it.
  virtual bool activate(int processIdentifier) = 0;
  virtual bool hide(int processIdentifier) = 0;
  virtual bool unhide(int processIdentifier) = 0;
  // NSRunningApplication.terminate(): asks the application to quit; false when there is no such live
  // process.
  virtual bool terminate(int processIdentifier) = 0;

  // NSWorkspace.open(_:): opens the URL in its default application (an app bundle is launched, a
  // folder shown in Finder, a web address in the browser). False when it cannot be opened.
  virtual bool open(const Url& url) = 0;

  // NSWorkspace.openApplication(at:configuration:completionHandler:): launches the application at the
  // URL, or brings it forward when it runs, as the configuration says. Returns at once.
  virtual void openApplication(const Url& applicationURL, const OpenConfiguration& configuration,
                               OpenApplicationCompletion completionHandler) = 0;

  // NSWorkspace.activateFileViewerSelecting(_:): Finder comes forward with the items selected.
  virtual void activateFileViewerSelecting(const std::vector<Url>& fileURLs) = 0;

  // NSWorkspace.recycle(_:completionHandler:): moves the items to the Trash, never replacing what is
  // there (a name in use there gets a new one). The handler runs once, on some queue, with the new
  // location of each item moved and the error of the first item that could not be; the items after
  // it are not moved.
  using RecycleCompletion = std::function<void(std::vector<std::pair<Url, Url>>, std::optional<Error>)>;
  virtual void recycle(const std::vector<Url>& urls, RecycleCompletion completionHandler) {
    (void)urls;
    completionHandler(
        {},
        Error{"NSCocoaErrorDomain", 3328,
              "The requested operation couldn\u2019t be completed because the feature is not supported."});
  }

  // NSWorkspace.shared.notificationCenter.addObserver(forName:object:nil queue:.main using:): `block`
  // runs on the main thread for every later notification of that name. removeObserver ends it; a token
  // this centre did not give out is ignored.
  virtual ObserverToken addObserver(std::string name,
                                    std::function<void(const WorkspaceNotification&)> block) = 0;
  virtual void removeObserver(ObserverToken token) = 0;

  // NSWorkspace.icon(forFile:), as PNG data: ports stay free of the toolkit, so the caller decodes it.
  // Nothing when the workspace has no icon to give.
  virtual std::optional<std::vector<std::uint8_t>> iconForFile(std::string_view path) {
    (void)path;
    return std::nullopt;
  }

  // The accessibility display options and the VoiceOver state, read at the moment of the call.
  virtual bool accessibilityDisplayShouldReduceMotion() = 0;
  virtual bool accessibilityDisplayShouldIncreaseContrast() = 0;
  virtual bool accessibilityDisplayShouldReduceTransparency() = 0;
  virtual bool isVoiceOverEnabled() = 0;
};

}  // namespace velmora::platform
