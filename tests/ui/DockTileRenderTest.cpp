#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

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

}  // namespace
}  // namespace velmora
