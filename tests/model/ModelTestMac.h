#pragma once

// The simulated Mac as the model's tests and benchmarks need it: a user "tester" with no apps of the
// scene's and no Dock preference file yet, on a fresh disk root, and helpers that put apps, folders,
// files and links on its disk. A helper that cannot do its work throws, which fails the test that
// asked.

#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/PlistValue.h"
#include "model/DockEntry.h"
#include "model/DockPreferences.h"
#include "model/DockPreferencesParser.h"
#include "sim/SimTestSupport.h"

namespace velmora {

// Readable failures for entry comparisons.
inline void PrintTo(const DockEntry& entry, std::ostream* out) {
  *out << "{" << entry.id << ", \"" << entry.title << "\", "
       << (entry.url ? entry.url->absoluteString() : "no URL") << ", " << entry.bundleID.value_or("no bundle")
       << ", " << rawValue(entry.kind) << "}";
}

namespace testing_support {

inline constexpr std::string_view kDock = "com.apple.dock";

inline void require(bool done, std::string_view what, std::string_view path) {
  if (!done) throw std::runtime_error("could not " + std::string(what) + " " + std::string(path));
}

struct ModelTestMac {
  sim::testing::SimTestMac sim{sim::testing::sceneFromJson(
      R"({"userName": "tester", "apps": [], "files": [], "dockPreferencesFile": null})")};
  const sim::DiskRoot& root = sim.root();
  sim::SimFiles& files = sim.mac.files();
  sim::SimWorkspace& workspace = sim.mac.workspace();
  sim::PreferenceStore& preferences = sim.mac.preferenceStore();
  sim::SimNotifications& notifications = sim.mac.notifications();

  void makeFolder(std::string_view path) { require(root.createDirectories(path), "create folder", path); }

  void makeFile(std::string_view path, std::string_view contents = "x") {
    std::vector<uint8_t> bytes(contents.begin(), contents.end());
    require(root.writeFileAtomically(path, bytes), "write", path);
  }

  // An app bundle with an Info.plist naming its bundle identifier.
  void makeApp(std::string_view path, std::string_view bundleID) {
    PlistValue info(PlistValue::Dictionary{{"CFBundleIdentifier", std::string(bundleID)}});
    std::vector<uint8_t> bytes = info.toXml();
    require(root.writeFileAtomically(std::string(path) + "/Contents/Info.plist", bytes), "make app", path);
  }

  void makeSymlink(std::string_view path, std::string_view target) {
    require(root.createSymlink(path, target), "link", path);
  }

  DockPreferences parse(const PlistValue::Dictionary& domain) {
    return parseDockPreferences(domain, files, workspace);
  }

  // The Dock's preference file, as the user's Mac would have it.
  std::string dockPreferenceFile() const { return preferences.preferenceFilePath(kDock); }
  void writeDockPreferenceFile(std::span<const uint8_t> bytes) {
    require(root.writeFileAtomically(dockPreferenceFile(), bytes), "write", dockPreferenceFile());
  }
  std::optional<PlistValue> readDockPreferenceFile() const {
    auto bytes = root.readFile(dockPreferenceFile());
    if (!bytes) return std::nullopt;
    return PlistValue::fromBytes(*bytes);
  }
};

// Tile dictionaries in the Dock's own format.
inline PlistValue tile(std::optional<PlistValue> guid, std::string type, PlistValue::Dictionary data) {
  PlistValue::Dictionary tile{{"tile-type", std::move(type)}, {"tile-data", std::move(data)}};
  if (guid) tile.emplace("GUID", *guid);
  return tile;
}

inline PlistValue::Dictionary fileData(std::string urlString) {
  return {{"_CFURLString", std::move(urlString)}, {"_CFURLStringType", 15}};
}

inline std::vector<std::string> ids(const std::vector<DockEntry>& entries) {
  std::vector<std::string> result;
  for (const auto& entry : entries) result.push_back(entry.id);
  return result;
}

inline Url urlFrom(std::string_view text) {
  auto url = Url::parse(text);
  require(url.has_value(), "parse URL", text);
  return *url;
}

}  // namespace testing_support
}  // namespace velmora
