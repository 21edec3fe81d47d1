#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "graphics/Color.h"
#include "graphics/Image.h"
#include "kit/AccessibilityElement.h"
#include "kit/Responder.h"
#include "platform/WindowServer.h"

namespace velmora::graphics {
class Canvas;
}  // namespace velmora::graphics

namespace velmora::kit {

class Application;
class TrackingArea;
class View;

// NSWindow.StyleMask bits.
using StyleMask = std::uint64_t;
struct WindowStyle {
  static constexpr StyleMask borderless = 0;
  static constexpr StyleMask titled = 1 << 0;
  static constexpr StyleMask closable = 1 << 1;
  static constexpr StyleMask miniaturizable = 1 << 2;
  static constexpr StyleMask resizable = 1 << 3;
  // NSPanel only: clicking the panel does not activate the application.
  static constexpr StyleMask nonactivatingPanel = 1 << 7;
};

// NSWindow.BackingStoreType.
enum class BackingStoreType { retained = 0, nonretained = 1, buffered = 2 };

// NSWindow.Level values (CGWindowLevel numbers).
struct WindowLevel {
  static constexpr int normal = 0;
  static constexpr int floating = 3;
  static constexpr int popUpMenu = 101;
  // CGWindowLevelForKey(kCGDesktopWindowLevelKey).
  static constexpr int desktop = -2147483647 + 20;
};

// NSWindow.CollectionBehavior bits.
using CollectionBehavior = std::uint64_t;
struct WindowCollectionBehavior {
  static constexpr CollectionBehavior canJoinAllSpaces = 1 << 0;
  static constexpr CollectionBehavior moveToActiveSpace = 1 << 1;
  static constexpr CollectionBehavior managed = 1 << 2;
  static constexpr CollectionBehavior transient = 1 << 3;
  static constexpr CollectionBehavior stationary = 1 << 4;
  static constexpr CollectionBehavior participatesInCycle = 1 << 5;
  static constexpr CollectionBehavior ignoresCycle = 1 << 6;
  static constexpr CollectionBehavior fullScreenPrimary = 1 << 7;
  static constexpr CollectionBehavior fullScreenAuxiliary = 1 << 8;
};

// NSWindow.AnimationBehavior.
enum class WindowAnimationBehavior {
  defaultBehavior = 0,
  none = 2,
  documentWindow = 3,
  utilityWindow = 4,
  alertPanel = 5
};

class Window;

// NSWindowDelegate, as far as it is used. The window does not own its delegate.
class WindowDelegate {
 public:
  virtual ~WindowDelegate() = default;
  virtual void windowWillClose(Window&) {}
};

// NSWindow. Made with std::make_shared, it registers with the window server at once (deferred creation
// is not modelled) and stays off screen until ordered in. A borderless window's content rectangle is
// its frame; a titled one adds a title bar of kTitleBarHeight above the content, with the title and,
// when closable, a working close button (the other two title-bar buttons are drawn disabled: no
// window here miniaturizes or zooms). The window holds its application by reference; the
// application must outlive it.
//
// Events arrive from the application through sendEvent, which subclasses override to look at events
// first; a press goes to the view under the pointer, drags and the release to the view that took the
// press, keys to the first responder, and mouse-entered and mouse-exited events to the tracking area's
// owner.
class Window : public Responder, public AccessibilityElement, public std::enable_shared_from_this<Window> {
 public:
  static constexpr double kTitleBarHeight = 28;

  Window(Application& application, Rect contentRect, StyleMask styleMask,
         BackingStoreType backing = BackingStoreType::buffered, bool defer = false);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Application& application() const { return application_; }
  int windowNumber() const { return windowNumber_; }
  StyleMask styleMask() const { return styleMask_; }

  // Geometry, in global screen coordinates.
  Rect frame() const { return frame_; }
  // Moves and sizes the window; the content view follows. With `display` the content is redrawn.
  void setFrame(const Rect& frame, bool display);
  void setFrameOrigin(Point origin);
  // The content's rectangle in window coordinates: the frame without the title bar.
  Rect contentLayoutRect() const;
  // Where the title bar's close button is, in window coordinates (a null rectangle without one).
  Rect closeButtonRect() const;
  // Horizontally centred on the first screen's visible frame, somewhat above its middle.
  void center();
  Point convertPointToScreen(Point point) const;
  Point convertPointFromScreen(Point point) const;
  Rect convertRectToScreen(const Rect& rect) const;
  Rect convertRectFromScreen(const Rect& rect) const;
  // The scale of the screen that holds most of the window (1 when it is on none).
  double backingScaleFactor() const;

  View* contentView() const { return contentView_.get(); }
  // Makes `view` the content view, sized to the window; the old one leaves the window.
  void setContentView(std::shared_ptr<View> view);

  // Properties; setting the current value does nothing.
  int level() const { return description_.level; }
  void setLevel(int level);
  double alphaValue() const { return description_.alpha; }
  void setAlphaValue(double alpha);
  bool isOpaque() const { return description_.opaque; }
  void setOpaque(bool opaque);
  bool hasShadow() const { return description_.hasShadow; }
  void setHasShadow(bool hasShadow);
  bool ignoresMouseEvents() const { return description_.ignoresMouseEvents; }
  void setIgnoresMouseEvents(bool ignores);
  CollectionBehavior collectionBehavior() const { return description_.collectionBehavior; }
  void setCollectionBehavior(CollectionBehavior behavior);
  const std::string& title() const { return description_.title; }
  void setTitle(std::string title);
  const graphics::Color& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const graphics::Color& color);
  bool hidesOnDeactivate() const { return hidesOnDeactivate_; }
  void setHidesOnDeactivate(bool hides) { hidesOnDeactivate_ = hides; }
  bool isReleasedWhenClosed() const { return releasedWhenClosed_; }
  void setReleasedWhenClosed(bool released) { releasedWhenClosed_ = released; }
  WindowAnimationBehavior animationBehavior() const { return animationBehavior_; }
  void setAnimationBehavior(WindowAnimationBehavior behavior) { animationBehavior_ = behavior; }
  bool acceptsMouseMovedEvents() const { return acceptsMouseMovedEvents_; }
  void setAcceptsMouseMovedEvents(bool accepts) { acceptsMouseMovedEvents_ = accepts; }
  const std::optional<graphics::Appearance>& appearance() const { return appearance_; }
  void setAppearance(std::optional<graphics::Appearance> appearance);
  graphics::Appearance effectiveAppearance() const;

  // Ordering.
  bool isVisible() const { return visible_; }
  void orderFront();
  // In front even while the application is not active (the same as orderFront here: the window server
  // keeps one stack per level for all applications).
  void orderFrontRegardless();
  void orderOut();
  void orderWindow(platform::WindowOrderingMode mode, int relativeTo);
  void makeKeyAndOrderFront();
  // Tells the delegate, then orders the window out (the window stays usable: it is not released).
  void close();
  WindowDelegate* delegate() const { return delegate_; }
  void setDelegate(WindowDelegate* delegate) { delegate_ = delegate; }

  // Key and main status. A window becomes key only when canBecomeKeyWindow allows it: by default a
  // window with a title bar or a resize control (so a borderless one never does).
  bool isKeyWindow() const;
  bool isMainWindow() const;
  virtual bool canBecomeKeyWindow() const;
  virtual bool canBecomeMainWindow() const;
  void makeKeyWindow();
  void makeMainWindow();
  // Called after the window became key.
  virtual void becomeKeyWindow() {}
  // Gives up key status; called when another window or application takes it. Overrides call this one.
  virtual void resignKeyWindow();
  virtual void becomeMainWindow() {}
  virtual void resignMainWindow();

  // The first responder: a view of this window, or the window itself (never null).
  Responder* firstResponder() const { return firstResponder_; }
  // nullptr makes the window itself first responder. False when the current first responder
  // refuses to resign or the new one refuses (the window is then first responder).
  bool makeFirstResponder(Responder* responder);

  virtual void sendEvent(const Event& event);
  // A key press is first offered to the views' key equivalents, then sent to the first responder.
  // Escape (key code 53) reaching the window becomes cancelOperation along the responder chain.
  void keyDown(const Event& event) override;

  // Display. Whether anything shown changed since the last display; draws the content view tree into
  // the backing store when it did and flushes it to the window server, which shows it from then on.
  // Returns whether it drew.
  bool needsDisplay() const { return contentChanged_; }
  bool displayIfNeeded();
  // The backing store after displayIfNeeded: the window's pixels at its backing scale.
  graphics::Image contentImage();

  // Called by the application: the pointer moved (or dragged) to `screenLocation`, inside this
  // window or not. Sends the entered, exited and moved events of its tracking areas.
  void updatePointerTracking(Point screenLocation, bool pointerInside, bool dragging, double timestamp,
                             ModifierFlags modifierFlags);

  // Called by views.
  void markContentChanged();
  void markTrackingChanged() { trackingChanged_ = true; }
  void viewWillLeave(const View& view);

 private:
  struct InsideArea {
    std::weak_ptr<TrackingArea> area;
    const TrackingArea* key = nullptr;
  };

  void pushDescription();
  bool isTitled() const { return (styleMask_ & WindowStyle::titled) != 0; }
  void drawTitleBar(graphics::Canvas& canvas, graphics::Appearance appearance) const;
  // A press in the title bar: the close button closes on a release inside it.
  bool handleTitleBarEvent(const Event& event);
  void flushBackingStore();
  void setVisible(bool visible);
  bool areaIsActive(const TrackingArea& area) const;
  void collectActiveAreas(View& view, Point windowPoint,
                          std::vector<std::shared_ptr<TrackingArea>>& inside) const;
  static int buttonGroup(EventType type);

  Application& application_;
  const StyleMask styleMask_;
  int windowNumber_ = 0;
  Rect frame_;
  platform::WindowDescription description_;
  graphics::Color backgroundColor_;
  bool hidesOnDeactivate_ = false;
  bool releasedWhenClosed_ = true;
  WindowAnimationBehavior animationBehavior_ = WindowAnimationBehavior::defaultBehavior;
  bool acceptsMouseMovedEvents_ = false;
  std::optional<graphics::Appearance> appearance_;
  bool visible_ = false;
  WindowDelegate* delegate_ = nullptr;
  std::shared_ptr<View> contentView_;
  Responder* firstResponder_;
  // The view that took the last press of the left, right and other buttons.
  std::array<std::weak_ptr<View>, 3> pressedViews_;
  std::vector<InsideArea> insideAreas_;
  bool contentChanged_ = true;
  bool trackingChanged_ = true;
  bool closeButtonPressed_ = false;
  graphics::Image backing_;
};

}  // namespace velmora::kit
