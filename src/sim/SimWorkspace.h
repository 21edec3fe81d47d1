#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/Workspace.h"
#include "sim/DiskRoot.h"
#include "sim/ProcessTable.h"

namespace velmora::sim {

// NSWorkspace on the simulated Mac. Applications are found the way Launch Services knows them: the
// bundles registered here (the scene's apps), then the app bundles in the usual folders, read from
// disk at each lookup (X.app/Contents/Info.plist with CFBundleIdentifier), so a bundle that was
// removed is no longer found and one added to /Applications is.
class SimWorkspace final : public platform::Workspace {
 public:
  SimWorkspace(const DiskRoot& root, ProcessTable& processes, std::string homeFolder);

  std::optional<Url> urlForApplication(std::string_view bundleIdentifier) override;
  std::vector<platform::RunningApplication> runningApplications() override;
  bool accessibilityDisplayShouldReduceMotion() override;
  bool accessibilityDisplayShouldIncreaseContrast() override;
  bool accessibilityDisplayShouldReduceTransparency() override;
  bool isVoiceOverEnabled() override;

  // What System Settings' Accessibility pane would switch; all off at first.
  struct DisplayOptions {
    bool reduceMotion = false;
    bool increaseContrast = false;
    bool reduceTransparency = false;
    bool voiceOver = false;
  };
  void setDisplayOptions(DisplayOptions options);
  DisplayOptions displayOptions() const;

  // Makes the bundle at `bundlePath` known wherever it lies.
  void registerApplication(std::string bundlePath);
  // The CFBundleIdentifier in the bundle's Info.plist.
  std::optional<std::string> bundleIdentifierOfBundle(std::string_view bundlePath) const;

 private:
  std::vector<std::string> candidateBundles() const;

  const DiskRoot& root_;
  ProcessTable& processes_;
  const std::string homeFolder_;
  mutable std::mutex mutex_;
  std::vector<std::string> registered_;
  DisplayOptions displayOptions_;
};

}  // namespace velmora::sim
