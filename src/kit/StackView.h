#pragma once

#include <memory>
#include <vector>

#include "kit/View.h"

namespace velmora::kit {

// NSUserInterfaceLayoutOrientation and the NSStackView alignments in use.
enum class StackOrientation { horizontal, vertical };
enum class StackAlignment { leading, centerY };

// NSStackView, as far as the program uses it: arranged subviews one after another with a fixed
// spacing, a vertical stack from its top down, a horizontal one from its leading edge on. Hidden
// views are detached: they take no room and no spacing.
//
// A vertical stack gives each view its intrinsic width, capped at the stack's width, or the stack's
// whole width for a view whose width is matched to it; the view is as high as it needs at that width
// (a wrapping label wraps there). A horizontal stack gives each view its intrinsic width and shares
// what is left among the views without one (a plain view as a spacer); each view is centred on the
// stack's height (centerY) or sits at its bottom.
class StackView : public View {
 public:
  explicit StackView(StackOrientation orientation, Rect frame = {});

  StackOrientation orientation() const { return orientation_; }
  double spacing() const { return spacing_; }
  void setSpacing(double spacing);
  StackAlignment alignment() const { return alignment_; }
  void setAlignment(StackAlignment alignment);

  const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return arranged_; }
  // Appends `view` to the arranged views and makes it a subview.
  void addArrangedSubview(std::shared_ptr<View> view);
  // In a vertical stack: `view` is always as wide as the stack.
  void matchWidthToStack(const View& view);

  // The stack's own size: its views' intrinsic sizes with the spacing between them.
  Size intrinsicContentSize() const override;
  // A vertical stack's height when it is `width` wide.
  double heightForWidth(double width) const override;
  void layout() override;

 private:
  bool takesPart(const View& view) const { return !view.isHidden(); }
  bool matchesWidth(const View& view) const;
  double widthInVerticalStack(const View& view, double stackWidth) const;

  const StackOrientation orientation_;
  double spacing_ = 8;
  StackAlignment alignment_ = StackAlignment::leading;
  std::vector<std::shared_ptr<View>> arranged_;
  std::vector<const View*> widthMatched_;
};

}  // namespace velmora::kit
