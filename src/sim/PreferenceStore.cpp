#include "sim/PreferenceStore.h"

#include <algorithm>

namespace velmora::sim {

namespace {

// A domain name becomes a file name; one that could name another folder is no domain at all.
bool isUsableDomainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

bool isBinaryPlist(const std::vector<uint8_t>& bytes) {
  constexpr std::string_view kMagic = "bplist";
  // The size test comes first because std::equal reads six bytes from `bytes.begin()` and knows no
  // end for them.
  return bytes.size() >= kMagic.size() && std::equal(kMagic.begin(), kMagic.end(), bytes.begin());
}

}  // namespace

PreferenceStore::PreferenceStore(const DiskRoot& root, std::string homeFolder, std::string userName)
    : root_(root), homeFolder_(std::move(homeFolder)), userName_(std::move(userName)) {
  // A write cut short by a kill leaves its temporary file beside the domain files; nothing else
  // ever takes it up.
  root_.removeInterruptedWrites(homeFolder_ + "/Library/Preferences");
}

std::string PreferenceStore::preferenceFilePath(std::string_view domain) const {
  return homeFolder_ + "/Library/Preferences/" + std::string(domain) + ".plist";
}

std::string PreferenceStore::managedPreferenceFilePath(std::string_view domain) const {
  return "/Library/Managed Preferences/" + userName_ + "/" + std::string(domain) + ".plist";
}

PreferenceStore::FileRead PreferenceStore::readFileLocked(const std::string& macPath,
                                                          const FileRead* previous) const {
  FileRead read;
  auto bytes = root_.readFile(macPath);
  // Something there that is no file to read (a folder, a FIFO, a device, a huge file) is not
  // replaced by a synchronize either.
  if (!bytes) read.readable = !root_.fileExists(macPath).exists;
  if (!bytes || bytes->empty()) return read;
  if (previous && previous->bytes == *bytes) return *previous;
  auto value = PlistValue::fromBytes(*bytes);
  if (!value || !value->isDictionary()) {
    read.readable = false;
    return read;
  }
  read.values = *value->dictionary();
  read.format = isBinaryPlist(*bytes) ? FileFormat::binary : FileFormat::xml;
  read.bytes = std::move(*bytes);
  return read;
}

void PreferenceStore::reloadLocked(const std::string& name, Domain& domain) {
  // Taken before the reads: a change made while they run is read at the next reload.
  const std::uint64_t changes = root_.changeCount();
  // Leaving here also keeps `revision_` as it is, since no answer can have changed.
  if (domain.loaded && domain.readAtChange == changes) return;
  domain.readAtChange = changes;
  domain.file = readFileLocked(preferenceFilePath(name), &domain.file);
  // Only the values are kept: a managed file that cannot be decoded counts as one that forces
  // nothing.
  domain.managed = readFileLocked(managedPreferenceFilePath(name)).values;
  domain.loaded = true;
  revision_.fetch_add(1, std::memory_order_release);
}

// Finds or creates the domain, reading its files the first time only. Later copies do not look at
// the disk; a changed file shows after a synchronize. The reference stays valid while other
// domains are added, as map nodes do not move.
PreferenceStore::Domain& PreferenceStore::domainLocked(std::string_view name) {
  auto it = domains_.find(name);
  if (it == domains_.end()) it = domains_.emplace(std::string(name), Domain{}).first;
  if (!it->second.loaded) reloadLocked(it->first, it->second);
  return it->second;
}

std::optional<PlistValue> PreferenceStore::mergedValueLocked(const Domain& domain,
                                                             std::string_view key) const {
  if (auto it = domain.forced.find(key); it != domain.forced.end()) return it->second;
  if (auto it = domain.managed.find(key); it != domain.managed.end()) return it->second;
  // A pending removal is found here as nullopt and ends the search, which hides the value still in
  // the file.
  if (auto it = domain.pending.find(key); it != domain.pending.end()) return it->second;
  if (auto it = domain.file.values.find(key); it != domain.file.values.end()) return it->second;
  return std::nullopt;
}

std::optional<PlistValue> PreferenceStore::copyValue(std::string_view key, std::string_view applicationID) {
  ++calls_;
  if (!isUsableDomainName(applicationID)) return std::nullopt;
  std::optional<PlistValue> value;
  int copyNumber = 0;
  {
    std::lock_guard lock(mutex_);
    Domain& domain = domainLocked(applicationID);
    value = mergedValueLocked(domain, key);
    // Counted under the lock, so two threads copying the same domain get different numbers.
    copyNumber = ++domain.copies;
  }
  afterCopy(applicationID, copyNumber);
  return value;
}

PlistValue::Dictionary PreferenceStore::copyMultiple(const std::optional<std::vector<std::string>>& keys,
                                                     std::string_view applicationID) {
  ++calls_;
  if (!isUsableDomainName(applicationID)) return {};
  PlistValue::Dictionary result;
  int copyNumber = 0;
  {
    std::lock_guard lock(mutex_);
    Domain& domain = domainLocked(applicationID);
    if (keys) {
      for (const auto& key : *keys) {
        // A key with no value in any layer is left out of the result.
        if (auto value = mergedValueLocked(domain, key)) result.insert_or_assign(key, *value);
      }
    } else {
      // Built from the bottom layer up, each overwriting the one before, which gives the same
      // winner as the top-down search in mergedValueLocked. With a file value 1, a pending 2 and a
      // managed 3, both give 3.
      result = domain.file.values;
      for (const auto& [key, value] : domain.pending) {
        if (value) {
          result.insert_or_assign(key, *value);
        } else {
          result.erase(key);
        }
      }
      for (const auto& layer : {&domain.managed, &domain.forced}) {
        for (const auto& [key, value] : *layer) result.insert_or_assign(key, value);
      }
    }
    copyNumber = ++domain.copies;
  }
  afterCopy(applicationID, copyNumber);
  return result;
}

void PreferenceStore::afterCopy(std::string_view domain, int copyNumber) {
  // Spares the second lock on each copy while no hook is set.
  if (!hasCopyHook()) return;
  CopyHook hook;
  {
    std::lock_guard lock(mutex_);
    // Called through a copy after the lock is given back: the mutex is not recursive, and the hook
    // may call the store or replace itself.
    hook = copyHook_;
  }
  if (hook) hook(std::string(domain), copyNumber);
}

void PreferenceStore::setValue(std::string_view key, std::optional<PlistValue> value,
                               std::string_view applicationID) {
  ++calls_;
  std::lock_guard lock(mutex_);
  // Logged before the name is tested, so a set on an unusable domain is on record too. `value` is
  // copied here because it is moved below.
  log_.push_back({LogEntry::Kind::set, std::string(applicationID), std::string(key), value, true});
  if (!isUsableDomainName(applicationID)) return;
  Domain& domain = domainLocked(applicationID);
  // A removal is stored as nullopt rather than dropped, since writePendingLocked needs it to erase
  // the key from the file.
  domain.pending.insert_or_assign(std::string(key), std::move(value));
  revision_.fetch_add(1, std::memory_order_release);
}

bool PreferenceStore::writePendingLocked(const std::string& name, Domain& domain) {
  // Merge into what is on disk now, not into what was read earlier: another process (the Dock) may
  // have written keys meanwhile, and only our own sets should change.
  const std::string path = preferenceFilePath(name);
  FileRead current = readFileLocked(path);
  // Both failure returns leave `pending` untouched, so the next synchronize tries the same sets
  // again.
  if (!current.readable) return false;
  PlistValue::Dictionary values = std::move(current.values);
  for (const auto& [key, value] : domain.pending) {
    if (value) {
      values.insert_or_assign(key, *value);
    } else {
      values.erase(key);
    }
  }
  PlistValue document(std::move(values));
  std::vector<uint8_t> bytes = current.format == FileFormat::xml ? document.toXml() : document.toBinary();
  if (bytes.empty() || !root_.writeFileAtomically(path, bytes)) return false;
  // Cleared only once the write has succeeded; until then these sets exist nowhere but in memory.
  domain.pending.clear();
  reloadLocked(name, domain);
  return true;
}

bool PreferenceStore::fileIsDamaged(std::string_view domain) const {
  std::lock_guard lock(mutex_);
  return !readFileLocked(preferenceFilePath(domain)).readable;
}

bool PreferenceStore::synchronize(std::string_view applicationID) {
  ++calls_;
  std::lock_guard lock(mutex_);
  bool succeeded = false;
  if (isUsableDomainName(applicationID)) {
    Domain& domain = domainLocked(applicationID);
    if (domain.alwaysFails || domain.failuresToInject > 0) {
      // A counted failure is used up even while `alwaysFails` is set: after a count of 2, two
      // synchronizes bring it to 0.
      if (domain.failuresToInject > 0) --domain.failuresToInject;
    } else if (domain.pending.empty()) {
      // With nothing to write, a synchronize is a reload and succeeds even if the file is damaged.
      reloadLocked(std::string(applicationID), domain);
      succeeded = true;
    } else {
      succeeded = writePendingLocked(std::string(applicationID), domain);
    }
  }
  log_.push_back({LogEntry::Kind::synchronize, std::string(applicationID), {}, std::nullopt, succeeded});
  return succeeded;
}

bool PreferenceStore::appValueIsForced(std::string_view key, std::string_view applicationID) {
  ++calls_;
  if (!isUsableDomainName(applicationID)) return false;
  std::lock_guard lock(mutex_);
  Domain& domain = domainLocked(applicationID);
  // Pending and file values do not count as forced, whatever they hold.
  return domain.forced.contains(key) || domain.managed.contains(key);
}

void PreferenceStore::setForcedValue(std::string_view domainName, std::string_view key,
                                     std::optional<PlistValue> value) {
  std::lock_guard lock(mutex_);
  Domain& domain = domainLocked(domainName);
  if (value) {
    domain.forced.insert_or_assign(std::string(key), std::move(*value));
  } else if (auto it = domain.forced.find(key); it != domain.forced.end()) {
    domain.forced.erase(it);
  }
  revision_.fetch_add(1, std::memory_order_release);
}

void PreferenceStore::failNextSynchronizes(std::string_view domain, int count) {
  std::lock_guard lock(mutex_);
  // Replaces what was left of an earlier count instead of adding to it; a negative count becomes
  // 0.
  domainLocked(domain).failuresToInject = std::max(0, count);
}

void PreferenceStore::setSynchronizeAlwaysFails(std::string_view domain, bool always) {
  std::lock_guard lock(mutex_);
  domainLocked(domain).alwaysFails = always;
}

void PreferenceStore::setCopyHook(CopyHook hook) {
  std::lock_guard lock(mutex_);
  copyHook_ = std::move(hook);
  // Stored under the same lock as the hook, so that the flag and the hook change together.
  hasCopyHook_.store(static_cast<bool>(copyHook_), std::memory_order_release);
}

std::vector<PreferenceStore::LogEntry> PreferenceStore::log() const {
  std::lock_guard lock(mutex_);
  return log_.entries();
}

void PreferenceStore::clearLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

bool PreferenceStore::hasPendingChanges(std::string_view domain) const {
  std::lock_guard lock(mutex_);
  // Looks the domain up without creating or loading it; one never used has nothing pending.
  auto it = domains_.find(domain);
  return it != domains_.end() && !it->second.pending.empty();
}

}  // namespace velmora::sim
