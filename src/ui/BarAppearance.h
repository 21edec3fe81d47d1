#pragma once

#include <optional>

#include "base/Geometry.h"
#include "graphics/Color.h"
#include "kit/VisualEffectView.h"
#include "platform/Process.h"

// How a bar's plate looks for the system's appearance and accessibility display options: the
// translucent background, the glass of newer systems, the plate's frame and corners, the border,
// and the wallpaper tint behind a glass bar.
namespace velmora {

// The glass view and the wallpaper tint exist from macOS 26 on.
bool hasGlassEffect(const platform::OperatingSystemVersion& version);

// The plate: the Dock's plate frame inside the bar while native artwork is applied (absent when the
// capture carries its own plate), else the bar's bounds.
std::optional<Rect> barPlateFrame(bool nativeArtworkApplied, const std::optional<Rect>& nativePlateFrame,
                                  const Rect& bounds);
// 0 without a plate; 0.28 of the Dock plate's shorter side while artwork is applied; else the bar's
// own corner radius.
double barPlateCornerRadius(bool nativeArtworkApplied, const std::optional<Rect>& nativePlateFrame,
                            const Rect& bounds, double tileSize);

struct GlassColorControls {
  double saturation = 1;
  double contrast = 1;
  double brightness = 0;
  std::optional<graphics::Color> tint;  // none for dark

  friend bool operator==(const GlassColorControls&, const GlassColorControls&) = default;
};

GlassColorControls glassColorControls(bool dark);

struct BarAppearanceInput {
  bool reduceTransparency = false;
  bool increaseContrast = false;
  // The bar's effective appearance matched against aqua and dark aqua; absent when neither matches.
  std::optional<graphics::Appearance> appearance;
  bool nativeArtworkApplied = false;
  std::optional<Rect> nativePlateFrame;
  Rect bounds;
  double tileSize = 0;
  bool hasGlass = false;                                // the bar has a glass view (hasGlassEffect)
  std::optional<graphics::Appearance> glassAppearance;  // the appearance last given to the glass
};

struct BarAppearance {
  kit::VisualEffectState backgroundState = kit::VisualEffectState::active;
  kit::VisualEffectBlendingMode backgroundBlending = kit::VisualEffectBlendingMode::behindWindow;
  kit::VisualEffectMaterial backgroundMaterial = kit::VisualEffectMaterial::menu;
  std::optional<graphics::Color>
      backgroundLayerColor;  // the window background colour with Reduce Transparency
  double borderWidth = 0.7;
  graphics::Color borderColor = graphics::Color::system(graphics::SystemColor::separator);

  // No plate of the bar's own: the captured image shows the Dock's. Frames and radius are then unset.
  bool plateSuppressed = false;
  Rect plateFrame;  // for the background and, in use, the glass
  double plateCornerRadius = 0;
  bool backgroundHidden = false;
  bool glassInUse = false;  // a glass view exists and Reduce Transparency is off
  bool glassHidden = true;  // only meaningful when a glass view exists

  // Present when the glass's colours must change: the controls to set and the appearance to store
  // in place of the bar's `glassAppearance`. Absent leaves both as they are.
  struct GlassUpdate {
    GlassColorControls controls;
    std::optional<graphics::Appearance> appearance;
  };
  std::optional<GlassUpdate> glassUpdate;
};

// Everything applyAppearance sets, for one call.
BarAppearance barAppearance(const BarAppearanceInput& input);

// Whether a tint panel shows behind the bar: macOS 26 or later, the bar panel visible, Reduce
// Transparency off, and a bar.
bool wallpaperTintWanted(const platform::OperatingSystemVersion& version, bool barPanelVisible,
                         bool reduceTransparency, bool hasBar);
// The tint's colour for a dark or light bar.
graphics::Color wallpaperTintColor(bool dark);

}  // namespace velmora
