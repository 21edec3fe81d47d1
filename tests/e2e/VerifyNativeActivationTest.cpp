// `velmora --verify-native-activation <fixture bundle> <output>` run as a harness runs it, on a scene
// that installs the fixture app on the root of the disk: the press goes through the simulated Dock on the
// real clock (about a second), and a fixture of another identifier ends the process at once.

#include <gtest/gtest.h>

#include <fstream>

#include "base/Json.h"
#include "e2e/VelmoraProcess.h"

namespace velmora::e2e {
namespace {

class VerifyNativeActivation : public ::testing::Test {
 protected:
  ProcessResult run(const std::string& fixture) {
    const Json scene = {{"apps",
                         {{{"bundleIdentifier", "local.qa.DockActivationSource"},
                           {"name", "Dock Activation Source"},
                           {"path", "/fixture.app"},
                           {"running", true}},
                          {{"bundleIdentifier", "local.qa.DockActivationSourceCopy"}, {"name", "Copy"}}}}};
    return runVelmora({"--verify-native-activation", fixture, output.string()},
                      {{"VELMORA_SIM_ROOT", root.path().string()},
                       {"VELMORA_SCENE", files.write("scene.json", scene.dump()).string()}});
  }

  TemporaryFolder root;
  TemporaryFolder files;
  const std::filesystem::path output = files.path() / "activation result.json";
};

TEST_F(VerifyNativeActivation, PressesTheFixturesTileAndWritesTheRoute) {
  // A relative path is taken from the root of the Mac, where an app is started.
  ProcessResult result = run("fixture.app");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out + result.err, "");
  std::ifstream in(output);
  const Json written = Json::parse(in, nullptr, false);
  ASSERT_TRUE(written.is_object()) << written;
  EXPECT_EQ(written["route"], "native-dock");
  EXPECT_EQ(written["trusted"], true);
  EXPECT_TRUE(written["time"].is_number());
}

TEST_F(VerifyNativeActivation, AnotherBundleEndsWithStatusTwoSaysWhyAndWritesNoFile) {
  ProcessResult result = run("/Applications/Copy.app");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(
      result.err,
      "velmora: cannot use the fixture bundle \"/Applications/Copy.app\" on the simulated Mac: its bundle "
      "identifier is \"local.qa.DockActivationSourceCopy\", not \"local.qa.DockActivationSource\"\n");
  EXPECT_FALSE(std::filesystem::exists(output));
}

}  // namespace
}  // namespace velmora::e2e
