#pragma once

#include <functional>
#include <optional>

#include "base/Geometry.h"
#include "kit/Application.h"
#include "kit/View.h"

namespace velmora {

// The small view at a bar's separator: it draws the separator line, and dragging it away from or
// towards the bar's edge picks a new Dock icon size; assistive technologies see a slider. It only
// measures: the chosen size goes to `resize`, and the bar is rebuilt once the size is written.
// Made with std::make_shared; the bar gives it its frame.
class DockResizeHandle : public kit::View {
 public:
  // `horizontal`: the handle sits on a bottom bar, so vertical pointer movement changes the size.
  DockResizeHandle(kit::Application& application, bool horizontal, double initialSize);

  bool horizontal() const { return horizontal_; }
  double initialSize() const { return initialSize_; }
  // The size chosen by the current (or last) drag.
  double size() const { return size_; }
  // Where the current drag began, in global screen coordinates.
  const std::optional<Point>& start() const { return start_; }

  // Receives the chosen size; set by the bar.
  std::function<void(double)> resize;
  bool drawsSeparator = true;

  bool acceptsFirstMouse(const kit::Event* event) override;
  void resetCursorRects() override;
  void drawRect(const Rect& dirtyRect) override;
  void mouseDown(const kit::Event& event) override;
  void mouseDragged(const kit::Event& event) override;
  void mouseUp(const kit::Event& event) override;
  bool accessibilityPerformIncrement() override;
  bool accessibilityPerformDecrement() override;

 private:
  bool onRightBar() const;
  bool report(double size);

  kit::Application& application_;
  const bool horizontal_;
  const double initialSize_;
  std::optional<Point> start_;
  double size_ = 0;
};

}  // namespace velmora
