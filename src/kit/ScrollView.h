#pragma once

#include <memory>
#include <optional>

#include "base/Geometry.h"
#include "graphics/Color.h"
#include "kit/View.h"

namespace velmora::kit {

class ScrollView;

// NSClipView: shows the part of its document view that its bounds cover; scrolling moves the bounds'
// origin. It clips everything of the document to itself, subviews included.
class ClipView : public View {
 public:
  explicit ClipView(Rect frame = {});

  View* documentView() const { return documentView_.get(); }
  void setDocumentView(std::shared_ptr<View> view);

  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool draws);
  const graphics::Color& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const graphics::Color& color);

  // Moves the bounds' origin to `point` (document coordinates of a document at (0, 0)), as given.
  void scrollToPoint(Point point);
  // The part of the document that shows, in the document's coordinates; null without a document.
  Rect documentVisibleRect() const;

  // Scrolls as little as possible to bring `rect` (in this view's coordinates) into sight, never past
  // the document's edges, and lets the enclosing scroll view reflect it. True when it scrolled.
  bool scrollRectToVisible(const Rect& rect) override;

  void drawRect(const Rect& dirtyRect) override;

 private:
  friend class ScrollView;

  // The origin nearest to `origin` that keeps the bounds within the document where they fit.
  Point constrainedOrigin(Point origin) const;

  std::shared_ptr<View> documentView_;
  bool drawsBackground_ = true;
  graphics::Color backgroundColor_ = graphics::Color::system(graphics::SystemColor::windowBackground);
};

// NSScroller.Style.
enum class ScrollerStyle { legacy = 0, overlay = 1 };

// What one scroller shows: the share of the document in sight and where that part starts (0 at the
// document's start: its left end, or its top, as scroll bars read).
struct ScrollerKnob {
  double proportion = 1;
  double value = 0;
  friend bool operator==(const ScrollerKnob&, const ScrollerKnob&) = default;
};

// NSScrollView: a clip view (its content view) that fills it, with optional horizontal and vertical
// scrollers. Overlay scrollers take no room and show only while scrolling, so at rest the scroll view
// draws nothing but its optional background; legacy scrollers take a 15-point strip each.
class ScrollView : public View {
 public:
  static constexpr double kLegacyScrollerWidth = 15;

  explicit ScrollView(Rect frame = {});

  ClipView& contentView() const { return *contentView_; }
  View* documentView() const { return contentView_->documentView(); }
  void setDocumentView(std::shared_ptr<View> view);
  Rect documentVisibleRect() const { return contentView_->documentVisibleRect(); }

  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool draws);
  const graphics::Color& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const graphics::Color& color);

  bool hasHorizontalScroller() const { return hasHorizontalScroller_; }
  void setHasHorizontalScroller(bool has);
  bool hasVerticalScroller() const { return hasVerticalScroller_; }
  void setHasVerticalScroller(bool has);
  // A scroller hides while the document fits along its axis.
  bool autohidesScrollers() const { return autohidesScrollers_; }
  void setAutohidesScrollers(bool autohides);
  ScrollerStyle scrollerStyle() const { return scrollerStyle_; }
  void setScrollerStyle(ScrollerStyle style);

  // Whether each scroller is shown now, and its knob as last reflected.
  bool horizontalScrollerShown() const;
  bool verticalScrollerShown() const;
  const ScrollerKnob& horizontalKnob() const { return horizontalKnob_; }
  const ScrollerKnob& verticalKnob() const { return verticalKnob_; }

  // Brings the scrollers in line with where `clipView` (the content view) is scrolled to.
  void reflectScrolledClipView(ClipView& clipView);
  // Lays the clip view out in the room the scrollers leave.
  void tile();

  // Scrolls the clip view by the event's deltas along each axis that has a scroller, never past the
  // document's edges. Without any scroller the event goes on up the responder chain.
  void scrollWheel(const Event& event) override;

  void setFrame(const Rect& frame) override;
  void drawRect(const Rect& dirtyRect) override;

 private:
  bool scrollerShown(bool has, double documentLength, double clipLength) const;

  std::shared_ptr<ClipView> contentView_;
  bool drawsBackground_ = true;
  graphics::Color backgroundColor_ = graphics::Color::system(graphics::SystemColor::windowBackground);
  bool hasHorizontalScroller_ = false;
  bool hasVerticalScroller_ = false;
  bool autohidesScrollers_ = false;
  ScrollerStyle scrollerStyle_ = ScrollerStyle::overlay;
  ScrollerKnob horizontalKnob_;
  ScrollerKnob verticalKnob_;
};

}  // namespace velmora::kit
