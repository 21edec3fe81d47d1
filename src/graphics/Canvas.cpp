/*
 * Draws shapes, images and text through cairo into an off-screen bitmap addressed in points with y
 * growing upwards, and tracks which canvas is current on each thread. Canvas::create sizes the
 * bitmap, and the constructor installs the base transform that later drawing builds on. Drawing
 * calls read colour appearance, operation and flippedness from the top of a state stack that moves
 * in step with cairo's own save stack. GraphicsContext keeps a separate thread-local stack of
 * canvases, which ScopedCurrentCanvas pushes and pops around a scope.
 */
#include "graphics/Canvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/FontPango.h"

namespace velmora::graphics {

namespace {

cairo_operator_t cairoOperator(CompositingOperation operation) {
  switch (operation) {
    case CompositingOperation::clear:
      return CAIRO_OPERATOR_CLEAR;
    case CompositingOperation::copy:
      return CAIRO_OPERATOR_SOURCE;
    case CompositingOperation::sourceOver:
      return CAIRO_OPERATOR_OVER;
    case CompositingOperation::sourceIn:
      return CAIRO_OPERATOR_IN;
    case CompositingOperation::sourceOut:
      return CAIRO_OPERATOR_OUT;
    case CompositingOperation::sourceAtop:
      return CAIRO_OPERATOR_ATOP;
    case CompositingOperation::destinationOver:
      return CAIRO_OPERATOR_DEST_OVER;
    case CompositingOperation::destinationIn:
      return CAIRO_OPERATOR_DEST_IN;
    case CompositingOperation::destinationOut:
      return CAIRO_OPERATOR_DEST_OUT;
    case CompositingOperation::destinationAtop:
      return CAIRO_OPERATOR_DEST_ATOP;
    case CompositingOperation::exclusiveOr:
      return CAIRO_OPERATOR_XOR;
    case CompositingOperation::plusLighter:
      return CAIRO_OPERATOR_ADD;
    case CompositingOperation::multiply:
      return CAIRO_OPERATOR_MULTIPLY;
    case CompositingOperation::screen:
      return CAIRO_OPERATOR_SCREEN;
    case CompositingOperation::overlay:
      return CAIRO_OPERATOR_OVERLAY;
    case CompositingOperation::darken:
      return CAIRO_OPERATOR_DARKEN;
    case CompositingOperation::lighten:
      return CAIRO_OPERATOR_LIGHTEN;
    case CompositingOperation::difference:
      return CAIRO_OPERATOR_DIFFERENCE;
  }
  // Reached only by a value outside the enumerators, which then draws as plain source-over.
  return CAIRO_OPERATOR_OVER;
}

cairo_filter_t cairoFilter(ImageInterpolation interpolation) {
  switch (interpolation) {
    case ImageInterpolation::none:
      return CAIRO_FILTER_NEAREST;
    case ImageInterpolation::low:
      return CAIRO_FILTER_BILINEAR;
    case ImageInterpolation::defaultQuality:
    case ImageInterpolation::medium:
      return CAIRO_FILTER_GOOD;
    case ImageInterpolation::high:
      return CAIRO_FILTER_BEST;
  }
  return CAIRO_FILTER_GOOD;
}

void addPath(cairo_t* cr, const Path& path) {
  // Cairo's current path is not part of what cairo_save keeps, so leftovers from earlier calls
  // must be dropped before building a new one.
  cairo_new_path(cr);
  for (const Path::Element& e : path.elements()) {
    switch (e.verb) {
      case Path::Verb::move:
        cairo_move_to(cr, e.points[0].x, e.points[0].y);
        break;
      case Path::Verb::line:
        cairo_line_to(cr, e.points[0].x, e.points[0].y);
        break;
      case Path::Verb::curve:
        cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                       e.points[2].y);
        break;
      case Path::Verb::close:
        cairo_close_path(cr);
        break;
    }
  }
}

void addRect(cairo_t* cr, const Rect& rect) {
  cairo_new_path(cr);
  // A null rectangle leaves an empty path, so a following fill has no shape to cover.
  if (rect.isNull()) return;
  const Rect r = rect.standardized();
  cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
}

AffineTransform fromCairo(const cairo_matrix_t& m) {
  return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

cairo_matrix_t toCairo(const AffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  return m;
}

// Each thread's current context and the contexts saved above it.
struct ContextStack {
  Canvas* current = nullptr;
  std::vector<Canvas*> saved;
};

ContextStack& contextStack() {
  thread_local ContextStack stack;
  return stack;
}

}  // namespace

std::unique_ptr<Canvas> Canvas::create(Size size, double scale) {
  // The comparisons are negated so that NaN fails them too, along with zero and negative sizes.
  if (!(size.width > 0) || !(size.height > 0) || !(scale > 0) || !std::isfinite(size.width * scale) ||
      !std::isfinite(size.height * scale)) {
    return nullptr;
  }
  // Partial pixels round up, but the small allowance absorbs floating-point noise: 100 points at
  // scale 1.1 multiply to slightly over 110 and still give 110 pixels, not 111.
  const double wide = std::ceil(size.width * scale - 1e-9);
  const double high = std::ceil(size.height * scale - 1e-9);
  // This limit also keeps the casts to int below within range.
  if (wide > 1e6 || high > 1e6) return nullptr;
  std::optional<Image> image = Image::create(static_cast<int>(wide), static_cast<int>(high), size);
  if (!image) return nullptr;
  cairo_t* cr = cairo_create(image->cairoSurface());
  // cairo_create reports failure through the status instead of a null pointer, and even a failed
  // context has to be destroyed.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return nullptr;
  }
  // From here the canvas owns the context and releases it in its destructor.
  return std::unique_ptr<Canvas>(new Canvas(cr, std::move(*image), size, scale));
}

Canvas::Canvas(cairo_t* cr, Image image, Size size, double scale)
    : cr_(cr), target_(std::move(image)), size_(size), scale_(scale), states_(1) {
  // Points with y up: the lower-left corner of the bitmap is the origin.
  cairo_translate(cr_, 0, target_.pixelsHigh());
  // The scale follows the translation, so it acts on points first: with 200 pixel rows and scale
  // 2, point (10, 20) lands at device position (20, 160).
  cairo_scale(cr_, scale_, -scale_);
}

Canvas::~Canvas() {
  // Clears this thread's references first, so that a later restore there cannot reach a destroyed
  // canvas.
  GraphicsContext::forget(this);
  cairo_destroy(cr_);
}

int Canvas::pixelsWide() const {
  return target_.pixelsWide();
}
int Canvas::pixelsHigh() const {
  return target_.pixelsHigh();
}

void Canvas::saveGraphicsState() {
  cairo_save(cr_);
  // The copy on top starts with the same settings, and changes to it vanish when
  // restoreGraphicsState pops it.
  states_.push_back(states_.back());
}

void Canvas::restoreGraphicsState() {
  // The bottom state belongs to the constructor and is never popped. A surplus restore is ignored
  // here, because an unmatched cairo_restore would put the whole context into an error state.
  if (states_.size() <= 1) return;
  cairo_restore(cr_);
  states_.pop_back();
}

void Canvas::translate(double dx, double dy) {
  cairo_translate(cr_, dx, dy);
}
void Canvas::scaleBy(double sx, double sy) {
  cairo_scale(cr_, sx, sy);
}
void Canvas::rotate(double radians) {
  cairo_rotate(cr_, radians);
}

// The new transform applies to coordinates before those already in force, as with translate,
// scaleBy and rotate.
void Canvas::concat(const AffineTransform& transform) {
  const cairo_matrix_t m = toCairo(transform);
  cairo_transform(cr_, &m);
}

AffineTransform Canvas::currentTransform() const {
  cairo_matrix_t userToDevice;
  cairo_get_matrix(cr_, &userToDevice);
  // Device pixels back to canvas points: x / scale, (pixelsHigh − y) / scale.
  const AffineTransform deviceToPoints{1 / scale_, 0, 0, -1 / scale_, 0, target_.pixelsHigh() / scale_};
  // The base transform cancels out: with 100 rows at scale 2, y becomes 100 − 2y in device space,
  // and 50 − (100 − 2y) / 2 brings back y.
  return fromCairo(userToDevice).concatenating(deviceToPoints);
}

// Clips only ever shrink, since cairo intersects each new one with the old; restoring a saved
// state is the way back to a larger area.
void Canvas::clip(const Rect& rect) {
  if (rect.isNull()) {
    cairo_new_path(cr_);
    // A null rectangle clips everything away, which the zero-area shape expresses.
    cairo_rectangle(cr_, 0, 0, 0, 0);
  } else {
    addRect(cr_, rect);
  }
  cairo_clip(cr_);
}

void Canvas::clip(const Path& path) {
  addPath(cr_, path);
  cairo_clip(cr_);
}

// The colour is resolved at each drawing call, so one Color can give different components once the
// state's appearance changes.
void Canvas::setSource(const Color& color) {
  const RgbaComponents c = color.resolved(state().appearance);
  cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha);
}

// The operator stays set on the context, so each drawing method applies its own before painting.
void Canvas::applyOperation(CompositingOperation operation) {
  cairo_set_operator(cr_, cairoOperator(operation));
}

void Canvas::fill(const Rect& rect, const Color& color) {
  if (rect.isNull()) return;
  addRect(cr_, rect);
  setSource(color);
  applyOperation(state().operation);
  cairo_fill(cr_);
}

void Canvas::fill(const Path& path, const Color& color) {
  addPath(cr_, path);
  setSource(color);
  applyOperation(state().operation);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr_);
}

// The line width is in user units and is therefore scaled by the transform in force at the time of
// the stroke.
void Canvas::stroke(const Path& path, const Color& color, double lineWidth) {
  addPath(cr_, path);
  setSource(color);
  applyOperation(state().operation);
  cairo_set_line_width(cr_, lineWidth);
  cairo_stroke(cr_);
}

void Canvas::drawImage(const Image& image, const Rect& destination, std::optional<Rect> source,
                       CompositingOperation operation, double fraction, ImageInterpolation interpolation,
                       bool respectFlipped) {
  // Sizes of zero must stop here, as the ratios below divide by the image's and the destination's
  // dimensions.
  if (image.isEmpty() || destination.isEmpty() || image.size().width <= 0 || image.size().height <= 0) return;
  const Rect dest = destination.standardized();
  const Rect src = (source ? *source : Rect(0, 0, image.size().width, image.size().height)).standardized();
  if (src.isEmpty()) return;
  // The source rectangle in image pixels, raster addresses (row 0 at the top).
  const double pxPerPointX = image.pixelsWide() / image.size().width;
  const double pxPerPointY = image.pixelsHigh() / image.size().height;
  const double srcX = src.minX() * pxPerPointX;
  // Image points count from the bottom, rows from the top: in an image 100 points and 200 pixels
  // high, a source spanning y 10 to 30 starts at row (100 − 30) * 2 = 140.
  const double srcY = (image.size().height - src.maxY()) * pxPerPointY;
  const double srcW = src.width() * pxPerPointX;
  const double srcH = src.height() * pxPerPointY;

  // The pattern matrix maps user space to image pixels. The image's top row goes to the top of the
  // destination: its maxY when y grows upwards, its minY in a flipped context drawn upright.
  const double sx = srcW / dest.width();
  const double sy = srcH / dest.height();
  cairo_matrix_t toPixels;
  if (respectFlipped && state().flipped) {
    cairo_matrix_init(&toPixels, sx, 0, 0, sy, srcX - dest.minX() * sx, srcY - dest.minY() * sy);
  } else {
    // With srcY 140, srcH 40 and a destination spanning y 0 to 50, sy is 0.8: y = 50 maps to row
    // 140 and y = 0 to row 180.
    cairo_matrix_init(&toPixels, sx, 0, 0, -sy, srcX - dest.minX() * sx, srcY + dest.maxY() * sy);
  }

  // Confines the clip, source and operator to this call; states_ is untouched, so plain cairo
  // calls suffice.
  cairo_save(cr_);
  addRect(cr_, dest);
  // Painting covers the whole clip region and the padded pattern has no outer edge, so this clip
  // alone bounds the image.
  cairo_clip(cr_);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.cairoSurface());
  cairo_pattern_set_matrix(pattern, &toPixels);
  cairo_pattern_set_filter(pattern, cairoFilter(interpolation));
  // Edge pixels repeat outward, so a scaled image keeps hard edges at the destination rectangle
  // instead of fading into transparency.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_set_source(cr_, pattern);
  applyOperation(operation);
  cairo_paint_with_alpha(cr_, std::clamp(fraction, 0.0, 1.0));
  // The context holds its own reference to the pattern, so only the local one is dropped.
  cairo_pattern_destroy(pattern);
  cairo_restore(cr_);
}

// The origin is the top-left corner of the text in a flipped context and the lower-left corner
// otherwise.
void Canvas::drawText(std::string_view text, const Font& font, const Color& color, Point origin) {
  if (text.empty()) return;
  cairo_save(cr_);
  const bool flipped = state().flipped;
  PangoContext* context = nullptr;
  PangoLayout* layout = nullptr;
  if (flipped) {
    cairo_translate(cr_, origin.x, origin.y);
  } else {
    // Measure first: the layout's origin is its top-left corner, which sits one line height up.
    const double height = font.sizeOfText(text).height;
    cairo_translate(cr_, origin.x, origin.y + height);
    // Pango lays lines out downwards, so y is turned over again to keep glyphs upright. For origin
    // y 10 and height 14, the layout starts at 24 and runs down to 10.
    cairo_scale(cr_, 1, -1);
  }
  // Created once the transform is final, since a Pango context tied to a cairo context needs
  // updating whenever that transform changes.
  context = detail::newDrawingContext(cr_);
  layout = detail::newLayout(context, text, font, std::nullopt);
  setSource(color);
  applyOperation(state().operation);
  cairo_move_to(cr_, 0, 0);
  pango_cairo_show_layout(cr_, layout);
  g_object_unref(layout);
  g_object_unref(context);
  cairo_restore(cr_);
}

// Text starts at the top edge of the rectangle in either orientation, is laid out to its width,
// and loses whatever falls outside to the clip.
void Canvas::drawText(std::string_view text, const Font& font, const Color& color, const Rect& rect) {
  if (text.empty() || rect.isEmpty()) return;
  const Rect r = rect.standardized();
  cairo_save(cr_);
  if (state().flipped) {
    cairo_translate(cr_, r.minX(), r.minY());
  } else {
    cairo_translate(cr_, r.minX(), r.maxY());
    cairo_scale(cr_, 1, -1);
  }
  cairo_new_path(cr_);
  cairo_rectangle(cr_, 0, 0, r.width(), r.height());
  cairo_clip(cr_);
  PangoContext* context = detail::newDrawingContext(cr_);
  PangoLayout* layout = detail::newLayout(context, text, font, r.width());
  setSource(color);
  applyOperation(state().operation);
  cairo_move_to(cr_, 0, 0);
  pango_cairo_show_layout(cr_, layout);
  g_object_unref(layout);
  g_object_unref(context);
  cairo_restore(cr_);
}

Image Canvas::makeImage() const {
  // Cairo may hold back drawing, so it is flushed before the pixels are read directly.
  cairo_surface_flush(target_.cairoSurface());
  std::optional<Image> copy = target_.cropped(Rect(0, 0, target_.pixelsWide(), target_.pixelsHigh()));
  // The copy takes the exact size in points, which can be slightly less than its rounded-up pixel
  // dimensions divided by the scale.
  return copy ? copy->withSize(size_) : Image();
}

// Takes base canvas points and ignores the current transform. With 100 rows at scale 2, point
// (3.5, 0) reads column 7, row 99.
Rgba8 Canvas::pixelAt(Point p) const {
  const int column = static_cast<int>(std::floor(p.x * scale_));
  const int row = target_.pixelsHigh() - 1 - static_cast<int>(std::floor(p.y * scale_));
  cairo_surface_flush(target_.cairoSurface());
  return target_.pixel(column, row);
}

Canvas* GraphicsContext::current() {
  return contextStack().current;
}

void GraphicsContext::setCurrent(Canvas* canvas) {
  contextStack().current = canvas;
}

void GraphicsContext::saveGraphicsState() {
  ContextStack& stack = contextStack();
  // A null current canvas is pushed too, so that every save has an entry for its restore.
  stack.saved.push_back(stack.current);
  if (stack.current != nullptr) stack.current->saveGraphicsState();
}

void GraphicsContext::restoreGraphicsState() {
  ContextStack& stack = contextStack();
  if (stack.saved.empty()) return;
  Canvas* canvas = stack.saved.back();
  stack.saved.pop_back();
  stack.current = canvas;
  // The state popped belongs to the canvas that was current at the save, not to the one being
  // replaced.
  if (canvas != nullptr) canvas->restoreGraphicsState();
}

// Saved entries become null instead of being removed, which keeps later restores matched to their
// saves. Only the calling thread's stack is searched.
void GraphicsContext::forget(const Canvas* canvas) {
  ContextStack& stack = contextStack();
  if (stack.current == canvas) stack.current = nullptr;
  std::replace(stack.saved.begin(), stack.saved.end(), const_cast<Canvas*>(canvas),
               static_cast<Canvas*>(nullptr));
}

// The save comes before the switch, so it protects the previous canvas's state; state changes made
// to the new canvas outlast the scope. Scopes must end in reverse order on the thread that opened
// them.
ScopedCurrentCanvas::ScopedCurrentCanvas(Canvas& canvas) {
  GraphicsContext::saveGraphicsState();
  GraphicsContext::setCurrent(&canvas);
}

ScopedCurrentCanvas::~ScopedCurrentCanvas() {
  GraphicsContext::restoreGraphicsState();
}

}  // namespace velmora::graphics
