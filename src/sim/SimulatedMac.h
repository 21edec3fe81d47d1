#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Services.h"
#include "sim/DiskRoot.h"
#include "sim/PreferenceStore.h"
#include "sim/ProcessTable.h"
#include "sim/Scene.h"
#include "sim/SimAccessibility.h"
#include "sim/SimAlerts.h"
#include "sim/SimAppWindows.h"
#include "sim/SimApplication.h"
#include "sim/SimDock.h"
#include "sim/SimFiles.h"
#include "sim/SimLaunchServices.h"
#include "sim/SimMainBundle.h"
#include "sim/SimMenus.h"
#include "sim/SimNotifications.h"
#include "sim/SimPasteboard.h"
#include "sim/SimProcess.h"
#include "sim/SimScreenCapture.h"
#include "sim/SimScreens.h"
#include "sim/SimServiceManagement.h"
#include "sim/SimStatusBar.h"
#include "sim/SimUserDefaults.h"
#include "sim/SimWindowServer.h"
#include "sim/SimWorkspace.h"

namespace velmora::sim {

// The simulated Mac as one object: it lays out the disk root for a scene that has loaded, owns the
// implementation of every port and hands them out as platform::Services. Tests reach the concrete
// parts through the accessors to inject faults and read logs.
class SimulatedMac {
 public:
  inline static constexpr const char* kDockDomain = "com.apple.dock";
  // How long after its launch a scene app that was not running at first shows its scene windows.
  inline static constexpr double kLaunchedAppWindowsDelay = 0.3;

  // Lays out the disk root: the home folder (.Trash, Downloads, Documents, Library/Preferences), the
  // system bundles, the scene's apps and files and the Dock's preference file. What is already on
  // the root stays as it is (a reused root keeps its files); only what is missing is made. Starts the
  // scene's running apps. Throws std::runtime_error when the root cannot be written.
  SimulatedMac(Scene scene, DiskRoot root, platform::Dispatch& dispatch);
  ~SimulatedMac();
  SimulatedMac(const SimulatedMac&) = delete;
  SimulatedMac& operator=(const SimulatedMac&) = delete;

  platform::Services& services() { return services_; }

  const Scene& scene() const { return scene_; }
  const DiskRoot& diskRoot() const { return root_; }
  platform::Dispatch& dispatch() { return dispatch_; }
  PreferenceStore& preferenceStore() { return preferences_; }
  SimFiles& files() { return files_; }
  ProcessTable& processTable() { return processes_; }
  SimProcess& process() { return process_; }
  SimWorkspace& workspace() { return workspace_; }
  SimNotifications& notifications() { return notifications_; }
  SimAccessibility& accessibility() { return *accessibility_; }
  SimDock& dock() { return *dock_; }
  // Other applications' windows, with their Accessibility elements and window-list entries.
  SimAppWindows& appWindows() { return *appWindows_; }
  SimScreens& screens() { return screens_; }
  SimWindowServer& windowServer() { return windowServer_; }
  SimLaunchServices& launchServices() { return launchServices_; }
  SimPasteboard& dragPasteboard() { return dragPasteboard_; }
  SimApplication& application() { return application_; }
  SimMainBundle& mainBundle() { return mainBundle_; }
  SimUserDefaults& userDefaults() { return userDefaults_; }
  SimAlerts& alerts() { return alerts_; }
  SimStatusBar& statusBar() { return statusBar_; }
  SimMenus& menus() { return menus_; }
  SimServiceManagement& serviceManagement() { return serviceManagement_; }
  SimScreenCapture& screenCapture() { return *screenCapture_; }

  std::string homeFolder() const { return scene_.homeFolder(); }
  // "<home>/Library/Preferences/com.apple.dock.plist"
  std::string dockPreferencesPath() const;

 private:
  void layOutDiskRoot();
  // Throws when a bundle at `path` would be made at, or inside, one of the preference files.
  void checkBundleLeadsElsewhere(const std::string& path, const std::string& label) const;
  void writeBundle(const std::string& path, const std::string& bundleIdentifier, const std::string& name,
                   const std::vector<SceneDocumentType>& documentTypes);
  void writeOwnBundle();
  void writeDockMenuStrings();
  void makeDirectory(const std::string& path);
  void writeFileIfMissing(const std::string& path, std::span<const uint8_t> bytes);
  void launchRunningApps();
  void followSceneAppLaunches();
  void addSceneWindow(int processIdentifier, const SceneWindow& window);
  void followActivations();
  // Keeps the Dock's on-screen window in the window list while the Dock runs.
  // A window its app minimizes shows in the Dock until a press there or the app restores it.
  void followMinimizedWindows();
  void followDockWindow();

  const Scene scene_;
  const DiskRoot root_;
  platform::Dispatch& dispatch_;
  PreferenceStore preferences_;
  SimFiles files_;
  ProcessTable processes_;
  SimProcess process_;
  SimWorkspace workspace_;
  SimLaunchServices launchServices_;
  SimPasteboard dragPasteboard_;
  SimNotifications notifications_;
  SimScreens screens_;
  SimWindowServer windowServer_;  // our windows, the pointer and the keyboard
  SimMainBundle mainBundle_;
  SimApplication application_;
  SimUserDefaults userDefaults_;  // the own bundle's domain in the preference store
  SimAlerts alerts_;
  SimStatusBar statusBar_;
  SimMenus menus_;
  SimServiceManagement serviceManagement_;
  std::unique_ptr<SimDock> dock_;
  std::unique_ptr<SimAppWindows> appWindows_;  // after the window server: it goes first
  std::mutex minimizedMutex_;
  std::map<int, int> minimizedDockItems_;            // app window to its Dock item
  std::unique_ptr<SimAccessibility> accessibility_;  // after the Dock: it goes first
  std::unique_ptr<SimScreenCapture> screenCapture_;  // after the Dock: it goes first
  platform::Services services_;
  // Work queued for later holds this weakly and does nothing once the Mac is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace velmora::sim
