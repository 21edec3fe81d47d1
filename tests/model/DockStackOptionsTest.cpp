/*
 * Checks how the view options of a folder pin are read from its tile in persistent-others. The
 * entry's identifier leads to a tile by GUID, and three values in its tile-data become a style, a
 * sort order and a true or false display choice, with defaults where a value cannot be used.
 * stackOptionsInPreferences works on a given dictionary, while readStackOptions first fetches one
 * through a callback, and does so only for identifiers of the right kind.
 */
#include <gtest/gtest.h>

#include "model/DockStackOptions.h"

namespace velmora {
namespace {

// Without data the tile-data key is left out altogether, which is a different case from an empty
// dictionary.
PlistValue::Dictionary tile(PlistValue guid, std::optional<PlistValue::Dictionary> data) {
  PlistValue::Dictionary tile{{"GUID", std::move(guid)}, {"tile-type", PlistValue("directory-tile")}};
  if (data) tile.emplace("tile-data", PlistValue(std::move(*data)));
  return tile;
}

PlistValue::Dictionary preferencesWith(PlistValue::Array others) {
  return {{"persistent-others", PlistValue(std::move(others))}};
}

// The entry has no URL, so the tile has to be found by the identifier.
DockEntry folder(std::string id) {
  return DockEntry{std::move(id), "Downloads", std::nullopt, std::nullopt, DockEntryKind::folder};
}

TEST(DockStackOptions, RawValuesAcceptOnlyTheirRanges) {
  EXPECT_EQ(dockStackStyleFromRawValue(0), DockStackStyle::automatic);
  EXPECT_EQ(dockStackStyleFromRawValue(3), DockStackStyle::list);
  EXPECT_EQ(dockStackStyleFromRawValue(4), std::nullopt);
  EXPECT_EQ(dockStackStyleFromRawValue(-1), std::nullopt);
  EXPECT_EQ(dockStackSortFromRawValue(0), std::nullopt);
  EXPECT_EQ(dockStackSortFromRawValue(1), DockStackSort::name);
  EXPECT_EQ(dockStackSortFromRawValue(5), DockStackSort::kind);
  EXPECT_EQ(dockStackSortFromRawValue(6), std::nullopt);
  // Sorts start at 1 and styles at 0, so a sort's raw value is its index plus one and a style's is
  // its index. Reordering either array breaks this.
  for (std::size_t i = 0; i < allDockStackSorts.size(); ++i)
    EXPECT_EQ(rawValue(allDockStackSorts[i]), int(i) + 1);
  for (std::size_t i = 0; i < allDockStackStyles.size(); ++i)
    EXPECT_EQ(rawValue(allDockStackStyles[i]), int(i));
}

TEST(DockStackOptions, TileDataValuesTable) {
  struct Case {
    const char* what;
    PlistValue::Dictionary data;
    DockStackOptions expected;
  };
  // A value that is absent, out of range or of the wrong type falls back to automatic, name or
  // false. Numbers are read by value, so the real 3.0 gives list, as 3 would.
  const std::vector<Case> cases{
      {"all three",
       {{"showas", PlistValue(2)}, {"arrangement", PlistValue(2)}, {"displayas", PlistValue(1)}},
       {DockStackStyle::grid, DockStackSort::added, true}},
      {"showas 4", {{"showas", PlistValue(4)}}, {}},
      {"showas -1", {{"showas", PlistValue(-1)}}, {}},
      {"showas as text", {{"showas", PlistValue("2")}}, {}},
      {"real showas", {{"showas", PlistValue(3.0)}}, {DockStackStyle::list, DockStackSort::name, false}},
      {"arrangement 0", {{"arrangement", PlistValue(0)}}, {}},
      {"arrangement 6", {{"arrangement", PlistValue(6)}}, {}},
      {"no displayas",
       {{"showas", PlistValue(1)}, {"arrangement", PlistValue(5)}},
       {DockStackStyle::fan, DockStackSort::kind, false}},
      {"displayas as Boolean",
       {{"displayas", PlistValue(true)}},
       {DockStackStyle::automatic, DockStackSort::name, true}},
      {"displayas as text", {{"displayas", PlistValue("1")}}, {}},
  };
  for (const Case& c : cases) {
    auto preferences = preferencesWith({PlistValue(tile(PlistValue("G1"), c.data))});
    EXPECT_EQ(stackOptionsInPreferences(folder("other-G1"), preferences), c.expected) << c.what;
  }
}

TEST(DockStackOptions, FindsTheFirstTileWithTheEntrysGuid) {
  // Two tiles share GUID 7 and the first wins, giving list and not fan. The tile with GUID "8" has
  // no tile-data to read.
  PlistValue::Array tiles{
      PlistValue(tile(PlistValue(7), PlistValue::Dictionary{{"showas", PlistValue(3)}})),
      PlistValue(tile(PlistValue(7), PlistValue::Dictionary{{"showas", PlistValue(1)}})),
      PlistValue(tile(PlistValue("8"), std::nullopt)),
  };
  auto preferences = preferencesWith(tiles);
  EXPECT_EQ(stackOptionsInPreferences(folder("other-7"), preferences).style, DockStackStyle::list);
  EXPECT_EQ(stackOptionsInPreferences(folder("other-8"), preferences), DockStackOptions{}) << "no tile-data";
  EXPECT_EQ(stackOptionsInPreferences(folder("other-9"), preferences), DockStackOptions{}) << "no such tile";
  EXPECT_EQ(stackOptionsInPreferences(folder("other-7"), {{"persistent-others", PlistValue(1)}}),
            DockStackOptions{});
  // One element that is no dictionary, before or after the tile, makes the whole list unreadable.
  for (bool first : {true, false}) {
    PlistValue::Array mixed = tiles;
    mixed.insert(first ? mixed.begin() : mixed.end(), PlistValue("not a tile"));
    EXPECT_EQ(stackOptionsInPreferences(folder("other-7"), preferencesWith(mixed)), DockStackOptions{})
        << (first ? "before" : "after");
  }
}

TEST(DockStackOptions, ReadsOnlyForOthersPins) {
  int reads = 0;
  DockPreferencesRead read = [&]() -> std::optional<PlistValue::Dictionary> {
    ++reads;
    return preferencesWith(
        {PlistValue(tile(PlistValue("5"), PlistValue::Dictionary{{"showas", PlistValue(1)}}))});
  };
  // These are turned away before the callback runs. managed-other-5 and 5 end in a GUID that is
  // present, so the prefix has to match as a whole.
  for (const char* id : {"app-5", "recent-2", "trash", "managed-other-5", "5"}) {
    EXPECT_EQ(readStackOptions(folder(id), read), DockStackOptions{}) << id;
  }
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(readStackOptions(folder("other-5"), read).style, DockStackStyle::fan);
  // The same call again: a cached answer would leave the count at 1.
  EXPECT_EQ(readStackOptions(folder("other-5"), read).style, DockStackStyle::fan);
  EXPECT_EQ(reads, 2) << "every read goes to the preferences";
  // A failed read gives the defaults, just like a tile that is not found.
  DockPreferencesRead unreadable = [] { return std::optional<PlistValue::Dictionary>(); };
  EXPECT_EQ(readStackOptions(folder("other-5"), unreadable), DockStackOptions{});
}

}  // namespace
}  // namespace velmora
