#include "sim/SimMainBundle.h"

namespace velmora::sim {

SimMainBundle::SimMainBundle(const DiskRoot& root, std::string bundlePath)
    : root_(root), bundlePath_(std::move(bundlePath)) {}

std::optional<PlistValue> SimMainBundle::objectForInfoDictionaryKey(std::string_view key) {
  auto bytes = root_.readFile(bundlePath_ + "/Contents/Info.plist");
  auto info = bytes ? PlistValue::fromBytes(*bytes) : std::nullopt;
  const PlistValue* value = info ? info->find(key) : nullptr;
  if (!value) return std::nullopt;
  return *value;
}

std::optional<Url> SimMainBundle::resourceURL() {
  const std::string resources = bundlePath_ + "/Contents/Resources";
  const auto existence = root_.fileExists(resources);
  if (!existence.exists || !existence.isDirectory) return std::nullopt;
  return Url::fileURL(resources, true);
}

std::optional<std::string> SimMainBundle::bundleIdentifier() {
  auto identifier = objectForInfoDictionaryKey("CFBundleIdentifier");
  if (!identifier || !identifier->isString()) return std::nullopt;
  return *identifier->string();
}

}  // namespace velmora::sim
