/*
 * Tests the helpers that read Dock tiles and entries for the self-test, on small lists built by
 * hand. The first test gives tile dictionaries to the pin helpers and the second gives entries to
 * the lookup helpers; both include near misses that a looser match would accept.
 */
#include <gtest/gtest.h>

#include "selftest/SelfTestFixtures.h"

namespace velmora::selftest {
namespace {

TEST(SelfTestFixtures, PinIdentitiesAndPreservationReadTheTilesAsTheDockStoresThem) {
  const auto base = DockFixture::base();
  // A GUID stored as text still reads "1", so only the dictionary comparison sees the rewrite.
  auto rewrittenAlpha = DockFixture::alphaTile();
  rewrittenAlpha.insert_or_assign("GUID", PlistValue("1"));
  const PlistValue::Dictionary withoutGUID{{"tile-type", PlistValue("spacer-tile")}};

  // The order follows the tiles, not the numbers, and the spacer without a GUID adds nothing.
  EXPECT_EQ(pinIdentities(DockFixture::tiles({DockFixture::betaTile(), withoutGUID, rewrittenAlpha})),
            (std::vector<std::string>{"2", "1"}));
  EXPECT_TRUE(pinDictionariesPreserved(
      DockFixture::tiles({DockFixture::separatorTile(), DockFixture::alphaTile()}), base));
  EXPECT_FALSE(pinDictionariesPreserved(DockFixture::tiles({DockFixture::betaTile(), rewrittenAlpha}), base));
  // An others tile is no app pin.
  EXPECT_FALSE(pinDictionariesPreserved(DockFixture::tiles({DockFixture::notesTile()}), base));
  // Two empty lists hold no pin to compare, which counts as not preserved.
  EXPECT_FALSE(pinDictionariesPreserved({}, {}));
}

TEST(SelfTestFixtures, EntryHelpersMatchByTheFieldTheirNameSays) {
  // The second entry pairs the title Beta with alpha's bundle identifier, and the last has
  // Finder's title without its bundle identifier, so matching by title would give wrong answers.
  const std::vector<DockEntry> entries{
      {"finder", "Finder", std::nullopt, "com.apple.finder", DockEntryKind::app},
      {"app-1", "Beta", std::nullopt, "test.alpha", DockEntryKind::app},
      {"other-3", "Shared Folder", std::nullopt, std::nullopt, DockEntryKind::folder},
      {"app-9", "Finder", std::nullopt, std::nullopt, DockEntryKind::app},
  };
  EXPECT_TRUE(hasAlphaEntry(entries));
  EXPECT_FALSE(hasBetaEntry(entries));  // a title is not a bundle identifier
  EXPECT_TRUE(hasSharedFolderEntry(entries));
  EXPECT_FALSE(hasRecentEntry(entries));
  EXPECT_EQ(finderEntries(entries), (std::vector<DockEntry>{entries[0]}));
  // One kind per entry, repeats kept.
  EXPECT_EQ(entryKinds(entries), (std::vector<DockEntryKind>{DockEntryKind::app, DockEntryKind::app,
                                                             DockEntryKind::folder, DockEntryKind::app}));
}

}  // namespace
}  // namespace velmora::selftest
