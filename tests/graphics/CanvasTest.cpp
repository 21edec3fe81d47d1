/*
 * Draws small shapes, images and text on fresh canvases and checks single pixels, the bounds of
 * the ink or whole images. Most canvases have one pixel per point and most shapes have
 * whole-number edges, so expected colours and bounds can be exact; tolerances appear where glyphs,
 * rotation or fractions blend edges. Canvas coordinates run up from the lower left, while image
 * rows run down from the top, and many checks depend on keeping the two apart. The last tests
 * cover the current context, which is shared state outside any one canvas and must be empty again
 * when a test ends.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/Canvas.h"
#include "graphics/PixelProbe.h"

namespace velmora::graphics {
namespace {

using testing::boundsOf;
using testing::kBlue;
using testing::kClear;
using testing::kGreen;
using testing::kRed;
using testing::kWhite;
using testing::pixelAtPoint;
using testing::sameImage;

const Color red = Color::calibratedRGB(1, 0, 0);
const Color blue = Color::calibratedRGB(0, 0, 1);

// Matches full red only, so a blended edge pixel does not count, whereas `hasInk` below accepts
// the faintest coverage.
bool isRed(Rgba8 p) {
  return p == kRed;
}
bool hasInk(Rgba8 p) {
  return p.alpha > 0;
}

// A fatal ASSERT cannot be used in a function that returns a value, so a refused canvas is
// reported with EXPECT.
std::unique_ptr<Canvas> canvas(double width, double height, double scale = 1) {
  std::unique_ptr<Canvas> c = Canvas::create({width, height}, scale);
  EXPECT_NE(c, nullptr);
  return c;
}

TEST(Canvas, PointsStartAtTheLowerLeftAndScaleToPixels) {
  auto c = canvas(4, 3);
  c->fill(Rect(0, 0, 1, 1), red);
  const Image image = c->makeImage();
  EXPECT_EQ(image.pixel(0, 2), kRed);  // row = height - 1 - y
  EXPECT_EQ(image.pixel(0, 0), kClear);
  EXPECT_EQ(c->pixelAt({0.5, 0.5}), kRed);

  // At two pixels per point the canvas keeps its size in points; partial pixels round up.
  auto retina = canvas(2.5, 2, 2);
  // 2.5 points at scale 2 make 5 pixels, and 2 points make 4.
  EXPECT_EQ(retina->pixelsWide(), 5);
  EXPECT_EQ(retina->pixelsHigh(), 4);
  retina->fill(Rect(0, 0, 1, 1), red);
  const Image pixels = retina->makeImage();
  EXPECT_EQ(pixels.size(), (Size{2.5, 2}));
  // The bounds are in pixels with y up: one point square at scale 2 gives 2 by 2 at the lower
  // left.
  EXPECT_EQ(boundsOf(pixels, isRed), Rect(0, 0, 2, 2));
}

// Each size or scale fails in its own way: zero, negative, a scale of 0, a width beyond what is
// accepted, and NaN, which compares false with everything and so slips past a plain "not above
// zero" test.
TEST(Canvas, RefusesBitmapsWithoutPixels) {
  EXPECT_EQ(Canvas::create({0, 10}), nullptr);
  EXPECT_EQ(Canvas::create({10, -1}), nullptr);
  EXPECT_EQ(Canvas::create({10, 10}, 0), nullptr);
  EXPECT_EQ(Canvas::create({40000, 1}), nullptr);
  EXPECT_EQ(Canvas::create({NAN, 1}), nullptr);
}

TEST(Canvas, RestoreUndoesClipTransformOperationFlipAndAppearance) {
  auto c = canvas(10, 10);
  c->saveGraphicsState();
  c->clip(Rect(0, 0, 5, 5));
  c->translate(1, 1);
  c->setCompositingOperation(CompositingOperation::copy);
  c->setFlipped(true);
  c->setAppearance(Appearance::darkAqua);
  c->restoreGraphicsState();
  c->restoreGraphicsState();  // one too many: ignored

  EXPECT_EQ(c->compositingOperation(), CompositingOperation::sourceOver);
  EXPECT_FALSE(c->isFlipped());
  EXPECT_EQ(c->appearance(), Appearance::aqua);
  EXPECT_EQ(c->currentTransform(), AffineTransform::identity());
  // The point read next lies outside the 5 by 5 clip set above, so it turns red only if the
  // restore removed that clip.
  c->fill(Rect(0, 0, 10, 10), red);
  EXPECT_EQ(c->pixelAt({9.5, 9.5}), kRed);
}

TEST(Canvas, ClipsToRectanglesAndPaths) {
  auto c = canvas(10, 10);
  c->saveGraphicsState();
  c->clip(Rect(2, 2, 3, 3));
  c->fill(Rect(0, 0, 10, 10), red);
  c->restoreGraphicsState();
  EXPECT_EQ(boundsOf(c->makeImage(), hasInk), Rect(2, 2, 3, 3));

  auto oval = canvas(10, 10);
  oval->clip(Path::oval(Rect(0, 0, 10, 10)));
  oval->fill(Rect(0, 0, 10, 10), red);
  // The corner pixel's centre is about 6.4 from the oval's centre, beyond its radius of 5.
  EXPECT_EQ(oval->pixelAt({0.5, 0.5}), kClear);
  EXPECT_EQ(oval->pixelAt({5, 5}), kRed);
}

TEST(Canvas, TransformsApplyToDrawingAndAreReported) {
  auto c = canvas(20, 10);
  c->translate(5, 0);
  c->scaleBy(2, 1);
  // A later call applies closer to the shape: x is doubled first and then moved by 5, so 0 to 1
  // lands on 5 to 7. In the other order the offset would be 10.
  EXPECT_EQ(c->currentTransform(), (AffineTransform{2, 0, 0, 1, 5, 0}));
  c->fill(Rect(0, 0, 1, 1), red);
  EXPECT_EQ(boundsOf(c->makeImage(), hasInk), Rect(5, 0, 2, 1));

  auto turned = canvas(10, 10);
  turned->translate(10, 0);
  turned->rotate(M_PI / 2);  // x now runs up the canvas
  turned->fill(Rect(0, 0, 3, 1), red);
  // A point (x, y) ends at (10 - y, x), so the 3 by 1 bar stands in column 9, three high. The
  // threshold passes over faint edge pixels, as the cosine of a rounded quarter turn is not
  // exactly 0.
  EXPECT_EQ(boundsOf(turned->makeImage(), [](Rgba8 p) { return p.alpha > 128; }), Rect(9, 0, 1, 3));
}

// With radius 5 on a height of 10 the ends are half circles: the corners stay clear, while the
// middle row and the straight bottom edge are filled. The two radii are limited separately, 50
// becoming 10 across (half of 20) and 5 up (half of 10).
TEST(Canvas, RoundedRectanglesHaveOpenCornersAndClampedRadii) {
  auto c = canvas(20, 10);
  c->fill(Path::roundedRect(Rect(0, 0, 20, 10), 5, 5), red);
  EXPECT_EQ(c->pixelAt({0.5, 0.5}), kClear);
  EXPECT_EQ(c->pixelAt({19.5, 9.5}), kClear);
  EXPECT_EQ(c->pixelAt({10.5, 0.5}), kRed);
  EXPECT_EQ(c->pixelAt({1.5, 5}), kRed);
  // Radii beyond half a side are limited to it: a capsule.
  EXPECT_EQ(Path::roundedRect(Rect(0, 0, 20, 10), 50, 50), Path::roundedRect(Rect(0, 0, 20, 10), 10, 5));
}

TEST(Canvas, StrokesCentreTheLineOnThePath) {
  auto c = canvas(10, 10);
  c->stroke(Path::rect(Rect(2.5, 2.5, 5, 5)), red, 1);
  EXPECT_EQ(boundsOf(c->makeImage(), isRed), Rect(2, 2, 6, 6));
  EXPECT_EQ(c->pixelAt({5, 5}), kClear);
}

TEST(Canvas, FillsUseTheCurrentCompositingOperation) {
  auto c = canvas(4, 1);
  c->fill(Rect(0, 0, 4, 1), blue);
  c->fill(Rect(0, 0, 2, 1), Color::clear());  // source-over: nothing changes
  c->setCompositingOperation(CompositingOperation::copy);
  // Copy replaces what is there, alpha included, so a clear fill erases the blue that source-over
  // left alone.
  c->fill(Rect(2, 0, 2, 1), Color::clear());
  EXPECT_EQ(c->pixelAt({0.5, 0.5}), kBlue);
  EXPECT_EQ(c->pixelAt({3.5, 0.5}), kClear);
}

TEST(Canvas, SystemColoursFollowTheAppearance) {
  auto c = canvas(2, 1);
  c->fill(Rect(0, 0, 1, 1), Color::system(SystemColor::label));
  c->setAppearance(Appearance::darkAqua);
  c->fill(Rect(1, 0, 1, 1), Color::system(SystemColor::label));
  // The colour is resolved when it is drawn: this pixel is read after the switch to dark and still
  // has its light-appearance value.
  EXPECT_LT(c->pixelAt({0.5, 0.5}).red, 30);
  EXPECT_GT(c->pixelAt({1.5, 0.5}).red, 225);
}

// A 2 × 2 image: red, green on the top row; blue, white on the bottom row.
Image quadrants() {
  // Four different colours, so that any flip, turn or swapped axis shows in a single pixel.
  Image image = *Image::create(2, 2);
  image.setPixel(0, 0, kRed);
  image.setPixel(1, 0, kGreen);
  image.setPixel(0, 1, kBlue);
  image.setPixel(1, 1, kWhite);
  return image;
}

TEST(CanvasImages, DrawUprightAndScaledIntoTheirRectangle) {
  auto c = canvas(4, 4);
  // Without interpolation each source pixel becomes a plain 2 by 2 block, so the colours can be
  // compared exactly.
  c->drawImage(quadrants(), Rect(0, 0, 4, 4), std::nullopt, CompositingOperation::copy, 1,
               ImageInterpolation::none);
  const Image upright = c->makeImage();
  EXPECT_EQ(pixelAtPoint(upright, 0, 3), kRed);
  EXPECT_EQ(pixelAtPoint(upright, 3, 3), kGreen);
  EXPECT_EQ(pixelAtPoint(upright, 0, 0), kBlue);
  EXPECT_EQ(pixelAtPoint(upright, 3, 0), kWhite);

  // A flipped context: an image that respects it comes out the same; one that does not, upside down.
  for (bool respect : {true, false}) {
    auto flipped = canvas(4, 4);
    // The transform maps y to 4 - y, and `setFlipped` only tells the canvas that it is so; both
    // are needed for a flipped context.
    flipped->translate(0, 4);
    flipped->scaleBy(1, -1);
    flipped->setFlipped(true);
    flipped->drawImage(quadrants(), Rect(0, 0, 4, 4), std::nullopt, CompositingOperation::copy, 1,
                       ImageInterpolation::none, respect);
    EXPECT_EQ(sameImage(flipped->makeImage(), upright), respect);
    // `pixelAt` takes canvas coordinates, untouched by the transform: y 3.5 is the top row, red
    // when upright and blue when upside down.
    EXPECT_EQ(flipped->pixelAt({0.5, 3.5}), respect ? kRed : kBlue);
  }
}

TEST(CanvasImages, TakeASourceRectangleInImagePoints) {
  // The source is in points, y up, also when the image's point size is not its pixel size.
  const Image small = quadrants().withSize({1, 1});
  auto c = canvas(4, 4);
  // The image measures 1 by 1 point but has 2 by 2 pixels, so the upper right half-point square is
  // just the green pixel, stretched over the whole canvas. Measured with y down it would be the
  // white one.
  c->drawImage(small, Rect(0, 0, 4, 4), Rect(0.5, 0.5, 0.5, 0.5), CompositingOperation::copy, 1,
               ImageInterpolation::none);
  EXPECT_EQ(boundsOf(c->makeImage(), [](Rgba8 p) { return p == kGreen; }), Rect(0, 0, 4, 4));
}

TEST(CanvasImages, ComposeWithOperationAndFraction) {
  Image hole = quadrants();
  // The top left pixel becomes a hole: source-over lets the blue below show through it, and copy
  // carries the transparency over.
  hole.setPixel(0, 0, kClear);
  for (auto [operation, expected] :
       {std::pair{CompositingOperation::sourceOver, kBlue}, std::pair{CompositingOperation::copy, kClear}}) {
    auto c = canvas(2, 2);
    c->fill(Rect(0, 0, 2, 2), blue);
    c->drawImage(hole, Rect(0, 0, 2, 2), std::nullopt, operation, 1, ImageInterpolation::none);
    EXPECT_EQ(c->pixelAt({0.5, 1.5}), expected);
  }
  auto half = canvas(2, 2);
  half->drawImage(quadrants(), Rect(0, 0, 2, 2), std::nullopt, CompositingOperation::sourceOver, 0.5,
                  ImageInterpolation::none);
  // Half of 255 is 127.5, hence the tolerance. Red still reads 255 because the pixel is returned
  // with its alpha not multiplied in.
  EXPECT_NEAR(half->pixelAt({0.5, 1.5}).alpha, 128, 1);
  EXPECT_EQ(half->pixelAt({0.5, 1.5}).red, 255);
  // Drawing stays inside the destination rectangle.
  auto framed = canvas(8, 8);
  // High interpolation blends neighbouring samples, the case in which colour could spill over the
  // edge.
  framed->drawImage(quadrants(), Rect(2, 2, 4, 4), std::nullopt, CompositingOperation::sourceOver, 1,
                    ImageInterpolation::high);
  EXPECT_EQ(boundsOf(framed->makeImage(), hasInk), Rect(2, 2, 4, 4));
}

TEST(CanvasText, SitsInItsLineBoxAndStaysUprightWhenFlipped) {
  const Font font = Font::systemFont(20);
  const Size box = font.sizeOfText("Hg");
  auto c = canvas(100, 60);
  c->drawText("Hg", font, Color::black(), {10, 10});
  const std::optional<Rect> ink = boundsOf(c->makeImage(), hasInk);
  ASSERT_TRUE(ink);
  EXPECT_TRUE(Rect(10, 10, box.width, box.height).insetBy(-1, -1).contains(*ink));
  // Guards against a nearly empty drawing, which would also fit inside the box.
  EXPECT_GT(ink->height(), box.height * 0.6);

  auto flipped = canvas(100, 60);
  flipped->translate(0, 60);
  flipped->scaleBy(1, -1);
  flipped->setFlipped(true);
  // The box's top edge is at 10 + height from the bottom, so 60 - 10 - height from the top; a
  // height of 24 would give 26. The same place on the canvas must then give the very same pixels.
  flipped->drawText("Hg", font, Color::black(), {10, 60 - 10 - box.height});  // top-left origin
  EXPECT_TRUE(sameImage(flipped->makeImage(), c->makeImage()));
}

TEST(CanvasText, WrapsInARectangleAndIsCutAtItsEdges) {
  const Font font = Font::systemFont(12);
  const std::string text = "one two three four five six seven";
  const Size line = font.sizeOfText(text);
  const Size wrapped = font.sizeOfText(text, 60);
  EXPECT_LE(wrapped.width, 60);
  // At least three lines are needed for the next part, where a box two lines high has to cut some
  // of the text.
  EXPECT_GE(wrapped.height, 3 * line.height - 0.5);

  auto c = canvas(200, 100);
  const Rect area(10, 40, 60, line.height * 2);  // room for two of the lines
  c->drawText(text, font, Color::black(), area);
  const std::optional<Rect> ink = boundsOf(c->makeImage(), hasInk);
  ASSERT_TRUE(ink);
  EXPECT_TRUE(area.insetBy(-0.5, -0.5).contains(*ink));
  EXPECT_GT(ink->height(), line.height);  // the second line is there
}

TEST(GraphicsContext, ScopesStackAndRestoreThePreviousContext) {
  // A canvas left current by an earlier test would show here, before it could distort the checks
  // below.
  ASSERT_EQ(GraphicsContext::current(), nullptr);
  auto outer = canvas(10, 10);
  auto inner = canvas(10, 10);
  {
    ScopedCurrentCanvas first(*outer);
    EXPECT_EQ(GraphicsContext::current(), outer.get());
    {
      ScopedCurrentCanvas second(*inner);
      EXPECT_EQ(GraphicsContext::current(), inner.get());
      // Clips the outer canvas while the inner one is current. Had the clip survived the inner
      // scope, the pixel at 9.5 would stay clear after the fill below.
      outer->clip(Rect(0, 0, 1, 1));  // undone with the saved state of the outer context
    }
    EXPECT_EQ(GraphicsContext::current(), outer.get());
    outer->fill(Rect(0, 0, 10, 10), red);
    EXPECT_EQ(outer->pixelAt({9.5, 9.5}), kRed);
  }
  EXPECT_EQ(GraphicsContext::current(), nullptr);
}

TEST(GraphicsContext, ForgetsACanvasThatGoesAway) {
  {
    auto c = canvas(4, 4);
    GraphicsContext::setCurrent(c.get());
    // The saved entry refers to the canvas and outlives it, so both the current context and the
    // stack have to forget the canvas when it is destroyed, or they would hold a dangling pointer.
    GraphicsContext::saveGraphicsState();
  }
  EXPECT_EQ(GraphicsContext::current(), nullptr);
  GraphicsContext::restoreGraphicsState();  // pops the forgotten canvas without touching it
  EXPECT_EQ(GraphicsContext::current(), nullptr);
}

}  // namespace
}  // namespace velmora::graphics
