/*
 * Opens, reveals or drags out the items of a folder stack. A click reaches openFile through the
 * action set in the button's constructor, while a drag ends the press before its session begins.
 * The icon loaded by the first draw is also the picture a drag carries.
 */
#include "ui/StackPanel.h"

#include "kit/Application.h"
#include "kit/DraggingInfo.h"
#include "kit/WorkspaceIcon.h"
#include "platform/Pasteboard.h"

namespace velmora {

StackPanel::StackPanel(kit::Application& application, Rect contentRect)
    : kit::Panel(application, contentRect, kit::WindowStyle::nonactivatingPanel,
                 kit::BackingStoreType::buffered, false) {}

StackFileButton::StackFileButton(Url url, kit::Application& application)
    : kit::Button(Rect()), url_(std::move(url)), application_(application) {
  setAction([this] { openFile(); });
}

void StackFileButton::drawRect(const Rect& dirtyRect) {
  if (!iconLoaded_) {
    // The size is read only at this one load, so setIconSize has no effect on the image after the
    // first draw.
    iconLoaded_ = true;
    setImage(
        kit::workspaceIcon(application_.services().workspace, url_.path()).withSize({iconSize_, iconSize_}));
  }
  kit::Button::drawRect(dirtyRect);
}

void StackFileButton::mouseDragged(const kit::Event& event) {
  if (!isPressed()) return;
  endPress();
  // A button with no image yet is dragged with an empty one.
  kit::DraggingItem dragged{platform::PasteboardItem::withURL(url_), bounds(),
                            image().value_or(graphics::Image())};
  beginDraggingSession({std::move(dragged)}, event);
}

platform::DragOperation StackFileButton::draggingSourceOperationMask(platform::DraggingContext) {
  return platform::DragOperation::copy | platform::DragOperation::link;
}

void StackFileButton::openFile() {
  platform::Workspace& workspace = application_.services().workspace;
  if (application_.modifierFlags() & kit::ModifierFlag::command) {
    workspace.activateFileViewerSelecting({url_});
  } else {
    workspace.open(url_);
  }
  // Closing comes last, once the button's URL and workspace have been used; a button in no window
  // skips it.
  if (kit::Window* panel = window()) panel->close();
}

}  // namespace velmora
