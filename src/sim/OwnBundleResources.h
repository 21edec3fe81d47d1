#pragma once

// The application's bundle as the repository ships it (the folder "resources"): its Info.plist and
// its resources, compiled in, so that the simulated Mac installs the very files a release carries.

#include <cstdint>
#include <string>
#include <vector>

#include "base/PlistValue.h"

namespace velmora::sim {

struct BundleFile {
  std::string path;  // relative to the bundle's source folder: "Info.plist", "Customer/…"
  std::vector<std::uint8_t> bytes;
};

// Every file of the folder, in path order.
const std::vector<BundleFile>& ownBundleFiles();

// The shipped Info.plist's keys but CFBundleIdentifier, which a scene gives of its own; empty when it
// is missing or no dictionary.
PlistValue::Dictionary shippedInfo();
// The files that go into Contents/Resources: all but Info.plist.
std::vector<BundleFile> shippedResources();

}  // namespace velmora::sim
