// Drag sessions on the simulated window server: this process's own, other applications' (the file
// manager's files, a browser's web address), other applications' windows that take drops, and
// Escape.
#include <algorithm>

#include "sim/SimWindowServer.h"

namespace velmora::sim {

using platform::DragOperation;

// Each file becomes a pasteboard item of its own: three files give three items. With an empty list
// no type can match in releaseDrag, so no foreign window takes the drop.
SimWindowServer::ForeignDrag SimWindowServer::fileManagerDrag(const std::vector<Url>& fileURLs) {
  ForeignDrag drag{"Finder",
                   {},
                   DragOperation::copy | DragOperation::link | DragOperation::generic | DragOperation::move |
                       DragOperation::deleteOperation};
  for (const Url& url : fileURLs) drag.items.push_back(platform::PasteboardItem::withURL(url));
  return drag;
}

// A single item carries the address twice, as a URL and as a plain string, so a target that takes
// only text accepts it as well. The mask lacks move and generic; a target preferring only those
// gets nothing.
SimWindowServer::ForeignDrag SimWindowServer::browserDrag(const Url& url) {
  platform::PasteboardItem item = platform::PasteboardItem::withURL(url);
  item.setString(url.absoluteString(), platform::pasteboardType::kString);
  return ForeignDrag{"Browser", {std::move(item)}, DragOperation::copy | DragOperation::link};
}

// Only the address is kept, so the pasteboard must outlive its use here. While the pointer is
// null, beginForeignDrag writes no items and releaseDrag gives foreign windows nothing.
void SimWindowServer::setDragPasteboard(platform::Pasteboard& pasteboard) {
  std::lock_guard lock(mutex_);
  dragPasteboard_ = &pasteboard;
}

SimWindowServer::Client* SimWindowServer::client() const {
  std::lock_guard lock(mutex_);
  return client_;
}

bool SimWindowServer::isDragging() const {
  std::lock_guard lock(mutex_);
  return drag_.has_value();
}

// The client's answer to the latest moveDrag. Release and cancel leave it as it was; how a drag
// ended is read from lastDragEnd().
DragOperation SimWindowServer::lastDragOperation() const {
  std::lock_guard lock(mutex_);
  return lastDragOperation_;
}

std::vector<SimWindowServer::ForeignDrop> SimWindowServer::foreignDrops() const {
  std::lock_guard lock(mutex_);
  return foreignDrops_;
}

// Both ways of beginning a drag clear this, so it stays empty until that drag is released or
// cancelled.
std::optional<SimWindowServer::DragEnd> SimWindowServer::lastDragEnd() const {
  std::lock_guard lock(mutex_);
  return lastDragEnd_;
}

// A second call for the same window replaces both lists. The order of `preference` matters, since
// releaseDrag takes the first operation the source allows; the order of `types` does not.
void SimWindowServer::acceptDropsInForeignWindow(int windowNumber, std::vector<std::string> types,
                                                 std::vector<DragOperation> preference) {
  std::lock_guard lock(mutex_);
  dropTargets_.insert_or_assign(windowNumber, DropTarget{std::move(types), std::move(preference)});
}

// Call with mutex_ held and a drag under way: drag_ is dereferenced without a check.
platform::DragState SimWindowServer::dragStateLocked() const {
  platform::DragState state;
  state.location = pointer_;
  // Set only over one of this process's windows. releaseDrag reads a number other than 0 as "the
  // client decides this drop".
  if (auto under = windowAtLocked(pointer_); under && windows_.at(*under).own) state.windowNumber = *under;
  state.sourceOperationMask = drag_->mask;
  state.fromThisProcess = drag_->fromThisProcess;
  state.modifierFlags = modifiers_;
  return state;
}

void SimWindowServer::beginDraggingSession() {
  {
    std::lock_guard lock(mutex_);
    // The mask stays none for an own drag; releaseDrag asks the client for the real one when a
    // foreign window is the target.
    drag_ = Drag{true, DragOperation::none};
    lastDragEnd_.reset();
    buttons_ |= 1;
  }
  // Sends a first update from where the pointer already is. It comes after the block because
  // moveDrag locks mutex_ itself.
  moveDrag(mouseLocation());
}

void SimWindowServer::beginForeignDrag(ForeignDrag drag, Point location) {
  platform::Pasteboard* pasteboard;
  {
    std::lock_guard lock(mutex_);
    pasteboard = dragPasteboard_;
    pointer_ = location;
    buttons_ |= 1;
    pressWindow_ = 0;
    drag_ = Drag{false, drag.mask};
    lastDragEnd_.reset();
  }
  // Filled before moveDrag, so the client already finds the new items on the pasteboard at its
  // first draggingUpdated.
  if (pasteboard) {
    pasteboard->clearContents();
    pasteboard->writeObjects(drag.items);
  }
  moveDrag(location);
}

void SimWindowServer::moveDrag(Point location) {
  platform::DragState state;
  {
    std::lock_guard lock(mutex_);
    pointer_ = location;
    state = dragStateLocked();
  }
  // The client is called with mutex_ released, so it can call back into getters such as
  // isDragging(); the lock is taken again just to store its answer.
  Client* target = client();
  const DragOperation operation = target ? target->draggingUpdated(state) : DragOperation::none;
  std::lock_guard lock(mutex_);
  lastDragOperation_ = operation;
}

// Takes a snapshot under the lock, lets the target decide without it, then ends the drag under it
// again. isDragging() is therefore still true during draggingReleased and already false in
// draggingSessionEnded.
void SimWindowServer::releaseDrag(Point location) {
  platform::DragState state;
  std::optional<DropTarget> foreignTarget;
  int foreignWindow = 0;
  platform::Pasteboard* pasteboard;
  {
    std::lock_guard lock(mutex_);
    pointer_ = location;
    state = dragStateLocked();
    pasteboard = dragPasteboard_;
    if (auto under = windowAtLocked(location); under && !windows_.at(*under).own) {
      // A foreign window that was never given to acceptDropsInForeignWindow takes nothing, and the
      // drag ends with none. The target is copied because it is used after the lock is gone.
      if (auto found = dropTargets_.find(*under); found != dropTargets_.end()) {
        foreignTarget = found->second;
        foreignWindow = *under;
      }
    }
  }
  Client* target = client();
  DragOperation operation = DragOperation::none;
  if (state.windowNumber != 0) {
    if (target) operation = target->draggingReleased(state);
  } else if (foreignTarget && pasteboard) {
    const std::vector<platform::PasteboardItem> items = pasteboard->pasteboardItems();
    // One matching type on one item is enough, and the recorded drop then holds all the items, not
    // just the matching one.
    const bool typeTaken = std::any_of(items.begin(), items.end(), [&](const platform::PasteboardItem& item) {
      const std::vector<std::string> types = item.types();
      return std::any_of(types.begin(), types.end(), [&](const std::string& type) {
        return std::find(foreignTarget->types.begin(), foreignTarget->types.end(), type) !=
               foreignTarget->types.end();
      });
    });
    // Another application's window asks this process's drag what it allows there.
    const DragOperation mask =
        state.fromThisProcess && target
            ? target->draggingSourceOperationMask(platform::DraggingContext::outsideApplication)
            : state.sourceOperationMask;
    // With the preference move, copy and a browser drag's mask of copy and link, move is passed
    // over and copy is chosen.
    for (DragOperation wanted : foreignTarget->preference) {
      if (typeTaken && contains(mask, wanted)) {
        operation = wanted;
        break;
      }
    }
    if (operation != DragOperation::none) {
      std::lock_guard lock(mutex_);
      foreignDrops_.push_back(ForeignDrop{foreignWindow, items, operation});
    }
  }
  {
    std::lock_guard lock(mutex_);
    drag_.reset();
    buttons_ &= ~1u;
    pressWindow_ = 0;
    lastDragEnd_ = DragEnd{location, operation, state.fromThisProcess};
  }
  if (target && state.fromThisProcess) target->draggingSessionEnded(location, operation);
}

void SimWindowServer::cancelDrag() {
  bool ours = false;
  Point location;
  {
    std::lock_guard lock(mutex_);
    // Tested and cleared under one lock, so a second cancel, or one after the release, returns
    // here and tells the client nothing.
    if (!drag_) return;
    ours = drag_->fromThisProcess;
    location = pointer_;
    drag_.reset();
    buttons_ &= ~1u;
    pressWindow_ = 0;
    lastDragEnd_ = DragEnd{location, DragOperation::none, ours};
  }
  Client* target = client();
  if (!target) return;
  // Sent for every cancelled drag; the session end that follows goes only to the process that
  // started the drag.
  target->draggingCancelled();
  if (ours) target->draggingSessionEnded(location, DragOperation::none);
}

}  // namespace velmora::sim
