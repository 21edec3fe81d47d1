/*
 * Paints a translucent rounded plate that fills the view, its grey picked by the canvas's light or
 * dark appearance, with an optional tint on top.
 */
#include "kit/GlassEffectView.h"

#include "graphics/Canvas.h"
#include "graphics/CanvasPath.h"

namespace velmora::kit {

void GlassEffectView::setCornerRadius(double radius) {
  if (radius == cornerRadius_) return;
  cornerRadius_ = radius;
  setNeedsDisplay(true);
}

void GlassEffectView::setTintColor(std::optional<graphics::Color> color) {
  if (color == tintColor_) return;
  tintColor_ = std::move(color);
  setNeedsDisplay(true);
}

void GlassEffectView::drawRect(const Rect&) {
  graphics::Canvas* canvas = graphics::GraphicsContext::current();
  if (!canvas) return;
  const bool dark = canvas->appearance() == graphics::Appearance::darkAqua;
  const graphics::Path plate = graphics::Path::roundedRect(bounds(), cornerRadius_, cornerRadius_);
  canvas->fill(plate, dark ? graphics::Color::calibratedWhite(0.2, 0.55)
                           : graphics::Color::calibratedWhite(0.97, 0.55));
  // Laid over the grey rather than replacing it, so the tint's alpha decides how much of the plate
  // shows through.
  if (tintColor_) canvas->fill(plate, *tintColor_);
}

}  // namespace velmora::kit
