// The menu-bar application run as a person runs it from the README: the built binary on the embedded
// default scene for its three-second smoke run, writing the diagnostics file and a picture of every
// display.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DiagnosticsFileSchema.h"
#include "base/Json.h"
#include "e2e/VelmoraProcess.h"
#include "graphics/Image.h"

namespace velmora::e2e {
namespace {

TEST(SmokeRun, RunsAboutThreeSecondsThenWritesDiagnosticsAndPicturesOfBothDisplays) {
  TemporaryFolder folder;
  const auto diagnostics = folder.path() / "out.json";
  // A folder that does not exist yet, as a person names one: it is made, parents and all.
  const auto renders = folder.path() / "run" / "renders";

  const auto started = std::chrono::steady_clock::now();
  ProcessResult result = runVelmora(
      {"--smoke-test", diagnostics.string()},
      {{"VELMORA_SIM_ROOT", (folder.path() / "root").string()}, {"VELMORA_RENDER_DIR", renders.string()}});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_GE(seconds, 2.9);
  EXPECT_LT(seconds, 60.0);

  std::ifstream in(diagnostics);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  const Json json = Json::parse(text, nullptr, false);
  ASSERT_TRUE(json.is_object()) << "the diagnostics file does not parse";
  // Every key of the file with its type, pretty printed with sorted keys.
  EXPECT_EQ(testing::diagnosticsTextProblems(text), std::vector<std::string>{});
  EXPECT_EQ(testing::diagnosticsFileProblems(json), std::vector<std::string>{});
  EXPECT_EQ(json["lastActivationRoute"], "none");
  EXPECT_EQ(json["lastFileDropStatus"], "none");
  EXPECT_EQ(json["lastPinEditStatus"], "none");
  EXPECT_EQ(json["nativeMenuStatus"], "not-opened");
  // Two displays, the Dock at the bottom of the first: that bar yields and the second one shows.
  ASSERT_EQ(json["surfaces"].size(), 2u);
  EXPECT_EQ(json["surfaces"][0]["yieldingToAppleDock"], true);
  EXPECT_EQ(json["surfaces"][0]["visible"], false);
  EXPECT_EQ(json["surfaces"][1]["yieldingToAppleDock"], false);
  EXPECT_EQ(json["surfaces"][1]["visible"], true);
  EXPECT_FALSE(json["displayedTitles"].empty());

  for (const char* name : {"display-1.png", "display-2.png"}) {
    const auto path = renders / name;
    ASSERT_TRUE(std::filesystem::exists(path)) << name;
    std::ifstream png(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(png), {});
    EXPECT_TRUE(graphics::Image::decodePNG(bytes).has_value()) << name;
  }
}

}  // namespace
}  // namespace velmora::e2e
