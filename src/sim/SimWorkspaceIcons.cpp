/*
 * Finds the picture for a path: the image inside the bundle when its Info.plist names one that
 * decodes, otherwise a drawing made from an identifier and a name. workspaceIconSource makes the
 * choice without drawing anything, so a caller can look for a kept drawing first;
 * workspaceIconForFile draws when the choice brought no image. A missing or unreadable file is not
 * an error here, it only leads to the next fallback.
 */
#include "sim/SimWorkspaceIcons.h"

#include <optional>
#include <string>

#include "base/PlistValue.h"
#include "base/Url.h"
#include "sim/IconFactory.h"

namespace velmora::sim {

namespace {

std::string infoString(const PlistValue* info, std::string_view key) {
  const PlistValue* value = info ? info->find(key) : nullptr;
  return value && value->string() ? *value->string() : std::string();
}

// The bundle's own icon: the PNG that CFBundleIconFile names in Contents/Resources (".png" may be left
// out, as macOS lets bundles leave out ".icns").
std::optional<graphics::Image> bundleIcon(const DiskRoot& root, std::string_view bundlePath,
                                          std::string iconFile) {
  // Only a plain file name is taken; with a slash, or as "..", it could name something outside
  // Resources.
  if (iconFile.empty() || iconFile.find('/') != std::string::npos || iconFile == "..") return std::nullopt;
  std::string resources = std::string(bundlePath) + "/Contents/Resources/";
  // "AppIcon" is tried as "AppIcon", then as "AppIcon.png"; a file that does not decode counts as
  // missing.
  for (const std::string& candidate : {iconFile, iconFile + ".png"}) {
    if (auto bytes = root.readFile(resources + candidate)) {
      if (auto image = graphics::Image::decodePNG(*bytes)) return image;
    }
  }
  return std::nullopt;
}

}  // namespace

WorkspaceIconSource workspaceIconSource(const DiskRoot& root, std::string_view path) {
  WorkspaceIconSource source;
  source.name = Url::fileURL(path).deletingPathExtension().lastPathComponent();
  if (auto bytes = root.readFile(std::string(path) + "/Contents/Info.plist")) {
    if (auto info = PlistValue::fromBytes(*bytes)) {
      if (auto own = bundleIcon(root, path, infoString(&*info, "CFBundleIconFile"))) {
        source.own = std::move(own);
        // The identifier stays empty here, so callers look at `own` first.
        return source;
      }
      source.identifier = infoString(&*info, "CFBundleIdentifier");
      if (std::string bundleName = infoString(&*info, "CFBundleName"); !bundleName.empty())
        source.name = bundleName;
    }
  }
  return source;
}

graphics::Image workspaceIconForFile(const DiskRoot& root, std::string_view path) {
  WorkspaceIconSource source = workspaceIconSource(root, path);
  if (source.own) return std::move(*source.own);
  return generatedAppIcon(source.identifier, source.name, kWorkspaceIconPixels);
}

}  // namespace velmora::sim
