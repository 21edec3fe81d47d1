#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace velmora::graphics {

// One pixel with straight (not premultiplied) 8-bit components.
struct Rgba8 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 0;

  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// An RGBA bitmap (8 bits per sample, alpha premultiplied inside) with a size in points. Copies share
// their pixels until one of them is changed. Pixel addresses are raster addresses: column 0 is the
// left edge, row 0 the top edge; a canvas with y up puts its point y = 0 on the bottom row.
class Image {
 public:
  // The empty image: no pixels, zero size. Drawing it draws nothing.
  Image() = default;

  // A transparent bitmap; its size is one point per pixel unless given. Nothing for non-positive or
  // oversized dimensions.
  static std::optional<Image> create(int pixelsWide, int pixelsHigh, std::optional<Size> size = std::nullopt);

  // A copy of premultiplied pixels in the drawing layer's layout (rows from the top, `bytesPerRow`
  // apart, each pixel one native 32-bit word 0xAARRGGBB). Nothing for unusable dimensions.
  static std::optional<Image> copyPremultipliedPixels(int pixelsWide, int pixelsHigh, int bytesPerRow,
                                                      const std::uint8_t* pixels,
                                                      std::optional<Size> size = std::nullopt);

  // A copy of premultiplied RGBA bytes (red, green, blue, alpha per pixel, rows packed from the top),
  // the layout of screenshots. Nothing for unusable dimensions or too few bytes.
  static std::optional<Image> fromPremultipliedRGBA(int pixelsWide, int pixelsHigh,
                                                    std::span<const std::uint8_t> rgba,
                                                    std::optional<Size> size = std::nullopt);
  // The pixels as premultiplied RGBA bytes, rows packed from the top; empty for the empty image.
  std::vector<std::uint8_t> premultipliedRGBA() const;

  // Nothing when the data is no PNG the drawing layer can read.
  static std::optional<Image> decodePNG(std::span<const std::uint8_t> data);

  // PNG data without any extra properties; nothing for the empty image or a failed encoding.
  std::optional<std::vector<std::uint8_t>> encodePNG() const;

  bool isEmpty() const { return surface_ == nullptr; }
  // Another copy of this image holds the same pixels (for caches that let go of what nothing shows).
  bool isShared() const { return surface_.use_count() > 1; }
  int pixelsWide() const { return pixelsWide_; }
  int pixelsHigh() const { return pixelsHigh_; }
  Size size() const { return size_; }
  // The same pixels shown at another size in points.
  Image withSize(Size size) const;

  // The pixels in the layout copyPremultipliedPixels takes, to be read only; null for the empty image.
  const std::uint8_t* premultipliedPixels() const;
  int bytesPerRow() const;

  // Transparent black outside the bitmap.
  Rgba8 pixel(int column, int row) const;
  // Ignored outside the bitmap.
  void setPixel(int column, int row, Rgba8 value);

  // The pixels of `pixelRect` (raster addresses: origin at the top-left), shown at one point per
  // pixel. As with Core Graphics, the rectangle first grows to whole pixels and is then cut to the
  // bitmap; nothing when no pixel remains.
  std::optional<Image> cropped(const Rect& pixelRect) const;

  // The backing surface for the drawing layer (cairo ARGB32), to be read only: copies of this image
  // may share it. Null for the empty image.
  cairo_surface_t* cairoSurface() const { return surface_.get(); }
  // Takes over a surface the drawing layer made (one reference). Nothing when it is unusable.
  static std::optional<Image> adoptCairoSurface(cairo_surface_t* surface,
                                                std::optional<Size> size = std::nullopt);

 private:
  void detach();

  std::shared_ptr<cairo_surface_t> surface_;
  int pixelsWide_ = 0;
  int pixelsHigh_ = 0;
  Size size_;
};

}  // namespace velmora::graphics
