/*
 * Keeps the simulated apps' windows in one table and shows each in two places: as a node in its
 * app's Accessibility tree and as an entry in the window server's list. The tree side computes its
 * answers from the window's state at the time of a read, while the list side is a copy that
 * syncListLocked pushes after a change. Methods that change a window work under mutex_, collect
 * change records, and pass them to notify once the lock is released. Writes arriving through
 * Accessibility go through writeLocked or setMinimized. Callbacks handed to other objects hold a
 * weak pointer to alive_ and turn away once it has expired.
 */
#include "sim/SimAppWindows.h"

#include <algorithm>
#include <utility>

#include "sim/SimDock.h"

namespace velmora::sim {

using platform::AXElement;
using platform::AXError;
using platform::AXResult;
using platform::AXValue;
namespace ax = platform::ax;

SimAppWindows::SimAppWindows(platform::Dispatch& dispatch, ProcessTable& processes,
                             SimWindowServer& windowServer, SimScreens& screens, int32_t ownProcessIdentifier)
    : dispatch_(dispatch),
      processes_(processes),
      windowServer_(windowServer),
      screens_(screens),
      ownPID_(ownProcessIdentifier) {
  // An application that quits takes its windows with it.
  processes_.addObserver([this, alive = std::weak_ptr(alive_)](const ProcessTable::Change& change) {
    if (change.kind != ProcessTable::Change::Kind::terminated) return;
    if (alive.lock()) dropProcess(change.application.processIdentifier);
  });
}

SimAppWindows::~SimAppWindows() {
  // Expires the weak pointers held by tree callbacks, delayed writes and the process observer, so
  // that one starting later returns before it touches a member.
  alive_.reset();
  std::lock_guard lock(mutex_);
  for (const auto& [id, entry] : windows_) {
    if (entry.listNumber) windowServer_.removeForeignWindow(entry.listNumber);
  }
}

// Finds the app's entry or creates it on first use, with mutex_ held by the caller. The answer is
// null for our own process, an unknown or terminated one, and the Dock. An existing entry is
// returned before those checks, so it goes on answering until dropProcess erases it.
SimAppWindows::App* SimAppWindows::appLocked(int32_t processIdentifier) {
  if (auto it = apps_.find(processIdentifier); it != apps_.end()) return &it->second;
  if (processIdentifier == ownPID_) return nullptr;
  auto application = processes_.application(processIdentifier);
  if (!application || application->isTerminated) return nullptr;
  // The Dock answers for itself.
  if (application->bundleIdentifier == kDockBundleIdentifier) return nullptr;

  App& app = apps_[processIdentifier];
  app.tree = std::make_shared<SimAccessibilityTree>(processIdentifier);
  app.name = application->localizedName.value_or("");
  const auto root = SimAccessibilityTree::kApplicationObject;
  auto alive = std::weak_ptr(alive_);
  // Computed, so that addWindow and removeWindow need not keep a stored list in step. The tree
  // runs this without its own lock, so taking mutex_ here cannot deadlock with the methods that
  // call the tree while holding mutex_.
  app.tree->setComputedAttribute(root, ax::kWindows, [this, alive, processIdentifier]() -> AXResult<AXValue> {
    if (!alive.lock()) return {AXError::invalidUIElement, {}};
    std::lock_guard lock(mutex_);
    std::vector<AXElement> list;
    if (auto it = apps_.find(processIdentifier); it != apps_.end()) {
      // at() relies on the app's list and windows_ naming the same windows; addWindow and
      // removeWindow change both under one lock.
      for (int window : it->second.windows)
        list.emplace_back(processIdentifier, windows_.at(window).object, 0);
    }
    return {AXError::success, std::move(list)};
  });
  app.tree->setComputedAttribute(
      root, ax::kFocusedWindow, [this, alive, processIdentifier]() -> AXResult<AXValue> {
        if (!alive.lock()) return {AXError::invalidUIElement, {}};
        std::lock_guard lock(mutex_);
        auto it = apps_.find(processIdentifier);
        // setFocusedWindow stores the number unchecked, so one that names no window is answered
        // here as no value.
        if (it == apps_.end() || !it->second.focused || !windows_.contains(*it->second.focused))
          return {AXError::noValue, {}};
        return {AXError::success, AXElement(processIdentifier, windows_.at(*it->second.focused).object, 0)};
      });
  return &app;
}

std::shared_ptr<SimAccessibilityTree> SimAppWindows::accessibilityTree(int32_t processIdentifier) {
  std::lock_guard lock(mutex_);
  App* app = appLocked(processIdentifier);
  return app ? app->tree : nullptr;
}

std::shared_ptr<SimAccessibilityTree> SimAppWindows::tree(int32_t processIdentifier) {
  return accessibilityTree(processIdentifier);
}

// Wires a new window's node to its state. It runs after addWindow has filled in the entry's pid,
// object and state. The position and size settable flags are read once, here, unlike the attribute
// values.
void SimAppWindows::describeLocked(int window) {
  Entry& entry = windows_.at(window);
  SimAccessibilityTree& tree = *apps_.at(entry.pid).tree;
  const auto object = entry.object;
  auto alive = std::weak_ptr(alive_);
  // Every answer is worked out from the window's state at the time of the read.
  auto computed = [&](std::string_view name,
                      std::function<std::optional<AXValue>(const SimAppWindow&)> read) {
    // Captures the window's number rather than a reference to its entry, because the read may come
    // after the window is gone; the lookup then answers invalid element.
    tree.setComputedAttribute(object, name, [this, alive, window, read]() -> AXResult<AXValue> {
      if (!alive.lock()) return {AXError::invalidUIElement, {}};
      std::lock_guard lock(mutex_);
      auto it = windows_.find(window);
      if (it == windows_.end()) return {AXError::invalidUIElement, {}};
      auto value = read(it->second.state);
      // An empty optional means that the window lacks the attribute: one without a document
      // answers "attribute unsupported", not an empty string.
      if (!value) return {AXError::attributeUnsupported, {}};
      return {AXError::success, std::move(*value)};
    });
  };
  computed(ax::kRole, [](const SimAppWindow& w) { return AXValue(w.role); });
  computed(ax::kSubrole, [](const SimAppWindow& w) { return AXValue(w.subrole); });
  computed(ax::kTitle, [](const SimAppWindow& w) { return AXValue(w.title); });
  computed(ax::kDocument, [](const SimAppWindow& w) -> std::optional<AXValue> {
    if (!w.document) return std::nullopt;
    return AXValue(*w.document);
  });
  computed(ax::kMinimized, [](const SimAppWindow& w) { return AXValue(w.minimized); });
  computed(ax::kFullScreen, [](const SimAppWindow& w) { return AXValue(w.fullScreen); });
  computed(ax::kResizable, [](const SimAppWindow& w) -> std::optional<AXValue> {
    if (!w.resizable) return std::nullopt;
    return AXValue(*w.resizable);
  });
  computed(ax::kMinSize, [](const SimAppWindow& w) -> std::optional<AXValue> {
    if (!w.minimumSize) return std::nullopt;
    return AXValue(*w.minimumSize);
  });
  computed(ax::kPosition, [](const SimAppWindow& w) { return AXValue(w.frame.origin); });
  computed(ax::kSize, [](const SimAppWindow& w) { return AXValue(w.frame.size); });

  // Builds the setter for one of the two geometry attributes: false writes the position, true the
  // size.
  auto setter = [this, alive, window](bool size) {
    return [this, alive, window, size](const AXValue& value) {
      if (!alive.lock()) return AXError::invalidUIElement;
      std::vector<SimAppWindowChange> changes;
      AXError result;
      {
        std::lock_guard lock(mutex_);
        result = writeLocked(window, value, size, changes);
      }
      // Comes after the locked block because notify takes mutex_ itself and observers may call
      // back into this class.
      notify(changes);
      return result;
    };
  };
  tree.setSettable(object, ax::kPosition, entry.state.positionSettable, setter(false));
  tree.setSettable(object, ax::kSize, entry.state.sizeSettable, setter(true));
  tree.setSettable(object, ax::kMinimized, true, [this, alive, window](const AXValue& value) {
    if (!alive.lock()) return AXError::invalidUIElement;
    auto minimized = value.boolean();
    if (!minimized) return AXError::illegalArgument;
    // setMinimized does its own locking and notifying, so no lock is held here. Writing the value
    // the window already has succeeds without a change record.
    setMinimized(window, *minimized);
    return AXError::success;
  });
}

// Brings the window server's entry in line with the state; a listNumber of 0 means not listed. A
// minimized or unlisted window loses its entry, and coming back asks the server for a number
// again, so a number read earlier may no longer apply.
void SimAppWindows::syncListLocked(int window) {
  Entry& entry = windows_.at(window);
  const SimAppWindow& state = entry.state;
  if (!state.listed || state.minimized) {
    if (entry.listNumber) windowServer_.removeForeignWindow(entry.listNumber);
    entry.listNumber = 0;
    return;
  }
  // The listed bounds may differ from the Accessibility frame: an origin of (100, 50) with a
  // listOffset of (0, 5) is listed at (100, 55).
  SimWindow listed{.ownerPID = entry.pid,
                   .ownerName = apps_.at(entry.pid).name,
                   .name = state.title,
                   .layer = state.layer,
                   .alpha = 1.0,
                   .bounds = state.frame.offsetBy(state.listOffset.x, state.listOffset.y),
                   .listedKeys = state.listedKeys};
  if (entry.listNumber) {
    windowServer_.updateForeignWindow(entry.listNumber, std::move(listed));
  } else {
    entry.listNumber = windowServer_.addForeignWindow(std::move(listed));
  }
}

// Returns the new window's number, or 0 when appLocked gives no app for the process.
int SimAppWindows::addWindow(int32_t processIdentifier, SimAppWindow window) {
  std::vector<SimAppWindowChange> changes;
  int id = 0;
  {
    std::lock_guard lock(mutex_);
    App* app = appLocked(processIdentifier);
    if (!app) return 0;
    id = nextWindow_++;
    Entry& entry = windows_[id];
    entry.pid = processIdentifier;
    // Must stay ahead of the next statement, which moves the window and its role away.
    entry.object = app->tree->addNode(SimAccessibilityTree::kApplicationObject, window.role);
    entry.state = std::move(window);
    app->windows.push_back(id);
    describeLocked(id);
    syncListLocked(id);
    changes.push_back({SimAppWindowChange::Kind::added, id, processIdentifier, entry.state});
  }
  notify(changes);
  return id;
}

void SimAppWindows::removeWindow(int window) {
  std::vector<SimAppWindowChange> changes;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    // A copy, since the change record below needs the pid and state after the entry is erased.
    Entry entry = it->second;
    if (entry.listNumber) windowServer_.removeForeignWindow(entry.listNumber);
    if (auto app = apps_.find(entry.pid); app != apps_.end()) {
      std::erase(app->second.windows, window);
      if (app->second.focused == window) app->second.focused.reset();
      app->second.tree->removeNode(entry.object);
    }
    windows_.erase(it);
    changes.push_back({SimAppWindowChange::Kind::removed, window, entry.pid, entry.state});
  }
  notify(changes);
}

// Removes the process's windows one by one, so that observers hear of each, and only then forgets
// the app. A later process with the same identifier therefore gets a new tree.
void SimAppWindows::dropProcess(int32_t processIdentifier) {
  std::vector<int> doomed;
  {
    std::lock_guard lock(mutex_);
    // Copied because removeWindow takes the lock itself and edits this very list.
    if (auto app = apps_.find(processIdentifier); app != apps_.end()) doomed = app->second.windows;
  }
  for (int window : doomed) removeWindow(window);
  std::lock_guard lock(mutex_);
  apps_.erase(processIdentifier);
}

std::optional<SimAppWindow> SimAppWindows::window(int window) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  if (it == windows_.end()) return std::nullopt;
  return it->second.state;
}

std::optional<int32_t> SimAppWindows::owner(int window) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  if (it == windows_.end()) return std::nullopt;
  return it->second.pid;
}

std::vector<int> SimAppWindows::windowsOf(int32_t processIdentifier) const {
  std::lock_guard lock(mutex_);
  auto it = apps_.find(processIdentifier);
  return it == apps_.end() ? std::vector<int>{} : it->second.windows;
}

// An unknown window gives 0, which is no real object: the application element is 1 and added nodes
// count up from 2.
SimAccessibilityTree::ObjectId SimAppWindows::object(int window) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  return it == windows_.end() ? 0 : it->second.object;
}

// Gives 0 both for an unknown window and for one that is not in the server's list, such as a
// minimized one.
int SimAppWindows::listWindowNumber(int window) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  return it == windows_.end() ? 0 : it->second.listNumber;
}

// Takes the frame as given: the write mode and the size limits apply only to writes through
// writeLocked. Observers are told even when the frame is the same as before.
void SimAppWindows::setFrame(int window, const Rect& frame) {
  std::vector<SimAppWindowChange> changes;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    it->second.state.frame = frame;
    syncListLocked(window);
    changes.push_back({SimAppWindowChange::Kind::framed, window, it->second.pid, it->second.state});
  }
  notify(changes);
}

// Plays a drag as mouse down, evenly spaced moves, and mouse up. With 4 steps from x 100 to x 200
// the window stops at 125, 150, 175 and 200. An unknown window or fewer than one step sends no
// input at all.
void SimAppWindows::userDragWindow(int window, Point origin, int steps) {
  auto state = this->window(window);
  if (!state || steps < 1) return;
  const Rect start = state->frame;
  // Input goes in at screen coordinates (y up); the grip stays at one place on the title bar.
  const Point grip{40, 10};
  // Window frames have their origin at the top left, so the grip point is converted as an empty
  // rectangle before it goes to the window server.
  auto pointerAt = [&](Point topLeft) {
    return screens_.bottomLeftFromTopLeft(Rect(topLeft.x + grip.x, topLeft.y + grip.y, 0, 0)).origin;
  };
  windowServer_.mouseDown(pointerAt(start.origin));
  for (int step = 1; step <= steps; ++step) {
    const double t = static_cast<double>(step) / steps;
    const Point at{start.origin.x + (origin.x - start.origin.x) * t,
                   start.origin.y + (origin.y - start.origin.y) * t};
    windowServer_.moveMouse(pointerAt(at));
    // Uses the size from the start of the drag, so a resize made meanwhile is undone by the next
    // step. If the window has been removed, this does nothing and the mouse up still follows.
    setFrame(window, Rect(at, start.size));
  }
  windowServer_.mouseUp(pointerAt(origin));
}

void SimAppWindows::setMinimized(int window, bool minimized) {
  std::vector<SimAppWindowChange> changes;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(window);
    if (it == windows_.end() || it->second.state.minimized == minimized) return;
    it->second.state.minimized = minimized;
    syncListLocked(window);
    changes.push_back({minimized ? SimAppWindowChange::Kind::minimized : SimAppWindowChange::Kind::restored,
                       window, it->second.pid, it->second.state});
  }
  notify(changes);
}

// Fills the whole display with the window. An index past the last display, or an unknown window,
// changes nothing.
void SimAppWindows::enterFullScreen(int window, std::size_t displayIndex) {
  const auto displays = screens_.displays();
  if (displayIndex >= displays.size()) return;
  const Rect frame = screens_.topLeftFromBottomLeft(displays[displayIndex].frame);
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    // Set before the frame changes, so that observers of the framed change already see the window
    // as full screen.
    it->second.state.fullScreen = true;
  }
  setFrame(window, frame);
}

// Sends no change record; the new focus shows at the next read of the focused window. An empty
// value clears it.
void SimAppWindows::setFocusedWindow(int32_t processIdentifier, std::optional<int> window) {
  std::lock_guard lock(mutex_);
  if (App* app = appLocked(processIdentifier)) app->focused = window;
}

// Sets what messages to the app's elements take unless a window has its own latency, and creates
// the app's tree if it has none yet.
void SimAppWindows::setLatency(int32_t processIdentifier, double seconds) {
  std::lock_guard lock(mutex_);
  if (App* app = appLocked(processIdentifier)) app->tree->setDefaultLatency(seconds);
}

void SimAppWindows::setWindowLatency(int window, double seconds) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  // at() relies on the owning app still being in apps_, which is why dropProcess removes the
  // windows first.
  if (it != windows_.end()) apps_.at(it->second.pid).tree->setLatency(it->second.object, seconds);
}

void SimAppWindows::setHash(int window, std::size_t hash) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  if (it != windows_.end()) apps_.at(it->second.pid).tree->setHash(it->second.object, hash);
}

void SimAppWindows::addObserver(Observer observer) {
  std::lock_guard lock(mutex_);
  observers_.push_back(std::make_shared<Observer>(std::move(observer)));
}

// Must be called without mutex_. The observers run from a copy of the list, so one may add
// another, which then hears changes from the next call on. Each record carries the state as it was
// when the change was made.
void SimAppWindows::notify(const std::vector<SimAppWindowChange>& changes) {
  std::vector<std::shared_ptr<Observer>> observers;
  {
    std::lock_guard lock(mutex_);
    observers = observers_;
  }
  for (const auto& change : changes) {
    for (const auto& observer : observers) (*observer)(change);
  }
}

// Applies one position or size write according to the window's write mode, with mutex_ held. It
// adds to changes only when the frame changes at once; the caller notifies after unlocking.
AXError SimAppWindows::writeLocked(int window, const AXValue& value, bool size,
                                   std::vector<SimAppWindowChange>& changes) {
  Entry& entry = windows_.at(window);
  SimAppWindow& state = entry.state;
  // Builds on a write that is still waiting, so that a position and a size written in turn both
  // survive. With a frame at (0, 0) of 800 by 600, writing (50, 50) and then 400 by 300 leaves
  // both new values pending.
  Rect target = entry.pending.value_or(state.frame);
  if (size) {
    auto wanted = value.size();
    if (!wanted) return AXError::illegalArgument;
    if (state.writes == SimWindowWrites::refuseSize) return AXError::cannotComplete;
    Size taken = *wanted;
    // With a minimum of 300 by 200 and a maximum of 1000 by 700, a wanted 200 by 900 becomes 300
    // by 700. The maximum is applied last, so it wins if the two conflict.
    if (state.writes == SimWindowWrites::clamp) {
      if (state.minimumSize) {
        taken.width = std::max(taken.width, state.minimumSize->width);
        taken.height = std::max(taken.height, state.minimumSize->height);
      }
      if (state.maximumSize) {
        taken.width = std::min(taken.width, state.maximumSize->width);
        taken.height = std::min(taken.height, state.maximumSize->height);
      }
    }
    target.size = taken;
  } else {
    auto wanted = value.point();
    if (!wanted) return AXError::illegalArgument;
    if (state.writes == SimWindowWrites::refusePosition) return AXError::cannotComplete;
    target.origin = *wanted;
  }

  switch (state.writes) {
    case SimWindowWrites::unchanged:
      // The caller is told of success although the frame stays as it was; only reading it back
      // shows that.
      return AXError::success;
    case SimWindowWrites::applyLater: {
      // Only the first write starts the timer; later ones replace the target. With a delay of 0.5
      // seconds, writes at 0 and 0.4 give a single frame change at 0.5.
      const bool scheduled = entry.pending.has_value();
      entry.pending = target;
      if (!scheduled) {
        dispatch_.mainQueue().asyncAfter(state.applyDelay, [this, alive = std::weak_ptr(alive_), window] {
          if (!alive.lock()) return;
          std::optional<Rect> frame;
          {
            std::lock_guard lock(mutex_);
            auto it = windows_.find(window);
            if (it == windows_.end() || !it->second.pending) return;
            frame = it->second.pending;
            // Emptied so that the next write starts a new timer.
            it->second.pending.reset();
          }
          // Runs after the lock is released, since setFrame takes it again, updates the list and
          // notifies.
          setFrame(window, *frame);
        });
      }
      return AXError::success;
    }
    // Takes the modes without a case of their own, including clamp and whichever write a refusing
    // mode still accepts: the frame changes at once.
    default:
      state.frame = target;
      syncListLocked(window);
      changes.push_back({SimAppWindowChange::Kind::framed, window, entry.pid, state});
      return AXError::success;
  }
}

}  // namespace velmora::sim
