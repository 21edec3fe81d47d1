#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/Geometry.h"
#include "base/PixelBytes.h"

namespace velmora {

// A borrowed RGBA8 bitmap: sRGB-encoded, alpha premultiplied, 4 bytes per pixel in the order red,
// green, blue, alpha, rows packed tightly from the top row down.
struct RgbaPixels {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> bytes;
};

// The Dock's foreground lifted off its plate, in the same layout as the screenshots, and the plate's
// rectangle in points relative to the capture rectangle with the origin at its bottom-left corner.
struct DockForeground {
  int width = 0;
  int height = 0;
  PixelBytes rgba;
  Rect plateFrame;
};

// The vector code the separation runs: the widest the processor has (`automatic`), the baseline one
// every processor of its kind runs (`portable`), or 256-bit (`wide`) or 512-bit (`widest`) vectors.
// All give the same bytes; tests run each that the processor has. A kernel the processor lacks is
// taken as `automatic`.
enum class PlateKernel { automatic, portable, wide, widest };

// Whether this processor runs the kernel.
bool plateKernelRuns(PlateKernel kernel);

// Separates the Dock's foreground from its translucent plate, given the same rectangle captured over
// black and over white and that rectangle's size in points. Gives nothing when the pair cannot be
// separated (sizes differ, no plate found, too few plain plate pixels to estimate the plate from).
// One pass over the pixels; large captures are split across up to `threads` threads (0: chosen here).
std::optional<DockForeground> extractDockForeground(const RgbaPixels& black, const RgbaPixels& white,
                                                    double width, double height, unsigned threads = 0,
                                                    PlateKernel kernel = PlateKernel::automatic);

// The same separation written plainly, one pixel at a time: the reference the fast one must equal.
std::optional<DockForeground> extractDockForegroundReference(const RgbaPixels& black, const RgbaPixels& white,
                                                             double width, double height);

// Captures of at least this many pixels are split across threads. Measured on a busy shared machine,
// four bands of a 5120 x 320 capture were no faster than one thread, so only larger ones are split.
inline constexpr std::int64_t kPlateSeparationThreadedPixels = 4'000'000;

}  // namespace velmora
