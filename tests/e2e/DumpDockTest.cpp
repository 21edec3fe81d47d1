// `velmora --dump-dock` run as a person runs it: the built binary on the simulated Mac, configured
// through the environment, with real Dock preference files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>

#include "base/BinaryPlistBuilder.h"
#include "base/Json.h"
#include "base/PlistValue.h"
#include "e2e/VelmoraProcess.h"

namespace velmora::e2e {
namespace {

const std::string corpus = std::string(VELMORA_CORPUS_DIR) + "/dock-preferences/";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Json entry(const std::string& bundleID, const std::string& kind, const std::string& title) {
  return {{"bundleID", bundleID}, {"kind", kind}, {"title", title}};
}

const Json finder = entry("com.apple.finder", "app", "Finder");
const Json others = entry("", "separator", "");
const Json trash = entry("", "trash", "Trash");

// Runs --dump-dock on a fresh disk root, with the scene file `scene` (none: the embedded default scene),
// and checks what every dump owes: status 0, `errors` on standard error (nothing, unless the Dock
// preference file cannot be read), and output that is exactly the pretty, key-sorted text of the
// JSON it holds, with a final line feed.
Json dumpDock(const std::optional<std::filesystem::path>& scene, const std::string& errors = "") {
  TemporaryFolder root;
  std::map<std::string, std::string> environment{{"VELMORA_SIM_ROOT", root.path().string()}};
  if (scene) environment["VELMORA_SCENE"] = scene->string();
  ProcessResult result = runVelmora({"--dump-dock"}, environment);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, errors);
  Json dump = Json::parse(result.out, nullptr, false);
  EXPECT_TRUE(dump.is_array()) << result.out;
  EXPECT_EQ(result.out, toJsonText(dump, true) + "\n");
  return dump;
}

class DumpDock : public ::testing::Test {
 protected:
  // A scene whose Dock preference file is `preferenceFile`.
  std::filesystem::path sceneNaming(const std::filesystem::path& preferenceFile, bool trusted = true) {
    Json scene = {{"dockPreferencesFile", preferenceFile.string()}, {"accessibilityTrusted", trusted}};
    return files.write("scene.json", scene.dump());
  }

  TemporaryFolder files;
};

TEST_F(DumpDock, TheEmbeddedDefaultSceneGivesItsDockFromFinderToTheTrash) {
  Json dump = dumpDock(std::nullopt);
  ASSERT_GE(dump.size(), 4u);
  EXPECT_EQ(dump.front(), finder);
  EXPECT_EQ(dump.back(), trash);
  EXPECT_EQ(std::count(dump.begin(), dump.end(), others), 1);
}

TEST_F(DumpDock, RunsOnATemporaryDiskRootWhenNoneIsGiven) {
  ProcessResult result = runVelmora({"--dump-dock"}, {});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Json::parse(result.out, nullptr, false), dumpDock(std::nullopt));
}

// An export from a real Mac, hand-curated: apps by path only, two folders, repeated GUIDs.
const Json curatedExport = Json::array({
    finder,
    entry("", "app", "App Store"),
    entry("", "app", "Messages"),
    entry("", "app", "Mail"),
    entry("", "app", "Calendar"),
    entry("", "app", "Flowdock"),
    entry("", "app", "GitHub"),
    entry("", "app", "Sublime Text"),
    entry("", "app", "VLC"),
    entry("", "app", "iTunes"),
    entry("", "app", "Spotify"),
    entry("", "app", "Google Chrome"),
    entry("", "app", "Google Chrome Canary"),
    entry("", "app", "System Preferences"),
    entry("", "app", "Terminal"),
    entry("", "app", "iTerm"),
    entry("", "app", "Wunderlist"),
    others,
    entry("", "folder", "Screenshots"),
    entry("", "folder", "Downloads"),
    trash,
});

TEST_F(DumpDock, AnExportedXmlPreferenceFileGivesThatDocksEntries) {
  // Trusted, the live Dock confirms the pins; untrusted, they come from the preferences alone.
  for (bool trusted : {true, false}) {
    EXPECT_EQ(dumpDock(sceneNaming(corpus + "007.plist", trusted)), curatedExport) << "trusted " << trusted;
  }
}

TEST_F(DumpDock, AnExportedBinaryPreferenceFileGivesThatDocksEntries) {
  std::string xml = readFile(corpus + "007.plist");
  auto plist = PlistValue::fromBytes(std::span(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()));
  ASSERT_TRUE(plist);
  auto binary = plist->toBinary();
  ASSERT_TRUE(std::string(binary.begin(), binary.end()).starts_with("bplist00"));
  auto file = files.write("com.apple.dock.plist", std::string(binary.begin(), binary.end()));
  EXPECT_EQ(dumpDock(sceneNaming(file)), curatedExport);
}

TEST_F(DumpDock, FinderPinnedInTheExportIsListedOnce) {
  Json dump = dumpDock(sceneNaming(corpus + "023.plist"));
  ASSERT_GE(dump.size(), 3u);
  EXPECT_EQ(std::count(dump.begin(), dump.end(), finder), 1);
  EXPECT_EQ(dump.front(), finder);
  EXPECT_EQ(dump.at(2), entry("com.google.Chrome", "app", "Google Chrome"));
  EXPECT_EQ(dump.back(), trash);
}

TEST_F(DumpDock, ADamagedPreferenceFileGivesTheFixedEntriesAndSaysWhyOnOneLine) {
  struct Damaged {
    std::string name;
    std::string contents;
    std::string reason;
  };
  const Damaged damaged[] = {
      {"garbage.plist", "this is no property list", "it is not a well-formed property list"},
      {"truncated.plist", readFile(corpus + "007.plist").substr(0, 900),
       "it is not a well-formed property list"},
      {"binary-header.plist", std::string("bplist00\x01\x02\x03", 11), "its binary form is damaged"},
      // 45 levels of dictionaries whose two values are the next one: a few hundred bytes that stand
      // for 2^45 values.
      {"shared.plist",
       [] {
         const std::vector<uint8_t> bytes = testing::sharedChain(45, true);
         return std::string(bytes.begin(), bytes.end());
       }(),
       "its shared objects, counted at each reference, hold more than 1048576 values"},
      {"empty.plist", "", "it is empty"},
      {"array.plist", "<plist><array><string>a</string></array></plist>",
       "it holds no dictionary of settings"},
  };
  for (const auto& [name, contents, reason] : damaged) {
    // The scene's own file is named too: that is the one a person mends.
    const std::string line =
        "velmora: the Dock preference file \"/Users/user/Library/Preferences/com.apple.dock.plist\" "
        "(the scene gives \"" +
        (files.path() / name).string() + "\" as its dockPreferencesFile) cannot be read (" + reason +
        "); the dump shows the Dock of an account without one\n";
    EXPECT_EQ(dumpDock(sceneNaming(files.write(name, contents)), line), Json::array({finder, others, trash}))
        << name;
    EXPECT_EQ(readFile((files.path() / name).string()), contents) << name;
  }
}

// On a reused disk root whatever is at the Dock preference file is read only if it is a regular file
// of bounded size: a FIFO is not waited on, a device is not read without end.
TEST_F(DumpDock, AnItemThatIsNoFileAtTheDockPreferenceFileIsNotRead) {
  const std::string dockFile = "Users/user/Library/Preferences/com.apple.dock.plist";
  struct Case {
    const char* kind;
    std::function<bool(const std::string&)> make;
    std::string reason;
  };
  const Case cases[] = {
      {"FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; },
       "it is a FIFO, not a regular file"},
      {"device",
       [](const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0; },
       "it is a device, not a regular file"},
      {"oversized file",
       [](const std::string& path) {
         std::ofstream(path) << "x";
         std::filesystem::resize_file(path, (std::uintmax_t{64} << 20) + 1);
         return true;
       },
       "it is larger than 64 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TemporaryFolder root;
    const std::map<std::string, std::string> environment{{"VELMORA_SIM_ROOT", root.path().string()}};
    ASSERT_EQ(runVelmora({"--dump-dock"}, environment).status, 0);
    const std::string host = (root.path() / dockFile).string();
    std::filesystem::remove(host);
    if (!c.make(host)) {
      std::cout << "[ NOTE ] no " << c.kind << " can be made here; skipped\n";
      continue;
    }
    ProcessResult result = runVelmora({"--dump-dock"}, environment);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "velmora: the Dock preference file \"/" + dockFile + "\" cannot be read (" +
                              c.reason + "); the dump shows the Dock of an account without one\n");
    EXPECT_EQ(Json::parse(result.out, nullptr, false), Json::array({finder, others, trash}));
  }
}

TEST_F(DumpDock, AnAccountWithoutAPreferenceFileGivesTheFixedEntriesQuietly) {
  EXPECT_EQ(dumpDock(files.write("fresh.json", R"({"dockPreferences": null})")),
            Json::array({finder, others, trash}));
}

}  // namespace
}  // namespace velmora::e2e
