/*
 * Checks the JSON that printDockDump writes for a DockPreferences value: one object per element of
 * entries, in order, then a newline, with 0 as the result. One expected document is compared with
 * dockDump's return value, with the printed text and with that text parsed again.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/ToolModes.h"

namespace velmora {
namespace {

TEST(DockDump, OneObjectPerEntryInOrderWithAnEmptyBundleIDWhenThereIsNone) {
  DockPreferences preferences;
  preferences.entries = {
      {"finder", "Finder", Url::fileURL("/System/Library/CoreServices/Finder.app", true), "com.apple.finder",
       DockEntryKind::app},
      {"app-7", "Notes \"2\" é", std::nullopt, std::nullopt, DockEntryKind::app},
      {"section-others", "", std::nullopt, std::nullopt, DockEntryKind::separator},
      {"other-3", "Web", Url::parse("https://example.com/"), "", DockEntryKind::url},
      {"trash", "Trash", std::nullopt, std::nullopt, DockEntryKind::trash},
  };
  // This recent entry has no counterpart in the expected array, so the dump must be built from
  // entries and leave recentEntries out.
  preferences.recentEntries = {{"recent-1", "Recent", std::nullopt, "r.id", DockEntryKind::app}};

  std::ostringstream out;
  EXPECT_EQ(printDockDump(preferences, out), 0);

  const Json expected = Json::parse(R"([
    {"bundleID": "com.apple.finder", "kind": "app", "title": "Finder"},
    {"bundleID": "", "kind": "app", "title": "Notes \"2\" é"},
    {"bundleID": "", "kind": "separator", "title": ""},
    {"bundleID": "", "kind": "url", "title": "Web"},
    {"bundleID": "", "kind": "trash", "title": "Trash"}
  ])");
  EXPECT_EQ(dockDump(preferences.entries), expected);
  // Comparing the text itself fixes the formatting and the final newline, which the parsed
  // comparison after it would let pass.
  EXPECT_EQ(out.str(), toJsonText(expected, true) + "\n");
  EXPECT_EQ(Json::parse(out.str()), expected);
}

TEST(DockDump, AnEmptyListPrintsAnEmptyArray) {
  std::ostringstream out;
  EXPECT_EQ(printDockDump(DockPreferences{}, out), 0);
  EXPECT_EQ(Json::parse(out.str()), Json::array());
}

}  // namespace
}  // namespace velmora
