/*
 * Works out a bar's look as plain values, from its inputs alone, and leaves applying them to the
 * caller. barAppearance first decides which plate shows, the background, the glass or neither,
 * then fills in the frame, the corners, any glass update and the border. The wallpaper tint is
 * decided separately, by its own two functions.
 */
#include "ui/BarAppearance.h"

#include <algorithm>

#include "ui/BarLayout.h"

namespace velmora {

bool hasGlassEffect(const platform::OperatingSystemVersion& version) {
  return version.majorVersion >= 26;
}

std::optional<Rect> barPlateFrame(bool nativeArtworkApplied, const std::optional<Rect>& nativePlateFrame,
                                  const Rect& bounds) {
  return nativeArtworkApplied ? nativePlateFrame : std::optional<Rect>(bounds);
}

double barPlateCornerRadius(bool nativeArtworkApplied, const std::optional<Rect>& nativePlateFrame,
                            const Rect& bounds, double tileSize) {
  const auto plate = barPlateFrame(nativeArtworkApplied, nativePlateFrame, bounds);
  if (!plate) return 0;
  // A plate of 600 by 80 gets a radius of 22.4.
  if (nativeArtworkApplied) return std::min(plate->width(), plate->height()) * 0.28;
  return barOwnCornerRadius(tileSize);
}

GlassColorControls glassColorControls(bool dark) {
  if (dark) return {1.15, 0.94, -0.034, std::nullopt};
  return {1.2, 1.0, -0.056, graphics::Color::black().withAlphaComponent(0.025)};
}

BarAppearance barAppearance(const BarAppearanceInput& input) {
  using graphics::Color;
  using graphics::SystemColor;
  BarAppearance result;
  // An absent appearance counts as light.
  const bool dark = input.appearance == graphics::Appearance::darkAqua;

  result.backgroundState = kit::VisualEffectState::active;
  if (input.reduceTransparency) {
    result.backgroundBlending = kit::VisualEffectBlendingMode::withinWindow;
    result.backgroundMaterial = kit::VisualEffectMaterial::windowBackground;
    result.backgroundLayerColor = Color::system(SystemColor::windowBackground);
  } else {
    result.backgroundBlending = kit::VisualEffectBlendingMode::behindWindow;
    result.backgroundMaterial = dark ? kit::VisualEffectMaterial::hudWindow : kit::VisualEffectMaterial::menu;
  }

  // A capture without a plate frame is the plain screenshot, which carries the Dock's own plate.
  result.plateSuppressed = input.nativeArtworkApplied && !input.nativePlateFrame;
  result.glassInUse = input.hasGlass && !input.reduceTransparency;
  // Without suppression exactly one of background and glass shows: the glass when in use, else the
  // background. Suppression hides both, so that no second plate is drawn over the one in the
  // image.
  result.backgroundHidden = result.plateSuppressed || result.glassInUse;
  result.glassHidden = !(result.glassInUse && !result.plateSuppressed);

  if (!result.plateSuppressed) {
    // The native frame is present here, since applied artwork without one has set plateSuppressed.
    result.plateFrame = input.nativeArtworkApplied ? *input.nativePlateFrame : input.bounds;
    result.plateCornerRadius = barPlateCornerRadius(input.nativeArtworkApplied, input.nativePlateFrame,
                                                    input.bounds, input.tileSize);
    if (result.glassInUse) {
      // Compares with what the glass was last given, so repeated calls give no update. If the
      // appearance goes from dark aqua to absent, the update carries the light controls and an
      // absent appearance to store. While the glass is unused or the plate suppressed no update is
      // given, and the difference is picked up by a later call.
      const bool changed =
          input.appearance ? input.appearance != input.glassAppearance : input.glassAppearance.has_value();
      if (changed)
        result.glassUpdate = BarAppearance::GlassUpdate{glassColorControls(dark), input.appearance};
    }
  }

  if (input.nativeArtworkApplied) {
    result.borderWidth = 0;
  } else {
    result.borderWidth = input.increaseContrast ? 2.0 : 0.7;
  }
  result.borderColor = Color::system(input.increaseContrast ? SystemColor::label : SystemColor::separator);
  return result;
}

bool wallpaperTintWanted(const platform::OperatingSystemVersion& version, bool barPanelVisible,
                         bool reduceTransparency, bool hasBar) {
  return hasGlassEffect(version) && barPanelVisible && !reduceTransparency && hasBar;
}

graphics::Color wallpaperTintColor(bool dark) {
  return dark ? graphics::Color::sRGB(0.66, 0.66, 0.66, 0.16) : graphics::Color::sRGB(0.23, 0.23, 0.23, 0.51);
}

}  // namespace velmora
