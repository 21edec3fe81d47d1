/*
 * Pins down how a Dock preference domain turns into entries in display order, a separate list of
 * recents, bounded settings and a signature text that follows them. Most tests build a dictionary,
 * hand it to ModelTestMac's parse and compare whole entries, their ids or the signature. Others
 * call preferenceBool, preferenceSize, tileURL and entryFromTile directly, to reach single rules
 * without a full domain. Files and apps created on the simulated Mac beforehand matter, because a
 * tile's URL and kind can depend on what exists there. Table-driven tests label their rows, so a
 * failure names the case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Json.h"
#include "model/DockPreferencesParser.h"
#include "model/ModelTestMac.h"
#include "sim/Bookmark.h"

namespace velmora {
namespace {

using namespace testing_support;

// The true argument marks a directory, which gives the URL text its trailing slash; the signature
// test spells that slash out.
const Url kFinderURL = Url::fileURL("/System/Library/CoreServices/Finder.app", true);
const Url kTrashURL = Url::fileURL("/Users/tester/.Trash", true);

// The positional fields are id, title, URL, bundle identifier and kind. The expected entries
// further down rely on the same order.
DockEntry finderEntry() {
  return {"finder", "Finder", kFinderURL, "com.apple.finder", DockEntryKind::app};
}
// The fixed divider between the apps and the other items. It has neither URL nor bundle
// identifier, and the signature writes both as empty strings.
DockEntry othersSeparator() {
  return {"section-others", "", std::nullopt, std::nullopt, DockEntryKind::separator};
}
DockEntry trashEntry() {
  return {"trash", "Trash", kTrashURL, std::nullopt, DockEntryKind::trash};
}

// A domain with a mix of tile types in three arrays, shared by the order test and the signature
// test. The GUIDs 1 to 8 are unique because they end up in the entry ids. The signature test
// replaces persistent-apps tiles by position (0 Alpha, 1 spacer, 2 Beta), so reordering that array
// would break its changes. Beta has no bundle identifier, which lets that test add one as a change
// of its own.
PlistValue::Dictionary dockLikeDomain() {
  PlistValue::Dictionary alpha = fileData("file:///Applications/Alpha%20App.app/");
  PlistValue::Dictionary alphaData{{"file-data", alpha},
                                   {"file-label", "Alpha App"},
                                   {"bundle-identifier", "test.alpha"},
                                   {"file-type", 41}};
  return {
      {"persistent-apps",
       PlistValue::Array{
           tile(PlistValue(1), "file-tile", alphaData),
           tile(PlistValue(6), "spacer-tile", {}),
           tile(PlistValue(2), "file-tile",
                {{"file-data", fileData("file:///Applications/Beta.app/")}, {"file-label", "Beta"}}),
           tile(PlistValue(7), "separator-tile", {}),
       }},
      {"persistent-others",
       PlistValue::Array{
           tile(PlistValue(3), "directory-tile",
                {{"file-data", fileData("file:///Users/tester/Documents/")},
                 {"file-label", "Documents"},
                 {"file-type", 2}}),
           tile(PlistValue(4), "file-tile",
                {{"file-data", fileData("file:///Users/tester/Notes.txt")}, {"file-label", "Notes.txt"}}),
           tile(PlistValue(5), "url-tile", {{"url", "https://example.com/start"}, {"label", "Example"}}),
       }},
      {"recent-apps",
       PlistValue::Array{tile(PlistValue(8), "file-tile",
                              {{"file-data", fileData("file:///Applications/Recent%20Tool.app/")},
                               {"file-label", "Recent Tool"},
                               {"bundle-identifier", "local.qa.recent"}})}},
  };
}

// Even an empty domain yields three entries, since Finder, the divider and the trash don't come
// from the preferences. The values below are the defaults that other tests fall back to, such as
// 64 and 128 for the sizes.
TEST(ParseDockPreferences, EmptyDomainIsFinderSeparatorAndTrashWithDefaults) {
  ModelTestMac mac;
  DockPreferences preferences = mac.parse({});
  EXPECT_EQ(preferences.entries, (std::vector<DockEntry>{finderEntry(), othersSeparator(), trashEntry()}));
  EXPECT_TRUE(preferences.recentEntries.empty());
  EXPECT_EQ(preferences.iconSize, 64);
  EXPECT_EQ(preferences.largeSize, 128);
  EXPECT_FALSE(preferences.magnification);
  EXPECT_FALSE(preferences.autoHide);
  EXPECT_TRUE(preferences.showIndicators);
  EXPECT_TRUE(preferences.showRecents);
  EXPECT_EQ(preferences.orientation, DockEdge::bottom);
}

// Compares the complete text, so key order, spacing and number format are all fixed: keys are
// sorted inside each object too, 64 has no decimals, and a missing URL or identifier appears as ""
// instead of being left out.
TEST(ParseDockPreferences, SignatureIsCompactJSONWithSortedKeys) {
  ModelTestMac mac;
  EXPECT_EQ(
      mac.parse({}).signature,
      R"({"autoHide":false,"entries":[)"
      R"({"bundleID":"com.apple.finder","id":"finder","kind":"app","title":"Finder",)"
      R"("url":"file:///System/Library/CoreServices/Finder.app/"},)"
      R"({"bundleID":"","id":"section-others","kind":"separator","title":"","url":""},)"
      R"({"bundleID":"","id":"trash","kind":"trash","title":"Trash","url":"file:///Users/tester/.Trash/"}],)"
      R"("iconSize":64,"indicators":true,"largeSize":128,"magnification":false,"orientation":"bottom",)"
      R"("recentEntries":[],"recents":true})");
}

TEST(ParseDockPreferences, DockLikeDomainGivesTheDocksOwnOrder) {
  ModelTestMac mac;
  mac.makeFolder("/Users/tester/Documents");
  mac.makeFile("/Users/tester/Notes.txt");
  DockPreferences preferences = mac.parse(dockLikeDomain());

  // Array order decides, not the GUID: the apps come out as 1, 6, 2, 7. Each id is the group's
  // prefix plus the GUID, so GUID 3 in persistent-others gives "other-3". Finder stays in front,
  // the divider separates the two groups and the trash closes the list.
  EXPECT_EQ(
      preferences.entries,
      (std::vector<DockEntry>{
          finderEntry(),
          {"app-1", "Alpha App", urlFrom("file:///Applications/Alpha%20App.app/"), "test.alpha",
           DockEntryKind::app},
          {"app-6", "", std::nullopt, std::nullopt, DockEntryKind::spacer},
          {"app-2", "Beta", urlFrom("file:///Applications/Beta.app/"), std::nullopt, DockEntryKind::app},
          {"app-7", "", std::nullopt, std::nullopt, DockEntryKind::separator},
          othersSeparator(),
          {"other-3", "Documents", urlFrom("file:///Users/tester/Documents/"), std::nullopt,
           DockEntryKind::folder},
          {"other-4", "Notes.txt", urlFrom("file:///Users/tester/Notes.txt"), std::nullopt,
           DockEntryKind::file},
          {"other-5", "Example", urlFrom("https://example.com/start"), std::nullopt, DockEntryKind::url},
          trashEntry(),
      }));
  // Recents get their own list and the prefix "recent", and are not mixed into the entries above.
  EXPECT_EQ(
      preferences.recentEntries,
      (std::vector<DockEntry>{{"recent-8", "Recent Tool", urlFrom("file:///Applications/Recent%20Tool.app/"),
                               "local.qa.recent", DockEntryKind::app}}));
  // Escapes decoded; an app by its identifier although nothing is installed there.
  EXPECT_EQ(preferences.entries[1].url->path(), "/Applications/Alpha App.app");
}

// Each value differs from its default, so a key that was not read would show up as a mismatch.
TEST(ParseDockPreferences, SettingsComeBackExactly) {
  ModelTestMac mac;
  DockPreferences preferences = mac.parse({{"tilesize", 48},
                                           {"largesize", 96},
                                           {"orientation", "left"},
                                           {"magnification", true},
                                           {"autohide", true},
                                           {"show-recents", false},
                                           {"show-process-indicators", false}});
  EXPECT_EQ(preferences.iconSize, 48);
  EXPECT_EQ(preferences.largeSize, 96);
  EXPECT_EQ(preferences.orientation, DockEdge::left);
  EXPECT_TRUE(preferences.magnification);
  EXPECT_TRUE(preferences.autoHide);
  EXPECT_FALSE(preferences.showRecents);
  EXPECT_FALSE(preferences.showIndicators);
}

// Sizes below 16 are raised to 16; the upper limit is 128 for the icon size and 256 for the large
// size. The large size is then lifted to the icon size if it is smaller: with tilesize 100 and
// largesize 50 it becomes 100. Text counts as a number only if the whole string is one, so "1e2"
// gives 100 while "48 " gives the default.
TEST(ParseDockPreferences, SizesClampAndOrientationFallsBack) {
  ModelTestMac mac;
  // Values that are not finite lead to the default, not to the nearest limit: an infinite tilesize
  // gives 64, whereas 1000 gives 128.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    PlistValue::Dictionary domain;
    double iconSize;
    double largeSize;
    // Held as a name and compared through dockEdgeName. Edge names must match in case, so "Left"
    // falls back to "bottom".
    std::string orientation;
  };
  const std::vector<Case> cases{
      {{{"tilesize", -100}}, 16, 128, "bottom"},
      {{{"tilesize", 1000}}, 128, 128, "bottom"},
      {{{"tilesize", nan}}, 64, 128, "bottom"},
      {{{"tilesize", infinity}, {"largesize", -infinity}}, 64, 128, "bottom"},
      {{{"largesize", -1}}, 64, 64, "bottom"},  // 16, but never below the icon size
      {{{"tilesize", 16}, {"largesize", -1}}, 16, 16, "bottom"},
      {{{"largesize", 2000}}, 64, 256, "bottom"},
      {{{"tilesize", 100}, {"largesize", 50}}, 100, 100, "bottom"},
      {{{"tilesize", 43.77}}, 43.77, 128, "bottom"},
      {{{"tilesize", "48"}}, 48, 128, "bottom"},
      {{{"tilesize", "47.5"}, {"largesize", "1e2"}}, 47.5, 100, "bottom"},
      {{{"tilesize", " 48"}}, 64, 128, "bottom"},
      {{{"tilesize", "48 "}}, 64, 128, "bottom"},
      {{{"tilesize", "48,5"}}, 64, 128, "bottom"},
      {{{"tilesize", "nan"}}, 64, 128, "bottom"},
      {{{"tilesize", ""}}, 64, 128, "bottom"},
      {{{"tilesize", PlistValue::Array{48}}}, 64, 128, "bottom"},
      {{{"tilesize", true}}, 16, 128, "bottom"},  // a Boolean is the number 1
      {{{"orientation", "Invalid"}}, 64, 128, "bottom"},
      {{{"orientation", "Left"}}, 64, 128, "bottom"},
      {{{"orientation", "right"}}, 64, 128, "right"},
      {{{"orientation", 1}}, 64, 128, "bottom"},
  };
  for (std::size_t index = 0; index < cases.size(); ++index) {
    SCOPED_TRACE("case " + std::to_string(index));
    DockPreferences preferences = mac.parse(cases[index].domain);
    // Exact comparison is intended: 43.77 must come back without rounding to whole points.
    EXPECT_EQ(preferences.iconSize, cases[index].iconSize);
    EXPECT_EQ(preferences.largeSize, cases[index].largeSize);
    EXPECT_EQ(dockEdgeName(preferences.orientation), cases[index].orientation);
  }
}

// Each value is read twice, once with each default. Equal columns mean the value itself decided;
// false followed by true means it was not understood and the default was used, as for "maybe", "
// yes", an array or a date. Numbers other than zero count as true, including 0.5, and words are
// matched regardless of case.
TEST(PreferenceBool, ReadsNumbersBooleansAndWords) {
  struct Case {
    std::optional<PlistValue> value;
    bool whenDefaultFalse;
    bool whenDefaultTrue;
  };
  const std::vector<Case> cases{
      {std::nullopt, false, true},        {PlistValue(true), true, true},
      {PlistValue(false), false, false},  {PlistValue(0), false, false},
      {PlistValue(2), true, true},        {PlistValue(0.5), true, true},
      {PlistValue("yes"), true, true},    {PlistValue("YES"), true, true},
      {PlistValue("True"), true, true},   {PlistValue("1"), true, true},
      {PlistValue("No"), false, false},   {PlistValue("false"), false, false},
      {PlistValue("0"), false, false},    {PlistValue("maybe"), false, true},
      {PlistValue(" yes"), false, true},  {PlistValue(PlistValue::Array{}), false, true},
      {PlistValue::date(0), false, true},
  };
  for (std::size_t index = 0; index < cases.size(); ++index) {
    SCOPED_TRACE("case " + std::to_string(index));
    // A null pointer stands for a key that is not set. Otherwise the pointer refers into the
    // table, which outlives both calls.
    const PlistValue* value = cases[index].value ? &*cases[index].value : nullptr;
    EXPECT_EQ(preferenceBool(value, false), cases[index].whenDefaultFalse);
    EXPECT_EQ(preferenceBool(value, true), cases[index].whenDefaultTrue);
  }
}

// Limits apply to stored values, not to the default the caller passes: 8 and 500 come back as
// given, while a stored 4 is raised to 16. A caller that needs a bounded result must therefore
// pass a bounded default.
TEST(PreferenceSize, ReturnsTheDefaultUnclamped) {
  EXPECT_EQ(preferenceSize(nullptr, 8, 128), 8);
  EXPECT_EQ(preferenceSize(nullptr, 500, 128), 500);
  const PlistValue small(4);
  EXPECT_EQ(preferenceSize(&small, 8, 128), 16);
}

// Tiles from the static arrays come before the user's own within each group and get ids starting
// with "managed", so the two sources stay distinguishable. With static-only set, persistent-apps
// and persistent-others drop out, while Finder, the divider and the trash remain.
TEST(ParseDockPreferences, ManagedPinsLeadAndStaticOnlyHidesTheUsersOwn) {
  ModelTestMac mac;
  auto appTile = [](int guid, std::string name) {
    return tile(PlistValue(guid), "file-tile",
                {{"file-data", fileData("file:///Applications/" + name + ".app/")}, {"file-label", name}});
  };
  auto folderTile = [](int guid, std::string name) {
    return tile(PlistValue(guid), "directory-tile",
                {{"file-data", fileData("file:///Users/tester/" + name + "/")}});
  };
  PlistValue::Dictionary domain{
      {"static-apps", PlistValue::Array{appTile(500, "ManagedTool")}},
      {"persistent-apps", PlistValue::Array{appTile(1, "UserTool")}},
      {"static-others", PlistValue::Array{folderTile(600, "Shared")}},
      {"persistent-others", PlistValue::Array{folderTile(3, "Mine")}},
  };
  EXPECT_EQ(ids(mac.parse(domain).entries),
            (std::vector<std::string>{"finder", "managed-app-500", "app-1", "section-others",
                                      "managed-other-600", "other-3", "trash"}));

  // static-only accepts a Boolean, a number or a word, in line with the readings in the
  // PreferenceBool test. The same domain is reused, with each round overwriting the value of the
  // one before.
  for (PlistValue staticOnly : {PlistValue(true), PlistValue(1), PlistValue("YES")}) {
    domain.insert_or_assign("static-only", staticOnly);
    EXPECT_EQ(ids(mac.parse(domain).entries),
              (std::vector<std::string>{"finder", "managed-app-500", "section-others", "managed-other-600",
                                        "trash"}));
  }
}

// The same tile sits in the user's, the managed and the recent array, so each path has to drop it.
// It matches the built-in entry by URL and by bundle identifier alike, so this test doesn't show
// which of the two is decisive.
TEST(ParseDockPreferences, FinderIsNeverShownTwice) {
  ModelTestMac mac;
  PlistValue finderTile = tile(PlistValue(9), "file-tile",
                               {{"file-data", fileData("file:///System/Library/CoreServices/Finder.app/")},
                                {"file-label", "Finder"},
                                {"bundle-identifier", "com.apple.finder"}});
  PlistValue::Dictionary domain{{"persistent-apps", PlistValue::Array{finderTile}},
                                {"static-apps", PlistValue::Array{finderTile}},
                                {"recent-apps", PlistValue::Array{finderTile}}};
  DockPreferences preferences = mac.parse(domain);
  EXPECT_EQ(ids(preferences.entries), (std::vector<std::string>{"finder", "section-others", "trash"}));
  EXPECT_TRUE(preferences.recentEntries.empty());
}

// Tile 1 counts as an app although nothing is installed at its path, because the .app extension is
// enough. A folder, a spacer and a web address are left out.
TEST(ParseDockPreferences, RecentsKeepOnlyApps) {
  ModelTestMac mac;
  // Created so that the second tile points at a folder that exists, not at a missing item.
  mac.makeFolder("/Users/tester/Recent Folder");
  PlistValue::Dictionary domain{
      {"recent-apps",
       PlistValue::Array{
           tile(PlistValue(1), "file-tile", {{"file-data", fileData("file:///Applications/Tool.app/")}}),
           tile(PlistValue(2), "file-tile",
                {{"file-data", fileData("file:///Users/tester/Recent%20Folder/")}}),
           tile(PlistValue(3), "spacer-tile", {}),
           tile(PlistValue(4), "url-tile", {{"url", "https://example.com/"}}),
       }}};
  EXPECT_EQ(ids(mac.parse(domain).recentEntries), std::vector<std::string>{"recent-1"});
}

// Damage is handled at two levels. A value that is not an array, or an array holding anything but
// dictionaries, is dropped whole, so one stray string also costs the good tile beside it. A
// dictionary that can't be turned into an entry is skipped alone and its neighbours stay. A spacer
// needs no tile data, so it survives without any.
TEST(ParseDockPreferences, DamagedArraysAndTilesAreSkippedAndTheirNeighboursKept) {
  ModelTestMac mac;
  PlistValue good =
      tile(PlistValue(1), "file-tile", {{"file-data", fileData("file:///Applications/Tool.app/")}});
  struct Case {
    std::string name;
    PlistValue apps;
    // Lists just the ids expected from persistent-apps; the loop puts the built-in entries around
    // them.
    std::vector<std::string> ids;
  };
  const std::vector<Case> cases{
      {"a string", PlistValue("bad"), {}},
      {"a number", PlistValue(3), {}},
      {"a dictionary", PlistValue(PlistValue::Dictionary{{"GUID", 1}}), {}},
      {"a list with one string", PlistValue(PlistValue::Array{good, PlistValue("bad")}), {}},
      {"future tile", PlistValue(PlistValue::Array{tile(PlistValue(2), "future-tile", {}), good}), {"app-1"}},
      {"file tile without a URL",
       PlistValue(PlistValue::Array{good, tile(PlistValue(2), "file-tile", {{"file-label", "Lost"}})}),
       {"app-1"}},
      {"unusable URL text",
       PlistValue(
           PlistValue::Array{tile(PlistValue(2), "file-tile", {{"file-data", fileData("not a url")}}), good}),
       {"app-1"}},
      {"empty URL text",
       PlistValue(PlistValue::Array{tile(PlistValue(2), "file-tile", {{"file-data", fileData("")}}), good}),
       {"app-1"}},
      {"tile data not a dictionary",
       PlistValue(
           PlistValue::Array{PlistValue(PlistValue::Dictionary{{"GUID", 2}, {"tile-data", "x"}}), good}),
       {"app-1"}},
      {"spacer without tile data",
       PlistValue(PlistValue::Array{
           PlistValue(PlistValue::Dictionary{{"GUID", 2}, {"tile-type", "small-spacer-tile"}}), good}),
       {"app-2", "app-1"}},
      {"tile type not a string reads as a file tile",
       PlistValue(PlistValue::Array{PlistValue(PlistValue::Dictionary{
           {"GUID", 2},
           {"tile-type", 5},
           {"tile-data",
            PlistValue::Dictionary{{"file-data", fileData("file:///Applications/Other.app/")}}}})}),
       {"app-2"}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    std::vector<std::string> expected{"finder"};
    expected.insert(expected.end(), testCase.ids.begin(), testCase.ids.end());
    expected.insert(expected.end(), {"section-others", "trash"});
    EXPECT_EQ(ids(mac.parse({{"persistent-apps", testCase.apps}}).entries), expected);
  }
}

// The sources are tried in order: file-data, then url, then the bookmark in book. One that yields
// no usable URL passes the turn to the next, so "not a url" in url still lets a bookmark answer.
// Both file-data and url may hold their text in a _CFURLString dictionary.
TEST(TileURL, ReadsURLStringsPathsAndBookmarks) {
  ModelTestMac mac;
  mac.makeApp("/Applications/Tool.app", "local.qa.tool");
  mac.makeApp("/Applications/Bookmarked.app", "local.qa.bookmarked");
  mac.makeFolder("/Users/tester/Downloads");
  // The result is dereferenced at once, so making a bookmark has to work for paths not on the
  // simulated Mac as well. Removed.app depends on that: its bookmark can be built, but resolving
  // it finds nothing.
  auto book = [](std::string_view path) { return PlistValue::data(*sim::makeBookmarkData(path)); };
  struct Case {
    std::string name;
    PlistValue::Dictionary data;
    // No value means the tile yields no URL at all.
    std::optional<std::string> url;
  };
  // For a plain path the trailing slash comes from the disk: Tool.app exists as a folder and gets
  // one, the missing "Gone Tool.app" does not. Spaces in a plain path are escaped, and ~ becomes
  // /Users/tester.
  const std::vector<Case> cases{
      {"percent-escaped file URL",
       {{"file-data", fileData("file:///Applications/Alpha%20App.app/")}},
       "file:///Applications/Alpha%20App.app/"},
      {"plain path of a folder",
       {{"file-data", fileData("/Applications/Tool.app")}},
       "file:///Applications/Tool.app/"},
      {"plain path that does not exist",
       {{"file-data", fileData("/Applications/Gone Tool.app")}},
       "file:///Applications/Gone%20Tool.app"},
      {"home-relative path", {{"file-data", fileData("~/Downloads")}}, "file:///Users/tester/Downloads/"},
      {"web address", {{"url", "https://example.com/a?b=c"}}, "https://example.com/a?b=c"},
      {"web address as a URL dictionary",
       {{"url", PlistValue::Dictionary{{"_CFURLString", "https://example.com/"}}}},
       "https://example.com/"},
      {"file data wins over url",
       {{"file-data", fileData("file:///Applications/Tool.app/")}, {"url", "https://example.com/"}},
       "file:///Applications/Tool.app/"},
      {"file data without a string falls back to url",
       {{"file-data", PlistValue::Dictionary{{"_CFURLString", 5}}}, {"url", "https://example.com/"}},
       "https://example.com/"},
      {"no scheme", {{"url", "example.com/page"}}, std::nullopt},
      {"bookmark only",
       {{"book", book("/Applications/Bookmarked.app")}},
       "file:///Applications/Bookmarked.app/"},
      {"bookmark after unusable text",
       {{"url", "not a url"}, {"book", book("/Applications/Bookmarked.app")}},
       "file:///Applications/Bookmarked.app/"},
      {"bookmark of a missing item", {{"book", book("/Applications/Removed.app")}}, std::nullopt},
      {"bookmark that is not data", {{"book", "/Applications/Bookmarked.app"}}, std::nullopt},
      {"damaged bookmark", {{"book", PlistValue::data({'b', 'o', 'o', 'k', 0, 0})}}, std::nullopt},
      {"nothing", {}, std::nullopt},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    std::optional<Url> url = tileURL(testCase.data, mac.files);
    // Compares the text form, so a missing trailing slash or a difference in escaping fails the
    // case.
    EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, testCase.url);
  }
}

// The title comes from file-label if that is text, otherwise from label. An empty file-label still
// counts as text, so label is not consulted and the title is derived from the URL: the file name
// without its extension, the host of a web address, or the whole text if there is no host, as with
// mailto.
TEST(EntryFromTile, TitlesAndKinds) {
  ModelTestMac mac;
  mac.makeFolder("/Users/tester/Projects");
  mac.makeFile("/Users/tester/Report.pdf");
  struct Case {
    std::string name;
    std::string type;
    PlistValue::Dictionary data;
    std::string title;
    DockEntryKind kind;
  };
  auto at = [](std::string url) { return PlistValue(fileData(std::move(url))); };
  // For the kind, a url tile stays a url even with a file address, and a file tile holding a web
  // address becomes one. The items named Gone don't exist, so their rows show what the tile alone
  // decides: file-type 2 or 2.0 makes a folder, 41 or true a file. Projects and Report.pdf carry
  // no file-type and do exist, one as a folder and one as a file.
  const std::vector<Case> cases{
      {"empty label falls back to the name",
       "file-tile",
       {{"file-data", at("file:///Applications/Alpha%20App.app/")}, {"file-label", ""}, {"label", "Unused"}},
       "Alpha App",
       DockEntryKind::app},
      {"label when file-label is not text",
       "file-tile",
       {{"file-data", at("file:///Applications/Alpha%20App.app/")}, {"file-label", 3}, {"label", "Alpha"}},
       "Alpha",
       DockEntryKind::app},
      {"web address titled by its host",
       "url-tile",
       {{"url", "https://example.com/path"}},
       "example.com",
       DockEntryKind::url},
      {"address without a host titled by its text",
       "url-tile",
       {{"url", "mailto:someone@example.com"}},
       "mailto:someone@example.com",
       DockEntryKind::url},
      {"a non-file URL in a file tile",
       "file-tile",
       {{"file-data", at("https://example.com/")}},
       "example.com",
       DockEntryKind::url},
      {"a file URL in a url tile",
       "url-tile",
       {{"url", "file:///Users/tester/Report.pdf"}},
       "Report",
       DockEntryKind::url},
      {"app by extension in any case",
       "file-tile",
       {{"file-data", at("file:///Applications/Old.APP/")}},
       "Old",
       DockEntryKind::app},
      {"directory tile",
       "directory-tile",
       {{"file-data", at("file:///Users/tester/Gone/")}},
       "Gone",
       DockEntryKind::folder},
      {"file-type 2",
       "file-tile",
       {{"file-data", at("file:///Users/tester/Gone")}, {"file-type", 2}},
       "Gone",
       DockEntryKind::folder},
      {"file-type 2.0",
       "file-tile",
       {{"file-data", at("file:///Users/tester/Gone")}, {"file-type", 2.0}},
       "Gone",
       DockEntryKind::folder},
      {"file-type true is 1",
       "file-tile",
       {{"file-data", at("file:///Users/tester/Gone")}, {"file-type", true}},
       "Gone",
       DockEntryKind::file},
      {"file-type 41",
       "file-tile",
       {{"file-data", at("file:///Users/tester/Gone")}, {"file-type", 41}},
       "Gone",
       DockEntryKind::file},
      {"existing folder",
       "file-tile",
       {{"file-data", at("file:///Users/tester/Projects")}},
       "Projects",
       DockEntryKind::folder},
      {"existing file",
       "file-tile",
       {{"file-data", at("file:///Users/tester/Report.pdf")}},
       "Report",
       DockEntryKind::file},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    PlistValue tileValue = tile(PlistValue(1), testCase.type, testCase.data);
    auto entry = entryFromTile(*tileValue.dictionary(), 0, "other", mac.files, mac.workspace);
    // Stops the test before an empty result is dereferenced below. Being inside the loop, a
    // failure here also keeps the later rows from running.
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->title, testCase.title);
    EXPECT_EQ(entry->kind, testCase.kind);
  }
}

// A bundle identifier known to the workspace takes precedence over the stored URL, so a pin
// survives its app being moved. The tile's URL is the fallback when the lookup finds nothing.
TEST(EntryFromTile, BundleIdentifierFindsAnAppWhoseFileMoved) {
  ModelTestMac mac;
  // Installed in Utilities, while the tile below still points to /Applications/Mover.app.
  mac.makeApp("/Applications/Utilities/Mover.app", "local.qa.mover");
  auto entryFor = [&](PlistValue::Dictionary data) {
    PlistValue tileValue = tile(PlistValue(1), "file-tile", std::move(data));
    return entryFromTile(*tileValue.dictionary(), 0, "app", mac.files, mac.workspace);
  };
  const Url found = Url::fileURL("/Applications/Utilities/Mover.app", true);

  auto moved = entryFor(
      {{"file-data", fileData("file:///Applications/Mover.app/")}, {"bundle-identifier", "local.qa.mover"}});
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->url, found);
  // No label is stored, so the title is taken from the file name.
  EXPECT_EQ(moved->title, "Mover");

  // The identifier alone is enough for an entry, as long as the workspace knows it.
  auto withoutURL = entryFor({{"bundle-identifier", "local.qa.mover"}, {"file-label", "Mover"}});
  ASSERT_TRUE(withoutURL.has_value());
  EXPECT_EQ(withoutURL->url, found);

  // Unknown to the workspace: the stored URL stays; without one the tile is skipped.
  auto unknown = entryFor(
      {{"file-data", fileData("file:///Applications/Gone.app/")}, {"bundle-identifier", "local.qa.gone"}});
  ASSERT_TRUE(unknown.has_value());
  EXPECT_EQ(unknown->url, urlFrom("file:///Applications/Gone.app/"));
  EXPECT_EQ(unknown->kind, DockEntryKind::app);
  EXPECT_FALSE(entryFor({{"bundle-identifier", "local.qa.gone"}}).has_value());

  // An empty identifier is none: a document stays a document.
  auto document =
      entryFor({{"file-data", fileData("file:///Users/tester/Gone.txt")}, {"bundle-identifier", ""}});
  ASSERT_TRUE(document.has_value());
  // The empty string must become no identifier, not an identifier with empty text.
  EXPECT_EQ(document->bundleID, std::nullopt);
  EXPECT_EQ(document->kind, DockEntryKind::file);
}

// Two directions are checked: a domain that parses the same gives the same signature, and a change
// in any parsed field gives a different one. Every change is compared with the base signature, not
// with the other changes.
TEST(ParseDockPreferences, SignatureIsStableAndFollowsEveryParsedChange) {
  ModelTestMac mac;
  const PlistValue::Dictionary base = dockLikeDomain();
  const std::string signature = mac.parse(base).signature;
  // A signature can come out empty when a title can't be written as JSON. Two empty ones would be
  // equal, so without this check the comparisons below could pass without proving anything.
  ASSERT_FALSE(signature.empty());
  EXPECT_EQ(mac.parse(base).signature, signature);

  // Works on a copy of the base, so each variant differs from it by a single key and changes don't
  // add up.
  auto with = [&](std::string key, PlistValue value) {
    PlistValue::Dictionary changed = base;
    changed.insert_or_assign(std::move(key), std::move(value));
    return changed;
  };
  // A reference into base, which therefore has to stay unchanged and alive; the variants below
  // copy the array before editing it.
  const PlistValue::Array& apps = *base.find("persistent-apps")->second.array();

  // Keys the parser does not read never reach the signature.
  for (auto unrelated : {with("mod-count", 411), with("wvous-br-corner", 14), with("loc", "en_GB")}) {
    EXPECT_EQ(mac.parse(unrelated).signature, signature);
  }
  struct Change {
    std::string name;
    PlistValue::Dictionary domain;
  };
  // Trades Alpha and Beta, leaving both tiles as they were, so the order alone makes the
  // difference.
  PlistValue::Array swapped = apps;
  std::swap(swapped[0], swapped[2]);
  PlistValue::Array relabelled = apps;
  relabelled[2] = tile(PlistValue(2), "file-tile",
                       {{"file-data", fileData("file:///Applications/Beta.app/")}, {"file-label", "Beta 2"}});
  // The label stays "Beta", so the new path reaches the signature through the URL and not through
  // the title as well.
  PlistValue::Array moved = apps;
  moved[2] = tile(PlistValue(2), "file-tile",
                  {{"file-data", fileData("file:///Applications/Beta%202.app/")}, {"file-label", "Beta"}});
  PlistValue::Array identified = apps;
  identified[2] = tile(PlistValue(2), "file-tile",
                       {{"file-data", fileData("file:///Applications/Beta.app/")},
                        {"file-label", "Beta"},
                        {"bundle-identifier", "local.qa.beta"}});
  // GUID 6 is kept, so the id remains app-6 and just the kind goes from spacer to separator.
  PlistValue::Array regrouped = apps;
  regrouped[1] = tile(PlistValue(6), "separator-tile", {});
  // The reverse case: the tile is still a spacer, but its id turns from app-6 into app-16.
  PlistValue::Array renumbered = apps;
  renumbered[1] = tile(PlistValue(16), "spacer-tile", {});
  // The base sets none of the settings listed here, so each value has to differ from the default
  // to count as a change: tilesize 64 would leave the signature as it is. The recents row works
  // because the base has one recent app to lose.
  const std::vector<Change> changes{
      {"swapped pins", with("persistent-apps", swapped)},
      {"title", with("persistent-apps", relabelled)},
      {"URL", with("persistent-apps", moved)},
      {"bundle identifier", with("persistent-apps", identified)},
      {"kind", with("persistent-apps", regrouped)},
      {"identifier", with("persistent-apps", renumbered)},
      {"recents", with("recent-apps", PlistValue::Array{})},
      {"tilesize", with("tilesize", 48)},
      {"largesize", with("largesize", 96)},
      {"magnification", with("magnification", true)},
      {"autohide", with("autohide", true)},
      {"indicators", with("show-process-indicators", false)},
      {"show recents", with("show-recents", false)},
      {"orientation", with("orientation", "right")},
  };
  for (const auto& change : changes) {
    EXPECT_NE(mac.parse(change.domain).signature, signature) << change.name;
  }
}

// Titles written into the signature the way the JSON writer writes them; a title that is no UTF-8
// leaves no signature at all, as the JSON writer refuses it.
TEST(ParseDockPreferences, SignatureWritesTitlesAsTheJsonWriterDoes) {
  ModelTestMac mac;
  // Covers what a JSON writer has to treat with care: quotes, backslashes, control characters with
  // and without a short escape, the delete character, and text of several bytes per character,
  // including an emoji.
  const std::string titles[] = {"Plain", R"(quote " back \ slash /)", "tab\tline\nfeed\f\b\r\x01\x1f\x7f",
                                "Ünïcödé ✓ 🎉"};
  for (const std::string& title : titles) {
    PlistValue::Dictionary domain{
        {"persistent-others", PlistValue::Array{tile(PlistValue(7), "url-tile",
                                                     {{"url", "https://example.com/"}, {"label", title}})}}};
    const std::string signature = mac.parse(domain).signature;
    // The expected text is built by the JSON writer itself, in its compact form. The comma can be
    // part of the search because the sorted keys put "url" right after "title"; it also makes sure
    // the title ends where it should.
    EXPECT_NE(signature.find("\"title\":" + toJsonText(Json(title), false) + ","), std::string::npos)
        << title;
  }
  // The byte 0xff can't occur in UTF-8. This one label is enough to empty the signature of the
  // whole domain, although Finder and the trash have valid titles.
  PlistValue::Dictionary broken{{"persistent-others", PlistValue::Array{tile(PlistValue(7), "url-tile",
                                                                             {{"url", "https://example.com/"},
                                                                              {"label", "bad \xff"}})}}};
  EXPECT_EQ(mac.parse(broken).signature, "");
}

}  // namespace
}  // namespace velmora
