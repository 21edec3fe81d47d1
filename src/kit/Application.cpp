/*
 * Connects the window server to the program's windows, views and event monitors. An input event is
 * matched to a window, updates pointer tracking, and then passes through the local monitors to
 * that window; one that belongs to no listed window goes to the global monitors instead. Drags
 * take a separate path: the pasteboard and session are set up first, and later updates find a
 * destination view and remember its answer until the drop, exit or cancellation. Handlers may
 * close windows or remove monitors while they run, so the loops that call them walk copies, and
 * objects still needed are held by shared pointers.
 */
#include "kit/Application.h"

#include <algorithm>

#include "kit/View.h"
#include "kit/Window.h"

namespace velmora::kit {

namespace {

bool isDrag(EventType type) {
  return type == EventType::leftMouseDragged || type == EventType::rightMouseDragged ||
         type == EventType::otherMouseDragged;
}

// The location must already be in the window's coordinates, or in screen coordinates when there is
// no window. Types other than key and scroll events, moves included, become mouse events.
Event eventFromInput(const platform::InputEvent& input, Point location, Window* window) {
  if (input.type == EventType::keyDown || input.type == EventType::keyUp) {
    return Event::keyEvent(input.type, location, input.modifierFlags, input.timestamp, window,
                           input.characters, input.charactersIgnoringModifiers, input.isARepeat,
                           input.keyCode);
  }
  if (input.type == EventType::scrollWheel) {
    return Event::scrollWheelEvent(location, input.modifierFlags, input.timestamp, window,
                                   input.scrollingDeltaX, input.scrollingDeltaY);
  }
  return Event::mouseEvent(input.type, location, input.modifierFlags, input.timestamp, window,
                           input.clickCount, input.buttonNumber);
}

// Puts an event in the slot for the length of a scope and then restores the previous one, so
// nested handling gives the outer event back. It stores only the address, so the event has to
// outlive the scope.
class CurrentEventScope {
 public:
  CurrentEventScope(const Event*& slot, const Event* event) : slot_(slot), saved_(slot) { slot_ = event; }
  ~CurrentEventScope() { slot_ = saved_; }
  CurrentEventScope(const CurrentEventScope&) = delete;
  CurrentEventScope& operator=(const CurrentEventScope&) = delete;

 private:
  const Event*& slot_;
  const Event* saved_;
};

}  // namespace

Application::Application(platform::Services& services) : services_(services) {
  // From here on the window server can call back into this object; the destructor takes the
  // registration back, so the server must still exist then.
  services_.windowServer.setClient(this);
}

Application::~Application() {
  services_.windowServer.setClient(nullptr);
}

void Application::displayWindowsIfNeeded() {
  // Drawing may not add or remove windows, but a copy keeps the walk safe if it ever does.
  for (Window* window : std::vector(windows_)) window->displayIfNeeded();
}

Window* Application::windowWithNumber(int windowNumber) const {
  // Zero stands for no window and is answered before the search, so it can't match a listed window
  // whose own number is 0.
  if (windowNumber == 0) return nullptr;
  for (Window* window : windows_) {
    if (window->windowNumber() == windowNumber) return window;
  }
  return nullptr;
}

Point Application::mouseLocation() const {
  return services_.windowServer.mouseLocation();
}

unsigned Application::pressedMouseButtons() const {
  return services_.windowServer.pressedMouseButtons();
}

ModifierFlags Application::modifierFlags() const {
  return services_.windowServer.modifierFlags();
}

graphics::Appearance Application::effectiveAppearance() const {
  return services_.windowServer.interfaceStyle() == platform::InterfaceStyle::dark
             ? graphics::Appearance::darkAqua
             : graphics::Appearance::aqua;
}

void Application::addWindow(Window& window) {
  // The list holds plain pointers and owns nothing: a window has to be removed before it is
  // destroyed.
  windows_.push_back(&window);
}

void Application::removeWindow(Window& window) {
  std::erase(windows_, &window);
  // The key and main pointers don't own the window either, so they must not outlast its place in
  // the list.
  if (keyWindow_ == &window) keyWindow_ = nullptr;
  if (mainWindow_ == &window) mainWindow_ = nullptr;
}

// Monitors.

Application::MonitorToken Application::addLocalMonitorForEvents(EventMask mask, LocalMonitor handler) {
  // Exactly one of the two handler slots is filled, and the run functions tell local from global
  // monitors by it. Shared ownership keeps a handler alive while it runs, even if it removes its
  // own monitor.
  auto monitor = std::make_shared<Monitor>(Monitor{nextMonitorToken_++, mask, std::move(handler), {}});
  monitors_.push_back(monitor);
  return monitor->token;
}

Application::MonitorToken Application::addGlobalMonitorForEvents(EventMask mask, GlobalMonitor handler) {
  auto monitor = std::make_shared<Monitor>(Monitor{nextMonitorToken_++, mask, {}, std::move(handler)});
  monitors_.push_back(monitor);
  return monitor->token;
}

void Application::removeMonitor(MonitorToken token) {
  std::erase_if(monitors_, [&](const auto& monitor) { return monitor->token == token; });
}

// Each monitor gets the event as the one before it left it, and the mask is tested against that
// current type. If the first turns a keyDown into a keyUp, a later monitor that asked only for
// keyDown is skipped. An empty result ends the chain and the event is dropped.
std::optional<Event> Application::runLocalMonitors(Event event) {
  for (const auto& monitor : std::vector(monitors_)) {
    if (!monitor->local || !(monitor->mask & eventMask(event.type()))) continue;
    if (std::find(monitors_.begin(), monitors_.end(), monitor) == monitors_.end())
      continue;  // removed meanwhile
    std::optional<Event> result = monitor->local(event);
    if (!result) return std::nullopt;
    event = *result;
  }
  return event;
}

void Application::runGlobalMonitors(const Event& event) {
  // Walking a copy means that a monitor added by a handler first sees the next event, not this
  // one.
  for (const auto& monitor : std::vector(monitors_)) {
    if (!monitor->global || !(monitor->mask & eventMask(event.type()))) continue;
    if (std::find(monitors_.begin(), monitors_.end(), monitor) == monitors_.end()) continue;
    monitor->global(event);
  }
}

// Events.

void Application::handleEvent(const platform::InputEvent& input) {
  Window* window = windowWithNumber(input.windowNumber);
  // Tracking and monitor handlers run before the window is used for the last time and might
  // release its last owner; this reference keeps it alive until the end.
  std::shared_ptr<Window> keep = window ? window->weak_from_this().lock() : nullptr;
  const Point location = window ? window->convertPointFromScreen(input.location) : input.location;
  const Event event = eventFromInput(input, location, window);
  // Done before any monitor runs, so a monitor that swallows a drag can't stop tracking areas from
  // following the pointer. It also happens when the event has no window here, which lets windows
  // notice that the pointer has left.
  if (input.type == EventType::mouseMoved || isDrag(input.type)) trackPointer(input, window);

  CurrentEventScope current(currentEvent_, &event);
  if (!window) {
    runGlobalMonitors(event);
    return;
  }
  // Moves serve the tracking areas; a window sees them only when it asked for them.
  if (input.type == EventType::mouseMoved && !window->acceptsMouseMovedEvents()) return;
  std::optional<Event> passed = runLocalMonitors(event);
  if (!passed) return;
  // Monitors may have replaced the event, so the current event becomes the one actually sent. The
  // two scopes unwind in reverse order.
  CurrentEventScope passedCurrent(currentEvent_, &*passed);
  sendEvent(*passed);
}

void Application::trackPointer(const platform::InputEvent& input, Window* target) {
  const bool dragging = isDrag(input.type);
  // Strong references are collected first because an update can run code that closes other
  // windows. A window not owned by a shared pointer is left out.
  std::vector<std::shared_ptr<Window>> windows;
  for (Window* window : windows_) {
    if (auto shared = window->weak_from_this().lock()) windows.push_back(std::move(shared));
  }
  for (const auto& window : windows) {
    // Still alive through the reference above, but possibly taken off the list by an earlier
    // window's update.
    if (std::find(windows_.begin(), windows_.end(), window.get()) == windows_.end()) continue;
    // A move names the window under the pointer; a drag names the window that took the press.
    const bool inside =
        dragging ? window->isVisible() && window->frame().contains(input.location) : window.get() == target;
    // Called for windows the pointer is not in as well, with inside false, so that they can end
    // their tracking.
    window->updatePointerTracking(input.location, inside, dragging, input.timestamp, input.modifierFlags);
  }
}

void Application::sendEvent(const Event& event) {
  if (Window* window = event.window()) window->sendEvent(event);
}

void Application::keyFocusTaken() {
  if (!keyWindow_) return;
  // Resigning may run code that lets go of the window, so it is held until the call returns.
  auto keep = keyWindow_->weak_from_this().lock();
  keyWindow_->resignKeyWindow();
}

void Application::interfaceStyleChanged() {
  for (Window* window : std::vector(windows_)) {
    window->markContentChanged();
    View* content = window->contentView();
    // A window or content view with its own appearance doesn't follow the system style, so its
    // views aren't told; its window is still marked for redrawing.
    if (!window->appearance() && content && !content->appearance()) {
      auto keep = content->weak_from_this().lock();
      content->appearanceChanged();
    }
  }
}

// Accessibility.

void Application::post(const AccessibilityElement& element, std::string_view name,
                       std::optional<std::string> announcement, std::optional<int> priority) {
  platform::AccessibilityNotification notification;
  notification.name = std::string(name);
  // Listeners get the identity number rather than a pointer, so a notification can outlive its
  // element.
  notification.element = element.accessibilityIdentity();
  notification.role = element.accessibilityRole();
  // A missing label and an empty one look the same to the receiver.
  notification.label = element.accessibilityLabel().value_or("");
  notification.announcement = std::move(announcement);
  notification.priority = priority;
  services_.windowServer.postAccessibilityNotification(notification);
}

void Application::postAccessibilityNotification(const AccessibilityElement& element, std::string_view name) {
  post(element, name, std::nullopt, std::nullopt);
}

void Application::postAccessibilityAnnouncement(const AccessibilityElement& element, std::string announcement,
                                                AccessibilityPriority priority) {
  post(element, AccessibilityNotificationName::announcementRequested, std::move(announcement),
       static_cast<int>(priority));
}

// Drags.

DraggingSession* Application::beginDraggingSession(View& source, std::vector<DraggingItem> items) {
  auto& pasteboard = services_.dragPasteboard;
  // The pasteboard must be filled before the window server starts the drag, because the first
  // update already reads its types to find a destination.
  pasteboard.clearContents();
  std::vector<platform::PasteboardItem> contents;
  for (const DraggingItem& item : items) contents.push_back(item.item);
  pasteboard.writeObjects(contents);
  session_ = DraggingSession{source.weak_from_this(), std::move(items), false};
  // Saved so that draggingSessionEnded can restore it; until then the run loop stays in event
  // tracking mode.
  modeBeforeDrag_ = services_.dispatch.currentRunLoopMode();
  services_.dispatch.setCurrentRunLoopMode(platform::RunLoopMode::eventTracking);
  // The window server sends the first update at once, when the session is already known here.
  services_.windowServer.beginDraggingSession();
  // The drag may already have ended inside the call above, which gives null. Otherwise the pointer
  // refers to the stored session and is valid only until that is reset.
  return session_ ? &*session_ : nullptr;
}

std::shared_ptr<View> Application::destinationUnder(const platform::DragState& state,
                                                    Point& windowLocation) const {
  Window* window = windowWithNumber(state.windowNumber);
  if (!window || !window->contentView()) return nullptr;
  windowLocation = window->convertPointFromScreen(state.location);
  std::vector<std::string> types;
  for (const auto& item : services_.dragPasteboard.pasteboardItems()) {
    for (auto& type : item.types()) types.push_back(std::move(type));
  }
  // Starts at the deepest view under the pointer and climbs until one has registered any of the
  // dragged types. A label that registered nothing thus leaves the drop to the nearest superview
  // that takes it.
  for (View* view = window->contentView()->hitTest(windowLocation); view; view = view->superview()) {
    const auto& registered = view->registeredDraggedTypes();
    const bool takes = std::any_of(types.begin(), types.end(), [&](const std::string& type) {
      return std::find(registered.begin(), registered.end(), type) != registered.end();
    });
    if (takes) return view->weak_from_this().lock();
  }
  return nullptr;
}

DraggingInfo Application::draggingInfo(const platform::DragState& state, Point windowLocation) {
  View* source = nullptr;
  platform::DragOperation mask = state.sourceOperationMask;
  // For a drag that began here the source view is asked for its operations inside the application;
  // a foreign drag keeps the mask from the state and has no source. If the source view is gone,
  // the mask becomes none.
  if (state.fromThisProcess && session_) {
    source = session_->source.lock().get();
    mask = draggingSourceOperationMask(platform::DraggingContext::withinApplication);
  }
  return DraggingInfo{source, services_.dragPasteboard, windowLocation, mask};
}

// The fields are cleared before the view is told, so code run by draggingExited finds no current
// destination. The info is null when the drag was cancelled, and views must accept that.
void Application::leaveDestination(const DraggingInfo* info) {
  std::shared_ptr<View> old = destination_.lock();
  destination_.reset();
  destinationOperation_ = platform::DragOperation::none;
  if (old) old->draggingExited(info);
}

platform::DragOperation Application::draggingUpdated(const platform::DragState& state) {
  Point location;
  std::shared_ptr<View> destination = destinationUnder(state, location);
  const DraggingInfo info = draggingInfo(state, location);
  // Going from view A to view B sends draggingExited to A and then draggingEntered to B, whose
  // answer is kept; the next update over B calls draggingUpdated instead.
  if (destination != destination_.lock()) {
    leaveDestination(&info);
    if (!destination) return platform::DragOperation::none;
    destination_ = destination;
    destinationOperation_ = destination->draggingEntered(info);
  } else if (destination) {
    destinationOperation_ = destination->draggingUpdated(info);
  }
  return destinationOperation_;
}

platform::DragOperation Application::draggingReleased(const platform::DragState& state) {
  // A last update brings the destination and its offer in line with the release point, so a view
  // may be entered and receive the drop within this one call.
  draggingUpdated(state);
  std::shared_ptr<View> destination = destination_.lock();
  if (!destination) return platform::DragOperation::none;
  Point location;
  // Called only to fill in the location; the view it returns is not used.
  destinationUnder(state, location);
  const DraggingInfo info = draggingInfo(state, location);
  // A destination that offered nothing is left, not asked to take the drop.
  if (destinationOperation_ == platform::DragOperation::none) {
    leaveDestination(&info);
    return platform::DragOperation::none;
  }
  // Copied because the field is reset before the result is returned.
  const platform::DragOperation offered = destinationOperation_;
  // A view that refuses in prepareForDragOperation is not asked to perform, but draggingEnded
  // reaches it either way.
  const bool performed =
      destination->prepareForDragOperation(info) && destination->performDragOperation(info);
  destination_.reset();
  destinationOperation_ = platform::DragOperation::none;
  destination->draggingEnded(info);
  return performed ? offered : platform::DragOperation::none;
}

void Application::draggingCancelled() {
  leaveDestination(nullptr);
}

platform::DragOperation Application::draggingSourceOperationMask(platform::DraggingContext context) {
  // No session, or a source view that no longer exists, permits no operation.
  if (!session_) return platform::DragOperation::none;
  std::shared_ptr<View> source = session_->source.lock();
  return source ? source->draggingSourceOperationMask(context) : platform::DragOperation::none;
}

void Application::draggingSessionEnded(Point location, platform::DragOperation operation) {
  if (!session_) return;
  std::shared_ptr<View> source = session_->source.lock();
  // The session is cleared and the run loop mode restored before the source is told, so that a new
  // drag begun in its callback isn't wiped out here. A second call finds no session and does
  // nothing.
  session_.reset();
  services_.dispatch.setCurrentRunLoopMode(modeBeforeDrag_);
  if (source) source->draggingSessionEnded(location, operation);
}

}  // namespace velmora::kit
