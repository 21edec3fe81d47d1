/*
 * Assembles the diagnostics as one JSON value and writes it to a file. build() passes a single
 * DiagnosticsKeys through its sources in turn, and the add functions here each fill in one part of
 * it from plain values handed to them. They keep no state between calls, so a report reflects just
 * what the caller passes at that moment. The command line supplies the output path, and a failed
 * write comes back as a reason in text.
 */
#include "app/Diagnostics.h"

#include <algorithm>
#include <cstdio>

#include "base/LocalFile.h"

namespace velmora {

namespace {

constexpr const char* kFallbackVersion = "1.3.1";

// How Foundation prints a CGFloat in a rectangle string: up to 17 significant digits, no trailing zeros.
std::string cgFloatText(double value) {
  // The longest finite result has 24 characters: a sign, 17 digits, a point and an exponent such
  // as e-308. With the terminator that makes 25, so 32 is enough.
  char text[32];
  // Negative zero compares equal to 0 and is replaced, so it prints as "0" and not "-0". Whole and
  // half values stay short, as in "1440.5", but 0.1 prints as "0.10000000000000001".
  std::snprintf(text, sizeof text, "%.17g", value == 0 ? 0.0 : value);
  return text;
}

// Spacers and separators are left out of the title lists but kept in "displayedEntries", so
// positions in "displayedTitles" and "displayedEntries" need not match.
bool isTileWithTitle(const DockEntry& entry) {
  return entry.kind != DockEntryKind::spacer && entry.kind != DockEntryKind::separator;
}

Json titlesOf(const std::vector<DockEntry>& entries) {
  // Starts as an explicit array so that a list without titles is written as [].
  Json titles = Json::array();
  for (const auto& entry : entries) {
    if (isTileWithTitle(entry)) titles.push_back(entry.title);
  }
  return titles;
}

}  // namespace

// A rectangle at (0, 25) measuring 1440 by 875 gives "{{0, 25}, {1440, 875}}".
std::string frameText(const Rect& rect) {
  return "{{" + cgFloatText(rect.origin.x) + ", " + cgFloatText(rect.origin.y) + "}, {" +
         cgFloatText(rect.size.width) + ", " + cgFloatText(rect.size.height) + "}}";
}

Json DiagnosticsBuilder::build() const {
  DiagnosticsKeys keys;
  for (const auto& source : sources_) source(keys);
  return std::move(keys).take();
}

void addSystemDiagnostics(DiagnosticsKeys& keys, const std::optional<PlistValue>& bundleShortVersion,
                          const std::vector<DiagnosticsScreen>& screens, bool accessibilityTrusted,
                          const std::vector<platform::RunningApplication>& regularApps) {
  // A missing version and a value for which string() returns null both end in the fallback, so
  // "version" is always text.
  const std::string* version = bundleShortVersion ? bundleShortVersion->string() : nullptr;
  keys.set("version", version ? *version : kFallbackVersion);

  Json screenObjects = Json::array();
  for (const auto& screen : screens) {
    screenObjects.push_back({{"name", screen.name}, {"frame", frameText(screen.frame)}, {"id", screen.id}});
  }
  keys.set("screens", std::move(screenObjects));
  keys.set("accessibilityTrusted", accessibilityTrusted);

  std::vector<std::string> running;
  for (const auto& app : regularApps) {
    if (app.localizedName) running.push_back(*app.localizedName);
  }
  // Sorting makes the output independent of the order in which the apps were listed. The
  // comparison is by bytes, so "Zebra" comes before "apple", and two apps with the same name both
  // stay in the list.
  std::sort(running.begin(), running.end());
  keys.set("runningTitles", running);
}

void addEntryDiagnostics(DiagnosticsKeys& keys, const std::vector<DockEntry>& pinnedEntries, double iconSize,
                         const std::vector<DockEntry>& displayedEntries) {
  keys.set("pinnedTitles", titlesOf(pinnedEntries));
  keys.set("iconSize", iconSize);
  keys.set("displayedTitles", titlesOf(displayedEntries));
  Json displayed = Json::array();
  for (const auto& entry : displayedEntries) {
    // An entry without a URL gets an empty string, so every object carries the same four keys.
    displayed.push_back({{"id", entry.id},
                         {"title", entry.title},
                         {"kind", std::string(rawValue(entry.kind))},
                         {"url", entry.url ? entry.url->absoluteString() : std::string()}});
  }
  keys.set("displayedEntries", std::move(displayed));
}

void addSurfaceDiagnostics(DiagnosticsKeys& keys, const std::vector<DiagnosticsSurface>& surfaces) {
  keys.set("surfaceCount", surfaces.size());
  Json objects = Json::array();
  for (const auto& surface : surfaces) {
    objects.push_back({{"frame", frameText(surface.frame)},
                       {"visible", surface.visible},
                       {"screenID", surface.screenID},
                       {"edge", surface.edge},
                       {"yieldingToAppleDock", surface.yieldingToAppleDock}});
  }
  keys.set("surfaces", std::move(objects));
}

void addSettingDiagnostics(DiagnosticsKeys& keys, bool manuallyHidden, bool autoHide,
                           const std::optional<std::string>& selectedDisplay) {
  keys.set("manuallyHidden", manuallyHidden);
  keys.set("autoHide", autoHide);
  // No selection is written as the word "auto", which keeps the key present and a string.
  keys.set("selectedDisplay", selectedDisplay.value_or("auto"));
}

void addBadgeDiagnostics(DiagnosticsKeys& keys, DockBadgeStatus badgeReadStatus,
                         const std::map<std::string, std::string>& badgeLabels) {
  keys.set("badgeReadStatus", std::string(dockBadgeStatusText(badgeReadStatus)));
  keys.set("badgeLabels", Json(badgeLabels));
}

std::map<std::string, std::string> collectBadgeLabels(
    const std::vector<DockEntry>& displayedEntries,
    const std::function<std::optional<std::string>(const DockEntry&)>& badgeText) {
  std::map<std::string, std::string> labels;
  for (const auto& entry : displayedEntries) {
    // Entries without text add no key, and emplace keeps the first label for a repeated id: "a"
    // with "3", "b" with none, then "a" with "5" gives only "a": "3".
    if (auto text = badgeText(entry)) labels.emplace(entry.id, std::move(*text));
  }
  return labels;
}

std::optional<std::string> diagnosticsFilePath(const Arguments& arguments) {
  // Asks for one value after the flag; front() relies on a non-empty result holding at least that
  // one.
  auto values = flagValues(arguments, "--diagnostics-file", 1);
  if (!values) return std::nullopt;
  return values->front();
}

std::optional<std::string> writeDiagnosticsFile(const std::string& path, const Json& diagnostics) {
  const std::string text = toJsonText(diagnostics, true);
  // Even an empty object is written as two characters, so an empty text can only mean that the
  // conversion failed. Returning here keeps an existing file from being replaced by an empty one.
  if (text.empty()) return "the diagnostics cannot be written as JSON";
  return writeLocalFileOrReason(path,
                                std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace velmora
