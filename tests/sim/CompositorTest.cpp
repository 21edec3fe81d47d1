#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/Canvas.h"
#include "kit/KitTestMac.h"
#include "kit/View.h"
#include "sim/Compositor.h"

namespace velmora::sim {
namespace {

using graphics::Rgba8;

bool near(Rgba8 a, Rgba8 b) {
  auto close = [](int x, int y) { return std::abs(x - y) <= 2; };
  return close(a.red, b.red) && close(a.green, b.green) && close(a.blue, b.blue) && close(a.alpha, b.alpha);
}

struct CompositorTest : ::testing::Test {
  kit::testing::KitTestMac mac;
  SimulatedMac& sim = mac.sim.mac;
};

TEST_F(CompositorTest, OurPanelOnTheSecondDisplayLandsAtItsPixelsAtTheDisplaysScale) {
  // "Side" is (1440, 0, 1920, 1080) at scale 2.
  auto panel = mac.panel(Rect(1540, 200, 200, 100));
  panel->setBackgroundColor(graphics::Color::sRGB(1, 1, 1));
  auto square = std::make_shared<kit::View>(Rect(20, 10, 40, 20));
  square->setWantsLayer(true);
  square->layer()->setBackgroundColor(graphics::Color::sRGB(1, 0, 0));
  panel->contentView()->addSubview(square);
  mac.app.displayWindowsIfNeeded();

  auto image = renderDisplay(sim, 1);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelsWide(), 3840);
  EXPECT_EQ(image->pixelsHigh(), 2160);
  auto at = [&](double x, double y) {  // display points, y up
    return image->pixel(static_cast<int>(x * 2), image->pixelsHigh() - 1 - static_cast<int>(y * 2));
  };
  const Rgba8 desktop = at(10, 10);
  EXPECT_EQ(desktop.alpha, 255);
  // The square's corners and centre, and the panel's white just beside it.
  for (auto [x, y] : {std::pair{120.5, 210.5}, {159.5, 229.5}, {140.0, 220.0}}) {
    EXPECT_TRUE(near(at(x, y), Rgba8{255, 0, 0, 255})) << x << "," << y;
  }
  EXPECT_TRUE(near(at(119.5, 220), Rgba8{255, 255, 255, 255}));
  EXPECT_TRUE(near(at(100.5, 200.5), Rgba8{255, 255, 255, 255}));
  EXPECT_TRUE(near(at(99.5, 220), desktop));
  EXPECT_TRUE(near(at(200, 300.5), desktop));

  // Nothing of it on the first display, which shows the desktop where the panel is not.
  auto first = renderDisplay(sim, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->pixelsWide(), 1440);
  EXPECT_FALSE(renderDisplay(sim, 2));
}

TEST_F(CompositorTest, TheDockShowsItsTilesOnATranslucentPlateAtTheBottomOfTheFirstDisplay) {
  const SimDockLayout layout = sim.dock().layout().value();
  const Rect plate = layout.listFrame;  // top-left points
  auto image = renderDisplay(sim, 0);
  ASSERT_TRUE(image);
  auto at = [&](double x, double y) { return image->pixel(static_cast<int>(x), static_cast<int>(y)); };
  const Rgba8 desktop = at(10, 10);
  const double midY = plate.origin.y + plate.size.height / 2;
  // Bare plate, left of the first tile's icon.
  const Rgba8 inside = at(plate.origin.x + 3, midY);
  EXPECT_EQ(plate.origin.y + plate.size.height, 900);
  EXPECT_FALSE(near(inside, desktop));
  // Translucent: lighter than the desktop, yet its blue still shows through more than the others.
  EXPECT_GT(inside.red, desktop.red);
  EXPECT_GT(inside.blue, inside.red);
  // Each tile's icon covers the plate at its centre.
  for (const SimDockItem& item : layout.items) {
    if (item.subrole == "AXSeparatorDockItem") continue;
    EXPECT_FALSE(near(at(item.frame.midX(), item.frame.midY() - item.frame.height() * 0.3), inside))
        << item.title;
  }
  const double midX = plate.origin.x + plate.size.width / 2;
  EXPECT_TRUE(near(at(midX, plate.origin.y - 2), desktop));
  EXPECT_TRUE(near(at(plate.origin.x - 2, 899), desktop));
}

// The Dock's badge of each text, drawn on an app tile: the red pill's and its white text's widths in
// pixels, and the pill's pixels.
struct DrawnBadge {
  int pillWidth = 0, pillHeight = 0, textWidth = 0;
  std::vector<std::uint8_t> pixels;
};

DrawnBadge dockBadge(SimulatedMac& sim, const std::string& text) {
  const SimDockLayout layout = sim.dock().layout().value();
  const auto item = std::find_if(layout.items.begin(), layout.items.end(), [](const SimDockItem& candidate) {
    return candidate.url && candidate.subrole == "AXApplicationDockItem";
  });
  if (item == layout.items.end()) return {};
  sim.dock().setBadge(item->url->path(), SimDockBadge::text(text));
  const Rect& plate = layout.listFrame;
  const int width = int(plate.width()), height = int(plate.height());
  const SimDockDrawing drawing = sim.screenCapture().dockDrawing(plate, 1, width, height);
  auto pixel = [&](int x, int y) { return &drawing.foreground[4 * (std::size_t(y) * width + x)]; };
  auto red = [](const std::uint8_t* p) { return p[3] == 255 && p[0] > 200 && p[1] < 90 && p[2] < 80; };
  auto white = [](const std::uint8_t* p) { return p[3] == 255 && p[0] > 200 && p[1] > 200 && p[2] > 200; };
  // The pill lies over the tile's top, reaching left over the tile before it when it is wide.
  const int right = int(item->frame.maxX() - plate.minX()),
            left = std::max(0, right - 2 * int(item->frame.width()));
  int minX = width, maxX = -1, minY = height, maxY = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = left; x < right; ++x) {
      if (!red(pixel(x, y))) continue;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  DrawnBadge badge{maxX - minX + 1, maxY - minY + 1, 0, {}};
  int textMin = width, textMax = -1;
  for (int y = minY; y <= maxY; ++y) {
    for (int x = minX; x <= maxX; ++x) {
      if (white(pixel(x, y))) textMin = std::min(textMin, x), textMax = std::max(textMax, x);
      badge.pixels.insert(badge.pixels.end(), pixel(x, y), pixel(x, y) + 4);
    }
  }
  badge.textWidth = textMax - textMin + 1;
  return badge;
}

TEST_F(CompositorTest, TheDocksBadgeIsAPillThatWidensWithItsTextAndCutsWhatCannotShow) {
  const DrawnBadge one = dockBadge(sim, "7");
  ASSERT_GT(one.pillHeight, 10);
  EXPECT_NEAR(one.pillWidth, one.pillHeight, 1);  // a circle
  // Each digit more widens the pill and its text, every digit shown.
  const DrawnBadge two = dockBadge(sim, "42"), three = dockBadge(sim, "128");
  EXPECT_EQ(two.pillHeight, one.pillHeight);
  EXPECT_GT(two.pillWidth, one.pillWidth);
  EXPECT_GT(three.pillWidth, two.pillWidth);
  EXPECT_GT(three.textWidth, two.textWidth + 4);
  EXPECT_EQ(three.pillWidth - three.textWidth, two.pillWidth - two.textWidth);

  // Longer texts stop at one widest pill, cut; what shows of them is the same however long they
  // are, and drawing the longest costs what the shortest does.
  const DrawnBadge twelve = dockBadge(sim, "888888888888");
  EXPECT_GT(twelve.pillWidth, three.pillWidth);
  for (std::size_t length : {30'000, 1'000'000}) {
    SCOPED_TRACE(length);
    const auto started = std::chrono::steady_clock::now();
    const DrawnBadge drawn = dockBadge(sim, std::string(length, '8'));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 2.0);
    EXPECT_EQ(drawn.pillWidth, twelve.pillWidth);
    EXPECT_EQ(drawn.pixels, twelve.pixels);
  }
}

TEST_F(CompositorTest, WritesOnePictureForEveryDisplay) {
  const auto folder = mac.sim.root().hostRoot() / "render";
  std::filesystem::create_directories(folder);
  ASSERT_EQ(renderAllDisplays(sim, folder), std::nullopt);
  for (const char* name : {"display-1.png", "display-2.png"}) {
    auto bytes = std::filesystem::file_size(folder / name);
    EXPECT_GT(bytes, 0u) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "display-3.png"));
  EXPECT_EQ(renderAllDisplays(sim, folder / "missing"),
            "display-1.png: the folder \"" + (folder / "missing").string() + "\" does not exist");
}

// Pictures follow what the displays show on the main queue's clock: one a quarter second after a
// change however many come meanwhile, none while nothing changes, and one at termination with the
// windows as they last showed.
TEST_F(CompositorTest, PicturesFollowChangesAtMostFourTimesASecondAndOnceMoreAtTheEnd) {
  const auto folder = mac.sim.root().hostRoot() / "pictures";
  std::vector<std::string> problems;
  DisplayPictures pictures(sim, folder, [&](const std::string& problem) { problems.push_back(problem); });
  pictures.setDraw([&] { mac.app.displayWindowsIfNeeded(); });
  mac.app.setContentChangeHandler([&] { pictures.changed(); });
  auto& clock = mac.sim.dispatch;
  // The colour the picture of the second display shows at the panel's middle.
  auto shownColour = [&] {
    std::ifstream in(folder / "display-2.png", std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    const auto image = graphics::Image::decodePNG(bytes);
    return image ? image->pixel(2 * 200, image->pixelsHigh() - 1 - 2 * 250) : Rgba8{};
  };

  auto panel = mac.panel(Rect(1540, 200, 200, 100));
  panel->setBackgroundColor(graphics::Color::sRGB(1, 0, 0));
  clock.advance(DisplayPictures::kInterval - 0.05);
  EXPECT_EQ(pictures.writes(), 0);
  clock.advance(0.1);
  EXPECT_EQ(pictures.writes(), 1);
  EXPECT_TRUE(near(shownColour(), Rgba8{255, 0, 0, 255}));

  for (int step = 0; step < 4; ++step) {
    panel->setBackgroundColor(graphics::Color::sRGB(0, step % 2, 1));
    panel->setFrameOrigin(Point(1540, 200 + step % 2));
    clock.advance(0.05);
  }
  clock.advance(DisplayPictures::kInterval);
  EXPECT_EQ(pictures.writes(), 2);
  EXPECT_TRUE(near(shownColour(), Rgba8{0, 255, 255, 255}));

  // A panel put where it already is, or nothing at all, changes nothing and draws nothing.
  panel->setFrameOrigin(Point(1540, 201));
  panel->orderFront();
  clock.advance(60);
  EXPECT_EQ(pictures.writes(), 2);
  // Nor does a window off screen that draws anew.
  kit::Panel hidden(mac.app, Rect(1600, 400, 50, 50), kit::WindowStyle::nonactivatingPanel);
  hidden.contentImage();
  hidden.setBackgroundColor(graphics::Color::sRGB(1, 1, 0));
  clock.advance(60);
  EXPECT_EQ(pictures.writes(), 2);

  panel->setBackgroundColor(graphics::Color::sRGB(0, 1, 0));
  sim.application().terminate();
  EXPECT_EQ(pictures.writes(), 3);
  EXPECT_TRUE(near(shownColour(), Rgba8{0, 255, 0, 255}));
  EXPECT_EQ(problems, std::vector<std::string>{});
}

}  // namespace
}  // namespace velmora::sim
