/*
 * Turns rectangles, rounded rectangles and ovals into lists of move, line, curve and close
 * elements, and does the matrix arithmetic that maps them to other coordinates. The shape
 * factories start from an empty path and call the append methods, which drop null rectangles,
 * standardize the others and add one closed subpath after whatever the path already holds.
 */
#include "graphics/CanvasPath.h"

#include <algorithm>
#include <cmath>

namespace velmora::graphics {

namespace {

// Distance of a cubic's control points from the corner that gives a close quarter ellipse.
constexpr double kQuarterCurve = 0.5522847498307936;

}  // namespace

AffineTransform AffineTransform::rotation(double radians) {
  const double cs = std::cos(radians);
  const double sn = std::sin(radians);
  return {cs, sn, -sn, cs, 0, 0};
}

// Points act as row vectors, so this transform applies first: scale(2, 2) followed by
// translation(10, 0) sends (1, 0) to (12, 0), while the opposite order gives (22, 0).
AffineTransform AffineTransform::concatenating(const AffineTransform& n) const {
  return {a * n.a + b * n.c, a * n.b + b * n.d,          c * n.a + d * n.c,
          c * n.b + d * n.d, tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
}

Path Path::rect(const Rect& r) {
  Path p;
  p.appendRect(r);
  return p;
}

Path Path::roundedRect(const Rect& r, double xRadius, double yRadius) {
  Path p;
  p.appendRoundedRect(r, xRadius, yRadius);
  return p;
}

Path Path::oval(const Rect& r) {
  Path p;
  p.appendOval(r);
  return p;
}

void Path::moveTo(Point p) {
  elements_.push_back({Verb::move, {p, {}, {}}});
}
void Path::lineTo(Point p) {
  elements_.push_back({Verb::line, {p, {}, {}}});
}
// Takes the end point first but stores it last, so readers of the elements find a curve's end in
// points[2].
void Path::curveTo(Point end, Point control1, Point control2) {
  elements_.push_back({Verb::curve, {control1, control2, end}});
}
void Path::close() {
  elements_.push_back({Verb::close, {}});
}

void Path::appendRect(const Rect& r0) {
  if (r0.isNull()) return;
  const Rect r = r0.standardized();
  moveTo({r.minX(), r.minY()});
  lineTo({r.maxX(), r.minY()});
  lineTo({r.maxX(), r.maxY()});
  lineTo({r.minX(), r.maxY()});
  close();
}

void Path::appendRoundedRect(const Rect& r0, double xRadius, double yRadius) {
  if (r0.isNull()) return;
  const Rect r = r0.standardized();
  // A 10 by 4 rectangle with both radii 8 gets rx = 5 and ry = 2; its straight sides shrink to
  // zero length and the shape is an ellipse.
  const double rx = std::clamp(xRadius, 0.0, r.width() / 2);
  const double ry = std::clamp(yRadius, 0.0, r.height() / 2);
  if (rx <= 0 || ry <= 0) {
    appendRect(r);
    return;
  }
  const double kx = rx * kQuarterCurve;
  const double ky = ry * kQuarterCurve;
  const double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
  moveTo({x0 + rx, y0});
  lineTo({x1 - rx, y0});
  curveTo({x1, y0 + ry}, {x1 - rx + kx, y0}, {x1, y0 + ry - ky});
  lineTo({x1, y1 - ry});
  curveTo({x1 - rx, y1}, {x1, y1 - ry + ky}, {x1 - rx + kx, y1});
  lineTo({x0 + rx, y1});
  curveTo({x0, y1 - ry}, {x0 + rx - kx, y1}, {x0, y1 - ry + ky});
  lineTo({x0, y0 + ry});
  curveTo({x0 + rx, y0}, {x0, y0 + ry - ky}, {x0 + rx - kx, y0});
  close();
}

void Path::appendOval(const Rect& r0) {
  if (r0.isNull()) return;
  const Rect r = r0.standardized();
  const double rx = r.width() / 2, ry = r.height() / 2;
  const double cx = r.midX(), cy = r.midY();
  const double kx = rx * kQuarterCurve, ky = ry * kQuarterCurve;
  moveTo({cx + rx, cy});
  // One curve per quadrant, from the maxX side through maxY, minX and minY, so an oval winds the
  // same way as the rectangles.
  curveTo({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
  curveTo({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
  curveTo({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
  curveTo({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
  close();
}

Path Path::transformed(const AffineTransform& t) const {
  Path out = *this;
  // Mapping the control points is enough, because an affine map of a cubic is the cubic of the
  // mapped points.
  for (Element& e : out.elements_) {
    for (Point& p : e.points) p = t.apply(p);
  }
  return out;
}

}  // namespace velmora::graphics
