#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Geometry.h"
#include "graphics/Color.h"
#include "kit/AccessibilityElement.h"
#include "kit/DraggingInfo.h"
#include "kit/Event.h"
#include "platform/Services.h"

namespace velmora::kit {

class Window;

// NSApplication, as far as the toolkit needs it: the one object of the process that the window
// server talks to. It keeps this process's windows and its key and main window, turns the window
// server's events into Events and routes them (local monitors first, then the window's sendEvent;
// events for other applications reach only the global monitors), reports the pointer and modifier
// state, resolves the system appearance and posts accessibility notifications. Main thread only; it
// must outlive its windows.
class Application : public platform::WindowServer::Client {
 public:
  using MonitorToken = std::uint64_t;
  // A local monitor sees the event before its window does; returning nothing consumes it.
  using LocalMonitor = std::function<std::optional<Event>(const Event&)>;
  using GlobalMonitor = std::function<void(const Event&)>;

  explicit Application(platform::Services& services);
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  platform::Services& services() const { return services_; }

  // This process's windows, in the order they were made.
  const std::vector<Window*>& windows() const { return windows_; }
  Window* windowWithNumber(int windowNumber) const;
  Window* keyWindow() const { return keyWindow_; }
  Window* mainWindow() const { return mainWindow_; }

  // NSEvent.mouseLocation (global screen coordinates), pressedMouseButtons and modifierFlags.
  Point mouseLocation() const;
  unsigned pressedMouseButtons() const;
  ModifierFlags modifierFlags() const;
  // The event being handled, if any.
  const Event* currentEvent() const { return currentEvent_; }

  MonitorToken addLocalMonitorForEvents(EventMask mask, LocalMonitor handler);
  MonitorToken addGlobalMonitorForEvents(EventMask mask, GlobalMonitor handler);
  void removeMonitor(MonitorToken token);

  // Draws every window whose content changed and flushes it to the window server, as the end of an
  // event-loop turn would.
  void displayWindowsIfNeeded();
  // Runs when a drawn window's content changes, so that whoever shows the windows knows that a
  // drawing waits (may be empty).
  void setContentChangeHandler(std::function<void()> handler) { contentChanged_ = std::move(handler); }
  void windowContentChanged() {
    if (contentChanged_) contentChanged_();
  }

  // Hands an event to its window.
  virtual void sendEvent(const Event& event);

  // The system's light or dark look.
  graphics::Appearance effectiveAppearance() const;

  // Drags. This process's own drag, begun by `source` (View::beginDraggingSession), runs until the
  // source hears its end; the main run loop tracks it in the event-tracking mode meanwhile. Any
  // drag, this process's or another's, is offered to the view under the pointer that registered
  // for one of its pasteboard types (or to the nearest such superview).
  DraggingSession* beginDraggingSession(View& source, std::vector<DraggingItem> items);
  const DraggingSession* draggingSession() const { return session_ ? &*session_ : nullptr; }
  View* draggingDestination() const { return destination_.lock().get(); }

  // NSAccessibility.post for one of this program's elements; an announcement request carries its
  // text and priority.
  void postAccessibilityNotification(const AccessibilityElement& element, std::string_view name);
  void postAccessibilityAnnouncement(const AccessibilityElement& element, std::string announcement,
                                     AccessibilityPriority priority);

 private:
  friend class Window;

  struct Monitor {
    MonitorToken token = 0;
    EventMask mask = 0;
    LocalMonitor local;
    GlobalMonitor global;
  };

  // platform::WindowServer::Client
  void handleEvent(const platform::InputEvent& input) override;
  void keyFocusTaken() override;
  void interfaceStyleChanged() override;
  platform::DragOperation draggingUpdated(const platform::DragState& state) override;
  platform::DragOperation draggingReleased(const platform::DragState& state) override;
  void draggingCancelled() override;
  platform::DragOperation draggingSourceOperationMask(platform::DraggingContext context) override;
  void draggingSessionEnded(Point location, platform::DragOperation operation) override;

  // The registered view under the drag's pointer, and the pointer in its window's coordinates.
  std::shared_ptr<View> destinationUnder(const platform::DragState& state, Point& windowLocation) const;
  DraggingInfo draggingInfo(const platform::DragState& state, Point windowLocation);
  void leaveDestination(const DraggingInfo* info);

  void addWindow(Window& window);
  void removeWindow(Window& window);
  void setKeyWindow(Window* window) { keyWindow_ = window; }
  void setMainWindow(Window* window) { mainWindow_ = window; }
  void trackPointer(const platform::InputEvent& input, Window* window);
  std::optional<Event> runLocalMonitors(Event event);
  void runGlobalMonitors(const Event& event);
  void post(const AccessibilityElement& element, std::string_view name,
            std::optional<std::string> announcement, std::optional<int> priority);

  platform::Services& services_;
  std::vector<Window*> windows_;
  Window* keyWindow_ = nullptr;
  Window* mainWindow_ = nullptr;
  const Event* currentEvent_ = nullptr;
  std::vector<std::shared_ptr<Monitor>> monitors_;
  std::function<void()> contentChanged_;
  MonitorToken nextMonitorToken_ = 1;
  std::optional<DraggingSession> session_;
  platform::RunLoopMode modeBeforeDrag_ = platform::RunLoopMode::defaultMode;
  std::weak_ptr<View> destination_;
  platform::DragOperation destinationOperation_ = platform::DragOperation::none;
};

}  // namespace velmora::kit
