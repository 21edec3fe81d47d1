/*
 * Finds an entry's folder pin in the Dock's preferences and turns numbers of its tile data into
 * stack options. readStackOptions obtains a fresh dictionary and hands it to
 * stackOptionsInPreferences, which locates the tile by GUID and decodes each field separately. The
 * options start as defaults, so a lookup that fails leaves them untouched and one bad field does
 * not disturb the others.
 */
#include "model/DockStackOptions.h"

#include <algorithm>
#include <cmath>

#include "model/DockPinDragSession.h"

namespace velmora {

std::optional<DockStackStyle> dockStackStyleFromRawValue(long long rawValue) {
  if (rawValue < 0 || rawValue > 3) return std::nullopt;
  return static_cast<DockStackStyle>(rawValue);
}

std::optional<DockStackSort> dockStackSortFromRawValue(long long rawValue) {
  if (rawValue < 1 || rawValue > 5) return std::nullopt;
  return static_cast<DockStackSort>(rawValue);
}

namespace {

// A property-list number's integer value, truncated as the Dock's own reading of it does; strings
// and other kinds are no number.
std::optional<long long> integerValue(const PlistValue::Dictionary& data, const char* key) {
  auto found = data.find(key);
  if (found == data.end()) return std::nullopt;
  std::optional<double> number = found->second.number();
  // These checks must precede the cast, since converting a double outside the range of long long
  // is undefined. 2.9 becomes 2, and -0.5 becomes 0.
  if (!number || !std::isfinite(*number) || std::fabs(*number) > 1e15) return std::nullopt;
  return static_cast<long long>(std::trunc(*number));
}

// The result points into `preferences` and is usable only while that dictionary lives unchanged.
const PlistValue::Dictionary* tileDataOfPin(const std::string& guid,
                                            const PlistValue::Dictionary& preferences) {
  auto others = preferences.find("persistent-others");
  if (others == preferences.end()) return nullptr;
  const PlistValue::Array* tiles = others->second.array();
  // Only an array made wholly of tile dictionaries is read; anything else is not the Dock's list.
  if (!tiles || !std::ranges::all_of(*tiles, [](const PlistValue& tile) { return tile.dictionary(); })) {
    return nullptr;
  }
  for (const PlistValue& tile : *tiles) {
    const PlistValue::Dictionary* dictionary = tile.dictionary();
    if (DockPinDragSession::tileGUID(*dictionary) != guid) continue;
    auto data = dictionary->find("tile-data");
    // The first GUID match ends the search, even if its tile data is missing or no dictionary.
    return data == dictionary->end() ? nullptr : data->second.dictionary();
  }
  return nullptr;
}

}  // namespace

DockStackOptions stackOptionsInPreferences(const DockEntry& entry,
                                           const PlistValue::Dictionary& preferences) {
  DockStackOptions options;
  std::optional<std::string> guid = DockPinDragSession::pinGUID(entry.id, DockPinSection::others);
  if (!guid) return options;
  const PlistValue::Dictionary* data = tileDataOfPin(*guid, preferences);
  if (!data) return options;
  if (auto showas = integerValue(*data, "showas")) {
    // A number outside the range, such as 7, comes back as nullopt and so becomes automatic.
    options.style = dockStackStyleFromRawValue(*showas).value_or(DockStackStyle::automatic);
  }
  if (auto arrangement = integerValue(*data, "arrangement")) {
    options.sort = dockStackSortFromRawValue(*arrangement).value_or(DockStackSort::name);
  }
  if (auto found = data->find("displayas"); found != data->end()) {
    // Not truncated, unlike the two fields above: 0.5 turns the icon on, while a value that holds
    // no number counts as 0.
    options.folderIcon = found->second.number().value_or(0) != 0;
  }
  return options;
}

DockStackOptions readStackOptions(const DockEntry& entry, const DockPreferencesRead& readPreferences) {
  // An empty `readPreferences` is caught here because calling it would throw
  // std::bad_function_call.
  if (!DockPinDragSession::pinGUID(entry.id, DockPinSection::others) || !readPreferences) return {};
  std::optional<PlistValue::Dictionary> preferences = readPreferences();
  if (!preferences) return {};
  return stackOptionsInPreferences(entry, *preferences);
}

}  // namespace velmora
