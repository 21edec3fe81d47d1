/*
 * Keeps two kinds of colour in one type: fixed components, clamped when the colour is made, and
 * system colours, which stay a name until resolved() looks up their values for an appearance. The
 * RGB and white factories all end in calibratedRGB, so equal numbers give equal colours whichever
 * factory made them.
 */
#include "graphics/Color.h"

#include <algorithm>

namespace velmora::graphics {

namespace {

double unit(double v) {
  return std::clamp(v, 0.0, 1.0);
}

// Light and dark values of each system colour.
RgbaComponents systemComponents(SystemColor name, Appearance appearance) {
  const bool dark = appearance == Appearance::darkAqua;
  switch (name) {
    case SystemColor::label:
      return dark ? RgbaComponents{1, 1, 1, 0.85} : RgbaComponents{0, 0, 0, 0.85};
    case SystemColor::secondaryLabel:
      return dark ? RgbaComponents{1, 1, 1, 0.55} : RgbaComponents{0, 0, 0, 0.5};
    case SystemColor::separator:
      return dark ? RgbaComponents{1, 1, 1, 0.1} : RgbaComponents{0, 0, 0, 0.1};
    case SystemColor::windowBackground:
      return dark ? RgbaComponents{0.196, 0.196, 0.196, 1} : RgbaComponents{0.925, 0.925, 0.925, 1};
    case SystemColor::controlAccent:
      return dark ? RgbaComponents{0.039, 0.518, 1, 1} : RgbaComponents{0, 0.478, 1, 1};
    case SystemColor::keyboardFocusIndicator:
      return dark ? RgbaComponents{0.102, 0.663, 1, 0.5} : RgbaComponents{0, 0.404, 0.957, 0.5};
  }
  // Reached only by a value outside the enumerators; the default components are opaque black.
  return {};
}

}  // namespace

Color Color::calibratedRGB(double red, double green, double blue, double alpha) {
  Color c;
  c.components_ = {unit(red), unit(green), unit(blue), unit(alpha)};
  return c;
}

Color Color::deviceRGB(double red, double green, double blue, double alpha) {
  return calibratedRGB(red, green, blue, alpha);
}

Color Color::sRGB(double red, double green, double blue, double alpha) {
  return calibratedRGB(red, green, blue, alpha);
}

Color Color::calibratedWhite(double white, double alpha) {
  return calibratedRGB(white, white, white, alpha);
}

Color Color::system(SystemColor name) {
  Color c;
  c.system_ = name;
  return c;
}

Color Color::withAlphaComponent(double alpha) const {
  Color c = *this;
  // A system colour has no alpha of its own until it is resolved, so the new one is kept aside for
  // resolved(). It replaces the table's alpha and does not multiply it: label with 0.5 resolves to
  // 0.5, not 0.425.
  if (system_) {
    c.alphaOverride_ = unit(alpha);
  } else {
    c.components_.alpha = unit(alpha);
  }
  return c;
}

RgbaComponents Color::resolved(Appearance appearance) const {
  if (!system_) return components_;
  RgbaComponents c = systemComponents(*system_, appearance);
  if (alphaOverride_) c.alpha = *alphaOverride_;
  return c;
}

}  // namespace velmora::graphics
