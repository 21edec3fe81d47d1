/*
 * Supplies test doubles that add a line of text per event to a log owned by the test, so that
 * whole sequences can be compared at once. The view's handlers end the event's journey, while the
 * panel logs and then lets Panel do the actual dispatch to the views. Both keep only a reference
 * to the log, which must outlive them.
 */
#pragma once

// Views and panels that write what reaches them into a shared log, as "name event x,y".

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kit/Panel.h"
#include "kit/View.h"

namespace velmora::kit::testing {

using Log = std::vector<std::string>;

inline std::string entry(const std::string& name, const std::string& what, Point p) {
  std::ostringstream out;
  // Whole coordinates print without decimals, so the point (10, 20) ends the line as "10,20".
  out << name << ' ' << what << ' ' << p.x << ',' << p.y;
  return out.str();
}

class RecordingView : public View {
 public:
  RecordingView(Log& log, std::string name, Rect frame, bool firstMouse = true)
      : View(frame), log_(log), name_(std::move(name)), firstMouse_(firstMouse) {}

  bool acceptsFirstMouse(const Event*) override { return firstMouse_; }
  // False until set, so by default a key gets here only by climbing from a descendant that has the
  // focus.
  bool acceptsFirstResponder() override { return acceptsFirstResponder_; }
  void setAcceptsFirstResponder(bool accepts) { acceptsFirstResponder_ = accepts; }

  // None of these handlers calls the base class, so a recorded event does not climb further up the
  // chain.
  void mouseDown(const Event& e) override { record("mouseDown", e); }
  void mouseUp(const Event& e) override { record("mouseUp", e); }
  void mouseDragged(const Event& e) override { record("mouseDragged", e); }
  void rightMouseDown(const Event& e) override { record("rightMouseDown", e); }
  void rightMouseUp(const Event& e) override { record("rightMouseUp", e); }
  void otherMouseDown(const Event& e) override { record("otherMouseDown", e); }
  void otherMouseUp(const Event& e) override { record("otherMouseUp", e); }
  void mouseEntered(const Event& e) override { record("mouseEntered", e); }
  void mouseExited(const Event& e) override { record("mouseExited", e); }
  void keyDown(const Event& e) override { log_.push_back(name_ + " keyDown " + e.characters()); }
  void cancelOperation() override { log_.push_back(name_ + " cancelOperation"); }

 private:
  void record(const char* what, const Event& e) {
    // A null view stands for window coordinates: the panel point (20, 30) becomes "10,20" for a
    // view at (10, 10).
    log_.push_back(entry(name_, what, convertPointFromView(e.locationInWindow(), nullptr)));
  }

  Log& log_;
  std::string name_;
  bool firstMouse_;
  bool acceptsFirstResponder_ = false;
};

// A panel that notes every event its sendEvent sees before handing it on, and may become key.
class RecordingPanel : public Panel {
 public:
  RecordingPanel(Application& app, Rect frame, Log& log, bool canBecomeKey = false)
      : Panel(app, frame, WindowStyle::nonactivatingPanel), log_(log), canBecomeKey_(canBecomeKey) {}

  bool canBecomeKeyWindow() const override { return canBecomeKey_; }
  void setCanBecomeKey(bool can) { canBecomeKey_ = can; }
  void sendEvent(const Event& e) override {
    log_.push_back("panel sendEvent " + std::to_string(static_cast<int>(e.type())));
    // Without this call the log would show the event but no view would receive it.
    Panel::sendEvent(e);
  }
  void resignKeyWindow() override {
    log_.push_back("panel resignKeyWindow");
    Panel::resignKeyWindow();
  }
  // Does not call the base class, so the cancel ends here.
  void cancelOperation() override { log_.push_back("panel cancelOperation"); }

 private:
  Log& log_;
  bool canBecomeKey_;
};

}  // namespace velmora::kit::testing
