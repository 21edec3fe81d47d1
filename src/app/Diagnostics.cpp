#include "app/Diagnostics.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace velmora {

namespace {

constexpr const char* kFallbackVersion = "1.3.1";

// How Foundation prints a CGFloat in a rectangle string: up to 17 significant digits, no trailing zeros.
std::string cgFloatText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value == 0 ? 0.0 : value);
  return text;
}

bool isTileWithTitle(const DockEntry& entry) {
  return entry.kind != DockEntryKind::spacer && entry.kind != DockEntryKind::separator;
}

Json titlesOf(const std::vector<DockEntry>& entries) {
  Json titles = Json::array();
  for (const auto& entry : entries) {
    if (isTileWithTitle(entry)) titles.push_back(entry.title);
  }
  return titles;
}

}  // namespace

std::string frameText(const Rect& rect) {
  return "{{" + cgFloatText(rect.origin.x) + ", " + cgFloatText(rect.origin.y) + "}, {" +
         cgFloatText(rect.size.width) + ", " + cgFloatText(rect.size.height) + "}}";
}

Json diagnosticsJson(const DiagnosticsSnapshot& snapshot) {
  Json json = Json::object();
  const std::string* version = snapshot.bundleShortVersion ? snapshot.bundleShortVersion->string() : nullptr;
  json["version"] = version ? *version : kFallbackVersion;

  Json screens = Json::array();
  for (const auto& screen : snapshot.screens) {
    screens.push_back({{"name", screen.name}, {"frame", frameText(screen.frame)}, {"id", screen.id}});
  }
  json["screens"] = std::move(screens);
  json["dockReadStatus"] = snapshot.dockReadStatus;
  if (snapshot.badgeReadStatus) json["badgeReadStatus"] = *snapshot.badgeReadStatus;
  if (snapshot.nativeWindowStatus) json["nativeWindowStatus"] = *snapshot.nativeWindowStatus;
  if (snapshot.nativeWindows) {
    Json windows = Json::array();
    for (const auto& window : *snapshot.nativeWindows)
      windows.push_back({{"id", window.id}, {"title", window.title}});
    json["nativeWindows"] = std::move(windows);
  }
  if (snapshot.permissionSetupStatus) json["permissionSetupStatus"] = *snapshot.permissionSetupStatus;
  if (snapshot.permissionSetupPreviouslyCompleted) {
    json["permissionSetupPreviouslyCompleted"] = *snapshot.permissionSetupPreviouslyCompleted;
  }
  json["lastActivationRoute"] = snapshot.lastActivationRoute;
  json["lastFileDropStatus"] = snapshot.lastFileDropStatus;
  json["lastPinEditStatus"] = snapshot.lastPinEditStatus;
  json["nativeArtworkStatus"] = snapshot.nativeArtworkStatus;
  if (snapshot.nativeArtworkAppliedSurfaces)
    json["nativeArtworkAppliedSurfaces"] = *snapshot.nativeArtworkAppliedSurfaces;
  if (snapshot.windowMemoryStatus) json["windowMemoryStatus"] = *snapshot.windowMemoryStatus;
  if (snapshot.windowMemoryEnabled) json["windowMemoryEnabled"] = *snapshot.windowMemoryEnabled;
  if (snapshot.windowMemorySavedApps) json["windowMemorySavedApps"] = *snapshot.windowMemorySavedApps;
  if (snapshot.windowMemoryRestoredWindows)
    json["windowMemoryRestoredWindows"] = *snapshot.windowMemoryRestoredWindows;
  json["lastActivationTarget"] = snapshot.lastActivationTarget.value_or("");
  json["nativeMenuStatus"] = snapshot.nativeMenuStatus;
  if (snapshot.nativeMenuItems) json["nativeMenuItems"] = *snapshot.nativeMenuItems;
  if (snapshot.nativeMenuMetadata) {
    Json rows = Json::array();
    for (const auto& row : *snapshot.nativeMenuMetadata) rows.push_back(Json(row));
    json["nativeMenuMetadata"] = std::move(rows);
  }
  if (snapshot.badgeLabels) json["badgeLabels"] = Json(*snapshot.badgeLabels);
  json["pinnedTitles"] = titlesOf(snapshot.pinnedEntries);

  Json nativeOrder = Json::array();
  if (snapshot.nativeAppURLs) {
    for (const auto& url : *snapshot.nativeAppURLs) nativeOrder.push_back(url.path());
  }
  json["nativeAppOrder"] = std::move(nativeOrder);

  if (snapshot.surfaces) json["surfaceCount"] = snapshot.surfaces->size();
  json["displayedTitles"] = titlesOf(snapshot.displayedEntries);
  Json displayed = Json::array();
  for (const auto& entry : snapshot.displayedEntries) {
    displayed.push_back({{"id", entry.id},
                         {"title", entry.title},
                         {"kind", std::string(rawValue(entry.kind))},
                         {"url", entry.url ? entry.url->absoluteString() : std::string()}});
  }
  json["displayedEntries"] = std::move(displayed);

  std::vector<std::string> running;
  for (const auto& app : snapshot.regularApps) {
    if (app.localizedName) running.push_back(*app.localizedName);
  }
  std::sort(running.begin(), running.end());
  json["runningTitles"] = running;

  if (snapshot.surfaces) {
    Json surfaces = Json::array();
    for (const auto& surface : *snapshot.surfaces) {
      surfaces.push_back({{"frame", frameText(surface.frame)},
                          {"visible", surface.visible},
                          {"screenID", surface.screenID},
                          {"edge", surface.edge},
                          {"yieldingToAppleDock", surface.yieldingToAppleDock}});
    }
    json["surfaces"] = std::move(surfaces);
  }
  json["manuallyHidden"] = snapshot.manuallyHidden;
  json["windowSpacingRequested"] = snapshot.windowSpacingRequested;
  json["accessibilityTrusted"] = snapshot.accessibilityTrusted;
  json["autoHide"] = snapshot.autoHide;
  json["iconSize"] = snapshot.iconSize;
  json["selectedDisplay"] = snapshot.selectedDisplay.value_or("auto");
  return json;
}

std::map<std::string, std::string> collectBadgeLabels(
    const std::vector<DockEntry>& displayedEntries,
    const std::function<std::optional<std::string>(const DockEntry&)>& badgeText) {
  std::map<std::string, std::string> labels;
  for (const auto& entry : displayedEntries) {
    if (auto text = badgeText(entry)) labels.emplace(entry.id, std::move(*text));
  }
  return labels;
}

std::optional<std::string> diagnosticsFilePath(const Arguments& arguments) {
  auto values = flagValues(arguments, "--diagnostics-file", 1);
  if (!values) return std::nullopt;
  return values->front();
}

bool writeDiagnosticsFile(const std::string& path, const Json& diagnostics) {
  std::string text = toJsonText(diagnostics, true);
  if (text.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace velmora
