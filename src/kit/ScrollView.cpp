/*
 * Scrolls a document by shifting the bounds origin of a clipping view, and derives the scroller
 * knobs from where that leaves it. Wheel events and requests to show a rectangle compute an
 * origin, limit it to the document's frame and hand it to scrollToPoint, which has the enclosing
 * ScrollView recompute its knobs. Changes of document, size or scroller settings go through tile,
 * which sets the clip view's frame before it reflects the knobs. The knobs are stored between
 * calls, and drawRect paints them only in the legacy style.
 */
#include "kit/ScrollView.h"

#include <algorithm>

#include "graphics/Canvas.h"
#include "graphics/CanvasPath.h"

namespace velmora::kit {

namespace {

// The start of a stretch `visibleLength` long that shows `wanted` (preferring its start when it
// cannot show all of it), moving as little as possible from `current`.
double scrolledStart(double current, double visibleLength, double wantedMin, double wantedMax) {
  // With current 100 and a visible length of 50, a wanted stretch of 80 to 90 gives 80, one of 160
  // to 180 gives 130, and one of 110 to 120 leaves 100 as it is.
  if (wantedMin < current || wantedMax - wantedMin > visibleLength) return wantedMin;
  if (wantedMax > current + visibleLength) return wantedMax - visibleLength;
  return current;
}

// Keeps a stretch `visibleLength` long within [documentMin, documentMax] where it fits; a document
// shorter than the stretch shows from its start.
double constrainedStart(double start, double visibleLength, double documentMin, double documentMax) {
  // Returning here also keeps the clamp's upper limit above its lower one, which std::clamp
  // requires.
  if (documentMax - documentMin <= visibleLength) return documentMin;
  return std::clamp(start, documentMin, documentMax - visibleLength);
}

// `scrolled` is the distance already passed from the document's start. A document of 400 with 100
// visible, scrolled by 150, gives a proportion of 0.25 and a value of 150 / 300 = 0.5. A document
// that fits gets the default full-length knob, which also keeps both divisors positive.
ScrollerKnob knob(double documentLength, double visibleLength, double scrolled) {
  if (documentLength <= visibleLength || documentLength <= 0) return {};
  return {visibleLength / documentLength, std::clamp(scrolled / (documentLength - visibleLength), 0.0, 1.0)};
}

}  // namespace

// ClipView.

ClipView::ClipView(Rect frame) : View(frame) {
  // Descendants draw only where the clip view is: the layer's mask clips them all.
  setWantsLayer(true);
  layer()->setMasksToBounds(true);
}

void ClipView::setDocumentView(std::shared_ptr<View> view) {
  if (view == documentView_) return;
  if (documentView_) documentView_->removeFromSuperview();
  documentView_ = std::move(view);
  if (documentView_) addSubview(documentView_);
  // The cast gives null when the clip view is used outside a scroll view; then there are no knobs
  // to update.
  if (auto* scrollView = dynamic_cast<ScrollView*>(superview())) scrollView->reflectScrolledClipView(*this);
}

void ClipView::setDrawsBackground(bool draws) {
  if (draws == drawsBackground_) return;
  drawsBackground_ = draws;
  setNeedsDisplay(true);
}

void ClipView::setBackgroundColor(const graphics::Color& color) {
  if (color == backgroundColor_) return;
  backgroundColor_ = color;
  setNeedsDisplay(true);
}

// Applies no limits of its own: callers that must stay within the document pass the point through
// constrainedOrigin first.
void ClipView::scrollToPoint(Point point) {
  setBoundsOrigin(point);
  if (auto* scrollView = dynamic_cast<ScrollView*>(superview())) scrollView->reflectScrolledClipView(*this);
}

// The intersection drops whatever part of the clip view lies beyond the document, as when the
// document is smaller than the clip view.
Rect ClipView::documentVisibleRect() const {
  if (!documentView_) return Rect::null();
  const Rect inDocument = documentView_->convertRectFromView(bounds(), this);
  return inDocument.intersection(documentView_->bounds());
}

// The limits come from the document's frame, not its bounds, because the frame is in the clip
// view's coordinates, like the origin being limited.
Point ClipView::constrainedOrigin(Point origin) const {
  if (!documentView_) return origin;
  const Rect document = documentView_->frame();
  const Rect b = bounds();
  return {constrainedStart(origin.x, b.width(), document.minX(), document.maxX()),
          constrainedStart(origin.y, b.height(), document.minY(), document.maxY())};
}

bool ClipView::scrollRectToVisible(const Rect& rect) {
  const Rect b = bounds();
  const Rect wanted = rect.standardized();
  const Point target = constrainedOrigin({scrolledStart(b.minX(), b.width(), wanted.minX(), wanted.maxX()),
                                          scrolledStart(b.minY(), b.height(), wanted.minY(), wanted.maxY())});
  const bool scrolled = !(target == b.origin);
  // The bounds are read afresh below, since `b` still holds the position from before this scroll.
  if (scrolled) scrollToPoint(target);
  // Scroll views further out bring the part of the clip view that now shows the rectangle into sight.
  const bool outerScrolled = View::scrollRectToVisible(wanted.intersection(bounds()));
  return scrolled || outerScrolled;
}

void ClipView::drawRect(const Rect&) {
  if (!drawsBackground_) return;
  if (graphics::Canvas* canvas = graphics::GraphicsContext::current())
    canvas->fill(bounds(), backgroundColor_);
}

// ScrollView.

ScrollView::ScrollView(Rect frame) : View(frame), contentView_(std::make_shared<ClipView>()) {
  addSubview(contentView_);
  tile();
}

void ScrollView::setDocumentView(std::shared_ptr<View> view) {
  contentView_->setDocumentView(std::move(view));
  // A new document can change which auto-hiding scrollers show, and so the room left for the clip
  // view.
  tile();
}

void ScrollView::setDrawsBackground(bool draws) {
  if (draws == drawsBackground_) return;
  drawsBackground_ = draws;
  // As on the platform, the clip view follows the scroll view's setting.
  contentView_->setDrawsBackground(draws);
  setNeedsDisplay(true);
}

void ScrollView::setBackgroundColor(const graphics::Color& color) {
  if (color == backgroundColor_) return;
  backgroundColor_ = color;
  // The clip view paints its own background over the area it covers, so it needs the colour too.
  contentView_->setBackgroundColor(color);
  setNeedsDisplay(true);
}

void ScrollView::setHasHorizontalScroller(bool has) {
  if (has == hasHorizontalScroller_) return;
  hasHorizontalScroller_ = has;
  tile();
}

void ScrollView::setHasVerticalScroller(bool has) {
  if (has == hasVerticalScroller_) return;
  hasVerticalScroller_ = has;
  tile();
}

void ScrollView::setAutohidesScrollers(bool autohides) {
  if (autohides == autohidesScrollers_) return;
  autohidesScrollers_ = autohides;
  tile();
}

void ScrollView::setScrollerStyle(ScrollerStyle style) {
  if (style == scrollerStyle_) return;
  scrollerStyle_ = style;
  tile();
}

// A document exactly as long as the view counts as fitting, and a missing one has length 0, so
// auto-hiding hides the scroller in both cases.
bool ScrollView::scrollerShown(bool has, double documentLength, double clipLength) const {
  return has && (!autohidesScrollers_ || documentLength > clipLength);
}

// Measured against the scroll view's own bounds, so tile can ask before the clip view has its new
// frame.
bool ScrollView::horizontalScrollerShown() const {
  const View* document = documentView();
  return scrollerShown(hasHorizontalScroller_, document ? document->frame().width() : 0, bounds().width());
}

bool ScrollView::verticalScrollerShown() const {
  const View* document = documentView();
  return scrollerShown(hasVerticalScroller_, document ? document->frame().height() : 0, bounds().height());
}

// With both legacy scrollers in bounds of 200 by 100 at (0, 0), the clip view becomes 185 by 85 at
// (0, 15): the horizontal strip lies along the bottom, the vertical one at the right. A view
// narrower than a strip gives a size of 0, not a negative one.
void ScrollView::tile() {
  Rect clip = bounds();
  if (scrollerStyle_ == ScrollerStyle::legacy) {
    const double horizontal = horizontalScrollerShown() ? kLegacyScrollerWidth : 0;
    const double vertical = verticalScrollerShown() ? kLegacyScrollerWidth : 0;
    clip = Rect(clip.minX(), clip.minY() + horizontal, std::max(clip.width() - vertical, 0.0),
                std::max(clip.height() - horizontal, 0.0));
  }
  contentView_->setFrame(clip);
  reflectScrolledClipView(*contentView_);
}

void ScrollView::reflectScrolledClipView(ClipView& clipView) {
  if (&clipView != contentView_.get()) return;
  const View* document = documentView();
  if (!document) {
    horizontalKnob_ = verticalKnob_ = {};
    return;
  }
  const Rect frame = document->frame();
  const Rect visible = clipView.bounds();
  const ScrollerKnob horizontal = knob(frame.width(), visible.width(), visible.minX() - frame.minX());
  // A vertical scroller reads from the top of the document down.
  const ScrollerKnob vertical = knob(frame.height(), visible.height(), frame.maxY() - visible.maxY());
  // Unchanged knobs need no redraw; overlay knobs are stored but not drawn, so they need none
  // either.
  if (horizontal == horizontalKnob_ && vertical == verticalKnob_) return;
  horizontalKnob_ = horizontal;
  verticalKnob_ = vertical;
  if (scrollerStyle_ == ScrollerStyle::legacy) setNeedsDisplay(true);
}

void ScrollView::scrollWheel(const Event& event) {
  if (!hasHorizontalScroller_ && !hasVerticalScroller_) {
    View::scrollWheel(event);
    return;
  }
  ClipView& clip = *contentView_;
  const Point origin = clip.bounds().origin;
  // Content moving right shows more of the left end, content moving down more of the top (y is up).
  const Point constrained =
      clip.constrainedOrigin({origin.x - event.scrollingDeltaX(), origin.y + event.scrollingDeltaY()});
  // An axis without a scroller keeps its origin exactly, even where the limits would have moved
  // it.
  const Point target{hasHorizontalScroller_ ? constrained.x : origin.x,
                     hasVerticalScroller_ ? constrained.y : origin.y};
  // Moving the bounds marks the window for redrawing; scrollToPoint lets the scrollers follow.
  if (!(target == origin)) clip.scrollToPoint(target);
}

void ScrollView::setFrame(const Rect& frame) {
  // Read before the base class replaces the frame; a move without a change of size needs no new
  // layout.
  const Size oldSize = this->frame().size;
  View::setFrame(frame);
  if (!(oldSize == frame.size)) tile();
}

void ScrollView::drawRect(const Rect&) {
  graphics::Canvas* canvas = graphics::GraphicsContext::current();
  if (!canvas) return;
  if (drawsBackground_) canvas->fill(bounds(), backgroundColor_);
  // Overlay scrollers show only while the user scrolls, never in a still picture.
  if (scrollerStyle_ != ScrollerStyle::legacy) return;
  const Rect b = bounds();
  const graphics::Color track = graphics::Color::calibratedWhite(0.5, 0.12);
  const graphics::Color thumb = graphics::Color::calibratedWhite(0.4, 0.6);
  const double inset = 3;
  if (horizontalScrollerShown()) {
    const Rect strip(b.minX(), b.minY(), b.width(), kLegacyScrollerWidth);
    canvas->fill(strip, track);
    // The knob travels over what its length leaves free: in a strip of 200, a proportion of 0.25
    // and a value of 0.5 give a length of 50 and a start of 150 * 0.5 = 75.
    const double length = strip.width() * horizontalKnob_.proportion;
    const double start = (strip.width() - length) * horizontalKnob_.value;
    const Rect knobRect =
        Rect(strip.minX() + start, strip.minY(), length, strip.height()).insetBy(inset, inset);
    if (!knobRect.isEmpty()) canvas->fill(graphics::Path::roundedRect(knobRect, 4, 4), thumb);
  }
  if (verticalScrollerShown()) {
    const Rect strip(b.maxX() - kLegacyScrollerWidth, b.minY(), kLegacyScrollerWidth, b.height());
    canvas->fill(strip, track);
    // The value counts from the top while y runs upwards, so the start is taken off the strip's
    // upper edge: in a strip of 100 from y = 0, a length of 25 at value 0 covers 75 to 100 before
    // the inset.
    const double length = strip.height() * verticalKnob_.proportion;
    const double start = (strip.height() - length) * verticalKnob_.value;
    const Rect knobRect =
        Rect(strip.minX(), strip.maxY() - start - length, strip.width(), length).insetBy(inset, inset);
    if (!knobRect.isEmpty()) canvas->fill(graphics::Path::roundedRect(knobRect, 4, 4), thumb);
  }
}

}  // namespace velmora::kit
