#include "live/PlateSeparation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>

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

std::uint8_t boxAverage(std::uint32_t sum, std::uint32_t count) {
  return std::uint8_t((sum + count / 2) / count);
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
  return {std::uint8_t(std::lround((1.0 - pass) * 255.0)),
          std::uint8_t(std::lround(pass * plate.base * 255.0))};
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

// Box sums of one band of sample rows: the source rows under a sample row are added up column by
// column (a plain loop the compiler vectorises), then folded into the sample row once.
void sampleBand(const RgbaPixels& black, const RgbaPixels& white, Sample& sample, int firstRow, int endRow) {
  const std::size_t rowBytes = std::size_t{4} * std::size_t(black.width);
  std::vector<std::uint32_t> blackSums(rowBytes);
  std::vector<std::uint32_t> whiteSums(rowBytes);
  for (int sampleRow = firstRow; sampleRow < endRow; ++sampleRow) {
    std::fill(blackSums.begin(), blackSums.end(), 0u);
    std::fill(whiteSums.begin(), whiteSums.end(), 0u);
    const int top = blockStart(sampleRow, black.height, sample.rows);
    const int bottom = blockStart(sampleRow + 1, black.height, sample.rows);
    for (int row = top; row < bottom; ++row) {
      const std::uint8_t* b = black.bytes.data() + std::size_t(row) * rowBytes;
      const std::uint8_t* w = white.bytes.data() + std::size_t(row) * rowBytes;
      for (std::size_t i = 0; i < rowBytes; ++i) blackSums[i] += b[i];
      for (std::size_t i = 0; i < rowBytes; ++i) whiteSums[i] += w[i];
    }
    const int m = sample.columns;
    for (int column = 0; column < m; ++column) {
      const int left = blockStart(column, black.width, m);
      const int right = blockStart(column + 1, black.width, m);
      const auto count = std::uint32_t((bottom - top) * (right - left));
      const std::size_t to = std::size_t{4} * (std::size_t(sampleRow) * std::size_t(m) + std::size_t(column));
      for (int c = 0; c < 4; ++c) {
        std::uint32_t blackSum = 0;
        std::uint32_t whiteSum = 0;
        for (int x = left; x < right; ++x) {
          blackSum += blackSums[std::size_t(4 * x + c)];
          whiteSum += whiteSums[std::size_t(4 * x + c)];
        }
        sample.black[to + std::size_t(c)] = boxAverage(blackSum, count);
        sample.white[to + std::size_t(c)] = boxAverage(whiteSum, count);
      }
    }
  }
}

// Each pixel's alpha (low byte) and tint (high byte), by its summed difference.
using LevelTable = std::array<std::uint16_t, kSummedDifferences>;

LevelTable levelTable(const PlateEstimate& plate) {
  LevelTable table{};
  for (int summed = 0; summed < kSummedDifferences; ++summed) {
    const PassLevels levels = passLevels(summed, plate);
    table[std::size_t(summed)] = std::uint16_t(levels.alpha | (levels.tint << 8));
  }
  return table;
}

// The foreground of source rows [firstRow, endRow), in chunks that stay in the first-level cache: three
// plain loops, so that the compiler vectorises the first and the last, with the table lookup that
// stands in for a division per pixel in between.
void separateBand(const RgbaPixels& black, const RgbaPixels& white, std::uint8_t* out,
                  const LevelTable& table, int firstRow, int endRow) {
  constexpr std::size_t kChunk = 1024;
  std::array<std::uint16_t, kChunk> summed;
  std::array<std::uint16_t, kChunk> levels;
  const std::size_t begin = std::size_t(firstRow) * std::size_t(black.width);
  const std::size_t end = std::size_t(endRow) * std::size_t(black.width);
  for (std::size_t chunk = begin; chunk < end; chunk += kChunk) {
    const std::size_t count = std::min(kChunk, end - chunk);
    const std::uint8_t* b = black.bytes.data() + 4 * chunk;
    const std::uint8_t* w = white.bytes.data() + 4 * chunk;
    std::uint8_t* o = out + 4 * chunk;
    for (std::size_t x = 0; x < count; ++x) {
      int sum = 0;
      for (std::size_t c = 0; c < 3; ++c) {
        const int difference = int(w[4 * x + c]) - int(b[4 * x + c]);
        sum += difference > 0 ? difference : 0;
      }
      summed[x] = std::uint16_t(sum);
    }
    for (std::size_t x = 0; x < count; ++x) {
      // A transparent black pixel keeps nothing: an alpha of 0 clamps every colour to 0.
      levels[x] = b[4 * x + 3] == 0 ? std::uint16_t(0) : table[summed[x]];
    }
    for (std::size_t x = 0; x < count; ++x) {
      const int alpha = levels[x] & 0xff;
      const int tint = levels[x] >> 8;
      for (std::size_t c = 0; c < 3; ++c) {
        const int colour = int(b[4 * x + c]) - tint;
        o[4 * x + c] = std::uint8_t(std::min(std::max(colour, 0), alpha));
      }
      o[4 * x + 3] = std::uint8_t(alpha);
    }
  }
}

unsigned threadsFor(const RgbaPixels& black, unsigned requested, int sampleRows) {
  unsigned threads = requested;
  if (threads == 0) {
    const bool large = std::int64_t{black.width} * black.height >= kPlateSeparationThreadedPixels;
    threads = large ? std::clamp(std::thread::hardware_concurrency(), 1u, 4u) : 1u;
  }
  return std::clamp(threads, 1u, unsigned(sampleRows));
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

// Two passes over the screenshots: the sample's box sums, then the foreground with the estimate made
// from them; both split into bands of rows for large captures.
std::optional<DockForeground> extractDockForeground(const RgbaPixels& black, const RgbaPixels& white,
                                                    double width, double height, unsigned threads) {
  if (!comparable(black, white)) return std::nullopt;
  Sample sample = emptySample(black.width, black.height);
  const unsigned bands = threadsFor(black, threads, sample.rows);
  inBands(bands, sample.rows, [&](int first, int end) { sampleBand(black, white, sample, first, end); });
  const auto plate = estimatePlate(sample, width, height);
  if (!plate) return std::nullopt;
  DockForeground foreground = emptyForeground(black, plate->frame);
  const LevelTable table = levelTable(*plate);
  inBands(bands, black.height,
          [&](int first, int end) { separateBand(black, white, foreground.rgba.data(), table, first, end); });
  return foreground;
}

// ---- The reference ----

namespace {

Sample referenceSample(const RgbaPixels& black, const RgbaPixels& white) {
  Sample sample = emptySample(black.width, black.height);
  for (int row = 0; row < sample.rows; ++row) {
    for (int column = 0; column < sample.columns; ++column) {
      const int top = blockStart(row, black.height, sample.rows);
      const int bottom = blockStart(row + 1, black.height, sample.rows);
      const int left = blockStart(column, black.width, sample.columns);
      const int right = blockStart(column + 1, black.width, sample.columns);
      const auto count = std::uint32_t((bottom - top) * (right - left));
      const std::size_t to =
          std::size_t{4} * (std::size_t(row) * std::size_t(sample.columns) + std::size_t(column));
      for (int c = 0; c < 4; ++c) {
        std::uint32_t blackSum = 0;
        std::uint32_t whiteSum = 0;
        for (int y = top; y < bottom; ++y) {
          for (int x = left; x < right; ++x) {
            const std::size_t at =
                std::size_t{4} * (std::size_t(y) * std::size_t(black.width) + std::size_t(x));
            blackSum += black.bytes[at + std::size_t(c)];
            whiteSum += white.bytes[at + std::size_t(c)];
          }
        }
        sample.black[to + std::size_t(c)] = boxAverage(blackSum, count);
        sample.white[to + std::size_t(c)] = boxAverage(whiteSum, count);
      }
    }
  }
  return sample;
}

}  // namespace

std::optional<DockForeground> extractDockForegroundReference(const RgbaPixels& black, const RgbaPixels& white,
                                                             double width, double height) {
  if (!comparable(black, white)) return std::nullopt;
  const auto plate = estimatePlate(referenceSample(black, white), width, height);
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
