#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/Geometry.h"
#include "graphics/CanvasPath.h"
#include "graphics/CanvasTransform.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Image.h"

typedef struct _cairo cairo_t;

namespace velmora::graphics {

// How drawn pixels combine with the pixels already there (Porter-Duff and blend operations).
enum class CompositingOperation {
  clear,
  copy,
  sourceOver,
  sourceIn,
  sourceOut,
  sourceAtop,
  destinationOver,
  destinationIn,
  destinationOut,
  destinationAtop,
  exclusiveOr,
  plusLighter,
  multiply,
  screen,
  overlay,
  darken,
  lighten,
  difference,
};

// Resampling quality when an image is drawn at another size.
enum class ImageInterpolation { defaultQuality, none, low, medium, high };

// A drawing context on an RGBA bitmap, with the model that drawing code written for a desktop
// toolkit expects: coordinates in points with the origin at the lower left and y growing upwards,
// a backing scale (pixels per point), and a stack of graphics states (transform, clip, compositing
// operation, flippedness, appearance) saved and restored in pairs.
//
// In pixel terms the point (x, y) of an unscaled canvas lies in column x and row height − 1 − y.
class Canvas {
 public:
  // A transparent bitmap of `size` points at `scale` pixels per point (the pixel size is rounded up).
  // Null when the bitmap cannot be made (non-positive or oversized dimensions, no memory).
  static std::unique_ptr<Canvas> create(Size size, double scale = 1);

  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  Size size() const { return size_; }
  double scale() const { return scale_; }
  int pixelsWide() const;
  int pixelsHigh() const;

  // Graphics state. A restore without a matching save is ignored.
  void saveGraphicsState();
  void restoreGraphicsState();

  // Used by rectangle and path fills, strokes and text; images take their own.
  CompositingOperation compositingOperation() const { return state().operation; }
  void setCompositingOperation(CompositingOperation operation) { state().operation = operation; }

  // A flipped context has y growing downwards; whoever flips the transform says so here, so that
  // text and images that respect flipping still come out upright.
  bool isFlipped() const { return state().flipped; }
  void setFlipped(bool flipped) { state().flipped = flipped; }

  // The appearance system colours resolve for.
  Appearance appearance() const { return state().appearance; }
  void setAppearance(Appearance appearance) { state().appearance = appearance; }

  void translate(double dx, double dy);
  void scaleBy(double sx, double sy);
  void rotate(double radians);
  void concat(const AffineTransform& transform);
  // From the current user space to the canvas's own points (y up, origin at the lower left).
  AffineTransform currentTransform() const;

  // Intersects the clip with the shape, in the current user space.
  void clip(const Rect& rect);
  void clip(const Path& path);

  void fill(const Rect& rect, const Color& color);
  void fill(const Path& path, const Color& color);
  void stroke(const Path& path, const Color& color, double lineWidth = 1);

  // Draws `source` (a rectangle in the image's points, y up; the whole image when absent) into
  // `destination`, scaled to fill it, with the given operation and opacity (0 to 1). With
  // `respectFlipped` the image stays upright in a flipped context.
  void drawImage(const Image& image, const Rect& destination, std::optional<Rect> source,
                 CompositingOperation operation, double fraction,
                 ImageInterpolation interpolation = ImageInterpolation::defaultQuality,
                 bool respectFlipped = true);

  // One line of text whose line box (Font::sizeOfText) has its lower-left corner at `origin`, or its
  // upper-left corner in a flipped context. Never wraps.
  void drawText(std::string_view text, const Font& font, const Color& color, Point origin);
  // Text wrapped to the rectangle's width, starting at its top, cut off at its edges.
  void drawText(std::string_view text, const Font& font, const Color& color, const Rect& rect);

  // A copy of the pixels drawn so far, with the canvas's size in points.
  Image makeImage() const;
  // The pixel that holds the canvas point `p` (canvas points, not the current user space).
  Rgba8 pixelAt(Point p) const;

 private:
  struct State {
    CompositingOperation operation = CompositingOperation::sourceOver;
    bool flipped = false;
    Appearance appearance = Appearance::aqua;
  };

  Canvas(cairo_t* cr, Image image, Size size, double scale);
  State& state() { return states_.back(); }
  const State& state() const { return states_.back(); }
  void setSource(const Color& color);
  void applyOperation(CompositingOperation operation);

  cairo_t* cr_;
  Image target_;
  Size size_;
  double scale_;
  std::vector<State> states_;
};

// The current drawing context of this thread, the way view drawing code finds it: a pointer to a
// canvas (or none) and a stack of saved contexts.
class GraphicsContext {
 public:
  static Canvas* current();
  static void setCurrent(Canvas* canvas);
  // Pushes the current context and saves its graphics state.
  static void saveGraphicsState();
  // Pops the context saved last, makes it current again and restores its graphics state. Ignored
  // when nothing is saved.
  static void restoreGraphicsState();

 private:
  friend class Canvas;
  // A canvas that goes away is no longer current or saved anywhere on this thread.
  static void forget(const Canvas* canvas);
};

// Saves the graphics state, makes `canvas` current, and restores both when it goes out of scope.
class ScopedCurrentCanvas {
 public:
  explicit ScopedCurrentCanvas(Canvas& canvas);
  ~ScopedCurrentCanvas();
  ScopedCurrentCanvas(const ScopedCurrentCanvas&) = delete;
  ScopedCurrentCanvas& operator=(const ScopedCurrentCanvas&) = delete;
};

}  // namespace velmora::graphics
