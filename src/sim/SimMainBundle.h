#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/MainBundle.h"
#include "sim/DiskRoot.h"

namespace velmora::sim {

// The program's own bundle on the simulated Mac: a real bundle folder on the disk root whose
// Contents/Info.plist is read again after any change on the disk, so a test may rewrite it.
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
  // The Info.plist as last read (nothing when it could not be), and the disk's change count then.
  std::mutex mutex_;
  std::optional<std::uint64_t> infoReadAt_;
  std::optional<PlistValue> info_;
};

}  // namespace velmora::sim
