/*
 * Checks how the bar's look follows from the appearance, the display options, the glass support
 * and a plate captured from the Dock. What decides the look is passed in one input, including the
 * appearance the glass was last coloured for, so the tests change a few fields and call
 * barAppearance again. The expected results show which surface acts as the plate: the bar's own
 * background, the glass, or the Dock's artwork. The remaining tests call the smaller helpers for
 * plate geometry and wallpaper tint directly.
 */
#include <gtest/gtest.h>

#include "ui/BarAppearance.h"

namespace velmora {
namespace {

using graphics::Appearance;
using graphics::Color;
using graphics::SystemColor;
using kit::VisualEffectBlendingMode;
using kit::VisualEffectMaterial;

const Rect kBounds(0, 0, 400, 72);  // a bottom bar of tile size 48

// Gives a bar that draws itself. The fields left at their defaults mean no glass, no native
// artwork and both display options off; tests switch on what they need.
BarAppearanceInput ownDrawing(std::optional<Appearance> appearance) {
  BarAppearanceInput input;
  input.appearance = appearance;
  input.bounds = kBounds;
  input.tileSize = 48;
  return input;
}

TEST(BarAppearance, MaterialBlendingAndBorderByAppearanceAndDisplayOptions) {
  struct Case {
    const char* what;
    std::optional<Appearance> appearance;
    bool reduceTransparency, increaseContrast;
    VisualEffectBlendingMode blending;
    VisualEffectMaterial material;
    std::optional<Color> layerColor;
    double borderWidth;
    SystemColor borderColor;
  };
  const auto windowBackground = Color::system(SystemColor::windowBackground);
  // The two options act on separate parts. Increase contrast changes only the border, from 0.7 in
  // separator to 2.0 in label, while reduce transparency changes blending, material and layer
  // colour and overrides the dark material. The "both" row shows them combined, and "no match"
  // falls back to the light material.
  const Case cases[] = {
      {"light", Appearance::aqua, false, false, VisualEffectBlendingMode::behindWindow,
       VisualEffectMaterial::menu, std::nullopt, 0.7, SystemColor::separator},
      {"dark", Appearance::darkAqua, false, false, VisualEffectBlendingMode::behindWindow,
       VisualEffectMaterial::hudWindow, std::nullopt, 0.7, SystemColor::separator},
      {"no match", std::nullopt, false, false, VisualEffectBlendingMode::behindWindow,
       VisualEffectMaterial::menu, std::nullopt, 0.7, SystemColor::separator},
      {"increase contrast", Appearance::aqua, false, true, VisualEffectBlendingMode::behindWindow,
       VisualEffectMaterial::menu, std::nullopt, 2.0, SystemColor::label},
      {"reduce transparency", Appearance::darkAqua, true, false, VisualEffectBlendingMode::withinWindow,
       VisualEffectMaterial::windowBackground, windowBackground, 0.7, SystemColor::separator},
      {"both", Appearance::aqua, true, true, VisualEffectBlendingMode::withinWindow,
       VisualEffectMaterial::windowBackground, windowBackground, 2.0, SystemColor::label},
  };
  for (const auto& c : cases) {
    BarAppearanceInput input = ownDrawing(c.appearance);
    input.reduceTransparency = c.reduceTransparency;
    input.increaseContrast = c.increaseContrast;
    const BarAppearance look = barAppearance(input);
    EXPECT_EQ(look.backgroundState, kit::VisualEffectState::active) << c.what;
    EXPECT_EQ(look.backgroundBlending, c.blending) << c.what;
    EXPECT_EQ(look.backgroundMaterial, c.material) << c.what;
    EXPECT_EQ(look.backgroundLayerColor, c.layerColor) << c.what;
    EXPECT_DOUBLE_EQ(look.borderWidth, c.borderWidth) << c.what;
    EXPECT_EQ(look.borderColor, Color::system(c.borderColor)) << c.what;
    // Without glass the bar's own background is the plate, at the bounds with its own radius.
    EXPECT_FALSE(look.backgroundHidden) << c.what;
    EXPECT_FALSE(look.plateSuppressed) << c.what;
    EXPECT_EQ(look.plateFrame, kBounds) << c.what;
    EXPECT_DOUBLE_EQ(look.plateCornerRadius, 20) << c.what;
    EXPECT_FALSE(look.glassUpdate) << c.what;
  }
}

TEST(BarAppearance, NativeArtworkTakesTheDocksPlateAndNoBorder) {
  BarAppearanceInput input = ownDrawing(Appearance::aqua);
  // Contrast is raised on purpose: by itself it would give a border of 2.0, so a width of 0 shows
  // that native artwork takes precedence.
  input.increaseContrast = true;
  input.nativeArtworkApplied = true;
  // Differs from kBounds in every edge, so the result shows which of the two frames was used.
  input.nativePlateFrame = Rect(10, 4, 500, 60);
  const BarAppearance withPlate = barAppearance(input);
  EXPECT_DOUBLE_EQ(withPlate.borderWidth, 0);
  EXPECT_FALSE(withPlate.plateSuppressed);
  EXPECT_EQ(withPlate.plateFrame, Rect(10, 4, 500, 60));
  // The radius is 0.28 of the frame's height: 60 points give 16.8. The tolerance absorbs
  // floating-point rounding.
  EXPECT_NEAR(withPlate.plateCornerRadius, 60 * 0.28, 1e-12);

  // A capture without a plate frame (Reduce Transparency) carries the Dock's own plate.
  input.nativePlateFrame.reset();
  // With glass available, this shows that a suppressed plate hides both the background and the
  // glass, so neither is drawn behind the artwork.
  input.hasGlass = true;
  const BarAppearance suppressed = barAppearance(input);
  EXPECT_TRUE(suppressed.plateSuppressed);
  EXPECT_TRUE(suppressed.backgroundHidden);
  EXPECT_TRUE(suppressed.glassHidden);
  EXPECT_FALSE(suppressed.glassUpdate);
  EXPECT_DOUBLE_EQ(suppressed.borderWidth, 0);
}

TEST(BarAppearance, GlassBranchFromMacOS26) {
  // The major version decides: 25.9 is still without glass and 26.0 is the first with it.
  EXPECT_FALSE(hasGlassEffect({25, 9, 0}));
  EXPECT_TRUE(hasGlassEffect({26, 0, 0}));
  EXPECT_TRUE(hasGlassEffect({27, 1, 0}));

  BarAppearanceInput input = ownDrawing(Appearance::darkAqua);
  input.hasGlass = true;
  const BarAppearance dark = barAppearance(input);
  EXPECT_TRUE(dark.glassInUse);
  EXPECT_FALSE(dark.glassHidden);
  EXPECT_TRUE(dark.backgroundHidden);
  // No glass appearance has been stored yet, so the first application has to deliver the colours.
  ASSERT_TRUE(dark.glassUpdate);
  EXPECT_EQ(dark.glassUpdate->controls, (GlassColorControls{1.15, 0.94, -0.034, std::nullopt}));
  EXPECT_EQ(dark.glassUpdate->appearance, Appearance::darkAqua);

  // Re-applying in the same mode changes no glass colour.
  input.glassAppearance = Appearance::darkAqua;
  // glassAppearance now equals the current appearance, so no update is returned.
  EXPECT_FALSE(barAppearance(input).glassUpdate);

  // Switching to light mode.
  input.appearance = Appearance::aqua;
  const BarAppearance light = barAppearance(input);
  ASSERT_TRUE(light.glassUpdate);
  EXPECT_EQ(light.glassUpdate->controls,
            (GlassColorControls{1.2, 1.0, -0.056, Color::black().withAlphaComponent(0.025)}));
  EXPECT_EQ(light.glassUpdate->appearance, Appearance::aqua);

  // An appearance that matches neither look, after one that did: the light colours, nothing stored.
  input.appearance.reset();
  // The stored appearance is still dark and the current one is empty. They differ, so an update is
  // due.
  const BarAppearance unmatched = barAppearance(input);
  ASSERT_TRUE(unmatched.glassUpdate);
  EXPECT_EQ(unmatched.glassUpdate->controls, glassColorControls(false));
  EXPECT_FALSE(unmatched.glassUpdate->appearance);
  input.glassAppearance.reset();
  // With the stored appearance empty as well, the two are equal again and the light colours are
  // not sent a second time.
  EXPECT_FALSE(barAppearance(input).glassUpdate);
}

TEST(BarAppearance, ReduceTransparencyPutsTheBackgroundInPlaceOfTheGlass) {
  BarAppearanceInput input = ownDrawing(Appearance::darkAqua);
  input.hasGlass = true;
  input.reduceTransparency = true;
  const BarAppearance look = barAppearance(input);
  // hasGlass says only that the system offers glass; reduce transparency keeps it out of use.
  EXPECT_FALSE(look.glassInUse);
  EXPECT_TRUE(look.glassHidden);
  EXPECT_FALSE(look.backgroundHidden);
  EXPECT_EQ(look.backgroundMaterial, VisualEffectMaterial::windowBackground);
  // The stored appearance is empty and the current one dark, which would call for an update if the
  // glass were in use.
  EXPECT_FALSE(look.glassUpdate);
}

TEST(BarAppearance, PlateFrameAndCornerRadius) {
  // Without native artwork the captured frame is ignored, even when one is given, and the plate
  // fills the bounds.
  EXPECT_EQ(barPlateFrame(false, Rect(1, 2, 3, 4), kBounds), kBounds);
  EXPECT_EQ(barPlateFrame(true, Rect(1, 2, 3, 4), kBounds), Rect(1, 2, 3, 4));
  EXPECT_FALSE(barPlateFrame(true, std::nullopt, kBounds));
  EXPECT_DOUBLE_EQ(barPlateCornerRadius(false, std::nullopt, kBounds, 12), 12);
  EXPECT_DOUBLE_EQ(barPlateCornerRadius(true, Rect(0, 0, 100, 50), kBounds, 12), 14);
  // The three cases in turn: the bar's own radius 12 passes through, a native plate 50 points high
  // gives 50 * 0.28 = 14, and artwork without a plate frame gives 0.
  EXPECT_DOUBLE_EQ(barPlateCornerRadius(true, std::nullopt, kBounds, 12), 0);
}

TEST(BarAppearance, WallpaperTint) {
  const platform::OperatingSystemVersion glassSystem{26, 0, 0};
  EXPECT_TRUE(wallpaperTintWanted(glassSystem, true, false, true));
  // Each refusal from here on changes a single argument of the accepted call above, so every
  // condition is shown to be necessary by itself.
  EXPECT_FALSE(wallpaperTintWanted({15, 5, 0}, true, false, true));
  EXPECT_FALSE(wallpaperTintWanted(glassSystem, false, false, true));
  EXPECT_FALSE(wallpaperTintWanted(glassSystem, true, true, true));
  EXPECT_FALSE(wallpaperTintWanted(glassSystem, true, false, false));
  // Both colours are resolved for aqua, so the difference between them comes from the flag and not
  // from the appearance used to resolve them.
  EXPECT_EQ(wallpaperTintColor(true).resolved(Appearance::aqua),
            (graphics::RgbaComponents{0.66, 0.66, 0.66, 0.16}));
  EXPECT_EQ(wallpaperTintColor(false).resolved(Appearance::aqua),
            (graphics::RgbaComponents{0.23, 0.23, 0.23, 0.51}));
}

}  // namespace
}  // namespace velmora
