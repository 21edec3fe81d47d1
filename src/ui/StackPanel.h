#pragma once

#include "base/Url.h"
#include "kit/Button.h"
#include "kit/Panel.h"
#include "platform/Workspace.h"

namespace velmora {

// The floating window of an open folder stack. It may always become key, so that Escape reaches it;
// Escape closes it, which its delegate (the stack controller) hears as windowWillClose.
class StackPanel : public kit::Panel {
 public:
  StackPanel(kit::Application& application, Rect contentRect);

  bool canBecomeKeyWindow() const override { return true; }
  void cancelOperation() override { close(); }
};

// One listed item of a stack. A click opens the item through the workspace (with Command held it is
// revealed in the Finder instead) and then closes the stack's window.
class StackFileButton : public kit::Button {
 public:
  StackFileButton(Url url, kit::Application& application);

  const Url& url() const { return url_; }
  void openFile();

  // The workspace icon, fetched when the button is first drawn: of a large folder only the rows in
  // view are drawn, so most icons are never read.
  void setIconSize(double iconSize) { iconSize_ = iconSize; }
  void drawRect(const Rect& dirtyRect) override;

  // Pulled out of the stack, the item leaves as its URL, for a copy or a link anywhere.
  void mouseDragged(const kit::Event& event) override;
  platform::DragOperation draggingSourceOperationMask(platform::DraggingContext context) override;

 private:
  const Url url_;
  kit::Application& application_;
  double iconSize_ = 0;
  bool iconLoaded_ = false;
};

}  // namespace velmora
