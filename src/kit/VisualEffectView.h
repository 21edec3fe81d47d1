#pragma once

#include "kit/View.h"

namespace velmora::kit {

// NSVisualEffectView.Material values the program uses.
enum class VisualEffectMaterial { menu = 5, popover = 6, windowBackground = 12, hudWindow = 13 };
// NSVisualEffectView.BlendingMode.
enum class VisualEffectBlendingMode { behindWindow = 0, withinWindow = 1 };
// NSVisualEffectView.State.
enum class VisualEffectState { followsWindowActiveState = 0, active = 1, inactive = 2 };

// NSVisualEffectView: the translucent material behind a bar. Nothing behind the window is blurred
// here; the view draws the material's tint for its appearance, which is what a render shows.
class VisualEffectView : public View {
 public:
  using View::View;

  VisualEffectMaterial material() const { return material_; }
  void setMaterial(VisualEffectMaterial material);
  VisualEffectBlendingMode blendingMode() const { return blendingMode_; }
  void setBlendingMode(VisualEffectBlendingMode mode);
  VisualEffectState state() const { return state_; }
  void setState(VisualEffectState state);

  void drawRect(const Rect& dirtyRect) override;

 private:
  VisualEffectMaterial material_ = VisualEffectMaterial::menu;
  VisualEffectBlendingMode blendingMode_ = VisualEffectBlendingMode::behindWindow;
  VisualEffectState state_ = VisualEffectState::followsWindowActiveState;
};

}  // namespace velmora::kit
