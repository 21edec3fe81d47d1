/*
 * Draws generated app icons and probes single pixels, then checks the colour and the letter
 * through their own functions. The expected colour comes from generatedIconColor, the function the
 * second test covers, so no literal colour is written down here.
 */
#include <gtest/gtest.h>

#include "graphics/PixelProbe.h"
#include "sim/IconFactory.h"

namespace velmora::sim {
namespace {

using graphics::testing::pixelAtPoint;
using graphics::testing::sameImage;

TEST(IconFactory, DrawsTheSameRoundedSquareEveryTime) {
  const graphics::Image icon = generatedAppIcon("com.example.notes", "Notes", 64);
  ASSERT_EQ(icon.pixelsWide(), 64);
  EXPECT_EQ(icon.size(), (Size{64, 64}));
  EXPECT_TRUE(sameImage(icon, generatedAppIcon("com.example.notes", "Notes", 64)));
  // A margin and rounded corners around a square in the identifier's colour, a white letter inside.
  EXPECT_EQ(pixelAtPoint(icon, 2, 32).alpha, 0);
  // At mid-height x = 2 is margin and x = 10 is already square, yet (8, 8) is empty because the
  // rounding cuts the corner away.
  EXPECT_EQ(pixelAtPoint(icon, 8, 8).alpha, 0);
  const graphics::RgbaComponents colour =
      generatedIconColor("com.example.notes").resolved(graphics::Appearance::aqua);
  const graphics::Rgba8 edge = pixelAtPoint(icon, 10, 32);
  // Components run from 0 to 1 and pixels from 0 to 255, so a difference of 1 allows for rounding.
  EXPECT_NEAR(edge.red, colour.red * 255, 1);
  EXPECT_NEAR(edge.green, colour.green * 255, 1);
  EXPECT_NEAR(edge.blue, colour.blue * 255, 1);
  EXPECT_FALSE(sameImage(icon, generatedAppIcon("com.example.notes", "", 64)));
  EXPECT_TRUE(generatedAppIcon("com.example.notes", "Notes", 0).isEmpty());
}

TEST(IconFactory, ColourComesFromTheIdentifierAndTheLetterFromTheName) {
  EXPECT_NE(generatedIconColor("com.example.notes"), generatedIconColor("com.example.mail"));
  EXPECT_EQ(generatedIconInitial("notes"), "N");
  EXPECT_EQ(generatedIconInitial("\u00e9t\u00e9"), "\u00c9");
  EXPECT_EQ(generatedIconInitial(""), "");
  // A lone 0xFF byte is never valid UTF-8, so there is no letter to take.
  EXPECT_EQ(generatedIconInitial("\xff"), "");
}

}  // namespace
}  // namespace velmora::sim
