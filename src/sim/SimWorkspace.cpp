/*
 * Finds applications by bundle identifier, serves file icons as PNG data and holds the
 * accessibility display options. Lookups use an index of the registered bundles and those in the
 * application folders; icons use two caches, one by path and one by identifier and name. The index
 * and the icons by path are tied to the disk root's change count and made anew once it has moved.
 * indexMutex_ covers a whole lookup, disk reads included, while mutex_ guards the other state for
 * short moments. Where both are needed, indexMutex_ is taken first.
 */
#include "sim/SimWorkspace.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "base/PlistValue.h"
#include "sim/IconFactory.h"
#include "sim/SimWorkspaceIcons.h"

namespace velmora::sim {

// root, processes, dispatch and files are kept as references and must outlive the workspace.
// followProcessChanges is called in the body because it needs the finished notification center.
SimWorkspace::SimWorkspace(const DiskRoot& root, ProcessTable& processes, std::string homeFolder,
                           platform::Dispatch& dispatch, platform::Files& files)
    : root_(root),
      processes_(processes),
      homeFolder_(std::move(homeFolder)),
      dispatch_(dispatch),
      notificationCenter_(std::make_shared<SimWorkspaceNotificationCenter>(dispatch)),
      files_(files) {
  followProcessChanges(processes_, notificationCenter_);
}

void SimWorkspace::registerApplication(std::string bundlePath) {
  std::lock_guard lock(mutex_);
  // The set takes a copy before the string is moved into the list. A path already known changes
  // nothing, so it does not force a new index; paths are compared exactly as given.
  if (registeredPaths_.insert(bundlePath).second) {
    registered_.push_back(std::move(bundlePath));
    ++registrations_;
  }
}

std::optional<std::uint64_t> SimWorkspace::applicationRegistrationCount() {
  std::lock_guard lock(mutex_);
  return registrations_;
}

// Gives nullopt when the plist can't be read or parsed, or when the identifier is absent or not a
// string. applicationIndex then leaves the bundle out.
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
    // With the error code, a folder that can't be opened yields an empty range instead of an
    // exception.
    for (const auto& item : std::filesystem::directory_iterator(*host, error)) {
      std::string name = item.path().filename().string();
      if (name.ends_with(".app")) found.push_back(folder + "/" + name);
    }
    // Directory iteration has no set order. Sorting makes it predictable which of two bundles with
    // the same identifier comes first and so wins in the index.
    std::sort(found.begin(), found.end());
    candidates.insert(candidates.end(), found.begin(), found.end());
  }
  return candidates;
}

const std::map<std::string, std::string, std::less<>>& SimWorkspace::applicationIndex() {
  std::uint64_t registrations = 0;
  {
    std::lock_guard lock(mutex_);
    registrations = registrations_;
  }
  // Read before the bundles: a change made while they are read makes the next lookup index again.
  const auto now = std::make_pair(root_.changeCount(), registrations);
  // Both numbers must match: an index made at disk change 7 with 2 registrations is reused at (7,
  // 2) and rebuilt at (7, 3) or (8, 2).
  if (indexedAt_ == now) return applicationsByIdentifier_;
  applicationsByIdentifier_.clear();
  // A registered bundle in one of the folders is listed twice; the first counts.
  std::unordered_set<std::string_view> seen;
  // `seen` holds views into these strings, so the list must not change while the loop runs.
  const std::vector<std::string> candidates = candidateBundles();
  for (const auto& bundle : candidates) {
    if (!seen.insert(bundle).second || !root_.fileExists(bundle).isDirectory) continue;
    // emplace leaves an existing entry alone. A registered copy of an app thus wins over one in
    // /Applications with the same identifier, because registered bundles come first in the list.
    if (auto identifier = bundleIdentifierOfBundle(bundle))
      applicationsByIdentifier_.emplace(std::move(*identifier), bundle);
  }
  indexedAt_ = now;
  return applicationsByIdentifier_;
}

std::optional<Url> SimWorkspace::urlForApplication(std::string_view bundleIdentifier) {
  if (bundleIdentifier.empty()) return std::nullopt;
  // Held until the URL is made: applicationIndex returns a reference to the shared map, which
  // another lookup could otherwise clear in the meantime.
  std::lock_guard lock(indexMutex_);
  const auto& index = applicationIndex();
  auto found = index.find(bundleIdentifier);
  if (found == index.end()) return std::nullopt;
  return Url::fileURL(found->second, true);
}

std::vector<platform::RunningApplication> SimWorkspace::runningApplications() {
  return processes_.runningApplications();
}

std::vector<platform::RunningApplication> SimWorkspace::runningApplicationsWithBundleIdentifier(
    std::string_view bundleIdentifier) {
  return processes_.runningApplications(bundleIdentifier);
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

// Looks first for the path, then for a generated icon with the same identifier and name, and draws
// only when both miss. Reading and encoding run without mutex_, so two threads may draw the same
// icon; the first one stored is kept.
std::optional<std::vector<std::uint8_t>> SimWorkspace::iconForFile(std::string_view path) {
  // Read before the disk: an icon made while the disk changes is not kept under the new count.
  const std::uint64_t changes = root_.changeCount();
  {
    std::lock_guard lock(mutex_);
    if (iconsKeptAt_ != changes) {
      iconsByPath_.clear();
      iconsKeptAt_ = changes;
    }
    if (auto known = iconsByPath_.find(path); known != iconsByPath_.end()) return *known->second;
  }
  IconData icon;
  WorkspaceIconSource source = workspaceIconSource(root_, path);
  // An item's own icon is kept by path alone, as it can change with the disk. A generated one
  // depends only on identifier and name and so outlives disk changes.
  if (source.own) {
    auto png = source.own->encodePNG();
    if (!png) return std::nullopt;
    icon = std::make_shared<const std::vector<std::uint8_t>>(std::move(*png));
  } else {
    auto key = std::make_pair(std::move(source.identifier), std::move(source.name));
    {
      std::lock_guard lock(mutex_);
      if (auto known = generatedIcons_.find(key); known != generatedIcons_.end()) icon = known->second;
    }
    if (!icon) {
      auto png = generatedAppIcon(key.first, key.second, kWorkspaceIconPixels).encodePNG();
      if (!png) return std::nullopt;
      icon = std::make_shared<const std::vector<std::uint8_t>>(std::move(*png));
      std::lock_guard lock(mutex_);
      generatedIcons_.emplace(std::move(key), icon);
    }
  }
  std::lock_guard lock(mutex_);
  // If another call has meanwhile restarted the map for a different count, say 5 while this icon
  // was made at 4, the icon is returned but not kept.
  if (iconsKeptAt_ == changes) iconsByPath_.emplace(std::string(path), icon);
  return *icon;
}

void SimWorkspace::setDisplayOptions(DisplayOptions options) {
  {
    std::lock_guard lock(mutex_);
    displayOptions_ = options;
  }
  // Posted once the options are stored and the lock is released, so an observer that calls
  // displayOptions() reads the new values. It is posted even when nothing differs from before.
  notificationCenter_->post(
      {platform::WorkspaceNotificationName::accessibilityDisplayOptionsDidChange, std::nullopt});
}

SimWorkspace::DisplayOptions SimWorkspace::displayOptions() const {
  std::lock_guard lock(mutex_);
  return displayOptions_;
}

}  // namespace velmora::sim
