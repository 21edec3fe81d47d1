#pragma once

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

  static Rect null();

  double minX() const;
  double midX() const;
  double maxX() const;
  double minY() const;
  double midY() const;
  double maxY() const;
  double width() const;   // absolute width
  double height() const;  // absolute height

  bool isNull() const;
  // Null, or zero width or height.
  bool isEmpty() const;
  Rect standardized() const;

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

  friend bool operator==(const Rect& a, const Rect& b);
};

}  // namespace velmora
