/*
 * Draws two trash basket pictures with vector paths and hands them out by name. The lookup
 * compares the name with two fixed strings and, on a match, runs the one drawing routine with or
 * without paper. The result stays in a function-local static, so later calls copy an image that is
 * already drawn.
 */
#include "graphics/NamedImage.h"

#include "graphics/Canvas.h"
#include "graphics/CanvasPath.h"

namespace velmora::graphics {

namespace {

// The side of the square canvas in points. Only the horizontal centre follows it; heights and
// half-widths in drawTrash are fixed numbers chosen for 128.
constexpr double kPoints = 128;
constexpr double kScale = 2;

// A wire basket seen from the front: a translucent body narrowing to its foot, vertical ribs and a
// rim; a full one has crumpled paper over the rim.
Image drawTrash(bool full) {
  auto canvas = Canvas::create(Size{kPoints, kPoints}, kScale);
  if (!canvas) return {};
  const double top = 104, bottom = 12, topHalf = 40, bottomHalf = 31, mid = kPoints / 2;
  Path body;
  body.moveTo({mid - topHalf, top});
  body.lineTo({mid + topHalf, top});
  body.lineTo({mid + bottomHalf, bottom + 6});
  // The end point comes first, then the two control points: this corner runs from (95, 18) to (89,
  // 12).
  body.curveTo({mid + bottomHalf - 6, bottom}, {mid + bottomHalf, bottom + 2},
               {mid + bottomHalf - 2, bottom});
  body.lineTo({mid - bottomHalf + 6, bottom});
  body.curveTo({mid - bottomHalf, bottom + 6}, {mid - bottomHalf + 2, bottom},
               {mid - bottomHalf, bottom + 2});
  body.close();
  canvas->fill(body, Color::calibratedWhite(0.86, 0.85));
  canvas->stroke(body, Color::calibratedWhite(0.55), 2);
  for (int rib = -3; rib <= 3; ++rib) {
    // Dividing by 3.5 rather than 3 keeps the outer ribs off the sides: t ends at about 0.857, so
    // the last rib starts at x = 94.9 while the body reaches 104.
    const double t = rib / 3.5;
    Path line;
    line.moveTo({mid + t * (topHalf - 4), top - 6});
    line.lineTo({mid + t * (bottomHalf - 4), bottom + 5});
    canvas->stroke(line, Color::calibratedWhite(0.62, 0.9), 1.5);
  }
  if (full) {
    const Color paper = Color::calibratedWhite(0.98);
    const Color crease = Color::calibratedWhite(0.5);
    const Rect sheets[] = {Rect(mid - 36, top - 8, 38, 28), Rect(mid - 4, top - 6, 40, 26),
                           Rect(mid - 19, top + 2, 36, 20)};
    for (const Rect& sheet : sheets) {
      canvas->fill(Path::oval(sheet), paper);
      canvas->stroke(Path::oval(sheet), crease, 1.5);
    }
  }
  // Painted last so that it covers the body's top edge and a band of the paper, which starts
  // lower, at y = 96.
  const Rect rim(mid - topHalf - 4, top - 3, 2 * (topHalf + 4), 8);
  canvas->fill(Path::roundedRect(rim, 4, 4), Color::calibratedWhite(0.7));
  canvas->stroke(Path::roundedRect(rim, 4, 4), Color::calibratedWhite(0.5), 1.5);
  return canvas->makeImage();
}

}  // namespace

std::optional<Image> imageNamed(std::string_view name) {
  // Drawn on first use; copies share the pixels.
  if (name == "NSTrashEmpty") {
    // If no canvas could be made, the empty image is what is kept, so the caller gets an image
    // without pixels, not nullopt.
    static const Image empty = drawTrash(false);
    return empty;
  }
  if (name == "NSTrashFull") {
    static const Image full = drawTrash(true);
    return full;
  }
  return std::nullopt;
}

}  // namespace velmora::graphics
