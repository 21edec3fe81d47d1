#pragma once

#include <optional>

#include "graphics/Image.h"
#include "kit/View.h"

namespace velmora::kit {

// NSImageScaling.
enum class ImageScaling {
  proportionallyDown = 0,
  axesIndependently = 1,
  none = 2,
  proportionallyUpOrDown = 3
};

// NSImageView without a frame or editing: shows one image in its bounds.
class ImageView : public View {
 public:
  using View::View;

  const std::optional<graphics::Image>& image() const { return image_; }
  void setImage(std::optional<graphics::Image> image);
  ImageScaling imageScaling() const { return imageScaling_; }
  void setImageScaling(ImageScaling scaling);

  void drawRect(const Rect& dirtyRect) override;

 private:
  std::optional<graphics::Image> image_;
  ImageScaling imageScaling_ = ImageScaling::proportionallyDown;
};

}  // namespace velmora::kit
