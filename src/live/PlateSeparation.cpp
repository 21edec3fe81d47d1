#include "live/PlateSeparation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora {
namespace {

// The statistics look at a sample no longer than this on its longer side, whatever the capture's size.
constexpr int kSampleLongSide = 640;
constexpr int kOpaqueAlpha = 200;
constexpr int kPlateRedDifference = 29;
constexpr int kGreyTolerance = 4;
constexpr int kFewestPlateSamples = 3;
constexpr int kBinsPerSide = 128;
// Every channel difference is at most 255, so a pixel's summed difference indexes a table this long.
constexpr int kSummedDifferences = 3 * 255 + 1;

struct Sample {
  int columns = 0;
  int rows = 0;
  std::vector<std::uint8_t> black;
  std::vector<std::uint8_t> white;
};

struct PlateEstimate {
  double base = 0;
  double transmission = 0;
  Rect frame;
};

// What one summed difference turns into: the output alpha and the plate tint taken off each colour.
struct PassLevels {
  std::uint8_t alpha = 0;
  std::uint8_t tint = 0;
};

bool wellFormed(const RgbaPixels& pixels) {
  return pixels.width > 0 && pixels.height > 0 &&
         pixels.bytes.size() >= std::size_t{4} * std::size_t(pixels.width) * std::size_t(pixels.height);
}

Sample emptySample(int width, int height) {
  const double scale = std::min(1.0, double(kSampleLongSide) / double(std::max(width, height)));
  Sample sample;
  sample.columns = std::max(1, int(width * scale));
  sample.rows = std::max(1, int(height * scale));
  sample.black.resize(std::size_t{4} * std::size_t(sample.columns) * std::size_t(sample.rows));
  sample.white.resize(sample.black.size());
  return sample;
}

// First source index of sample block `index` of `count` blocks over `source` pixels; every block holds
// at least one pixel because a sample is never larger than its source.
int blockStart(int index, int source, int count) {
  return int(std::int64_t{index} * source / count);
}

// The two middle indices of a sample block (the one index of a block one pixel long).
std::pair<int, int> blockMiddle(int index, int source, int count) {
  const int first = blockStart(index, source, count);
  const int end = blockStart(index + 1, source, count);
  const int later = (first + end) / 2;
  return end - first >= 2 ? std::pair{later - 1, later} : std::pair{first, first};
}

// Both screenshots scaled down by sampling each block at its centre between its four middle pixels,
// as a bilinear scale does: smooth enough for counts and a histogram, and it reads only a few pixels
// of each block. A capture within the sample's size is taken as it is.
Sample takeSample(const RgbaPixels& black, const RgbaPixels& white) {
  Sample sample = emptySample(black.width, black.height);
  std::vector<std::pair<std::size_t, std::size_t>> columns(std::size_t(sample.columns));
  for (int column = 0; column < sample.columns; ++column) {
    const auto [left, right] = blockMiddle(column, black.width, sample.columns);
    columns[std::size_t(column)] = {std::size_t{4} * std::size_t(left), std::size_t{4} * std::size_t(right)};
  }
  const std::size_t rowBytes = std::size_t{4} * std::size_t(black.width);
  for (int row = 0; row < sample.rows; ++row) {
    const auto [top, bottom] = blockMiddle(row, black.height, sample.rows);
    const std::size_t to = std::size_t{4} * std::size_t(row) * std::size_t(sample.columns);
    for (const auto& [from, into] : {std::pair{&black, &sample.black}, std::pair{&white, &sample.white}}) {
      const std::uint8_t* upper = from->bytes.data() + std::size_t(top) * rowBytes;
      const std::uint8_t* lower = from->bytes.data() + std::size_t(bottom) * rowBytes;
      std::uint8_t* target = into->data() + to;
      for (const auto& [left, right] : columns) {
        for (std::size_t c = 0; c < 4; ++c) {
          const unsigned sum = upper[left + c] + upper[right + c] + lower[left + c] + lower[right + c];
          target[c] = std::uint8_t((sum + 2) / 4);
        }
        target += 4;
      }
    }
  }
  return sample;
}

bool isGrey(const std::uint8_t* pixel) {
  return std::abs(int(pixel[1]) - int(pixel[0])) <= kGreyTolerance &&
         std::abs(int(pixel[2]) - int(pixel[0])) <= kGreyTolerance;
}

// The plate's bounds from the opaque coverage of rows and columns, and its tint and transmission from
// the most common pair of reds among its plain grey pixels.
std::optional<PlateEstimate> estimatePlate(const Sample& sample, double width, double height) {
  const int m = sample.columns;
  const int n = sample.rows;
  std::vector<int> rowCounts(std::size_t(n), 0);
  std::vector<int> columnCounts(std::size_t(m), 0);
  std::vector<int> histogram(kBinsPerSide * kBinsPerSide, 0);
  for (int row = 0; row < n; ++row) {
    for (int column = 0; column < m; ++column) {
      const std::size_t at = std::size_t{4} * (std::size_t(row) * std::size_t(m) + std::size_t(column));
      const std::uint8_t* black = &sample.black[at];
      const std::uint8_t* white = &sample.white[at];
      if (black[3] < kOpaqueAlpha) continue;
      ++rowCounts[std::size_t(row)];
      ++columnCounts[std::size_t(column)];
      if (int(white[0]) - int(black[0]) >= kPlateRedDifference && isGrey(black) && isGrey(white)) {
        ++histogram[std::size_t((black[0] / 2) * kBinsPerSide + white[0] / 2)];
      }
    }
  }

  auto firstAndLast = [](const std::vector<int>& counts, int across) -> std::optional<std::pair<int, int>> {
    auto covered = [across](int count) { return count * 2 >= across; };
    const auto first = std::find_if(counts.begin(), counts.end(), covered);
    if (first == counts.end()) return std::nullopt;
    const auto last = std::find_if(counts.rbegin(), counts.rend(), covered);
    return std::pair{int(first - counts.begin()), int(counts.rend() - last) - 1};
  };
  const auto columns = firstAndLast(columnCounts, n);
  const auto rows = firstAndLast(rowCounts, m);
  if (!columns || !rows) return std::nullopt;

  // Ascending bins with a strictly higher count replacing the kept one: equal counts go to the lowest
  // bin, so the same pair of screenshots always separates the same way.
  int bestBin = 0;
  int bestCount = 0;
  for (int bin = 0; bin < int(histogram.size()); ++bin) {
    if (histogram[std::size_t(bin)] > bestCount) {
      bestBin = bin;
      bestCount = histogram[std::size_t(bin)];
    }
  }
  if (bestCount < kFewestPlateSamples) return std::nullopt;

  PlateEstimate estimate;
  estimate.base = double((bestBin / kBinsPerSide) * 2) / 255.0;
  estimate.transmission = double((bestBin % kBinsPerSide) * 2) / 255.0 - estimate.base;
  const double sx = width / m;
  const double sy = height / n;
  const auto [left, right] = *columns;
  const auto [top, bottom] = *rows;
  estimate.frame = Rect(left * sx, (n - 1 - bottom) * sy, (right - left + 1) * sx, (bottom - top + 1) * sy);
  return estimate;
}

// The share of the background showing through, relative to the bare plate's, quantised to bytes.
PassLevels passLevels(int summedDifference, const PlateEstimate& plate) {
  const double pass = std::clamp(summedDifference / 255.0 * 0.3333333 / plate.transmission, 0.0, 1.0);
  // Neither value is negative, so adding a half and truncating rounds halves up as lround would.
  return {std::uint8_t((1.0 - pass) * 255.0 + 0.5), std::uint8_t(pass * plate.base * 255.0 + 0.5)};
}

DockForeground emptyForeground(const RgbaPixels& black, const Rect& frame) {
  DockForeground foreground;
  foreground.width = black.width;
  foreground.height = black.height;
  foreground.rgba.resize(std::size_t{4} * std::size_t(black.width) * std::size_t(black.height));
  foreground.plateFrame = frame;
  return foreground;
}

bool comparable(const RgbaPixels& black, const RgbaPixels& white) {
  return black.width == white.width && black.height == white.height && wellFormed(black) && wellFormed(white);
}

// ---- The fast separation ----

// Per summed difference, the tint to take off each colour (red, green and blue bytes) and the alpha
// (all four bytes), as whole pixels. The last entry, of no difference a pixel can have, is the one of
// pixels transparent over black: nothing kept.
struct LevelTable {
  static constexpr std::size_t kTransparent = 1023;
  std::array<std::uint32_t, kTransparent + 1> tint{};
  std::array<std::uint32_t, kTransparent + 1> alpha{};
};

LevelTable levelTable(const PlateEstimate& plate) {
  LevelTable table;
  for (int summed = 0; summed < kSummedDifferences; ++summed) {
    const PassLevels levels = passLevels(summed, plate);
    table.tint[std::size_t(summed)] = std::uint32_t(levels.tint) * 0x00010101u;
    table.alpha[std::size_t(summed)] = std::uint32_t(levels.alpha) * 0x01010101u;
  }
  return table;
}

// The foreground of source rows [firstRow, endRow), four pixels at a time: their summed differences,
// the table lookup that stands in for a division per pixel, and their colours. Byte order in memory is
// red, green, blue, alpha, so a pixel read as a little-endian word has alpha in its top byte.
void separateBand(const RgbaPixels& black, const RgbaPixels& white, std::uint8_t* out,
                  const LevelTable& table, int firstRow, int endRow) {
  const std::size_t begin = std::size_t(firstRow) * std::size_t(black.width);
  const std::size_t end = std::size_t(endRow) * std::size_t(black.width);
  const std::uint8_t* b = black.bytes.data();
  const std::uint8_t* w = white.bytes.data();
  std::size_t x = begin;
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi32(0xff);
  const __m128i alphaByte = _mm_set1_epi32(int(0xff000000u));
  const __m128i transparent = _mm_set1_epi32(int(LevelTable::kTransparent));
  const __m128i colourBytes = _mm_set1_epi32(0x00ffffff);
  alignas(16) std::array<std::uint32_t, 4> index;
  for (; x + 4 <= end; x += 4) {
    const __m128i bp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * x));
    const __m128i wp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4 * x));
    const __m128i d = _mm_subs_epu8(wp, bp);  // max(0, white - black) per byte
    __m128i sum = _mm_add_epi32(_mm_and_si128(d, low), _mm_and_si128(_mm_srli_epi32(d, 8), low));
    sum = _mm_add_epi32(sum, _mm_and_si128(_mm_srli_epi32(d, 16), low));
    const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(bp, alphaByte), _mm_setzero_si128());
    _mm_store_si128(reinterpret_cast<__m128i*>(index.data()),
                    _mm_or_si128(sum, _mm_and_si128(clear, transparent)));
    const auto tint = [&](std::size_t i) { return int(table.tint[index[i]]); };
    const auto alphaOf = [&](std::size_t i) { return int(table.alpha[index[i]]); };
    const __m128i tints = _mm_setr_epi32(tint(0), tint(1), tint(2), tint(3));
    const __m128i alpha = _mm_setr_epi32(alphaOf(0), alphaOf(1), alphaOf(2), alphaOf(3));
    const __m128i colour = _mm_min_epu8(_mm_subs_epu8(bp, tints), alpha);
    const __m128i pixel =
        _mm_or_si128(_mm_and_si128(colour, colourBytes), _mm_andnot_si128(colourBytes, alpha));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), pixel);
  }
#endif
  for (; x < end; ++x) {
    int sum = 0;
    for (std::size_t c = 0; c < 3; ++c) sum += std::max(0, int(w[4 * x + c]) - int(b[4 * x + c]));
    const std::size_t level = b[4 * x + 3] == 0 ? LevelTable::kTransparent : std::size_t(sum);
    const int tint = int(table.tint[level] & 0xff);
    const int alpha = int(table.alpha[level] & 0xff);
    for (std::size_t c = 0; c < 3; ++c)
      out[4 * x + c] = std::uint8_t(std::clamp(int(b[4 * x + c]) - tint, 0, alpha));
    out[4 * x + 3] = std::uint8_t(alpha);
  }
}

unsigned threadsFor(const RgbaPixels& black, unsigned requested) {
  unsigned threads = requested;
  if (threads == 0) {
    const bool large = std::int64_t{black.width} * black.height >= kPlateSeparationThreadedPixels;
    threads = large ? std::clamp(std::thread::hardware_concurrency(), 1u, 4u) : 1u;
  }
  return std::clamp(threads, 1u, unsigned(black.height));
}

// Runs work(first, end) over `threads` equal bands of [0, count), the first band on this thread.
template <typename Work>
void inBands(unsigned threads, int count, const Work& work) {
  std::vector<std::jthread> helpers;
  helpers.reserve(threads - 1);
  for (unsigned band = 1; band < threads; ++band) {
    helpers.emplace_back([&work, band, threads, count] {
      work(blockStart(int(band), count, int(threads)), blockStart(int(band) + 1, count, int(threads)));
    });
  }
  work(0, blockStart(1, count, int(threads)));
}

}  // namespace

// The statistics read only the small sample; the one pass over every pixel is the foreground's, split
// into bands of rows for large captures.
std::optional<DockForeground> extractDockForeground(const RgbaPixels& black, const RgbaPixels& white,
                                                    double width, double height, unsigned threads) {
  if (!comparable(black, white)) return std::nullopt;
  const auto plate = estimatePlate(takeSample(black, white), width, height);
  if (!plate) return std::nullopt;
  DockForeground foreground = emptyForeground(black, plate->frame);
  const LevelTable table = levelTable(*plate);
  inBands(threadsFor(black, threads), black.height,
          [&](int first, int end) { separateBand(black, white, foreground.rgba.data(), table, first, end); });
  return foreground;
}

// ---- The reference ----

std::optional<DockForeground> extractDockForegroundReference(const RgbaPixels& black, const RgbaPixels& white,
                                                             double width, double height) {
  if (!comparable(black, white)) return std::nullopt;
  const auto plate = estimatePlate(takeSample(black, white), width, height);
  if (!plate) return std::nullopt;
  DockForeground foreground = emptyForeground(black, plate->frame);
  const std::size_t pixels = std::size_t(black.width) * std::size_t(black.height);
  for (std::size_t p = 0; p < pixels; ++p) {
    const std::uint8_t* b = &black.bytes[4 * p];
    const std::uint8_t* w = &white.bytes[4 * p];
    std::uint8_t* out = &foreground.rgba[4 * p];
    if (b[3] == 0) continue;  // alpha below 0.002: stays (0, 0, 0, 0)
    int summed = 0;
    for (int c = 0; c < 3; ++c) summed += std::max(0, int(w[c]) - int(b[c]));
    const PassLevels levels = passLevels(summed, *plate);
    for (int c = 0; c < 3; ++c)
      out[c] = std::uint8_t(std::clamp(int(b[c]) - int(levels.tint), 0, int(levels.alpha)));
    out[3] = levels.alpha;
  }
  return foreground;
}

}  // namespace velmora
