#pragma once

// What holds the bars still while the user is busy with them: an open menu or folder stack, a read
// or press of the Dock's own menu, a pin drag, a pin edit under way. The refresh, the artwork's
// relayout and capture, the presence tick and window spacing ask it; the bars and their tiles report
// their pin drags to it. One for the whole program, shared by every bar. Main thread only.

#include <functional>

#include "kit/Menu.h"

namespace velmora {

class InteractionHold final : public kit::MenuDelegate {
 public:
  // kit::MenuDelegate: a menu whose delegate this is holds the bars while it is open.
  void menuWillOpen(kit::Menu& menu) override;
  void menuDidClose(kit::Menu& menu) override;
  // A hold that is no menu of ours (a read or press of the Dock's menu), until released.
  void hold();
  void release();
  // Where an open folder stack and a pin edit under way are read.
  void setStackOpen(std::function<bool()> open) { stackOpen_ = std::move(open); }
  void setPinEditBusy(std::function<bool()> busy) { pinEditBusy_ = std::move(busy); }
  // A pin drag began or ended on a bar or one of its tiles.
  void setPinDragActive(bool active) { pinDragActive_ = active; }
  bool pinDragActive() const { return pinDragActive_; }

  // How many menus, stacks and Dock-menu reads hold the bars now.
  int depth() const;
  // A menu, the stack or a Dock-menu read is open: the bars stay shown and window spacing waits.
  bool menuOpen() const { return depth() > 0; }
  // A pin is dragged or its edit runs: the Dock's tiles are moving, its picture is not captured.
  bool pinsChanging() const { return pinDragActive_ || (pinEditBusy_ && pinEditBusy_()); }
  // The question the refresh and the artwork's relayout ask: must the bars hold still now?
  bool holdsBarsStill() const { return menuOpen() || pinsChanging(); }

 private:
  int held_ = 0;
  bool pinDragActive_ = false;
  std::function<bool()> stackOpen_;
  std::function<bool()> pinEditBusy_;
};

}  // namespace velmora
