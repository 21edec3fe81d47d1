#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "graphics/CanvasTransform.h"
#include "graphics/Color.h"
#include "kit/AccessibilityElement.h"
#include "kit/DraggingInfo.h"
#include "kit/Layer.h"
#include "kit/Responder.h"
#include "kit/TrackingArea.h"
#include "platform/WindowServer.h"

namespace velmora::graphics {
class Canvas;
}  // namespace velmora::graphics

namespace velmora::kit {

class Window;

// NSView.AutoresizingMask.
using AutoresizingMask = std::uint32_t;
struct Autoresizing {
  static constexpr AutoresizingMask none = 0;
  static constexpr AutoresizingMask minXMargin = 1;
  static constexpr AutoresizingMask widthSizable = 2;
  static constexpr AutoresizingMask maxXMargin = 4;
  static constexpr AutoresizingMask minYMargin = 8;
  static constexpr AutoresizingMask heightSizable = 16;
  static constexpr AutoresizingMask maxYMargin = 32;
};

// The pointer shapes a view can ask for over part of itself.
enum class Cursor { arrow, resizeUpDown, resizeLeftRight };

struct CursorRect {
  Rect rect;
  Cursor cursor = Cursor::arrow;
  friend bool operator==(const CursorRect&, const CursorRect&) = default;
};

// NSView. A rectangle in its superview (the frame) with a coordinate system of its own (the bounds),
// y growing upwards unless the view is flipped. Views are shared objects made with std::make_shared;
// a superview owns its subviews, and whoever else keeps a view holds a std::shared_ptr (owning, as an
// array of views does on the platform) or a std::weak_ptr (the platform's weak reference).
//
// Nothing here does work for a view that did not change: setters with the current value do nothing,
// drawing happens only for a window that needs display, and tracking areas and cursor rectangles are
// rebuilt only for views whose geometry or window changed.
class View : public Responder, public AccessibilityElement, public std::enable_shared_from_this<View> {
 public:
  explicit View(Rect frame = {});
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // A shared pointer to this view as its own class; null when it was not made by std::make_shared.
  template <typename T = View>
  std::shared_ptr<T> sharedAs() {
    return std::dynamic_pointer_cast<T>(weak_from_this().lock());
  }

  // Hierarchy.
  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  Window* window() const { return window_; }
  // Adds `view` above all other subviews (or above or below `relativeTo`), taking it from its old
  // superview first. Adding a view to itself or to one of its descendants is ignored.
  void addSubview(std::shared_ptr<View> view);
  enum class Position { below, above };
  void addSubview(std::shared_ptr<View> view, Position position, const View* relativeTo);
  void removeFromSuperview();
  bool isDescendantOf(const View& view) const;
  virtual void viewWillMoveToWindow(Window* window);
  virtual void viewDidMoveToWindow() {}
  virtual void viewDidMoveToSuperview() {}

  // Geometry. The frame is in the superview's coordinates (in the window's for a content view).
  Rect frame() const { return frame_; }
  virtual void setFrame(const Rect& frame);
  void setFrameOrigin(Point origin);
  void setFrameSize(Size size);
  // Always the frame's size; its origin moves what the view shows (a clip view scrolls this way).
  Rect bounds() const { return Rect(boundsOrigin_, frame_.size); }
  void setBoundsOrigin(Point origin);
  virtual bool isFlipped() const { return false; }
  AutoresizingMask autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(AutoresizingMask mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool resizes) { autoresizesSubviews_ = resizes; }
  // Moves and sizes this view after its superview's size changed from `oldSize`, by the mask.
  virtual void resizeWithOldSuperviewSize(Size oldSize);

  // Conversions between this view's coordinates and another view's; nullptr stands for the window's
  // base coordinates (or, outside a window, those of the topmost superview). Both views must be in
  // the same window or tree. Layer transforms play no part, as on the platform.
  Point convertPointFromView(Point point, const View* view) const;
  Point convertPointToView(Point point, const View* view) const;
  Rect convertRectFromView(const Rect& rect, const View* view) const;
  Rect convertRectToView(const Rect& rect, const View* view) const;
  // The part of the bounds that no superview's bounds cut off.
  Rect visibleRect() const;

  // The deepest visible descendant (or this view) under `point`, given in the superview's
  // coordinates; nullptr when the point lies outside the frame or the view is hidden. Subviews are
  // tried front to back.
  virtual View* hitTest(Point point);
  // NSMouseInRect: whether `point` lies in `rect` of this view, taking the edge that is nearer the
  // user's bottom as outside (the lower edge, or the upper one of a flipped view).
  bool mouseInRect(Point point, const Rect& rect) const;
  // Whether a click on this view in a window that is not key is delivered too, instead of only
  // bringing the window forward.
  virtual bool acceptsFirstMouse(const Event* event);

  // Display.
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  bool isHiddenOrHasHiddenAncestor() const;
  bool needsDisplay() const { return needsDisplay_; }
  // Marks the view for drawing at the window's next display.
  void setNeedsDisplay(bool needsDisplay);
  // Draws the view's own content into GraphicsContext::current(), in the view's coordinates, clipped
  // to its bounds. Subviews draw themselves afterwards.
  virtual void drawRect(const Rect& dirtyRect);

  // Layout. A view that changed what it needs (its text, its children) asks for layout; the window
  // lays out every view that asked before it draws. A view without an own size reports
  // kNoIntrinsicMetric for that dimension.
  static constexpr double kNoIntrinsicMetric = -1;
  virtual Size intrinsicContentSize() const { return {kNoIntrinsicMetric, kNoIntrinsicMetric}; }
  // The height the view needs at `width`: the intrinsic height, unless the content wraps.
  virtual double heightForWidth(double width) const;
  // The intrinsic size changed: this view and every ancestor lay out again.
  void invalidateIntrinsicContentSize();
  bool needsLayout() const { return needsLayout_; }
  void setNeedsLayout(bool needsLayout);
  // Places the subviews; called by layoutSubtreeIfNeeded for a view that needs layout.
  virtual void layout() {}
  // Lays out this view when it needs it, then its subviews, top down.
  void layoutSubtreeIfNeeded();
  // Handles a key equivalent (a key press that a control claims whatever has the focus): by default
  // the visible subviews are asked in turn. Returns whether one took it.
  virtual bool performKeyEquivalent(const Event& event);

  // Layer backing.
  bool wantsLayer() const { return layer_ != nullptr; }
  void setWantsLayer(bool wantsLayer);
  // The backing layer; null for a view that is not layer-backed.
  Layer* layer() const { return layer_.get(); }

  // Appearance: the view's own, else its superview's, its window's, then the system's.
  const std::optional<graphics::Appearance>& appearance() const { return appearance_; }
  void setAppearance(std::optional<graphics::Appearance> appearance);
  graphics::Appearance effectiveAppearance() const;
  // Called after the effective appearance changed, on every view of the tree that it changed for.
  virtual void viewDidChangeEffectiveAppearance() {}

  const std::optional<std::string>& toolTip() const { return toolTip_; }
  void setToolTip(std::optional<std::string> toolTip) { toolTip_ = std::move(toolTip); }

  // Cursor rectangles, rebuilt through resetCursorRects when the view's geometry or window changed.
  virtual void resetCursorRects() {}
  void addCursorRect(const Rect& rect, Cursor cursor);
  void discardCursorRects() { cursorRects_.clear(); }
  const std::vector<CursorRect>& cursorRects() const { return cursorRects_; }

  // Tracking areas. updateTrackingAreas is called when the view's geometry or window changed,
  // before the window next handles the pointer; overrides call this one at the end.
  void addTrackingArea(std::shared_ptr<TrackingArea> area);
  void removeTrackingArea(const TrackingArea* area);
  const std::vector<std::shared_ptr<TrackingArea>>& trackingAreas() const { return trackingAreas_; }
  virtual void updateTrackingAreas() {}

  // Pasteboard types the view takes in drags (registerForDraggedTypes).
  void registerForDraggedTypes(std::vector<std::string> types);
  const std::vector<std::string>& registeredDraggedTypes() const { return draggedTypes_; }

  // NSDraggingDestination, for a view registered for some of the drag's types. By default a view
  // takes no drag.
  virtual platform::DragOperation draggingEntered(const DraggingInfo& info);
  virtual platform::DragOperation draggingUpdated(const DraggingInfo& info);
  // `info` may be absent.
  virtual void draggingExited(const DraggingInfo* info);
  virtual void draggingEnded(const DraggingInfo& info);
  virtual bool prepareForDragOperation(const DraggingInfo& info);
  virtual bool performDragOperation(const DraggingInfo& info);

  // NSDraggingSource, for a view that began a dragging session: what the drag allows for a
  // destination in `context` (none by default), and its end, with the operation the destination
  // performed (none when it was cancelled or refused).
  virtual platform::DragOperation draggingSourceOperationMask(platform::DraggingContext context);
  virtual void draggingSessionEnded(Point screenPoint, platform::DragOperation operation);
  // beginDraggingSession(with:event:source:) with this view as the source: the items go on the drag
  // pasteboard and the drag follows the pointer from the press that `event` belongs to. Null outside
  // a window.
  DraggingSession* beginDraggingSession(std::vector<DraggingItem> items, const Event& event);

  // Asks the enclosing scrolling views to bring `rect` (in this view's coordinates) into sight.
  // Returns whether anything scrolled; a view outside any scroll view scrolls nothing.
  virtual bool scrollRectToVisible(const Rect& rect);

  // Accessibility children: the ones set, else the elements among the descendants (a subview that is
  // no element stands in with its own children). Hidden views take no part.
  std::vector<std::shared_ptr<View>> accessibilityChildren() const;
  void setAccessibilityChildren(const std::vector<std::shared_ptr<View>>& children);
  // The focused element at or below this one: the first in tree order whose accessibility-focused
  // state is set, or nullptr.
  virtual View* accessibilityFocusedUIElement();

  Responder* nextResponder() const override;

  // Draws this view and its visible subviews into `canvas`, whose current transform maps this view's
  // coordinates. Used by the window's display.
  void displayInto(graphics::Canvas& canvas, graphics::Appearance appearance);

  // Called by the layer when one of its properties changed.
  void layerDidChange();

 private:
  friend class Application;
  friend class Window;

  void insertSubview(std::shared_ptr<View> view, std::size_t index);
  void setWindow(Window* window);
  void geometryChanged();
  void markGeometryDirty();
  void appearanceChanged();
  void resizeSubviews(Size oldSize);
  // From bounds coordinates to the superview's (or the window's), optionally through the layer's
  // transform (for drawing).
  graphics::AffineTransform transformToSuperview(bool throughLayer) const;
  const View* rootView() const;
  graphics::AffineTransform transformToRoot() const;
  void collectAccessibilityChildren(std::vector<std::shared_ptr<View>>& out) const;
  // Runs updateTrackingAreas and resetCursorRects on this view and its descendants that need it.
  void refreshTrackingIfNeeded();

  Rect frame_;
  Point boundsOrigin_;
  View* superview_ = nullptr;
  Window* window_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  AutoresizingMask autoresizingMask_ = Autoresizing::none;
  bool autoresizesSubviews_ = true;
  bool hidden_ = false;
  bool needsDisplay_ = true;
  bool trackingDirty_ = true;
  bool needsLayout_ = true;
  std::unique_ptr<Layer> layer_;
  std::optional<graphics::Appearance> appearance_;
  std::optional<std::string> toolTip_;
  std::vector<CursorRect> cursorRects_;
  std::vector<std::shared_ptr<TrackingArea>> trackingAreas_;
  std::vector<std::string> draggedTypes_;
  std::optional<std::vector<std::weak_ptr<View>>> accessibilityChildren_;
};

}  // namespace velmora::kit
