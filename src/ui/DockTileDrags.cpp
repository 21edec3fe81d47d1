// A tile in drags: the source of pin drags off the bar, and the destination of files dropped on a
// folder or the Trash, of documents dropped on an app, and of spring-loaded opening.
#include <cmath>

#include "model/DockFileDrops.h"
#include "model/DockFileManagement.h"
#include "model/DockPinDragSession.h"
#include "platform/Pasteboard.h"
#include "ui/DockTileView.h"

namespace velmora {

using platform::DragOperation;

namespace {

// These two kinds take files through fileManagementAction. An app takes documents through
// dropAction instead, and every other kind refuses files.
bool takesFileDrops(DockEntryKind kind) {
  return kind == DockEntryKind::folder || kind == DockEntryKind::trash;
}

}  // namespace

// Starting and ending a pin drag.

void DockTileView::mouseDragged(const kit::Event& event) {
  const std::shared_ptr<DockTileBar> owner = bar.lock();
  // startedPinDrag_ ends the work here for every further movement once a drag has begun, so one
  // press starts at most one session.
  if (startedPinDrag_ || !owner || !owner->actions().pinAction || !DockPinDragSession::isMovablePin(entry_) ||
      !mouseDownPoint_) {
    return;
  }
  const Point point = convertPointFromView(event.locationInWindow(), nullptr);
  // The distance is a straight line from the press, and exactly 5 points is enough: from (20, 20),
  // a move to (22, 24) is about 4.5 and does nothing, while (23, 24) is 5 and starts the drag.
  if (std::hypot(point.x - mouseDownPoint_->x, point.y - mouseDownPoint_->y) < kPinDragDistance) return;

  platform::PasteboardItem item;
  // The id under the pin type is what identifies the pin. The URL added below travels with it, so
  // the same item can also be read as a file or a link.
  item.setString(entry_.id, DockPinDragSession::pinPasteboardType());
  if (entry_.url) {
    item.setString(entry_.url->absoluteString(), entry_.url->isFileURL() ? platform::pasteboardType::kFileURL
                                                                         : platform::pasteboardType::kURL);
  }
  kit::DraggingItem dragged{std::move(item), bounds().insetBy(4, 4), icon_.image};

  // Set before the session begins, so that the release of this press cannot count as a click in
  // mouseUp.
  startedPinDrag_ = true;
  pressed_ = false;
  setNeedsDisplay(true);
  if (hold) hold->setPinDragActive(true);
  if (kit::DraggingSession* session = beginDraggingSession({std::move(dragged)}, event)) {
    session->animatesToStartingPositionsOnCancelOrFail = true;
  }
}

DragOperation DockTileView::draggingSourceOperationMask(platform::DraggingContext context) {
  return context == platform::DraggingContext::withinApplication ? DragOperation::move : DragOperation::copy;
}

// Undoes what mouseDragged set up, whatever the outcome of the drag. The press point goes too, so
// a new pin drag needs a new mouseDown.
void DockTileView::draggingSessionEnded(Point, DragOperation) {
  if (hold) hold->setPinDragActive(false);
  startedPinDrag_ = false;
  mouseDownPoint_.reset();
  clearBarInsertionLine();
}

void DockTileView::clearBarInsertionLine() {
  if (auto owner = bar.lock()) owner->clearInsertionLine();
}

// Taking drops.

bool DockTileView::isPinDragForBar(const kit::DraggingInfo& info) const {
  const std::shared_ptr<DockTileBar> owner = bar.lock();
  if (!owner || !owner->isPinDrag(info)) return false;
  const bool fromTile = dynamic_cast<const DockTileView*>(info.source) != nullptr;
  return fromTile || !takesFileDrops(entry_.kind);
}

// The result depends on the modifier keys held at the moment of the call, so it is worked out anew
// for each movement and again at the drop.
DragOperation DockTileView::fileOperation(const std::vector<Url>& urls, const kit::DraggingInfo& info) const {
  return DockFileManagement::fileDropOperation(urls, entry_, info.sourceOperationMask,
                                               application_.modifierFlags(), application_.services().files);
}

void DockTileView::setDragHovered(bool hovered) {
  // Movements arrive constantly during a drag; only a real change asks for a redraw.
  if (hovered == hovered_) return;
  hovered_ = hovered;
  setNeedsDisplay(true);
}

DragOperation DockTileView::evaluateDrag(const kit::DraggingInfo& info) {
  // isPinDragForBar returns true only with a live bar, so the pointer needs no check here. A pin
  // drag leaves the tile's highlight and spring timer alone.
  if (isPinDragForBar(info)) return bar.lock()->updatePinDrag(info);
  const std::shared_ptr<DockTileBar> owner = bar.lock();
  if (takesFileDrops(entry_.kind)) {
    const DragOperation operation = fileOperation(DockFileDrops::droppedFileURLs(info.pasteboard), info);
    hovered_ = operation != DragOperation::none;
    setNeedsDisplay(true);
    // The Trash highlights for an accepted drop like a folder does, but never springs open.
    if (entry_.kind == DockEntryKind::folder && operation != DragOperation::none) {
      startSpringTimer();
    } else {
      cancelSpringTimer();
    }
    return operation;
  }
  if (entry_.kind == DockEntryKind::app) {
    if (!owner || !owner->actions().dropAction) return DragOperation::none;
    platform::Services& services = application_.services();
    // The count is -1 after draggingEntered and resetDragCache, which forces a test on the first
    // movement. Only the answer about the files is cached; the offered operation is computed below
    // on every call.
    if (info.pasteboard.changeCount() != dragChangeCount_) {
      // The same contents are tested once, not on every movement.
      dragChangeCount_ = info.pasteboard.changeCount();
      dragURLs_ = DockFileDrops::droppedFileURLs(info.pasteboard);
      dragAccepted_ =
          DockFileDrops::canOpenFiles(dragURLs_, entry_.url, services.files, services.launchServices);
    }
    const DragOperation operation = DockFileDrops::appDropOperation(info.sourceOperationMask);
    const bool show = dragAccepted_ && operation != DragOperation::none;
    setDragHovered(show);
    if (show) {
      startSpringTimer();
      return operation;
    }
    // A refused moment discards the time already waited, so the delay starts from zero when the
    // drag is accepted again.
    cancelSpringTimer();
    return DragOperation::none;
  }
  return DragOperation::none;
}

DragOperation DockTileView::draggingEntered(const kit::DraggingInfo& info) {
  dragChangeCount_ = -1;
  springOpened_ = false;
  return evaluateDrag(info);
}

DragOperation DockTileView::draggingUpdated(const kit::DraggingInfo& info) {
  return evaluateDrag(info);
}

void DockTileView::resetDragCache() {
  dragChangeCount_ = -1;
  dragURLs_.clear();
  dragAccepted_ = false;
}

// Runs both when the drag leaves the tile and when it ends, and clears springOpened_, so a drag
// that comes back can spring the tile open again.
void DockTileView::leaveDrag() {
  clearBarInsertionLine();
  cancelSpringTimer();
  springOpened_ = false;
  resetDragCache();
  hovered_ = false;
  setNeedsDisplay(true);
}

void DockTileView::draggingExited(const kit::DraggingInfo*) {
  leaveDrag();
}

void DockTileView::draggingEnded(const kit::DraggingInfo&) {
  leaveDrag();
  // The source tile releases its hold in draggingSessionEnded; the tile that is told of the drag's
  // end does so here as well.
  if (hold) hold->setPinDragActive(false);
}

// Reads the pasteboard itself and ignores the cached answer, because performDragOperation empties
// the cache before calling this.
bool DockTileView::prepareDrop(const kit::DraggingInfo& info) const {
  const std::shared_ptr<DockTileBar> owner = bar.lock();
  if (takesFileDrops(entry_.kind)) {
    return owner && owner->actions().fileManagementAction &&
           fileOperation(DockFileDrops::droppedFileURLs(info.pasteboard), info) != DragOperation::none;
  }
  if (entry_.kind == DockEntryKind::app) {
    platform::Services& services = application_.services();
    return owner && owner->actions().dropAction &&
           DockFileDrops::appDropOperation(info.sourceOperationMask) != DragOperation::none &&
           DockFileDrops::canOpenFiles(DockFileDrops::droppedFileURLs(info.pasteboard), entry_.url,
                                       services.files, services.launchServices);
  }
  return false;
}

bool DockTileView::prepareForDragOperation(const kit::DraggingInfo& info) {
  if (isPinDragForBar(info)) return bar.lock()->updatePinDrag(info) != DragOperation::none;
  return prepareDrop(info);
}

bool DockTileView::performDragOperation(const kit::DraggingInfo& info) {
  if (isPinDragForBar(info)) return bar.lock()->performPinDrop(info);
  cancelSpringTimer();
  hovered_ = false;
  setNeedsDisplay(true);
  const std::vector<Url> urls = DockFileDrops::droppedFileURLs(info.pasteboard);
  resetDragCache();
  // True here means that the bar lives and has the action for this kind of tile, which is why
  // owner is used unchecked below, and that a tile past the folder and Trash branch is an app.
  if (!prepareDrop(info)) return false;
  // Held for the call: an action that rebuilds the bars must not pull this bar away under it.
  const std::shared_ptr<DockTileBar> owner = bar.lock();
  if (takesFileDrops(entry_.kind)) {
    // The action is copied, so the function being run stays alive even if the call replaces the
    // bar's actions.
    const BarActions::FileManagementAction action = owner->actions().fileManagementAction;
    return action(entry_, urls, fileOperation(urls, info));
  }
  const BarActions::DropAction action = owner->actions().dropAction;
  return action(entry_, urls);
}

// Spring-loaded opening.

void DockTileView::startSpringTimer() {
  const std::shared_ptr<DockTileBar> owner = bar.lock();
  // A pending timer is left running, so movement does not prolong the wait: a drag accepted at 0 s
  // and moved at 0.5 s still opens the tile at 0.8 s.
  if (springTimer_ || springOpened_ || !owner || !owner->actions().springAction) return;
  // The timer holds the tile weakly, so a pending opening neither keeps a removed tile alive nor
  // touches it afterwards.
  std::weak_ptr<DockTileView> weak = sharedAs<DockTileView>();
  springTimer_ = application_.services().dispatch.scheduleTimer(
      kSpringDelay, false, platform::RunLoopMode::common, [weak] {
        const std::shared_ptr<DockTileView> tile = weak.lock();
        if (!tile) return;
        // Both fields change before the action runs, so a drag movement handled during the action
        // finds the tile already opened and starts no second timer.
        tile->springTimer_.reset();
        tile->springOpened_ = true;
        const std::shared_ptr<DockTileBar> owner = tile->bar.lock();
        if (!owner || !owner->actions().springAction) return;
        const BarActions::SpringAction action = owner->actions().springAction;
        action(tile->entry_, *tile);
      });
}

void DockTileView::cancelSpringTimer() {
  if (springTimer_) springTimer_->invalidate();
  springTimer_.reset();
}

void DockTileView::cancelOperation() {
  cancelSpringTimer();
}

}  // namespace velmora
