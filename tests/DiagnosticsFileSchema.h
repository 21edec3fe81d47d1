/*
 * Two independent entry points each return a list of problems: diagnosticsFileProblems judges the
 * parsed content, diagnosticsTextProblems the layout and key order of the raw text, so a full
 * check needs both. The checkers append to one shared vector and carry on, which lets a single run
 * report many faults. checkObject comes first, for presence, type and stray keys; the narrower
 * checkers then look inside the values and mostly pass over one of the wrong type in silence,
 * because it has already been reported.
 */
#pragma once

// The diagnostics file's format, written down once for the tests from what the file must hold (not
// from the program that writes it): its 35 keys with their JSON types, and the shape of every object
// inside it. diagnosticsFileProblems names every way a file strays from it; a sound file has none.

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/Json.h"

namespace velmora::testing {

// typeName uses the enumerator's value as an index, so a change of order here must be made in its
// table too.
enum class DiagnosticsType { string, boolean, integer, number, array, object };

// The one table of top-level keys. A key the program starts to write must be added here, or
// checkObject reports it as stray; a key it stops writing must go, or it is reported as missing.
inline const std::map<std::string, DiagnosticsType>& diagnosticsFileKeys() {
  using T = DiagnosticsType;
  static const std::map<std::string, DiagnosticsType> keys = {
      {"version", T::string},
      {"screens", T::array},
      {"dockReadStatus", T::string},
      {"badgeReadStatus", T::string},
      {"nativeWindowStatus", T::string},
      {"nativeWindows", T::array},
      {"permissionSetupStatus", T::string},
      {"permissionSetupPreviouslyCompleted", T::boolean},
      {"lastActivationRoute", T::string},
      {"lastFileDropStatus", T::string},
      {"lastPinEditStatus", T::string},
      {"nativeArtworkStatus", T::string},
      {"nativeArtworkAppliedSurfaces", T::integer},
      {"windowMemoryStatus", T::string},
      {"windowMemoryEnabled", T::boolean},
      {"windowMemorySavedApps", T::integer},
      {"windowMemoryRestoredWindows", T::integer},
      {"lastActivationTarget", T::string},
      {"nativeMenuStatus", T::string},
      {"nativeMenuItems", T::array},
      {"nativeMenuMetadata", T::array},
      {"badgeLabels", T::object},
      {"pinnedTitles", T::array},
      {"nativeAppOrder", T::array},
      {"surfaceCount", T::integer},
      {"displayedTitles", T::array},
      {"displayedEntries", T::array},
      {"runningTitles", T::array},
      {"surfaces", T::array},
      {"manuallyHidden", T::boolean},
      {"windowSpacingRequested", T::boolean},
      {"accessibilityTrusted", T::boolean},
      {"autoHide", T::boolean},
      {"iconSize", T::number},
      {"selectedDisplay", T::string},
  };
  return keys;
}

namespace diagnostics_schema {

// `integer` is narrower than `number`: 48 passes as both, 48.0 only as a number. A surfaceCount
// written as 2.0 is therefore a problem, while iconSize may take either form.
inline bool hasType(const Json& value, DiagnosticsType type) {
  switch (type) {
    case DiagnosticsType::string:
      return value.is_string();
    case DiagnosticsType::boolean:
      return value.is_boolean();
    case DiagnosticsType::integer:
      return value.is_number_integer();
    case DiagnosticsType::number:
      return value.is_number();
    case DiagnosticsType::array:
      return value.is_array();
    case DiagnosticsType::object:
      return value.is_object();
  }
  return false;
}

inline const char* typeName(DiagnosticsType type) {
  constexpr const char* names[] = {"string", "boolean", "integer", "number", "array", "object"};
  return names[static_cast<int>(type)];
}

// An object with exactly these keys of these types.
inline void checkObject(const Json& value, const std::map<std::string, DiagnosticsType>& keys,
                        const std::string& where, std::vector<std::string>& problems) {
  // Stopping here gives one problem instead of one for each expected key, and the lookups below
  // need an object.
  if (!value.is_object()) {
    problems.push_back(where + " is not an object");
    return;
  }
  for (const auto& [key, type] : keys) {
    // Presence is tested first because reading an absent key from a const object is not allowed.
    if (!value.contains(key)) {
      problems.push_back(where + " has no \"" + key + "\"");
    } else if (!hasType(value[key], type)) {
      problems.push_back(where + "." + key + " is not a " + typeName(type));
    }
  }
  for (const auto& [key, unused] : value.items()) {
    if (!keys.count(key)) problems.push_back(where + " has the stray key \"" + key + "\"");
  }
}

// Takes lists and objects alike: items() gives an array's index as the key, so a bad third title
// is reported as "pinnedTitles[2]" and a bad label under its own name. An empty container passes.
inline void checkStrings(const Json& value, const std::string& where, std::vector<std::string>& problems) {
  if (!value.is_array() && !value.is_object()) return;
  for (const auto& [key, element] : value.items()) {
    if (!element.is_string()) problems.push_back(where + "[" + key + "] is not a string");
  }
}

// NSStringFromRect's form: {{x, y}, {w, h}}, with one space after each comma and nothing around.
inline void checkFrame(const Json& value, const std::string& where, std::vector<std::string>& problems) {
  if (!value.is_string()) return;
  const std::string text = value.get<std::string>();
  double x = 0, y = 0, w = 0, h = 0;
  // %n stores the number of characters read only once the closing braces have matched. sscanf
  // returns 4 even when they are missing, but `consumed` then stays 0 and differs from the length;
  // text after the braces makes it differ as well.
  int consumed = 0;
  const bool parsed = std::sscanf(text.c_str(), "{{%lf,%lf}, {%lf,%lf}}%n", &x, &y, &w, &h, &consumed) == 4 &&
                      consumed == static_cast<int>(text.size());
  // sscanf is lax about blanks, so they are counted separately: "{{0,0},{100,50}}" scans without
  // trouble but has no space, where "{{0, 0}, {100, 50}}" has the three required.
  const bool spaced = std::count(text.begin(), text.end(), ' ') == 3 && text.find(", ") != std::string::npos;
  if (!parsed || !spaced) problems.push_back(where + " is not a frame as text: " + text);
}

// Checks a menu level, then each item's children by calling itself, with the path growing to
// something like "nativeMenuItems[0].children[2]". Every item needs all eight keys, separators
// included; an item without a submenu carries an empty children array, which ends the descent.
inline void checkMenuItems(const Json& items, const std::string& where, std::vector<std::string>& problems) {
  using T = DiagnosticsType;
  if (!items.is_array()) return;
  for (std::size_t index = 0; index < items.size(); ++index) {
    const std::string here = where + "[" + std::to_string(index) + "]";
    checkObject(items[index],
                {{"title", T::string},
                 {"enabled", T::boolean},
                 {"mark", T::string},
                 {"separator", T::boolean},
                 {"children", T::array},
                 {"alternate", T::boolean},
                 {"keyEquivalent", T::string},
                 {"keyModifiers", T::integer}},
                here, problems);
    if (items[index].is_object() && items[index].contains("children"))
      checkMenuItems(items[index]["children"], here + ".children", problems);
  }
}

}  // namespace diagnostics_schema

// Every way `file` strays from the format; empty for a sound file.
inline std::vector<std::string> diagnosticsFileProblems(const Json& file) {
  using namespace diagnostics_schema;
  using T = DiagnosticsType;
  std::vector<std::string> problems;
  checkObject(file, diagnosticsFileKeys(), "the file", problems);
  // Missing or mistyped keys do not end the check; only a file that is no object does, since
  // everything below looks values up by key.
  if (!problems.empty() && !file.is_object()) return problems;

  // Runs `check` on each element of a top-level array and hands it the element's path, such as
  // "screens[1]". A missing key counts as an empty array and a value of another type is skipped,
  // both having been reported by checkObject.
  auto each = [&](const char* key, auto check) {
    const Json& array = file.contains(key) ? file[key] : Json::array();
    if (!array.is_array()) return;
    for (std::size_t index = 0; index < array.size(); ++index)
      check(array[index], std::string(key) + "[" + std::to_string(index) + "]");
  };
  each("screens", [&](const Json& screen, const std::string& where) {
    checkObject(screen, {{"name", T::string}, {"frame", T::string}, {"id", T::string}}, where, problems);
    if (screen.is_object() && screen.contains("frame"))
      checkFrame(screen["frame"], where + ".frame", problems);
  });
  each("nativeWindows", [&](const Json& window, const std::string& where) {
    checkObject(window, {{"id", T::string}, {"title", T::string}}, where, problems);
  });
  each("displayedEntries", [&](const Json& entry, const std::string& where) {
    checkObject(entry, {{"id", T::string}, {"title", T::string}, {"kind", T::string}, {"url", T::string}},
                where, problems);
    static const std::set<std::string> kinds = {"app",       "folder", "file",   "url",    "spacer",
                                                "separator", "trash",  "window", "handoff"};
    // The type is tested before the value is read, because get throws on anything but a string.
    if (entry.is_object() && entry.contains("kind") && entry["kind"].is_string() &&
        !kinds.count(entry["kind"].get<std::string>()))
      problems.push_back(where + ".kind is no entry kind: " + entry["kind"].get<std::string>());
  });
  each("surfaces", [&](const Json& surface, const std::string& where) {
    checkObject(surface,
                {{"frame", T::string},
                 {"visible", T::boolean},
                 {"screenID", T::string},
                 {"edge", T::string},
                 {"yieldingToAppleDock", T::boolean}},
                where, problems);
    if (!surface.is_object()) return;
    if (surface.contains("frame")) checkFrame(surface["frame"], where + ".frame", problems);
    static const std::set<std::string> edges = {"bottom", "left", "right"};
    if (surface.contains("edge") && surface["edge"].is_string() &&
        !edges.count(surface["edge"].get<std::string>()))
      problems.push_back(where + ".edge is no edge: " + surface["edge"].get<std::string>());
  });
  each("nativeMenuMetadata", [&](const Json& row, const std::string& where) {
    // A row's keys are free, so checkObject does not fit; only the values are checked. The test
    // for an object is needed here because checkStrings would also accept an array.
    if (!row.is_object()) {
      problems.push_back(where + " is not an object");
      return;
    }
    checkStrings(row, where, problems);
  });
  if (file.contains("nativeMenuItems")) checkMenuItems(file["nativeMenuItems"], "nativeMenuItems", problems);
  for (const char* key :
       {"pinnedTitles", "nativeAppOrder", "displayedTitles", "runningTitles", "badgeLabels"})
    if (file.contains(key)) checkStrings(file[key], key, problems);
  // Compared only when both keys are there and surfaces is an array. A surfaceCount that is not a
  // number also counts as different, and so is reported a second time.
  if (file.contains("surfaces") && file.contains("surfaceCount") && file["surfaces"].is_array() &&
      file["surfaceCount"] != file["surfaces"].size())
    problems.push_back("surfaceCount is not the number of surfaces");
  return problems;
}

namespace diagnostics_schema {

// Needs ordered_json, which keeps the keys as they stand in the text. The comparison is by
// character code, capitals before small letters: "surfaceCount" must come before "surfaces"
// because C sorts before s.
inline void checkKeyOrder(const nlohmann::ordered_json& value, const std::string& where,
                          std::vector<std::string>& problems) {
  if (value.is_object()) {
    std::string previous;
    bool first = true;
    for (const auto& [key, element] : value.items()) {
      if (!first && !(previous < key))
        problems.push_back(where + ": \"" + key + "\" comes after \"" + previous + "\"");
      // Moves on even after a problem, so each key is judged against its direct neighbour: a, c,
      // b, d gives one problem, for b.
      previous = key;
      first = false;
      checkKeyOrder(element, where + "." + key, problems);
    }
  } else if (value.is_array()) {
    // The order of the elements is free; only the objects within them are checked.
    for (std::size_t index = 0; index < value.size(); ++index)
      checkKeyOrder(value[index], where + "[" + std::to_string(index) + "]", problems);
  }
}

}  // namespace diagnostics_schema

// The file's text: JSON, pretty printed (one key a line), its keys in ascending order at every level.
inline std::vector<std::string> diagnosticsTextProblems(const std::string& text) {
  std::vector<std::string> problems;
  // The last argument turns exceptions off: broken text gives a discarded value, tested next,
  // instead of a throw.
  const auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return {"the file is not JSON"};
  // A lower bound: 35 keys on lines of their own, after a line for the opening brace, already make
  // 36 line breaks, while compact JSON has none.
  if (std::count(text.begin(), text.end(), '\n') < 35) problems.push_back("the file is not pretty printed");
  diagnostics_schema::checkKeyOrder(parsed, "the file", problems);
  return problems;
}

}  // namespace velmora::testing
