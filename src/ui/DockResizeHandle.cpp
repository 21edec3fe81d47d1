#include "ui/DockResizeHandle.h"

#include "graphics/Canvas.h"
#include "graphics/Color.h"
#include "ui/DockTileView.h"
#include "ui/ResizeDrag.h"

namespace velmora {

DockResizeHandle::DockResizeHandle(kit::Application& application, bool horizontal, double initialSize)
    : application_(application), horizontal_(horizontal), initialSize_(initialSize) {
  setAccessibilityElement(true);
  setAccessibilityRole(kit::AccessibilityRole::slider);
  setAccessibilityLabel("Dock icon size");
  setAccessibilityValue(static_cast<double>(resizeAccessibilityValue(initialSize)));
}

bool DockResizeHandle::acceptsFirstMouse(const kit::Event*) {
  return true;
}

void DockResizeHandle::resetCursorRects() {
  addCursorRect(bounds(), horizontal_ ? kit::Cursor::resizeUpDown : kit::Cursor::resizeLeftRight);
}

void DockResizeHandle::drawRect(const Rect&) {
  if (!drawsSeparator) return;
  graphics::Canvas* canvas = graphics::GraphicsContext::current();
  if (canvas == nullptr) return;
  // Rectangle fills take the context's own compositing operation.
  canvas->fill(separatorLineRect(bounds(), horizontal_),
               graphics::Color::system(graphics::SystemColor::separator));
}

// A side bar on the right grows its icons as the pointer moves left, away from the edge.
bool DockResizeHandle::onRightBar() const {
  const auto* bar = dynamic_cast<const DockTileBar*>(superview());
  return bar != nullptr && bar->barEdge() == DockEdge::right;
}

void DockResizeHandle::mouseDown(const kit::Event&) {
  start_ = application_.mouseLocation();
  size_ = initialSize_;
}

void DockResizeHandle::mouseDragged(const kit::Event&) {
  if (!start_) return;
  size_ = resizeDragSize(initialSize_, *start_, application_.mouseLocation(), horizontal_, onRightBar());
  setToolTip(resizeTooltip(size_));
  setAccessibilityValue(static_cast<double>(resizeAccessibilityValue(size_)));
}

void DockResizeHandle::mouseUp(const kit::Event&) {
  if (!start_) return;
  report(size_);
  start_.reset();
}

bool DockResizeHandle::report(double size) {
  if (!resize) return false;
  resize(size);
  return true;
}

// Both steps go from the size the bar was built with: a written size rebuilds the bar.
bool DockResizeHandle::accessibilityPerformIncrement() {
  return report(resizeIncrementSize(initialSize_));
}

bool DockResizeHandle::accessibilityPerformDecrement() {
  return report(resizeDecrementSize(initialSize_));
}

}  // namespace velmora
