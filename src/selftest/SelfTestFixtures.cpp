/*
 * Reduces tiles, entries and displays to short lists or yes/no answers that a check can compare,
 * and builds the fixture Dock preferences in memory. Two private builders shape a tile, the named
 * tile functions fill them in, and base() places the results under their preference keys. Each
 * call builds a new value, so a check can vary its own copy through with() and leave the next
 * check's starting point unchanged.
 */
#include "selftest/SelfTestFixtures.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "model/DockPinDragSession.h"
#include "platform/Files.h"

namespace velmora::selftest {
namespace {

bool hasEntryWhere(const std::vector<DockEntry>& entries, auto matches) {
  return std::ranges::any_of(entries, matches);
}

bool hasBundleID(const DockEntry& entry, const char* bundleID) {
  return entry.bundleID == bundleID;
}

}  // namespace

std::vector<std::string> pinIdentities(const PlistValue::Array& tiles) {
  std::vector<std::string> guids;
  for (const auto& tile : tiles) {
    const auto* dictionary = tile.dictionary();
    // An element that is not a dictionary is skipped rather than reported, so the result can be
    // shorter than `tiles` and its positions need not line up with them.
    if (!dictionary) continue;
    if (auto guid = DockPinDragSession::tileGUID(*dictionary)) guids.push_back(*guid);
  }
  return guids;
}

// Tests membership only: order, omissions and repeats go unnoticed, so two copies of the Alpha
// tile pass when the preferences hold one. Without a "persistent-apps" array the answer is false
// even for no tiles; with one, an empty `tiles` passes.
bool pinDictionariesPreserved(const PlistValue::Array& tiles, const PlistValue::Dictionary& preferences) {
  const auto apps = preferences.find("persistent-apps");
  const PlistValue::Array* original = apps == preferences.end() ? nullptr : apps->second.array();
  if (!original) return false;
  return std::ranges::all_of(tiles, [original](const PlistValue& tile) {
    return tile.isDictionary() && std::ranges::find(*original, tile) != original->end();
  });
}

std::vector<std::string> entryTitles(const std::vector<DockEntry>& entries) {
  std::vector<std::string> titles;
  for (const auto& entry : entries) titles.push_back(entry.title);
  return titles;
}

std::vector<DockEntryKind> entryKinds(const std::vector<DockEntry>& entries) {
  std::vector<DockEntryKind> kinds;
  for (const auto& entry : entries) kinds.push_back(entry.kind);
  return kinds;
}

bool hasRecentEntry(const std::vector<DockEntry>& entries) {
  return hasEntryWhere(entries, [](const DockEntry& entry) { return entry.title == "Recent"; });
}

bool hasAlphaEntry(const std::vector<DockEntry>& entries) {
  return hasEntryWhere(entries, [](const DockEntry& entry) { return hasBundleID(entry, "test.alpha"); });
}

bool hasBetaEntry(const std::vector<DockEntry>& entries) {
  return hasEntryWhere(entries, [](const DockEntry& entry) { return hasBundleID(entry, "test.beta"); });
}

// Matched by title because the fixture's folder tile carries no bundle identifier to look for.
bool hasSharedFolderEntry(const std::vector<DockEntry>& entries) {
  return hasEntryWhere(entries, [](const DockEntry& entry) { return entry.title == "Shared Folder"; });
}

std::vector<DockEntry> finderEntries(const std::vector<DockEntry>& entries) {
  std::vector<DockEntry> finders;
  std::ranges::copy_if(entries, std::back_inserter(finders),
                       [](const DockEntry& entry) { return hasBundleID(entry, "com.apple.finder"); });
  return finders;
}

std::vector<std::string> displayIDs(const std::vector<DisplayChoice>& displays) {
  std::vector<std::string> ids;
  for (const auto& display : displays) ids.push_back(display.id);
  return ids;
}

// Asks the file system on each call, so the URL for one path can change once a folder is created
// or removed there.
Url fileURLForPath(platform::Files& files, const std::string& path) {
  return Url::fileURL(path, files.fileExists(path).isDirectory);
}

namespace DockFixture {
namespace {

// Without `data` the "tile-data" key is absent altogether, not present and empty; the spacer and
// separator tiles rely on this.
PlistValue::Dictionary tile(int guid, const char* type,
                            std::optional<PlistValue::Dictionary> data = std::nullopt) {
  PlistValue::Dictionary result{{"GUID", PlistValue(guid)}, {"tile-type", PlistValue(type)}};
  if (data) result.emplace("tile-data", PlistValue(std::move(*data)));
  return result;
}

// A null `bundleID` leaves its key out, as for the folder, the text file and the web address.
// `url` is stored as written, so escapes such as %20 stay in the text.
PlistValue::Dictionary tileData(const char* label, const char* url, const char* bundleID = nullptr) {
  PlistValue::Dictionary data{
      {"file-label", PlistValue(label)},
      {"file-data", PlistValue(PlistValue::Dictionary{{"_CFURLString", PlistValue(url)}})}};
  if (bundleID) data.emplace("bundle-identifier", PlistValue(bundleID));
  return data;
}

}  // namespace

PlistValue::Array tiles(std::initializer_list<PlistValue::Dictionary> list) {
  PlistValue::Array array;
  for (const auto& element : list) array.emplace_back(element);
  return array;
}

PlistValue::Dictionary alphaTile() {
  return tile(1, "file-tile", tileData("Alpha App", "file:///Applications/Alpha%20App.app/", "test.alpha"));
}
PlistValue::Dictionary spacerTile() {
  return tile(6, "spacer-tile");
}
PlistValue::Dictionary betaTile() {
  return tile(2, "file-tile", tileData("Beta", "file:///Applications/Beta.app/", "test.beta"));
}
PlistValue::Dictionary separatorTile() {
  return tile(7, "separator-tile");
}
PlistValue::Dictionary sharedFolderTile() {
  return tile(3, "directory-tile", tileData("Shared Folder", "file:///tmp/Shared%20Folder/"));
}
PlistValue::Dictionary notesTile() {
  return tile(4, "file-tile", tileData("Notes", "file:///tmp/Notes.txt"));
}
PlistValue::Dictionary websiteTile() {
  return tile(5, "url-tile", tileData("Website", kWebAddress));
}
PlistValue::Dictionary recentTile() {
  return tile(8, "file-tile", tileData("Recent", "file:///Applications/Recent.app/", "test.recent"));
}
// Not part of base(); its GUID of 500 stays clear of the 1 to 8 used by the tiles there.
PlistValue::Dictionary managedTile() {
  return tile(500, "file-tile", tileData("Managed", "file:///Applications/Managed.app/", "test.managed"));
}

// GUIDs are unique but do not follow tile order: the pinned apps read 1, 6, 2, 7, so a check that
// expects identities in order must list them that way.
PlistValue::Dictionary base() {
  return {
      {"persistent-apps", PlistValue(tiles({alphaTile(), spacerTile(), betaTile(), separatorTile()}))},
      {"persistent-others", PlistValue(tiles({sharedFolderTile(), notesTile(), websiteTile()}))},
      {"recent-apps", PlistValue(tiles({recentTile()}))},
      {"tilesize", PlistValue(48)},
      {"largesize", PlistValue(96)},
      {"orientation", PlistValue("left")},
      {"magnification", PlistValue(true)},
      {"autohide", PlistValue(true)},
      {"show-recents", PlistValue(false)},
      {"show-process-indicators", PlistValue(false)},
  };
}

// Taking `dictionary` by value keeps the caller's copy unchanged. An existing key is overwritten,
// which emplace would not do: setting "tilesize" to 64 on base() replaces the 48.
PlistValue::Dictionary with(PlistValue::Dictionary dictionary, const std::string& key, PlistValue value) {
  dictionary.insert_or_assign(key, std::move(value));
  return dictionary;
}

}  // namespace DockFixture
}  // namespace velmora::selftest
