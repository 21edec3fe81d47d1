/*
 * Checks how a colour turns into components: system colours depend on the appearance given to
 * resolved(), calibrated ones do not, and a replaced alpha outlasts the resolving.
 */
#include <gtest/gtest.h>

#include "graphics/Color.h"

namespace velmora::graphics {
namespace {

TEST(Color, SystemColoursResolvePerAppearanceAndKeepAReplacedAlpha) {
  for (SystemColor name :
       {SystemColor::label, SystemColor::secondaryLabel, SystemColor::separator,
        SystemColor::windowBackground, SystemColor::controlAccent, SystemColor::keyboardFocusIndicator}) {
    const Color color = Color::system(name);
    EXPECT_NE(color.resolved(Appearance::aqua), color.resolved(Appearance::darkAqua));
    // The alpha is set before an appearance is chosen, so the colour has to carry it until then;
    // it replaces the resolved alpha and is not multiplied with it.
    const RgbaComponents faded = color.withAlphaComponent(0.18).resolved(Appearance::darkAqua);
    RgbaComponents expected = color.resolved(Appearance::darkAqua);
    expected.alpha = 0.18;
    EXPECT_EQ(faded, expected);
  }
}

TEST(Color, FixedColoursIgnoreTheAppearanceAndClampComponents) {
  const Color red = Color::calibratedRGB(0.92, 0.12, 0.17, 1);
  EXPECT_EQ(red.resolved(Appearance::aqua), red.resolved(Appearance::darkAqua));
  EXPECT_EQ(Color::calibratedWhite(0.94).resolved(Appearance::aqua), (RgbaComponents{0.94, 0.94, 0.94, 1}));
  // Each component is clamped on its own: 2 becomes 1, -1 becomes 0 and the alpha of 3 becomes 1.
  EXPECT_EQ(Color::calibratedRGB(2, -1, 0.5, 3).resolved(Appearance::aqua), (RgbaComponents{1, 0, 0.5, 1}));
  EXPECT_EQ(red.withAlphaComponent(0.5).resolved(Appearance::aqua).alpha, 0.5);
}

}  // namespace
}  // namespace velmora::graphics
