#pragma once

// Bundle.main: the program's own bundle and its Info.plist.

#include <optional>
#include <string>
#include <string_view>

#include "base/PlistValue.h"
#include "base/Url.h"

namespace velmora::platform {

class MainBundle {
 public:
  virtual ~MainBundle() = default;

  // Bundle.main.bundleIdentifier: nullopt when the bundle has none.
  virtual std::optional<std::string> bundleIdentifier() = 0;
  // Bundle.main.object(forInfoDictionaryKey:): the value in Info.plist, of whatever type it has.
  virtual std::optional<PlistValue> objectForInfoDictionaryKey(std::string_view key) = 0;
  // Bundle.main.resourceURL: the bundle's resources folder (a directory URL); nullopt when it has none.
  virtual std::optional<Url> resourceURL() = 0;
};

}  // namespace velmora::platform
