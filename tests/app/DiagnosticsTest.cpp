/*
 * Checks how the diagnostics JSON is assembled and how it reaches the disk. The builder's sources
 * and the free add functions both fill a DiagnosticsKeys object; the tests compare its contents
 * key by key, then the text that toJsonText makes of them. Smaller tests pin the parts that feed
 * it: frame text, badge labels and the command line argument naming the file. The expected strings
 * are exact, so a change of format fails here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/Diagnostics.h"
#include "model/DockReader.h"
#include "sim/DiskRoot.h"

namespace velmora {
namespace {

TEST(DiagnosticsBuilder, SourcesFillTheirOwnKeysInTurnAndAKeyHasOneOwner) {
  std::vector<std::string> asked;
  DiagnosticsBuilder builder;
  builder.addSource([&](DiagnosticsKeys& keys) {
    asked.push_back("first");
    keys.set("lastPinEditStatus", "none");
  });
  builder.addSource([&](DiagnosticsKeys& keys) {
    asked.push_back("second");
    keys.set("iconSize", 48.0);
    keys.set("nativeWindows", Json::array());
  });
  // Compares the whole object, so a key beyond the three set by the two sources would fail too.
  EXPECT_EQ(builder.build(),
            (Json{{"lastPinEditStatus", "none"}, {"iconSize", 48.0}, {"nativeWindows", Json::array()}}));
  EXPECT_EQ(asked, (std::vector<std::string>{"first", "second"}));

  // Each write reads its sources anew.
  builder.build();
  // Two sources asked by two builds make four entries; a result kept from the first build would
  // leave two.
  EXPECT_EQ(asked.size(), 4u);

  // The second source already sets iconSize, so this one makes the build throw instead of
  // replacing 48 with 64.
  builder.addSource([](DiagnosticsKeys& keys) { keys.set("iconSize", 64.0); });
  EXPECT_THROW(builder.build(), std::logic_error);
}

TEST(Diagnostics, TheShellsKeysShowWhatTheDelegateRead) {
  DiagnosticsKeys keys;
  // The third application keeps its localizedName unset, to show that it gets no place in
  // runningTitles.
  platform::RunningApplication zeta, alpha, unnamed;
  zeta.localizedName = "Zeta";
  alpha.localizedName = "alpha";
  addSystemDiagnostics(keys, PlistValue("2.0"),
                       {{"Built-in Display", Rect(0, 0, 1440, 900), "37D8832A-2D66-02CA-B9F7-8F30A301B230"}},
                       true, {zeta, unnamed, alpha});

  const std::vector<DockEntry> pinned = {
      {"finder", "Finder", Url::fileURL("/System/Library/CoreServices/Finder.app", true), "com.apple.finder",
       DockEntryKind::app},
      {"section-others", "", std::nullopt, std::nullopt, DockEntryKind::separator},
      {"trash", "Trash", Url::fileURL("/Users/user/.Trash", true), std::nullopt, DockEntryKind::trash}};
  std::vector<DockEntry> displayed = pinned;
  // Goes in at index 1, which makes the displayed order finder, spacer-9, section-others, trash.
  // The pinned list stays at three, so the two lists can't be mixed up unnoticed.
  displayed.insert(displayed.begin() + 1,
                   DockEntry{"spacer-9", "", std::nullopt, std::nullopt, DockEntryKind::spacer});
  addEntryDiagnostics(keys, pinned, 48, displayed);
  addSurfaceDiagnostics(keys, {{Rect(1640, 4, 1520, 72.5), true, "5A1D", "bottom", false}});
  addSettingDiagnostics(keys, true, false, "5A1D");
  addBadgeDiagnostics(keys, DockBadgeStatus::current, {{"app-101", "3"}});
  const Json& json = keys.object();

  EXPECT_EQ(json["version"], "2.0");
  EXPECT_EQ(json["screens"], Json::array({Json{{"name", "Built-in Display"},
                                               {"frame", "{{0, 0}, {1440, 900}}"},
                                               {"id", "37D8832A-2D66-02CA-B9F7-8F30A301B230"}}}));
  EXPECT_EQ(json["accessibilityTrusted"], true);
  // Uppercase Z (0x5A) sorts before lowercase a (0x61). A sort that ignores case would put alpha
  // first.
  EXPECT_EQ(json["runningTitles"], Json::array({"Zeta", "alpha"})) << "plain byte order, unnamed left out";
  EXPECT_EQ(json["pinnedTitles"], Json::array({"Finder", "Trash"}));
  // The spacer and the separator have no title and drop out of the title lists, while
  // displayedEntries below still counts all four entries.
  EXPECT_EQ(json["displayedTitles"], Json::array({"Finder", "Trash"}));
  // An entry without a URL gets an empty string, so the url key is present for spacers too.
  EXPECT_EQ(json["displayedEntries"][1],
            (Json{{"id", "spacer-9"}, {"title", ""}, {"kind", "spacer"}, {"url", ""}}));
  // The path was given without a final slash; the URL built with true as its second argument ends
  // in one.
  EXPECT_EQ(json["displayedEntries"][0]["url"], "file:///System/Library/CoreServices/Finder.app/");
  EXPECT_EQ(json["displayedEntries"].size(), 4u);
  EXPECT_EQ(json["surfaces"], Json::array({Json{{"frame", "{{1640, 4}, {1520, 72.5}}"},
                                                {"visible", true},
                                                {"screenID", "5A1D"},
                                                {"edge", "bottom"},
                                                {"yieldingToAppleDock", false}}}));
  EXPECT_EQ(json["surfaceCount"], 1);
  EXPECT_EQ(json["manuallyHidden"], true);
  EXPECT_EQ(json["selectedDisplay"], "5A1D");
  EXPECT_EQ(json["badgeReadStatus"], "current");
  EXPECT_EQ(json["badgeLabels"], (Json{{"app-101", "3"}}));

  // Pretty printed, keys sorted at every level, the whole numbers without a fraction.
  std::string text = toJsonText(json, true);
  EXPECT_LT(text.find("\"accessibilityTrusted\""), text.find("\"badgeLabels\""));
  // The value is part of the search because screens come before surfaces and have a frame key of
  // their own. Looking for the key alone would find the screen's frame, which stands before the
  // surface's edge.
  EXPECT_LT(text.find("\"edge\""), text.find("\"frame\" : \"{{1640"));
  // The comma belongs to the pattern: it proves that the number ends at 48, where 48.0 or 480
  // would not match.
  EXPECT_NE(text.find("\"iconSize\" : 48,"), std::string::npos);
}

TEST(Diagnostics, WhatIsNotThereReadsAsTheFileSays) {
  DiagnosticsKeys keys;
  addSystemDiagnostics(keys, PlistValue(131), {}, false, {});  // a version that is not a string
  // No surfaces must still give a count of 0 and an empty array, so a reader of the file finds
  // both keys.
  addSurfaceDiagnostics(keys, {});
  addSettingDiagnostics(keys, false, false, std::nullopt);
  // A state that was never filled reports its own status and an empty app order instead of leaving
  // the keys out.
  DockReader::DockReadState().addDiagnostics(keys);
  const Json& json = keys.object();
  EXPECT_EQ(json["version"], "1.3.1");
  EXPECT_EQ(json["screens"], Json::array());
  EXPECT_EQ(json["surfaceCount"], 0);
  EXPECT_EQ(json["surfaces"], Json::array());
  // No chosen display is written as the word auto, not as null.
  EXPECT_EQ(json["selectedDisplay"], "auto");
  EXPECT_EQ(json["nativeAppOrder"], Json::array());
  EXPECT_EQ(json["dockReadStatus"], "not-read");
}

TEST(Diagnostics, FramesReadAsFoundationWritesThem) {
  EXPECT_EQ(frameText(Rect(0, 0, 1440, 900)), "{{0, 0}, {1440, 900}}");
  // Whole numbers carry no decimal point, fractions only the digits they need, and a negative
  // origin keeps its sign.
  EXPECT_EQ(frameText(Rect(-1920, 180.5, 1920, 1080)), "{{-1920, 180.5}, {1920, 1080}}");
  // Negative zero loses its sign. 0.1 has no exact binary form and appears with 17 significant
  // digits, so a shorter number format would fail here.
  EXPECT_EQ(frameText(Rect(-0.0, 0.1, 0, 0)), "{{0, 0.10000000000000001}, {0, 0}}");
}

TEST(Diagnostics, BadgeLabelsHoldTheTextBadgesOfDisplayedEntries) {
  // Two entries share the id app-1, so the map can hold only one of their labels.
  const std::vector<DockEntry> entries = {
      {"app-1", "A", std::nullopt, std::nullopt, DockEntryKind::app},
      {"app-2", "B", std::nullopt, std::nullopt, DockEntryKind::app},
      {"app-1", "A again", std::nullopt, std::nullopt, DockEntryKind::app}};
  // Returns the title as the label, which tells the two app-1 entries apart in the result. Having
  // no value means no badge.
  auto labels = collectBadgeLabels(entries, [](const DockEntry& entry) -> std::optional<std::string> {
    if (entry.id == "app-2") return std::nullopt;
    return entry.title;
  });
  // The first app-1 wins over "A again", and app-2 gets no key at all rather than an empty label.
  EXPECT_EQ(labels, (std::map<std::string, std::string>{{"app-1", "A"}}));
}

TEST(Diagnostics, TheFileIsTheArgumentAfterTheFirstFlag) {
  EXPECT_EQ(diagnosticsFilePath({"velmora", "--diagnostics-file", "d.json", "--diagnostics-file", "e.json"}),
            "d.json");
  // The argument after the flag is taken as it stands, even when it looks like a flag itself.
  EXPECT_EQ(diagnosticsFilePath({"velmora", "--diagnostics-file", "--preview"}), "--preview");
  // A flag in last place has nothing after it and counts as no request.
  EXPECT_EQ(diagnosticsFilePath({"velmora", "--preview", "--diagnostics-file"}), std::nullopt);
  EXPECT_EQ(diagnosticsFilePath({"velmora"}), std::nullopt);
}

TEST(Diagnostics, WritingReplacesTheFileAndAMissingFolderFailsQuietly) {
  sim::DiskRoot scratch = sim::DiskRoot::temporary();
  const std::string path = (scratch.hostRoot() / "d.json").string();
  {
    // The inner block closes the stream, so the old bytes are on disk before the file is replaced.
    std::ofstream old(path);
    // Much longer than the new JSON: if the file were overwritten without being cut, the leftover
    // x characters would break the parse and the text comparison.
    old << std::string(4096, 'x');
  }
  const Json diagnostics = {{"dockReadStatus", DockBadgeStatus::current}, {"iconSize", 64.0}};
  // No value means success; a failure returns its reason as text. It is an ASSERT because the
  // reads below need the file.
  ASSERT_EQ(writeDiagnosticsFile(path, diagnostics), std::nullopt);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Numbers compare by value, so 64.0 equals the 64 read back from the text.
  EXPECT_EQ(Json::parse(text), diagnostics);
  EXPECT_EQ(text, toJsonText(diagnostics, true));
  // The missing folder is not created, and the reason names that folder rather than the file.
  EXPECT_EQ(writeDiagnosticsFile((scratch.hostRoot() / "missing" / "d.json").string(), diagnostics),
            "the folder \"" + (scratch.hostRoot() / "missing").string() + "\" does not exist");
}

}  // namespace
}  // namespace velmora
