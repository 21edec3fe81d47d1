#include "sim/SimulatedMac.h"

#include <stdexcept>

namespace velmora::sim {

namespace {

// Stands in until the simulated Dock's Accessibility tree exists: trust as the scene says, and no
// process answers.
class AccessibilityWithoutPeers final : public platform::Accessibility {
 public:
  explicit AccessibilityWithoutPeers(bool trusted) : trusted_(trusted) {}

  bool isProcessTrusted() override { return trusted_; }
  bool isProcessTrustedWithOptions(bool) override { return trusted_; }
  platform::AXElement createApplication(int32_t processIdentifier) override {
    return platform::AXElement(processIdentifier, 0, platform::AXElement::defaultHash(processIdentifier, 0));
  }
  platform::AXError setMessagingTimeout(const platform::AXElement& element, double seconds) override {
    if (element.isNull() || seconds < 0) return platform::AXError::illegalArgument;
    element.storeMessagingTimeout(seconds);
    return platform::AXError::success;
  }
  platform::AXResult<platform::AXValue> copyAttributeValue(const platform::AXElement&, std::string_view) override {
    return {unanswered(), {}};
  }
  platform::AXResult<platform::AXValue> copyAttributeNames(const platform::AXElement&) override {
    return {unanswered(), {}};
  }
  platform::AXResult<platform::AXValue> copyActionNames(const platform::AXElement&) override {
    return {unanswered(), {}};
  }
  platform::AXResult<bool> isAttributeSettable(const platform::AXElement&, std::string_view) override {
    return {unanswered(), false};
  }
  platform::AXError setAttributeValue(const platform::AXElement&, std::string_view,
                                      const platform::AXValue&) override {
    return unanswered();
  }
  platform::AXError performAction(const platform::AXElement&, std::string_view) override { return unanswered(); }

 private:
  platform::AXError unanswered() const {
    return trusted_ ? platform::AXError::cannotComplete : platform::AXError::apiDisabled;
  }
  const bool trusted_;
};

PlistValue documentTypesPlist(const std::vector<SceneDocumentType>& documentTypes) {
  PlistValue::Array types;
  for (const auto& type : documentTypes) {
    PlistValue::Array extensions(type.extensions.begin(), type.extensions.end());
    PlistValue::Array contentTypes(type.contentTypes.begin(), type.contentTypes.end());
    types.push_back(PlistValue(PlistValue::Dictionary{{"CFBundleTypeExtensions", PlistValue(std::move(extensions))},
                                                      {"LSItemContentTypes", PlistValue(std::move(contentTypes))},
                                                      {"CFBundleTypeRole", "Viewer"}}));
  }
  return PlistValue(std::move(types));
}

}  // namespace

SimulatedMac::SimulatedMac(Scene scene, DiskRoot root, platform::Dispatch& dispatch)
    : scene_(std::move(scene)),
      root_(std::move(root)),
      dispatch_(dispatch),
      preferences_(root_, scene_.homeFolder(), scene_.userName),
      files_(root_, scene_.homeFolder()),
      process_(processes_, scene_.osVersion),
      workspace_(root_, processes_, scene_.homeFolder()),
      accessibility_(std::make_unique<AccessibilityWithoutPeers>(scene_.accessibilityTrusted)),
      services_{dispatch_, preferences_, files_, process_, workspace_, notifications_, *accessibility_} {
  layOutDiskRoot();
  launchRunningApps();
}

SimulatedMac::~SimulatedMac() = default;

std::string SimulatedMac::dockPreferencesPath() const { return preferences_.preferenceFilePath(kDockDomain); }

void SimulatedMac::makeDirectory(const std::string& path) {
  if (!root_.createDirectories(path)) {
    throw std::runtime_error("cannot create the folder " + path + " on the disk root " + root_.hostRoot().string());
  }
}

void SimulatedMac::writeFileIfMissing(const std::string& path, std::span<const uint8_t> bytes) {
  if (root_.fileExists(path).exists) return;
  if (!root_.writeFileAtomically(path, bytes)) {
    throw std::runtime_error("cannot write " + path + " on the disk root " + root_.hostRoot().string());
  }
}

void SimulatedMac::writeBundle(const std::string& path, const std::string& bundleIdentifier,
                               const std::string& name, const std::vector<SceneDocumentType>& documentTypes) {
  PlistValue::Dictionary info{{"CFBundleIdentifier", bundleIdentifier},
                              {"CFBundleName", name},
                              {"CFBundlePackageType", "APPL"},
                              {"CFBundleExecutable", name}};
  if (!documentTypes.empty()) info.emplace("CFBundleDocumentTypes", documentTypesPlist(documentTypes));
  makeDirectory(path + "/Contents/MacOS");
  writeFileIfMissing(path + "/Contents/Info.plist", PlistValue(std::move(info)).toXml());
  workspace_.registerApplication(path);
}

void SimulatedMac::layOutDiskRoot() {
  const std::string home = homeFolder();
  for (const char* folder : {"", "/.Trash", "/Downloads", "/Documents", "/Library/Preferences"}) {
    makeDirectory(home + folder);
  }
  makeDirectory("/Applications");

  writeBundle(kFinderBundlePath, "com.apple.finder", "Finder", {});
  writeBundle(kDockBundlePath, "com.apple.dock", "Dock", {});
  writeBundle("/System/Applications/TextEdit.app", "com.apple.TextEdit", "TextEdit",
              {{{"txt", "rtf"}, {"public.plain-text", "public.rtf"}}});
  for (const auto& app : scene_.apps) writeBundle(app.path, app.bundleIdentifier, app.name, app.documentTypes);

  for (const auto& file : scene_.files) {
    if (file.ends_with("/")) {
      makeDirectory(file);
    } else {
      writeFileIfMissing(file, {});
    }
  }

  if (scene_.dockPreferencesFileBytes) {
    writeFileIfMissing(dockPreferencesPath(), *scene_.dockPreferencesFileBytes);
  } else if (scene_.dockPreferences) {
    writeFileIfMissing(dockPreferencesPath(), PlistValue(*scene_.dockPreferences).toBinary());
  }
}

void SimulatedMac::launchRunningApps() {
  for (const auto& app : scene_.apps) {
    if (!app.running) continue;
    platform::RunningApplication running;
    running.bundleIdentifier = app.bundleIdentifier;
    running.bundleURL = Url::fileURL(app.path, true);
    running.localizedName = app.name;
    running.activationPolicy = platform::ActivationPolicy::regular;
    running.isHidden = app.hidden;
    running.launchDate = dispatch_.wallNow();
    processes_.launch(std::move(running));
  }
}

}  // namespace velmora::sim
