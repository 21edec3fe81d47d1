/*
 * Keeps one table of windows for this process and the others, plus a front-to-back list of the
 * numbers on screen, and turns injected mouse, wheel and key input into events for a single
 * client. Public methods take the mutex and leave the stacking and hit-testing to helpers ending
 * in Locked, which expect it to be held. The on-screen list and each entry's onScreen flag change
 * together, and every number in the list must exist in the table. Input methods build the event
 * under the lock, then release it before calling the client, which may call straight back into the
 * server.
 */
#include "sim/SimWindowServer.h"

#include <algorithm>

namespace velmora::sim {

namespace {

using platform::EventType;

EventType downType(int button) {
  return button == 0   ? EventType::leftMouseDown
         : button == 1 ? EventType::rightMouseDown
                       : EventType::otherMouseDown;
}

EventType upType(int button) {
  return button == 0   ? EventType::leftMouseUp
         : button == 1 ? EventType::rightMouseUp
                       : EventType::otherMouseUp;
}

// A null rect counts as zero, so its coordinates never enter the product and it cannot win a
// comparison of overlaps.
double area(const Rect& rect) {
  return rect.isNull() ? 0 : rect.width() * rect.height();
}

}  // namespace

SimWindowServer::SimWindowServer(platform::Dispatch& dispatch, SimScreens& screens, int ownProcessIdentifier,
                                 std::string ownName)
    : dispatch_(dispatch),
      screens_(screens),
      ownPID_(ownProcessIdentifier),
      ownName_(std::move(ownName)),
      // As after a login, the pointer rests at the middle of the main display.
      pointer_{screens.primaryFrame().midX(), screens.primaryFrame().midY()} {}

void SimWindowServer::setClient(Client* client) {
  std::lock_guard lock(mutex_);
  client_ = client;
}

// Our windows.

int SimWindowServer::createWindow(const platform::WindowDescription& description) {
  std::lock_guard lock(mutex_);
  // Own and foreign windows draw from this one counter, which starts at 100 and only rises. A
  // number therefore never names two windows, and 0 stays free to mean "no window". The new window
  // is off screen until orderWindow places it.
  const int number = nextWindowNumber_++;
  ++createdWindows_;
  Entry entry;
  entry.own = true;
  entry.description = description;
  windows_.emplace(number, entry);
  return number;
}

void SimWindowServer::setShownChangeObserver(std::function<void()> observer) {
  std::lock_guard lock(mutex_);
  shownChanged_ = std::move(observer);
}

void SimWindowServer::shownChangedLocked() const {
  // The test is needed because calling an empty std::function throws.
  if (shownChanged_) shownChanged_();
}

void SimWindowServer::updateWindow(int windowNumber, const platform::WindowDescription& description) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(windowNumber);
  // An identical description returns early, so repeated updates with nothing new do not wake the
  // observer.
  if (it == windows_.end() || !it->second.own || it->second.description == description) return;
  // The levels must be compared before the description is overwritten on the next line. Only a
  // change of level can upset the order of the stack, so a mere move or resize skips the sort.
  const bool relevelled = it->second.description.level != description.level;
  it->second.description = description;
  if (relevelled) sortByLevelLocked();
  shownChangedLocked();
}

void SimWindowServer::orderWindow(int windowNumber, platform::WindowOrderingMode mode, int relativeTo) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(windowNumber);
  if (it == windows_.end() || !it->second.own) return;
  // Logged before the placement and without regard to its result, so a request that changes
  // nothing still counts.
  orderings_.push_back({windowNumber, mode});
  // The copy lets the end of the method tell a real change from a repeated request: bringing
  // forward a window that is already frontmost in its level yields the same list, and the observer
  // is not called.
  const std::vector<int> order = order_;
  placeLocked(windowNumber, mode, relativeTo);
  if (mode == platform::WindowOrderingMode::out && keyWindow_ == windowNumber) keyWindow_ = 0;
  if (order_ != order) shownChangedLocked();
}

void SimWindowServer::destroyWindow(int windowNumber) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(windowNumber);
  if (it == windows_.end() || !it->second.own) return;
  // The number has to leave the stack along with its table entry, since the sort, the hit test and
  // the window list look up each stacked number with at(), which throws for a missing one. Focus
  // and press target are reset below for the same reason: no later event should name a closed
  // window.
  std::erase(order_, windowNumber);
  windows_.erase(it);
  if (keyWindow_ == windowNumber) keyWindow_ = 0;
  if (pressWindow_ == windowNumber) pressWindow_ = 0;
  shownChangedLocked();
}

void SimWindowServer::flushWindow(int windowNumber, platform::WindowContents contents) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(windowNumber);
  if (it == windows_.end() || !it->second.own) return;
  it->second.contents = std::move(contents);
}

void SimWindowServer::setKeyWindow(int windowNumber) {
  std::lock_guard lock(mutex_);
  // Zero gives up the focus. An unknown number or another process's window falls through both
  // branches and leaves the focus where it was.
  if (windowNumber == 0) {
    keyWindow_ = 0;
  } else if (auto it = windows_.find(windowNumber); it != windows_.end() && it->second.own) {
    keyWindow_ = windowNumber;
  }
}

Point SimWindowServer::mouseLocation() {
  std::lock_guard lock(mutex_);
  return pointer_;
}

unsigned SimWindowServer::pressedMouseButtons() {
  std::lock_guard lock(mutex_);
  return buttons_;
}

platform::ModifierFlags SimWindowServer::modifierFlags() {
  std::lock_guard lock(mutex_);
  return modifiers_;
}

platform::InterfaceStyle SimWindowServer::interfaceStyle() {
  std::lock_guard lock(mutex_);
  return style_;
}

void SimWindowServer::postAccessibilityNotification(const platform::AccessibilityNotification& notification) {
  std::lock_guard lock(mutex_);
  notifications_.push_back(notification);
}

// The stack.

Rect SimWindowServer::frameOf(const Entry& entry) const {
  // Foreign bounds are stored with a top-left origin and ours with a bottom-left one. Converting
  // here lets the hit test and the display overlap work in a single coordinate system, the one the
  // pointer uses.
  return entry.own ? entry.description.frame : screens_.bottomLeftFromTopLeft(entry.foreign.bounds);
}

void SimWindowServer::sortByLevelLocked() {
  // The sort must be stable: windows of equal level keep their relative order, which records which
  // was brought forward last.
  std::stable_sort(order_.begin(), order_.end(),
                   [&](int a, int b) { return levelOf(windows_.at(a)) > levelOf(windows_.at(b)); });
}

// Takes the window out of the stack and puts it back where the mode asks, or leaves it out. The
// entry must already be in the table with its current level. Removing it first prevents
// duplicates; it also means a window ordered relative to itself is not found and is placed as if
// no relative were given.
void SimWindowServer::placeLocked(int windowNumber, platform::WindowOrderingMode mode, int relativeTo) {
  std::erase(order_, windowNumber);
  Entry& entry = windows_.at(windowNumber);
  entry.onScreen = mode != platform::WindowOrderingMode::out;
  if (!entry.onScreen) return;
  const int level = levelOf(entry);
  auto relative = std::find(order_.begin(), order_.end(), relativeTo);
  if (relativeTo != 0 && relative != order_.end()) {
    // The list runs front to back, so "above" inserts before the relative window and "below" after
    // it. If the levels differ, the sort corrects the result: with A at level 3 and B at level 0,
    // placing a level 0 window D above A gives D, A, B, which sorts to A, D, B.
    order_.insert(mode == platform::WindowOrderingMode::above ? relative : relative + 1, windowNumber);
    sortByLevelLocked();  // a window never leaves its level
  } else if (mode == platform::WindowOrderingMode::above) {
    // Stops at the first window of the same or a lower level, the front of its own level. With
    // levels 25, 3, 3, 0 a new level 3 window goes in at index 1.
    auto at =
        std::find_if(order_.begin(), order_.end(), [&](int n) { return levelOf(windows_.at(n)) <= level; });
    order_.insert(at, windowNumber);
  } else {
    // The strict comparison passes over equals and so finds the back of the level. With levels 25,
    // 3, 3, 0 a level 3 window goes in at index 3, just before the 0.
    auto at =
        std::find_if(order_.begin(), order_.end(), [&](int n) { return levelOf(windows_.at(n)) < level; });
    order_.insert(at, windowNumber);
  }
}

std::optional<int> SimWindowServer::windowAtLocked(Point location) const {
  // The stack is front to back, so the first hit is the topmost window. Our windows that ignore
  // the mouse are skipped and whatever lies behind them is hit instead; foreign windows have no
  // such exemption.
  for (int number : order_) {
    const Entry& entry = windows_.at(number);
    if (entry.own && entry.description.ignoresMouseEvents) continue;
    if (frameOf(entry).contains(location)) return number;
  }
  return std::nullopt;
}

std::optional<std::size_t> SimWindowServer::displayIndexLocked(const Rect& frame) const {
  std::optional<std::size_t> best;
  double bestArea = 0;
  const auto displays = screens_.displays();
  for (std::size_t i = 0; i < displays.size(); ++i) {
    const double overlap = area(displays[i].frame.intersection(frame));
    // The strict comparison gives a tie to the earlier display and leaves the result empty when
    // nothing overlaps. A frame with 300 square points on display 0 and 500 on display 1 yields 1;
    // with 400 on each it yields 0.
    if (overlap > bestArea) bestArea = overlap, best = i;
  }
  return best;
}

// Other processes' windows.

int SimWindowServer::addForeignWindow(SimWindow window) {
  std::lock_guard lock(mutex_);
  const int number = nextWindowNumber_++;
  Entry entry;
  entry.foreign = std::move(window);
  // Read before the entry is moved into the table. The entry's own onScreen flag is still false
  // here; placeLocked sets it, and can do so only once the entry is in the table.
  const bool onScreen = entry.foreign.onScreen;
  windows_.emplace(number, std::move(entry));
  if (onScreen) placeLocked(number, platform::WindowOrderingMode::above, 0);
  shownChangedLocked();
  return number;
}

void SimWindowServer::updateForeignWindow(int windowNumber, SimWindow window) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(windowNumber);
  if (it == windows_.end() || it->second.own || it->second.foreign == window) return;
  const bool wasOnScreen = it->second.onScreen;
  const bool relevelled = it->second.foreign.layer != window.layer;
  it->second.foreign = std::move(window);
  // A window that reappears goes to the front of its layer, not to its former place. The new data
  // is already stored, so placeLocked uses the new layer and no separate sort is needed in this
  // branch.
  if (it->second.foreign.onScreen != wasOnScreen) {
    placeLocked(
        windowNumber,
        it->second.foreign.onScreen ? platform::WindowOrderingMode::above : platform::WindowOrderingMode::out,
        0);
  } else if (relevelled) {
    sortByLevelLocked();
  }
  shownChangedLocked();
}

void SimWindowServer::removeForeignWindow(int windowNumber) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(windowNumber);
  if (it == windows_.end() || it->second.own) return;
  std::erase(order_, windowNumber);
  windows_.erase(it);
  // Only the press target needs clearing here, because setKeyWindow never gives the focus to a
  // foreign window.
  if (pressWindow_ == windowNumber) pressWindow_ = 0;
  shownChangedLocked();
}

std::optional<SimWindow> SimWindowServer::foreignWindow(int windowNumber) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(windowNumber);
  if (it == windows_.end() || it->second.own) return std::nullopt;
  return it->second.foreign;
}

// The window list.

std::optional<std::vector<platform::WindowInfo>> SimWindowServer::copyWindowInfo(
    platform::WindowListOptions options) {
  std::lock_guard lock(mutex_);
  // Counted before the failure check, so reads made to fail are included in the total.
  ++listReads_;
  if (failingListReads_ > 0) {
    --failingListReads_;
    return std::nullopt;
  }
  // On-screen windows come first, front to back. Without onScreenOnly the hidden ones follow in
  // ascending number, the order of the map.
  std::vector<int> numbers = order_;
  if (!(options & platform::WindowListOption::onScreenOnly)) {
    for (const auto& [number, entry] : windows_) {
      if (!entry.onScreen) numbers.push_back(number);
    }
  }
  std::vector<platform::WindowInfo> list;
  for (int number : numbers) {
    const Entry& entry = windows_.at(number);
    if (!entry.own && entry.foreign.desktopElement &&
        (options & platform::WindowListOption::excludeDesktopElements)) {
      continue;
    }
    platform::WindowInfo info;
    info.windowNumber = static_cast<std::uint32_t>(number);
    info.isOnscreen = entry.onScreen;
    if (entry.own) {
      info.ownerPID = ownPID_;
      info.ownerName = ownName_;
      // An untitled window of ours gets no name at all rather than an empty one.
      if (!entry.description.title.empty()) info.name = entry.description.title;
      info.layer = entry.description.level;
      info.alpha = entry.description.alpha;
      info.bounds = screens_.topLeftFromBottomLeft(entry.description.frame);
    } else {
      // A key switched off here leaves its field in the entry as a fresh WindowInfo has it, which
      // lets a test present an incomplete entry to the program.
      const SimListedKeys& keys = entry.foreign.listedKeys;
      if (keys.ownerPID) info.ownerPID = entry.foreign.ownerPID;
      info.ownerName = entry.foreign.ownerName;
      info.name = entry.foreign.name;
      if (keys.layer) info.layer = entry.foreign.layer;
      info.alpha = entry.foreign.alpha;
      if (keys.bounds) info.bounds = entry.foreign.bounds;
    }
    list.push_back(std::move(info));
  }
  return list;
}

void SimWindowServer::failNextWindowListReads(int count) {
  std::lock_guard lock(mutex_);
  // Replaces any failures still pending instead of adding to them: 3 followed by 1 leaves one. A
  // negative count becomes 0.
  failingListReads_ = std::max(count, 0);
}

int SimWindowServer::createdWindowCount() const {
  std::lock_guard lock(mutex_);
  return createdWindows_;
}

int SimWindowServer::windowListReadCount() const {
  std::lock_guard lock(mutex_);
  return listReads_;
}

std::vector<SimWindowServer::Ordering> SimWindowServer::orderings() const {
  std::lock_guard lock(mutex_);
  return orderings_.entries();
}

// Input.

platform::InputEvent SimWindowServer::eventLocked(EventType type, int windowNumber) const {
  platform::InputEvent event;
  event.type = type;
  event.timestamp = dispatch_.now();
  event.location = pointer_;
  event.modifierFlags = modifiers_;
  event.windowNumber = windowNumber;
  ++eventCounts_[type];
  return event;
}

std::uint32_t SimWindowServer::eventSourceCounterForEventType(EventType type) {
  std::lock_guard lock(mutex_);
  auto it = eventCounts_.find(type);
  return it == eventCounts_.end() ? 0 : it->second;
}

bool SimWindowServer::eventSourceButtonState(int button) {
  std::lock_guard lock(mutex_);
  // The range is tested before the shift, because shifting by a negative amount or by the full
  // width of the type is undefined. Button 1 is held when bit value 2 is set.
  return button >= 0 && button < 32 && (buttons_ & (1u << button)) != 0;
}

void SimWindowServer::deliver(const platform::InputEvent& event) {
  Client* client;
  {
    // The client pointer is copied under the lock and called after it is released. The mutex is
    // not recursive, so a handler that asked for mouseLocation, for instance, would otherwise lock
    // it twice on one thread.
    std::lock_guard lock(mutex_);
    client = client_;
  }
  if (client) client->handleEvent(event);
}

void SimWindowServer::moveMouse(Point location) {
  if (isDragging()) {
    moveDrag(location);
    return;
  }
  platform::InputEvent event;
  {
    std::lock_guard lock(mutex_);
    pointer_ = location;
    EventType type = EventType::mouseMoved;
    int target = 0;
    // With a button held, the event goes to the window that took the press, wherever the pointer
    // is now. Left outranks right and right the others: with both left and right down, the move is
    // a left drag. With no button held, it goes to our window under the pointer, or carries 0.
    if (buttons_ != 0) {
      type = (buttons_ & 1)   ? EventType::leftMouseDragged
             : (buttons_ & 2) ? EventType::rightMouseDragged
                              : EventType::otherMouseDragged;
      target = pressWindow_;
    } else if (auto under = windowAtLocked(location); under && windows_.at(*under).own) {
      target = *under;
    }
    event = eventLocked(type, target);
  }
  deliver(event);
}

void SimWindowServer::mouseDown(Point location, int button) {
  // This has to happen before the lock is taken, since moveMouse locks for itself. It sends a move
  // event ahead of the press, and none if the pointer is already there.
  if (!(mouseLocation() == location)) moveMouse(location);
  platform::InputEvent event;
  bool focusTaken = false;
  {
    std::lock_guard lock(mutex_);
    buttons_ |= 1u << button;
    auto under = windowAtLocked(location);
    const bool ours = under && windows_.at(*under).own;
    if (!ours) {
      // A press on another application's window, or on the desktop (the Finder's), activates it.
      focusTaken = activateLocked(under ? windows_.at(*under).foreign.ownerPID : -1);
    }
    // Remembered for the drags and the release that follow. A press outside our windows stores 0,
    // so those events carry no window even if the pointer later crosses one of ours.
    pressWindow_ = ours ? *under : 0;
    event = eventLocked(downType(button), pressWindow_);
    event.buttonNumber = button;
    event.clickCount = 1;
  }
  // The client hears of the lost focus before it receives the press that caused it.
  if (focusTaken) {
    Client* client;
    {
      std::lock_guard lock(mutex_);
      client = client_;
    }
    if (client) client->keyFocusTaken();
  }
  deliver(event);
}

void SimWindowServer::mouseUp(Point location, int button) {
  if (!(mouseLocation() == location)) moveMouse(location);
  // Only the left button's release drops a running drag; it ends there and sends no mouse-up
  // event.
  if (button == 0 && isDragging()) {
    releaseDrag(location);
    return;
  }
  platform::InputEvent event;
  {
    std::lock_guard lock(mutex_);
    buttons_ &= ~(1u << button);
    event = eventLocked(upType(button), pressWindow_);
    event.buttonNumber = button;
    event.clickCount = 1;
    // Cleared after the event is built, as the release still belongs to the pressed window, and
    // only when the last button is up. With left and right held, buttons_ is 3; releasing left
    // leaves 2 and the target stays for the right button.
    if (buttons_ == 0) pressWindow_ = 0;
  }
  deliver(event);
}

void SimWindowServer::click(Point location, int button) {
  mouseDown(location, button);
  mouseUp(location, button);
}

void SimWindowServer::scrollWheel(Point location, double deltaX, double deltaY) {
  if (!(mouseLocation() == location)) moveMouse(location);
  platform::InputEvent event;
  {
    std::lock_guard lock(mutex_);
    auto under = windowAtLocked(location);
    event = eventLocked(EventType::scrollWheel, under && windows_.at(*under).own ? *under : 0);
    event.scrollingDeltaX = deltaX;
    event.scrollingDeltaY = deltaY;
  }
  deliver(event);
}

void SimWindowServer::setModifierFlags(platform::ModifierFlags flags) {
  std::lock_guard lock(mutex_);
  modifiers_ = flags;
}

void SimWindowServer::keyDown(std::uint16_t keyCode, std::string characters, platform::ModifierFlags flags,
                              std::optional<std::string> charactersIgnoringModifiers) {
  platform::InputEvent event;
  {
    std::lock_guard lock(mutex_);
    event = eventLocked(EventType::keyDown, keyWindow_);
    // Overrides the held modifiers that eventLocked filled in, for this event alone; modifiers_ is
    // unchanged.
    event.modifierFlags = flags;
    event.keyCode = keyCode;
    // Must come before the next line moves the characters away, because they are the fallback when
    // no separate string is given.
    event.charactersIgnoringModifiers = charactersIgnoringModifiers.value_or(characters);
    event.characters = std::move(characters);
  }
  deliver(event);
}

bool SimWindowServer::activateLocked(int processIdentifier) {
  // True only when a key window really lost the focus, so callers notify the client once: a second
  // activation finds keyWindow_ already 0 and returns false.
  if (processIdentifier == ownPID_ || keyWindow_ == 0) return false;
  keyWindow_ = 0;
  return true;
}

void SimWindowServer::activateApplication(int processIdentifier) {
  bool focusTaken;
  Client* client;
  {
    std::lock_guard lock(mutex_);
    focusTaken = activateLocked(processIdentifier);
    client = client_;
  }
  if (focusTaken && client) client->keyFocusTaken();
}

void SimWindowServer::setInterfaceStyle(platform::InterfaceStyle style) {
  Client* client;
  {
    std::lock_guard lock(mutex_);
    // Setting the style already in force ends here, without a callback to the client.
    if (style_ == style) return;
    style_ = style;
    client = client_;
  }
  if (client) client->interfaceStyleChanged();
}

// Inspection.

std::vector<int> SimWindowServer::ownWindowNumbers() const {
  std::lock_guard lock(mutex_);
  std::vector<int> numbers;
  // Includes hidden windows, in ascending number and thus in order of creation, not of stacking.
  for (const auto& [number, entry] : windows_) {
    if (entry.own) numbers.push_back(number);
  }
  return numbers;
}

std::optional<SimOwnWindow> SimWindowServer::ownWindow(int windowNumber) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(windowNumber);
  if (it == windows_.end() || !it->second.own) return std::nullopt;
  return SimOwnWindow{windowNumber, it->second.description, it->second.onScreen, keyWindow_ == windowNumber};
}

std::optional<int> SimWindowServer::windowAt(Point location) const {
  std::lock_guard lock(mutex_);
  return windowAtLocked(location);
}

std::vector<int> SimWindowServer::windowsOnDisplay(std::size_t index) const {
  std::lock_guard lock(mutex_);
  std::vector<int> numbers;
  for (int number : order_) {
    // A window that overlaps no display has an empty index, which equals no number, so it is
    // listed for none.
    if (displayIndexLocked(frameOf(windows_.at(number))) == index) numbers.push_back(number);
  }
  return numbers;
}

bool SimWindowServer::isOwnWindow(int windowNumber) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(windowNumber);
  return it != windows_.end() && it->second.own;
}

int SimWindowServer::keyWindowNumber() const {
  std::lock_guard lock(mutex_);
  return keyWindow_;
}

std::optional<graphics::Image> SimWindowServer::windowContent(int windowNumber) const {
  platform::WindowContents contents;
  Size size;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(windowNumber);
    if (it == windows_.end() || !it->second.own || it->second.contents.isEmpty()) return std::nullopt;
    // Contents and frame size are copied under one lock so that they match each other; the image
    // is built after release and does not hold up other callers.
    contents = it->second.contents;
    size = it->second.description.frame.size;
  }
  return graphics::Image::copyPremultipliedPixels(contents.pixelsWide, contents.pixelsHigh,
                                                  contents.bytesPerRow, contents.pixels, size);
}

std::vector<platform::AccessibilityNotification> SimWindowServer::accessibilityNotifications() const {
  std::lock_guard lock(mutex_);
  return notifications_.entries();
}

void SimWindowServer::clearAccessibilityNotifications() {
  std::lock_guard lock(mutex_);
  notifications_.clear();
}

}  // namespace velmora::sim
