#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Geometry.h"
#include "graphics/CanvasTransform.h"
#include "graphics/Color.h"
#include "kit/Animation.h"

namespace velmora::kit {

class View;

// A Core Image filter attached to a layer, by name and numeric input parameters.
struct LayerFilter {
  std::string name;
  std::map<std::string, double> parameters;

  // CIFilter(name:): the filters this toolkit knows ("CIColorControls", whose inputs are
  // "inputSaturation", "inputContrast" and "inputBrightness"); nothing for any other name.
  static std::optional<LayerFilter> named(std::string_view name);

  friend bool operator==(const LayerFilter&, const LayerFilter&) = default;
};

// CALayer of a layer-backed view. Its geometry is its view's frame; the transform applies about the
// anchor point, which is the lower-left corner (0, 0) for a view's layer, and changes only what is
// drawn, never the view's geometry or hit testing. Colours stay dynamic and resolve for the view's
// appearance when drawn.
class Layer {
 public:
  explicit Layer(View& view) : view_(view) {}
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  View& view() const { return view_; }

  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool masks);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);
  const std::optional<graphics::Color>& borderColor() const { return borderColor_; }
  void setBorderColor(std::optional<graphics::Color> color);
  const std::optional<graphics::Color>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<graphics::Color> color);
  // Unit coordinates of the layer's size.
  Point anchorPoint() const { return anchorPoint_; }
  void setAnchorPoint(Point anchor);
  graphics::AffineTransform affineTransform() const { return transform_; }
  void setAffineTransform(const graphics::AffineTransform& transform);
  const std::vector<LayerFilter>& filters() const { return filters_; }
  void setFilters(std::vector<LayerFilter> filters);

  // add(_:forKey:): replaces an animation under the same key.
  void addAnimation(KeyframeAnimation animation, std::string key);
  const KeyframeAnimation* animationForKey(std::string_view key) const;
  std::vector<std::string> animationKeys() const;
  void removeAnimationForKey(std::string_view key);
  void removeAllAnimations();

 private:
  void changed();

  View& view_;
  double cornerRadius_ = 0;
  bool masksToBounds_ = false;
  double borderWidth_ = 0;
  std::optional<graphics::Color> borderColor_;
  std::optional<graphics::Color> backgroundColor_;
  Point anchorPoint_{0, 0};
  graphics::AffineTransform transform_;
  std::vector<LayerFilter> filters_;
  std::vector<std::pair<std::string, KeyframeAnimation>> animations_;  // in the order they were added
};

}  // namespace velmora::kit
