#pragma once

#include <optional>

#include "graphics/Color.h"
#include "kit/View.h"

namespace velmora::kit {

// NSGlassEffectView (macOS 26 and later): the glass plate of newer systems, with a style, a corner
// radius and an optional tint. Colour adjustments go on its layer as filters.
class GlassEffectView : public View {
 public:
  using View::View;

  int style() const { return style_; }
  void setStyle(int style) { style_ = style; }
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  const std::optional<graphics::Color>& tintColor() const { return tintColor_; }
  void setTintColor(std::optional<graphics::Color> color);

  void drawRect(const Rect& dirtyRect) override;

 private:
  int style_ = 0;
  double cornerRadius_ = 0;
  std::optional<graphics::Color> tintColor_;
};

}  // namespace velmora::kit
