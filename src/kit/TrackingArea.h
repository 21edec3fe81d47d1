#pragma once

#include <cstdint>

#include "base/Geometry.h"

namespace velmora::kit {

class Responder;
class View;

// NSTrackingArea.Options.
using TrackingAreaOptions = std::uint32_t;
struct TrackingAreaOption {
  static constexpr TrackingAreaOptions mouseEnteredAndExited = 0x01;
  static constexpr TrackingAreaOptions mouseMoved = 0x02;
  static constexpr TrackingAreaOptions activeWhenFirstResponder = 0x10;
  static constexpr TrackingAreaOptions activeInKeyWindow = 0x20;
  static constexpr TrackingAreaOptions activeAlways = 0x80;
  // The area follows the visible rectangle of its view; the given rectangle is ignored.
  static constexpr TrackingAreaOptions inVisibleRect = 0x200;
  // Without it, dragging with a button held sends no entered or exited events.
  static constexpr TrackingAreaOptions enabledDuringMouseDrag = 0x400;
};

// NSTrackingArea: a rectangle of a view whose owner is told when the pointer enters and leaves it
// (and, with mouseMoved, moves inside it). The owner is not retained: it must outlive the area's
// installation, which a view that owns its own areas does by construction.
class TrackingArea {
 public:
  TrackingArea(Rect rect, TrackingAreaOptions options, Responder* owner)
      : rect_(rect), options_(options), owner_(owner) {}

  Rect rect() const { return rect_; }
  TrackingAreaOptions options() const { return options_; }
  Responder* owner() const { return owner_; }
  // The view the area is installed on, while it is.
  View* view() const { return view_; }

 private:
  friend class View;

  Rect rect_;
  TrackingAreaOptions options_;
  Responder* owner_;
  View* view_ = nullptr;
};

}  // namespace velmora::kit
