/*
 * Fills the view's bounds with a single tint chosen from the material and the canvas's appearance.
 * The material and blending-mode setters ask for a redraw only when the value differs. Drawing
 * reads neither the blending mode nor the state.
 */
#include "kit/VisualEffectView.h"

#include "graphics/Canvas.h"

namespace velmora::kit {

void VisualEffectView::setMaterial(VisualEffectMaterial material) {
  if (material == material_) return;
  material_ = material;
  setNeedsDisplay(true);
}

void VisualEffectView::setBlendingMode(VisualEffectBlendingMode mode) {
  if (mode == blendingMode_) return;
  blendingMode_ = mode;
  setNeedsDisplay(true);
}

void VisualEffectView::setState(VisualEffectState state) {
  state_ = state;
}

void VisualEffectView::drawRect(const Rect&) {
  graphics::Canvas* canvas = graphics::GraphicsContext::current();
  // The canvas is current only while a window draws its view tree, so a call outside that draws
  // nothing.
  if (!canvas) return;
  const bool dark = canvas->appearance() == graphics::Appearance::darkAqua;
  // windowBackground keeps this starting colour, and hudWindow uses one dark tint for both
  // appearances.
  graphics::Color tint = graphics::Color::system(graphics::SystemColor::windowBackground);
  switch (material_) {
    case VisualEffectMaterial::windowBackground:
      break;
    case VisualEffectMaterial::hudWindow:
      tint = graphics::Color::calibratedWhite(0.12, 0.78);
      break;
    case VisualEffectMaterial::popover:
      tint =
          dark ? graphics::Color::calibratedWhite(0.20, 0.86) : graphics::Color::calibratedWhite(0.96, 0.86);
      break;
    case VisualEffectMaterial::menu:
      tint =
          dark ? graphics::Color::calibratedWhite(0.16, 0.72) : graphics::Color::calibratedWhite(0.93, 0.72);
      break;
  }
  canvas->fill(bounds(), tint);
}

}  // namespace velmora::kit
