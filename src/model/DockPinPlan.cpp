/*
 * Turns a snapshot of the Dock's preferences and a requested change into an edit holding the old
 * and new arrays, or into an error with a sentence for the user. Planning starts in readSection,
 * which rejects locked, malformed or ambiguous sections and pairs each tile with its GUID.
 * moveEdit then moves a known pin, moves a tile that already has the URL, or inserts a new tile.
 * removalEdit and stackOptionEdit first run moveEdit with the pin as its own destination, which
 * validates it and yields an unchanged edit, and then alter only the replacement.
 */
#include "model/DockPinPlan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <random>
#include <vector>

#include "base/PropertyListEquality.h"
#include "model/CanonicalPath.h"
#include "model/DockPinDragSession.h"
#include "model/DockPreferencesParser.h"
#include "platform/Files.h"
#include "platform/LaunchServices.h"

namespace velmora::DockPinPlan {

namespace {

constexpr std::string_view kLocked = "This Mac's Dock administrator has disabled pin changes.";
constexpr std::string_view kUnreadable =
    "Apple's current Dock pins could not be read safely. No pins were changed.";
constexpr std::string_view kAmbiguous = "The Dock contains ambiguous pin identities. No pins were changed.";
constexpr std::string_view kDestinationChanged = "The destination pin changed during the drag. Try again.";
constexpr std::string_view kDraggedChanged = "The dragged pin changed. Try again.";
constexpr std::string_view kLocationChanged = "The dragged pin's location changed. No pins were changed.";
constexpr std::string_view kKeepSides =
    "Keep apps on the app side of the divider, and folders and files on the other side.";
constexpr std::string_view kCannotPin = "This item cannot be pinned to the Dock.";
constexpr std::string_view kDropSides =
    "Drop apps on the app side of the divider, and folders or files on the other side.";
constexpr std::string_view kPinnedTwice =
    "This item has more than one Dock pin. Drag the specific pin instead.";
constexpr std::string_view kNoNewIdentity = "A new pin identity could not be allocated. Try again.";
constexpr std::string_view kItemGone = "The dragged item no longer exists.";
constexpr std::string_view kNotMovable = "This is not a movable user Dock pin.";
constexpr std::string_view kFolderGone = "This folder pin is no longer available.";

// The code is 1 for every refusal, so only the domain and the sentence tell them apart.
Error refusal(std::string_view sentence, std::string_view domain = kErrorDomain) {
  return Error{std::string(domain), 1, std::string(sentence)};
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes outside ASCII.
std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A missing key, a value without a number and zero all count as not locked.
bool isLockedBy(const PlistValue::Dictionary& preferences, std::string_view key) {
  auto found = preferences.find(key);
  if (found == preferences.end()) return false;
  std::optional<double> number = found->second.number();
  return number && *number != 0;
}

// The section's tiles and their identities, or the refusal of the first three checks.
struct Section {
  // Points into the preferences dictionary given to readSection, so a Section must not outlive
  // that dictionary.
  const PlistValue::Array* tiles = nullptr;
  std::vector<std::string> guids;  // parallel to tiles

  // readSection refuses duplicates, so in a finished Section the first match is the only one.
  std::optional<std::size_t> indexOf(std::string_view guid) const {
    auto found = std::find(guids.begin(), guids.end(), guid);
    if (found == guids.end()) return std::nullopt;
    return static_cast<std::size_t>(found - guids.begin());
  }
};

// One bad tile refuses the whole section, because an edit replaces the entire array. A missing key
// is refused as unreadable, whereas an empty array is valid and gives a Section without tiles.
std::variant<Section, Error> readSection(const PlistValue::Dictionary& preferences, DockPinSection section) {
  if (pinsLocked(preferences)) return refusal(kLocked);
  auto found = preferences.find(rawValue(section));
  const PlistValue::Array* tiles = found == preferences.end() ? nullptr : found->second.array();
  if (!tiles) return refusal(kUnreadable);
  Section result{tiles, {}};
  for (const PlistValue& tile : *tiles) {
    const PlistValue::Dictionary* dictionary = tile.dictionary();
    if (!dictionary) return refusal(kUnreadable);
    // Only a numeric GUID identifies a tile: the bar names any other tile by its position, so a string
    // GUID here could point at a different tile than the one the user dragged.
    std::optional<std::string> guid = tileIdentityGUID(*dictionary);
    // indexOf searches the GUIDs gathered so far, so with 5, 7, 5 the third tile is refused. Later
    // steps rely on this uniqueness to find a tile by its GUID.
    if (!guid || result.indexOf(*guid)) return refusal(kAmbiguous);
    result.guids.push_back(std::move(*guid));
  }
  return result;
}

// Takes the tile at `from` out and puts the same dictionary back just before the tile of
// `destinationGUID`, or at the end without one.
PlistValue::Array movedTile(const Section& section, std::size_t from,
                            const std::optional<std::string>& destinationGUID) {
  PlistValue::Array working = *section.tiles;
  std::vector<std::string> guids = section.guids;
  PlistValue tile = std::move(working[from]);
  working.erase(working.begin() + static_cast<std::ptrdiff_t>(from));
  // The GUIDs must shrink together with the tiles, since the destination is looked up after the
  // removal. Moving A before D in A, B, C, D leaves B, C, D with D at index 2, and inserting there
  // gives B, C, A, D; D's old index 3 would put A behind it.
  guids.erase(guids.begin() + static_cast<std::ptrdiff_t>(from));
  auto at = working.end();
  if (destinationGUID) {
    auto destination = std::find(guids.begin(), guids.end(), *destinationGUID);
    at = working.begin() + (destination - guids.begin());
  }
  working.insert(at, std::move(tile));
  return working;
}

PlistValue::Array insertedTile(const Section& section, PlistValue tile,
                               const std::optional<std::string>& destinationGUID) {
  PlistValue::Array working = *section.tiles;
  // The destination must be in the section, which moveEdit has checked before it calls this. No
  // tile is taken out first, so the index from the snapshot fits as it is.
  std::size_t at = destinationGUID ? *section.indexOf(*destinationGUID) : working.size();
  working.insert(working.begin() + static_cast<std::ptrdiff_t>(at), std::move(tile));
  return working;
}

// The dictionary is dereferenced without a test because readSection has refused any tile that is
// not one.
std::optional<Url> urlOfTile(const PlistValue& tile, platform::Files& files) {
  return DockPinDragSession::pinTileURL(*tile.dictionary(), files);
}

// A tile for an item the Dock does not pin yet, in the Dock's own format.
std::variant<PlistValue, Error> newTile(const Url& url, uint32_t guid, FileAccess access) {
  PlistValue::Dictionary data;
  std::string tileType;
  if (url.isFileURL()) {
    platform::FileExistence existence = access.files.fileExists(url.path());
    if (!existence.exists) return refusal(kItemGone);
    // An application bundle is itself a directory, so this is decided first and keeps it from
    // being treated as a folder.
    const bool application = isApplicationURL(url);
    const bool folder = !application && existence.isDirectory;
    tileType = "file-tile";
    data.emplace("file-label", url.deletingPathExtension().lastPathComponent());
    data.emplace("file-data",
                 PlistValue::Dictionary{{"_CFURLString", url.absoluteString()}, {"_CFURLStringType", 15}});
    data.emplace("file-type", application ? 41 : folder ? 2 : 1);
    if (application) {
      // An application without a readable bundle identifier is still pinned; the key is just left
      // out.
      if (auto identifier = access.launchServices.bundleIdentifier(url))
        data.emplace("bundle-identifier", *identifier);
    }
    if (folder) {
      data.emplace("displayas", 1);
      data.emplace("showas", 0);
      data.emplace("arrangement", 1);
    }
  } else {
    tileType = "url-tile";
    // A URL without a host is labelled with its full text.
    data.emplace("file-label", url.host().value_or(url.absoluteString()));
    data.emplace("url", url.absoluteString());
  }
  return PlistValue(
      PlistValue::Dictionary{{"GUID", guid}, {"tile-type", tileType}, {"tile-data", std::move(data)}});
}

// Both arrays are copies of the snapshot, so pinArraysDiffer is false for this edit unless a
// caller goes on to change the replacement.
DockPinEdit unchanged(DockPinSection section, const Section& tiles) {
  return {section, *tiles.tiles, *tiles.tiles};
}

}  // namespace

// A dragged id that belongs to `section` decides the tile by its GUID, and `url` then serves only
// as a cross-check. Otherwise the tile is looked for by URL, and a new one is made only if none
// matches.
DockPinPlanResult moveEdit(const PlistValue::Dictionary& preferences,
                           const std::optional<std::string>& draggedID, const std::optional<Url>& url,
                           const std::optional<std::string>& destinationID, DockPinSection section,
                           uint32_t newGUID, FileAccess access) {
  auto read = readSection(preferences, section);
  if (auto* error = std::get_if<Error>(&read)) return *error;
  const Section& tiles = std::get<Section>(read);

  std::optional<std::string> destinationGUID;
  if (destinationID) {
    destinationGUID = DockPinDragSession::pinGUID(*destinationID, section);
    // An id with the other section's prefix or a GUID that has gone is refused. Treating it as no
    // destination would silently send the pin to the end.
    if (!destinationGUID || !tiles.indexOf(*destinationGUID)) return refusal(kDestinationChanged);
  }

  if (draggedID) {
    if (std::optional<std::string> draggedGUID = DockPinDragSession::pinGUID(*draggedID, section)) {
      std::optional<std::size_t> from = tiles.indexOf(*draggedGUID);
      if (!from) return refusal(kDraggedChanged);
      // Placing a pin before itself changes nothing. It has to return here because movedTile takes
      // the tile out first and could not find it as the destination any more.
      if (destinationGUID == draggedGUID) return unchanged(section, tiles);
      if (url) {
        // The GUID may still exist while its tile points somewhere else, so the locations must
        // agree. A tile that yields no URL skips this test and is moved by its GUID alone.
        if (auto tileURL = urlOfTile((*tiles.tiles)[*from], access.files);
            tileURL && urlComparisonKey(*tileURL, access.files) != urlComparisonKey(*url, access.files))
          return refusal(kLocationChanged);
      }
      return DockPinEdit{section, *tiles.tiles, movedTile(tiles, *from, destinationGUID)};
    }
    // "other-3" dropped on the apps section gets here because pinGUID rejects its prefix. Ids with
    // none of these prefixes go on to be handled by their URL.
    if (draggedID->starts_with("app-") || draggedID->starts_with("other-") ||
        draggedID->starts_with("managed-"))
      return refusal(kKeepSides);
  }

  // Not one of the section's pins: a running or recent app, or something dragged in from outside.
  if (!url || url->scheme().empty()) return refusal(kCannotPin);
  // Schemes are compared in lower case, so "HTTPS" passes while "mailto" is refused. File URLs do
  // not need to be in the list.
  static constexpr std::array<std::string_view, 3> kWebSchemes{"http", "https", "ftp"};
  if (!url->isFileURL() &&
      std::find(kWebSchemes.begin(), kWebSchemes.end(), lowercased(url->scheme())) == kWebSchemes.end())
    return refusal(kCannotPin);
  // Refuses both mismatches at once: an application outside the apps section and anything else
  // inside it. Web URLs are not applications, so they fit only the others section.
  if (isApplicationURL(*url) != (section == DockPinSection::apps)) return refusal(kDropSides);

  const std::string key = urlComparisonKey(*url, access.files);
  std::vector<std::size_t> matches;
  for (std::size_t index = 0; index < tiles.tiles->size(); ++index) {
    auto tileURL = urlOfTile((*tiles.tiles)[index], access.files);
    if (tileURL && urlComparisonKey(*tileURL, access.files) == key) matches.push_back(index);
  }
  // With several tiles for the same item nothing tells which one is meant, so none is moved.
  if (matches.size() > 1) return refusal(kPinnedTwice);
  if (matches.size() == 1) {
    // Already pinned, perhaps known to the Dock only by a bookmark: move that pin, never a second one.
    if (destinationGUID == tiles.guids[matches.front()]) return unchanged(section, tiles);
    return DockPinEdit{section, *tiles.tiles, movedTile(tiles, matches.front(), destinationGUID)};
  }

  // Identities are kept as decimal text, so 42 is compared as "42". The test comes this late
  // because moving an existing pin does not use `newGUID`.
  if (tiles.indexOf(std::to_string(newGUID))) return refusal(kNoNewIdentity);
  auto made = newTile(*url, newGUID, access);
  if (auto* error = std::get_if<Error>(&made)) return *error;
  return DockPinEdit{section, *tiles.tiles,
                     insertedTile(tiles, std::get<PlistValue>(std::move(made)), destinationGUID)};
}

DockPinPlanResult removalEdit(const PlistValue::Dictionary& preferences, const std::string& pinID,
                              DockPinSection section, FileAccess access) {
  // Passing the pin as both dragged item and destination, without a URL, makes moveEdit check the
  // lock, the section and the pin's presence and then return the unchanged edit. It never gets as
  // far as using the GUID 0. A missing pin is reported as a changed destination.
  DockPinPlanResult checked = moveEdit(preferences, pinID, std::nullopt, pinID, section, 0, access);
  if (std::holds_alternative<Error>(checked)) return checked;
  std::optional<std::string> guid = DockPinDragSession::pinGUID(pinID, section);
  if (!guid) return refusal(kNotMovable);
  DockPinEdit edit = std::get<DockPinEdit>(std::move(checked));
  // Only the replacement is filtered; `original` must stay as the snapshot had it. Removing
  // "other-7" from GUIDs 5, 7, 9 leaves 5 and 9.
  std::erase_if(edit.replacement,
                [&](const PlistValue& tile) { return tileIdentityGUID(*tile.dictionary()) == guid; });
  return edit;
}

DockPinPlanResult stackOptionEdit(const PlistValue::Dictionary& preferences, const std::string& pinID,
                                  const std::string& key, int64_t value, FileAccess access) {
  const DockPinSection section = DockPinSection::others;
  // The same self-move check as in removalEdit, fixed to the others section, so an "app-" id is
  // refused here.
  DockPinPlanResult checked = moveEdit(preferences, pinID, std::nullopt, pinID, section, 0, access);
  if (std::holds_alternative<Error>(checked)) return checked;
  DockPinEdit edit = std::get<DockPinEdit>(std::move(checked));
  std::optional<std::string> guid = DockPinDragSession::pinGUID(pinID, section);
  for (PlistValue& tile : edit.replacement) {
    if (tileIdentityGUID(*tile.dictionary()) != guid) continue;
    // The tile and its "tile-data" are copied, changed and put back whole, which keeps their other
    // keys. The option is added if it was not there before.
    PlistValue::Dictionary changed = *tile.dictionary();
    auto data = changed.find("tile-data");
    // GUIDs are unique, so no later tile could match; leaving the loop leads to the refusal below.
    if (data == changed.end() || !data->second.dictionary()) break;
    PlistValue::Dictionary tileData = *data->second.dictionary();
    tileData.insert_or_assign(key, value);
    data->second = std::move(tileData);
    tile = std::move(changed);
    return edit;
  }
  // This refusal carries the stack domain, while those passed on from moveEdit keep the pin edit
  // domain.
  return refusal(kFolderGone, kStackErrorDomain);
}

RandomBits systemRandomBits() {
  // std::function needs a copyable callable and std::random_device cannot be copied, hence the
  // shared pointer. Copies of the returned function draw from the same device.
  auto device = std::make_shared<std::random_device>();
  return [device] { return static_cast<uint32_t>((*device)()); };
}

uint32_t randomPinGUID(const RandomBits& randomBits) {
  // 4294967295 values from 1 up: draw 0...4294967294 and reject the one value 32 bits hold beyond it.
  constexpr uint32_t kRejected = std::numeric_limits<uint32_t>::max();
  uint32_t draw = randomBits();
  while (draw == kRejected) draw = randomBits();
  // The largest accepted draw, 4294967294, becomes 4294967295. The rejected value would wrap to 0
  // here, and drawing again instead of mapping it elsewhere keeps all results equally likely.
  return draw + 1;
}

// Goes by the name alone and does not look at the disk: "Notes.APP" counts even if it is a plain
// file, and a web URL ending in ".app" does not.
bool isApplicationURL(const Url& url) {
  return url.isFileURL() && lowercased(url.pathExtension()) == "app";
}

// Either key is enough. readSection asks this before it looks at any tile, so a locked Dock is
// reported as locked even if its arrays are unreadable.
bool pinsLocked(const PlistValue::Dictionary& preferences) {
  return isLockedBy(preferences, "contents-immutable") || isLockedBy(preferences, "static-only");
}

// A move can succeed and still change nothing: in A, B, moving A before B takes it out and puts it
// back in the same place, so this is false.
bool pinArraysDiffer(const DockPinEdit& edit) {
  return !propertyListEqual(edit.original, edit.replacement);
}

}  // namespace velmora::DockPinPlan
