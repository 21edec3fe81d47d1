#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/PlistValue.h"
#include "base/Url.h"
#include "model/DockEntry.h"
#include "model/DockPreferences.h"

namespace velmora::platform {
class Files;
class Workspace;
}  // namespace velmora::platform

// Turns a copy of the Dock's preference domain into the bar's model. Never fails and never throws:
// every unusable value falls back to a default, an empty list or a skipped tile. The only outside
// calls are file-existence checks, bookmark resolution, the home folder and the workspace's lookup
// of an application by bundle identifier.
namespace velmora {

DockPreferences parseDockPreferences(const PlistValue::Dictionary& domain, platform::Files& files,
                                     platform::Workspace& workspace);

// The tiles of a preference value in list order; empty unless the whole value is a list of
// dictionaries. `value` may be null (the key is absent).
std::vector<DockEntry> entriesFromTiles(const PlistValue* value, std::string_view idPrefix,
                                        platform::Files& files, platform::Workspace& workspace);

// One tile at `position` of its list; nullopt when the tile is skipped.
std::optional<DockEntry> entryFromTile(const PlistValue::Dictionary& tile, std::size_t position,
                                       std::string_view idPrefix, platform::Files& files,
                                       platform::Workspace& workspace);

// The GUID that a tile's entry identifier carries: the text of its "GUID" number. nullopt when the key
// is missing or holds no number; such a tile's identifier is its position instead.
std::optional<std::string> tileIdentityGUID(const PlistValue::Dictionary& tile);

// The URL a tile's "tile-data" names: its URL string, else its bookmark data resolved.
std::optional<Url> tileURL(const PlistValue::Dictionary& tileData, platform::Files& files);

// A preference flag: numbers by truth value; "true"/"yes"/"1" and "false"/"no"/"0" in any case.
bool preferenceBool(const PlistValue* value, bool defaultValue);

// A preference size, clamped to 16...maximum; the default (returned unclamped) for anything that is
// not a finite number or the POSIX spelling of one.
double preferenceSize(const PlistValue* value, double defaultValue, double maximum);

}  // namespace velmora
