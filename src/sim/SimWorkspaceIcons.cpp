#include "sim/SimWorkspaceIcons.h"

#include <optional>
#include <string>

#include "base/PlistValue.h"
#include "base/Url.h"
#include "sim/IconFactory.h"

namespace velmora::sim {

namespace {

constexpr int kIconPixels = 256;

std::string infoString(const PlistValue* info, std::string_view key) {
  const PlistValue* value = info ? info->find(key) : nullptr;
  return value && value->string() ? *value->string() : std::string();
}

// The bundle's own icon: the PNG that CFBundleIconFile names in Contents/Resources (".png" may be left
// out, as macOS lets bundles leave out ".icns").
std::optional<kit::Image> bundleIcon(const DiskRoot& root, std::string_view bundlePath,
                                     std::string iconFile) {
  if (iconFile.empty() || iconFile.find('/') != std::string::npos || iconFile == "..") return std::nullopt;
  std::string resources = std::string(bundlePath) + "/Contents/Resources/";
  for (const std::string& candidate : {iconFile, iconFile + ".png"}) {
    if (auto bytes = root.readFile(resources + candidate)) {
      if (auto image = kit::Image::decodePNG(*bytes)) return image;
    }
  }
  return std::nullopt;
}

}  // namespace

kit::Image workspaceIconForFile(const DiskRoot& root, std::string_view path) {
  std::string name = Url::fileURL(path).deletingPathExtension().lastPathComponent();
  std::string identifier;
  if (auto bytes = root.readFile(std::string(path) + "/Contents/Info.plist")) {
    if (auto info = PlistValue::fromBytes(*bytes)) {
      if (auto own = bundleIcon(root, path, infoString(&*info, "CFBundleIconFile"))) return *own;
      identifier = infoString(&*info, "CFBundleIdentifier");
      if (std::string bundleName = infoString(&*info, "CFBundleName"); !bundleName.empty()) name = bundleName;
    }
  }
  return generatedAppIcon(identifier, name, kIconPixels);
}

}  // namespace velmora::sim
