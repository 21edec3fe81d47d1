#include "sim/SimWorkspaceIcons.h"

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

}  // namespace

kit::Image workspaceIconForFile(const DiskRoot& root, std::string_view path) {
  std::string name = Url::fileURL(path).deletingPathExtension().lastPathComponent();
  std::string identifier;
  if (auto bytes = root.readFile(std::string(path) + "/Contents/Info.plist")) {
    if (auto info = PlistValue::fromBytes(*bytes)) {
      identifier = infoString(&*info, "CFBundleIdentifier");
      if (std::string bundleName = infoString(&*info, "CFBundleName"); !bundleName.empty()) name = bundleName;
    }
  }
  return generatedAppIcon(identifier, name, kIconPixels);
}

}  // namespace velmora::sim
