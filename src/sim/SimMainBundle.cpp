/*
 * Serves the main bundle's Info.plist values from a parsed copy that is replaced when the disk's
 * change count differs, and looks its resource folder up on the disk at each call.
 */
#include "sim/SimMainBundle.h"

namespace velmora::sim {

SimMainBundle::SimMainBundle(const DiskRoot& root, std::string bundlePath)
    : root_(root), bundlePath_(std::move(bundlePath)) {}

std::optional<PlistValue> SimMainBundle::objectForInfoDictionaryKey(std::string_view key) {
  // Read before the file: a change made while it is read makes the next question read it again.
  const std::uint64_t changes = root_.changeCount();
  std::lock_guard lock(mutex_);
  // infoReadAt_ starts empty, so the first question reads the file. A failed read is remembered
  // too, and not tried again until the disk changes.
  if (infoReadAt_ != changes) {
    auto bytes = root_.readFile(bundlePath_ + "/Contents/Info.plist");
    info_ = bytes ? PlistValue::fromBytes(*bytes) : std::nullopt;
    infoReadAt_ = changes;
  }
  const PlistValue* value = info_ ? info_->find(key) : nullptr;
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
  // This call takes mutex_, so the lock must not be held here.
  auto identifier = objectForInfoDictionaryKey("CFBundleIdentifier");
  if (!identifier || !identifier->isString()) return std::nullopt;
  return *identifier->string();
}

}  // namespace velmora::sim
