#include "sim/SimWorkspace.h"

#include <algorithm>
#include <filesystem>

#include "base/PlistValue.h"
#include "sim/IconFactory.h"
#include "sim/SimWorkspaceIcons.h"

namespace velmora::sim {

SimWorkspace::SimWorkspace(const DiskRoot& root, ProcessTable& processes, std::string homeFolder,
                           platform::Dispatch& dispatch)
    : root_(root),
      processes_(processes),
      homeFolder_(std::move(homeFolder)),
      dispatch_(dispatch),
      notificationCenter_(std::make_shared<SimWorkspaceNotificationCenter>(dispatch)) {
  followProcessChanges(processes_, notificationCenter_);
}

void SimWorkspace::registerApplication(std::string bundlePath) {
  std::lock_guard lock(mutex_);
  if (std::find(registered_.begin(), registered_.end(), bundlePath) == registered_.end()) {
    registered_.push_back(std::move(bundlePath));
  }
}

std::optional<std::string> SimWorkspace::bundleIdentifierOfBundle(std::string_view bundlePath) const {
  auto bytes = root_.readFile(std::string(bundlePath) + "/Contents/Info.plist");
  if (!bytes) return std::nullopt;
  auto info = PlistValue::fromBytes(*bytes);
  if (!info) return std::nullopt;
  const PlistValue* identifier = info->find("CFBundleIdentifier");
  if (!identifier || !identifier->isString()) return std::nullopt;
  return *identifier->string();
}

std::vector<std::string> SimWorkspace::candidateBundles() const {
  std::vector<std::string> candidates;
  {
    std::lock_guard lock(mutex_);
    candidates = registered_;
  }
  const std::string folders[] = {"/Applications",
                                 "/Applications/Utilities",
                                 "/System/Applications",
                                 "/System/Applications/Utilities",
                                 "/System/Library/CoreServices",
                                 homeFolder_ + "/Applications"};
  for (const auto& folder : folders) {
    auto host = root_.hostPath(folder);
    if (!host) continue;
    std::error_code error;
    std::vector<std::string> found;
    for (const auto& item : std::filesystem::directory_iterator(*host, error)) {
      std::string name = item.path().filename().string();
      if (name.ends_with(".app")) found.push_back(folder + "/" + name);
    }
    std::sort(found.begin(), found.end());
    candidates.insert(candidates.end(), found.begin(), found.end());
  }
  return candidates;
}

std::optional<Url> SimWorkspace::urlForApplication(std::string_view bundleIdentifier) {
  if (bundleIdentifier.empty()) return std::nullopt;
  for (const auto& bundle : candidateBundles()) {
    if (!root_.fileExists(bundle).isDirectory) continue;
    if (bundleIdentifierOfBundle(bundle) == bundleIdentifier) return Url::fileURL(bundle, true);
  }
  return std::nullopt;
}

std::vector<platform::RunningApplication> SimWorkspace::runningApplications() {
  return processes_.runningApplications();
}

bool SimWorkspace::accessibilityDisplayShouldReduceMotion() {
  return displayOptions().reduceMotion;
}
bool SimWorkspace::accessibilityDisplayShouldIncreaseContrast() {
  return displayOptions().increaseContrast;
}
bool SimWorkspace::accessibilityDisplayShouldReduceTransparency() {
  return displayOptions().reduceTransparency;
}
bool SimWorkspace::isVoiceOverEnabled() {
  return displayOptions().voiceOver;
}

std::optional<std::vector<std::uint8_t>> SimWorkspace::iconForFile(std::string_view path) {
  WorkspaceIconSource source = workspaceIconSource(root_, path);
  if (source.own) return source.own->encodePNG();
  auto key = std::make_pair(std::move(source.identifier), std::move(source.name));
  {
    std::lock_guard lock(mutex_);
    if (auto known = generatedIcons_.find(key); known != generatedIcons_.end()) return known->second;
  }
  auto png = generatedAppIcon(key.first, key.second, kWorkspaceIconPixels).encodePNG();
  if (!png) return std::nullopt;
  std::lock_guard lock(mutex_);
  return generatedIcons_.emplace(std::move(key), std::move(*png)).first->second;
}

void SimWorkspace::setDisplayOptions(DisplayOptions options) {
  {
    std::lock_guard lock(mutex_);
    displayOptions_ = options;
  }
  notificationCenter_->post(
      {platform::WorkspaceNotificationName::accessibilityDisplayOptionsDidChange, std::nullopt});
}

SimWorkspace::DisplayOptions SimWorkspace::displayOptions() const {
  std::lock_guard lock(mutex_);
  return displayOptions_;
}

}  // namespace velmora::sim
