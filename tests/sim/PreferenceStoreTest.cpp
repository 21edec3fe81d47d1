/*
 * Checks the simulated preference store against files in a temporary DiskRoot. setValue holds a
 * change in memory, where reads see it at once; synchronize rereads the domain's file, merges the
 * pending changes into it and writes the result. Most tests therefore write a file, set,
 * synchronize, and then read the file back past the store. Damaged or odd files must stay as they
 * are, forced values must cover the user's own, and a failed synchronize must keep the change
 * pending.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <set>

#include "FixtureFolder.h"
#include "sim/PreferenceStore.h"
#include "sim/SimUserDefaults.h"

namespace velmora::sim {
namespace {

constexpr const char* kDock = "com.apple.dock";
constexpr const char* kHome = "/Users/user";

// Builds one Dock entry. The guid and the label are what differ between tiles, so a reordered or
// replaced array never compares equal to the one before it.
PlistValue tile(int64_t guid, const char* label) {
  return PlistValue(
      PlistValue::Dictionary{{"GUID", guid},
                             {"tile-type", "file-tile"},
                             {"tile-data", PlistValue(PlistValue::Dictionary{{"file-label", label}})}});
}

// A Dock domain with everything a real one carries that a careless round trip loses. XML stores
// dates to the second, as macOS writes them; only binary files carry fractions of a second.
PlistValue::Dictionary richDockDomain(bool binary = false) {
  // Holds each byte value from 0 to 255 once, so zero bytes and bytes that are no valid text must
  // survive too.
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<uint8_t>(i));
  PlistValue::Dictionary domain{
      {"persistent-apps", PlistValue(PlistValue::Array{tile(1, "Alpha"), tile(2, "Beta")})},
      {"persistent-others", PlistValue(PlistValue::Array{tile(3, "Downloads")})},
      {"tilesize", 36.36363983154297},
      {"largesize", 128.0},
      {"mod-count", int64_t{410}},
      {"negative", int64_t{-42}},
      {"guid-above-2^31", int64_t{3188421451}},
      {"int64-max", std::numeric_limits<int64_t>::max()},
      {"above-int64", uint64_t{9223372036854775808ULL}},
      {"uint64-max", std::numeric_limits<uint64_t>::max()},
      {"lastShowIndicatorTime", PlistValue::date(724936814)},
      {"book", PlistValue::data(bytes)},
      {"autohide", true},
      {"launchanim", false},
      {"loc", "en_GB:(null)"},
      {"Café ☕ 日本語", "🚀 naïve Ünïcödé"},
      {"empty-string", ""},
      {"empty-array", PlistValue(PlistValue::Array{})},
      {"nested",
       PlistValue(PlistValue::Dictionary{
           {"level",
            PlistValue(PlistValue::Dictionary{
                {"deeper", PlistValue(PlistValue::Dictionary{{"real", 0.1}, {"unknown-flag", true}})}})}})},
  };
  if (binary) domain.emplace("last-analytics-stamp", PlistValue::date(725398224.507094));
  return domain;
}

// Tells the format by the first six bytes. The size test comes first because begin() + 6 would run
// past the end of a shorter file.
bool isBinary(const std::vector<uint8_t>& bytes) {
  return bytes.size() > 6 && std::string(bytes.begin(), bytes.begin() + 6) == "bplist";
}

// googletest makes a new fixture object for each test, so no file or pending set passes from one
// to the next. root must stay declared before store: members are initialised in that order, and
// store is constructed from root.
class PreferenceStoreTest : public ::testing::Test {
 protected:
  std::string dockFile() const { return store.preferenceFilePath(kDock); }
  void writeDockFile(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(root.writeFileAtomically(dockFile(), bytes));
  }
  // A missing file and an empty one both give an empty vector here. Tests that must tell them
  // apart call readFile on the root and compare the optional.
  std::vector<uint8_t> dockFileBytes() const {
    return root.readFile(dockFile()).value_or(std::vector<uint8_t>{});
  }
  // Falls back to an empty dictionary when the bytes do not parse or hold something else. A
  // following at() then throws and fails the test, instead of an empty optional being
  // dereferenced.
  PlistValue::Dictionary dockFileDictionary() const {
    auto value = PlistValue::fromBytes(dockFileBytes());
    return value && value->isDictionary() ? *value->dictionary() : PlistValue::Dictionary{};
  }

  DiskRoot root = DiskRoot::temporary();
  PreferenceStore store{root, kHome, "user"};
};

// The parameter is true for a binary file and false for XML.
class PreferenceRoundTrip : public PreferenceStoreTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PreferenceRoundTrip, SettingOneArrayKeepsEveryOtherKeyAndTheFileFormat) {
  const bool binary = GetParam();
  const PlistValue original(richDockDomain(binary));
  writeDockFile(binary ? original.toBinary() : original.toXml());
  ASSERT_EQ(isBinary(dockFileBytes()), binary);

  // Compared before anything is set, so a value lost in reading shows up here and not as a fault
  // of the later write.
  EXPECT_EQ(PlistValue(store.copyMultiple(std::nullopt, kDock)), original);

  PlistValue reordered(PlistValue::Array{tile(2, "Beta"), tile(1, "Alpha")});
  store.setValue("persistent-apps", reordered, kDock);
  ASSERT_TRUE(store.synchronize(kDock));

  EXPECT_EQ(isBinary(dockFileBytes()), binary);
  // The expectation is built anew from the fixture and not from what the store returned. Otherwise
  // a value lost in reading would be missing on both sides and the comparison would still hold.
  PlistValue::Dictionary expected = richDockDomain(binary);
  expected.insert_or_assign("persistent-apps", reordered);
  PlistValue::Dictionary written = dockFileDictionary();
  EXPECT_EQ(PlistValue(written), PlistValue(expected));
  // Equality alone could hide a number that changed kind; the kinds that matter, one by one.
  EXPECT_EQ(written.at("tilesize").type(), PlistValue::Type::real);
  // The comparison is exact on purpose: the XML text has to carry enough digits to parse back to
  // the very same double.
  EXPECT_EQ(written.at("tilesize").number(), 36.36363983154297);
  // This value is above the int64 maximum, so it has to be read through the unsigned accessor.
  EXPECT_EQ(written.at("uint64-max").unsignedInteger(), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(written.at("negative").integer(), -42);
  EXPECT_EQ(written.at("lastShowIndicatorTime").date(), 724936814);
  if (binary) {
    EXPECT_EQ(written.at("last-analytics-stamp").date(), 725398224.507094);
  }
  EXPECT_EQ(written.at("mod-count").type(), PlistValue::Type::integer);

  // Another process reading the file afresh sees the same.
  PreferenceStore fresh(root, kHome, "user");
  // A new store holds nothing in memory from the set above, so what it returns can come from the
  // file alone.
  EXPECT_EQ(PlistValue(fresh.copyMultiple(std::nullopt, kDock)), PlistValue(expected));
}

// Bool() supplies false and true; the lambda turns them into readable test name suffixes, which
// must differ from each other.
INSTANTIATE_TEST_SUITE_P(BinaryAndXml, PreferenceRoundTrip, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Binary" : "Xml"; });

TEST_F(PreferenceStoreTest, RealExportedDockFilesSurviveAnArrayWrite) {
  // Without this check an empty corpus folder would skip the loop body.
  ASSERT_TRUE(fixtures::hasFixtureFiles(fixtures::kDockPreferenceCorpus));
  int roundTrips = 0;
  for (const auto& path : fixtures::fixtureFiles(fixtures::kDockPreferenceCorpus)) {
    SCOPED_TRACE(path.filename().string());
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Parsed apart from the store, to decide below which outcome this file must have.
    auto parsed = PlistValue::fromBytes(bytes);

    // Each file gets its own root and store, so a set left pending by a refused file cannot reach
    // the next one.
    DiskRoot fileRoot = DiskRoot::temporary();
    PreferenceStore fileStore(fileRoot, kHome, "user");
    ASSERT_TRUE(fileRoot.writeFileAtomically(fileStore.preferenceFilePath(kDock), bytes));
    PlistValue newArray(PlistValue::Array{tile(7, "Seven")});
    fileStore.setValue("persistent-apps", newArray, kDock);
    // The set and the synchronize run for readable and unreadable files alike; only the expected
    // outcome differs.
    bool synchronized = fileStore.synchronize(kDock);
    auto after = fileRoot.readFile(fileStore.preferenceFilePath(kDock));

    if (!parsed || !parsed->isDictionary()) {
      // Not a property list we can read (printed text, an array at the top): never replaced.
      EXPECT_FALSE(synchronized);
      EXPECT_EQ(after, bytes);
      continue;
    }
    ASSERT_TRUE(synchronized);
    // What must come out is the parsed original with one key replaced. Any other difference is a
    // loss.
    PlistValue::Dictionary expected = *parsed->dictionary();
    expected.insert_or_assign("persistent-apps", newArray);
    EXPECT_EQ(PlistValue::fromBytes(*after), PlistValue(expected));
    ++roundTrips;
  }
  // Refused files leave the loop through continue, so this count proves that enough of the corpus
  // took the path that really writes.
  EXPECT_GT(roundTrips, 5);
}

TEST_F(PreferenceStoreTest, UnreadableFilesReadAsAnEmptyDomainAndAreNeverReplaced) {
  const std::vector<uint8_t> binary = PlistValue(richDockDomain()).toBinary();
  const std::vector<uint8_t> xml = PlistValue(richDockDomain()).toXml();
  const std::string text = "{\n    \"persistent-apps\" = ( );\n}\n";  // what `defaults read` prints
  struct Case {
    const char* name;
    std::optional<std::vector<uint8_t>> file;  // nullopt: no file at all
    bool writable;                             // a set may replace it: nothing is lost
  };
  // Half a file still begins like a property list but cannot be parsed to its end. The array at
  // the top parses well, yet has no place for a key, so writing a setting would mean throwing the
  // array away. A missing or empty file has nothing to lose and may be written.
  const Case cases[] = {
      {"missing", std::nullopt, true},
      {"empty", std::vector<uint8_t>{}, true},
      {"truncated binary", std::vector<uint8_t>(binary.begin(), binary.begin() + binary.size() / 2), false},
      {"truncated xml", std::vector<uint8_t>(xml.begin(), xml.begin() + xml.size() / 2), false},
      {"not a property list", std::vector<uint8_t>(text.begin(), text.end()), false},
      {"an array at the top", PlistValue(PlistValue::Array{1, 2}).toXml(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A root of its own per case keeps the file and the pending set of one case out of the next.
    DiskRoot caseRoot = DiskRoot::temporary();
    PreferenceStore caseStore(caseRoot, kHome, "user");
    const std::string path = caseStore.preferenceFilePath(kDock);
    if (c.file) {
      ASSERT_TRUE(caseRoot.writeFileAtomically(path, *c.file));
    }

    EXPECT_TRUE(caseStore.copyMultiple(std::nullopt, kDock).empty());
    EXPECT_FALSE(caseStore.copyValue("persistent-apps", kDock));
    EXPECT_TRUE(caseStore.synchronize(kDock));  // nothing to write: a re-read
    // Both sides are optionals, so the missing case also proves that a synchronize with nothing
    // pending creates no file.
    EXPECT_EQ(caseRoot.readFile(path), c.file);

    caseStore.setValue("tilesize", 48, kDock);
    // Traced for two cases: "empty" gives true and the file becomes a dictionary with tilesize 48
    // alone; "truncated xml" gives false and the file keeps its bytes.
    EXPECT_EQ(caseStore.synchronize(kDock), c.writable);
    if (c.writable) {
      auto written = PlistValue::fromBytes(*caseRoot.readFile(path));
      ASSERT_TRUE(written);
      EXPECT_EQ(*written, PlistValue(PlistValue::Dictionary{{"tilesize", 48}}));
    } else {
      EXPECT_EQ(caseRoot.readFile(path), c.file);
      EXPECT_EQ(caseStore.copyValue("tilesize", kDock), PlistValue(48));  // still pending in memory
    }
  }
}

// What is at a domain file that is no regular file of bounded size is never opened for a read nor
// replaced by a write; a FIFO or a device among the managed files is not read either.
TEST_F(PreferenceStoreTest, AnItemThatIsNoFileIsNeitherReadNorReplaced) {
  struct Case {
    const char* kind;
    std::string path;
    const char* domain;
    bool synchronizes;  // a set still reaches the (other) domain file
  };
  const std::string preferences = std::string(kHome) + "/Library/Preferences/";
  const std::string managed = "/Library/Managed Preferences/user/";
  // The managed case alone expects success: a set goes to the user's own Dock file, and the FIFO
  // lies at another path that is not written.
  const Case cases[] = {
      {"FIFO at the own preference file", preferences + "local.tovan.Velmora.plist", "local.tovan.Velmora",
       false},
      {"device at the Dock preference file", preferences + "com.apple.dock.plist", kDock, false},
      {"FIFO at the managed Dock preferences", managed + "com.apple.dock.plist", kDock, true},
      {"oversized Dock preference file", preferences + "com.apple.dock.plist", kDock, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    DiskRoot caseRoot = DiskRoot::temporary();
    // mkfifo, mknod and ofstream do not create parent folders, so the part of the path before the
    // last slash is made first.
    ASSERT_TRUE(caseRoot.createDirectories(c.path.substr(0, c.path.rfind('/'))));
    // The leading slash has to go. Appending an absolute path with the / operator replaces the
    // left side, and the item would then be made in the host's real folders instead of under the
    // temporary root.
    const std::string host = (caseRoot.hostRoot() / c.path.substr(1)).string();
    // Remembers the file type that lstat must still report at the end. A regular file is the
    // starting value, which the oversized case keeps.
    mode_t kind = S_IFREG;
    if (std::string_view(c.kind).starts_with("FIFO")) {
      kind = S_IFIFO;
      ASSERT_EQ(mkfifo(host.c_str(), 0600), 0);
    } else if (std::string_view(c.kind).starts_with("device")) {
      kind = S_IFCHR;
      // Making a device node usually needs privileges that a test run lacks, so a refusal skips
      // this case with a note and does not fail the test.
      if (mknod(host.c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
        std::cout << "[ NOTE ] no device node can be made here; skipped\n";
        continue;
      }
    } else {
      std::ofstream(host) << "x";
      // One byte above the read limit. Growing the file this way needs no data to be written.
      std::filesystem::resize_file(host, DiskRoot::kMaxReadBytes + 1);
    }
    PreferenceStore caseStore(caseRoot, kHome, "user");
    // A plain blocking open of a FIFO waits until a writer comes, so a store that opened it that
    // way would hang here.
    EXPECT_TRUE(caseStore.copyMultiple(std::nullopt, c.domain).empty());
    caseStore.setValue("tilesize", 48, c.domain);
    // For the three cases at the domain's own file the set cannot be saved and the result is
    // false; for the managed FIFO it is true.
    EXPECT_EQ(caseStore.synchronize(c.domain), c.synchronizes);
    struct stat status {};
    // lstat looks at the item itself and follows no link. A write that put a regular file in place
    // of the FIFO or the device would change the type bits compared below.
    ASSERT_EQ(lstat(host.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & S_IFMT, kind);
  }
}

TEST_F(PreferenceStoreTest, OpeningARootRemovesTheTemporaryFilesOfInterruptedWrites) {
  const std::filesystem::path folder = root.hostRoot() / "Users/user/Library/Preferences";
  // A folder whose name fits the pattern of a temporary file, to show that the name alone is not
  // enough for removal.
  std::filesystem::create_directories(folder / ".velmora-write-7");
  // The first two end in a number, the second in the largest 64-bit unsigned value, and must go.
  // "notes" is no number, so that file stays, as does the preference file.
  for (const char* name : {".velmora-write-123", ".velmora-write-18446744073709551615",
                           ".velmora-write-notes", "com.apple.dock.plist"}) {
    std::ofstream(folder / name) << "x";
  }
  // The fixture's store was constructed before these files existed, so a second one is opened on
  // the same root to set off the removal.
  PreferenceStore reopened(root, kHome, "user");
  // directory_iterator gives no fixed order; a set makes the comparison independent of it.
  std::set<std::string> left;
  for (const auto& item : std::filesystem::directory_iterator(folder)) left.insert(item.path().filename());
  // Only files named as a write names them; a folder or another name is someone else's.
  EXPECT_EQ(left,
            (std::set<std::string>{".velmora-write-7", ".velmora-write-notes", "com.apple.dock.plist"}));
}

TEST_F(PreferenceStoreTest, FailedSynchronizeIsFalseWritesNothingAndKeepsTheSetPending) {
  writeDockFile(PlistValue(PlistValue::Dictionary{{"tilesize", 64}}).toBinary());
  const auto before = dockFileBytes();
  // Called without a count it makes one synchronize fail: the first below returns false, the
  // second true.
  store.failNextSynchronizes(kDock);
  store.setValue("tilesize", 48, kDock);
  EXPECT_FALSE(store.synchronize(kDock));
  EXPECT_EQ(dockFileBytes(), before);
  EXPECT_EQ(store.copyValue("tilesize", kDock), PlistValue(48));
  EXPECT_TRUE(store.hasPendingChanges(kDock));

  // No setValue comes before this call, so the 48 that reaches the file is the one kept from the
  // failed attempt.
  EXPECT_TRUE(store.synchronize(kDock));
  EXPECT_EQ(dockFileDictionary().at("tilesize"), PlistValue(48));

  // Unlike the one-time failure, this stays in force, which is why two calls in a row are tried.
  store.setSynchronizeAlwaysFails(kDock, true);
  EXPECT_FALSE(store.synchronize(kDock));
  EXPECT_FALSE(store.synchronize(kDock));

  using Kind = PreferenceStore::LogEntry::Kind;
  // Five entries: one set, then a failed, a successful and two more failed synchronizes. The
  // copyValue and hasPendingChanges calls in between leave no entry.
  auto log = store.log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].kind, Kind::set);
  EXPECT_EQ(log[0].key, "tilesize");
  EXPECT_EQ(log[0].value, PlistValue(48));
  EXPECT_EQ(log[1].kind, Kind::synchronize);
  EXPECT_FALSE(log[1].succeeded);
  EXPECT_TRUE(log[2].succeeded);
  EXPECT_FALSE(log[3].succeeded);
  EXPECT_FALSE(log[4].succeeded);
}

TEST_F(PreferenceStoreTest, UserDefaultsThatCannotBeSavedSayWhyOnceForTheWholeRun) {
  const std::string damaged = "not a property list";
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nullopt: none yet
    bool alwaysFails;
    std::optional<std::string> reason;  // nullopt: nothing reported
  };
  // The damaged file and the unwritable one need different reasons, since the first is refused for
  // its contents and the second fails in the writing.
  const Case cases[] = {
      {"a fresh domain", std::nullopt, false, std::nullopt},
      {"a damaged file", damaged, false,
       "the file is not a property list of settings; it is kept as it is, and no setting of this run is "
       "saved"},
      {"a file that cannot be written", std::nullopt, true, "the file cannot be written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DiskRoot caseRoot = DiskRoot::temporary();
    PreferenceStore caseStore(caseRoot, kHome, "user");
    const std::string path = caseStore.preferenceFilePath("local.qa.Own");
    const std::string contents = c.file.value_or("");
    const std::vector<uint8_t> bytes(contents.begin(), contents.end());
    if (c.file) {
      ASSERT_TRUE(caseRoot.writeFileAtomically(path, bytes));
    }
    // Set before SimUserDefaults is constructed, so that even its first write meets the failure.
    caseStore.setSynchronizeAlwaysFails("local.qa.Own", c.alwaysFails);
    SimUserDefaults defaults(caseStore, "local.qa.Own");
    std::vector<std::pair<std::string, std::string>> reports;
    defaults.setWriteFailureReporter([&reports](const std::string& file, const std::string& reason) {
      reports.emplace_back(file, reason);
    });

    // Two sets and a removal, each a change to save. When saving fails, the three together must
    // still produce a single report.
    defaults.set("manuallyHidden", PlistValue(true));
    defaults.set("reserveSpace", PlistValue(true));
    defaults.removeObject("manuallyHidden");

    if (c.reason) {
      ASSERT_EQ(reports.size(), 1u);
      // The report carries the path within the simulated root, the same string that
      // preferenceFilePath returns.
      EXPECT_EQ(reports[0].first, path);
      EXPECT_EQ(reports[0].second, *c.reason);
    } else {
      EXPECT_TRUE(reports.empty());
    }
    if (c.file) {
      // The damaged file must be the same byte for byte after three attempts to change the domain.
      EXPECT_EQ(caseRoot.readFile(path), bytes);
    }
  }
}

TEST_F(PreferenceStoreTest, SynchronizeMergesOurSetsIntoWhatAnotherProcessWroteMeanwhile) {
  writeDockFile(PlistValue(PlistValue::Dictionary{{"tilesize", 64}, {"autohide", false}}).toXml());
  // This read matters beyond its check: it brings the domain into memory, so the rewrite that
  // follows leaves the store holding an outdated autohide.
  EXPECT_EQ(store.copyValue("autohide", kDock), PlistValue(false));
  // The Dock rewrites its file while our set is pending.
  writeDockFile(
      PlistValue(PlistValue::Dictionary{{"tilesize", 64}, {"autohide", true}, {"mod-count", 2}}).toXml());
  // Only the changed key is pending, not the whole remembered domain. That is what lets the other
  // process's values survive.
  store.setValue("tilesize", 48, kDock);
  store.setValue("largesize", std::nullopt, kDock);  // removing a key that is not there is harmless
  ASSERT_TRUE(store.synchronize(kDock));
  // The file held 64, true and 2; the pending set replaces the 64 alone. Writing back the
  // remembered domain would have turned autohide to false and dropped mod-count.
  EXPECT_EQ(PlistValue(dockFileDictionary()),
            PlistValue(PlistValue::Dictionary{{"tilesize", 48}, {"autohide", true}, {"mod-count", 2}}));
  // synchronize also renews the copy in memory, so the other process's value is now visible to
  // reads.
  EXPECT_EQ(store.copyValue("autohide", kDock), PlistValue(true));

  store.setValue("autohide", std::nullopt, kDock);
  // A removal hides the key from reads at once, before the file has changed.
  EXPECT_FALSE(store.copyValue("autohide", kDock));
  ASSERT_TRUE(store.synchronize(kDock));
  EXPECT_FALSE(dockFileDictionary().contains("autohide"));
}

TEST_F(PreferenceStoreTest, ReadsSeeTheFileOnlyAfterASynchronize) {
  writeDockFile(PlistValue(PlistValue::Dictionary{{"tilesize", 64}}).toBinary());
  EXPECT_EQ(store.copyValue("tilesize", kDock), PlistValue(64));
  writeDockFile(PlistValue(PlistValue::Dictionary{{"tilesize", 32}}).toBinary());
  // The file already says 32, but the store answers from the copy it made at the first read.
  EXPECT_EQ(store.copyValue("tilesize", kDock), PlistValue(64));
  // With nothing pending this has to reread and not write; saving the remembered domain would put
  // 64 back over 32.
  EXPECT_TRUE(store.synchronize(kDock));
  EXPECT_EQ(store.copyValue("tilesize", kDock), PlistValue(32));
  // A requested key without a value is left out of the result and causes no error.
  EXPECT_EQ(store.copyMultiple(std::vector<std::string>{"tilesize", "absent"}, kDock),
            (PlistValue::Dictionary{{"tilesize", 32}}));
}

TEST_F(PreferenceStoreTest, ForcedValuesWinOverTheUsersAndAreReportedForced) {
  // Two ways of forcing are tried together: orientation comes from a managed file on disk,
  // tilesize from setForcedValue. Both keys also have a user value, so a missing override would
  // show.
  writeDockFile(PlistValue(PlistValue::Dictionary{{"tilesize", 64}, {"orientation", "left"}}).toBinary());
  ASSERT_TRUE(
      root.writeFileAtomically(store.managedPreferenceFilePath(kDock),
                               PlistValue(PlistValue::Dictionary{{"orientation", "bottom"}}).toXml()));
  store.setForcedValue(kDock, "tilesize", PlistValue(32));

  EXPECT_TRUE(store.appValueIsForced("tilesize", kDock));
  EXPECT_TRUE(store.appValueIsForced("orientation", kDock));
  EXPECT_FALSE(store.appValueIsForced("autohide", kDock));
  // Setting a forced key is accepted and saved, but reads go on giving the forced 32.
  store.setValue("tilesize", 48, kDock);
  ASSERT_TRUE(store.synchronize(kDock));
  EXPECT_EQ(store.copyValue("tilesize", kDock), PlistValue(32));
  // The user's file holds 48 and "left" by now; the forced 32 and "bottom" cover both.
  EXPECT_EQ(store.copyMultiple(std::nullopt, kDock),
            (PlistValue::Dictionary{{"tilesize", 32}, {"orientation", "bottom"}}));
  EXPECT_EQ(dockFileDictionary().at("tilesize"), PlistValue(48));  // the user's own value is still stored

  // nullopt lifts the forced value, and the stored 48 shows through without being set again.
  store.setForcedValue(kDock, "tilesize", std::nullopt);
  EXPECT_FALSE(store.appValueIsForced("tilesize", kDock));
  EXPECT_EQ(store.copyValue("tilesize", kDock), PlistValue(48));
}

TEST_F(PreferenceStoreTest, CopyHookChangesTheDomainBetweenTwoReads) {
  writeDockFile(
      PlistValue(PlistValue::Dictionary{{"persistent-apps", PlistValue(PlistValue::Array{tile(1, "A")})}})
          .toBinary());
  std::vector<int> copies;
  // The hook receives the domain and the number of the copy, counted from 1. It acts on the first
  // copy alone, so the change falls between the two reads below.
  store.setCopyHook([&](const std::string& domain, int copyNumber) {
    copies.push_back(copyNumber);
    if (domain == kDock && copyNumber == 1) {
      store.setValue("persistent-apps", PlistValue(PlistValue::Array{}), kDock);  // re-entering is allowed
    }
  });
  auto first = store.copyMultiple(std::nullopt, kDock);
  auto second = store.copyMultiple(std::nullopt, kDock);
  // The first result still holds the tile although the hook emptied the array during that call;
  // the change shows from the second copy on.
  EXPECT_EQ(first.at("persistent-apps").array()->size(), 1u);
  EXPECT_TRUE(second.at("persistent-apps").array()->empty());
  // The setValue inside the hook is no copy and does not call the hook again, so two reads make
  // two entries.
  EXPECT_EQ(copies, (std::vector<int>{1, 2}));
}

TEST_F(PreferenceStoreTest, DomainsAreSeparateFilesAndNamesCannotLeaveThePreferencesFolder) {
  store.setValue("nativeArtwork", true, "local.tovan.Velmora");
  ASSERT_TRUE(store.synchronize("local.tovan.Velmora"));
  EXPECT_TRUE(root.fileExists(std::string(kHome) + "/Library/Preferences/local.tovan.Velmora.plist").exists);
  // The same key in another domain must stay unset.
  EXPECT_FALSE(store.copyValue("nativeArtwork", kDock));

  // Taken as a path, this name would lead from Library/Preferences up to Library/escape.plist, the
  // place checked below. setValue may be called with it, but synchronize has to refuse.
  store.setValue("x", 1, "../escape");
  EXPECT_FALSE(store.synchronize("../escape"));
  EXPECT_FALSE(root.fileExists(std::string(kHome) + "/Library/escape.plist").exists);
}

}  // namespace
}  // namespace velmora::sim
