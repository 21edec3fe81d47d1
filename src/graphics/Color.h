#pragma once

#include <optional>

namespace velmora::graphics {

// The two looks a view can have; system colours resolve differently in each.
enum class Appearance { aqua, darkAqua };

// The named colours of the system that the program draws with. They are dynamic: each resolves to
// concrete components only for an appearance.
enum class SystemColor {
  label,
  secondaryLabel,
  separator,
  windowBackground,
  controlAccent,
  keyboardFocusIndicator,
};

// Concrete components, 0 to 1, not premultiplied, in the one RGB space the drawing layer has (sRGB).
struct RgbaComponents {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  friend bool operator==(const RgbaComponents&, const RgbaComponents&) = default;
};

// A colour as drawing code names it: fixed components, or a system colour (optionally with its
// alpha replaced) that resolves against the appearance it is drawn in.
//
// Calibrated and device colours are the same here: the drawing layer does no colour management, so
// components go to the bitmap unchanged.
class Color {
 public:
  static Color calibratedRGB(double red, double green, double blue, double alpha = 1);
  static Color deviceRGB(double red, double green, double blue, double alpha = 1);
  static Color sRGB(double red, double green, double blue, double alpha = 1);
  static Color calibratedWhite(double white, double alpha = 1);
  static Color system(SystemColor name);

  static Color black() { return calibratedWhite(0); }
  static Color white() { return calibratedWhite(1); }
  static Color clear() { return calibratedWhite(0, 0); }

  // The same colour with alpha replaced (for a system colour, applied after resolution).
  Color withAlphaComponent(double alpha) const;

  RgbaComponents resolved(Appearance appearance) const;

  std::optional<SystemColor> systemName() const { return system_; }

  friend bool operator==(const Color&, const Color&) = default;

 private:
  Color() = default;

  RgbaComponents components_;
  std::optional<SystemColor> system_;
  std::optional<double> alphaOverride_;
};

}  // namespace velmora::graphics
