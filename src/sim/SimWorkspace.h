#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Error.h"
#include "platform/Dispatch.h"
#include "platform/Files.h"
#include "platform/Workspace.h"
#include "sim/BoundedLog.h"
#include "sim/DiskRoot.h"
#include "sim/ProcessTable.h"
#include "sim/SimWorkspaceNotifications.h"

namespace velmora::sim {

// NSWorkspace on the simulated Mac. Applications are found the way Launch Services knows them: the
// bundles registered here (the scene's apps), then the app bundles in the usual folders
// (X.app/Contents/Info.plist with CFBundleIdentifier). Like the real one it keeps an index of them,
// made again after any change on the disk root or a new registration, so a bundle that was removed
// is no longer found and one added to /Applications is.
//
// Launching, quitting, activating, hiding and unhiding, by the program or by anything else on the
// simulated Mac (the Dock's tiles, a test), post the workspace notifications; the opens it is asked
// for are carried out and recorded.
class SimWorkspace final : public platform::Workspace {
 public:
  // Recycling moves items through `files`, so the simulated volumes hold for it too.
  SimWorkspace(const DiskRoot& root, ProcessTable& processes, std::string homeFolder,
               platform::Dispatch& dispatch, platform::Files& files);

  std::optional<Url> urlForApplication(std::string_view bundleIdentifier) override;
  std::vector<platform::RunningApplication> runningApplications() override;
  std::vector<platform::RunningApplication> runningApplicationsWithBundleIdentifier(
      std::string_view bundleIdentifier) override;
  std::optional<platform::RunningApplication> frontmostApplication() override;
  bool activate(int processIdentifier) override;
  bool hide(int processIdentifier) override;
  bool unhide(int processIdentifier) override;
  bool terminate(int processIdentifier) override;
  bool open(const Url& url) override;
  void openApplication(const Url& applicationURL, const platform::OpenConfiguration& configuration,
                       OpenApplicationCompletion completionHandler) override;
  void activateFileViewerSelecting(const std::vector<Url>& fileURLs) override;
  // Into "<home>/.Trash", in order, each under its own name or, when that is taken, the first free
  // one of "name 2.ext", "name 3.ext", ...; across volumes a copy and a removal. Completes on a
  // background queue.
  void recycle(const std::vector<Url>& urls, RecycleCompletion completionHandler) override;
  ObserverToken addObserver(std::string name,
                            std::function<void(const platform::WorkspaceNotification&)> block) override;
  void removeObserver(ObserverToken token) override;
  bool accessibilityDisplayShouldReduceMotion() override;
  bool accessibilityDisplayShouldIncreaseContrast() override;
  bool accessibilityDisplayShouldReduceTransparency() override;
  bool isVoiceOverEnabled() override;
  // The generated icon of SimWorkspaceIcons.h.
  std::optional<std::vector<std::uint8_t>> iconForFile(std::string_view path) override;

  // What System Settings' Accessibility pane would switch; all off at first.
  struct DisplayOptions {
    bool reduceMotion = false;
    bool increaseContrast = false;
    bool reduceTransparency = false;
    bool voiceOver = false;
  };
  void setDisplayOptions(DisplayOptions options);
  DisplayOptions displayOptions() const;

  // One request to open something, as the workspace carried it out.
  struct OpenRecord {
    enum class Kind { open, openApplication, revealInFinder };
    Kind kind = Kind::open;
    std::vector<Url> urls;
    bool activates = false;  // openApplication: the configuration asked to bring the app forward
    bool succeeded = true;
    friend bool operator==(const OpenRecord&, const OpenRecord&) = default;
  };
  std::vector<OpenRecord> openLog() const;
  // open(_:) refuses this URL from now on.
  void refuseToOpen(const Url& url);
  // Every openApplication from now on fails with `error`; nullopt lets them succeed again.
  void setOpenApplicationFailure(std::optional<Error> error);

  // Every recycle from now on fails with `error` before moving anything; nullopt lets them work again.
  void setRecycleFailure(std::optional<Error> error);

  // Starts the app bundle at `bundlePath` as a double-click in Finder does (a new process with a new
  // pid, brought to the front); nullopt when no app bundle is there.
  std::optional<int> launchApplication(std::string_view bundlePath);
  // The process quits.
  void quitApplication(int processIdentifier);
  // The system's own events: the Mac woke from sleep (NSWorkspaceDidWakeNotification), its screens
  // woke, the user switched to another Space.
  void wake();
  void wakeScreens();
  void switchSpace();
  // What was posted, delivered or not, and how many observers are registered.
  SimWorkspaceNotificationCenter& notificationCenter() { return *notificationCenter_; }

  // Makes the bundle at `bundlePath` known wherever it lies.
  void registerApplication(std::string bundlePath);
  std::optional<std::uint64_t> applicationRegistrationCount() override;
  // The CFBundleIdentifier in the bundle's Info.plist.
  std::optional<std::string> bundleIdentifierOfBundle(std::string_view bundlePath) const;

 private:
  std::vector<std::string> candidateBundles() const;
  // The index of the bundles by identifier, as the disk is now. Called with indexMutex_ held.
  const std::map<std::string, std::string, std::less<>>& applicationIndex();
  // The app at the path as a new process description; nullopt when no app bundle is there.
  std::optional<platform::RunningApplication> applicationAt(std::string_view bundlePath) const;
  std::optional<platform::RunningApplication> runningApplicationAt(std::string_view bundlePath) const;
  void record(OpenRecord record);

  const DiskRoot& root_;
  ProcessTable& processes_;
  const std::string homeFolder_;
  mutable std::mutex mutex_;
  std::vector<std::string> registered_;  // in registration order
  std::set<std::string, std::less<>> registeredPaths_;
  std::uint64_t registrations_ = 0;  // rises with every registration
  std::mutex indexMutex_;
  // The first bundle of each identifier, and what it was made from.
  std::map<std::string, std::string, std::less<>> applicationsByIdentifier_;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> indexedAt_;  // disk changes, registrations
  DisplayOptions displayOptions_;
  platform::Dispatch& dispatch_;
  std::shared_ptr<SimWorkspaceNotificationCenter> notificationCenter_;
  BoundedLog<OpenRecord> openLog_;
  std::vector<Url> refusedOpens_;
  std::optional<Error> openApplicationFailure_;
  platform::Files& files_;
  std::optional<Error> recycleFailure_;
  // Recycling that is still queued holds this weakly and does nothing once the workspace is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // Generated icons as PNG data by identifier and name: making one costs milliseconds, and the bars
  // ask for every tile's icon at each rebuild. Each path's icon is kept too, until the disk changes.
  using IconData = std::shared_ptr<const std::vector<std::uint8_t>>;
  std::map<std::pair<std::string, std::string>, IconData> generatedIcons_;
  std::map<std::string, IconData, std::less<>> iconsByPath_;
  std::uint64_t iconsKeptAt_ = 0;  // the disk's change count when iconsByPath_ was started
};

}  // namespace velmora::sim
