#include "ui/StackPanel.h"

#include "kit/Application.h"
#include "kit/WorkspaceIcon.h"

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
    iconLoaded_ = true;
    setImage(
        kit::workspaceIcon(application_.services().workspace, url_.path()).withSize({iconSize_, iconSize_}));
  }
  kit::Button::drawRect(dirtyRect);
}

void StackFileButton::openFile() {
  platform::Workspace& workspace = application_.services().workspace;
  if (application_.modifierFlags() & kit::ModifierFlag::command) {
    workspace.activateFileViewerSelecting({url_});
  } else {
    workspace.open(url_);
  }
  if (kit::Window* panel = window()) panel->close();
}

}  // namespace velmora
