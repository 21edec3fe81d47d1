#pragma once

// What window-position memory remembers, and the JSON form it keeps under "rememberedAppWindowsV1"
// in the app's user defaults. Plain values without any port, so that the self-test and the fuzzer can
// use them as they are. Rectangles are top-left-origin global points (the Accessibility space).

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Geometry.h"
#include "base/Json.h"

namespace velmora {

// One display as window-position memory sees it.
struct PlacementDisplay {
  std::string id;  // the display identifier
  Rect frame;
  Rect usableFrame;  // the visible frame: without the menu bar and the Dock

  friend bool operator==(const PlacementDisplay&, const PlacementDisplay&) = default;
};

// One running application handed to a placement pass.
struct PlacementAppTarget {
  std::string bundleID;
  int32_t pid = 0;

  friend bool operator==(const PlacementAppTarget&, const PlacementAppTarget&) = default;
};

// What tells a live window from another when live windows are matched with remembered ones.
struct PlacementWindowIdentity {
  std::string title;                    // empty when the window has none
  std::optional<std::string> document;  // the absolute string of a standardized file URL

  friend bool operator==(const PlacementWindowIdentity&, const PlacementWindowIdentity&) = default;
};

// One remembered window.
struct RememberedAppWindow {
  std::string title;  // at most kMaximumTitleLength characters
  std::optional<std::string> document;
  std::string displayID;
  Rect frame;
  Rect usableFrame;  // that display's usable frame at the time

  friend bool operator==(const RememberedAppWindow&, const RememberedAppWindow&) = default;
};

// What is remembered for one application (AppWindowMemory::SavedApp).
struct SavedAppWindows {
  std::vector<RememberedAppWindow> windows;  // in the application's window order
  double savedAt = 0;                        // seconds since 2001-01-01 00:00:00 UTC

  friend bool operator==(const SavedAppWindows&, const SavedAppWindows&) = default;
};

// The whole history: bundle identifier to its saved windows.
using RememberedHistory = std::map<std::string, SavedAppWindows>;

namespace RememberedAppWindowsFormat {

inline constexpr const char* kKey = "rememberedAppWindowsV1";
// Sizes of the stored value and of its parts. Lengths count user-perceived characters.
inline constexpr std::size_t kMaximumStoredBytes = 4'000'000;
inline constexpr std::size_t kMaximumWindows = 20;
inline constexpr std::size_t kMaximumApps = 100;
inline constexpr std::size_t kMaximumTitleLength = 512;
inline constexpr std::size_t kMaximumBundleIDLength = 512;
inline constexpr std::size_t kMaximumDocumentLength = 4096;
// Deeper JSON is refused while it is parsed; the format itself needs four levels.
inline constexpr int kMaximumNesting = 100;

// The coding keys, exactly as stored.
enum class WindowCodingKey { title, document, displayID, frame, usableFrame };
enum class SavedAppCodingKey { windows, savedAt };
std::string_view codingKeyName(WindowCodingKey key);
std::string_view codingKeyName(SavedAppCodingKey key);
// Exact, case-sensitive; none for any other string.
std::optional<WindowCodingKey> windowCodingKey(std::string_view name);
std::optional<SavedAppCodingKey> savedAppCodingKey(std::string_view name);

// One window or one application in the stored form. A window without a document has no "document".
Json encodeWindow(const RememberedAppWindow& window);
Json encodeSavedApp(const SavedAppWindows& app);
// None when any required member is missing or of the wrong type, or a number is not finite.
std::optional<RememberedAppWindow> decodeWindow(const Json& value);
std::optional<SavedAppWindows> decodeSavedApp(const Json& value);

// The compact UTF-8 JSON of the whole history; none when it cannot be written.
std::optional<std::vector<std::uint8_t>> encodeHistory(const RememberedHistory& history);
// All or nothing: none for anything that is not valid UTF-8 JSON of the stored shape (nested no
// deeper than kMaximumNesting, an object at the top, every number finite). No size check here.
std::optional<RememberedHistory> decodeHistory(std::span<const std::uint8_t> bytes);

// An entry a reader keeps: a bundle identifier of at most kMaximumBundleIDLength characters and at
// most kMaximumWindows windows.
bool isStorableHistoryEntry(const std::string& bundleID, const SavedAppWindows& app);
// The decoded entries a reader keeps.
RememberedHistory storableEntries(RememberedHistory history);
// Cuts the history to its kMaximumApps entries with the latest savedAt; of equal times the smaller
// bundle identifier stays.
void trimHistory(RememberedHistory& history);

}  // namespace RememberedAppWindowsFormat

}  // namespace velmora
