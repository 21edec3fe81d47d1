/*
 * Builds pairs of screenshots, one over black and one over white, from a known foreground, and
 * checks that the separation gives that foreground and the plate's frame back. A `Scene` is filled
 * in a fixed order: foreground and plate edges first, then `capture`, which composites both
 * screenshots from them. Small hand-made bitmaps probe the limits at which a pair is refused.
 * Finally the fast kernels are compared with the plain reference on random and regular scenes,
 * byte for byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>

#include "live/PatternedAllocations.h"
#include "live/PlateSeparation.h"

namespace velmora {
namespace {

// Tightly packed RGBA, four bytes a pixel with no padding between rows. It starts as all zeros,
// which means fully transparent.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;

  Bitmap(int w, int h) : width(w), height(h), bytes(std::size_t(4 * w * h), 0) {}
  std::uint8_t* at(int x, int y) { return &bytes[std::size_t(4 * (y * width + x))]; }
  const std::uint8_t* at(int x, int y) const { return &bytes[std::size_t(4 * (y * width + x))]; }
  void set(int x, int y, int r, int g, int b, int a) {
    std::uint8_t* p = at(x, y);
    p[0] = std::uint8_t(r), p[1] = std::uint8_t(g), p[2] = std::uint8_t(b), p[3] = std::uint8_t(a);
  }
  // A view of `bytes`, not a copy: the bitmap has to outlive it.
  RgbaPixels pixels() const { return {width, height, bytes}; }
};

// A premultiplied foreground pixel over a plate of the given tint and transmission (0 to 255).
struct Scene {
  Bitmap foreground;
  Bitmap black;
  Bitmap white;
  int plateLeft, plateTop, plateRight, plateBottom;  // pixels, inclusive, rows from the top

  // The margins above and below differ so that a frame measured from the wrong edge shows. At 400
  // x 90 the plate covers columns 20 to 379 and rows 11 to 80, leaving 11 rows above and 9 below.
  Scene(int w, int h) : foreground(w, h), black(w, h), white(w, h) {
    plateLeft = w / 20, plateRight = w - 1 - w / 20;
    plateTop = h / 8, plateBottom = h - 1 - h / 10;
  }

  bool onPlate(int x, int y) const {
    return x >= plateLeft && x <= plateRight && y >= plateTop && y <= plateBottom;
  }

  // The Dock's compositing: what shows over a background of `ground` through the plate.
  void capture(int base, int transmission) {
    for (int y = 0; y < black.height; ++y) {
      for (int x = 0; x < black.width; ++x) {
        if (!onPlate(x, y)) continue;
        const std::uint8_t* f = foreground.at(x, y);
        const double through = 1.0 - f[3] / 255.0;
        for (int c = 0; c < 3; ++c) {
          // For the shadow (20, alpha 128) with base 60 and transmission 100, 0.498 shows through:
          // 20 + 29.9 gives 50 over black and 20 + 79.7 gives 100 over white. The difference of 50
          // is half the transmission. Since colours are premultiplied, the sum stays within a byte
          // as long as base + transmission does.
          black.at(x, y)[c] = std::uint8_t(std::lround(f[c] + through * base));
          white.at(x, y)[c] = std::uint8_t(std::lround(f[c] + through * (base + transmission)));
        }
        black.at(x, y)[3] = white.at(x, y)[3] = 255;
      }
    }
  }
};

// Opaque tiles of several colours along the plate, with a half-transparent shadow under each.
Scene dockScene(int w, int h) {
  Scene scene(w, h);
  // Two thirds of the plate's height, centred, so tiles and the shadow row below them stay on the
  // plate. At 400 x 90 this gives six tiles of 46 pixels from column 31 on, 57 apart; the gaps
  // leave bare plate to estimate from.
  const int tile = (scene.plateBottom - scene.plateTop) * 2 / 3;
  const int top = scene.plateTop + (scene.plateBottom - scene.plateTop - tile) / 2;
  int index = 0;
  for (int left = scene.plateLeft + tile / 4; left + tile <= scene.plateRight;
       left += tile + tile / 4, ++index) {
    // `*` and `%` group from the left, so each product is reduced before it is added or
    // subtracted. Red stays within 40 to 239, green within 41 to 220 and blue within 90 to 249,
    // however many tiles fit.
    const int r = 40 + index * 37 % 200, g = 220 - index * 23 % 180, b = 90 + index * 51 % 160;
    for (int y = top; y < top + tile; ++y) {
      for (int x = left; x < left + tile; ++x) scene.foreground.set(x, y, r, g, b, 255);
    }
    for (int x = left; x < left + tile; ++x) scene.foreground.set(x, top + tile, 20, 20, 20, 128);
  }
  scene.capture(60, 100);
  return scene;
}

TEST(PlateSeparation, RecoversTheForegroundAndThePlateFrame) {
  // Sampled at full size, and at a quarter with blocks of uneven width.
  for (const auto& [w, h] : {std::pair{400, 90}, std::pair{2600, 160}}) {
    SCOPED_TRACE(w);
    const Scene scene = dockScene(w, h);
    // Two pixels to a point, so the expected frames below are pixel counts halved.
    const double pointsWide = w / 2.0, pointsHigh = h / 2.0;
    const auto result =
        extractDockForeground(scene.black.pixels(), scene.white.pixels(), pointsWide, pointsHigh);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->width, w);
    ASSERT_EQ(result->height, h);
    // One largest error for the whole picture, so a fault gives one failure and not one for every
    // channel.
    int worst = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* got = &result->rgba[std::size_t(4 * (y * w + x))];
        const std::uint8_t* want = scene.foreground.at(x, y);
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(got[c]) - int(want[c])));
      }
    }
    EXPECT_LE(worst, 1) << "the foreground within rounding, the bare plate and the outside transparent";

    // The sample is at most 640 pixels wide. A width of 400 is sampled pixel by pixel, half a
    // point each; 2600 gives 1300 / 640, about 2.03 points, and the frame can be no finer than
    // that.
    const double sample = w > 640 ? pointsWide / 640 : 0.5;  // points per sample pixel
    const Rect& frame = result->plateFrame;
    EXPECT_NEAR(frame.origin.x, scene.plateLeft / 2.0, sample);
    // The frame's y counts from the bottom while rows count from the top: at 400 x 90 the plate
    // ends at row 80, so y is (89 - 80) / 2 = 4.5.
    EXPECT_NEAR(frame.origin.y, (h - 1 - scene.plateBottom) / 2.0, sample);
    EXPECT_NEAR(frame.size.width, (scene.plateRight - scene.plateLeft + 1) / 2.0, sample);
    EXPECT_NEAR(frame.size.height, (scene.plateBottom - scene.plateTop + 1) / 2.0, sample);
  }
}

TEST(PlateSeparation, ThePlateFrameSpansItsFirstAndLastCoveredColumnAndRow) {
  // A bare plate over columns 20 to 1259 and rows 10 to 149 of a 1280 x 160 capture of as many
  // points: the 640 x 80 sample covers columns 10 to 629 and rows 5 to 74, two points each.
  Scene scene(1280, 160);
  scene.plateLeft = 20, scene.plateRight = 1259, scene.plateTop = 10, scene.plateBottom = 149;
  scene.capture(60, 100);
  const auto result = extractDockForeground(scene.black.pixels(), scene.white.pixels(), 1280, 160);
  ASSERT_TRUE(result);
  // 620 sample columns and 70 sample rows of two points each. Ten rows are free both above and
  // below, so this checks the extent and not the direction of y.
  EXPECT_EQ(result->plateFrame, Rect(20, 10, 1240, 140));
}

// A fully covered 20 x 10 sample of flat opaque grey that shows nothing through, with plate pixels
// placed on it one at a time.
Bitmap flat(int shade = 10) {
  Bitmap b(20, 10);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) b.set(x, y, shade, shade, shade, 255);
  }
  return b;
}

// Writes `count` pixels from the left edge of `row`: `over` goes into the black screenshot and
// `under` into the white one. The bitmaps are small enough to be sampled at full size, so each
// pixel counts once.
void platePixels(Bitmap& black, Bitmap& white, int count, std::array<int, 4> over, std::array<int, 4> under,
                 int row = 0) {
  for (int x = 0; x < count; ++x) {
    black.set(x, row, over[0], over[1], over[2], over[3]);
    white.set(x, row, under[0], under[1], under[2], under[3]);
  }
}

// The cases come in pairs around a limit where one exists: the plate needs 3 pixels in its
// commonest bin, a red difference of at least 29 and an alpha of at least 200. Pixels whose
// channels are 5 apart are not grey enough to count.
TEST(PlateSeparation, GivesNothingWhenThePairCannotBeSeparated) {
  struct Case {
    const char* name;
    std::function<void(Bitmap&, Bitmap&)> shape;
    bool separates;
  };
  const std::array<int, 4> plateBlack{60, 60, 60, 255}, plateWhite{160, 160, 160, 255};
  const std::vector<Case> cases = {
      {"three plate pixels", [&](Bitmap& b, Bitmap& w) { platePixels(b, w, 3, plateBlack, plateWhite); },
       true},
      {"best bin counted twice", [&](Bitmap& b, Bitmap& w) { platePixels(b, w, 2, plateBlack, plateWhite); },
       false},
      {"no plate pixel", [](Bitmap&, Bitmap&) {}, false},
      {"red difference 28",
       [](Bitmap& b, Bitmap& w) {
         platePixels(b, w, 3, {60, 60, 60, 255}, {88, 88, 88, 255});
       },
       false},
      {"red difference 29",
       [](Bitmap& b, Bitmap& w) {
         platePixels(b, w, 3, {60, 60, 60, 255}, {89, 89, 89, 255});
       },
       true},
      {"black alpha 199",
       [](Bitmap& b, Bitmap& w) {
         platePixels(b, w, 3, {60, 60, 60, 199}, {160, 160, 160, 255});
       },
       false},
      {"black alpha 200",
       [](Bitmap& b, Bitmap& w) {
         platePixels(b, w, 3, {60, 60, 60, 200}, {160, 160, 160, 255});
       },
       true},
      {"white green off by 5",
       [](Bitmap& b, Bitmap& w) {
         platePixels(b, w, 3, {60, 60, 60, 255}, {160, 165, 160, 255});
       },
       false},
      {"black blue off by 5",
       [](Bitmap& b, Bitmap& w) {
         platePixels(b, w, 3, {60, 60, 55, 255}, {160, 160, 160, 255});
       },
       false},
      {"every column opaque in fewer than half its rows",
       [&](Bitmap& b, Bitmap& w) {
         // Rows 4 to 9 become transparent, which leaves each column opaque in 4 of 10. The 80
         // plate pixels placed next are plenty, so the refusal comes from the coverage alone.
         for (int y = 4; y < 10; ++y) {
           for (int x = 0; x < 20; ++x) b.at(x, y)[3] = w.at(x, y)[3] = 0;
         }
         for (int row = 0; row < 4; ++row) platePixels(b, w, 20, plateBlack, plateWhite, row);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap black = flat(), white = flat();
    c.shape(black, white);
    const auto fast = extractDockForeground(black.pixels(), white.pixels(), 20, 10);
    EXPECT_EQ(fast.has_value(), c.separates);
    // The reference must draw the same limits, or comparing the kernels with it later would mean
    // little.
    EXPECT_EQ(extractDockForegroundReference(black.pixels(), white.pixels(), 20, 10).has_value(),
              c.separates);
  }

  const Bitmap wide(1280, 160), taller(1280, 161);
  EXPECT_FALSE(extractDockForeground(wide.pixels(), taller.pixels(), 640, 80));
  Bitmap black = flat(), white = flat();
  // Three plate pixels make this pair separable, so the missing last byte is the only reason left
  // to refuse it.
  platePixels(black, white, 3, plateBlack, plateWhite);
  const RgbaPixels cut{20, 10, std::span(black.bytes).first(black.bytes.size() - 1)};
  EXPECT_FALSE(extractDockForeground(cut, white.pixels(), 20, 10)) << "a buffer shorter than its size";
  EXPECT_FALSE(extractDockForeground(RgbaPixels{}, RgbaPixels{}, 0, 0));
}

TEST(PlateSeparation, EquallyCommonBinsGoToTheLowerBinWhereverTheyLie) {
  // Bin 20 x 128 + 60 (tint 40, transmission 80) against bin 30 x 128 + 80 (tint 60, transmission 100),
  // three pixels each; a probe whose channels each let 40 through tells which estimate won.
  for (const bool lowerFirst : {true, false}) {
    // The two groups lie in rows 0 and 5 and swap places between the rounds, so a choice made by
    // scan order would fail one of them.
    Bitmap black = flat(), white = flat();
    platePixels(black, white, 3, {40, 40, 40, 255}, {120, 120, 120, 255}, lowerFirst ? 0 : 5);
    platePixels(black, white, 3, {60, 60, 60, 255}, {160, 160, 160, 255}, lowerFirst ? 5 : 0);
    // The probe differs by 40 between the screenshots. It falls in a bin of its own with a count
    // of 1 and cannot win against groups of three.
    black.set(19, 9, 100, 100, 100, 255);
    white.set(19, 9, 140, 140, 140, 255);
    const auto result = extractDockForeground(black.pixels(), white.pixels(), 20, 10);
    ASSERT_TRUE(result);
    const std::uint8_t* probe = &result->rgba[4 * (9 * 20 + 19)];
    // Half passes through, so alpha is 127.5, rounded to 128. Had the higher bin won, 40 / 100
    // would pass, giving alpha 153 and colour 100 - 0.4 x 60 = 76.
    EXPECT_EQ(probe[3], 128) << "pass 40 / 80";
    EXPECT_EQ(probe[0], 80) << "100 less half of the tint 40";
  }
}

// Random foregrounds of random alpha over a plate, with noise in both screenshots so that every
// summed difference and every rounding is met.
Scene noisyScene(int w, int h, std::uint32_t seed) {
  std::mt19937 random(seed);
  Scene scene(w, h);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // About one pixel in three gets a foreground; the rest show bare plate and give the estimate
      // something to find.
      if (random() % 3 != 0) continue;
      const int a = byte(random);
      // Scaling by `a / 255` keeps each colour at or below its alpha, as premultiplied pixels
      // require and `capture` relies on.
      scene.foreground.set(x, y, byte(random) * a / 255, byte(random) * a / 255, byte(random) * a / 255, a);
    }
  }
  // Has to come before the noise, since it overwrites the plate's pixels in both screenshots.
  scene.capture(46, 120);
  std::uniform_int_distribution<int> noise(-3, 3);
  for (Bitmap* b : {&scene.black, &scene.white}) {
    for (std::size_t i = 0; i < b->bytes.size(); ++i) {
      // Alpha is left alone so that opaque pixels stay opaque. The clamp comes before the
      // narrowing: 1 - 3 becomes 0 and does not wrap to 254.
      if (i % 4 != 3) b->bytes[i] = std::uint8_t(std::clamp(b->bytes[i] + noise(random), 0, 255));
    }
  }
  return scene;
}

TEST(PlateSeparation, FastKernelEqualsTheReferenceByteForByte) {
  struct Case {
    int width, height;
    unsigned threads;
  };
  // Full-size samples, uneven blocks, a tall capture, and bands of every count (0: chosen by size).
  const std::vector<Case> cases = {{400, 90, 0},  {641, 37, 1},   {2600, 160, 0}, {2600, 160, 3},
                                   {1003, 97, 7}, {5120, 320, 0}, {90, 1300, 2},  {33, 5, 64}};
  // Every vector width this processor has, each with its own tails and fallbacks.
  std::vector<PlateKernel> kernels;
  for (PlateKernel kernel :
       {PlateKernel::automatic, PlateKernel::portable, PlateKernel::wide, PlateKernel::widest})
    if (plateKernelRuns(kernel)) kernels.push_back(kernel);
  // Goes up with each case, so no two noisy scenes start from the same seed.
  std::uint32_t seed = 17;
  // The output is not zeroed before the pass: every pixel must be written, transparent ones too.
  const test::PatternedAllocations patterned;
  for (const Case& c : cases) {
    for (const Scene& scene : {noisyScene(c.width, c.height, seed++), dockScene(c.width, c.height)}) {
      const auto reference = extractDockForegroundReference(scene.black.pixels(), scene.white.pixels(),
                                                            c.width / 2.0, c.height / 2.0);
      // Every scene here must separate; two empty results would agree without testing a kernel.
      ASSERT_TRUE(reference);
      for (PlateKernel kernel : kernels) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " threads " << c.threads
                                        << " kernel " << int(kernel));
        const auto fast = extractDockForeground(scene.black.pixels(), scene.white.pixels(), c.width / 2.0,
                                                c.height / 2.0, c.threads, kernel);
        ASSERT_TRUE(fast);
        EXPECT_EQ(fast->plateFrame, reference->plateFrame);
        EXPECT_TRUE(fast->rgba == reference->rgba);
      }
    }
  }

  // Pure noise: both give nothing or both the same.
  Bitmap black(300, 40), white(300, 40);
  std::mt19937 random(5);
  for (auto& v : black.bytes) v = std::uint8_t(random());
  for (auto& v : white.bytes) v = std::uint8_t(random());
  const auto fast = extractDockForeground(black.pixels(), white.pixels(), 150, 20);
  const auto reference = extractDockForegroundReference(black.pixels(), white.pixels(), 150, 20);
  // Stops the test on a mismatch, so `reference` is known to hold a value when `fast` does.
  ASSERT_EQ(fast.has_value(), reference.has_value());
  if (fast) {
    EXPECT_TRUE(fast->rgba == reference->rgba);
  }
}

}  // namespace
}  // namespace velmora
