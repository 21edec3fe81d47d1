#pragma once

// This process's connection to the window server: its own windows (created, described, ordered and
// made key), the input events routed to it, the pointer and modifier state (the NSEvent class
// properties), the system appearance, and accessibility notifications posted for its own elements.
// The toolkit (src/kit) is the only user; everything here runs on the main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/Geometry.h"
#include "platform/DragOperation.h"

namespace velmora::platform {

// NSEvent.EventType, with the raw values of the platform.
enum class EventType : int {
  leftMouseDown = 1,
  leftMouseUp = 2,
  rightMouseDown = 3,
  rightMouseUp = 4,
  mouseMoved = 5,
  leftMouseDragged = 6,
  rightMouseDragged = 7,
  mouseEntered = 8,
  mouseExited = 9,
  keyDown = 10,
  keyUp = 11,
  scrollWheel = 22,
  otherMouseDown = 25,
  otherMouseUp = 26,
  otherMouseDragged = 27,
};

// NSEvent.ModifierFlags.
using ModifierFlags = std::uint64_t;
struct ModifierFlag {
  static constexpr ModifierFlags capsLock = 0x10000;
  static constexpr ModifierFlags shift = 0x20000;
  static constexpr ModifierFlags control = 0x40000;
  static constexpr ModifierFlags option = 0x80000;
  static constexpr ModifierFlags command = 0x100000;
  static constexpr ModifierFlags numericPad = 0x200000;
  static constexpr ModifierFlags function = 0x800000;
  static constexpr ModifierFlags deviceIndependentFlagsMask = 0xffff0000;
};

// One event as the window server hands it to this process.
struct InputEvent {
  EventType type = EventType::mouseMoved;
  // Dispatch::now() when it happened.
  double timestamp = 0;
  // The pointer in global screen coordinates (points, origin at the lower left of the first screen).
  Point location;
  ModifierFlags modifierFlags = 0;
  // The window of this process the event is for; 0 when it went to another application (only the
  // global event monitors see those).
  int windowNumber = 0;
  // 0 for the left button, 1 for the right one, 2 and up for the others.
  int buttonNumber = 0;
  int clickCount = 0;
  std::uint16_t keyCode = 0;
  std::string characters;
  std::string charactersIgnoringModifiers;
  bool isARepeat = false;
  // For scroll-wheel events: how far the content should move, in points. Positive y moves it down
  // (towards the document's top), positive x moves it right (towards its left end).
  double scrollingDeltaX = 0;
  double scrollingDeltaY = 0;

  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// What the window server keeps of one of this process's windows. Frames are global screen
// coordinates (y up), the level is the CGWindowLevel, the collection behaviour the raw bits of
// NSWindow.CollectionBehavior.
struct WindowDescription {
  Rect frame;
  int level = 0;
  double alpha = 1;
  bool opaque = true;
  bool hasShadow = true;
  bool ignoresMouseEvents = false;
  // A click in the window does not activate the application (a non-activating panel).
  bool nonactivating = false;
  std::uint64_t collectionBehavior = 0;
  std::string title;

  friend bool operator==(const WindowDescription&, const WindowDescription&) = default;
};

// A window's pixels as its backing store holds them when it is flushed: `pixelsHigh` rows from the top
// down, `bytesPerRow` apart, four bytes a pixel in the native byte order of a 32-bit word 0xAARRGGBB
// with the colour premultiplied by alpha. `owner` keeps the bytes alive and unchanged for as long as
// anyone holds the contents, so handing them over copies nothing.
struct WindowContents {
  int pixelsWide = 0;
  int pixelsHigh = 0;
  int bytesPerRow = 0;
  const std::uint8_t* pixels = nullptr;
  std::shared_ptr<const void> owner;

  bool isEmpty() const { return pixels == nullptr || pixelsWide <= 0 || pixelsHigh <= 0; }
};

// NSWindow.OrderingMode.
enum class WindowOrderingMode { below = -1, out = 0, above = 1 };

// The system appearance (light or dark mode).
enum class InterfaceStyle { light, dark };

// One NSAccessibility notification posted for an element of this process, with the element's
// identity and the properties an assistive application would read at once.
struct AccessibilityNotification {
  std::string name;
  // Stable for the element's lifetime, unique within the process.
  std::uint64_t element = 0;
  std::string role;
  std::string label;
  // For announcement requests: the text and its priority (10 low, 50 medium, 90 high).
  std::optional<std::string> announcement;
  std::optional<int> priority;

  friend bool operator==(const AccessibilityNotification&, const AccessibilityNotification&) = default;
};

// NSDraggingContext: where a drag's destination lies, seen from its source.
enum class DraggingContext { outsideApplication = 0, withinApplication = 1 };

// A drag in progress as the window server shows it to this process; its items are on the drag
// pasteboard (platform::Services::dragPasteboard).
struct DragState {
  // The pointer in global screen coordinates.
  Point location;
  // This process's window under the pointer; 0 when the pointer is over anything else.
  int windowNumber = 0;
  // The operations another application's drag allows; for this process's own drag the client
  // answers its mask itself.
  DragOperation sourceOperationMask = DragOperation::none;
  bool fromThisProcess = false;
  ModifierFlags modifierFlags = 0;
};

class WindowServer {
 public:
  // The application object of this process, as the window server sees it.
  class Client {
   public:
    virtual ~Client() = default;
    virtual void handleEvent(const InputEvent& event) = 0;
    // Another application took the keyboard focus (it became active): this process's key window, if
    // any, is key no longer.
    virtual void keyFocusTaken() = 0;
    virtual void interfaceStyleChanged() = 0;

    // Drags. While one is in progress the pointer's moves and its release go to the drag, never as
    // mouse events. Every move (and the start) is an update; the answer is the operation the
    // destination under the pointer offers, none where this process has none.
    virtual DragOperation draggingUpdated(const DragState& state) {
      (void)state;
      return DragOperation::none;
    }
    // Released over one of this process's windows: the operation performed, none when refused.
    virtual DragOperation draggingReleased(const DragState& state) {
      (void)state;
      return DragOperation::none;
    }
    // Escape ended the drag over this process, or the drag left it for good.
    virtual void draggingCancelled() {}
    // This process's own drag: what it allows for a destination in `context`, and its end, with the
    // operation the destination performed (none when cancelled or refused).
    virtual DragOperation draggingSourceOperationMask(DraggingContext context) {
      (void)context;
      return DragOperation::none;
    }
    virtual void draggingSessionEnded(Point location, DragOperation operation) {
      (void)location;
      (void)operation;
    }
  };

  virtual ~WindowServer() = default;

  // The one application object of the process; nullptr disconnects it.
  virtual void setClient(Client* client) = 0;

  // A new window, not yet on screen; returns its window number (above 0).
  virtual int createWindow(const WindowDescription& description) = 0;
  virtual void updateWindow(int windowNumber, const WindowDescription& description) = 0;
  // Puts the window in front of (above) or behind (below) `relativeTo`, or of every window of its
  // level when that is 0; `out` takes it off the screen.
  virtual void orderWindow(int windowNumber, WindowOrderingMode mode, int relativeTo) = 0;
  virtual void destroyWindow(int windowNumber) = 0;
  // The window drew: from now on the screen shows `contents` in its frame, until the next flush.
  virtual void flushWindow(int windowNumber, WindowContents contents) = 0;

  // Gives the keyboard focus to one of this process's windows (0: gives it up). Which application is
  // active is the application object's business (platform/Application.h), not this connection's.
  virtual void setKeyWindow(int windowNumber) = 0;

  // This process starts a drag of what it put on the drag pasteboard, from the pointer, with the
  // button that is down; the window server follows it until it is released or cancelled.
  virtual void beginDraggingSession() = 0;

  // NSEvent.mouseLocation, pressedMouseButtons (bit n for button n) and modifierFlags.
  virtual Point mouseLocation() = 0;
  virtual unsigned pressedMouseButtons() = 0;
  virtual ModifierFlags modifierFlags() = 0;

  virtual InterfaceStyle interfaceStyle() = 0;

  virtual void postAccessibilityNotification(const AccessibilityNotification& notification) = 0;
};

}  // namespace velmora::platform
