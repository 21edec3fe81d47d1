#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/Diagnostics.h"
#include "sim/DiskRoot.h"

namespace velmora {
namespace {

DiagnosticsSnapshot fullSnapshot() {
  DiagnosticsSnapshot snapshot;
  snapshot.bundleShortVersion = PlistValue("2.0");
  snapshot.screens = {{"Built-in Display", Rect(0, 0, 1440, 900), "37D8832A-2D66-02CA-B9F7-8F30A301B230"}};
  snapshot.dockReadStatus = "current-native-verified";
  snapshot.badgeReadStatus = "current";
  snapshot.nativeWindowStatus = "current";
  snapshot.nativeWindows = std::vector<DiagnosticsWindow>{{"native-window-1", "Report"}};
  snapshot.permissionSetupStatus = "verified";
  snapshot.permissionSetupPreviouslyCompleted = true;
  snapshot.lastActivationRoute = "native-dock";
  snapshot.lastActivationTarget = "/Applications/Alpha.app";
  snapshot.nativeArtworkAppliedSurfaces = 1;
  snapshot.windowMemoryStatus = "current";
  snapshot.windowMemoryEnabled = true;
  snapshot.windowMemorySavedApps = 2;
  snapshot.windowMemoryRestoredWindows = 3;
  snapshot.nativeMenuItems = Json::array({{{"title", "Options"},
                                           {"enabled", true},
                                           {"mark", ""},
                                           {"separator", false},
                                           {"children", Json::array()},
                                           {"alternate", false},
                                           {"keyEquivalent", ""},
                                           {"keyModifiers", 0}}});
  snapshot.nativeMenuMetadata = std::vector<std::map<std::string, std::string>>{{{"role", "AXMenu"}}};
  snapshot.badgeLabels = std::map<std::string, std::string>{{"app-101", "3"}};
  snapshot.pinnedEntries = {
      {"finder", "Finder", Url::fileURL("/System/Library/CoreServices/Finder.app", true), "com.apple.finder",
       DockEntryKind::app},
      {"section-others", "", std::nullopt, std::nullopt, DockEntryKind::separator},
      {"trash", "Trash", Url::fileURL("/Users/user/.Trash", true), std::nullopt, DockEntryKind::trash}};
  snapshot.nativeAppURLs = std::vector<Url>{Url::fileURL("/System/Library/CoreServices/Finder.app", true)};
  snapshot.displayedEntries = snapshot.pinnedEntries;
  snapshot.displayedEntries.insert(
      snapshot.displayedEntries.begin() + 1,
      DockEntry{"spacer-9", "", std::nullopt, std::nullopt, DockEntryKind::spacer});
  platform::RunningApplication zeta, alpha, unnamed;
  zeta.localizedName = "Zeta";
  alpha.localizedName = "alpha";
  snapshot.regularApps = {zeta, unnamed, alpha};
  snapshot.surfaces =
      std::vector<DiagnosticsSurface>{{Rect(1640, 4, 1520, 72.5), true, "5A1D", "bottom", false}};
  snapshot.manuallyHidden = true;
  snapshot.iconSize = 48;
  snapshot.selectedDisplay = "5A1D";
  return snapshot;
}

TEST(Diagnostics, TheFullObjectHasTheThirtyFiveKeysWithTheirTypes) {
  Json json = diagnosticsJson(fullSnapshot());
  const std::map<std::string, Json::value_t> types = {
      {"version", Json::value_t::string},
      {"screens", Json::value_t::array},
      {"dockReadStatus", Json::value_t::string},
      {"badgeReadStatus", Json::value_t::string},
      {"nativeWindowStatus", Json::value_t::string},
      {"nativeWindows", Json::value_t::array},
      {"permissionSetupStatus", Json::value_t::string},
      {"permissionSetupPreviouslyCompleted", Json::value_t::boolean},
      {"lastActivationRoute", Json::value_t::string},
      {"lastFileDropStatus", Json::value_t::string},
      {"lastPinEditStatus", Json::value_t::string},
      {"nativeArtworkStatus", Json::value_t::string},
      {"nativeArtworkAppliedSurfaces", Json::value_t::number_integer},
      {"windowMemoryStatus", Json::value_t::string},
      {"windowMemoryEnabled", Json::value_t::boolean},
      {"windowMemorySavedApps", Json::value_t::number_integer},
      {"windowMemoryRestoredWindows", Json::value_t::number_integer},
      {"lastActivationTarget", Json::value_t::string},
      {"nativeMenuStatus", Json::value_t::string},
      {"nativeMenuItems", Json::value_t::array},
      {"nativeMenuMetadata", Json::value_t::array},
      {"badgeLabels", Json::value_t::object},
      {"pinnedTitles", Json::value_t::array},
      {"nativeAppOrder", Json::value_t::array},
      {"surfaceCount", Json::value_t::number_unsigned},
      {"displayedTitles", Json::value_t::array},
      {"displayedEntries", Json::value_t::array},
      {"runningTitles", Json::value_t::array},
      {"surfaces", Json::value_t::array},
      {"manuallyHidden", Json::value_t::boolean},
      {"windowSpacingRequested", Json::value_t::boolean},
      {"accessibilityTrusted", Json::value_t::boolean},
      {"autoHide", Json::value_t::boolean},
      {"iconSize", Json::value_t::number_float},
      {"selectedDisplay", Json::value_t::string}};
  ASSERT_EQ(types.size(), 35u);
  ASSERT_EQ(json.size(), 35u);
  for (const auto& [key, type] : types) {
    ASSERT_TRUE(json.contains(key)) << key;
    EXPECT_EQ(json[key].type(), type) << key;
  }

  EXPECT_EQ(json["version"], "2.0");
  EXPECT_EQ(json["screens"][0], (Json{{"name", "Built-in Display"},
                                      {"frame", "{{0, 0}, {1440, 900}}"},
                                      {"id", "37D8832A-2D66-02CA-B9F7-8F30A301B230"}}));
  EXPECT_EQ(json["pinnedTitles"], Json::array({"Finder", "Trash"}));
  EXPECT_EQ(json["displayedTitles"], Json::array({"Finder", "Trash"}));
  EXPECT_EQ(json["displayedEntries"][1],
            (Json{{"id", "spacer-9"}, {"title", ""}, {"kind", "spacer"}, {"url", ""}}));
  EXPECT_EQ(json["displayedEntries"][0]["url"], "file:///System/Library/CoreServices/Finder.app/");
  EXPECT_EQ(json["nativeAppOrder"], Json::array({"/System/Library/CoreServices/Finder.app"}));
  EXPECT_EQ(json["runningTitles"], Json::array({"Zeta", "alpha"})) << "plain byte order, unnamed left out";
  EXPECT_EQ(json["surfaces"][0], (Json{{"frame", "{{1640, 4}, {1520, 72.5}}"},
                                       {"visible", true},
                                       {"screenID", "5A1D"},
                                       {"edge", "bottom"},
                                       {"yieldingToAppleDock", false}}));
  EXPECT_EQ(json["surfaceCount"], 1);
  EXPECT_EQ(json["badgeLabels"], (Json{{"app-101", "3"}}));

  // Pretty printed, keys sorted at every level, the whole numbers without a fraction.
  std::string text = toJsonText(json, true);
  EXPECT_LT(text.find("\"accessibilityTrusted\""), text.find("\"autoHide\""));
  EXPECT_LT(text.find("\"enabled\""), text.find("\"title\" : \"Options\""));
  EXPECT_NE(text.find("\"iconSize\" : 48,"), std::string::npos);
}

TEST(Diagnostics, SourcesNotThereYetLeaveTheirKeysOutAndTheRestHasItsDefaults) {
  DiagnosticsSnapshot snapshot;
  snapshot.dockReadStatus = "current";
  snapshot.bundleShortVersion = PlistValue(131);  // not a string
  Json json = diagnosticsJson(snapshot);
  std::set<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.insert(key);
  EXPECT_EQ(keys, (std::set<std::string>{"version",
                                         "screens",
                                         "dockReadStatus",
                                         "lastActivationRoute",
                                         "lastFileDropStatus",
                                         "lastPinEditStatus",
                                         "nativeArtworkStatus",
                                         "lastActivationTarget",
                                         "nativeMenuStatus",
                                         "pinnedTitles",
                                         "nativeAppOrder",
                                         "displayedTitles",
                                         "displayedEntries",
                                         "runningTitles",
                                         "manuallyHidden",
                                         "windowSpacingRequested",
                                         "accessibilityTrusted",
                                         "autoHide",
                                         "iconSize",
                                         "selectedDisplay"}));
  EXPECT_EQ(json["version"], "1.3.1");
  EXPECT_EQ(json["lastActivationRoute"], "none");
  EXPECT_EQ(json["lastFileDropStatus"], "none");
  EXPECT_EQ(json["lastPinEditStatus"], "none");
  EXPECT_EQ(json["nativeArtworkStatus"], "not-read");
  EXPECT_EQ(json["nativeMenuStatus"], "not-opened");
  EXPECT_EQ(json["lastActivationTarget"], "");
  EXPECT_EQ(json["selectedDisplay"], "auto");
  EXPECT_EQ(json["nativeAppOrder"], Json::array());
}

TEST(Diagnostics, FramesReadAsFoundationWritesThem) {
  EXPECT_EQ(frameText(Rect(0, 0, 1440, 900)), "{{0, 0}, {1440, 900}}");
  EXPECT_EQ(frameText(Rect(-1920, 180.5, 1920, 1080)), "{{-1920, 180.5}, {1920, 1080}}");
  EXPECT_EQ(frameText(Rect(-0.0, 0.1, 0, 0)), "{{0, 0.10000000000000001}, {0, 0}}");
}

TEST(Diagnostics, BadgeLabelsHoldTheTextBadgesOfDisplayedEntries) {
  const std::vector<DockEntry> entries = {
      {"app-1", "A", std::nullopt, std::nullopt, DockEntryKind::app},
      {"app-2", "B", std::nullopt, std::nullopt, DockEntryKind::app},
      {"app-1", "A again", std::nullopt, std::nullopt, DockEntryKind::app}};
  auto labels = collectBadgeLabels(entries, [](const DockEntry& entry) -> std::optional<std::string> {
    if (entry.id == "app-2") return std::nullopt;
    return entry.title;
  });
  EXPECT_EQ(labels, (std::map<std::string, std::string>{{"app-1", "A"}}));
}

TEST(Diagnostics, TheFileIsTheArgumentAfterTheFirstFlag) {
  EXPECT_EQ(diagnosticsFilePath({"velmora", "--diagnostics-file", "d.json", "--diagnostics-file", "e.json"}),
            "d.json");
  EXPECT_EQ(diagnosticsFilePath({"velmora", "--diagnostics-file", "--preview"}), "--preview");
  EXPECT_EQ(diagnosticsFilePath({"velmora", "--preview", "--diagnostics-file"}), std::nullopt);
  EXPECT_EQ(diagnosticsFilePath({"velmora"}), std::nullopt);
}

TEST(Diagnostics, WritingReplacesTheFileAndAMissingFolderFailsQuietly) {
  sim::DiskRoot scratch = sim::DiskRoot::temporary();
  const std::string path = (scratch.hostRoot() / "d.json").string();
  {
    std::ofstream old(path);
    old << std::string(4096, 'x');
  }
  DiagnosticsSnapshot snapshot;
  snapshot.dockReadStatus = "current";
  ASSERT_TRUE(writeDiagnosticsFile(path, diagnosticsJson(snapshot)));
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Json::parse(text), diagnosticsJson(snapshot));
  EXPECT_EQ(text, toJsonText(diagnosticsJson(snapshot), true));
  EXPECT_FALSE(
      writeDiagnosticsFile((scratch.hostRoot() / "missing" / "d.json").string(), diagnosticsJson(snapshot)));
}

}  // namespace
}  // namespace velmora
