#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Url.h"

namespace velmora {

// What a bar item is. The raw value (the case name) is what the diagnostics file, the dump tool
// and the preference signature write.
enum class DockEntryKind { app, folder, file, url, spacer, separator, trash, window, handoff };

// Exactly the nine case names, case-sensitive; nullopt for anything else.
std::optional<DockEntryKind> dockEntryKindFromRawValue(std::string_view rawValue);
std::string_view rawValue(DockEntryKind kind);

// The named separators: before the recent apps, and before the others side.
inline constexpr const char* kSectionRecentsID = "section-recents";
inline constexpr const char* kSectionOthersID = "section-others";

// One bar item. Built memberwise, checked nowhere; equal when all five fields are equal (URLs by
// exact URL equality, not by canonical path).
struct DockEntry {
  std::string id;
  std::string title;
  std::optional<Url> url;
  std::optional<std::string> bundleID;
  DockEntryKind kind = DockEntryKind::app;

  friend bool operator==(const DockEntry&, const DockEntry&) = default;
};

}  // namespace velmora
