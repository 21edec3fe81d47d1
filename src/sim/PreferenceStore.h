#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/PlistValue.h"
#include "platform/Preferences.h"
#include "sim/BoundedLog.h"
#include "sim/DiskRoot.h"

namespace velmora::sim {

// The preferences system of the simulated Mac. Each domain is a real property-list file under the
// disk root, "<home>/Library/Preferences/<domain>.plist", binary or XML; a synchronize writes it back
// in the format it had (binary for a new file, as macOS writes). Above the file lie the pending sets
// of this process and, on top, a managed layer of forced values: in memory, and read from
// "/Library/Managed Preferences/<user>/<domain>.plist" when that file exists.
//
// A file that is missing, empty, truncated or not a property list reads as an empty domain; so does
// anything there that is no regular file of bounded size. Reading never writes, and a synchronize
// does not replace a damaged file or such an item: it fails instead, so that nothing a person put
// there is lost. Opening a root removes the temporary files of writes a kill cut short.
class PreferenceStore final : public platform::Preferences {
 public:
  // One line of the log of sets and synchronizes.
  struct LogEntry {
    enum class Kind { set, synchronize };
    Kind kind = Kind::set;
    std::string domain;
    std::string key;                  // set only
    std::optional<PlistValue> value;  // set only; nullopt for a removal
    bool succeeded = true;            // synchronize only
  };

  PreferenceStore(const DiskRoot& root, std::string homeFolder, std::string userName);

  // platform::Preferences
  std::optional<PlistValue> copyValue(std::string_view key, std::string_view applicationID) override;
  PlistValue::Dictionary copyMultiple(const std::optional<std::vector<std::string>>& keys,
                                      std::string_view applicationID) override;
  void setValue(std::string_view key, std::optional<PlistValue> value,
                std::string_view applicationID) override;
  bool synchronize(std::string_view applicationID) override;
  bool appValueIsForced(std::string_view key, std::string_view applicationID) override;

  std::string preferenceFilePath(std::string_view domain) const;
  // Whether the domain's file exists with content that is no dictionary property list, so that no
  // synchronize of the domain can write it.
  bool fileIsDamaged(std::string_view domain) const;
  std::string managedPreferenceFilePath(std::string_view domain) const;

  // Management: forces `key` to `value` (nullopt lifts it again).
  void setForcedValue(std::string_view domain, std::string_view key, std::optional<PlistValue> value);

  // Faults: the next `count` synchronizes of the domain fail (and write nothing); `always` makes every
  // one fail until it is set back.
  void failNextSynchronizes(std::string_view domain, int count = 1);
  void setSynchronizeAlwaysFails(std::string_view domain, bool always);

  // Runs after each copy of a domain (copyValue or copyMultiple) with the number of copies of that
  // domain so far, outside the store's lock: it may set, write files or synchronize, so that the next
  // copy sees another domain than this one did ("the Dock changed meanwhile").
  using CopyHook = std::function<void(const std::string& domain, int copyNumber)>;
  void setCopyHook(CopyHook hook);

  // Rises with every change to what a copy of some domain may answer (a set, a read of the files, a
  // forced value): while it stays the same, every copy answers what it answered before.
  std::uint64_t revision() const { return revision_.load(std::memory_order_acquire); }
  // Whether a copy hook is set, so that every copy must reach the store.
  bool hasCopyHook() const { return hasCopyHook_.load(std::memory_order_acquire); }

  std::vector<LogEntry> log() const;
  // Calls through the Preferences port (copies, sets, synchronizes, forced tests) of any domain, the
  // user defaults' included, but for the reads they answer from their own cache.
  std::size_t callCount() const { return calls_; }
  void clearLog();
  // Whether the domain has sets that no synchronize has written yet.
  bool hasPendingChanges(std::string_view domain) const;

 private:
  enum class FileFormat { binary, xml };

  // What the domain file held at its last read.
  struct FileRead {
    PlistValue::Dictionary values;
    FileFormat format = FileFormat::binary;
    bool readable = true;        // false: it exists and is no regular file or not a dictionary property list
    std::vector<uint8_t> bytes;  // what `values` were decoded from
  };

  struct Domain {
    bool loaded = false;
    // The simulated disk's change count when the files were read: while it is the same, nothing on the
    // disk changed and they are not read again, as the preferences service keeps what it read.
    std::uint64_t readAtChange = 0;
    FileRead file;
    PlistValue::Dictionary managed;  // from the managed file
    PlistValue::Dictionary forced;   // set in memory
    std::map<std::string, std::optional<PlistValue>, std::less<>> pending;
    int copies = 0;
    int failuresToInject = 0;
    bool alwaysFails = false;
  };

  Domain& domainLocked(std::string_view name);
  void reloadLocked(const std::string& name, Domain& domain);
  // The file's values, decoded again only when its bytes differ from those of `previous`, as the
  // preferences service keeps what it read while the file stays the same.
  FileRead readFileLocked(const std::string& macPath, const FileRead* previous = nullptr) const;
  std::optional<PlistValue> mergedValueLocked(const Domain& domain, std::string_view key) const;
  bool writePendingLocked(const std::string& name, Domain& domain);
  void afterCopy(std::string_view domain, int copyNumber);

  const DiskRoot& root_;
  const std::string homeFolder_;
  const std::string userName_;

  mutable std::mutex mutex_;
  std::map<std::string, Domain, std::less<>> domains_;
  BoundedLog<LogEntry> log_;
  CopyHook copyHook_;
  std::atomic<bool> hasCopyHook_ = false;
  std::atomic<std::size_t> calls_ = 0;
  std::atomic<std::uint64_t> revision_ = 0;  // raised under mutex_
};

}  // namespace velmora::sim
