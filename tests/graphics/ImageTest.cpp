/*
 * Follows a bitmap through creation, pixel writes, PNG coding, copying, resizing and cropping.
 * Operations that can fail return an empty optional, so results are asserted before they are
 * dereferenced.
 */
#include <gtest/gtest.h>

#include "graphics/Image.h"
#include "graphics/PixelProbe.h"

namespace velmora::graphics {
namespace {

using testing::kRed;

TEST(Image, RoundTripsThroughPng) {
  Image image = *Image::create(3, 2);
  image.setPixel(0, 0, kRed);
  image.setPixel(2, 1, {10, 200, 30, 255});
  // The one translucent pixel: red 200 at alpha 128 is stored as about 100 and comes back as about
  // 199, within the tolerance of 1 below.
  image.setPixel(1, 1, {200, 100, 50, 128});
  const std::optional<std::vector<std::uint8_t>> png = image.encodePNG();
  ASSERT_TRUE(png);
  const std::optional<Image> decoded = Image::decodePNG(*png);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->pixelsWide(), 3);
  ASSERT_EQ(decoded->pixelsHigh(), 2);
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 3; ++column) {
      const Rgba8 a = image.pixel(column, row), b = decoded->pixel(column, row);
      EXPECT_EQ(a.alpha, b.alpha);
      EXPECT_NEAR(a.red, b.red, 1);  // premultiplied storage rounds translucent pixels
      EXPECT_NEAR(a.green, b.green, 1);
      EXPECT_NEAR(a.blue, b.blue, 1);
    }
  }
  EXPECT_EQ(decoded->pixel(0, 0), kRed);
}

TEST(Image, RefusesWhatHasNoPixels) {
  EXPECT_FALSE(Image::create(0, 5));
  // Just 40000 pixels in all, so it is the length of the side that is refused.
  EXPECT_FALSE(Image::create(40000, 1));
  const std::vector<std::uint8_t> garbage{1, 2, 3, 4, 5};
  EXPECT_FALSE(Image::decodePNG(garbage));
  EXPECT_FALSE(Image::decodePNG({}));
  EXPECT_FALSE(Image().encodePNG());
  // An image without a bitmap reads as a zero pixel and does not fail.
  EXPECT_EQ(Image().pixel(0, 0), Rgba8{});
}

TEST(Image, CopiesShareUntilChanged) {
  const Image original = *Image::create(2, 2);
  Image copy = original;
  // The write has to give the copy its own bitmap first, or the original would turn red too.
  copy.setPixel(0, 0, kRed);
  copy.setPixel(5, 5, kRed);  // outside: ignored
  EXPECT_EQ(original.pixel(0, 0), Rgba8{});
  EXPECT_EQ(copy.pixel(0, 0), kRed);
  const Image resized = copy.withSize({1, 1});
  EXPECT_EQ(resized.size(), (Size{1, 1}));
  EXPECT_EQ(resized.pixel(0, 0), kRed);
}

TEST(Image, CropsToWholePixelsInsideTheBitmap) {
  Image image = *Image::create(4, 4);
  image.setPixel(1, 1, kRed);
  // Grows to whole pixels like CGRectIntegral: (0.5, 0.5, 1, 1) takes columns and rows 0 to 1.
  const std::optional<Image> grown = image.cropped(Rect(0.5, 0.5, 1, 1));
  ASSERT_TRUE(grown);
  EXPECT_EQ(grown->pixelsWide(), 2);
  EXPECT_EQ(grown->pixel(1, 1), kRed);
  EXPECT_EQ(grown->size(), (Size{2, 2}));
  // Reaches past the bitmap, so it is cut to columns and rows 1 to 3, and the red pixel moves from
  // (1, 1) to (0, 0).
  const std::optional<Image> cut = image.cropped(Rect(1, 1, 10, 10));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->pixelsWide(), 3);
  EXPECT_EQ(cut->pixel(0, 0), kRed);
  // Column 4 is just past the last one, 3, so nothing is left to crop.
  EXPECT_FALSE(image.cropped(Rect(4, 0, 2, 2)));
  EXPECT_FALSE(image.cropped(Rect::null()));
}

}  // namespace
}  // namespace velmora::graphics
