#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/UserDefaults.h"
#include "sim/PreferenceStore.h"

namespace velmora::sim {

// UserDefaults.standard of the program on the simulated Mac: its own domain in the preference store,
// so a real property-list file ("<home>/Library/Preferences/<domain>.plist") that every set writes
// through at once. Registered defaults stay in memory. Thread-safe. The store's log shows every write
// and removal, and a test may put raw values of any type into the domain through the store. Reads are
// kept, as the process's own copy of its defaults, until the store or the registered defaults change:
// the program reads a few settings many times a second.
class SimUserDefaults final : public platform::UserDefaults {
 public:
  SimUserDefaults(PreferenceStore& store, std::string domain);

  void registerDefaults(const PlistValue::Dictionary& defaults) override;
  std::optional<PlistValue> object(std::string_view key) override;
  bool boolForKey(std::string_view key) override;
  std::int64_t integerForKey(std::string_view key) override;
  std::optional<std::string> stringForKey(std::string_view key) override;
  std::optional<std::vector<std::uint8_t>> dataForKey(std::string_view key) override;
  void set(std::string_view key, PlistValue value) override;
  void removeObject(std::string_view key) override;

  const std::string& domain() const { return domain_; }
  // Called once, the first time a set or a removal cannot be written to the domain's file, with the
  // file's path on the Mac and why, so that a run whose settings are all lost says so.
  using WriteFailureReporter = std::function<void(const std::string& macPath, const std::string& reason)>;
  void setWriteFailureReporter(WriteFailureReporter reporter);
  // What register(defaults:) holds now.
  PlistValue::Dictionary registeredDefaults() const;

 private:
  void synchronize();

  PreferenceStore& store_;
  const std::string domain_;
  mutable std::mutex mutex_;
  WriteFailureReporter reportWriteFailure_;
  bool writeFailureReported_ = false;
  PlistValue::Dictionary registered_;
  // What object() answered for each key since the store's revision `keptAt_`.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };
  std::unordered_map<std::string, std::optional<PlistValue>, KeyHash, std::equal_to<>> kept_;
  std::uint64_t keptAt_ = 0;
};

}  // namespace velmora::sim
