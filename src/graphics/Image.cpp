/*
 * Holds bitmaps as cairo ARGB32 surfaces and moves pixels in and out of them: raw copies, RGBA
 * bytes, PNG data, single pixels and crops. New images pass through adoptCairoSurface, which
 * settles ownership and format, so the other methods can treat a row as an array of 32-bit
 * premultiplied words. Copies of an image share one surface, and setPixel calls detach first so
 * that a write does not show in the others. Direct access to the pixels goes with cairo's
 * protocol: flush before reading what cairo may have drawn, mark dirty after writing.
 */
#include "graphics/Image.h"

#include <cairo.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstring>

namespace velmora::graphics {

namespace {

// cairo's pixman backend refuses bitmaps with a side above this.
constexpr int kMaxSide = 32767;

// The stride is in bytes, so the offset is added before the cast to words. It is computed as
// ptrdiff_t because the largest bitmap, 32767 rows of 131068 bytes, exceeds a 32-bit int.
std::uint32_t* rowPointer(cairo_surface_t* s, int row) {
  return reinterpret_cast<std::uint32_t*>(
      cairo_image_surface_get_data(s) + static_cast<std::ptrdiff_t>(row) * cairo_image_surface_get_stride(s));
}

// Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100. At alpha 255 the
// component is unchanged.
std::uint8_t premultiply(std::uint8_t c, std::uint8_t a) {
  return static_cast<std::uint8_t>((c * a + 127) / 255);
}

// One ARGB32 word: premultiplied, alpha in the high byte.
std::uint32_t pack(Rgba8 v) {
  return (std::uint32_t{v.alpha} << 24) | (std::uint32_t{premultiply(v.red, v.alpha)} << 16) |
         (std::uint32_t{premultiply(v.green, v.alpha)} << 8) | premultiply(v.blue, v.alpha);
}

// Inverts premultiply only approximately: 100 at alpha 128 gives 25564 / 128 = 199, not the 200 it
// came from. The cap handles words whose colour exceeds their alpha, such as 130 at alpha 128,
// which would give 259. With zero alpha the colour is lost, and 0 avoids the division.
std::uint8_t unpremultiply(std::uint32_t c, std::uint32_t a) {
  if (a == 0) return 0;
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
}

struct PngReader {
  std::span<const std::uint8_t> data;
  std::size_t offset = 0;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  // The offset grows only by lengths checked here, so it never passes the end and the subtraction
  // cannot wrap. A truncated PNG therefore ends in a read error, which decodePNG turns into
  // nullopt.
  if (reader->data.size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, reader->data.data() + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A PNG chunk is length, type, data and checksum. The length counts the data alone, while the CRC
// covers type and data, which is why the position of the type is remembered. The array reference
// takes four letters plus the terminator, and the terminator is not written.
void appendChunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::span<const std::uint8_t> data) {
  appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
  appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

// 8-bit RGBA with straight alpha, each row filtered by its left neighbour ("Sub", which suits the
// smooth fills drawn here), deflated at the fastest level.
std::optional<std::vector<std::uint8_t>> writePng(cairo_surface_t* surface, int width, int height) {
  // Each row starts with one filter byte, so a row of 3 pixels takes 13 bytes.
  const std::size_t rowBytes = 1 + static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> raw(rowBytes * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    const std::uint32_t* pixels = rowPointer(surface, row);
    std::uint8_t* out = raw.data() + rowBytes * static_cast<std::size_t>(row);
    *out++ = 1;
    // Reset for every row, because the Sub filter takes the pixel before the first one as zero.
    std::array<std::uint8_t, 4> left{};
    for (int column = 0; column < width; ++column) {
      const std::uint32_t p = pixels[column];
      const std::uint32_t a = p >> 24;
      const std::array<std::uint8_t, 4> rgba{unpremultiply((p >> 16) & 0xff, a),
                                             unpremultiply((p >> 8) & 0xff, a), unpremultiply(p & 0xff, a),
                                             static_cast<std::uint8_t>(a)};
      // Differences wrap modulo 256, as PNG decoders expect: 10 after 250 is stored as 16, and 250
      // + 16 wraps back to 10.
      for (std::size_t i = 0; i < 4; ++i) *out++ = static_cast<std::uint8_t>(rgba[i] - left[i]);
      left = rgba;
    }
  }
  // Run-length matching only: after the Sub filter a flat fill is a run of zeros.
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return std::nullopt;
  // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can consume
  // the whole input without an output loop.
  std::vector<std::uint8_t> deflated(deflateBound(&stream, static_cast<uLong>(raw.size())));
  stream.next_in = raw.data();
  stream.avail_in = static_cast<uInt>(raw.size());
  stream.next_out = deflated.data();
  stream.avail_out = static_cast<uInt>(deflated.size());
  const int status = deflate(&stream, Z_FINISH);
  deflated.resize(stream.total_out);
  deflateEnd(&stream);
  // Any other status means the stream is incomplete. The check comes after deflateEnd so that
  // zlib's state is released on this path too.
  if (status != Z_STREAM_END) return std::nullopt;

  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> header;
  appendBigEndian(header, static_cast<std::uint32_t>(width));
  appendBigEndian(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(),
                {8, 6, 0, 0, 0});  // 8 bits a sample, RGBA, deflate, adaptive filters, no interlace
  appendChunk(png, "IHDR", header);
  appendChunk(png, "IDAT", deflated);
  appendChunk(png, "IEND", {});
  return png;
}

}  // namespace

// Takes over the caller's reference whatever the outcome: a surface that is rejected is destroyed
// here, so the caller must not release it again. An error surface, which cairo returns in place of
// null, is caught by the status check. Without a size, one pixel counts as one point.
std::optional<Image> Image::adoptCairoSurface(cairo_surface_t* surface, std::optional<Size> size) {
  if (surface == nullptr) return std::nullopt;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  Image image;
  image.surface_ = std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy);
  image.pixelsWide_ = cairo_image_surface_get_width(surface);
  image.pixelsHigh_ = cairo_image_surface_get_height(surface);
  image.size_ =
      size.value_or(Size{static_cast<double>(image.pixelsWide_), static_cast<double>(image.pixelsHigh_)});
  return image;
}

std::optional<Image> Image::create(int pixelsWide, int pixelsHigh, std::optional<Size> size) {
  if (pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > kMaxSide || pixelsHigh > kMaxSide)
    return std::nullopt;
  // A fresh image surface is zero-filled: transparent black.
  return adoptCairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelsWide, pixelsHigh), size);
}

std::optional<Image> Image::copyPremultipliedPixels(int pixelsWide, int pixelsHigh, int bytesPerRow,
                                                    const std::uint8_t* pixels, std::optional<Size> size) {
  if (pixels == nullptr || bytesPerRow < pixelsWide * 4) return std::nullopt;
  std::optional<Image> image = create(pixelsWide, pixelsHigh, size);
  if (!image) return std::nullopt;
  cairo_surface_t* surface = image->surface_.get();
  for (int row = 0; row < pixelsHigh; ++row) {
    // Copies row by row because the source's bytesPerRow and cairo's stride may differ. The source
    // pixels must already be in cairo's layout, native-endian ARGB words, as nothing is converted.
    std::memcpy(rowPointer(surface, row), pixels + static_cast<std::ptrdiff_t>(row) * bytesPerRow,
                static_cast<std::size_t>(pixelsWide) * 4);
  }
  cairo_surface_mark_dirty(surface);
  return image;
}

std::optional<Image> Image::fromPremultipliedRGBA(int pixelsWide, int pixelsHigh,
                                                  std::span<const std::uint8_t> rgba,
                                                  std::optional<Size> size) {
  // The signs are checked before the casts, since a negative side would become a huge size_t.
  // Bytes beyond the needed amount are ignored.
  if (pixelsWide <= 0 || pixelsHigh <= 0 ||
      rgba.size() < std::size_t(4) * std::size_t(pixelsWide) * std::size_t(pixelsHigh))
    return std::nullopt;
  std::optional<Image> image = create(pixelsWide, pixelsHigh, size);
  if (!image) return std::nullopt;
  cairo_surface_t* surface = image->surface_.get();
  const std::uint8_t* in = rgba.data();
  for (int row = 0; row < pixelsHigh; ++row) {
    auto* out = reinterpret_cast<std::uint8_t*>(rowPointer(surface, row));
    for (int column = 0; column < pixelsWide; ++column, in += 4, out += 4) {
      // Building the word by shifts keeps the result independent of byte order: the bytes 10, 20,
      // 30, ff (hex) become the word ff102030.
      const std::uint32_t word = std::uint32_t(in[3]) << 24 | std::uint32_t(in[0]) << 16 |
                                 std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]);
      std::memcpy(out, &word, 4);
    }
  }
  cairo_surface_mark_dirty(surface);
  return image;
}

// The reverse of fromPremultipliedRGBA: rows are packed without stride padding, and the components
// stay premultiplied, so a round trip loses nothing. An empty image gives an empty vector.
std::vector<std::uint8_t> Image::premultipliedRGBA() const {
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* pixels = premultipliedPixels();
  if (!pixels) return rgba;
  rgba.resize(std::size_t(4) * std::size_t(pixelsWide_) * std::size_t(pixelsHigh_));
  std::uint8_t* out = rgba.data();
  for (int row = 0; row < pixelsHigh_; ++row) {
    const std::uint8_t* in = pixels + std::ptrdiff_t(row) * bytesPerRow();
    for (int column = 0; column < pixelsWide_; ++column, in += 4, out += 4) {
      std::uint32_t word;
      std::memcpy(&word, in, 4);
      out[0] = std::uint8_t(word >> 16), out[1] = std::uint8_t(word >> 8), out[2] = std::uint8_t(word);
      out[3] = std::uint8_t(word >> 24);
    }
  }
  return rgba;
}

// The pointer is borrowed from the surface. It must not be kept across setPixel, which can move
// this image to another surface.
const std::uint8_t* Image::premultipliedPixels() const {
  if (isEmpty()) return nullptr;
  cairo_surface_flush(surface_.get());
  return cairo_image_surface_get_data(surface_.get());
}

int Image::bytesPerRow() const {
  return isEmpty() ? 0 : cairo_image_surface_get_stride(surface_.get());
}

std::optional<Image> Image::decodePNG(std::span<const std::uint8_t> data) {
  PngReader reader{data};
  cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(readPng, &reader);
  if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(decoded);
    return std::nullopt;
  }
  // Adoption passes the decoded surface on, so only the conversion path below destroys it.
  if (cairo_image_surface_get_format(decoded) == CAIRO_FORMAT_ARGB32) return adoptCairoSurface(decoded);
  // Opaque or grey PNGs come back in other formats; bring them to ARGB32.
  std::optional<Image> image =
      create(cairo_image_surface_get_width(decoded), cairo_image_surface_get_height(decoded));
  if (image) {
    cairo_t* cr = cairo_create(image->cairoSurface());
    cairo_set_source_surface(cr, decoded, 0, 0);
    // SOURCE replaces the destination pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(image->cairoSurface());
  }
  cairo_surface_destroy(decoded);
  return image;
}

std::optional<std::vector<std::uint8_t>> Image::encodePNG() const {
  if (isEmpty()) return std::nullopt;
  cairo_surface_flush(surface_.get());
  return writePng(surface_.get(), pixelsWide_, pixelsHigh_);
}

// Changes only the size in points and shares the pixels: a bitmap 200 pixels wide given a width of
// 100 points has two pixels per point.
Image Image::withSize(Size size) const {
  Image copy = *this;
  copy.size_ = size;
  return copy;
}

Rgba8 Image::pixel(int column, int row) const {
  if (isEmpty() || column < 0 || row < 0 || column >= pixelsWide_ || row >= pixelsHigh_) return {};
  cairo_surface_flush(surface_.get());
  const std::uint32_t p = rowPointer(surface_.get(), row)[column];
  const std::uint32_t a = p >> 24;
  return {unpremultiply((p >> 16) & 0xff, a), unpremultiply((p >> 8) & 0xff, a), unpremultiply(p & 0xff, a),
          static_cast<std::uint8_t>(a)};
}

void Image::setPixel(int column, int row, Rgba8 v) {
  if (isEmpty() || column < 0 || row < 0 || column >= pixelsWide_ || row >= pixelsHigh_) return;
  // Must come before the row pointer is taken, because it may replace surface_. The value is
  // stored premultiplied, so pixel() can read back a slightly different colour when alpha is below
  // 255.
  detach();
  cairo_surface_flush(surface_.get());
  rowPointer(surface_.get(), row)[column] = pack(v);
  cairo_surface_mark_dirty(surface_.get());
}

std::optional<Image> Image::cropped(const Rect& pixelRect) const {
  if (isEmpty() || pixelRect.isNull()) return std::nullopt;
  const Rect r = pixelRect.standardized();
  // Like CGRectIntegral: the rectangle grows to whole pixels, then is cut to the bitmap.
  const double x0 = std::max(0.0, std::floor(r.minX()));
  // Rows count from the top. A rectangle from 1.2 to 3.5 along an axis covers pixels 1 to 3: floor
  // gives 1, ceil gives 4, and the length is 3.
  const double y0 = std::max(0.0, std::floor(r.minY()));
  const double x1 = std::min<double>(pixelsWide_, std::ceil(r.maxX()));
  const double y1 = std::min<double>(pixelsHigh_, std::ceil(r.maxY()));
  // Nothing is left when the rectangle lies wholly outside the bitmap. Past this point the edges
  // lie within the bitmap, so the casts to int fit even for a huge rectangle.
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  const int left = static_cast<int>(x0), top = static_cast<int>(y0);
  const int wide = static_cast<int>(x1 - x0), high = static_cast<int>(y1 - y0);
  std::optional<Image> out = create(wide, high);
  if (!out) return std::nullopt;
  cairo_surface_flush(surface_.get());
  for (int row = 0; row < high; ++row) {
    std::memcpy(rowPointer(out->cairoSurface(), row), rowPointer(surface_.get(), top + row) + left,
                static_cast<std::size_t>(wide) * sizeof(std::uint32_t));
  }
  cairo_surface_mark_dirty(out->cairoSurface());
  return out;
}

void Image::detach() {
  // A sole owner writes in place; the count is also 0 for an image without a surface.
  if (surface_.use_count() <= 1) return;
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelsWide_, pixelsHigh_);
  cairo_surface_flush(surface_.get());
  for (int row = 0; row < pixelsHigh_; ++row) {
    std::memcpy(rowPointer(copy, row), rowPointer(surface_.get(), row),
                static_cast<std::size_t>(pixelsWide_) * sizeof(std::uint32_t));
  }
  cairo_surface_mark_dirty(copy);
  // Swapped in last, since the old surface is the source of the copy. Letting go of it here leaves
  // it to the images that still share it.
  surface_ = std::shared_ptr<cairo_surface_t>(copy, cairo_surface_destroy);
}

}  // namespace velmora::graphics
