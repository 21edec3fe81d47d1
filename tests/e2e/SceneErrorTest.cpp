// A scene that cannot be used stops the program before the simulated Mac exists: one line on standard
// error naming the scene and the problem, a failing status, nothing on standard output and an
// untouched disk root, whatever mode the command line asks for.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "base/Json.h"
#include "e2e/VelmoraProcess.h"

namespace velmora::e2e {
namespace {

void expectStopsBeforeAnythingRuns(const std::filesystem::path& scene, const std::string& problem) {
  for (const auto& arguments : {std::vector<std::string>{"--dump-dock"}, std::vector<std::string>{}}) {
    TemporaryFolder root;
    ProcessResult result = runVelmora(
        arguments, {{"VELMORA_SCENE", scene.string()}, {"VELMORA_SIM_ROOT", root.path().string()}});
    EXPECT_EQ(result.status, 2) << scene << ": " << result.err;
    EXPECT_EQ(result.out, "") << scene;
    ASSERT_FALSE(result.err.empty()) << scene;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_TRUE(result.err.starts_with("velmora: scene ")) << result.err;
    EXPECT_NE(result.err.find(scene.string()), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(problem), std::string::npos) << result.err;
    EXPECT_TRUE(std::filesystem::is_empty(root.path())) << result.err;
  }
}

TEST(SceneErrors, ABadSceneStopsTheProgramWithOneLineNamingItAndTheProblem) {
  TemporaryFolder files;
  struct BadScene {
    std::string name;
    std::string contents;
    std::string problem;  // what the message must mention
  };
  const BadScene scenes[] = {
      {"not-json.json", "{\"dockPreferencesFile\": ", "JSON"},
      {"wrong-type.json", R"({"dockPreferencesFile": 5})", "dockPreferencesFile"},
      {"wrong-trust.json", R"({"accessibilityTrusted": "yes"})", "accessibilityTrusted"},
      {"missing-file.json", Json{{"dockPreferencesFile", (files.path() / "no-such.plist").string()}}.dump(),
       "no-such.plist"},
      {"unknown-language.json", R"({"language": "es"})",
       "\"language\" must be one of \"en\", \"de\", \"fr\" (not \"es\")"},
      {"app-at-dock-file.json",
       R"({"apps": [{"bundleIdentifier": "x.y", "name": "Y",
                     "path": "/Users/user/Library/Preferences/com.apple.dock.plist"}]})",
       "\"apps[0].path\" \"/Users/user/Library/Preferences/com.apple.dock.plist\" names the Dock preference "
       "file"},
      {"app-inside-own-file.json",
       R"({"apps": [{"bundleIdentifier": "x.y", "name": "Y",
                     "path": "/Users/user/Library/Preferences/local.tovan.Velmora.plist/Y.app"}]})",
       "names Velmora's own preference file \"/Users/user/Library/Preferences/local.tovan.Velmora.plist\""},
  };
  for (const auto& scene : scenes) {
    expectStopsBeforeAnythingRuns(files.write(scene.name, scene.contents), scene.problem);
  }
}

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Probes of a hostile scene: none crashes, hangs or runs out of memory, and the Dock file it names
// is never changed.
TEST(SceneErrors, HostileScenesAreBadScenesToo) {
  TemporaryFolder files;
  const std::string dockBytes = "<plist><dict><key>tilesize</key><integer>40</integer></dict></plist>";
  const auto dock = files.write("dock.plist", dockBytes);
  const auto fifo = files.path() / "fifo.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Probe {
    std::filesystem::path scene;
    std::string problem;
  };
  const Probe probes[] = {
      {files.write("huge-number.json", R"({"zzz": 1e400})"), "number overflow"},
      {files.write("deep.json", std::string(100000, '[')), "nested deeper than"},
      {files.write("deep-dock.json",
                   R"({"dockPreferences": )" + std::string(20000, '[') + std::string(20000, ']') + "}"),
       "nested deeper than"},
      {"/dev/zero", "is not a regular file"},
      {fifo, "is not a regular file"},
      {files.write("conflict.json", Json{{"dockPreferencesFile", dock.string()},
                                         {"files", {"/Users/user/Library/Preferences/com.apple.dock.plist"}}}
                                        .dump()),
       "names the Dock preference file"},
  };
  for (const auto& probe : probes) expectStopsBeforeAnythingRuns(probe.scene, probe.problem);
  EXPECT_EQ(contents(dock), dockBytes);
}

// A relative scene path, and a relative dockPreferencesFile in it, are named whole in the message.
TEST(SceneErrors, MessagesNameWholePaths) {
  TemporaryFolder files;
  files.write("relative.json", R"({"dockPreferencesFile": "missing.plist"})");
  TemporaryFolder root;
  const auto relative = std::filesystem::relative(files.path() / "relative.json");
  ASSERT_TRUE(relative.is_relative());
  ProcessResult result = runVelmora(
      {"--dump-dock"}, {{"VELMORA_SCENE", relative.string()}, {"VELMORA_SIM_ROOT", root.path().string()}});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "velmora: scene \"" + (files.path() / "relative.json").string() +
                            "\": dockPreferencesFile \"" + (files.path() / "missing.plist").string() +
                            "\" does not exist\n");
}

// The disk root is the host's folder that the simulated Mac fills: one of someone else's files is
// refused before anything is written there.
TEST(SceneErrors, AForeignFolderIsNoDiskRoot) {
  TemporaryFolder folder;
  const auto mine = folder.write("mine.txt", "mine");
  ProcessResult result = runVelmora({"--dump-dock"}, {{"VELMORA_SIM_ROOT", folder.path().string()}});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "velmora: cannot use \"" + folder.path().string() +
                            "\" as the disk root: the folder holds files and is no disk root Velmora laid "
                            "out; give an empty or new folder\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
  EXPECT_EQ(contents(mine), "mine");
}

TEST(SceneErrors, ASceneFileThatDoesNotExistIsABadScene) {
  TemporaryFolder files;
  expectStopsBeforeAnythingRuns(files.path() / "absent-scene.json", "absent-scene.json");
}

}  // namespace
}  // namespace velmora::e2e
