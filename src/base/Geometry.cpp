#include "base/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

Rect Rect::null() {
  constexpr double inf = std::numeric_limits<double>::infinity();
  return Rect(inf, inf, 0, 0);
}

bool Rect::isNull() const {
  return std::isinf(origin.x) || std::isinf(origin.y);
}

bool Rect::isEmpty() const {
  return isNull() || size.width == 0 || size.height == 0;
}

Rect Rect::standardized() const {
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

double Rect::minX() const {
  return standardized().origin.x;
}
double Rect::minY() const {
  return standardized().origin.y;
}
double Rect::maxX() const {
  Rect r = standardized();
  return r.origin.x + r.size.width;
}
double Rect::maxY() const {
  Rect r = standardized();
  return r.origin.y + r.size.height;
}
double Rect::midX() const {
  Rect r = standardized();
  return r.origin.x + r.size.width / 2;
}
double Rect::midY() const {
  Rect r = standardized();
  return r.origin.y + r.size.height / 2;
}
double Rect::width() const {
  return std::fabs(size.width);
}
double Rect::height() const {
  return std::fabs(size.height);
}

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
  return Rect(x, y, std::ceil(r.maxX()) - x, std::ceil(r.maxY()) - y);
}

bool operator==(const Rect& a, const Rect& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  Rect x = a.standardized();
  Rect y = b.standardized();
  return x.origin == y.origin && x.size == y.size;
}

}  // namespace velmora
