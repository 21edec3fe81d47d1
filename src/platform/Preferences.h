#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/PlistValue.h"

namespace velmora::platform {

// Core Foundation preferences of another application's domain ("com.apple.dock"), always for the
// current user and any host, which is where the Dock keeps its settings. Sets stay pending in the
// preferences system until a synchronize writes them out; reads see them at once.
class Preferences {
 public:
  virtual ~Preferences() = default;

  // CFPreferencesCopyValue: the value of `key`, forced (managed) values winning; nullopt when unset.
  virtual std::optional<PlistValue> copyValue(std::string_view key, std::string_view applicationID) = 0;

  // CFPreferencesCopyMultiple: the values of `keys` that are set, or of every key when `keys` is
  // nullopt, forced values winning.
  virtual PlistValue::Dictionary copyMultiple(const std::optional<std::vector<std::string>>& keys,
                                              std::string_view applicationID) = 0;

  // CFPreferencesSetValue: nullopt removes the key. Takes effect on disk at the next synchronize.
  virtual void setValue(std::string_view key, std::optional<PlistValue> value,
                        std::string_view applicationID) = 0;

  // CFPreferencesSynchronize: writes pending sets and re-reads the domain. False when it could not.
  virtual bool synchronize(std::string_view applicationID) = 0;

  // CFPreferencesAppValueIsForced: the key is set by management and cannot be changed by the user.
  virtual bool appValueIsForced(std::string_view key, std::string_view applicationID) = 0;
};

}  // namespace velmora::platform
