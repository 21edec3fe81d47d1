/*
 * Puts Dock preference files on a simulated Mac and compares what the parser makes of them with
 * rows written out by hand. The bytes come from the host's disk, become the simulated user's Dock
 * preference file, come back through the preference store as a dictionary and are parsed into
 * entries and settings, which are flattened to plain text values for comparison. A second line of
 * tests writes one setting and requires the rest of the file to stay equal. One exported file runs
 * as both XML and binary, while a table drives the corpus, with a new simulated Mac for each of
 * its files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FixtureFolder.h"
#include "model/DockPreferenceEditing.h"
#include "model/DockPreferencesParser.h"
#include "model/ModelTestMac.h"

namespace velmora {
namespace {

using namespace testing_support;

// Reads from the real disk, not from the simulated Mac's root. A file that cannot be opened
// records a failure and gives an empty vector, and the caller carries on. EXPECT is needed here
// because ASSERT may only be used in functions that return void.
std::vector<uint8_t> readHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  // The braces still pick the iterator-range constructor, since a stream iterator cannot convert
  // to a uint8_t element.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An entry as a test states it: the URL as text, "" for none.
struct Row {
  std::string id;
  std::string kind;
  std::string title;
  std::string url;
  // Compares all four fields, so one differing id, kind, title or URL makes a whole list
  // comparison fail.
  friend bool operator==(const Row&, const Row&) = default;
  // GoogleTest finds this operator when it prints a failed comparison. Without it a mismatch would
  // show up as raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << "{" << row.id << ", " << row.kind << ", \"" << row.title << "\", " << row.url << "}";
  }
};

// Flattens entries in their given order. An absent URL becomes "", which the expected rows use for
// spacers and separators. The bundle identifier is dropped here, so a test that cares about it has
// to look at the entry itself.
std::vector<Row> rows(const std::vector<DockEntry>& entries) {
  std::vector<Row> result;
  for (const auto& entry : entries) {
    result.push_back({entry.id, std::string(rawValue(entry.kind)), entry.title,
                      entry.url ? entry.url->absoluteString() : ""});
  }
  return result;
}

// The tables fill this by position, so the field order is part of their meaning. The four flags
// sit side by side and swapping two would still compile: {64, 128, "bottom", true, false, false,
// true} means hidden automatically, no magnification, no recents, indicators shown.
struct Settings {
  double iconSize;
  double largeSize;
  std::string orientation;
  bool autoHide;
  bool magnification;
  bool showRecents;
  bool showIndicators;
};

// Uses EXPECT throughout, so a single run reports each setting that differs and not just the
// first.
void expectSettings(const DockPreferences& preferences, const Settings& expected) {
  // The doubles are compared exactly, with no tolerance, so a fractional size has to survive
  // writing, reading and parsing bit for bit.
  EXPECT_EQ(preferences.iconSize, expected.iconSize);
  EXPECT_EQ(preferences.largeSize, expected.largeSize);
  EXPECT_EQ(dockEdgeName(preferences.orientation), expected.orientation);
  EXPECT_EQ(preferences.autoHide, expected.autoHide);
  EXPECT_EQ(preferences.magnification, expected.magnification);
  EXPECT_EQ(preferences.showRecents, expected.showRecents);
  EXPECT_EQ(preferences.showIndicators, expected.showIndicators);
}

const Row kFinder{"finder", "app", "Finder", "file:///System/Library/CoreServices/Finder.app/"};
// The home folder is that of the simulated user "tester", not of whoever saved the preference
// file. Corpus files whose tiles point into other home folders are therefore still expected to end
// with this Trash.
const Row kTrash{"trash", "trash", "Trash", "file:///Users/tester/.Trash/"};

// Works on its own copy, so the table rows passed in stay as they are. An empty middle gives just
// Finder and Trash. Finder takes index 0, which shifts the first stated row to index 1 of the
// parsed entries.
std::vector<Row> framed(std::vector<Row> middle) {
  middle.insert(middle.begin(), kFinder);
  middle.push_back(kTrash);
  return middle;
}

// What the Dock reads: the domain as the preferences system copies it from the user's file.
DockPreferences readAndParse(ModelTestMac& mac) {
  // No key list is given, so the parser gets the domain's keys as a whole and not a selection.
  return mac.parse(mac.preferences.copyMultiple(std::nullopt, kDock));
}

// Every key but `key` is as it was, and `key` holds `value`.
void expectOnlyChanged(const PlistValue::Dictionary& before, const PlistValue& after, std::string_view key,
                       const PlistValue& value) {
  // A fatal failure leaves only this helper. The calling test goes on with its next statement.
  ASSERT_TRUE(after.isDictionary());
  PlistValue::Dictionary expected = before;
  // Covers both cases: a key the file already had gets the new value, and a key it lacked is
  // added. A plain insert would keep the old value and make the expectation wrong.
  expected.insert_or_assign(std::string(key), value);
  // Comparing whole dictionaries catches keys that were lost, added or altered, without naming any
  // of them.
  EXPECT_EQ(after, PlistValue(expected));
}

// The parameter chooses the encoding: true stores the file as binary, false as XML. The
// expectations do not depend on it, so both encodings must lead to the same result.
class ExportedDockFile : public ::testing::TestWithParam<bool> {
 protected:
  ModelTestMac mac;
  // Parsed again for each test. It is the source of the file put on the simulated disk and also
  // the baseline that a later write is compared with. The path starts from the source directory
  // set at build time, so the working directory does not matter.
  PlistValue original = *PlistValue::fromBytes(
      readHostFile(std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/model/data/exported-dock.plist"));

  // Only these two apps and the Downloads folder exist on the simulated disk. The PDF and Notes
  // App that the expected rows also name are not created, so a tile whose target is missing must
  // still give an entry.
  void SetUp() override {
    mac.makeApp("/Applications/Mail Client.app", "local.qa.mailclient");
    mac.makeApp("/Applications/Text Pad.app", "local.qa.textpad");
    mac.makeFolder("/Users/tester/Downloads");
    // Binary, as macOS writes it, or XML, as people export it.
    mac.writeDockPreferenceFile(GetParam() ? original.toBinary() : original.toXml());
  }
};

TEST_P(ExportedDockFile, ParsesToTheEntriesItsTilesDescribe) {
  DockPreferences preferences = readAndParse(mac);
  // Ids are the tile's section followed by its GUID. Several GUIDs are larger than a signed 32-bit
  // integer can hold (2147483647): 4294967295 is the largest unsigned 32-bit value, and it has to
  // come out in full and not as -1. The separator row stands between the apps and the other tiles.
  EXPECT_EQ(rows(preferences.entries),
            framed({
                {"app-3911477762", "app", "Mail Client", "file:///Applications/Mail%20Client.app/"},
                {"app-2741308681", "spacer", "", ""},
                // A plain path of an installed app becomes its directory URL.
                {"app-708819466", "app", "Text Pad", "file:///Applications/Text%20Pad.app/"},
                {"app-12", "spacer", "", ""},
                {"section-others", "separator", "", ""},
                {"other-708819479", "folder", "Downloads", "file:///Users/tester/Downloads/"},
                {"other-4294967295", "file", "Quarterly Résumé.pdf",
                 "file:///Users/tester/Documents/Quarterly%20R%C3%A9sum%C3%A9.pdf"},
                {"other-2200000000", "url", "Team Wiki", "https://example.com/wiki/Start"},
            }));
  // Index 1 is Mail Client, because Finder comes first.
  EXPECT_EQ(preferences.entries[1].bundleID, "local.qa.mailclient");
  // Counting from Finder at 0, the PDF is at index 7, after the separator at 5 and Downloads at 6.
  // The path comes out decoded: %20 is a space and the two UTF-8 bytes %C3%A9 are one é.
  EXPECT_EQ(preferences.entries[7].url->path(), "/Users/tester/Documents/Quarterly Résumé.pdf");
  // Recent apps are kept in a list of their own, without Finder, Trash or a separator.
  EXPECT_EQ(
      rows(preferences.recentEntries),
      (std::vector<Row>{{"recent-2941000001", "app", "Notes App", "file:///Applications/Notes%20App.app/"}}));
  // 43.770000457763672 is what 43.77 becomes when it has been held as a 32-bit float. Rounding
  // anywhere on the way would break the exact comparison.
  expectSettings(preferences, {43.770000457763672, 72, "left", false, true, true, true});
}

TEST_P(ExportedDockFile, ASettingWriteLeavesEveryOtherKeyAsItWas) {
  // Fatal, because the file checks below mean nothing if the write was refused.
  ASSERT_TRUE(DockPreferenceEditing::writeDockPreference("tilesize", 48, mac.preferences, mac.notifications));
  auto written = mac.readDockPreferenceFile();
  ASSERT_TRUE(written.has_value());
  expectOnlyChanged(*original.dictionary(), *written, "tilesize", PlistValue(48));
  // Reads through the preference store again, so the new size must reach the next parse as well as
  // the file on disk.
  EXPECT_EQ(readAndParse(mac).iconSize, 48);
}

// Bool() yields false and then true. The names replace the default index at the end of each test
// name and must be unique and free of characters such as spaces or dashes.
INSTANTIATE_TEST_SUITE_P(XmlAndBinary, ExportedDockFile, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Binary" : "Xml"; });

// One corpus file with what it must parse to. The parsing test does not consult the readable flag,
// since an unreadable file has expected rows too. The write test uses it to decide whether the
// write must succeed or be refused.
struct CorpusFile {
  std::string name;
  bool readable;  // a property list whose root is a dictionary
  Settings settings;
  // The "section-others" separator has to be listed here, even when no tile follows it.
  std::vector<Row> entries;  // between Finder and the Trash
  std::vector<Row> recents;
};

// What an empty domain parses to, which is why the unreadable files expect it. A readable file may
// use it too when its settings come to the same values.
const Settings kDefaults{64, 128, "bottom", false, false, true, true};

// Real Dock preference files; the rows were read off each file's tiles by hand. Files that are no
// property list (text printed by `defaults read`) or whose root is an array read as an empty domain.
const std::vector<CorpusFile>& corpus() {
  // Keep the rows in the order in which the fixture folder is listed, as one test compares the two
  // name lists by position. Repeated GUIDs are kept as they stand: in 007.plist three different
  // apps share app-7, and the parser must neither merge nor renumber them. None of the listed apps
  // is created on the simulated Mac, so their titles and URLs must come out without the bundles
  // being present.
  static const std::vector<CorpusFile> files{
      {"001.plist",
       true,
       {64, 128, "bottom", false, false, false, true},
       {
           {"section-others", "separator", "", ""},
       },
       {}},
      {"002.plist",
       true,
       {53, 128, "bottom", true, false, false, true},
       {
           {"app-708819488", "app", "Arc", "file:///Applications/Arc.app/"},
           {"app-2741308680", "app", "Warp", "file:///Applications/Warp.app/"},
           {"app-708819466", "app", "Calendar", "file:///System/Applications/Calendar.app/"},
           {"app-2351209883", "app", "Visual Studio Code",
            "file:///Applications/Visual%20Studio%20Code.app/"},
           {"app-2741308681", "app", "Slack", "file:///Applications/Slack.app/"},
           {"app-2741308682", "app", "Google Chrome", "file:///Applications/Google%20Chrome.app/"},
           {"section-others", "separator", "", ""},
           {"other-708819485", "folder", "screenshots", "file:///Users/alex/screenshots/"},
           {"other-708819479", "folder", "Downloads", "file:///Users/alex/Downloads/"},
       },
       {}},
      {"003.plist",
       false,
       kDefaults,
       {
           {"section-others", "separator", "", ""},
       },
       {}},
      {"004.plist",
       true,
       kDefaults,
       {
           {"section-others", "separator", "", ""},
       },
       {}},
      {"005.plist",
       false,
       kDefaults,
       {
           {"section-others", "separator", "", ""},
       },
       {}},
      {"007.plist",
       true,
       kDefaults,
       {
           {"app-1", "app", "App Store", "file:///Applications/App%20Store.app/"},
           {"app-2", "app", "Messages", "file:///Applications/Messages.app/"},
           {"app-3", "app", "Mail", "file:///Applications/Mail.app/"},
           {"app-4", "app", "Calendar", "file:///Applications/Calendar.app/"},
           {"app-5", "app", "Flowdock", "file:///Applications/Flowdock.app/"},
           {"app-6", "app", "GitHub", "file:///Applications/GitHub.app/"},
           {"app-7", "app", "Sublime Text", "file:///Applications/Sublime%20Text.app/"},
           {"app-7", "app", "VLC", "file:///Applications/VLC.app/"},
           {"app-7", "app", "iTunes", "file:///Applications/iTunes.app/"},
           {"app-8", "app", "Spotify", "file:///Applications/Spotify.app/"},
           {"app-9", "app", "Google Chrome", "file:///Applications/Google%20Chrome.app/"},
           {"app-9", "app", "Google Chrome Canary", "file:///Applications/Google%20Chrome%20Canary.app/"},
           {"app-10", "app", "System Preferences", "file:///Applications/System%20Preferences.app/"},
           {"app-11", "app", "Terminal", "file:///Applications/Utilities/Terminal.app/"},
           {"app-11", "app", "iTerm", "file:///Applications/iTerm.app/"},
           {"app-11", "app", "Wunderlist", "file:///Applications/Wunderlist.app/"},
           {"section-others", "separator", "", ""},
           {"other-510706833", "folder", "Screenshots", "file:///Users/adammw/Pictures/Screenshots/"},
           {"other-2257260888", "folder", "Downloads", "file:///Users/adammw/Downloads/"},
       },
       {}},
      {"009.plist",
       true,
       {28, 54, "right", false, false, true, true},
       {
           {"app-0", "spacer", "", ""},
           {"app-1368837917", "app", "Mail", "file:///Applications/Mail.app/"},
           {"section-others", "separator", "", ""},
           {"other-3747243550", "folder", "Downloads", "file:///Users/lestad/Downloads/"},
       },
       {}},
      {"012.plist",
       true,
       {46, 128, "bottom", true, false, false, true},
       {
           {"section-others", "separator", "", ""},
       },
       {}},
      {"014.plist",
       true,
       {64, 128, "bottom", true, false, true, true},
       {
           {"app-2433583259", "app", "Google Chrome", "file:///Applications/Google%20Chrome.app/"},
           {"app-3229573876", "app", "Safari", "file:///Applications/Safari.app/"},
           {"app-3229573879", "app", "Calendar", "file:///Applications/Calendar.app/"},
           {"app-3229573888", "app", "iTunes", "file:///Applications/iTunes.app/"},
           {"app-3229573889", "app", "iBooks", "file:///Applications/iBooks.app/"},
           {"app-2433583260", "app", "Spotify", "file:///Applications/Spotify.app/"},
           {"app-2433583261", "app", "iTerm", "file:///Applications/iTerm.app/"},
           {"app-2433583262", "app", "Slack", "file:///Applications/Slack.app/"},
           {"app-2433583263", "app", "Steam", "file:///opt/homebrew-cask/Caskroom/steam/latest/Steam.app/"},
           {"app-2433583264", "app", "TweetDeck", "file:///Applications/TweetDeck.app/"},
           {"section-others", "separator", "", ""},
           {"other-3229573892", "folder", "Downloads", "file:///Users/christopher/Downloads/"},
       },
       {}},
      {"017.plist",
       true,
       kDefaults,
       {
           {"section-others", "separator", "", ""},
       },
       {}},
      {"019.plist",
       true,
       {64, 128, "bottom", true, false, true, true},
       {
           {"section-others", "separator", "", ""},
       },
       {}},
      {"020.plist",
       false,
       kDefaults,
       {
           {"section-others", "separator", "", ""},
       },
       {}},
      {"023.plist",
       true,
       {36, 128, "bottom", false, false, true, true},
       {
           {"app-3911477762", "app", "Microsoft Outlook", "file:///Applications/Microsoft%20Outlook.app/"},
           {"app-3598710639", "app", "Google Chrome", "file:///Applications/Google%20Chrome.app/"},
           {"app-1632563697", "app", "LI IntelliJ IDEA 2022.2 Apple Silicon",
            "file:///Applications/LI%20IntelliJ%20IDEA%202022.2%20Apple%20Silicon.app/"},
           {"app-3814605216", "app", "Terminal", "file:///System/Applications/Utilities/Terminal.app/"},
           {"app-1777265900", "app", "IntelliJ IDEA CE", "file:///Applications/IntelliJ%20IDEA%20CE.app/"},
           {"app-2172813179", "app", "IntelliJ IDEA", "file:///Applications/IntelliJ%20IDEA.app/"},
           {"app-3175554416", "app", "Slack", "file:///Applications/Slack.app/"},
           {"app-2937560997", "app", "Activity Monitor",
            "file:///System/Applications/Utilities/Activity%20Monitor.app/"},
           {"app-405476865", "app", "Microsoft Teams", "file:///Applications/Microsoft%20Teams.app/"},
           {"app-256532473", "app", "Microsoft OneNote", "file:///Applications/Microsoft%20OneNote.app/"},
           {"section-others", "separator", "", ""},
       },
       {
           {"recent-727506748", "app", "System Settings",
            "file:///System/Applications/System%20Settings.app/"},
       }},
      {"025.plist",
       true,
       kDefaults,
       {
           {"app-181083795", "app", "OpenVPN Connect",
            "file:///Applications/OpenVPN%20Connect/OpenVPN%20Connect.app/"},
           {"app-181083796", "app", "Slack", "file:///Applications/Slack.app/"},
           {"app-1164722461", "app", "Google Chrome", "file:///Applications/Google%20Chrome.app/"},
           {"app-1164722462", "app", "zoom.us", "file:///Applications/zoom.us.app/"},
           {"app-1164722463", "app", "System Preferences",
            "file:///System/Applications/System%20Preferences.app/"},
           {"app-181083797", "app", "Self Service", "file:///Applications/Self%20Service.app/"},
           {"section-others", "separator", "", ""},
           {"other-747564940", "folder", "Downloads", "file:///Users/mikewilliams/Downloads/"},
       },
       {
           {"recent-1164722466", "app", "Terminal", "file:///System/Applications/Utilities/Terminal.app/"},
       }},
  };
  return files;
}

std::filesystem::path corpusFile(const std::string& name) {
  return fixtures::kDockPreferenceCorpus / name;
}

// Guards the table in both directions: a file without a row fails, and so does a row without a
// file. The other corpus tests walk the table only, so they would pass over an unlisted file in
// silence.
TEST(DockPreferenceCorpus, TheTableCoversEveryFile) {
  ASSERT_TRUE(fixtures::hasFixtureFiles(fixtures::kDockPreferenceCorpus));
  std::vector<std::string> onDisk;
  for (const auto& path : fixtures::fixtureFiles(fixtures::kDockPreferenceCorpus))
    onDisk.push_back(path.filename().string());
  std::vector<std::string> listed;
  for (const auto& file : corpus()) listed.push_back(file.name);
  // The vectors are compared by position, so the same names in another order fail as well.
  EXPECT_EQ(listed, onDisk);
}

TEST(DockPreferenceCorpus, EveryFileParsesToTheEntriesItsTilesDescribe) {
  // With the corpus absent this gives one clear failure instead of one for each listed file.
  ASSERT_TRUE(fixtures::hasFixtureFiles(fixtures::kDockPreferenceCorpus));
  for (const auto& file : corpus()) {
    SCOPED_TRACE(file.name);
    // A new Mac for each file, so that no preferences or cached state carry over from the file
    // before.
    ModelTestMac mac;
    mac.writeDockPreferenceFile(readHostFile(corpusFile(file.name)));
    DockPreferences preferences = readAndParse(mac);
    EXPECT_EQ(rows(preferences.entries), framed(file.entries));
    EXPECT_EQ(rows(preferences.recentEntries), file.recents);
    expectSettings(preferences, file.settings);
    // Holds for the unreadable files too: a domain that reads as empty still gets a signature.
    EXPECT_FALSE(preferences.signature.empty());
  }
}

TEST(DockPreferenceCorpus, ASettingWriteKeepsEveryUnreadKeyAndNeverReplacesAnUnreadableFile) {
  ASSERT_TRUE(fixtures::hasFixtureFiles(fixtures::kDockPreferenceCorpus));
  for (const auto& file : corpus()) {
    SCOPED_TRACE(file.name);
    ModelTestMac mac;
    // Kept for the end of the loop, where they are either the baseline to parse or the exact
    // content that must still be there.
    const std::vector<uint8_t> bytes = readHostFile(corpusFile(file.name));
    mac.writeDockPreferenceFile(bytes);
    // No row expects an icon size of 50, so a write that reported success but left the file alone
    // would be noticed.
    const bool written =
        DockPreferenceEditing::writeDockPreference("tilesize", 50, mac.preferences, mac.notifications);
    EXPECT_EQ(written, file.readable);
    // A successful write posts exactly one notification, and a refused one posts none, so
    // listeners are not told of a change that did not happen.
    EXPECT_EQ(mac.notifications.posted().size(), file.readable ? 1u : 0u);
    if (file.readable) {
      const auto original = PlistValue::fromBytes(bytes);
      const auto after = mac.readDockPreferenceFile();
      // Guards the dereferences below. Being fatal inside the loop, a failure here ends the test
      // and leaves the remaining files unchecked.
      ASSERT_TRUE(original && original->dictionary() && after) << "a readable file that reads as no domain";
      // A file that had no "tilesize" is expected to gain the key, with the rest unchanged.
      expectOnlyChanged(*original->dictionary(), *after, "tilesize", PlistValue(50));
    } else {
      // Compared byte for byte, not as a property list, because these files have no dictionary to
      // compare. A file that had been deleted would fail here too, as reading it gives no value.
      EXPECT_EQ(mac.root.readFile(mac.dockPreferenceFile()), bytes);
    }
  }
}

}  // namespace
}  // namespace velmora
