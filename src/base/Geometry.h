#pragma once

#include <cmath>
#include <limits>

namespace velmora {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle with Core Graphics rules: the edge getters read the standardized rectangle (negative
// sizes flipped), the null rectangle (infinite origin) is what a disjoint intersection returns, and
// equality compares standardized rectangles.
struct Rect {
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}
  constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

  static Rect null() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return Rect(inf, inf, 0, 0);
  }

  // Inline: every layout, hit test and comparison asks them, many times per tick.
  double minX() const { return standardized().origin.x; }
  double midX() const { return minX() + width() / 2; }
  double maxX() const { return minX() + width(); }
  double minY() const { return standardized().origin.y; }
  double midY() const { return minY() + height() / 2; }
  double maxY() const { return minY() + height(); }
  double width() const { return std::fabs(size.width); }    // absolute width
  double height() const { return std::fabs(size.height); }  // absolute height

  bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
  // Null, or zero width or height.
  bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }
  Rect standardized() const {
    if (isNull()) return null();
    Rect r = *this;
    if (r.size.width < 0) {
      r.origin.x += r.size.width;
      r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
      r.origin.y += r.size.height;
      r.size.height = -r.size.height;
    }
    return r;
  }

  // Min edges inclusive, max edges exclusive.
  bool contains(Point p) const;
  bool contains(const Rect& other) const;
  // True when the overlap has an area: rectangles that only touch along an edge do not intersect.
  bool intersects(const Rect& other) const;
  // Null when the rectangles do not meet; touching edges give a zero-width or zero-height rectangle.
  Rect intersection(const Rect& other) const;
  // Null rectangles are ignored; empty ones still count.
  Rect unionWith(const Rect& other) const;
  // Null when the inset makes the width or height negative.
  Rect insetBy(double dx, double dy) const;
  Rect offsetBy(double dx, double dy) const;
  // The smallest rectangle with whole-number edges that holds this one (CGRectIntegral); null stays null.
  Rect integral() const;

  friend bool operator==(const Rect& a, const Rect& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    const Rect x = a.standardized();
    const Rect y = b.standardized();
    return x.origin == y.origin && x.size == y.size;
  }
};

}  // namespace velmora
