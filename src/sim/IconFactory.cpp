#include "sim/IconFactory.h"

#include <glib.h>

#include <cmath>
#include <cstdint>

#include "graphics/Canvas.h"
#include "graphics/CanvasPath.h"
#include "graphics/Font.h"

namespace velmora::sim {

namespace {

// FNV-1a: a fixed hash, unlike std::hash, so colours stay put between runs and builds.
std::uint32_t stableHash(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    // Unsigned arithmetic wraps modulo 2^32, which the hash depends on.
    h *= 16777619u;
  }
  return h;
}

graphics::Color fromHueSaturationBrightness(double hue, double saturation, double brightness) {
  const double c = brightness * saturation;
  const double h = std::fmod(hue, 360.0) / 60.0;
  const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0:
      r = c, g = x;
      break;
    case 1:
      r = x, g = c;
      break;
    case 2:
      g = c, b = x;
      break;
    case 3:
      g = x, b = c;
      break;
    case 4:
      r = x, b = c;
      break;
    default:
      r = c, b = x;
      break;
  }
  const double m = brightness - c;
  return graphics::Color::sRGB(r + m, g + m, b + m, 1);
}

}  // namespace

graphics::Color generatedIconColor(std::string_view bundleIdentifier) {
  const std::uint32_t h = stableHash(bundleIdentifier);
  const double hue = static_cast<double>(h % 360);
  const double saturation = 0.55 + static_cast<double>((h >> 9) % 25) / 100.0;
  const double brightness = 0.70 + static_cast<double>((h >> 17) % 15) / 100.0;
  return fromHueSaturationBrightness(hue, saturation, brightness);
}

std::string generatedIconInitial(std::string_view name) {
  if (name.empty()) return {};
  // The length is passed because a string_view need not end in a zero byte. The two values tested
  // next mean invalid and cut-off UTF-8.
  const gunichar first = g_utf8_get_char_validated(name.data(), static_cast<gssize>(name.size()));
  if (first == static_cast<gunichar>(-1) || first == static_cast<gunichar>(-2)) return {};
  char buffer[8] = {};
  const gint length = g_unichar_to_utf8(g_unichar_toupper(first), buffer);
  // g_unichar_to_utf8 adds no terminator, so its returned length sets the size.
  return std::string(buffer, static_cast<std::size_t>(length));
}

graphics::Image generatedAppIcon(std::string_view bundleIdentifier, std::string_view name, int pixelSize) {
  if (pixelSize < 1) return {};
  const double side = pixelSize;
  std::unique_ptr<graphics::Canvas> canvas = graphics::Canvas::create({side, side}, 1);
  if (!canvas) return {};
  // The square leaves a margin around it, as app icons do, and has the usual soft corners.
  const Rect square = Rect(0, 0, side, side).insetBy(side * 0.1, side * 0.1);
  const double radius = square.width() * 0.225;
  canvas->fill(graphics::Path::roundedRect(square, radius, radius), generatedIconColor(bundleIdentifier));
  const std::string initial = generatedIconInitial(name);
  if (!initial.empty()) {
    const graphics::Font font =
        graphics::Font::systemFont(square.height() * 0.55, graphics::FontWeight::bold);
    const Size text = font.sizeOfText(initial);
    canvas->drawText(initial, font, graphics::Color::white(),
                     {square.midX() - text.width / 2, square.midY() - text.height / 2});
  }
  return canvas->makeImage();
}

}  // namespace velmora::sim
