/*
 * Checks the Dock badge at three levels: the rectangles and font that badgeGeometry computes, the
 * pixels that drawBadge leaves on a canvas, and the PNG sheet that renderBadgeFixtures produces.
 * The drawing tests go through drawn(), whose image the pixel predicates then classify. The sheet
 * tests hand the renderer a FixtureHost whose functions stand in for icon lookup, bitmap creation
 * and writing, so a test can record, replace or fail a step. Coordinates have y pointing up, so a
 * top-right corner is at maxX and maxY.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/PixelProbe.h"
#include "sim/IconFactory.h"
#include "ui/DockBadgePainter.h"

namespace velmora {
namespace {

using graphics::Rgba8;
using graphics::testing::boundsOf;
using graphics::testing::countIn;
using graphics::testing::pixelAtPoint;

bool isBadgeRed(Rgba8 p) {
  // Full alpha leaves out the half-covered rim of the badge, and the low green and blue limits
  // leave out pixels where white text blends into the red.
  return p.alpha == 255 && p.red > 200 && p.green < 60 && p.blue < 70;
}
bool isWhite(Rgba8 p) {
  return p.alpha == 255 && p.red > 200 && p.green > 200 && p.blue > 200;
}
bool isDrawn(Rgba8 p) {
  return p.alpha > 0;
}

// Draws one badge on a transparent canvas made current for the call.
graphics::Image drawn(const DockBadgeValue& value, const Rect& iconRect, double iconSize,
                      Size canvasSize = {160, 160}) {
  // The canvas is declared before the scope that makes it current, so the scope ends first and no
  // context is current once the image is returned.
  std::unique_ptr<graphics::Canvas> canvas = graphics::Canvas::create(canvasSize);
  graphics::ScopedCurrentCanvas current(*canvas);
  DockBadgePainter::drawBadge(value, iconRect, iconSize);
  return canvas->makeImage();
}

TEST(DockBadgeGeometry, FollowsTheWorkedSizes) {
  struct Case {
    double iconSize;
    Rect iconRect;
    double height, fontSize, maxWidth;
  };
  // Icon 96 in a 112-point box: 29.76 is clamped to 20, font 13.2, widest badge 100. Icon 32: 9.92 is
  // raised to 12, font 7.92 to 8; a 40-point rectangle leaves the widest badge at 32 + 4.
  for (const Case& c :
       {Case{96, Rect(20, 60, 112, 112), 20, 13.2, 100}, Case{32, Rect(0, 0, 40, 40), 12, 8, 36}}) {
    SCOPED_TRACE(c.iconSize);
    // A long run of digits shows the width limit; the single digit below shows font and position.
    const DockBadgePainter::BadgeGeometry wide =
        DockBadgePainter::badgeGeometry("8888888888888", c.iconRect, c.iconSize);
    EXPECT_DOUBLE_EQ(wide.badgeRect.height(), c.height);
    EXPECT_DOUBLE_EQ(wide.badgeRect.width(), c.maxWidth);
    const DockBadgePainter::BadgeGeometry one = DockBadgePainter::badgeGeometry("2", c.iconRect, c.iconSize);
    EXPECT_DOUBLE_EQ(one.font.pointSize(), c.fontSize);
    EXPECT_EQ(one.font.weight(), graphics::FontWeight::semibold);
    // Top-right corner one point inside the icon rectangle's.
    EXPECT_DOUBLE_EQ(one.badgeRect.maxX(), c.iconRect.maxX() - 1);
    EXPECT_DOUBLE_EQ(one.badgeRect.maxY(), c.iconRect.maxY() - 1);
  }
  // A rectangle narrower than the icon size + 6 limits the width to its own width − 2, never below H.
  EXPECT_DOUBLE_EQ(DockBadgePainter::badgeGeometry("8888", Rect(0, 0, 30, 40), 32).badgeRect.width(), 28);
  // The width limit would be 10 − 2 = 8, less than the height of 12, so the height wins.
  EXPECT_DOUBLE_EQ(DockBadgePainter::badgeGeometry("8888", Rect(0, 0, 10, 40), 32).badgeRect.width(), 12);
}

TEST(DockBadgeGeometry, ShortTextsMakeACircleAndLongerOnesACapsule) {
  const Rect box(20, 60, 112, 112);
  for (const char* text : {"2", "0", "!"}) {
    const DockBadgePainter::BadgeGeometry g = DockBadgePainter::badgeGeometry(text, box, 96);
    // The box ends at x = 132 and y = 172; one point in and 20 back gives 111 and 151.
    EXPECT_EQ(g.badgeRect, Rect(111, 151, 20, 20)) << text;
    EXPECT_DOUBLE_EQ(g.cornerRadius, 10);
  }
  const DockBadgePainter::BadgeGeometry ten = DockBadgePainter::badgeGeometry("10", box, 96);
  EXPECT_DOUBLE_EQ(ten.badgeRect.width(), ten.textSize.width + 10);  // 5 points each side
  EXPECT_GT(ten.badgeRect.width(), 20);
  EXPECT_DOUBLE_EQ(ten.textOrigin.x, ten.badgeRect.midX() - ten.textSize.width / 2);
  EXPECT_DOUBLE_EQ(ten.textOrigin.y, ten.badgeRect.midY() - ten.textSize.height / 2);
  // The clip takes 2 points off each end and nothing off the height, so text may use part of its
  // 5-point padding but does not reach the rim.
  EXPECT_EQ(ten.clipRect, ten.badgeRect.insetBy(2, 0));
}

TEST(DockBadgeGeometry, ShrinksTextThatDoesNotFitButNeverBelowFivePoints) {
  // "99+" at 8 points is wider than the 18-point badge a 20-point rectangle allows, less 8.
  const Rect narrow(0, 0, 20, 40);
  const double unshrunk =
      graphics::Font::systemFont(8, graphics::FontWeight::semibold).sizeOfText("99+").width;
  const DockBadgePainter::BadgeGeometry g = DockBadgePainter::badgeGeometry("99+", narrow, 32);
  EXPECT_DOUBLE_EQ(g.badgeRect.width(), 18);
  // The text has 18 − 8 = 10 points of room, so the 8-point font is scaled by 10 over the unshrunk
  // width and then held at 5 or more.
  EXPECT_NEAR(g.font.pointSize(), std::max(8 * 10 / unshrunk, 5.0), 1e-9);
  EXPECT_LT(g.font.pointSize(), 8);

  const DockBadgePainter::BadgeGeometry floor = DockBadgePainter::badgeGeometry("WWWWWWWWWWWW", narrow, 32);
  EXPECT_DOUBLE_EQ(floor.font.pointSize(), 5);
  EXPECT_GT(floor.textSize.width, floor.clipRect.width());  // left to the clip
}

TEST(DockBadgeDrawing, NoneAndUnavailableLeaveTheContextUntouched) {
  for (const DockBadgeValue& value : {DockBadgeValue::none(), DockBadgeValue::unavailable()}) {
    // boundsOf gives no rectangle when no pixel matches, so false means that the whole canvas is
    // still transparent.
    EXPECT_FALSE(boundsOf(drawn(value, Rect(20, 20, 112, 112), 96), isDrawn));
  }
  // Without a current context nothing is drawn and nothing breaks.
  ASSERT_EQ(graphics::GraphicsContext::current(), nullptr);
  DockBadgePainter::drawBadge(DockBadgeValue::text("3"), Rect(0, 0, 40, 40), 32);
}

TEST(DockBadgeDrawing, FillsARedCircleWithWhiteTextAtTheTopRight) {
  // The icon rectangle ends at 132 in both directions, so the badge starts at 132 − 1 − 20 = 111.
  const graphics::Image image = drawn(DockBadgeValue::text("2"), Rect(20, 20, 112, 112), 96);
  // Everything drawn lies in the 20-point badge at (111, 111); its corners stay open (a circle).
  EXPECT_EQ(boundsOf(image, isDrawn), Rect(111, 111, 20, 20));
  EXPECT_FALSE(isDrawn(pixelAtPoint(image, 111, 111)));
  EXPECT_FALSE(isDrawn(pixelAtPoint(image, 130, 130)));
  // Both probes lie at mid-height, 2 points in from the left and right edges, where the circle is
  // filled and the centred digit does not reach.
  EXPECT_TRUE(isBadgeRed(pixelAtPoint(image, 113, 121)));
  EXPECT_TRUE(isBadgeRed(pixelAtPoint(image, 128, 121)));
  // The text is white and centred.
  const std::optional<Rect> text = boundsOf(image, isWhite);
  ASSERT_TRUE(text);
  EXPECT_NEAR(text->midX(), 121, 1);
  EXPECT_NEAR(text->midY(), 121, 1.5);
}

TEST(DockBadgeDrawing, CutsTextThatStillDoesNotFitAtTheClip) {
  const Rect icon(0, 0, 20, 40);
  const DockBadgePainter::BadgeGeometry g = DockBadgePainter::badgeGeometry("WWWWWWWWWWWW", icon, 32);
  const graphics::Image image = drawn(DockBadgeValue::text("WWWWWWWWWWWW"), icon, 32, {40, 60});
  EXPECT_GT(countIn(image, g.clipRect, isWhite), 0);
  // The badge spans x = 1 to 19 and its clip 3 to 17, which leaves these two strips. Text reaching
  // into them would raise green above 80, which the badge's own red does not.
  const Rect left(g.badgeRect.minX(), g.badgeRect.minY(), 2, g.badgeRect.height());
  const Rect right(g.clipRect.maxX(), g.badgeRect.minY(), 2, g.badgeRect.height());
  auto lighterThanBadge = [](Rgba8 p) { return p.alpha > 0 && p.green > 80; };
  EXPECT_EQ(countIn(image, left, lighterThanBadge), 0);
  EXPECT_EQ(countIn(image, right, lighterThanBadge), 0);
  // Nothing leaves the badge.
  EXPECT_TRUE(g.badgeRect.insetBy(-1, -1).contains(*boundsOf(image, isDrawn)));
}

// Collects what the renderer writes instead of touching a disk.
struct Written {
  std::vector<std::pair<Url, std::vector<std::uint8_t>>> writes;
  // The returned host's writeData holds a pointer to this object, so the object must outlive each
  // write made through it. makeBitmap is left as FixtureHost sets it.
  DockBadgePainter::FixtureHost host() {
    DockBadgePainter::FixtureHost h;
    h.iconForFile = [](std::string_view path) {
      EXPECT_EQ(path, "/System/Applications/Mail.app");
      return sim::generatedAppIcon("com.apple.mail", "Mail", 128);
    };
    h.writeData = [this](const Url& url, const std::vector<std::uint8_t>& data) -> std::optional<Error> {
      writes.emplace_back(url, data);
      return std::nullopt;
    };
    return h;
  }
};

TEST(BadgeFixtures, RenderEightBoxesWithBadgesOnAllButTheFirstAndLast) {
  Written out;
  const Url target = Url::fileURL("/tmp/fixtures.png");
  ASSERT_EQ(DockBadgePainter::renderBadgeFixtures(target, out.host()), std::nullopt);
  ASSERT_EQ(out.writes.size(), 1u);
  EXPECT_EQ(out.writes[0].first, target);
  // The recorded bytes are decoded again, so the checks below cover the encoded file and not just
  // the canvas.
  const std::optional<graphics::Image> image = graphics::Image::decodePNG(out.writes[0].second);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->pixelsWide(), 1200);
  ASSERT_EQ(image->pixelsHigh(), 200);

  const Rgba8 grey{240, 240, 240, 255};  // 0.94
  EXPECT_EQ(pixelAtPoint(*image, 2, 2), grey);
  EXPECT_EQ(pixelAtPoint(*image, 1197, 197), grey);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // Boxes are 112 points wide with gaps of 36, a step of 148. The last begins at 7 × 148 + 20 =
    // 1056 and ends at 1168, inside the 1200-point sheet.
    const int x = i * 148 + 20;
    EXPECT_EQ(x, std::vector<int>({20, 168, 316, 464, 612, 760, 908, 1056})[i]);
    // The icon fills the middle of the box; the gap before the box is background.
    EXPECT_NE(pixelAtPoint(*image, x + 56, 116), grey);
    EXPECT_EQ(pixelAtPoint(*image, x - 4, 116), grey);
    // The badge's right end, inside the capsule but beside the icon.
    const bool badged = i != 0 && i != 7;
    // Badges end one point inside the box whatever their width, so one probe serves circles and
    // capsules. The box runs from y = 60 to 172, which puts the badge at 151 to 171 and its middle
    // at 161.
    EXPECT_EQ(isBadgeRed(pixelAtPoint(*image, x + 112 - 4, 161)), badged);
    if (!badged) {
      EXPECT_EQ(countIn(*image, Rect(x, 150, 112, 22), isBadgeRed), 0);
    }
    // The label: dark ink on the line at y = 30, around the box's middle.
    EXPECT_GT(countIn(*image, Rect(x, 30, 112, 16), [](Rgba8 p) { return p.red < 100; }), 10);
  }
}

TEST(BadgeFixtures, WriteAPngFileAndReportAMissingFolder) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "badge-fixtures-test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The temporary Written ends with this statement. Its writeData is replaced in the next one,
  // before the renderer can call it, and iconForFile uses nothing of it.
  DockBadgePainter::FixtureHost host = Written().host();
  host.writeData = DockBadgePainter::writeDataToLocalFile;

  const std::filesystem::path file = folder / "b.png";
  ASSERT_EQ(DockBadgePainter::renderBadgeFixtures(Url::fileURL(file.string()), host), std::nullopt);
  std::ifstream in(file, std::ios::binary);
  // The empty braces become the end-of-stream iterator, so the whole file is read.
  const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), {});
  const std::optional<graphics::Image> image = graphics::Image::decodePNG(data);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelsWide(), 1200);

  const std::filesystem::path missing = folder / "missing" / "b.png";
  const std::optional<Error> error =
      DockBadgePainter::renderBadgeFixtures(Url::fileURL(missing.string()), host);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain, "NSCocoaErrorDomain");
  EXPECT_EQ(error->code, 4);
  EXPECT_EQ(error->description, "The folder \u201cb.png\u201d doesn\u2019t exist.");
  // The writer does not create missing parent folders, so a failed write leaves nothing behind.
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
  std::filesystem::remove_all(folder);
}

TEST(BadgeFixtures, PassOnWriteErrorsAndWriteNothingWithoutABitmap) {
  Written out;
  DockBadgePainter::FixtureHost host = out.host();
  const Error diskFull{"NSCocoaErrorDomain", 640, "No space."};
  host.writeData = [&](const Url&, const std::vector<std::uint8_t>&) -> std::optional<Error> {
    return diskFull;
  };
  EXPECT_EQ(DockBadgePainter::renderBadgeFixtures(Url::fileURL("/tmp/x.png"), host), diskFull);

  // The recording host is taken again, so that an empty list of writes afterwards shows that the
  // renderer stopped before writing.
  host = out.host();
  host.makeBitmap = [](Size, double) { return std::unique_ptr<graphics::Canvas>(); };
  const std::optional<Error> error = DockBadgePainter::renderBadgeFixtures(Url::fileURL("/tmp/x.png"), host);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain, "Velmora.Render");
  EXPECT_EQ(error->code, 1);
  EXPECT_EQ(error->description, "The operation couldn\u2019t be completed. (Velmora.Render error 1.)");
  EXPECT_TRUE(out.writes.empty());
  // The early return must leave no canvas current, or later drawing would land in it.
  EXPECT_EQ(graphics::GraphicsContext::current(), nullptr);
}

}  // namespace
}  // namespace velmora
