#pragma once

// The window server of the simulated Mac: one stack of on-screen windows for every process (ours and
// the others'), front to back by level and then by the order they were brought forward; the pointer,
// its buttons and the modifier keys; keyboard focus and the active application; the system
// appearance. Injected input goes where it would on a Mac: a press and the scroll wheel to the
// frontmost window under the pointer, drags and the release to the window that took the press, keys to
// the window with keyboard focus. Events that land on another application's window (or on the desktop)
// reach this process only for its global monitors, and a press there makes that application active,
// which takes the key status from our panels. Events are delivered at once, on the calling (main) thread.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "graphics/Image.h"
#include "platform/Dispatch.h"
#include "platform/Pasteboard.h"
#include "platform/WindowList.h"
#include "platform/WindowServer.h"
#include "sim/BoundedLog.h"
#include "sim/SimScreens.h"

namespace velmora::sim {

// The keys of a window's list entry that the window list gives; the real list may leave any of them
// out of an odd window's entry.
struct SimListedKeys {
  bool ownerPID = true;
  bool layer = true;
  bool bounds = true;

  friend bool operator==(const SimListedKeys&, const SimListedKeys&) = default;
};

// A window of another process.
struct SimWindow {
  int ownerPID = 0;
  std::string ownerName;
  std::optional<std::string> name;
  int layer = 0;
  std::optional<double> alpha = 1.0;
  // Top-left-origin global points, as the window list gives them.
  Rect bounds;
  bool onScreen = true;
  // Desktop pictures and icons: left out of lists that exclude desktop elements.
  bool desktopElement = false;
  SimListedKeys listedKeys;

  friend bool operator==(const SimWindow&, const SimWindow&) = default;
};

// One of this process's windows as the window server keeps it.
struct SimOwnWindow {
  int windowNumber = 0;
  platform::WindowDescription description;
  bool onScreen = false;
  bool key = false;
};

class SimWindowServer final : public platform::WindowServer, public platform::WindowList {
 public:
  // The process this server's client stands for: its pid and the owner name its windows have in
  // the window list.
  SimWindowServer(platform::Dispatch& dispatch, SimScreens& screens, int ownProcessIdentifier,
                  std::string ownName = "Velmora");

  // platform::WindowServer
  void setClient(Client* client) override;
  int createWindow(const platform::WindowDescription& description) override;
  void updateWindow(int windowNumber, const platform::WindowDescription& description) override;
  void orderWindow(int windowNumber, platform::WindowOrderingMode mode, int relativeTo) override;
  void destroyWindow(int windowNumber) override;
  void flushWindow(int windowNumber, platform::WindowContents contents) override;
  void setKeyWindow(int windowNumber) override;
  void beginDraggingSession() override;
  Point mouseLocation() override;
  unsigned pressedMouseButtons() override;
  platform::ModifierFlags modifierFlags() override;
  platform::InterfaceStyle interfaceStyle() override;
  void postAccessibilityNotification(const platform::AccessibilityNotification& notification) override;

  // platform::WindowList
  std::optional<std::vector<platform::WindowInfo>> copyWindowInfo(
      platform::WindowListOptions options) override;
  std::uint32_t eventSourceCounterForEventType(platform::EventType type) override;
  bool eventSourceButtonState(int button) override;

  // Other processes' windows. A new one goes in front of its layer.
  int addForeignWindow(SimWindow window);
  void updateForeignWindow(int windowNumber, SimWindow window);
  void removeForeignWindow(int windowNumber);
  std::optional<SimWindow> foreignWindow(int windowNumber) const;

  // Input, in global screen coordinates (y up). Buttons: 0 left, 1 right, 2 and up the others. A
  // press or release elsewhere than the pointer first moves it there. Modifier keys stay held until
  // set again; key events carry the flags given to them.
  void moveMouse(Point location);
  void mouseDown(Point location, int button = 0);
  void mouseUp(Point location, int button = 0);
  void click(Point location, int button = 0);
  // A turn of the wheel or a swipe on the trackpad, in points with the event's signs (positive y
  // moves the content down); it goes to the window under the pointer, moving the pointer first.
  void scrollWheel(Point location, double deltaX, double deltaY);
  void setModifierFlags(platform::ModifierFlags flags);
  void keyDown(std::uint16_t keyCode, std::string characters, platform::ModifierFlags flags = 0,
               std::optional<std::string> charactersIgnoringModifiers = std::nullopt);

  // Drags. While one runs, moveMouse moves it, mouseUp releases it over what is under the pointer,
  // and cancelDrag (Escape) ends it without a drop; no mouse events are sent meanwhile. The items
  // travel on the drag pasteboard, which the Mac hands in.
  void setDragPasteboard(platform::Pasteboard& pasteboard);
  // A drag that another application starts under the pointer at `location`, with the left button
  // down: its items replace what the drag pasteboard held.
  struct ForeignDrag {
    std::string sourceName;
    std::vector<platform::PasteboardItem> items;
    platform::DragOperation mask = platform::DragOperation::none;
  };
  // Files from the file manager, which allows copy, link, the generic operation, move and delete.
  static ForeignDrag fileManagerDrag(const std::vector<Url>& fileURLs);
  // A web address from a browser, as its URL and its plain text; copy and link only.
  static ForeignDrag browserDrag(const Url& url);
  void beginForeignDrag(ForeignDrag drag, Point location);
  void cancelDrag();
  bool isDragging() const;
  // What the destination under the pointer offered at the last update.
  platform::DragOperation lastDragOperation() const;
  // Another application's window takes drags that carry one of `types`, with the first operation of
  // `preference` that the source allows.
  void acceptDropsInForeignWindow(int windowNumber, std::vector<std::string> types,
                                  std::vector<platform::DragOperation> preference);
  struct ForeignDrop {
    int windowNumber = 0;
    std::vector<platform::PasteboardItem> items;
    platform::DragOperation operation = platform::DragOperation::none;
  };
  std::vector<ForeignDrop> foreignDrops() const;
  // How the last drag ended: where, and with which operation (none: cancelled or refused).
  struct DragEnd {
    Point location;
    platform::DragOperation operation = platform::DragOperation::none;
    bool fromThisProcess = false;
  };
  std::optional<DragEnd> lastDragEnd() const;

  // Another application becomes the active one: it takes the keyboard focus from our key window.
  // This process's own pid changes nothing here.
  void activateApplication(int processIdentifier);
  void setInterfaceStyle(platform::InterfaceStyle style);

  // Inspection.
  std::vector<int> ownWindowNumbers() const;
  std::optional<SimOwnWindow> ownWindow(int windowNumber) const;
  // The on-screen window of any process that a press at `location` reaches, if any.
  std::optional<int> windowAt(Point location) const;
  // On-screen windows, front to back, whose frame lies mostly on the display at `index` of the
  // screen list (ours and the others').
  std::vector<int> windowsOnDisplay(std::size_t index) const;
  bool isOwnWindow(int windowNumber) const;
  // Our window with the keyboard focus, 0 when none has it.
  int keyWindowNumber() const;
  // What one of our windows shows: the contents of its last flush, at the size of its frame; nothing
  // for another process's window or one that never flushed.
  std::optional<graphics::Image> windowContent(int windowNumber) const;
  std::vector<platform::AccessibilityNotification> accessibilityNotifications() const;
  void clearAccessibilityNotifications();

  // Runs after a window of any process was placed, moved, ordered or closed, on the thread that
  // did it, under the server's lock: it may not call the server. Contents are not counted: ours
  // are flushed only when drawn.
  void setShownChangeObserver(std::function<void()> observer);

  // Faults and counters.
  void failNextWindowListReads(int count);
  int windowListReadCount() const;
  // Every ordering of one of our windows that the program asked for, oldest first: in front, behind
  // or out, whether or not it changed the order.
  struct Ordering {
    int windowNumber = 0;
    platform::WindowOrderingMode mode = platform::WindowOrderingMode::out;
  };
  std::vector<Ordering> orderings() const;
  // Windows of ours ever created, closed ones included.
  int createdWindowCount() const;

 private:
  struct Entry {
    bool own = false;
    platform::WindowDescription description;  // ours
    platform::WindowContents contents;        // ours, as last flushed
    SimWindow foreign;                        // the others'
    bool onScreen = false;
  };

  int levelOf(const Entry& entry) const { return entry.own ? entry.description.level : entry.foreign.layer; }
  Rect frameOf(const Entry& entry) const;  // bottom-left global
  void sortByLevelLocked();
  void placeLocked(int windowNumber, platform::WindowOrderingMode mode, int relativeTo);
  std::optional<int> windowAtLocked(Point location) const;
  std::optional<std::size_t> displayIndexLocked(const Rect& frame) const;
  platform::InputEvent eventLocked(platform::EventType type, int windowNumber) const;
  void deliver(const platform::InputEvent& event);
  struct Drag {
    bool fromThisProcess = false;
    platform::DragOperation mask = platform::DragOperation::none;
  };
  struct DropTarget {
    std::vector<std::string> types;
    std::vector<platform::DragOperation> preference;
  };
  void moveDrag(Point location);
  void releaseDrag(Point location);
  platform::DragState dragStateLocked() const;
  Client* client() const;
  void shownChangedLocked() const;
  // Another process became active; true when our key window lost the focus.
  bool activateLocked(int processIdentifier);

  platform::Dispatch& dispatch_;
  SimScreens& screens_;
  const int ownPID_;
  const std::string ownName_;

  mutable std::mutex mutex_;
  Client* client_ = nullptr;
  std::map<int, Entry> windows_;
  std::vector<int> order_;  // on-screen windows, front to back
  int nextWindowNumber_ = 100;
  int keyWindow_ = 0;
  Point pointer_;
  unsigned buttons_ = 0;
  int pressWindow_ = 0;
  platform::ModifierFlags modifiers_ = 0;
  platform::InterfaceStyle style_ = platform::InterfaceStyle::light;
  BoundedLog<platform::AccessibilityNotification> notifications_;
  // Every event made, by type, as the session's event source counts them.
  mutable std::map<platform::EventType, std::uint32_t> eventCounts_;
  platform::Pasteboard* dragPasteboard_ = nullptr;
  std::optional<Drag> drag_;
  platform::DragOperation lastDragOperation_ = platform::DragOperation::none;
  std::map<int, DropTarget> dropTargets_;
  std::vector<ForeignDrop> foreignDrops_;
  std::optional<DragEnd> lastDragEnd_;
  int failingListReads_ = 0;
  int listReads_ = 0;
  BoundedLog<Ordering> orderings_;
  int createdWindows_ = 0;
  std::function<void()> shownChanged_;
};

}  // namespace velmora::sim
