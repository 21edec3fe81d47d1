/*
 * Paints a rounded, translucent plate over the view's bounds, lighter or darker with the canvas's
 * appearance. The setters ask for a redraw only when the value changes.
 */
#include "kit/GlassEffectView.h"

#include "kit/Canvas.h"
#include "kit/CanvasPath.h"

namespace velmora::kit {

void GlassEffectView::setCornerRadius(double radius) {
  if (radius == cornerRadius_) return;
  cornerRadius_ = radius;
  setNeedsDisplay(true);
}

void GlassEffectView::setTintColor(std::optional<Color> color) {
  if (color == tintColor_) return;
  tintColor_ = std::move(color);
  setNeedsDisplay(true);
}

void GlassEffectView::drawRect(const Rect&) {
  Canvas* canvas = GraphicsContext::current();
  if (!canvas) return;
  const bool dark = canvas->appearance() == Appearance::darkAqua;
  const Path plate = Path::roundedRect(bounds(), cornerRadius_, cornerRadius_);
  canvas->fill(plate, dark ? Color::calibratedWhite(0.2, 0.55) : Color::calibratedWhite(0.97, 0.55));
  // The tint goes over the grey base, so a translucent tint blends with it.
  if (tintColor_) canvas->fill(plate, *tintColor_);
}

}  // namespace velmora::kit
