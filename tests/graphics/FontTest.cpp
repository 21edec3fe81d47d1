/*
 * Checks that text is measured with the two DejaVu Sans files and without hinting, so that sizes
 * agree between machines and grow in proportion to the point size.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/Font.h"

namespace velmora::graphics {
namespace {

TEST(Font, SystemFontIsPinnedToTheInstalledFamily) {
  std::vector<std::string> names;
  // Only file names are compared, so the directory may differ; the order counts, regular before
  // bold.
  for (const std::string& file : systemFontFiles()) names.push_back(std::filesystem::path(file).filename());
  EXPECT_EQ(names, (std::vector<std::string>{"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}));
  EXPECT_EQ(Font::systemFamilyName(), "DejaVu Sans");
}

TEST(Font, WeightsFromSemiboldUpUseTheBoldFace) {
  const double regular = Font::systemFont(13).sizeOfText("Velmora").width;
  const double medium = Font::systemFont(13, FontWeight::medium).sizeOfText("Velmora").width;
  const double semibold = Font::systemFont(13, FontWeight::semibold).sizeOfText("Velmora").width;
  const double bold = Font::systemFont(13, FontWeight::bold).sizeOfText("Velmora").width;
  // With two faces for four weights, medium has to share the regular one, hence exact equality.
  EXPECT_EQ(medium, regular);
  EXPECT_EQ(semibold, bold);
  EXPECT_GT(bold, regular + 1);
}

TEST(Font, MeasuresWithoutHintingSoSizesScaleExactly) {
  const Size small = Font::systemFont(13).sizeOfText("Velmora 99+");
  const Size large = Font::systemFont(26).sizeOfText("Velmora 99+");
  // Hinted advances would be rounded at each size, and 26 points would no longer measure twice 13.
  EXPECT_NEAR(large.width, 2 * small.width, 0.01);
  EXPECT_NEAR(large.height, 2 * small.height, 0.01);
  // The family's own advances and line height, the same on every machine.
  EXPECT_NEAR(small.width, 84.99, 0.05);
  EXPECT_NEAR(small.height, 15.13, 0.05);
  EXPECT_EQ(Font::systemFont(13).sizeOfText("").width, 0);
}

}  // namespace
}  // namespace velmora::graphics
