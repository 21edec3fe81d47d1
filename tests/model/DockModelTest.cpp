/*
 * Checks how Dock tiles become entries and how their locations are compared. Tiles pass through
 * the tile readers, which build an identifier from a prefix and either the tile's GUID or its
 * place in the list. URLs pass through the path functions, which reduce two spellings of one file
 * to a single path. Tests that need files build their own ModelTestMac and pass its files and
 * workspace along, so nothing carries over from one test to the next.
 */
#include <gtest/gtest.h>

#include "model/CanonicalPath.h"
#include "model/DockEntry.h"
#include "model/DockReader.h"
#include "model/ModelTestMac.h"

namespace velmora {
namespace {

using namespace testing_support;

TEST(DockEntryKind, RawValuesAreTheCaseNamesAndNothingElse) {
  const std::vector<std::pair<DockEntryKind, std::string>> kinds{
      {DockEntryKind::app, "app"},        {DockEntryKind::folder, "folder"},
      {DockEntryKind::file, "file"},      {DockEntryKind::url, "url"},
      {DockEntryKind::spacer, "spacer"},  {DockEntryKind::separator, "separator"},
      {DockEntryKind::trash, "trash"},    {DockEntryKind::window, "window"},
      {DockEntryKind::handoff, "handoff"}};
  // Each pair is checked in both directions, so a name changed on one side alone is caught.
  for (const auto& [kind, name] : kinds) {
    EXPECT_EQ(rawValue(kind), name);
    EXPECT_EQ(dockEntryKindFromRawValue(name), kind) << name;
  }
  // The lookup is exact: other capitals, a leading space, a plural and empty text give no kind at
  // all, not a default.
  for (std::string_view wrong : {"Separator", "SEPARATOR", "", " app", "apps", "dock"}) {
    EXPECT_EQ(dockEntryKindFromRawValue(wrong), std::nullopt) << wrong;
  }
}

TEST(DockEntry, EqualOnlyWhenAllFiveFieldsAre) {
  const DockEntry base{"app-1", "Alpha", Url::fileURL("/Applications/Alpha.app", true), "local.qa.alpha",
                       DockEntryKind::app};
  EXPECT_EQ(base, (DockEntry{"app-1", "Alpha", Url::fileURL("/Applications/Alpha.app", true),
                             "local.qa.alpha", DockEntryKind::app}));

  // A missing bundle identifier and an empty one are different values, so neither may be folded
  // into the other.
  DockEntry noBundle = base;
  noBundle.bundleID = std::nullopt;
  DockEntry emptyBundle = base;
  emptyBundle.bundleID = "";
  EXPECT_NE(noBundle, emptyBundle);

  DockEntry otherKind = base;
  otherKind.kind = DockEntryKind::file;
  EXPECT_NE(base, otherKind);

  // URLs compare exactly: the same bundle written without the directory slash is another URL.
  DockEntry otherSpelling = base;
  otherSpelling.url = Url::fileURL("/Applications/Alpha.app", false);
  EXPECT_NE(base, otherSpelling);
  DockEntry noURL = base;
  noURL.url = std::nullopt;
  EXPECT_NE(base, noURL);
}

TEST(DockEntryIdentifiers, ComeFromTheGUIDOrThePositionInTheList) {
  ModelTestMac mac;
  auto app = [](std::optional<PlistValue> guid) {
    return tile(std::move(guid), "file-tile", {{"file-data", fileData("file:///Applications/Alpha.app/")}});
  };
  struct Case {
    std::optional<PlistValue> guid;
    std::size_t position;
    std::string prefix;
    std::string id;
  };
  // A numeric GUID wins over the position: 7 at position 3 gives app-7. Text does not count as a
  // number, so "7" at position 5 gives managed-other-5. A whole real loses its fraction, 12.0
  // giving 12.
  const std::vector<Case> cases{
      {PlistValue(7), 3, "app", "app-7"},
      {PlistValue(7), 3, "recent", "recent-7"},
      {PlistValue(1234), 0, "managed-app", "managed-app-1234"},
      {std::nullopt, 0, "other", "other-0"},
      {PlistValue("7"), 0, "other", "other-0"},
      {PlistValue("7"), 5, "managed-other", "managed-other-5"},
      // Above 2^31, as real Docks write them.
      {PlistValue(uint64_t{3911477762}), 1, "app", "app-3911477762"},
      {PlistValue(12.0), 1, "app", "app-12"},
      // A Boolean is a number to property lists.
      {PlistValue(true), 4, "app", "app-1"},
  };
  for (const auto& testCase : cases) {
    // The tile is a temporary that lives until this statement ends, so the pointer from
    // dictionary() is valid during the call but must not be kept.
    auto entry = entryFromTile(*app(testCase.guid).dictionary(), testCase.position, testCase.prefix,
                               mac.files, mac.workspace);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->id, testCase.id);
  }
}

// The unknown tile at index 0 yields no entry yet uses up its index, so the file after it is
// other-1. Numbering just the surviving entries would give other-0.
TEST(DockEntryIdentifiers, PositionsCountSkippedTiles) {
  ModelTestMac mac;
  PlistValue tiles(PlistValue::Array{
      tile(std::nullopt, "future-tile", {}),
      tile(std::nullopt, "file-tile", {{"file-data", fileData("file:///Users/tester/Notes.txt")}})});
  EXPECT_EQ(ids(entriesFromTiles(&tiles, "other", mac.files, mac.workspace)),
            std::vector<std::string>{"other-1"});
}

TEST(CanonicalPath, RemovesDetoursAndResolvesLinks) {
  ModelTestMac mac;
  mac.makeApp("/Applications/Real Alpha.app", "local.qa.alpha");
  mac.makeSymlink("/Applications/Alpha Link.app", "/Applications/Real Alpha.app");
  mac.makeFolder("/Users/tester/Projects");
  // The target is relative, so it resolves against the link's own folder and Work leads to
  // /Users/tester/Projects. Notes.txt is never created here, yet the link in its parent path must
  // still be followed.
  mac.makeSymlink("/Users/tester/Work", "Projects");

  struct Case {
    Url url;
    std::string path;
  };
  const std::vector<Case> cases{
      {Url::fileURL("/Applications/Utilities/../Real Alpha.app", true), "/Applications/Real Alpha.app"},
      {Url::fileURL("/Applications/./Real Alpha.app", true), "/Applications/Real Alpha.app"},
      {Url::fileURL("/Applications/Alpha Link.app", true), "/Applications/Real Alpha.app"},
      {urlFrom("file:///Users/tester/Work/Notes.txt"), "/Users/tester/Projects/Notes.txt"},
      // Nothing on disk: the standardized path as written.
      {Url::fileURL("/Applications/Missing/../Gone.app", true), "/Applications/Gone.app"},
      {urlFrom("file:///Volumes/Nowhere/Some%20File.txt"), "/Volumes/Nowhere/Some File.txt"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(canonicalPath(testCase.url, mac.files), testCase.path) << testCase.url.absoluteString();
  }
}

TEST(CanonicalPath, OneFileWrittenTwoWaysIsOneItemButTwoURLs) {
  ModelTestMac mac;
  mac.makeApp("/Applications/Real Alpha.app", "local.qa.alpha");
  mac.makeSymlink("/Applications/Alpha Link.app", "/Applications/Real Alpha.app");
  const Url direct = Url::fileURL("/Applications/Real Alpha.app", true);
  const Url viaLink = Url::fileURL("/Applications/Tools/../Alpha Link.app", true);

  EXPECT_NE(direct, viaLink);
  EXPECT_EQ(canonicalPath(direct, mac.files), canonicalPath(viaLink, mac.files));
  EXPECT_EQ(urlComparisonKey(direct, mac.files), urlComparisonKey(viaLink, mac.files));
}

// In a web address the dot segments stay, since they are part of the text: a/../b does not become
// b. The second pair differs by host alone, so a key made from the path would wrongly match.
TEST(UrlComparisonKey, WebAddressesCompareByTheirWholeText) {
  ModelTestMac mac;
  EXPECT_EQ(urlComparisonKey(urlFrom("https://example.com/a/../b"), mac.files), "https://example.com/a/../b");
  EXPECT_NE(urlComparisonKey(urlFrom("https://example.com/b"), mac.files),
            urlComparisonKey(urlFrom("https://example.org/b"), mac.files));
}

// Before a read the URLs and preferences are nullopt, which is distinct from an empty list. The
// keys are compared as a vector, so their order matters too.
TEST(DockReader, StartsUnreadAndListsTheKeysTheParserReads) {
  const DockReader::DockReadState reads;
  EXPECT_EQ(reads.lastReadStatus(), DockReader::DockReadStatus::notRead);
  EXPECT_EQ(reads.lastNativeAppURLs(), std::nullopt);
  EXPECT_EQ(reads.lastGoodPreferences(), std::nullopt);
  EXPECT_EQ(DockReader::dockPreferenceKeys(),
            (std::vector<std::string>{"persistent-apps", "persistent-others", "recent-apps", "tilesize",
                                      "largesize", "magnification", "autohide", "orientation",
                                      "show-process-indicators", "show-recents", "static-apps",
                                      "static-others", "static-only"}));
}

}  // namespace
}  // namespace velmora
