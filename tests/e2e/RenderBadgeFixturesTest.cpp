// `velmora --render-badge-fixtures <png>` run as a person runs it: the image it writes, and the one
// line and status 1 it gives when the file cannot be written.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "e2e/VelmoraProcess.h"
#include "graphics/Image.h"
#include "graphics/PixelProbe.h"

namespace velmora::e2e {
namespace {

using graphics::Rgba8;
using graphics::testing::countIn;
using graphics::testing::pixelAtPoint;

bool isBadgeRed(Rgba8 p) {
  return p.alpha == 255 && p.red > 200 && p.green < 60 && p.blue < 70;
}

// The fixtures draw text, and the font library's caches are leak-check suppressions; in a sanitizer
// build the leak checker would list them on standard error at exit.
std::map<std::string, std::string> quietLeakCheck() {
  const char* given = std::getenv("LSAN_OPTIONS");
  return {{"LSAN_OPTIONS", std::string(given ? given : "") + ":print_suppressions=0"}};
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RenderBadgeFixtures, WritesTheEightBoxesWithoutABadgeOnTheFirstAndLast) {
  TemporaryFolder folder;
  const auto output = folder.path() / "fixtures with space.png";
  folder.write("fixtures with space.png", "an older file, replaced");
  ProcessResult result = runVelmora({"--render-badge-fixtures", output.string()}, quietLeakCheck());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");

  const std::optional<graphics::Image> image = graphics::Image::decodePNG(readBytes(output));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->pixelsWide(), 1200);
  ASSERT_EQ(image->pixelsHigh(), 200);
  const Rgba8 background{240, 240, 240, 255};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const int x = 20 + 148 * i;
    // Mail's icon in the middle of the box, the background just before it.
    EXPECT_NE(pixelAtPoint(*image, x + 56, 116), background);
    EXPECT_EQ(pixelAtPoint(*image, x - 4, 116), background);
    const bool badged = i != 0 && i != 7;
    EXPECT_EQ(countIn(*image, Rect(x, 150, 112, 22), isBadgeRed) > 0, badged);
    // The label under the box.
    EXPECT_GT(countIn(*image, Rect(x, 30, 112, 16), [](Rgba8 p) { return p.red < 100; }), 10);
  }
}

TEST(RenderBadgeFixtures, AFolderThatDoesNotExistGivesStatusOneAndOneLine) {
  TemporaryFolder folder;
  const auto output = folder.path() / "missing" / "fixtures.png";
  ProcessResult result = runVelmora({"--render-badge-fixtures", output.string()}, quietLeakCheck());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "velmora: cannot write the badge fixtures to \"" + output.string() +
                            "\": the folder \"" + output.parent_path().string() + "\" does not exist\n");
  EXPECT_FALSE(std::filesystem::exists(output));
}

}  // namespace
}  // namespace velmora::e2e
