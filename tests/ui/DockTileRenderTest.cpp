#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "graphics/Canvas.h"
#include "kit/KitTestMac.h"
#include "ui/DockBadgePainter.h"
#include "ui/DockTileView.h"

namespace velmora {
namespace {

// One running, frontmost Mail tile of icon size 48 with the badge "3", drawn at twice its size on a
// light grey ground and written to dock-tile.png in the test's temporary folder for a person to look at.
TEST(DockTileRender, ARunningTileWithABadgeShowsTheRedCapsuleAndTheIndicatorDot) {
  kit::testing::KitTestMac mac;
  auto tile = std::make_shared<DockTileView>(
      mac.app,
      DockEntry{"persistent-1", "Mail", Url::fileURL("/System/Applications/Mail.app"), "com.apple.mail",
                DockEntryKind::app},
      DockTileLook{.running = true, .active = true, .iconSize = 48, .largeSize = 64});
  tile->applyBadge(DockBadgeValue::text("3"));

  auto canvas = graphics::Canvas::create(tile->frame().size, 2);
  ASSERT_TRUE(canvas);
  canvas->fill(tile->bounds(), graphics::Color::calibratedWhite(0.94));
  {
    graphics::ScopedCurrentCanvas current(*canvas);
    tile->displayInto(*canvas, graphics::Appearance::aqua);
  }

  const std::filesystem::path output = std::filesystem::path(::testing::TempDir()) / "dock-tile.png";
  auto png = canvas->makeImage().encodePNG();
  ASSERT_TRUE(png);
  std::ofstream(output, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  std::cout << "tile render: " << output.string() << "\n";

  // The dot: diameter 4 at (mid-x − 2, 3) of the 56-point tile, in the label colour (frontmost).
  const graphics::Rgba8 dot = canvas->pixelAt({28, 5});
  EXPECT_LT(dot.red, 60);
  EXPECT_LT(dot.green, 60);
  EXPECT_LT(dot.blue, 60);
  // Beside the dot the ground shows.
  EXPECT_GT(canvas->pixelAt({20, 5}).red, 230);

  // The capsule: at the top-right of the icon square (4, 7, 48, 48), in the badge red.
  const auto badge = DockBadgePainter::badgeGeometry("3", Rect(4, 7, 48, 48), 48);
  EXPECT_NEAR(badge.badgeRect.maxX(), 51, 0.01);
  EXPECT_NEAR(badge.badgeRect.maxY(), 54, 0.01);
  const graphics::Rgba8 red = canvas->pixelAt({badge.badgeRect.minX() + 2.5, badge.badgeRect.midY()});
  EXPECT_NEAR(red.red, 235, 3);
  EXPECT_NEAR(red.green, 31, 3);
  EXPECT_NEAR(red.blue, 43, 3);
}

std::string repeated(std::string_view unit, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

// A tile of icon size 48 drawn with `badge`, and how long the drawing took.
std::pair<graphics::Image, double> tileWithBadge(kit::testing::KitTestMac& mac, const DockBadgeValue& badge) {
  auto tile = std::make_shared<DockTileView>(
      mac.app,
      DockEntry{"persistent-1", "Mail", Url::fileURL("/System/Applications/Mail.app"), "com.apple.mail",
                DockEntryKind::app},
      DockTileLook{.running = true, .active = true, .iconSize = 48, .largeSize = 64});
  const auto started = std::chrono::steady_clock::now();
  tile->applyBadge(badge);
  auto canvas = graphics::Canvas::create(tile->frame().size, 2);
  {
    graphics::ScopedCurrentCanvas current(*canvas);
    tile->displayInto(*canvas, graphics::Appearance::aqua);
  }
  return {canvas->makeImage(),
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()};
}

// A badge's character may carry any number of combining marks, which stack out of the badge: a text
// of 64 characters but a million code points draws as its characters' first code points do, at the
// cost of an ordinary badge. Ordinary badges draw as they are.
TEST(DockTileRender, ABadgeOfAMillionCodePointsDrawsWhatShowsAtTheCostOfAnOrdinaryOne) {
  kit::testing::KitTestMac mac;
  const std::string mark = "\u0301";
  // Strings, not literals, before each `+`: GCC 12 at -O3 warns falsely (-Wrestrict) about `"e" + mark`.
  const std::string e = "e";
  const std::string x = "x";
  struct Case {
    std::string text, drawnAs;
  };
  const Case cases[] = {
      {"99+", "99+"},
      {repeated(e + mark, 64), repeated(e + mark, 64)},
      {repeated("\U0001F468\u200D\U0001F469\u200D\U0001F467", 64),
       repeated("\U0001F468\u200D\U0001F469\u200D\U0001F467", 64)},
      {repeated(e + repeated(mark, 15), 64), repeated(e + repeated(mark, 15), 64)},
      {repeated(e + repeated(mark, 15'624), 64), repeated(e + repeated(mark, 15), 64)},
      {x + repeated(mark, 999'999), x + repeated(mark, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40) + " of " + std::to_string(c.text.size()) + " bytes");
    EXPECT_EQ(DockBadgePainter::drawnBadge(DockBadgeValue::text(c.text)), DockBadgeValue::text(c.drawnAs));
    const auto [image, seconds] = tileWithBadge(mac, DockBadgeValue::text(c.text));
    EXPECT_LT(seconds, 2.0);
    EXPECT_EQ(image.premultipliedRGBA(),
              tileWithBadge(mac, DockBadgeValue::text(c.drawnAs)).first.premultipliedRGBA());
  }
}

}  // namespace
}  // namespace velmora
