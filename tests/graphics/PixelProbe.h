#pragma once

// Reading drawn pixels back in canvas terms (points, y up, one pixel per point).

#include <algorithm>
#include <functional>
#include <optional>

#include "base/Geometry.h"
#include "graphics/Image.h"

namespace velmora::graphics::testing {

// Pure colours as drawn pixels.
constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kGreen{0, 255, 0, 255};
constexpr Rgba8 kBlue{0, 0, 255, 255};
constexpr Rgba8 kWhite{255, 255, 255, 255};
constexpr Rgba8 kClear{0, 0, 0, 0};

using PixelTest = std::function<bool(Rgba8)>;

// The pixel whose square starts at the point (x, y) of an unscaled image drawn with y up.
inline Rgba8 pixelAtPoint(const Image& image, int x, int y) {
  return image.pixel(x, image.pixelsHigh() - 1 - y);
}

// The smallest rectangle (in points, y up) holding every pixel that passes the test; nothing when
// none does.
inline std::optional<Rect> boundsOf(const Image& image, const PixelTest& test) {
  int minX = image.pixelsWide(), minY = image.pixelsHigh(), maxX = -1, maxY = -1;
  for (int row = 0; row < image.pixelsHigh(); ++row) {
    for (int column = 0; column < image.pixelsWide(); ++column) {
      if (!test(image.pixel(column, row))) continue;
      const int y = image.pixelsHigh() - 1 - row;
      minX = std::min(minX, column), maxX = std::max(maxX, column);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  if (maxX < 0) return std::nullopt;
  return Rect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

// How many pixels inside `area` (points, y up; pixels whose lower-left corner lies inside) pass.
inline int countIn(const Image& image, const Rect& area, const PixelTest& test) {
  int count = 0;
  for (int y = std::max(0, static_cast<int>(area.minY()));
       y < std::min<double>(image.pixelsHigh(), area.maxY()); ++y) {
    for (int x = std::max(0, static_cast<int>(area.minX()));
         x < std::min<double>(image.pixelsWide(), area.maxX()); ++x) {
      if (test(pixelAtPoint(image, x, y))) ++count;
    }
  }
  return count;
}

inline bool sameImage(const Image& a, const Image& b) {
  if (a.pixelsWide() != b.pixelsWide() || a.pixelsHigh() != b.pixelsHigh()) return false;
  for (int row = 0; row < a.pixelsHigh(); ++row) {
    for (int column = 0; column < a.pixelsWide(); ++column) {
      if (!(a.pixel(column, row) == b.pixel(column, row))) return false;
    }
  }
  return true;
}

inline bool near(Rgba8 p, Rgba8 want, int tolerance = 2) {
  auto close = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
  return close(p.red, want.red) && close(p.green, want.green) && close(p.blue, want.blue) &&
         close(p.alpha, want.alpha);
}

}  // namespace velmora::graphics::testing
