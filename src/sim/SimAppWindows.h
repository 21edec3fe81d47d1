#pragma once

// The windows of the simulated Mac's other applications, with their Accessibility elements. Every
// live application (but the Dock) answers with an application element holding "AXWindows" and
// "AXFocusedWindow"; each window element has a role, subrole, title, document, minimized and
// full-screen flags, "AXResizable", "AXMinSize", "AXPosition" and "AXSize", the last two settable.
// How a window takes a write is its own (it may refuse, clamp or apply later). A window that is not
// minimized stands in the window server's list with bounds that follow its Accessibility frame (with
// an optional offset), so the list and the elements always agree. Faults beyond these options go
// straight to the tree (tree and object). Frames are top-left-origin global points. Thread-safe.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "platform/Dispatch.h"
#include "sim/ProcessTable.h"
#include "sim/SimAccessibility.h"
#include "sim/SimAccessibilityTree.h"
#include "sim/SimScreens.h"
#include "sim/SimWindowServer.h"

namespace velmora::sim {

// How a window answers a write of its size or position.
enum class SimWindowWrites {
  accept,
  refuseSize,      // setting "AXSize" fails; the position is taken
  refusePosition,  // the size is taken, setting "AXPosition" fails
  clamp,           // the size is held within the window's minimum and maximum size
  applyLater,      // the set succeeds, the window takes it `applyDelay` seconds later
  unchanged,       // the set succeeds and nothing changes
};

struct SimAppWindow {
  std::string role = "AXWindow";
  std::string subrole = "AXStandardWindow";
  std::string title;
  std::optional<std::string> document;  // "AXDocument", a URL string; absent: not exposed
  bool minimized = false;
  bool fullScreen = false;
  std::optional<bool> resizable = true;  // absent: not exposed
  std::optional<Size> minimumSize;       // "AXMinSize"; absent: not exposed
  std::optional<Size> maximumSize;       // only for clamping
  Rect frame;
  bool positionSettable = true;
  bool sizeSettable = true;
  SimWindowWrites writes = SimWindowWrites::accept;
  double applyDelay = 0.2;
  // The window-list entry: its layer and how far its bounds lie from the Accessibility frame.
  int layer = 0;
  Point listOffset;
  bool listed = true;
  SimListedKeys listedKeys;
};

// What happened to a window, as observers are told.
struct SimAppWindowChange {
  enum class Kind { added, framed, minimized, restored, removed };
  Kind kind = Kind::added;
  int window = 0;
  int32_t processIdentifier = 0;
  SimAppWindow state;  // as it stands after the change
};

class SimAppWindows final : public SimAccessibilityProcess {
 public:
  // `ownProcessIdentifier`: this program's own process, which has no windows here.
  SimAppWindows(platform::Dispatch& dispatch, ProcessTable& processes, SimWindowServer& windowServer,
                SimScreens& screens, int32_t ownProcessIdentifier);
  ~SimAppWindows() override;
  SimAppWindows(const SimAppWindows&) = delete;
  SimAppWindows& operator=(const SimAppWindows&) = delete;

  // A new window of a live application, last in its "AXWindows"; its id, or 0 when the process does
  // not run. A window that is not minimized goes in front in the window list.
  int addWindow(int32_t processIdentifier, SimAppWindow window);
  void removeWindow(int window);
  std::optional<SimAppWindow> window(int window) const;
  std::optional<int32_t> owner(int window) const;
  // The application's windows in "AXWindows" order.
  std::vector<int> windowsOf(int32_t processIdentifier) const;

  // Changes made by the user or the application itself (no Accessibility call).
  void setFrame(int window, const Rect& frame);
  // The user drags the window by its title bar until its top-left corner stands at `origin`: the
  // primary button goes down on the title bar, the pointer moves there in `steps` drag events, the
  // window following each, and the button comes up.
  void userDragWindow(int window, Point origin, int steps = 4);
  // Minimizing takes the window off the screen; restoring brings it back at its frame, on its display.
  void setMinimized(int window, bool minimized);
  // Full screen on the display at `displayIndex` of the screen list: the frame becomes the display's.
  void enterFullScreen(int window, std::size_t displayIndex);
  void setFocusedWindow(int32_t processIdentifier, std::optional<int> window);
  // Every message to the application's elements takes this long; past the messaging timeout the
  // application is hung.
  void setLatency(int32_t processIdentifier, double seconds);
  // The same for one window only.
  void setWindowLatency(int window, double seconds);
  void setHash(int window, std::size_t hash);

  // Told every change, outside the lock, on the thread that made it.
  using Observer = std::function<void(const SimAppWindowChange&)>;
  void addObserver(Observer observer);

  // The application's tree and a window's element in it, for faults beyond the options.
  std::shared_ptr<SimAccessibilityTree> tree(int32_t processIdentifier);
  SimAccessibilityTree::ObjectId object(int window) const;
  // The window's entry in the window list; 0 while it is not listed.
  int listWindowNumber(int window) const;

  std::shared_ptr<SimAccessibilityTree> accessibilityTree(int32_t processIdentifier) override;

 private:
  struct Entry {
    int32_t pid = 0;
    SimAccessibilityTree::ObjectId object = 0;
    SimAppWindow state;
    int listNumber = 0;
    std::optional<Rect> pending;  // a write taken later
  };
  struct App {
    std::shared_ptr<SimAccessibilityTree> tree;
    std::vector<int> windows;
    std::optional<int> focused;
    std::string name;
  };

  App* appLocked(int32_t processIdentifier);
  void describeLocked(int window);
  void syncListLocked(int window);
  platform::AXError writeLocked(int window, const platform::AXValue& value, bool size,
                                std::vector<SimAppWindowChange>& changes);
  void notify(const std::vector<SimAppWindowChange>& changes);
  void dropProcess(int32_t processIdentifier);

  platform::Dispatch& dispatch_;
  ProcessTable& processes_;
  SimWindowServer& windowServer_;
  SimScreens& screens_;
  const int32_t ownPID_;

  mutable std::mutex mutex_;
  std::map<int32_t, App> apps_;
  std::map<int, Entry> windows_;
  int nextWindow_ = 1;
  std::vector<std::shared_ptr<Observer>> observers_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace velmora::sim
