#pragma once

// The small helpers the check groups share: what they read out of a pin edit's tiles, a list of bar
// entries or a list of displays, and the Dock preference fixture the pin and preference checks start
// from.

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/PlistValue.h"
#include "model/DockEntry.h"
#include "ui/DockLayout.h"

namespace velmora::platform {
class Files;
}

namespace velmora::selftest {

// The "GUID" of each tile as text, in order; tiles without one are left out.
std::vector<std::string> pinIdentities(const PlistValue::Array& tiles);
// Every tile is equal, key by key, to some tile of the preferences' "persistent-apps" array.
bool pinDictionariesPreserved(const PlistValue::Array& tiles, const PlistValue::Dictionary& preferences);

std::vector<std::string> entryTitles(const std::vector<DockEntry>& entries);
std::vector<DockEntryKind> entryKinds(const std::vector<DockEntry>& entries);
bool hasRecentEntry(const std::vector<DockEntry>& entries);
bool hasAlphaEntry(const std::vector<DockEntry>& entries);
bool hasBetaEntry(const std::vector<DockEntry>& entries);
bool hasSharedFolderEntry(const std::vector<DockEntry>& entries);
// The entries whose bundle identifier is Finder's, in order.
std::vector<DockEntry> finderEntries(const std::vector<DockEntry>& entries);

std::vector<std::string> displayIDs(const std::vector<DisplayChoice>& displays);

// URL(fileURLWithPath:): a directory URL when a folder stands at the path.
Url fileURLForPath(platform::Files& files, const std::string& path);

// A value that several checks read, computed once before them; a rule that throws leaves it absent.
template <class Compute>
auto computedOnce(Compute compute) -> std::optional<decltype(compute())> {
  try {
    return compute();
  } catch (...) {
    return std::nullopt;
  }
}

// The value a check reads: its absence throws, which fails that check and no other.
template <class T>
const T& need(const std::optional<T>& value) {
  if (!value) throw std::runtime_error("the value this check reads could not be computed");
  return *value;
}

// The fixture Dock: tiles that name apps, files and folders no host has, under bundle identifiers no
// host registers.
namespace DockFixture {

// A secure address on a reserved domain whose path keeps its escape.
inline constexpr const char* kWebAddress = "https://example.com/a%20page";

PlistValue::Dictionary alphaTile();
PlistValue::Dictionary spacerTile();
PlistValue::Dictionary betaTile();
PlistValue::Dictionary separatorTile();
PlistValue::Dictionary sharedFolderTile();
PlistValue::Dictionary notesTile();
PlistValue::Dictionary websiteTile();
PlistValue::Dictionary recentTile();
PlistValue::Dictionary managedTile();

// Alpha, spacer, Beta and separator pinned as apps; Shared Folder, Notes and Website as others; Recent
// among the recent apps; every appearance setting away from its default.
PlistValue::Dictionary base();

// The tiles as one preference array.
PlistValue::Array tiles(std::initializer_list<PlistValue::Dictionary> list);

// A copy of `dictionary` with `key` set to `value`.
PlistValue::Dictionary with(PlistValue::Dictionary dictionary, const std::string& key, PlistValue value);

}  // namespace DockFixture
}  // namespace velmora::selftest
