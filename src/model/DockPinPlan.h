#pragma once

// Plans one change of the user's Dock pins against a snapshot of the Dock's preference domain: a move,
// a new pin, a removal or a folder's stack option. Pure apart from looking at dropped files and
// resolving bookmarks; it never reads or writes preferences. When it is not certain which tile is
// meant, it refuses with a sentence for the user. Existing tile dictionaries are moved as they are,
// never rebuilt, so keys this program does not know survive.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "base/Error.h"
#include "base/PlistValue.h"
#include "base/Url.h"
#include "model/DockPinSection.h"

namespace velmora::platform {
class Files;
class LaunchServices;
}  // namespace velmora::platform

namespace velmora {

// One planned change: the section's array as it stood in the snapshot and the array to write instead.
// Every element of both is a tile dictionary.
struct DockPinEdit {
  DockPinSection section = DockPinSection::apps;
  PlistValue::Array original;
  PlistValue::Array replacement;

  friend bool operator==(const DockPinEdit&, const DockPinEdit&) = default;
};

using DockPinPlanResult = std::variant<DockPinEdit, Error>;

namespace DockPinPlan {

inline constexpr std::string_view kErrorDomain = "Velmora.PinEdit";
inline constexpr std::string_view kStackErrorDomain = "Velmora.Stack";

// What the planner looks at on the disk: dropped files, bundles and bookmark data.
struct FileAccess {
  platform::Files& files;
  platform::LaunchServices& launchServices;
};

// An application to pin: a file URL whose path extension, in lower case, is "app".
bool isApplicationURL(const Url& url);

// The Dock's administrator has locked its pins: "contents-immutable" or "static-only" holds a number
// that is true.
bool pinsLocked(const PlistValue::Dictionary& preferences);

// Moves the dragged pin (or the one tile that already pins `url`) before `destinationID`, or to the
// end of the section without one; pins `url` as a new tile with `newGUID` when no tile has it.
DockPinPlanResult moveEdit(const PlistValue::Dictionary& preferences,
                           const std::optional<std::string>& draggedID, const std::optional<Url>& url,
                           const std::optional<std::string>& destinationID, DockPinSection section,
                           uint32_t newGUID, FileAccess access);

// The section without every tile of the pin's GUID.
DockPinPlanResult removalEdit(const PlistValue::Dictionary& preferences, const std::string& pinID,
                              DockPinSection section, FileAccess access);

// The folder pin's "tile-data"[key] set to `value`, everything else of the tile unchanged.
DockPinPlanResult stackOptionEdit(const PlistValue::Dictionary& preferences, const std::string& pinID,
                                  const std::string& key, int64_t value, FileAccess access);

// Uniform 32 random bits per call.
using RandomBits = std::function<uint32_t()>;
// The system's random generator.
RandomBits systemRandomBits();

// A GUID for a new tile, uniform over 1...4294967295.
uint32_t randomPinGUID(const RandomBits& randomBits);

// True when the edit would write something other than what is there, the arrays compared as the
// system compares property lists (an integer 1 and a real 1.0 are the same value).
bool pinArraysDiffer(const DockPinEdit& edit);

}  // namespace DockPinPlan
}  // namespace velmora
