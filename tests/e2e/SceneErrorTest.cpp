// A scene that cannot be used stops the program before the simulated Mac exists: one line on standard
// error naming the scene and the problem, a failing status, nothing on standard output and an
// untouched disk root, whatever mode the command line asks for.

#include <gtest/gtest.h>

#include "base/Json.h"
#include "e2e/VelmoraProcess.h"

namespace velmora::e2e {
namespace {

void expectStopsBeforeAnythingRuns(const std::filesystem::path& scene, const std::string& problem) {
  for (const auto& arguments : {std::vector<std::string>{"--dump-dock"}, std::vector<std::string>{}}) {
    TemporaryFolder root;
    ProcessResult result = runVelmora(
        arguments, {{"VELMORA_SCENE", scene.string()}, {"VELMORA_SIM_ROOT", root.path().string()}});
    EXPECT_NE(result.status, 0) << scene;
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
  };
  for (const auto& scene : scenes) {
    expectStopsBeforeAnythingRuns(files.write(scene.name, scene.contents), scene.problem);
  }
}

TEST(SceneErrors, ASceneFileThatDoesNotExistIsABadScene) {
  TemporaryFolder files;
  expectStopsBeforeAnythingRuns(files.path() / "absent-scene.json", "absent-scene.json");
}

}  // namespace
}  // namespace velmora::e2e
