/*
 * Keeps a tree of views in step with its window: ownership, position, and what must be laid out,
 * tracked or drawn again. Setters change a field, mark it dirty and tell the window;
 * layoutSubtreeIfNeeded, refreshTrackingIfNeeded and displayInto later do the work from the top
 * down and clear the marks. Superviews own subviews through shared pointers, while superview_ and
 * window_ are raw back pointers that must be reset when a view leaves. Conversions, hit testing
 * and drawing all build on transformToSuperview. Several passes walk a copy of subviews_, so a
 * hook may add or remove views without breaking the loop.
 */
#include "kit/View.h"

#include <algorithm>
#include <cmath>

#include "graphics/Canvas.h"
#include "graphics/CanvasPath.h"
#include "kit/Application.h"
#include "kit/Window.h"

namespace velmora::kit {

namespace {

// The inverse of a transform made of translations, flips and scales (never singular here).
graphics::AffineTransform inverted(const graphics::AffineTransform& t) {
  const double determinant = t.a * t.d - t.b * t.c;
  if (determinant == 0) return graphics::AffineTransform::identity();
  graphics::AffineTransform r;
  r.a = t.d / determinant;
  r.b = -t.b / determinant;
  r.c = -t.c / determinant;
  r.d = t.a / determinant;
  // Sends the old translation through the inverted linear part and negates it. For the flip {1, 0,
  // 0, -1, 0, 100} the determinant is -1, r.d is -1 and r.ty is -(-1 * 100) = 100: a flip is its
  // own inverse.
  r.tx = -(r.a * t.tx + r.c * t.ty);
  r.ty = -(r.b * t.tx + r.d * t.ty);
  return r;
}

// Maps all four corners and takes the box around them, because a flip swaps which corner holds the
// smallest y. A null rectangle passes through untouched, so it stays null after a conversion.
Rect transformedRect(const graphics::AffineTransform& t, const Rect& rect) {
  if (rect.isNull()) return rect;
  const Rect r = rect.standardized();
  const Point corners[] = {t.apply({r.minX(), r.minY()}), t.apply({r.maxX(), r.minY()}),
                           t.apply({r.minX(), r.maxY()}), t.apply({r.maxX(), r.maxY()})};
  double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Point& p : corners) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

// One horizontal and one vertical edge count as outside, so a point on an edge shared by two
// neighbours belongs to just one of them. With unflipped rectangles spanning y 0 to 10 and 10 to
// 20, y = 10 lies only in the first.
bool mouseInRectFlipped(Point point, const Rect& rect, bool flipped) {
  if (rect.isNull() || point.x < rect.minX() || point.x >= rect.maxX()) return false;
  if (flipped) return point.y >= rect.minY() && point.y < rect.maxY();
  return point.y > rect.minY() && point.y <= rect.maxY();
}

// One axis of the autoresizing rule: the change of the superview's length goes to the flexible parts
// (leading margin, length, trailing margin) in proportion to their current lengths, or evenly when
// they are all zero.
void resizeAxis(bool minFlexible, bool lengthFlexible, bool maxFlexible, double oldSuper, double newSuper,
                double& position, double& length) {
  const double delta = newSuper - oldSuper;
  const int flexible = int(minFlexible) + int(lengthFlexible) + int(maxFlexible);
  if (delta == 0 || flexible == 0) return;
  // A margin that is already negative (the view sticks out of its superview) counts as zero, so it
  // takes no share and cannot turn the proportions around.
  const double minPart = std::max(position, 0.0);
  const double maxPart = std::max(oldSuper - position - length, 0.0);
  const double sum =
      (minFlexible ? minPart : 0) + (lengthFlexible ? length : 0) + (maxFlexible ? maxPart : 0);
  // With position 10, length 60 and a superview growing from 100 to 190, a flexible length and
  // trailing margin have parts 60 and 30. The length gains 90 * 60 / 90 = 60 and becomes 120; the
  // trailing margin's 30 is not stored, it is simply the space left over.
  auto share = [&](double part) { return sum > 0 ? delta * part / sum : delta / flexible; };
  const double positionShare = minFlexible ? share(minPart) : 0;
  const double lengthShare = lengthFlexible ? share(length) : 0;
  position += positionShare;
  length = std::max(length + lengthShare, 0.0);
}

}  // namespace

View::View(Rect frame) : frame_(frame) {}

// Subviews and tracking areas are shared and may outlive this view, so their back pointers to it
// are cleared here. superview_ is reset before setWindow, whose hooks therefore no longer see the
// view being destroyed.
View::~View() {
  if (window_) window_->viewWillLeave(*this);
  for (auto& area : trackingAreas_) area->view_ = nullptr;
  for (auto& subview : subviews_) {
    subview->superview_ = nullptr;
    subview->setWindow(nullptr);
  }
}

// Hierarchy.

void View::addSubview(std::shared_ptr<View> view) {
  addSubview(std::move(view), Position::above, nullptr);
}

void View::addSubview(std::shared_ptr<View> view, Position position, const View* relativeTo) {
  // Refusing a view that is this one or one of its ancestors keeps the tree free of cycles; the
  // loops that climb superview_ would otherwise never end.
  if (!view || view.get() == this || isDescendantOf(*view)) return;
  // Read before the view is detached, while it still inherits from its old place; the comparison
  // at the end needs this value.
  const graphics::Appearance oldAppearance = view->effectiveAppearance();
  if (view->superview_ == this) {
    // A move within the same superview only reorders: the view keeps its window, so setWindow
    // later returns at once and no window hooks run.
    std::erase(subviews_, view);
  } else if (view->superview_ || view->window_) {
    view->removeFromSuperview();
  }
  // Worked out after the erase, since that shifts the positions. Moving A above C in [A, B, C]
  // first leaves [B, C]; C is then at 1, the index is 2 and the result is [B, C, A].
  std::size_t index = subviews_.size();
  if (relativeTo) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [&](const auto& s) { return s.get() == relativeTo; });
    if (it != subviews_.end())
      index = std::size_t(it - subviews_.begin()) + (position == Position::above ? 1 : 0);
  } else if (position == Position::below) {
    index = 0;
  }
  insertSubview(std::move(view), index);
  View& added = *subviews_[index];
  if (added.effectiveAppearance() != oldAppearance) added.appearanceChanged();
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
  // The reference is taken before the pointer is moved into the vector. Superview and window are
  // both set by the time viewDidMoveToSuperview runs, so an override can rely on them.
  View& added = *view;
  subviews_.insert(subviews_.begin() + std::ptrdiff_t(index), std::move(view));
  added.superview_ = this;
  added.setWindow(window_);
  added.viewDidMoveToSuperview();
  added.markGeometryDirty();
}

void View::removeFromSuperview() {
  if (!superview_) {
    // A content view has a window but no superview, so it is the window that has to let go of it.
    if (window_ && window_->contentView() == this) window_->setContentView(nullptr);
    return;
  }
  std::vector<std::shared_ptr<View>>& siblings = superview_->subviews_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == this; });
  if (it == siblings.end()) return;
  std::shared_ptr<View> keep = *it;  // the superview's reference may be the last one
  // setWindow(nullptr) clears window_, so the old window is remembered in order to be marked again
  // once the view is out of the list.
  Window* oldWindow = window_;
  setWindow(nullptr);
  siblings.erase(it);
  superview_ = nullptr;
  if (oldWindow) oldWindow->markContentChanged();
  viewDidMoveToSuperview();
}

// A view counts as its own descendant. addSubview and setHidden both depend on this.
bool View::isDescendantOf(const View& view) const {
  for (const View* v = this; v; v = v->superview_) {
    if (v == &view) return true;
  }
  return false;
}

void View::viewWillMoveToWindow(Window*) {}

// Moves the whole subtree. The old window is told while window_ still points to it.
// viewWillMoveToWindow runs on a view before its subviews, viewDidMoveToWindow after them, so a
// view hears of its arrival when its subviews have already moved.
void View::setWindow(Window* window) {
  if (window_ == window) return;
  viewWillMoveToWindow(window);
  if (window_) {
    window_->viewWillLeave(*this);
    window_->markContentChanged();
  }
  window_ = window;
  trackingDirty_ = true;
  if (window_) {
    window_->markTrackingChanged();
    window_->markContentChanged();
  }
  for (auto& subview : std::vector(subviews_)) subview->setWindow(window);
  viewDidMoveToWindow();
}

// Geometry.

void View::setFrame(const Rect& frame) {
  if (frame.origin == frame_.origin && frame.size == frame_.size) return;
  const Size oldSize = frame_.size;
  frame_ = frame;
  // A mere move leaves the subviews' frames and the layout valid; only a new size passes through
  // the autoresizing masks and asks for layout.
  if (!(oldSize == frame_.size)) {
    if (autoresizesSubviews_) resizeSubviews(oldSize);
    setNeedsLayout(true);
  }
  markGeometryDirty();
}

void View::setFrameOrigin(Point origin) {
  setFrame(Rect(origin, frame_.size));
}

void View::setFrameSize(Size size) {
  setFrame(Rect(frame_.origin, size));
}

// Scrolling changes no frame, so nothing is resized or laid out, but the subviews now lie
// elsewhere in the window and their tracking must be rebuilt.
void View::setBoundsOrigin(Point origin) {
  if (origin == boundsOrigin_) return;
  boundsOrigin_ = origin;
  for (auto& subview : subviews_) subview->markGeometryDirty();
  markGeometryDirty();
}

void View::resizeSubviews(Size oldSize) {
  for (auto& subview : std::vector(subviews_)) subview->resizeWithOldSuperviewSize(oldSize);
}

void View::resizeWithOldSuperviewSize(Size oldSize) {
  if (!superview_ || autoresizingMask_ == Autoresizing::none) return;
  // setFrame stores the superview's new frame before it calls resizeSubviews, so this is already
  // the new size. The setFrame at the end carries the resizing down to this view's own subviews
  // when its size changes.
  const Size newSize = superview_->frame_.size;
  Rect f = frame_;
  const AutoresizingMask m = autoresizingMask_;
  resizeAxis(m & Autoresizing::minXMargin, m & Autoresizing::widthSizable, m & Autoresizing::maxXMargin,
             oldSize.width, newSize.width, f.origin.x, f.size.width);
  resizeAxis(m & Autoresizing::minYMargin, m & Autoresizing::heightSizable, m & Autoresizing::maxYMargin,
             oldSize.height, newSize.height, f.origin.y, f.size.height);
  setFrame(f);
}

// Descendants are marked too, since their place in the window depends on every frame above them.
void View::markGeometryDirty() {
  trackingDirty_ = true;
  if (window_) {
    window_->markTrackingChanged();
    window_->markContentChanged();
  }
  for (auto& subview : subviews_) subview->markGeometryDirty();
}

// Concatenation applies the left transform first: bounds to local space, then the layer's
// transform if wanted, then the frame's place in the superview. For a flipped view 100 high with
// bounds origin y 20, the top edge y = 20 maps to -20 + 120 = 100, the top of the local space.
graphics::AffineTransform View::transformToSuperview(bool throughLayer) const {
  const Rect b = bounds();
  const Rect& f = frame_;
  // Bounds coordinates to the view's own lower-left-origin space, where its layer lives.
  graphics::AffineTransform toLocal =
      isFlipped() ? graphics::AffineTransform{1, 0, 0, -1, -b.origin.x, f.size.height + b.origin.y}
                  : graphics::AffineTransform::translation(-b.origin.x, -b.origin.y);
  if (throughLayer && layer_ && !(layer_->affineTransform() == graphics::AffineTransform::identity())) {
    const Point anchor{layer_->anchorPoint().x * f.size.width, layer_->anchorPoint().y * f.size.height};
    // Shifting the anchor point to the origin and back makes the layer scale or turn about that
    // point instead of about the lower-left corner.
    toLocal = toLocal.concatenating(graphics::AffineTransform::translation(-anchor.x, -anchor.y))
                  .concatenating(layer_->affineTransform())
                  .concatenating(graphics::AffineTransform::translation(anchor.x, anchor.y));
  }
  const bool superFlipped = superview_ && superview_->isFlipped();
  // In a flipped superview a frame's origin is its top edge. With frame y 10 and height 30, local
  // y 30 (the top) lands on 10 and local y 0 on 40.
  const graphics::AffineTransform toSuper =
      superFlipped ? graphics::AffineTransform{1, 0, 0, -1, f.origin.x, f.origin.y + f.size.height}
                   : graphics::AffineTransform::translation(f.origin.x, f.origin.y);
  return toLocal.concatenating(toSuper);
}

const View* View::rootView() const {
  const View* v = this;
  while (v->superview_) v = v->superview_;
  return v;
}

graphics::AffineTransform View::transformToRoot() const {
  graphics::AffineTransform t;
  for (const View* v = this; v; v = v->superview_) t = t.concatenating(v->transformToSuperview(false));
  return t;
}

// Goes up to the root and down again through the other view's inverse. For unflipped views with
// zero bounds origins, directly under a root placed at (0, 0), (1, 1) in a view at (10, 20) is
// (11, 21) in the root and (6, 16) in a sibling at (5, 5).
Point View::convertPointToView(Point point, const View* view) const {
  const Point inRoot = transformToRoot().apply(point);
  return view ? inverted(view->transformToRoot()).apply(inRoot) : inRoot;
}

Point View::convertPointFromView(Point point, const View* view) const {
  const Point inRoot = view ? view->transformToRoot().apply(point) : point;
  return inverted(transformToRoot()).apply(inRoot);
}

Rect View::convertRectToView(const Rect& rect, const View* view) const {
  const Rect inRoot = transformedRect(transformToRoot(), rect);
  return view ? transformedRect(inverted(view->transformToRoot()), inRoot) : inRoot;
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
  const Rect inRoot = view ? transformedRect(view->transformToRoot(), rect) : rect;
  return transformedRect(inverted(transformToRoot()), inRoot);
}

// Clips in root coordinates, where the bounds of all ancestors can be compared directly, and
// converts back at the end. Hidden state is not considered.
Rect View::visibleRect() const {
  Rect visible = convertRectToView(bounds(), nullptr);
  for (const View* v = superview_; v; v = v->superview_) {
    visible = visible.intersection(v->convertRectToView(v->bounds(), nullptr));
    if (visible.isNull()) return Rect();
  }
  return convertRectFromView(visible, nullptr);
}

bool View::mouseInRect(Point point, const Rect& rect) const {
  return mouseInRectFlipped(point, rect, isFlipped());
}

View* View::hitTest(Point point) {
  if (hidden_) return nullptr;
  if (!mouseInRectFlipped(point, frame_, superview_ && superview_->isFlipped())) return nullptr;
  // Bounds coordinates of this view are the superview coordinates its subviews expect. The walk
  // runs backwards because displayInto draws later subviews on top. Layer transforms are left out,
  // so a view is hit where its frame lies, not where its layer shows it.
  const Point local = inverted(transformToSuperview(false)).apply(point);
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    if (View* hit = (*it)->hitTest(local)) return hit;
  }
  return this;
}

bool View::acceptsFirstMouse(const Event*) {
  return false;
}

// Display.

void View::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  // A stack detaches its hidden views: what holds this view arranges it again.
  if (superview_) superview_->invalidateIntrinsicContentSize();
  if (!window_) return;
  window_->markContentChanged();
  window_->markTrackingChanged();
  if (hidden) {
    // The first responder need not be a view, hence the cast. Focus is given up when it rests on
    // this view or anywhere below it, so that a hidden view does not keep it.
    auto* responder = dynamic_cast<View*>(window_->firstResponder());
    if (responder && responder->isDescendantOf(*this)) window_->makeFirstResponder(nullptr);
  }
}

bool View::isHiddenOrHasHiddenAncestor() const {
  for (const View* v = this; v; v = v->superview_) {
    if (v->hidden_) return true;
  }
  return false;
}

void View::setNeedsDisplay(bool needsDisplay) {
  needsDisplay_ = needsDisplay;
  if (needsDisplay && window_) window_->markContentChanged();
}

void View::drawRect(const Rect&) {}

double View::heightForWidth(double) const {
  return intrinsicContentSize().height;
}

void View::invalidateIntrinsicContentSize() {
  for (View* view = this; view; view = view->superview_) view->setNeedsLayout(true);
}

void View::setNeedsLayout(bool needsLayout) {
  needsLayout_ = needsLayout;
  if (needsLayout && window_) window_->markContentChanged();
}

void View::layoutSubtreeIfNeeded() {
  if (needsLayout_) {
    // Cleared before layout(), so that a request made during layout() is kept. Subviews come
    // afterwards because layout() may resize them, which marks them for layout in this same pass.
    needsLayout_ = false;
    layout();
  }
  for (const auto& subview : std::vector(subviews_)) subview->layoutSubtreeIfNeeded();
}

bool View::performKeyEquivalent(const Event& event) {
  // The copy holds the subviews alive while a handler changes the tree; the first one to take the
  // key ends the search.
  for (const auto& subview : std::vector(subviews_)) {
    if (!subview->isHidden() && subview->performKeyEquivalent(event)) return true;
  }
  return false;
}

void View::displayInto(graphics::Canvas& canvas, graphics::Appearance inherited) {
  needsDisplay_ = false;
  if (hidden_) return;
  // The appearance is handed down as an argument, so drawing need not climb the tree for each
  // view.
  const graphics::Appearance appearance = appearance_.value_or(inherited);
  const Rect b = bounds();
  const double radius = layer_ ? layer_->cornerRadius() : 0;
  auto plate = [&](const Rect& r, double cornerRadius) {
    return cornerRadius > 0 ? graphics::Path::roundedRect(r, cornerRadius, cornerRadius)
                            : graphics::Path::rect(r);
  };

  canvas.saveGraphicsState();
  canvas.setAppearance(appearance);
  canvas.setFlipped(isFlipped());
  if (layer_ && layer_->masksToBounds()) canvas.clip(plate(b, radius));
  if (layer_ && layer_->backgroundColor()) canvas.fill(plate(b, radius), *layer_->backgroundColor());

  // This inner state limits the bounds clip to drawRect. Subviews may draw outside the bounds
  // unless the layer masks them; that clip sits in the outer state and so also covers subviews and
  // border.
  canvas.saveGraphicsState();
  canvas.clip(b);
  drawRect(b);
  canvas.restoreGraphicsState();

  for (auto& subview : std::vector(subviews_)) {
    if (subview->hidden_) {
      subview->needsDisplay_ = false;
      continue;
    }
    canvas.saveGraphicsState();
    canvas.concat(subview->transformToSuperview(true));
    subview->displayInto(canvas, appearance);
    canvas.restoreGraphicsState();
  }

  if (layer_ && layer_->borderWidth() > 0 && layer_->borderColor()) {
    // A layer's border lies inside its bounds, above the content.
    const double width = layer_->borderWidth();
    // A stroke is centred on its path, so the path moves in by half the width. With width 4 and
    // radius 10 the path is inset by 2 with radius 8, and the stroke's outer edge follows the
    // original corner.
    const Rect inner = b.insetBy(width / 2, width / 2);
    if (!inner.isNull())
      canvas.stroke(plate(inner, std::max(radius - width / 2, 0.0)), *layer_->borderColor(), width);
  }
  canvas.restoreGraphicsState();
}

void View::layerDidChange() {
  if (window_) window_->markContentChanged();
}

void View::setWantsLayer(bool wantsLayer) {
  // Turning the layer off destroys it together with its settings; turning it on again starts with
  // a new one.
  if (wantsLayer == (layer_ != nullptr)) return;
  layer_ = wantsLayer ? std::make_unique<Layer>(*this) : nullptr;
  layerDidChange();
}

// Appearance.

void View::setAppearance(std::optional<graphics::Appearance> appearance) {
  if (appearance == appearance_) return;
  const graphics::Appearance old = effectiveAppearance();
  appearance_ = appearance;
  // Compares the effective values, not the stored ones: setting explicitly what was already
  // inherited notifies nobody.
  if (effectiveAppearance() != old) appearanceChanged();
}

graphics::Appearance View::effectiveAppearance() const {
  if (appearance_) return *appearance_;
  if (superview_) return superview_->effectiveAppearance();
  if (window_) return window_->effectiveAppearance();
  return graphics::Appearance::aqua;
}

void View::appearanceChanged() {
  if (window_) window_->markContentChanged();
  viewDidChangeEffectiveAppearance();
  for (auto& subview : std::vector(subviews_)) {
    // A subview with its own appearance shields its whole subtree from the change, so the walk
    // stops there.
    if (!subview->appearance_) subview->appearanceChanged();
  }
}

// Cursor rectangles and tracking areas.

void View::addCursorRect(const Rect& rect, Cursor cursor) {
  // Lasts until the next refresh of a dirty view discards the list, so lasting rectangles belong
  // in an override of resetCursorRects.
  cursorRects_.push_back({rect, cursor});
}

void View::addTrackingArea(std::shared_ptr<TrackingArea> area) {
  if (!area || area->view_ == this) return;
  // An area belongs to one view at a time. The parameter keeps it alive while the old view drops
  // its reference.
  if (area->view_) area->view_->removeTrackingArea(area.get());
  area->view_ = this;
  trackingAreas_.push_back(std::move(area));
  if (window_) window_->markTrackingChanged();
}

void View::removeTrackingArea(const TrackingArea* area) {
  auto it = std::find_if(trackingAreas_.begin(), trackingAreas_.end(),
                         [&](const auto& a) { return a.get() == area; });
  if (it == trackingAreas_.end()) return;
  (*it)->view_ = nullptr;
  trackingAreas_.erase(it);
}

void View::refreshTrackingIfNeeded() {
  if (trackingDirty_) {
    // Cleared before the hooks, so a change they make is picked up by a later refresh. Old
    // rectangles are discarded first, or each rebuild would add duplicates. The descent goes on
    // below a clean view, since a descendant can be dirty by itself.
    trackingDirty_ = false;
    discardCursorRects();
    resetCursorRects();
    updateTrackingAreas();
  }
  for (auto& subview : std::vector(subviews_)) subview->refreshTrackingIfNeeded();
}

platform::DragOperation View::draggingEntered(const DraggingInfo&) {
  return platform::DragOperation::none;
}
platform::DragOperation View::draggingUpdated(const DraggingInfo&) {
  return platform::DragOperation::none;
}
void View::draggingExited(const DraggingInfo*) {}
void View::draggingEnded(const DraggingInfo&) {}
bool View::prepareForDragOperation(const DraggingInfo&) {
  return false;
}
bool View::performDragOperation(const DraggingInfo&) {
  return false;
}

platform::DragOperation View::draggingSourceOperationMask(platform::DraggingContext) {
  return platform::DragOperation::none;
}
void View::draggingSessionEnded(Point, platform::DragOperation) {}

DraggingSession* View::beginDraggingSession(std::vector<DraggingItem> items, const Event& event) {
  if (!window_) return nullptr;
  (void)event;  // the window server follows the press that is down now, which is this event's
  return window_->application().beginDraggingSession(*this, std::move(items));
}

void View::registerForDraggedTypes(std::vector<std::string> types) {
  for (auto& type : types) {
    // Calls add up: a type already listed is skipped, and the order of first registration is kept.
    if (std::find(draggedTypes_.begin(), draggedTypes_.end(), type) == draggedTypes_.end()) {
      draggedTypes_.push_back(std::move(type));
    }
  }
}

bool View::scrollRectToVisible(const Rect& rect) {
  // Each level converts the rectangle to its superview's coordinates and passes it on until an
  // override handles it; at the top the answer is false.
  return superview_ ? superview_->scrollRectToVisible(convertRectToView(rect, superview_)) : false;
}

// Accessibility.

void View::setAccessibilityChildren(const std::vector<std::shared_ptr<View>>& children) {
  // Held weakly, so listing a view here does not keep it alive. An empty list still counts as set
  // and yields no children instead of falling back to the subviews.
  accessibilityChildren_.emplace(children.begin(), children.end());
}

std::vector<std::shared_ptr<View>> View::accessibilityChildren() const {
  std::vector<std::shared_ptr<View>> children;
  if (accessibilityChildren_) {
    for (const auto& weak : *accessibilityChildren_) {
      if (auto child = weak.lock()) children.push_back(std::move(child));
    }
    return children;
  }
  collectAccessibilityChildren(children);
  return children;
}

void View::collectAccessibilityChildren(std::vector<std::shared_ptr<View>>& out) const {
  for (const auto& subview : subviews_) {
    if (subview->hidden_) continue;
    // An element ends the descent and later reports its own children; a plain container is
    // replaced by what it holds, so one with two buttons contributes the two buttons.
    if (subview->isAccessibilityElement()) {
      out.push_back(subview);
    } else {
      subview->collectAccessibilityChildren(out);
    }
  }
}

View* View::accessibilityFocusedUIElement() {
  if (isAccessibilityFocused()) return this;
  for (auto& subview : subviews_) {
    if (View* focused = subview->accessibilityFocusedUIElement()) return focused;
  }
  return nullptr;
}

// The chain climbs the superviews, and the topmost view passes on to its window, or to null
// outside one.
Responder* View::nextResponder() const {
  if (superview_) return superview_;
  return window_;
}

}  // namespace velmora::kit
