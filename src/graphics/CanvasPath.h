#pragma once

#include <vector>

#include "base/Geometry.h"
#include "graphics/CanvasTransform.h"

namespace velmora::graphics {

// A path made of lines and cubic curves, in the coordinates of the canvas it is drawn on.
class Path {
 public:
  enum class Verb { move, line, curve, close };
  struct Element {
    Verb verb = Verb::move;
    Point points[3];  // move and line use points[0]; a curve has two controls and its end point
    friend bool operator==(const Element&, const Element&) = default;
  };

  static Path rect(const Rect& r);
  // A rectangle with elliptical corners; each radius is limited to half the side it runs along.
  static Path roundedRect(const Rect& r, double xRadius, double yRadius);
  static Path oval(const Rect& r);

  void moveTo(Point p);
  void lineTo(Point p);
  void curveTo(Point end, Point control1, Point control2);
  void close();

  void appendRect(const Rect& r);
  void appendRoundedRect(const Rect& r, double xRadius, double yRadius);
  void appendOval(const Rect& r);

  Path transformed(const AffineTransform& t) const;

  bool isEmpty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }

  friend bool operator==(const Path&, const Path&) = default;

 private:
  std::vector<Element> elements_;
};

}  // namespace velmora::graphics
