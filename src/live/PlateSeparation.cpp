#include "live/PlateSeparation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <thread>

// On x86-64 the baseline vector unit is always there; wider ones are chosen when the program runs.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELMORA_PLATE_X86 1
#include <immintrin.h>
#else
#define VELMORA_PLATE_X86 0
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

// One row of the sample of both screenshots: the statistics are counted a row at a time, as it is
// taken, so the sample never leaves the cache.
struct SampleRow {
  int columns = 0;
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

// The sample's columns and rows for a capture of `width` x `height` pixels.
std::pair<int, int> sampleSize(int width, int height) {
  const double scale = std::min(1.0, double(kSampleLongSide) / double(std::max(width, height)));
  return {std::max(1, int(width * scale)), std::max(1, int(height * scale))};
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

// Where each sample column reads: the byte offsets of its block's two middle pixels, and whether every
// block has them side by side (blocks two or more pixels wide), so that both can be read at once.
struct SampleColumns {
  std::vector<std::pair<std::size_t, std::size_t>> offsets;
  bool sideBySide = true;
};

void sampleRowPlainly(const std::uint8_t* upper, const std::uint8_t* lower, const SampleColumns& columns,
                      std::uint8_t* target) {
  for (const auto& [left, right] : columns.offsets) {
    for (std::size_t c = 0; c < 4; ++c) {
      const unsigned sum = upper[left + c] + upper[right + c] + lower[left + c] + lower[right + c];
      target[c] = std::uint8_t((sum + 2) / 4);
    }
    target += 4;
  }
}

bool isGrey(const std::uint8_t* pixel) {
  return std::abs(int(pixel[1]) - int(pixel[0])) <= kGreyTolerance &&
         std::abs(int(pixel[2]) - int(pixel[0])) <= kGreyTolerance;
}

// How many nearly opaque sample pixels each row and column holds, and the histogram of the plain
// grey plate pixels' bins.
struct SampleCounts {
  SampleCounts(int columns, int rows)
      : rowCounts(std::size_t(rows), 0), columnCounts(std::size_t(columns), 0) {}

  std::vector<int> rowCounts;
  std::vector<int> columnCounts;
  std::vector<int> histogram = std::vector<int>(kBinsPerSide * kBinsPerSide, 0);
  // The bins counted at all, so that the mode looks at those alone.
  std::vector<int> counted;
};

// Plate pixels come in long runs of one bin: a run is added to the histogram when another begins.
struct BinRuns {
  int bin = 0;
  int length = 0;

  void add(int next, SampleCounts& counts) {
    if (next != bin) {
      end(counts);
      bin = next;
    }
    ++length;
  }
  void end(SampleCounts& counts) {
    if (length == 0) return;
    if (counts.histogram[std::size_t(bin)] == 0) counts.counted.push_back(bin);
    counts.histogram[std::size_t(bin)] += length;
    length = 0;
  }
};

// Counts a sample row from column `column` on, one pixel at a time; gives its opaque count there.
int countRowPlainly(const SampleRow& sample, int column, SampleCounts& counts, BinRuns& runs) {
  const std::uint8_t* black = &sample.black[std::size_t{4} * std::size_t(column)];
  const std::uint8_t* white = &sample.white[std::size_t{4} * std::size_t(column)];
  int rowCount = 0;
  for (; column < sample.columns; ++column, black += 4, white += 4) {
    if (black[3] < kOpaqueAlpha) continue;
    ++rowCount;
    ++counts.columnCounts[std::size_t(column)];
    if (int(white[0]) - int(black[0]) >= kPlateRedDifference && isGrey(black) && isGrey(white))
      runs.add((black[0] / 2) * kBinsPerSide + white[0] / 2, counts);
  }
  return rowCount;
}

int countWholeRowPlainly(const SampleRow& sample, SampleCounts& counts, BinRuns& runs) {
  return countRowPlainly(sample, 0, counts, runs);
}

// The statistics of both screenshots scaled down by sampling each block at its centre between its
// four middle pixels, as a bilinear scale does: smooth enough for counts and a histogram, and it reads
// only a few pixels of each block. A capture within the sample's size is taken as it is.
// `takeRow(upper, lower, columns, target)` fills one row of one sample from the two source rows it
// reads; `countRow(sampleRow, counts, runs)` counts a sample row and gives its opaque count.
template <typename TakeRow, typename CountRow>
SampleCounts countSample(const RgbaPixels& black, const RgbaPixels& white, const TakeRow& takeRow,
                         const CountRow& countRow) {
  const auto [columnCount, rowCount] = sampleSize(black.width, black.height);
  SampleColumns columns;
  for (int column = 0; column < columnCount; ++column) {
    const auto [left, right] = blockMiddle(column, black.width, columnCount);
    columns.offsets.emplace_back(std::size_t{4} * std::size_t(left), std::size_t{4} * std::size_t(right));
    columns.sideBySide = columns.sideBySide && right == left + 1;
  }
  SampleRow sample{columnCount, std::vector<std::uint8_t>(std::size_t{4} * std::size_t(columnCount)),
                   std::vector<std::uint8_t>(std::size_t{4} * std::size_t(columnCount))};
  SampleCounts counts(columnCount, rowCount);
  BinRuns runs;
  const std::size_t rowBytes = std::size_t{4} * std::size_t(black.width);
  for (int row = 0; row < rowCount; ++row) {
    const auto [top, bottom] = blockMiddle(row, black.height, rowCount);
    for (const auto& [from, into] : {std::pair{&black, &sample.black}, std::pair{&white, &sample.white}}) {
      takeRow(from->bytes.data() + std::size_t(top) * rowBytes,
              from->bytes.data() + std::size_t(bottom) * rowBytes, columns, into->data());
    }
    counts.rowCounts[std::size_t(row)] = countRow(sample, counts, runs);
  }
  runs.end(counts);
  return counts;
}

// The plate's bounds from the opaque coverage of rows and columns, and its tint and transmission from
// the most common pair of reds among its plain grey pixels.
std::optional<PlateEstimate> estimatePlate(const SampleCounts& counts, double width, double height) {
  const int m = int(counts.columnCounts.size());
  const int n = int(counts.rowCounts.size());
  auto firstAndLast = [](const std::vector<int>& along, int across) -> std::optional<std::pair<int, int>> {
    auto covered = [across](int count) { return count * 2 >= across; };
    const auto first = std::find_if(along.begin(), along.end(), covered);
    if (first == along.end()) return std::nullopt;
    const auto last = std::find_if(along.rbegin(), along.rend(), covered);
    return std::pair{int(first - along.begin()), int(along.rend() - last) - 1};
  };
  const auto columns = firstAndLast(counts.columnCounts, n);
  const auto rows = firstAndLast(counts.rowCounts, m);
  if (!columns || !rows) return std::nullopt;

  // Equal counts go to the lowest bin, so the same pair of screenshots always separates the same way.
  int bestBin = 0;
  int bestCount = 0;
  for (int bin : counts.counted) {
    const int count = counts.histogram[std::size_t(bin)];
    if (count > bestCount || (count == bestCount && bin < bestBin)) {
      bestBin = bin;
      bestCount = count;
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

// A foreground of the capture's size whose pixels are left unset, for a pass that writes every one.
DockForeground unsetForeground(const RgbaPixels& black, const Rect& frame) {
  DockForeground foreground;
  foreground.width = black.width;
  foreground.height = black.height;
  foreground.rgba.resize(std::size_t{4} * std::size_t(black.width) * std::size_t(black.height));
  foreground.plateFrame = frame;
  return foreground;
}

// A foreground all transparent, for a pass that writes only the pixels that show.
DockForeground emptyForeground(const RgbaPixels& black, const Rect& frame) {
  DockForeground foreground = unsetForeground(black, frame);
  std::fill(foreground.rgba.begin(), foreground.rgba.end(), std::uint8_t{0});
  return foreground;
}

bool comparable(const RgbaPixels& black, const RgbaPixels& white) {
  return black.width == white.width && black.height == white.height && wellFormed(black) && wellFormed(white);
}

// ---- The fast separation ----

// Per summed difference, one word for the whole pixel: the tint to take off each colour in the red,
// green and blue bytes and the alpha in the top byte. The last entry, of no difference a pixel can
// have, is the one of pixels transparent over black: all zero, so nothing is kept.
constexpr std::size_t kTransparentLevel = 1023;
using LevelTable = std::array<std::uint32_t, kTransparentLevel + 1>;

LevelTable levelTable(const PlateEstimate& plate) {
  LevelTable table{};
  for (int summed = 0; summed < kSummedDifferences; ++summed) {
    const PassLevels levels = passLevels(summed, plate);
    table[std::size_t(summed)] = std::uint32_t(levels.tint) * 0x00010101u | std::uint32_t(levels.alpha) << 24;
  }
  return table;
}

// One pixel of the pass, as every vector version does it: byte order in memory is red, green, blue,
// alpha, so a pixel read as a little-endian word has alpha in its top byte.
void separatePixel(const std::uint8_t* b, const std::uint8_t* w, std::uint8_t* out, const LevelTable& table) {
  int sum = 0;
  for (std::size_t c = 0; c < 3; ++c) sum += std::max(0, int(w[c]) - int(b[c]));
  const std::uint32_t entry = table[b[3] == 0 ? kTransparentLevel : std::size_t(sum)];
  const int tint = int(entry & 0xff);
  const int alpha = int(entry >> 24);
  for (std::size_t c = 0; c < 3; ++c) out[c] = std::uint8_t(std::clamp(int(b[c]) - tint, 0, alpha));
  out[3] = std::uint8_t(alpha);
}

#if VELMORA_PLATE_X86
// GCC's 512-bit shift intrinsics start from a deliberately undefined vector, which it then reports as
// maybe uninitialised once they are inlined here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

__m128i loadPixel(const std::uint8_t* at) {
  std::int32_t word;
  std::memcpy(&word, at, sizeof word);
  return _mm_cvtsi32_si128(word);
}

__m128i loadPixelPairs(const std::uint8_t* first, const std::uint8_t* second) {
  const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first));
  return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(low), reinterpret_cast<const double*>(second)));
}

// The rounded quarter of each 16-bit channel sum, as bytes.
__m128i roundedQuarter(__m128i sums) {
  return _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(sums, _mm_set1_epi16(2)), 2), _mm_setzero_si128());
}

// Sample pixels from `column` on as sampleRowPlainly makes them, where every block's middle pixels lie
// side by side: eight at a time, both middle pixels of a block read at once. Gives where it stopped.
__attribute__((target("avx512f,avx512bw"))) std::size_t sampleLanesWidest(const std::uint8_t* upper,
                                                                          const std::uint8_t* lower,
                                                                          const SampleColumns& columns,
                                                                          std::size_t column,
                                                                          std::uint8_t* target) {
  const __m512i evenQuads = _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14);
  const auto& offsets = columns.offsets;
  for (; column + 8 <= offsets.size(); column += 8) {
    const auto pairs = [&](const std::uint8_t* row, std::size_t block) {
      return loadPixelPairs(row + offsets[block].first, row + offsets[block + 1].first);
    };
    // Both middle pixels of eight blocks of one row, one block in each 64-bit lane.
    __m512i above = _mm512_castsi128_si512(pairs(upper, column));
    __m512i below = _mm512_castsi128_si512(pairs(lower, column));
    above = _mm512_inserti32x4(above, pairs(upper, column + 2), 1);
    below = _mm512_inserti32x4(below, pairs(lower, column + 2), 1);
    above = _mm512_inserti32x4(above, pairs(upper, column + 4), 2);
    below = _mm512_inserti32x4(below, pairs(lower, column + 4), 2);
    above = _mm512_inserti32x4(above, pairs(upper, column + 6), 3);
    below = _mm512_inserti32x4(below, pairs(lower, column + 6), 3);
    // Widened to 16 bits, each 128-bit lane holds one block's two middle pixels of both rows.
    __m512i firstFour = _mm512_add_epi16(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(above)),
                                         _mm512_cvtepu8_epi16(_mm512_castsi512_si256(below)));
    __m512i lastFour = _mm512_add_epi16(_mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(above, 1)),
                                        _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(below, 1)));
    firstFour = _mm512_add_epi16(firstFour, _mm512_bsrli_epi128(firstFour, 8));
    lastFour = _mm512_add_epi16(lastFour, _mm512_bsrli_epi128(lastFour, 8));
    const __m512i sums = _mm512_permutex2var_epi64(firstFour, evenQuads, lastFour);
    const __m512i means = _mm512_srli_epi16(_mm512_add_epi16(sums, _mm512_set1_epi16(2)), 2);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + 4 * column), _mm512_cvtepi16_epi8(means));
  }
  return column;
}

// One sample row as sampleRowPlainly makes it, with the widest vectors `kernel` allows.
void sampleRowFast(PlateKernel kernel, const std::uint8_t* upper, const std::uint8_t* lower,
                   const SampleColumns& columns, std::uint8_t* target) {
  const __m128i zero = _mm_setzero_si128();
  const std::size_t count = columns.offsets.size();
  std::size_t column = 0;
  if (columns.sideBySide && kernel == PlateKernel::widest)
    column = sampleLanesWidest(upper, lower, columns, column, target);
  // Side by side, two at a time from one eight-byte read per source row each.
  for (; columns.sideBySide && column + 2 <= count; column += 2) {
    const std::size_t first = columns.offsets[column].first;
    const std::size_t second = columns.offsets[column + 1].first;
    const __m128i above = loadPixelPairs(upper + first, upper + second);
    const __m128i below = loadPixelPairs(lower + first, lower + second);
    const __m128i firstSums = _mm_add_epi16(_mm_unpacklo_epi8(above, zero), _mm_unpacklo_epi8(below, zero));
    const __m128i secondSums = _mm_add_epi16(_mm_unpackhi_epi8(above, zero), _mm_unpackhi_epi8(below, zero));
    const __m128i sums =
        _mm_add_epi16(_mm_unpacklo_epi64(firstSums, secondSums), _mm_unpackhi_epi64(firstSums, secondSums));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(target + 4 * column), roundedQuarter(sums));
  }
  for (; column < count; ++column) {
    const auto [left, right] = columns.offsets[column];
    const __m128i above = _mm_unpacklo_epi32(loadPixel(upper + left), loadPixel(upper + right));
    const __m128i below = _mm_unpacklo_epi32(loadPixel(lower + left), loadPixel(lower + right));
    __m128i sums = _mm_add_epi16(_mm_unpacklo_epi8(above, zero), _mm_unpacklo_epi8(below, zero));
    sums = _mm_add_epi16(sums, _mm_srli_si128(sums, 8));
    const std::int32_t mean = _mm_cvtsi128_si32(roundedQuarter(sums));
    std::memcpy(target + 4 * column, &mean, sizeof mean);
  }
}

// Adds the plate pixels of a group of lanes, in `lanes`, to the runs one at a time; the callers add
// them all at once where they all continue the current run, which is how plate pixels mostly come.
template <std::size_t Lanes>
void addPlateLanes(const std::array<int, Lanes>& bins, unsigned lanes, SampleCounts& counts, BinRuns& runs) {
  for (std::size_t lane = 0; lane < Lanes; ++lane) {
    if (lanes & (1u << lane)) runs.add(bins[lane], counts);
  }
}

// The lanes whose pixel is grey: green and blue within the tolerance of red.
__m128i greyLanes(__m128i pixels) {
  const __m128i red = _mm_and_si128(pixels, _mm_set1_epi32(0xff));
  const __m128i reds = _mm_or_si128(red, _mm_or_si128(_mm_slli_epi32(red, 8), _mm_slli_epi32(red, 16)));
  const __m128i distance = _mm_or_si128(_mm_subs_epu8(pixels, reds), _mm_subs_epu8(reds, pixels));
  const __m128i beyond = _mm_subs_epu8(distance, _mm_set1_epi8(kGreyTolerance));
  return _mm_cmpeq_epi32(_mm_and_si128(beyond, _mm_set1_epi32(0x00ffff00)), _mm_setzero_si128());
}

// Counts sample pixels from `column` on as countRowPlainly does, four at a time; gives their opaque
// count and leaves `column` where it stopped.
int countLanes(const std::uint8_t* black, const std::uint8_t* white, int& column, int columns,
               SampleCounts& counts, BinRuns& runs) {
  const __m128i low = _mm_set1_epi32(0xff);
  __m128i opaqueCount = _mm_setzero_si128();
  alignas(16) std::array<int, 4> bins;
  for (; column + 4 <= columns; column += 4) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(black + 4 * column));
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(white + 4 * column));
    const __m128i opaque = _mm_cmpgt_epi32(_mm_srli_epi32(b, 24), _mm_set1_epi32(kOpaqueAlpha - 1));
    opaqueCount = _mm_sub_epi32(opaqueCount, opaque);
    auto* columnCount = reinterpret_cast<__m128i*>(&counts.columnCounts[std::size_t(column)]);
    _mm_storeu_si128(columnCount, _mm_sub_epi32(_mm_loadu_si128(columnCount), opaque));
    const __m128i redB = _mm_and_si128(b, low);
    const __m128i redW = _mm_and_si128(w, low);
    const __m128i apart = _mm_cmpgt_epi32(_mm_sub_epi32(redW, redB), _mm_set1_epi32(kPlateRedDifference - 1));
    const __m128i plate =
        _mm_and_si128(_mm_and_si128(opaque, apart), _mm_and_si128(greyLanes(b), greyLanes(w)));
    const unsigned lanes = unsigned(_mm_movemask_ps(_mm_castsi128_ps(plate)));
    if (lanes == 0) continue;
    const __m128i bin = _mm_or_si128(_mm_slli_epi32(_mm_srli_epi32(redB, 1), 7), _mm_srli_epi32(redW, 1));
    if (lanes == 0xf && runs.length > 0 &&
        _mm_movemask_epi8(_mm_cmpeq_epi32(bin, _mm_set1_epi32(runs.bin))) == 0xffff) {
      runs.length += 4;
      continue;
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(bins.data()), bin);
    addPlateLanes(bins, lanes, counts, runs);
  }
  alignas(16) std::array<int, 4> opaqueLanes;
  _mm_store_si128(reinterpret_cast<__m128i*>(opaqueLanes.data()), opaqueCount);
  return opaqueLanes[0] + opaqueLanes[1] + opaqueLanes[2] + opaqueLanes[3];
}

// The lanes whose pixel is not grey.
__attribute__((target("avx512f,avx512bw"))) __mmask16 notGreyLanes(__m512i pixels) {
  // Red copied into the green and blue bytes, alpha cleared.
  const __m512i redEverywhere =
      _mm512_set4_epi32(int(0x800c0c0cu), int(0x80080808u), int(0x80040404u), int(0x80000000u));
  const __m512i reds = _mm512_shuffle_epi8(pixels, redEverywhere);
  const __m512i distance = _mm512_or_si512(_mm512_subs_epu8(pixels, reds), _mm512_subs_epu8(reds, pixels));
  const __m512i beyond = _mm512_subs_epu8(distance, _mm512_set1_epi8(kGreyTolerance));
  return _mm512_test_epi32_mask(beyond, _mm512_set1_epi32(0x00ffff00));
}

// countLanes sixteen at a time.
__attribute__((target("avx512f,avx512bw"))) int countLanesWidest(const std::uint8_t* black,
                                                                 const std::uint8_t* white, int& column,
                                                                 int columns, SampleCounts& counts,
                                                                 BinRuns& runs) {
  const __m512i low = _mm512_set1_epi32(0xff);
  int opaqueCount = 0;
  alignas(64) std::array<int, 16> bins;
  for (; column + 16 <= columns; column += 16) {
    const __m512i b = _mm512_loadu_si512(black + 4 * column);
    const __m512i w = _mm512_loadu_si512(white + 4 * column);
    const __mmask16 opaque =
        _mm512_cmpgt_epu32_mask(_mm512_srli_epi32(b, 24), _mm512_set1_epi32(kOpaqueAlpha - 1));
    opaqueCount += __builtin_popcount(opaque);
    int* columnCount = &counts.columnCounts[std::size_t(column)];
    const __m512i before = _mm512_loadu_si512(columnCount);
    _mm512_storeu_si512(columnCount, _mm512_mask_add_epi32(before, opaque, before, _mm512_set1_epi32(1)));
    const __m512i redB = _mm512_and_si512(b, low);
    const __m512i redW = _mm512_and_si512(w, low);
    const __mmask16 apart =
        _mm512_cmpgt_epi32_mask(_mm512_sub_epi32(redW, redB), _mm512_set1_epi32(kPlateRedDifference - 1));
    const unsigned lanes = unsigned(opaque & apart & ~(notGreyLanes(b) | notGreyLanes(w))) & 0xffffu;
    if (lanes == 0) continue;
    const __m512i bin =
        _mm512_or_si512(_mm512_slli_epi32(_mm512_srli_epi32(redB, 1), 7), _mm512_srli_epi32(redW, 1));
    if (lanes == 0xffff && runs.length > 0 &&
        _mm512_cmpeq_epi32_mask(bin, _mm512_set1_epi32(runs.bin)) == 0xffff) {
      runs.length += 16;
      continue;
    }
    _mm512_store_si512(bins.data(), bin);
    addPlateLanes(bins, lanes, counts, runs);
  }
  return opaqueCount;
}

// The pass eight pixels at a time, the table read by one gather; gives where it stopped. Runs of one
// level (bare plate, opaque icon, the transparent margin) fill most of a capture: one read of the
// table serves them, and only mixed runs pay for the gather.
__attribute__((target("avx2"))) std::size_t separateWide(const std::uint8_t* b, const std::uint8_t* w,
                                                         std::uint8_t* out, const LevelTable& table,
                                                         std::size_t x, std::size_t end) {
  const __m256i firstThreeBytes = _mm256_set1_epi32(0x00010101);
  const __m256i ones = _mm256_set1_epi16(1);
  const __m256i alphaByte = _mm256_set1_epi32(int(0xff000000u));
  const __m256i colourBytes = _mm256_set1_epi32(0x00ffffff);
  const __m256i transparent = _mm256_set1_epi32(int(kTransparentLevel));
  const __m256i topByte = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15,  //
                                           3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
  const int* levels = reinterpret_cast<const int*>(table.data());
  for (; x + 8 <= end; x += 8) {
    const __m256i bp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 4 * x));
    const __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(bp, alphaByte), _mm256_setzero_si256());
    if (_mm256_movemask_epi8(clear) == -1) {  // transparent
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), _mm256_setzero_si256());
      continue;
    }
    const __m256i wp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 4 * x));
    const __m256i d = _mm256_subs_epu8(wp, bp);  // max(0, white - black) per byte
    const __m256i sum = _mm256_madd_epi16(_mm256_maddubs_epi16(d, firstThreeBytes), ones);
    const __m256i index = _mm256_or_si256(sum, _mm256_and_si256(clear, transparent));
    const int first = _mm256_cvtsi256_si32(index);
    const __m256i same = _mm256_cmpeq_epi32(index, _mm256_set1_epi32(first));
    const __m256i entry = _mm256_movemask_epi8(same) == -1 ? _mm256_set1_epi32(levels[first])
                                                           : _mm256_i32gather_epi32(levels, index, 4);
    const __m256i alpha = _mm256_shuffle_epi8(entry, topByte);
    const __m256i colour = _mm256_min_epu8(_mm256_subs_epu8(bp, _mm256_and_si256(entry, colourBytes)), alpha);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x),
                        _mm256_blendv_epi8(colour, entry, alphaByte));
  }
  return x;
}

// separateWide sixteen pixels at a time.
__attribute__((target("avx512f,avx512bw"))) std::size_t separateWidest(const std::uint8_t* b,
                                                                       const std::uint8_t* w,
                                                                       std::uint8_t* out,
                                                                       const LevelTable& table, std::size_t x,
                                                                       std::size_t end) {
  const __m512i firstThreeBytes = _mm512_set1_epi32(0x00010101);
  const __m512i ones = _mm512_set1_epi16(1);
  const __m512i alphaByte = _mm512_set1_epi32(int(0xff000000u));
  const __m512i colourBytes = _mm512_set1_epi32(0x00ffffff);
  const __m512i transparent = _mm512_set1_epi32(int(kTransparentLevel));
  const __m512i topByte = _mm512_set4_epi32(0x0f0f0f0f, 0x0b0b0b0b, 0x07070707, 0x03030303);
  const int* levels = reinterpret_cast<const int*>(table.data());
  for (; x + 16 <= end; x += 16) {
    const __m512i bp = _mm512_loadu_si512(b + 4 * x);
    const __mmask16 clear = _mm512_testn_epi32_mask(bp, alphaByte);
    if (clear == 0xffff) {  // transparent
      _mm512_storeu_si512(out + 4 * x, _mm512_setzero_si512());
      continue;
    }
    const __m512i wp = _mm512_loadu_si512(w + 4 * x);
    const __m512i d = _mm512_subs_epu8(wp, bp);
    const __m512i sum = _mm512_madd_epi16(_mm512_maddubs_epi16(d, firstThreeBytes), ones);
    const __m512i index = _mm512_mask_mov_epi32(sum, clear, transparent);
    const int first = _mm512_cvtsi512_si32(index);
    const __m512i entry = _mm512_cmpeq_epi32_mask(index, _mm512_set1_epi32(first)) == 0xffff
                              ? _mm512_set1_epi32(levels[first])
                              : _mm512_i32gather_epi32(index, levels, 4);
    const __m512i alpha = _mm512_shuffle_epi8(entry, topByte);
    const __m512i colour = _mm512_min_epu8(_mm512_subs_epu8(bp, _mm512_and_si512(entry, colourBytes)), alpha);
    _mm512_storeu_si512(out + 4 * x, _mm512_mask_blend_epi8(0x8888888888888888ull, colour, entry));
  }
  return x;
}

// The pass four pixels at a time, with the processor's baseline vector unit.
std::size_t separateLanes(const std::uint8_t* b, const std::uint8_t* w, std::uint8_t* out,
                          const LevelTable& table, std::size_t x, std::size_t end) {
  const __m128i low = _mm_set1_epi32(0xff);
  const __m128i alphaByte = _mm_set1_epi32(int(0xff000000u));
  const __m128i transparent = _mm_set1_epi32(int(kTransparentLevel));
  const __m128i colourBytes = _mm_set1_epi32(0x00ffffff);
  alignas(16) std::array<std::uint32_t, 4> index;
  for (; x + 4 <= end; x += 4) {
    const __m128i bp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * x));
    const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(bp, alphaByte), _mm_setzero_si128());
    if (_mm_movemask_epi8(clear) == 0xffff) {  // transparent
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_setzero_si128());
      continue;
    }
    const __m128i wp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4 * x));
    const __m128i d = _mm_subs_epu8(wp, bp);  // max(0, white - black) per byte
    __m128i sum = _mm_add_epi32(_mm_and_si128(d, low), _mm_and_si128(_mm_srli_epi32(d, 8), low));
    sum = _mm_add_epi32(sum, _mm_and_si128(_mm_srli_epi32(d, 16), low));
    _mm_store_si128(reinterpret_cast<__m128i*>(index.data()),
                    _mm_or_si128(sum, _mm_and_si128(clear, transparent)));
    const auto level = [&](std::size_t i) { return int(table[index[i]]); };
    const __m128i entry = _mm_setr_epi32(level(0), level(1), level(2), level(3));
    __m128i alpha = _mm_srli_epi32(entry, 24);
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    const __m128i colour = _mm_min_epu8(_mm_subs_epu8(bp, _mm_and_si128(entry, colourBytes)), alpha);
    const __m128i pixel =
        _mm_or_si128(_mm_and_si128(colour, colourBytes), _mm_andnot_si128(colourBytes, entry));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), pixel);
  }
  return x;
}
#pragma GCC diagnostic pop
#else
void sampleRowFast(PlateKernel, const std::uint8_t* upper, const std::uint8_t* lower,
                   const SampleColumns& columns, std::uint8_t* target) {
  sampleRowPlainly(upper, lower, columns, target);
}
#endif

bool kernelRuns(PlateKernel kernel) {
#if VELMORA_PLATE_X86
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  switch (kernel) {
    case PlateKernel::widest:
      return avx512;
    case PlateKernel::wide:
      return avx2;
    default:
      return true;
  }
#else
  return kernel == PlateKernel::automatic || kernel == PlateKernel::portable;
#endif
}

// The kernel asked for where this processor runs it, otherwise the widest one it runs.
PlateKernel chosen(PlateKernel kernel) {
  if (kernel != PlateKernel::automatic && kernelRuns(kernel)) return kernel;
  if (kernelRuns(PlateKernel::widest)) return PlateKernel::widest;
  if (kernelRuns(PlateKernel::wide)) return PlateKernel::wide;
  return PlateKernel::portable;
}

// One sample row as countRowPlainly counts it, many pixels at a time.
int countRowFast(PlateKernel kernel, const SampleRow& sample, SampleCounts& counts, BinRuns& runs) {
  int column = 0;
  int opaque = 0;
#if VELMORA_PLATE_X86
  const std::uint8_t* black = sample.black.data();
  const std::uint8_t* white = sample.white.data();
  if (kernel == PlateKernel::widest)
    opaque += countLanesWidest(black, white, column, sample.columns, counts, runs);
  opaque += countLanes(black, white, column, sample.columns, counts, runs);
#else
  (void)kernel;
#endif
  return opaque + countRowPlainly(sample, column, counts, runs);
}

// The foreground of source rows [firstRow, endRow) into `out`, every pixel of them written once (its
// bytes start out unset): their summed differences, the table lookup that stands in for a division per
// pixel, and their colours, many pixels at a time. Runs of pixels transparent over black become zero,
// unread in the white screenshot.
void separateBand(PlateKernel kernel, const RgbaPixels& black, const RgbaPixels& white, std::uint8_t* out,
                  const LevelTable& table, int firstRow, int endRow) {
  const std::size_t end = std::size_t(endRow) * std::size_t(black.width);
  const std::uint8_t* b = black.bytes.data();
  const std::uint8_t* w = white.bytes.data();
  std::size_t x = std::size_t(firstRow) * std::size_t(black.width);
#if VELMORA_PLATE_X86
  if (kernel == PlateKernel::widest) x = separateWidest(b, w, out, table, x, end);
  if (kernel == PlateKernel::widest || kernel == PlateKernel::wide)
    x = separateWide(b, w, out, table, x, end);
  x = separateLanes(b, w, out, table, x, end);
#else
  (void)kernel;
#endif
  for (; x < end; ++x) separatePixel(b + 4 * x, w + 4 * x, out + 4 * x, table);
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
                                                    double width, double height, unsigned threads,
                                                    PlateKernel kernel) {
  if (!comparable(black, white)) return std::nullopt;
  kernel = chosen(kernel);
  const auto takeRow = [kernel](const std::uint8_t* upper, const std::uint8_t* lower,
                                const SampleColumns& columns, std::uint8_t* target) {
    sampleRowFast(kernel, upper, lower, columns, target);
  };
  const auto countRow = [kernel](const SampleRow& sample, SampleCounts& counts, BinRuns& runs) {
    return countRowFast(kernel, sample, counts, runs);
  };
  const auto plate = estimatePlate(countSample(black, white, takeRow, countRow), width, height);
  if (!plate) return std::nullopt;
  DockForeground foreground = unsetForeground(black, plate->frame);
  const LevelTable table = levelTable(*plate);
  inBands(threadsFor(black, threads), black.height, [&](int first, int end) {
    separateBand(kernel, black, white, foreground.rgba.data(), table, first, end);
  });
  return foreground;
}

bool plateKernelRuns(PlateKernel kernel) {
  return kernelRuns(kernel);
}

// ---- The reference ----

std::optional<DockForeground> extractDockForegroundReference(const RgbaPixels& black, const RgbaPixels& white,
                                                             double width, double height) {
  if (!comparable(black, white)) return std::nullopt;
  const auto plate =
      estimatePlate(countSample(black, white, sampleRowPlainly, countWholeRowPlainly), width, height);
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
