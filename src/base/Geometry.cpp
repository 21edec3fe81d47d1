/*
 * Computes containment, overlap, union and adjustment of rectangles whose sizes may be negative.
 * Operations settle the null case first, then work on standardized copies, so the minimum edge is
 * the origin. Results are new values; the operands stay unchanged.
 */
#include "base/Geometry.h"

#include <algorithm>
#include <cmath>

namespace velmora {

bool Rect::contains(Point p) const {
  if (isNull()) return false;
  Rect r = standardized();
  return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

bool Rect::contains(const Rect& other) const {
  if (isNull() || other.isNull()) return false;
  Rect a = standardized();
  Rect b = other.standardized();
  return b.minX() >= a.minX() && b.maxX() <= a.maxX() && b.minY() >= a.minY() && b.maxY() <= a.maxY();
}

Rect Rect::intersection(const Rect& other) const {
  if (isNull() || other.isNull()) return null();
  Rect a = standardized();
  Rect b = other.standardized();
  double x1 = std::max(a.minX(), b.minX());
  double x2 = std::min(a.maxX(), b.maxX());
  double y1 = std::max(a.minY(), b.minY());
  double y2 = std::min(a.maxY(), b.maxY());
  // The strict comparison keeps touching edges: spans 0 to 10 and 10 to 20 give width 0, while 0
  // to 10 and 12 to 20 give null.
  if (x2 < x1 || y2 < y1) return null();
  return Rect(x1, y1, x2 - x1, y2 - y1);
}

bool Rect::intersects(const Rect& other) const {
  return !intersection(other).isEmpty();
}

Rect Rect::unionWith(const Rect& other) const {
  if (isNull()) return other.standardized();
  if (other.isNull()) return standardized();
  Rect a = standardized();
  Rect b = other.standardized();
  double x1 = std::min(a.minX(), b.minX());
  double x2 = std::max(a.maxX(), b.maxX());
  double y1 = std::min(a.minY(), b.minY());
  double y2 = std::max(a.maxY(), b.maxY());
  return Rect(x1, y1, x2 - x1, y2 - y1);
}

Rect Rect::insetBy(double dx, double dy) const {
  if (isNull()) return null();
  Rect r = standardized();
  r.origin.x += dx;
  r.origin.y += dy;
  r.size.width -= 2 * dx;
  r.size.height -= 2 * dy;
  // A width of 10 inset by 5 becomes 0 and stays; inset by 6 it becomes -2, which later
  // standardizing would flip into a real width.
  if (r.size.width < 0 || r.size.height < 0) return null();
  return r;
}

Rect Rect::offsetBy(double dx, double dy) const {
  if (isNull()) return null();
  Rect r = standardized();
  r.origin.x += dx;
  r.origin.y += dy;
  return r;
}

Rect Rect::integral() const {
  if (isNull()) return null();
  Rect r = standardized();
  double x = std::floor(r.minX());
  double y = std::floor(r.minY());
  // Edges are rounded, not the size: 0.5 to 1.5 becomes 0 to 2, whereas rounding only the width
  // would give 1.
  return Rect(x, y, std::ceil(r.maxX()) - x, std::ceil(r.maxY()) - y);
}

}  // namespace velmora
