/*
 * Checks how a scene, the starting state of a simulation, is built and loaded from JSON.
 * defaultScene supplies the base, loadScene lays the given keys over it, and loadSceneFile does
 * the same for a file and finds relative paths next to it. Both loaders return either a Scene or
 * an Error, so the tests ask which one they hold before taking it out. Dock preferences come
 * inline or as the bytes of a file, never both, and much of the checking concerns that rule.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "sim/DiskRoot.h"
#include "sim/Scene.h"

namespace velmora::sim {
namespace {

namespace fs = std::filesystem;

// The macro has to expand to a string literal, since the compiler joins the two neighbouring
// literals into one path.
const std::string kCorpusDock = VELMORA_CORPUS_DIR "/dock-preferences/002.plist";

// `levels` objects, each the value of "a" in the one around it.
std::string nested(int levels) {
  // For 2 levels the text is {"a": {"a": 1}}. Loops build it, so a depth of 20000 puts no strain
  // on the test's own stack.
  std::string text;
  for (int i = 0; i < levels; ++i) text += R"({"a": )";
  text += "1";
  text.append(static_cast<std::size_t>(levels), '}');
  return text;
}

// Stream buffer iterators copy each byte as it is; reading with >> would skip white space.
std::vector<uint8_t> hostFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pointer leads into scene.apps, so it is good only while that scene lives and its list is
// unchanged. nullptr means that no app has the identifier.
const SceneApp* appWithIdentifier(const Scene& scene, std::string_view identifier) {
  auto it = std::find_if(scene.apps.begin(), scene.apps.end(),
                         [&](const SceneApp& app) { return app.bundleIdentifier == identifier; });
  return it == scene.apps.end() ? nullptr : &*it;
}

TEST(DefaultScene, TwoDisplaysAppsAndADockThatPinsMostOfThem) {
  Scene scene = defaultScene();
  EXPECT_EQ(scene.osVersion, (platform::OperatingSystemVersion{15, 0, 0}));
  EXPECT_TRUE(scene.accessibilityTrusted);
  EXPECT_EQ(scene.homeFolder(), "/Users/" + scene.userName);

  ASSERT_EQ(scene.displays.size(), 2u);
  EXPECT_EQ(scene.displays[0].frame, Rect(0, 0, 1512, 982));
  EXPECT_GT(scene.displays[0].visibleFrame.minY(), 0);  // the Dock sits at its bottom
  EXPECT_EQ(scene.displays[1].frame.size, (Size{2560, 1440}));
  // The first display ends at x = 0 + 1512, so the second starts at 1512, with neither gap nor
  // overlap.
  EXPECT_EQ(scene.displays[1].frame.minX(), scene.displays[0].frame.maxX());  // side by side
  EXPECT_TRUE(scene.displays[0].uuid && scene.displays[1].uuid);

  ASSERT_TRUE(scene.dockPreferences);
  // The default Dock is given inline, so the file form must be empty.
  EXPECT_FALSE(scene.dockPreferencesFileBytes);
  const auto& dock = *scene.dockPreferences;
  EXPECT_EQ(dock.at("tilesize"), PlistValue(48));
  const auto& pins = *dock.at("persistent-apps").array();
  std::vector<std::string> pinned;
  // Each pin is checked for its nested parts before they are dereferenced, so a badly shaped
  // default stops the test with a message and not with a crash.
  for (const auto& pin : pins) {
    const PlistValue* data = pin.find("tile-data");
    ASSERT_TRUE(pin.find("GUID") && pin.find("GUID")->integer());
    EXPECT_EQ(*pin.find("tile-type")->string(), "file-tile");
    ASSERT_TRUE(data && data->find("file-data") && data->find("file-data")->find("_CFURLString"));
    EXPECT_EQ(data->find("file-data")->find("_CFURLStringType")->integer(), 15);
    pinned.push_back(*data->find("bundle-identifier")->string());
    // A pin must lead to an app of the scene; the identifier is printed when it does not.
    EXPECT_TRUE(appWithIdentifier(scene, pinned.back())) << pinned.back();
  }
  // Integer division rounds down: with 9 apps, 4 pins would be enough.
  EXPECT_GE(pinned.size(), scene.apps.size() / 2);
  const auto& others = *dock.at("persistent-others").array();
  ASSERT_EQ(others.size(), 2u);
  EXPECT_EQ(*others[0].find("tile-type")->string(), "directory-tile");
  EXPECT_EQ(*others[1].find("tile-type")->string(), "url-tile");

  ASSERT_TRUE(appWithIdentifier(scene, "com.apple.finder"));
  EXPECT_TRUE(appWithIdentifier(scene, "com.apple.finder")->running);
  // Looks for an app that runs without being pinned. Finder is left out, as it was checked just
  // above and could otherwise meet the condition by itself.
  bool runningUnpinned = std::any_of(scene.apps.begin(), scene.apps.end(), [&](const SceneApp& app) {
    return app.running && app.bundleIdentifier != "com.apple.finder" &&
           std::find(pinned.begin(), pinned.end(), app.bundleIdentifier) == pinned.end();
  });
  EXPECT_TRUE(runningUnpinned);
  EXPECT_EQ(appWithIdentifier(scene, "com.apple.Safari")->path, "/Applications/Safari.app");
}

TEST(SceneLoading, KeysLeftOutComeFromTheDefaultScene) {
  Scene defaults = defaultScene();
  auto result = loadScene(R"({"osVersion": 14.5, "accessibilityTrusted": false,
                              "screenRecordingGrantedOnRequest": true})",
                          "partial.json", ".");
  // The text after << is evaluated only when the assertion fails. Otherwise std::get<Error> would
  // throw, because the variant holds a Scene.
  ASSERT_TRUE(std::holds_alternative<Scene>(result)) << std::get<Error>(result).description;
  const Scene& scene = std::get<Scene>(result);
  EXPECT_EQ(scene.name, "partial.json");
  // The JSON number 14.5 is split into major 14 and minor 5, with patch 0.
  EXPECT_EQ(scene.osVersion, (platform::OperatingSystemVersion{14, 5, 0}));
  EXPECT_FALSE(scene.accessibilityTrusted);
  EXPECT_TRUE(scene.screenRecordingGrantedOnRequest);
  // Shows that the default is the opposite, so the true above can only come from the JSON.
  EXPECT_FALSE(defaults.screenRecordingGrantedOnRequest);
  EXPECT_EQ(scene.apps.size(), defaults.apps.size());
  EXPECT_EQ(scene.displays.size(), defaults.displays.size());
  EXPECT_EQ(scene.dockPreferences.has_value(), true);
  EXPECT_EQ(scene.userName, defaults.userName);
}

TEST(SceneLoading, APreferenceFileAloneReplacesOnlyTheDock) {
  // The raw string is closed and reopened around the path to splice it in between the JSON quotes.
  auto result = loadScene(R"({"dockPreferencesFile": ")" + kCorpusDock + R"("})", "dock-only.json", ".");
  ASSERT_TRUE(std::holds_alternative<Scene>(result)) << std::get<Error>(result).description;
  const Scene& scene = std::get<Scene>(result);
  // The file's bytes are kept as they are. The default's inline preferences must go, or the scene
  // would have two sources for one Dock.
  EXPECT_EQ(scene.dockPreferencesFileBytes, hostFileBytes(kCorpusDock));
  EXPECT_FALSE(scene.dockPreferences);
  EXPECT_EQ(scene.displays.size(), 2u);
  EXPECT_EQ(scene.apps.size(), defaultScene().apps.size());
}

TEST(SceneLoading, RelativePreferenceFileIsFoundNextToTheSceneFile) {
  DiskRoot folder = DiskRoot::temporary();  // just a scratch folder on the host
  const auto sceneFile = folder.hostRoot() / "scene.json";
  // The text is no property list on purpose: loading a scene copies the file without judging its
  // contents.
  std::ofstream(folder.hostRoot() / "dock.plist") << "anything at all";
  // A null dockPreferences may stand beside a file, while an object there is refused with "not
  // both" further down.
  std::ofstream(sceneFile) << R"({"dockPreferencesFile": "dock.plist", "dockPreferences": null})";
  auto result = loadSceneFile(sceneFile);
  ASSERT_TRUE(std::holds_alternative<Scene>(result)) << std::get<Error>(result).description;
  const std::string expected = "anything at all";
  EXPECT_EQ(std::get<Scene>(result).dockPreferencesFileBytes,
            std::vector<uint8_t>(expected.begin(), expected.end()));
}

TEST(SceneLoading, SceneAppsDisplaysAndFilesAreRead) {
  // dockPreferences is null here, which is not the same as leaving it out: a missing key would
  // bring in the default Dock. The apps and displays given replace the default lists and are not
  // added to them.
  auto result = loadScene(R"({
    "userName": "mara",
    "dockPreferences": null,
    "apps": [{"bundleIdentifier": "local.qa.Alpha", "name": "Alpha One",
              "documentTypes": [{"extensions": ["txt"], "contentTypes": ["public.plain-text"]}],
              "running": true, "hidden": true},
             {"bundleIdentifier": "local.qa.Tool", "name": "Tool", "path": "/Users/mara/Tools/Tool.app"}],
    "displays": [{"name": "Only", "frame": [0, 0, 1440, 900], "visibleFrame": [0, 0, 1440, 875], "uuid": null},
                 {"name": "Second", "frame": [1440, 0, 1920, 1080], "visibleFrame": [1440, 0, 1920, 1055],
                  "scale": 2}],
    "files": ["/Users/mara/Stack/", "/Users/mara/Stack/a.txt"]
  })",
                          "custom", ".");
  ASSERT_TRUE(std::holds_alternative<Scene>(result)) << std::get<Error>(result).description;
  const Scene& scene = std::get<Scene>(result);
  EXPECT_EQ(scene.homeFolder(), "/Users/mara");
  EXPECT_FALSE(scene.dockPreferences);
  EXPECT_FALSE(scene.dockPreferencesFileBytes);
  ASSERT_EQ(scene.apps.size(), 2u);
  // Without a path, one is made from the name: "Alpha One" becomes /Applications/Alpha One.app.
  // The second app gives its own path and keeps it.
  EXPECT_EQ(scene.apps[0].path, "/Applications/Alpha One.app");
  EXPECT_TRUE(scene.apps[0].running && scene.apps[0].hidden);
  EXPECT_EQ(scene.apps[0].documentTypes.at(0).extensions, std::vector<std::string>{"txt"});
  EXPECT_EQ(scene.apps[1].path, "/Users/mara/Tools/Tool.app");
  EXPECT_FALSE(scene.apps[1].running);
  ASSERT_EQ(scene.displays.size(), 2u);
  // An explicit null means a display without a uuid; leaving the key out has another result,
  // checked next.
  EXPECT_FALSE(scene.displays[0].uuid);
  EXPECT_TRUE(scene.displays[1].uuid);  // absent: one is made up
  EXPECT_EQ(scene.displays[1].scale, 2);
  // The slash at the end of the first entry has to be kept, as nothing else sets the two entries
  // apart in kind.
  EXPECT_EQ(scene.files, (std::vector<std::string>{"/Users/mara/Stack/", "/Users/mara/Stack/a.txt"}));
}

TEST(SceneLoading, InlineDockPreferencesKeepTheirNumberKinds) {
  auto result = loadScene(R"({"dockPreferences": {"tilesize": 36.5, "mod-count": 18446744073709551615,
                                                  "autohide": true, "persistent-apps": []}})",
                          "inline", ".");
  ASSERT_TRUE(std::holds_alternative<Scene>(result));
  const auto& dock = *std::get<Scene>(result).dockPreferences;
  EXPECT_EQ(dock.at("tilesize").type(), PlistValue::Type::real);
  // 18446744073709551615 is above the int64 maximum, and a detour through a double would round it,
  // so it must be read as an unsigned integer from the start.
  EXPECT_EQ(dock.at("mod-count").unsignedInteger(), UINT64_MAX);
  EXPECT_EQ(dock.at("autohide").type(), PlistValue::Type::boolean);
}

TEST(SceneLoading, BadScenesGiveOneLineNamingTheSceneAndTheProblem) {
  // mentions is a part that the error text must contain, not the whole of it.
  struct Case {
    std::string json;
    std::string mentions;
  };
  // Problems deep in a scene are named by their path, such as
  // apps[0].documentTypes[0].extensions[0]. An unknown key is an error, so a misspelled one cannot
  // silently leave the default in place. 1e400 is beyond the range of a double. The 20000 nested
  // objects are well-formed JSON, so depth alone refuses them. With userName "ann" the reserved
  // Dock path moves to /Users/ann, and a path below that file is refused as well.
  const std::vector<Case> cases = {
      {"{\"osVersion\": 15,\n", "not valid JSON"},
      {"[1, 2]", "JSON object"},
      {R"({"osVersion": "15"})", "\"osVersion\" must be a number"},
      {R"({"accessibilityTrusted": 1})", "\"accessibilityTrusted\""},
      {R"({"screenRecordingGrantedOnRequest": "yes"})", "\"screenRecordingGrantedOnRequest\""},
      {R"({"userName": 7})", "\"userName\""},
      {R"({"userName": "../root"})", "\"userName\""},
      {R"({"dockPreferencesFile": "/no/such/dock.plist"})", "/no/such/dock.plist\" does not exist"},
      {R"({"dockPreferencesFile": 3})", "\"dockPreferencesFile\""},
      {R"({"dockPreferences": [1]})", "\"dockPreferences\""},
      {R"({"dockPreferences": {"a": null}})", "\"dockPreferences.a\""},
      {R"({"dockPreferencesFile": ")" + kCorpusDock + R"(", "dockPreferences": {}})", "not both"},
      {R"({"apps": {}})", "\"apps\" must be a list"},
      {R"({"apps": [{"name": "X"}]})", "\"apps[0]\" needs a \"bundleIdentifier\""},
      {R"({"apps": [{"bundleIdentifier": "a.b", "name": "X", "running": "yes"}]})", "\"apps[0].running\""},
      {R"({"apps": [{"bundleIdentifier": "a.b", "name": "X", "path": "X.app"}]})", "absolute path"},
      {R"({"apps": [{"bundleIdentifier": "a.b", "name": "X", "documentTypes": [{"extensions": [1]}]}]})",
       "\"apps[0].documentTypes[0].extensions[0]\""},
      {R"({"displays": [{"name": "D", "frame": [0, 0, 10], "visibleFrame": [0, 0, 10, 10]}]})",
       "\"displays[0].frame\""},
      {R"({"displays": [{"name": "D", "frame": [0, 0, 10, 10], "visibleFrame": [0, 0, 10, 10], "uuid": 5}]})",
       "\"displays[0].uuid\""},
      {R"({"files": ["relative/path"]})", "\"files[0]\""},
      {R"({"apps": [{"bundleIdentifier": "a.b", "name": "X", "windows": [{"title": "T"}]}]})",
       "\"apps[0].windows[0]\" needs a \"frame\""},
      {R"({"apps": [{"bundleIdentifier": "a.b", "name": "X", "windows": [{"frame": [0, 0, 0, 10]}]}]})",
       "\"apps[0].windows[0].frame\""},
      {R"({"dockPreferenceFile": "typo.plist"})", "unknown key \"dockPreferenceFile\""},
      // Hostile input: what the JSON library refuses, nesting that would exhaust the stack, and files
      // that are no regular file of bounded size.
      {R"({"zzz": 1e400})", "not valid JSON: number overflow"},
      {R"({"dockPreferences": {"tilesize": -1e999}})", "not valid JSON: number overflow"},
      {std::string(100000, '['), "nested deeper than 100 levels"},
      {R"({"dockPreferences": )" + nested(20000) + "}", "nested deeper than 100 levels"},
      {R"({"dockPreferencesFile": "/dev/zero"})", "\"/dev/zero\" is not a regular file"},
      {R"({"dockPreferencesFile": "/"})", "\"/\" is a folder, not a file"},
      // The Dock preference file is the scene's Dock keys' alone, however `files` spells its path.
      {R"({"files": ["/Users/user/Library/Preferences/com.apple.dock.plist"]})",
       "\"files[0]\" names the Dock preference file "
       "\"/Users/user/Library/Preferences/com.apple.dock.plist\""},
      {R"({"dockPreferencesFile": ")" + kCorpusDock +
           R"(", "files": ["/Users/user/Library/./Preferences//com.apple.dock.plist/"]})",
       "names the Dock preference file"},
      {R"({"userName": "ann", "files": ["/Users/ann/Library/Preferences/com.apple.dock.plist/x"]})",
       "names the Dock preference file"},
  };
  for (const auto& c : cases) {
    // The folder "." plays no part in the file cases here, because their paths are absolute.
    auto result = loadScene(c.json, "bad.json", ".");
    ASSERT_TRUE(std::holds_alternative<Error>(result)) << c.json;
    const Error& error = std::get<Error>(result);
    EXPECT_EQ(error.domain, "Velmora.Scene");
    EXPECT_TRUE(error.description.starts_with("scene \"bad.json\": ")) << error.description;
    EXPECT_NE(error.description.find(c.mentions), std::string::npos) << error.description;
    // The first case has a line break in its own text, so the message must not carry the input
    // over unchanged.
    EXPECT_EQ(error.description.find('\n'), std::string::npos) << error.description;
  }
}

// The same entry is refused in the table above, where the default Dock preferences are in force.
// Here null removes them, and nothing else claims the path.
TEST(SceneLoading, WithoutDockPreferencesFilesMayMakeAFileAtTheirPath) {
  // Without Dock preferences, a file at the path is just a file the scene makes.
  auto result = loadScene(
      R"({"dockPreferences": null, "files": ["/Users/user/Library/Preferences/com.apple.dock.plist"]})",
      "fresh.json", ".");
  ASSERT_TRUE(std::holds_alternative<Scene>(result)) << std::get<Error>(result).description;
}

TEST(SceneLoading, ASceneFileMustBeARegularFileOfBoundedSize) {
  // The process number keeps runs at the same time apart; remove_all clears what an earlier run
  // with the same number may have left.
  const fs::path folder = fs::temp_directory_path() / ("velmora-scene-test-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path fifo = folder / "fifo.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The link names itself, relative to its own folder, so following it never ends and the system
  // reports too many levels.
  fs::create_symlink("loop.json", folder / "loop.json");
  // A sparse file: its size alone refuses it, nothing is read.
  const fs::path huge = folder / "huge.json";
  std::ofstream(huge) << "{}";
  // 64 << 20 is 67108864 bytes, so one more byte puts the file just above 64 MB.
  fs::resize_file(huge, (std::uintmax_t{64} << 20) + 1);
  const fs::path unreadable = folder / "unreadable.json";
  std::ofstream(unreadable) << "{}";
  // Without permissions the file cannot be opened, but remove_all can still delete it, since
  // deleting needs rights to the folder and not to the file.
  fs::permissions(unreadable, fs::perms::none);

  // problem is the full text after the scene's name, because the messages are compared whole here.
  struct Case {
    fs::path file;
    std::string problem;
  };
  std::vector<Case> cases = {
      {"/no/such/scene.json", "does not exist"},
      {folder, "is a folder, not a file"},
      {"/dev/zero", "is not a regular file"},
      {fifo, "is not a regular file"},  // refused, not waited on
      {folder / "loop.json", "cannot be read: Too many levels of symbolic links"},
      {huge, "is larger than 64 MB"},
  };
  // Root reads every file whatever its permissions.
  if (geteuid() != 0) cases.push_back({unreadable, "cannot be read: Permission denied"});
  for (const auto& c : cases) {
    auto result = loadSceneFile(c.file);
    ASSERT_TRUE(std::holds_alternative<Error>(result)) << c.file;
    // A scene loaded from a file is named by its full path, whereas loadScene uses the name it is
    // given.
    EXPECT_EQ(std::get<Error>(result).description, "scene \"" + c.file.string() + "\": " + c.problem);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace velmora::sim
