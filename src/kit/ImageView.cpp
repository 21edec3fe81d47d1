/*
 * Draws one image centred in the view's bounds, sized by the scaling mode.
 */
#include "kit/ImageView.h"

#include <algorithm>

#include "graphics/Canvas.h"

namespace velmora::kit {

void ImageView::setImage(std::optional<graphics::Image> image) {
  // Images are not compared: only going from none to none skips the redraw.
  if (!image && !image_) return;
  image_ = std::move(image);
  setNeedsDisplay(true);
}

void ImageView::setImageScaling(ImageScaling scaling) {
  if (scaling == imageScaling_) return;
  imageScaling_ = scaling;
  setNeedsDisplay(true);
}

void ImageView::drawRect(const Rect&) {
  graphics::Canvas* canvas = graphics::GraphicsContext::current();
  if (!canvas || !image_ || image_->isEmpty()) return;
  const Rect b = bounds();
  const Size size = image_->size();
  Size drawn = b.size;
  if (imageScaling_ != ImageScaling::axesIndependently && size.width > 0 && size.height > 0) {
    // The smaller ratio makes the whole image fit. A 200 by 100 image in 100 by 100 bounds gets
    // 0.5 and is drawn 100 by 50; a 50 by 50 one gets 2, which proportionallyDown cuts to 1.
    double factor = std::min(b.width() / size.width, b.height() / size.height);
    if (imageScaling_ == ImageScaling::none ||
        (imageScaling_ == ImageScaling::proportionallyDown && factor > 1)) {
      factor = 1;
    }
    drawn = {size.width * factor, size.height * factor};
  }
  const Rect destination(b.midX() - drawn.width / 2, b.midY() - drawn.height / 2, drawn.width, drawn.height);
  canvas->drawImage(*image_, destination, std::nullopt, graphics::CompositingOperation::sourceOver, 1,
                    graphics::ImageInterpolation::high);
}

}  // namespace velmora::kit
