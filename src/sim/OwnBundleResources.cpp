/*
 * Splits the compiled-in bundle files by path: one is decoded as a property list and handed out as
 * keys, the others are copied out unchanged.
 */
#include "sim/OwnBundleResources.h"

namespace velmora::sim {

namespace {
constexpr const char* kInfoPlist = "Info.plist";
}

PlistValue::Dictionary shippedInfo() {
  for (const auto& file : ownBundleFiles()) {
    if (file.path != kInfoPlist) continue;
    auto info = PlistValue::fromBytes(file.bytes);
    if (!info || !info->dictionary()) return {};
    PlistValue::Dictionary keys = *info->dictionary();
    // Taken from a copy, so the decoded value itself stays whole.
    keys.erase("CFBundleIdentifier");
    return keys;
  }
  return {};
}

std::vector<BundleFile> shippedResources() {
  std::vector<BundleFile> resources;
  for (const auto& file : ownBundleFiles()) {
    if (file.path != kInfoPlist) resources.push_back(file);
  }
  return resources;
}

}  // namespace velmora::sim
