/*
 * Checks the writing of single Dock settings: which keys are accepted, that an accepted value is
 * stored and announced, and that a refused or failed write leaves nothing behind. The fixture puts
 * a binary property list on a simulated Mac, and its write helper passes a key and value to
 * writeDockPreference with that Mac's preferences and notifications. Results are read back from
 * the file, while pending changes, the call log and the posted notifications are inspected
 * separately.
 */
#include <gtest/gtest.h>

#include "model/DockPreferenceEditing.h"
#include "model/ModelTestMac.h"

namespace velmora {
namespace {

using namespace testing_support;

constexpr std::string_view kPrefChanged = "com.apple.dock.prefchanged";

class WriteDockPreference : public ::testing::Test {
 protected:
  ModelTestMac mac;

  // The log is cleared last, so an empty log in a test means the write under test did nothing,
  // whatever the seeding recorded.
  void SetUp() override {
    PlistValue domain(PlistValue::Dictionary{{"tilesize", 64}, {"autohide", false}, {"mod-count", 7}});
    mac.writeDockPreferenceFile(domain.toBinary());
    mac.preferences.clearLog();
  }

  bool write(std::string_view key, PlistValue value) {
    return DockPreferenceEditing::writeDockPreference(key, value, mac.preferences, mac.notifications);
  }
  // Returns the string "absent" both for a missing key and for a file that can't be read, so a
  // test can't tell those two apart.
  PlistValue storedValue(std::string_view key) {
    auto file = mac.readDockPreferenceFile();
    const PlistValue* value = file ? file->find(key) : nullptr;
    return value ? *value : PlistValue("absent");
  }
};

TEST_F(WriteDockPreference, StoresSynchronizesAndAnnouncesOnce) {
  EXPECT_TRUE(write("tilesize", 48));
  EXPECT_EQ(storedValue("tilesize"), PlistValue(48));
  EXPECT_EQ(storedValue("mod-count"), PlistValue(7));
  // Comparing the whole list, not just a count, makes a second or differently addressed
  // announcement fail too.
  EXPECT_EQ(mac.notifications.posted(),
            (std::vector<sim::SimNotifications::Posted>{{std::string(kPrefChanged), std::nullopt, true}}));
}

TEST_F(WriteDockPreference, WritesTheFourAppearanceSettingsUnchanged) {
  EXPECT_TRUE(write("magnification", true));
  EXPECT_TRUE(write("largesize", 96.5));
  EXPECT_TRUE(write("orientation", "left"));
  // No type or range check: the caller's value is what the Dock gets.
  EXPECT_TRUE(write("tilesize", "huge"));
  EXPECT_EQ(storedValue("magnification"), PlistValue(true));
  EXPECT_EQ(storedValue("largesize"), PlistValue(96.5));
  EXPECT_EQ(storedValue("orientation"), PlistValue("left"));
  EXPECT_EQ(storedValue("tilesize"), PlistValue("huge"));
  // One announcement per write: four writes in a row are not merged.
  EXPECT_EQ(mac.notifications.count(kPrefChanged), 4);
}

// "Tilesize" is in the list because keys must match in case as well.
TEST_F(WriteDockPreference, RefusesEveryOtherKeyWithoutTouchingAnything) {
  for (std::string_view key :
       {"autohide", "persistent-apps", "persistent-others", "Tilesize", "", "static-only"}) {
    EXPECT_FALSE(write(key, 1)) << key;
  }
  EXPECT_TRUE(mac.preferences.log().empty());
  EXPECT_FALSE(mac.preferences.hasPendingChanges(kDock));
  EXPECT_TRUE(mac.notifications.posted().empty());
  EXPECT_EQ(storedValue("autohide"), PlistValue(false));
}

TEST_F(WriteDockPreference, RefusesAForcedKey) {
  // 32 differs from both the stored 64 and the requested 48, so finding 64 in the file afterwards
  // shows that neither value reached it.
  mac.preferences.setForcedValue(kDock, "tilesize", PlistValue(32));
  EXPECT_FALSE(write("tilesize", 48));
  EXPECT_TRUE(mac.preferences.log().empty());
  EXPECT_TRUE(mac.notifications.posted().empty());
  EXPECT_EQ(storedValue("tilesize"), PlistValue(64));
  // The other settings stay writable.
  EXPECT_TRUE(write("largesize", 96));
}

TEST_F(WriteDockPreference, AFailedSynchronizeIsReportedAndNeverWrittenLater) {
  mac.preferences.failNextSynchronizes(kDock);
  EXPECT_FALSE(write("tilesize", 48));
  EXPECT_TRUE(mac.notifications.posted().empty());
  // Reads through the preferences rather than the file: 64 here means the pending 48 was taken
  // back, not merely left unsaved.
  EXPECT_EQ(mac.preferences.copyValue("tilesize", kDock), PlistValue(64));

  // The next synchronize, here another write's, must not carry the failed value along.
  EXPECT_TRUE(write("orientation", "right"));
  EXPECT_EQ(storedValue("tilesize"), PlistValue(64));
  EXPECT_EQ(storedValue("orientation"), PlistValue("right"));

  // A key that was not set before is absent again.
  mac.preferences.failNextSynchronizes(kDock);
  EXPECT_FALSE(write("largesize", 90));
  EXPECT_EQ(mac.preferences.copyValue("largesize", kDock), std::nullopt);
  // Would flush a leftover 90 to the file if the failed write had left it pending.
  EXPECT_TRUE(mac.preferences.synchronize(kDock));
  EXPECT_EQ(storedValue("largesize"), PlistValue("absent"));
  // The one announcement belongs to the orientation write; neither failed write added its own.
  EXPECT_EQ(mac.notifications.count(kPrefChanged), 1);
}

}  // namespace
}  // namespace velmora
