/*
 * Keeps a window's frame, content view and focus in step with the application and the window
 * server, which knows the window by number. Property changes are gathered in one description and
 * pushed whole, while changes to the picture only set a flag that displayIfNeeded later turns into
 * a redraw and a flush. Input enters through sendEvent, which tries the title bar first and then
 * the view tree; pointer tracking compares the areas now under the pointer with those remembered
 * from the last update. Handlers may drop views or the window itself, so strong references are
 * held around calls into them.
 */
#include "kit/Window.h"

#include <algorithm>
#include <cmath>

#include "graphics/Canvas.h"
#include "graphics/CanvasPath.h"
#include "kit/Application.h"
#include "kit/Button.h"
#include "kit/TrackingArea.h"
#include "kit/View.h"

namespace velmora::kit {

namespace {

constexpr std::uint16_t kEscapeKeyCode = 53;
// The title bar's three buttons: their diameter, the first one's centre from the left edge, the
// distance between centres.
constexpr double kTitleButtonDiameter = 12;
constexpr double kTitleButtonFirstCentre = 20;
constexpr double kTitleButtonSpacing = 20;

// The origin stays put and the height grows, because y runs upwards and the title bar sits on top:
// a titled 400 by 300 content rectangle gives a 400 by 328 frame.
Rect frameForContent(Rect contentRect, StyleMask styleMask) {
  if (styleMask & WindowStyle::titled) contentRect.size.height += Window::kTitleBarHeight;
  return contentRect;
}

// Keeps a view alive while one of its handlers runs: a handler may well drop the last reference to
// its own view (a click that rebuilds the bar it sits on).
std::shared_ptr<View> retained(View* view) {
  // The result is also null for a view that no shared_ptr owns, so callers that test it skip such
  // a view.
  return view ? view->weak_from_this().lock() : nullptr;
}

}  // namespace

Window::Window(Application& application, Rect contentRect, StyleMask styleMask, BackingStoreType, bool)
    : application_(application),
      styleMask_(styleMask),
      frame_(frameForContent(contentRect, styleMask)),
      backgroundColor_(graphics::Color::system(graphics::SystemColor::windowBackground)),
      firstResponder_(this) {
  // The description must be filled before createWindow, and the number it returns stored before
  // the application learns of the window. The content view comes last because its size is taken
  // from frame_.
  description_.frame = frame_;
  description_.nonactivating = (styleMask & WindowStyle::nonactivatingPanel) != 0;
  windowNumber_ = application_.services().windowServer.createWindow(description_);
  application_.addWindow(*this);
  setContentView(std::make_shared<View>(contentLayoutRect()));
}

Window::~Window() {
  // The content view may outlive the window through another shared_ptr, so its pointer back to the
  // window is cleared while the window still exists.
  if (contentView_) contentView_->setWindow(nullptr);
  firstResponder_ = this;
  application_.removeWindow(*this);
  application_.services().windowServer.destroyWindow(windowNumber_);
}

// Geometry.

void Window::setFrame(const Rect& frame, bool display) {
  if (frame.origin == frame_.origin && frame.size == frame_.size) {
    if (display) markContentChanged();
    return;
  }
  // Both comparisons need the old frame_, since backingScaleFactor works from it, so they are made
  // before the assignment. The content view is sized after it, because contentLayoutRect reads the
  // new frame. A plain move keeps the pixels already drawn and only pushes the new position.
  const bool resized = !(frame.size == frame_.size);
  const double oldScale = backingScaleFactor();
  frame_ = frame;
  if (resized && contentView_) contentView_->setFrame(contentLayoutRect());
  markTrackingChanged();
  // A window that moves to a display of another scale is drawn again at that scale.
  if (resized || display || backingScaleFactor() != oldScale) markContentChanged();
  pushDescription();
}

void Window::setFrameOrigin(Point origin) {
  setFrame(Rect(origin, frame_.size), false);
}

Rect Window::contentLayoutRect() const {
  // The bar is capped at the frame height so the content never gets a negative height: a titled
  // window 300 high has 272 for content, one 20 high has 0.
  const double bar = isTitled() ? std::min(kTitleBarHeight, frame_.height()) : 0;
  return Rect(0, 0, frame_.width(), frame_.height() - bar);
}

Rect Window::closeButtonRect() const {
  if (!isTitled() || !(styleMask_ & WindowStyle::closable)) return Rect::null();
  // This has to match the first circle in drawTitleBar. In a window 300 high, midY is 286 and the
  // button covers x 14 to 26 and y 280 to 292.
  const double midY = frame_.height() - kTitleBarHeight / 2;
  return Rect(kTitleButtonFirstCentre - kTitleButtonDiameter / 2, midY - kTitleButtonDiameter / 2,
              kTitleButtonDiameter, kTitleButtonDiameter);
}

void Window::center() {
  const std::vector<platform::Screen> screens = application_.services().screens.screens();
  if (screens.empty()) return;
  const Rect area = screens.front().visibleFrame;
  // With a visible frame 900 high starting at y 0 and a window 600 high, 300 is free: the origin
  // lands at y 200, leaving 100 above. A window taller than the area has no free height and sits
  // on its lower edge.
  const double freeHeight = std::max(0.0, area.height() - frame_.height());
  // A third of the free height above the window, two thirds below it.
  setFrameOrigin(
      {std::round(area.midX() - frame_.width() / 2), std::round(area.minY() + freeHeight * 2 / 3)});
}

Point Window::convertPointToScreen(Point point) const {
  return {point.x + frame_.origin.x, point.y + frame_.origin.y};
}

Point Window::convertPointFromScreen(Point point) const {
  return {point.x - frame_.origin.x, point.y - frame_.origin.y};
}

Rect Window::convertRectToScreen(const Rect& rect) const {
  return rect.offsetBy(frame_.origin.x, frame_.origin.y);
}

Rect Window::convertRectFromScreen(const Rect& rect) const {
  return rect.offsetBy(-frame_.origin.x, -frame_.origin.y);
}

double Window::backingScaleFactor() const {
  double scale = 1;
  double bestArea = 0;
  for (const auto& screen : application_.services().screens.screens()) {
    const Rect overlap = screen.frame.intersection(frame_);
    const double area = overlap.isNull() ? 0 : overlap.width() * overlap.height();
    // The strict comparison lets the first listed screen win a tie and leaves the scale at 1
    // without any overlap. A window with 300 by 300 on one screen and 100 by 300 on another takes
    // the scale of the first.
    if (area > bestArea) bestArea = area, scale = screen.backingScaleFactor;
  }
  return scale;
}

void Window::setContentView(std::shared_ptr<View> view) {
  if (view == contentView_) return;
  if (view) view->removeFromSuperview();
  // contentView_ is already empty while the old view is told it has left, and the local reference
  // keeps that view alive until the end. A null argument just leaves the window without a content
  // view.
  std::shared_ptr<View> old = std::move(contentView_);
  if (old) old->setWindow(nullptr);
  contentView_ = std::move(view);
  if (contentView_) {
    // Joining the window can change the appearance the view inherits, so the value is read before
    // and compared after setWindow.
    const graphics::Appearance before = contentView_->effectiveAppearance();
    contentView_->setFrame(contentLayoutRect());
    contentView_->setWindow(this);
    if (contentView_->effectiveAppearance() != before) contentView_->appearanceChanged();
  }
  markContentChanged();
  markTrackingChanged();
}

// Properties.

void Window::pushDescription() {
  // frame_ is the authoritative copy and the description's frame is refreshed only here, so code
  // that changes frame_ has to end in a push.
  description_.frame = frame_;
  application_.services().windowServer.updateWindow(windowNumber_, description_);
}

// Each generated setter returns early on an equal value, so the window server hears only of real
// changes: the second of two setLevel(3) calls in a row sends nothing.
#define VELMORA_WINDOW_SETTER(name, field, type) \
  void Window::name(type value) {                \
    if (description_.field == value) return;     \
    description_.field = std::move(value);       \
    pushDescription();                           \
  }

VELMORA_WINDOW_SETTER(setLevel, level, int)
VELMORA_WINDOW_SETTER(setHasShadow, hasShadow, bool)
VELMORA_WINDOW_SETTER(setIgnoresMouseEvents, ignoresMouseEvents, bool)
VELMORA_WINDOW_SETTER(setCollectionBehavior, collectionBehavior, CollectionBehavior)
VELMORA_WINDOW_SETTER(setTitle, title, std::string)

#undef VELMORA_WINDOW_SETTER

void Window::setAlphaValue(double alpha) {
  // Clamping comes before the comparison, so 1.5 on a window already at 1 counts as no change.
  alpha = std::clamp(alpha, 0.0, 1.0);
  if (description_.alpha == alpha) return;
  description_.alpha = alpha;
  pushDescription();
}

void Window::setOpaque(bool opaque) {
  if (description_.opaque == opaque) return;
  description_.opaque = opaque;
  markContentChanged();
  pushDescription();
}

void Window::setBackgroundColor(const graphics::Color& color) {
  if (backgroundColor_ == color) return;
  backgroundColor_ = color;
  markContentChanged();
}

void Window::setAppearance(std::optional<graphics::Appearance> appearance) {
  if (appearance == appearance_) return;
  // The old effective value must be read before the assignment. Setting darkAqua explicitly while
  // the application is already dark changes nothing the views see, so they are not notified; a
  // content view with its own appearance does not follow the window and is skipped.
  const graphics::Appearance old = effectiveAppearance();
  appearance_ = appearance;
  if (effectiveAppearance() != old && contentView_ && !contentView_->appearance())
    contentView_->appearanceChanged();
  markContentChanged();
}

graphics::Appearance Window::effectiveAppearance() const {
  return appearance_.value_or(application_.effectiveAppearance());
}

// Ordering.

void Window::setVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  // Hiding forgets the areas the pointer was in without sending exits. Once the window is shown
  // again, an area still under the pointer counts as newly entered.
  markTrackingChanged();
  if (!visible) insideAreas_.clear();
}

void Window::orderWindow(platform::WindowOrderingMode mode, int relativeTo) {
  application_.services().windowServer.orderWindow(windowNumber_, mode, relativeTo);
  if (mode == platform::WindowOrderingMode::out) {
    // Key and main status are given up while visible_ is still true, so overrides of the resign
    // methods see the window as it was.
    if (isKeyWindow()) resignKeyWindow();
    if (isMainWindow()) resignMainWindow();
    setVisible(false);
  } else {
    setVisible(true);
  }
}

void Window::orderFront() {
  orderWindow(platform::WindowOrderingMode::above, 0);
}

void Window::orderFrontRegardless() {
  orderFront();
}

void Window::orderOut() {
  if (!visible_) return;
  orderWindow(platform::WindowOrderingMode::out, 0);
}

void Window::makeKeyAndOrderFront() {
  // Ordering comes first because canBecomeMainWindow requires visible_; the other way round, the
  // window would become key but not main.
  orderFront();
  makeKeyWindow();
}

void Window::close() {
  auto keep = weak_from_this().lock();  // the delegate may drop the last reference
  if (delegate_) delegate_->windowWillClose(*this);
  orderOut();
}

// Key and main status.

bool Window::isKeyWindow() const {
  // Key status is a single pointer in the application rather than a flag per window, so two
  // windows can't both be key.
  return application_.keyWindow() == this;
}

bool Window::isMainWindow() const {
  return application_.mainWindow() == this;
}

bool Window::canBecomeKeyWindow() const {
  return (styleMask_ & (WindowStyle::titled | WindowStyle::resizable)) != 0;
}

bool Window::canBecomeMainWindow() const {
  return visible_ && (styleMask_ & WindowStyle::titled) != 0;
}

void Window::makeKeyWindow() {
  if (isKeyWindow() || !canBecomeKeyWindow()) return;
  // The previous window resigns first, because resignKeyWindow does nothing once the application's
  // pointer has moved on. becomeKeyWindow runs after both the application and the server are
  // updated, so an override sees the finished state.
  if (Window* previous = application_.keyWindow()) previous->resignKeyWindow();
  application_.setKeyWindow(this);
  application_.services().windowServer.setKeyWindow(windowNumber_);
  becomeKeyWindow();
  if (canBecomeMainWindow()) makeMainWindow();
}

void Window::resignKeyWindow() {
  if (!isKeyWindow()) return;
  application_.setKeyWindow(nullptr);
  application_.services().windowServer.setKeyWindow(0);
}

void Window::makeMainWindow() {
  if (isMainWindow() || !canBecomeMainWindow()) return;
  if (Window* previous = application_.mainWindow()) previous->resignMainWindow();
  application_.setMainWindow(this);
  becomeMainWindow();
}

void Window::resignMainWindow() {
  if (isMainWindow()) application_.setMainWindow(nullptr);
}

bool Window::makeFirstResponder(Responder* responder) {
  Responder* target = responder ? responder : this;
  if (target == firstResponder_) return true;
  if (firstResponder_ != this && !firstResponder_->resignFirstResponder()) return false;
  // The window takes over as first responder before the new one is asked, which keeps the pointer
  // valid whatever follows. If A is current and refuses to resign, A stays; if A resigns and B
  // refuses, or belongs to another window, the window itself is left as first responder and the
  // result is false.
  firstResponder_ = this;
  if (target == this) return true;
  if (auto* view = dynamic_cast<View*>(target); view && view->window() != this) return false;
  if (!target->acceptsFirstResponder() || !target->becomeFirstResponder()) return false;
  firstResponder_ = target;
  return true;
}

void Window::viewWillLeave(const View& view) {
  // firstResponder_ is a raw pointer, so a view that leaves must not stay in it. The view is not
  // asked to resign, since it has no say here.
  if (firstResponder_ == &view) firstResponder_ = this;
}

// Events.

int Window::buttonGroup(EventType type) {
  // Press, drag and release of one button share a slot in pressedViews_, so a right drag can't
  // take over the view a left press belongs to. The left-button types fall to the default, slot 0.
  switch (type) {
    case EventType::rightMouseDown:
    case EventType::rightMouseUp:
    case EventType::rightMouseDragged:
      return 1;
    case EventType::otherMouseDown:
    case EventType::otherMouseUp:
    case EventType::otherMouseDragged:
      return 2;
    default:
      return 0;
  }
}

void Window::sendEvent(const Event& event) {
  // A handler may close the window and drop its last owner, and the code after the handler still
  // uses members.
  auto keep = weak_from_this().lock();
  const EventType type = event.type();
  switch (type) {
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
    case EventType::otherMouseDown: {
      if (handleTitleBarEvent(event)) return;
      if (!contentView_) return;
      auto hit = retained(contentView_->hitTest(event.locationInWindow()));
      // Read before makeKeyWindow, which would make each click look like one on a window that was
      // already key, and acceptsFirstMouse would not be asked.
      const bool wasKey = isKeyWindow();
      if (type == EventType::leftMouseDown && !wasKey && canBecomeKeyWindow()) makeKeyWindow();
      // Becoming key runs overridable hooks that may remove the hit view, so its window is checked
      // again.
      if (!hit || hit->window() != this) return;
      if (type == EventType::leftMouseDown) {
        // A click that only brings the window to key status ends here, before the view is
        // recorded, so it does not become the target of the drags that follow.
        if (!wasKey && !hit->acceptsFirstMouse(&event)) return;
        if (hit.get() != firstResponder_ && hit->acceptsFirstResponder()) makeFirstResponder(hit.get());
      }
      // Recorded before the handler runs, so drags and the release reach this view even when the
      // pointer has left it. The reference is weak and does not keep a removed view alive.
      pressedViews_[buttonGroup(type)] = hit;
      if (type == EventType::leftMouseDown) hit->mouseDown(event);
      if (type == EventType::rightMouseDown) hit->rightMouseDown(event);
      if (type == EventType::otherMouseDown) hit->otherMouseDown(event);
      return;
    }
    case EventType::scrollWheel: {
      // The view under the pointer gets it, whichever is key; unhandled it travels up to a scroll view.
      if (!contentView_) return;
      auto hit = retained(contentView_->hitTest(event.locationInWindow()));
      if (hit && hit->window() == this) hit->scrollWheel(event);
      return;
    }
    case EventType::leftMouseUp:
    case EventType::rightMouseUp:
    case EventType::otherMouseUp:
    case EventType::leftMouseDragged:
    case EventType::rightMouseDragged:
    case EventType::otherMouseDragged: {
      if (handleTitleBarEvent(event)) return;
      auto& pressed = pressedViews_[buttonGroup(type)];
      auto target = pressed.lock();
      const bool release = type == EventType::leftMouseUp || type == EventType::rightMouseUp ||
                           type == EventType::otherMouseUp;
      // The slot is emptied before the handler runs, so a press made from within it is not wiped
      // afterwards. The target was locked above and survives the reset.
      if (release) pressed.reset();
      if (!target || target->window() != this) return;
      switch (type) {
        case EventType::leftMouseUp:
          target->mouseUp(event);
          break;
        case EventType::rightMouseUp:
          target->rightMouseUp(event);
          break;
        case EventType::otherMouseUp:
          target->otherMouseUp(event);
          break;
        case EventType::leftMouseDragged:
          target->mouseDragged(event);
          break;
        case EventType::rightMouseDragged:
          target->rightMouseDragged(event);
          break;
        default:
          target->otherMouseDragged(event);
          break;
      }
      return;
    }
    case EventType::mouseMoved: {
      if (!acceptsMouseMovedEvents_) return;
      // Not read again, but it keeps the view alive during the call. It is null when the window
      // itself is first responder, which the reference at the top of the method covers.
      auto responder = retained(dynamic_cast<View*>(firstResponder_));
      firstResponder_->mouseMoved(event);
      return;
    }
    case EventType::mouseEntered:
    case EventType::mouseExited: {
      TrackingArea* area = event.trackingArea();
      if (!area || !area->owner()) return;
      auto owner = retained(dynamic_cast<View*>(area->owner()));
      if (type == EventType::mouseEntered) {
        area->owner()->mouseEntered(event);
      } else {
        area->owner()->mouseExited(event);
      }
      return;
    }
    case EventType::keyDown:
    case EventType::keyUp: {
      if (type == EventType::keyDown && contentView_) {
        // The copy keeps the content view alive if a key equivalent replaces it while the tree is
        // being searched.
        auto content = contentView_;
        if (content->performKeyEquivalent(event)) return;
      }
      auto responder = retained(dynamic_cast<View*>(firstResponder_));
      if (type == EventType::keyDown) {
        firstResponder_->keyDown(event);
      } else {
        firstResponder_->keyUp(event);
      }
      return;
    }
  }
}

void Window::keyDown(const Event& event) {
  // Keys other than Escape stop here. Escape starts over at the first responder as
  // cancelOperation, so a view that passed the key on still gets to cancel.
  if (event.keyCode() != kEscapeKeyCode) return;
  auto responder = retained(dynamic_cast<View*>(firstResponder_));
  firstResponder_->cancelOperation();
}

// Tracking areas.

bool Window::areaIsActive(const TrackingArea& area) const {
  // An area with none of these three options is never active. With activeWhenFirstResponder, the
  // owner must be first responder and the window key.
  const TrackingAreaOptions options = area.options();
  if (options & TrackingAreaOption::activeAlways) return true;
  if ((options & TrackingAreaOption::activeInKeyWindow) && isKeyWindow()) return true;
  if ((options & TrackingAreaOption::activeWhenFirstResponder) && firstResponder_ == area.owner() &&
      isKeyWindow()) {
    return true;
  }
  return false;
}

void Window::collectActiveAreas(View& view, Point windowPoint,
                                std::vector<std::shared_ptr<TrackingArea>>& inside) const {
  // Hiding a view takes its whole subtree out of tracking. Overlapping areas are all collected,
  // parents before their subviews, since no view blocks those beneath it.
  if (view.isHidden()) return;
  for (const auto& area : view.trackingAreas()) {
    if (!areaIsActive(*area)) continue;
    const Rect local =
        (area->options() & TrackingAreaOption::inVisibleRect) ? view.visibleRect() : area->rect();
    if (view.convertRectToView(local, nullptr).contains(windowPoint)) inside.push_back(area);
  }
  for (const auto& subview : view.subviews()) collectActiveAreas(*subview, windowPoint, inside);
}

void Window::updatePointerTracking(Point screenLocation, bool pointerInside, bool dragging, double timestamp,
                                   ModifierFlags modifierFlags) {
  auto keep = weak_from_this().lock();
  if (trackingChanged_ && contentView_) {
    // Cleared before the refresh, so a change marked during it is kept for the next update.
    trackingChanged_ = false;
    auto content = contentView_;
    content->refreshTrackingIfNeeded();
  }
  const Point windowPoint = convertPointFromScreen(screenLocation);
  std::vector<std::shared_ptr<TrackingArea>> inside;
  if (pointerInside && visible_ && contentView_) collectActiveAreas(*contentView_, windowPoint, inside);

  auto contains = [](const auto& list, const TrackingArea* area) {
    return std::any_of(list.begin(), list.end(), [&](const auto& a) { return a.get() == area; });
  };
  auto wasInside = [&](const TrackingArea* area) {
    // The address alone is not enough, because a new area may be allocated where a freed one was;
    // the expired weak reference tells them apart.
    return std::any_of(insideAreas_.begin(), insideAreas_.end(),
                       [&](const InsideArea& a) { return a.key == area && !a.area.expired(); });
  };
  auto frozen = [&](const TrackingArea& area) {
    return dragging && !(area.options() & TrackingAreaOption::enabledDuringMouseDrag);
  };

  // Areas that are gone, were removed or left the window end silently, as on the platform.
  // While a button is held, areas that do not track drags keep the state they had.
  std::vector<std::shared_ptr<TrackingArea>> exited, entered, stillInside;
  // Suppose the pointer is dragged from area A to area B and neither tracks drags: A stays in the
  // list and B is not entered. The first update after the button is released then reports A as
  // exited and B as entered.
  for (const InsideArea& previous : insideAreas_) {
    auto area = previous.area.lock();
    if (!area || !area->view() || area->view()->window() != this) continue;
    (contains(inside, area.get()) || frozen(*area) ? stillInside : exited).push_back(area);
  }
  for (const auto& area : inside) {
    if (!wasInside(area.get()) && !frozen(*area)) entered.push_back(area);
  }
  // The new state is stored before any event goes out, so a handler that hides the window clears
  // the current list and nothing writes over it afterwards. The local vectors keep the areas alive
  // during the calls.
  insideAreas_.clear();
  for (const auto& area : stillInside) insideAreas_.push_back({area, area.get()});
  for (const auto& area : entered) insideAreas_.push_back({area, area.get()});

  for (const auto& area : exited) {
    // Areas without this option are still remembered as inside, but send nothing.
    if (area->options() & TrackingAreaOption::mouseEnteredAndExited) {
      sendEvent(Event::enterExitEvent(EventType::mouseExited, windowPoint, modifierFlags, timestamp, this,
                                      area.get()));
    }
  }
  for (const auto& area : entered) {
    if (area->options() & TrackingAreaOption::mouseEnteredAndExited) {
      sendEvent(Event::enterExitEvent(EventType::mouseEntered, windowPoint, modifierFlags, timestamp, this,
                                      area.get()));
    }
  }
  if (!dragging) {
    for (const auto& area : inside) {
      // Moves go straight to the owner, bypassing sendEvent and acceptsMouseMovedEvents_. The
      // owner is checked again because an earlier handler may have removed it.
      if (!(area->options() & TrackingAreaOption::mouseMoved) || !area->owner()) continue;
      auto owner = retained(dynamic_cast<View*>(area->owner()));
      area->owner()->mouseMoved(
          Event::mouseEvent(EventType::mouseMoved, windowPoint, modifierFlags, timestamp, this, 0));
    }
  }
}

// Display.

void Window::markContentChanged() {
  // Repeated changes collapse into one notice to the application until displayIfNeeded clears the
  // flag.
  if (contentChanged_) return;
  contentChanged_ = true;
  // A window off screen shows nothing; putting it on screen is a change of its own.
  if (visible_) application_.windowContentChanged();
}

bool Window::displayIfNeeded() {
  if (!contentChanged_) return false;
  if (contentView_) {
    auto content = contentView_;
    // Layout runs while the flag is still set, so the changes it marks are part of this drawing.
    // The flag is cleared before drawing, so a change marked by a view while it draws leads to
    // another display.
    content->layoutSubtreeIfNeeded();
  }
  contentChanged_ = false;
  auto canvas = graphics::Canvas::create(frame_.size, backingScaleFactor());
  if (!canvas) {
    // Without a canvas the server gets empty contents, and the flag stays cleared, so drawing is
    // tried again only after the next change.
    backing_ = graphics::Image();
    flushBackingStore();
    return true;
  }
  const graphics::Appearance appearance = effectiveAppearance();
  canvas->setAppearance(appearance);
  canvas->fill(Rect(Point{}, frame_.size), backgroundColor_);
  if (contentView_) {
    auto content = contentView_;
    // Views such as VisualEffectView find their canvas through the current context. The content
    // view's transform is undone before the title bar is drawn, as that works in window
    // coordinates.
    graphics::ScopedCurrentCanvas current(*canvas);
    canvas->saveGraphicsState();
    canvas->concat(content->transformToSuperview(true));
    content->displayInto(*canvas, appearance);
    canvas->restoreGraphicsState();
  }
  if (isTitled()) drawTitleBar(*canvas, appearance);
  backing_ = canvas->makeImage();
  flushBackingStore();
  return true;
}

void Window::drawTitleBar(graphics::Canvas& canvas, graphics::Appearance appearance) const {
  const bool dark = appearance == graphics::Appearance::darkAqua;
  const Rect bar(0, contentLayoutRect().maxY(), frame_.width(), frame_.height() - contentLayoutRect().maxY());
  canvas.fill(bar, dark ? graphics::Color::calibratedWhite(0.22) : graphics::Color::calibratedWhite(0.92));
  canvas.fill(Rect(bar.minX(), bar.minY(), bar.width(), 1),
              graphics::Color::system(graphics::SystemColor::separator));

  const double midY = bar.midY();
  for (int index = 0; index < 3; ++index) {
    const double x = kTitleButtonFirstCentre + index * kTitleButtonSpacing;
    const Rect circle(x - kTitleButtonDiameter / 2, midY - kTitleButtonDiameter / 2, kTitleButtonDiameter,
                      kTitleButtonDiameter);
    // The centres are at x 20, 40 and 60. Only the first button of a closable window is coloured,
    // and it fades to 0.7 while pressed; the others get the disabled grey.
    const bool closeButton = index == 0 && (styleMask_ & WindowStyle::closable);
    const graphics::Color fill = closeButton
                                     ? graphics::Color::sRGB(1.0, 0.37, 0.34, closeButtonPressed_ ? 0.7 : 1)
                                 : dark ? graphics::Color::calibratedWhite(1, 0.18)
                                        : graphics::Color::calibratedWhite(0, 0.12);
    canvas.fill(graphics::Path::oval(circle), fill);
  }

  if (description_.title.empty()) return;
  const graphics::Font font = graphics::Font::systemFont(13, graphics::FontWeight::semibold);
  // The space of the buttons is reserved on both sides so the title stays centred: 2 * (20 + 60) =
  // 160, which leaves 240 in a window 400 wide. Below 160 the room is held at 0.
  const double room = bar.width() - 2 * (kTitleButtonFirstCentre + 3 * kTitleButtonSpacing);
  const std::string shown = truncatedInMiddle(description_.title, font, std::max(0.0, room));
  const Size size = font.sizeOfText(shown);
  canvas.drawText(shown, font, graphics::Color::system(graphics::SystemColor::label),
                  Point{std::round(bar.midX() - size.width / 2), std::round(midY - size.height / 2)});
}

bool Window::handleTitleBarEvent(const Event& event) {
  const Point point = event.locationInWindow();
  if (event.type() == EventType::leftMouseDown) {
    // For a titled window, any left press at or above the content's top edge is consumed, on the
    // button or not. Other buttons return false and go on to the view tree.
    if (point.y < contentLayoutRect().maxY() || !isTitled()) return false;
    if (!isKeyWindow() && canBecomeKeyWindow()) makeKeyWindow();
    closeButtonPressed_ = closeButtonRect().contains(point);
    if (closeButtonPressed_) markContentChanged();
    return true;
  }
  if (event.type() != EventType::leftMouseUp || !closeButtonPressed_) return false;
  // Reset before close(), which runs the delegate. Releasing outside the button cancels the close
  // but still consumes the event.
  closeButtonPressed_ = false;
  markContentChanged();
  if (closeButtonRect().contains(point)) close();
  return true;
}

void Window::flushBackingStore() {
  platform::WindowContents contents;
  if (!backing_.isEmpty()) {
    // The server keeps a copy of the image, which shares the pixels and keeps them as they are now.
    auto held = std::make_shared<const graphics::Image>(backing_);
    contents.pixelsWide = held->pixelsWide();
    contents.pixelsHigh = held->pixelsHigh();
    contents.bytesPerRow = held->bytesPerRow();
    contents.pixels = held->premultipliedPixels();
    // Moved last, because the lines above read from held. The pixel pointer stays valid only as
    // long as this owner does.
    contents.owner = std::move(held);
  }
  application_.services().windowServer.flushWindow(windowNumber_, std::move(contents));
}

graphics::Image Window::contentImage() {
  // Pending changes are drawn first, even for a window that is off screen, so the image is up to
  // date.
  displayIfNeeded();
  return backing_;
}

}  // namespace velmora::kit
