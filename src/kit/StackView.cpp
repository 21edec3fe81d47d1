/*
 * Places the visible arranged views one after another and works out how much room they need
 * together. In a vertical stack heightForWidth and layout() use the same width rule and the same
 * clamped heights, so a measured height is the one that gets laid out. Changes of spacing,
 * alignment or views only ask for layout; frames move when View::layoutSubtreeIfNeeded calls
 * layout().
 */
#include "kit/StackView.h"

#include <algorithm>

namespace velmora::kit {

StackView::StackView(StackOrientation orientation, Rect frame) : View(frame), orientation_(orientation) {}

void StackView::setSpacing(double spacing) {
  if (spacing == spacing_) return;
  spacing_ = spacing;
  invalidateIntrinsicContentSize();
}

void StackView::setAlignment(StackAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  // Alignment has no part in the stack's size, so the views above need no new layout, unlike after
  // a change of spacing.
  setNeedsLayout(true);
}

void StackView::addArrangedSubview(std::shared_ptr<View> view) {
  if (!view) return;
  arranged_.push_back(view);
  addSubview(std::move(view));
  invalidateIntrinsicContentSize();
}

void StackView::matchWidthToStack(const View& view) {
  // Only the address is kept; matchesWidth compares it and never reads through it.
  if (!matchesWidth(view)) widthMatched_.push_back(&view);
  setNeedsLayout(true);
}

bool StackView::matchesWidth(const View& view) const {
  return std::find(widthMatched_.begin(), widthMatched_.end(), &view) != widthMatched_.end();
}

double StackView::widthInVerticalStack(const View& view, double stackWidth) const {
  if (matchesWidth(view)) return stackWidth;
  const double intrinsic = view.intrinsicContentSize().width;
  // A negative intrinsic width means the view has none. In a stack 200 wide, intrinsic widths of
  // 80, 320 and -1 give 80, 200 and 200.
  return intrinsic < 0 ? stackWidth : std::min(intrinsic, stackWidth);
}

Size StackView::intrinsicContentSize() const {
  double along = 0;
  double across = 0;
  int count = 0;
  for (const auto& view : arranged_) {
    if (!takesPart(*view)) continue;
    const Size size = view->intrinsicContentSize();
    const double main = orientation_ == StackOrientation::vertical ? size.height : size.width;
    const double cross = orientation_ == StackOrientation::vertical ? size.width : size.height;
    // A view without a length along the stack counts as zero; its negative value would shorten the
    // total.
    along += std::max(0.0, main);
    across = std::max(across, cross);
    ++count;
  }
  if (count > 1) along += spacing_ * (count - 1);
  return orientation_ == StackOrientation::vertical ? Size{across, along} : Size{along, across};
}

double StackView::heightForWidth(double width) const {
  if (orientation_ == StackOrientation::horizontal) return intrinsicContentSize().height;
  double height = 0;
  int count = 0;
  for (const auto& view : arranged_) {
    if (!takesPart(*view)) continue;
    height += std::max(0.0, view->heightForWidth(widthInVerticalStack(*view, width)));
    ++count;
  }
  return count > 1 ? height + spacing_ * (count - 1) : height;
}

void StackView::layout() {
  const Rect box = bounds();
  if (orientation_ == StackOrientation::vertical) {
    double top = box.maxY();
    for (const auto& view : arranged_) {
      if (!takesPart(*view)) continue;
      const double width = widthInVerticalStack(*view, box.width());
      const double height = std::max(0.0, view->heightForWidth(width));
      // `top` is the next view's upper edge. In a box 100 high with spacing 8, a first view 30
      // high gets y 70 and the second one's top is 62.
      view->setFrame(Rect(box.minX(), top - height, width, height));
      top -= height + spacing_;
    }
    return;
  }

  double fixed = 0;
  int flexible = 0;
  int count = 0;
  for (const auto& view : arranged_) {
    if (!takesPart(*view)) continue;
    const double width = view->intrinsicContentSize().width;
    if (width < 0) {
      ++flexible;
    } else {
      fixed += width;
    }
    ++count;
  }
  const double gaps = count > 1 ? spacing_ * (count - 1) : 0;
  // With 300 to fill, 120 fixed and 24 of gaps, two flexible views get 78 each. When the fixed
  // widths overflow the box, the share is 0, not negative.
  const double share = flexible > 0 ? std::max(0.0, box.width() - fixed - gaps) / flexible : 0;
  double x = box.minX();
  for (const auto& view : arranged_) {
    if (!takesPart(*view)) continue;
    const Size size = view->intrinsicContentSize();
    const double width = size.width < 0 ? share : size.width;
    const double height = size.height < 0 ? box.height() : std::min(size.height, box.height());
    const double y = alignment_ == StackAlignment::centerY ? box.midY() - height / 2 : box.minY();
    view->setFrame(Rect(x, y, width, height));
    x += width + spacing_;
  }
}

}  // namespace velmora::kit
