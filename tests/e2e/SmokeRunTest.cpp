// The menu-bar application run as a person runs it from the README: the built binary on the embedded
// default scene for its three-second smoke run, writing the diagnostics file and a picture of every
// display.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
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

// The pictures a run leaves show how it ended: the bar on the second display stands where the
// diagnostics file says, and with the Dock's artwork applied it shows that artwork, not the bar as it
// was first built (which a run without screen recording keeps).
TEST(SmokeRun, TheLastPicturesShowTheBarWhereTheDiagnosticsSayAndTheArtworkApplied) {
  TemporaryFolder folder;
  struct Run {
    const char* name;
    bool recording;
    std::unique_ptr<RunningVelmora> process;
  };
  Run runs[] = {{"recording", true, nullptr}, {"refused", false, nullptr}};
  for (Run& run : runs) {
    const auto scene =
        folder.write(std::string(run.name) + ".json", Json{{"screenRecordingAllowed", run.recording}}.dump());
    run.process = std::make_unique<RunningVelmora>(
        std::vector<std::string>{"--smoke-test", (folder.path() / run.name / "out.json").string()},
        std::map<std::string, std::string>{{"VELMORA_SCENE", scene.string()},
                                           {"VELMORA_SIM_ROOT", (folder.path() / run.name / "root").string()},
                                           {"VELMORA_RENDER_DIR", (folder.path() / run.name).string()}});
  }
  std::vector<std::vector<std::uint8_t>> bars;
  for (Run& run : runs) {
    SCOPED_TRACE(run.name);
    const ProcessResult result = run.process->wait();
    ASSERT_EQ(result.status, 0) << result.err;
    std::ifstream in(folder.path() / run.name / "out.json");
    const Json json = Json::parse(in, nullptr, false);
    EXPECT_EQ(json["nativeArtworkAppliedSurfaces"], run.recording ? 2 : 0);
    double x = 0, y = 0, width = 0, height = 0;
    const std::string frame = json["surfaces"][1]["frame"];
    ASSERT_EQ(std::sscanf(frame.c_str(), "{{%lf, %lf}, {%lf, %lf}}", &x, &y, &width, &height), 4) << frame;
    std::ifstream png(folder.path() / run.name / "display-2.png", std::ios::binary);
    const auto image =
        graphics::Image::decodePNG(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(png), {}));
    ASSERT_TRUE(image);
    // The second display starts at x 1512 and is 1440 pixels high, at one pixel a point.
    const graphics::Rgba8 desktop = image->pixel(0, 0);
    int minX = image->pixelsWide(), maxX = -1, minY = image->pixelsHigh(), maxY = -1;
    for (int row = 0; row < image->pixelsHigh(); ++row) {
      for (int column = 0; column < image->pixelsWide(); ++column) {
        if (image->pixel(column, row) == desktop) continue;
        minX = std::min(minX, column), maxX = std::max(maxX, column);
        minY = std::min(minY, row), maxY = std::max(maxY, row);
      }
    }
    EXPECT_NEAR(minX, x - 1512, 1);
    EXPECT_NEAR(maxX + 1, x - 1512 + width, 1);
    EXPECT_NEAR(minY, 1440 - (y + height), 1);
    EXPECT_NEAR(maxY + 1, 1440 - y, 1);
    const auto bar = image->cropped(Rect(x - 1512, 1440 - (y + height), width, height));
    ASSERT_TRUE(bar);
    bars.push_back(bar->premultipliedRGBA());
  }
  EXPECT_NE(bars[0], bars[1]);
}

// Drawing and reading a badge costs what can be shown of it: smoke runs with badges of many
// characters, side by side with one without a badge, all end within twice the run's own time.
TEST(SmokeRun, RunsWithHugeBadgesEndWithinTwiceTheTimeOfOneWithout) {
  TemporaryFolder folder;
  std::string stacked;
  for (int character = 0; character < 64; ++character) {
    stacked += "e";
    for (int mark = 0; mark < 15'624; ++mark) stacked += "\u0301";
  }
  struct Case {
    const char* name;
    std::optional<std::string> badge;
    bool labelled;  // the diagnostics file holds the text as read; otherwise the badge is unavailable
  };
  const Case cases[] = {
      {"without", std::nullopt, false},
      {"thirty-thousand", std::string(30'000, '8'), false},
      {"a-million", std::string(1'000'000, '8'), false},
      {"sixty-four-stacked", stacked, true},
  };
  std::vector<std::unique_ptr<RunningVelmora>> runs;
  const auto started = std::chrono::steady_clock::now();
  for (const Case& c : cases) {
    Json app = {{"bundleIdentifier", "com.apple.Safari"}, {"name", "Safari"}, {"running", true}};
    if (c.badge) app["badge"] = *c.badge;
    const auto scene = folder.write(std::string(c.name) + ".json", Json{{"apps", Json::array({app})}}.dump());
    runs.push_back(std::make_unique<RunningVelmora>(
        std::vector<std::string>{"--smoke-test",
                                 (folder.path() / (std::string(c.name) + "-out.json")).string()},
        std::map<std::string, std::string>{{"VELMORA_SCENE", scene.string()},
                                           {"VELMORA_SIM_ROOT", (folder.path() / c.name).string()}}));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const ProcessResult result = runs[i]->wait();
    EXPECT_EQ(result.status, 0) << result.err;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, 2 * 3.0 + 1);
    std::ifstream in(folder.path() / (std::string(cases[i].name) + "-out.json"));
    const Json labels = Json::parse(in, nullptr, false)["badgeLabels"];
    if (cases[i].labelled) {
      ASSERT_EQ(labels.size(), 1u);
      EXPECT_EQ(labels.begin()->get<std::string>(), stacked);
    } else {
      EXPECT_TRUE(labels.empty()) << labels.dump().substr(0, 200);
    }
  }
}

}  // namespace
}  // namespace velmora::e2e
