#pragma once

#include <string>

#include "platform/MainBundle.h"
#include "sim/DiskRoot.h"

namespace velmora::sim {

// The program's own bundle on the simulated Mac: a real bundle folder on the disk root whose
// Contents/Info.plist is read at every question, so a test may rewrite it.
class SimMainBundle final : public platform::MainBundle {
 public:
  SimMainBundle(const DiskRoot& root, std::string bundlePath);

  std::optional<std::string> bundleIdentifier() override;
  std::optional<PlistValue> objectForInfoDictionaryKey(std::string_view key) override;
  // Contents/Resources, while that folder exists.
  std::optional<Url> resourceURL() override;

  const std::string& bundlePath() const { return bundlePath_; }

 private:
  const DiskRoot& root_;
  const std::string bundlePath_;
};

}  // namespace velmora::sim
