// Feeds arbitrary bytes, read as a property list, to the Dock preference parser and to the app-order
// alignment over what it produced. Any crash, sanitizer report or escaping exception is a failure.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/PlistValue.h"
#include "model/AppOrderAlignment.h"
#include "model/DockPreferencesParser.h"
#include "platform/Files.h"
#include "platform/Workspace.h"

namespace {

using velmora::Url;

// A file system that answers from the path alone, so every branch of the parser can be reached and a
// run depends on nothing but its input.
class StubFiles final : public velmora::platform::Files {
 public:
  velmora::platform::FileExistence fileExists(std::string_view path) override {
    bool isDirectory = path.ends_with(".app") || path.ends_with('/') || path.ends_with("dir");
    return {isDirectory || path.size() % 2 == 0, isDirectory};
  }
  std::string resolvingSymlinksInPath(std::string_view path) override {
    // "/link" stands for a symbolic link to /Applications.
    if (path.starts_with("/link/")) return "/Applications/" + std::string(path.substr(6));
    return std::string(path);
  }
  std::optional<Url> urlByResolvingBookmarkData(std::span<const uint8_t> data) override {
    // Data that begins like an absolute path resolves to that path.
    if (data.empty() || data.front() != '/') return std::nullopt;
    return Url::fileURL(std::string(data.begin(), data.end()), false);
  }
  std::optional<std::vector<uint8_t>> bookmarkData(const Url&) override { return std::nullopt; }
  Url homeDirectoryForCurrentUser() override { return Url::fileURL("/Users/fuzz", true); }
};

class StubWorkspace final : public velmora::platform::Workspace {
 public:
  std::optional<Url> urlForApplication(std::string_view bundleIdentifier) override {
    if (!bundleIdentifier.starts_with("com.example.")) return std::nullopt;
    return Url::fileURL("/Applications/" + std::string(bundleIdentifier.substr(12)) + ".app", true);
  }
  std::vector<velmora::platform::RunningApplication> runningApplications() override { return {}; }
  std::vector<velmora::platform::RunningApplication> runningApplicationsWithBundleIdentifier(
      std::string_view) override {
    return {};
  }
  std::optional<velmora::platform::RunningApplication> frontmostApplication() override {
    return std::nullopt;
  }
  bool activate(int) override { return false; }
  bool hide(int) override { return false; }
  bool unhide(int) override { return false; }
  bool terminate(int) override { return false; }
  bool open(const Url&) override { return false; }
  void openApplication(const Url&, const velmora::platform::OpenConfiguration&,
                       OpenApplicationCompletion) override {}
  void activateFileViewerSelecting(const std::vector<Url>&) override {}
  ObserverToken addObserver(std::string,
                            std::function<void(const velmora::platform::WorkspaceNotification&)>) override {
    return 0;
  }
  void removeObserver(ObserverToken) override {}
  bool accessibilityDisplayShouldReduceMotion() override { return false; }
  bool accessibilityDisplayShouldIncreaseContrast() override { return false; }
  bool accessibilityDisplayShouldReduceTransparency() override { return false; }
  bool isVoiceOverEnabled() override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  auto value = velmora::PlistValue::fromBytes(std::span<const uint8_t>(bytes, size));
  if (!value) return 0;
  StubFiles files;
  StubWorkspace workspace;

  if (value->isArray()) {
    velmora::entriesFromTiles(&*value, "other", files, workspace);
    return 0;
  }
  const auto* domain = value->dictionary();
  if (!domain) return 0;
  velmora::DockPreferences preferences = velmora::parseDockPreferences(*domain, files, workspace);

  // The live Dock as the parsed app entries in reverse order, behind Finder: exercises both the
  // reordering and the refusals.
  std::vector<Url> native;
  for (auto entry = preferences.entries.rbegin(); entry != preferences.entries.rend(); ++entry) {
    if (entry->url && entry->kind == velmora::DockEntryKind::app && entry->id != "finder")
      native.push_back(*entry->url);
  }
  native.insert(native.begin(), *preferences.entries.front().url);
  velmora::DockPreferences reconciled =
      velmora::reconcileWithNativeDock(preferences, native, files, workspace);
  velmora::orderAppsLikeNativeDock(reconciled.entries, native, files);
  return 0;
}
