#pragma once

// UserDefaults.standard: this application's own settings, kept in its preference domain. Values set
// here are persistent at once; registered defaults answer for keys that hold no value and are never
// written. Safe from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/PlistValue.h"

namespace velmora::platform {

class UserDefaults {
 public:
  virtual ~UserDefaults() = default;

  // register(defaults:): adds to (and replaces keys of) the registration domain, in memory only.
  virtual void registerDefaults(const PlistValue::Dictionary& defaults) = 0;

  // object(forKey:): the stored value, or the registered one, or nullopt.
  virtual std::optional<PlistValue> object(std::string_view key) = 0;
  // bool(forKey:): a Boolean as it is, a number when it is not 0, a string by its leading character
  // ("YES", "true", "1"...); false for anything else and for no value.
  virtual bool boolForKey(std::string_view key) = 0;
  // integer(forKey:): a number truncated, a Boolean as 0 or 1, a string by its leading integer; else 0.
  virtual std::int64_t integerForKey(std::string_view key) = 0;
  // string(forKey:): a string, or a number's text; nullopt for anything else.
  virtual std::optional<std::string> stringForKey(std::string_view key) = 0;
  // data(forKey:): the bytes of a data value; nullopt for anything else.
  virtual std::optional<std::vector<std::uint8_t>> dataForKey(std::string_view key) = 0;

  // set(_:forKey:) with a property-list value.
  virtual void set(std::string_view key, PlistValue value) = 0;
  // removeObject(forKey:): the registered default, if any, answers again.
  virtual void removeObject(std::string_view key) = 0;
};

}  // namespace velmora::platform
