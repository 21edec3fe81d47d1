/*
 * Sizes, places and draws the text badges of tiles, and renders the sample badges into a PNG.
 * drawBadge takes its rectangles and font from badgeGeometry and draws on whatever canvas is
 * current; drawBadgeFixtures makes its own bitmap current first, so the samples go through that
 * same path. renderBadgeFixtures adds encoding and hands the bytes to the host's writer, which by
 * default is writeDataToLocalFile with its mapping from errno values to Cocoa errors.
 */
#include "ui/DockBadgePainter.h"

#include <algorithm>
#include <cerrno>

#include "base/LocalFile.h"
#include "base/Unicode.h"
#include "graphics/CanvasPath.h"
#include "graphics/Color.h"

namespace velmora::DockBadgePainter {

namespace {

const graphics::Color kBadgeRed = graphics::Color::calibratedRGB(0.92, 0.12, 0.17, 1);

graphics::Font badgeFont(double size) {
  return graphics::Font::systemFont(size, graphics::FontWeight::semibold);
}

// The text gets 5 points on each side, but the capsule is at least as wide as it is high, so a
// short text sits in a circle: text 6 wide at height 20 gives 20, text 18 wide gives 28. The upper
// limit is applied last and wins.
double badgeWidth(double textWidth, double height, double maxWidth) {
  return std::min(std::max(textWidth + 10, height), maxWidth);
}

// An error the way Foundation describes one that carries no text of its own.
Error renderError() {
  return {"Velmora.Render", 1, "The operation couldn\u2019t be completed. (Velmora.Render error 1.)"};
}

}  // namespace

BadgeGeometry badgeGeometry(std::string_view text, const Rect& iconRect, double iconSize) {
  // An icon size of 64 gives 19.84; sizes under about 39 stay at 12 and sizes over about 65 at 20.
  const double height = std::clamp(0.31 * iconSize, 12.0, 20.0);
  graphics::Font font = badgeFont(std::max(0.66 * height, 8.0));
  // Never below the height, so a very narrow icon rectangle cannot make a capsule narrower than it
  // is high.
  const double maxWidth = std::max(height, std::min(iconSize + 4, iconRect.width() - 2));
  double textWidth = font.sizeOfText(text).width;
  double width = badgeWidth(textWidth, height, maxWidth);
  // Without the limit the width is at least textWidth + 10, so this holds only once maxWidth has
  // cut it. Text 80 wide at 13 points in a 60-point badge shrinks to 13 * 52 / 80 = 8.45 points;
  // the floor is 5.
  if (width - 8 < textWidth) {
    // Too wide even for the widest badge: shrink the font to what fits, then cut what still sticks out.
    font = badgeFont(std::max(font.pointSize() * (width - 8) / std::max(textWidth, 1.0), 5.0));
    textWidth = font.sizeOfText(text).width;
    width = badgeWidth(textWidth, height, maxWidth);
  }
  // One point in from the icon's top and right edges, y up.
  const Rect badge(iconRect.maxX() - width - 1, iconRect.maxY() - height - 1, width, height);
  const Size textSize = font.sizeOfText(text);
  return {badge,
          font,
          textSize,
          {badge.midX() - textSize.width * 0.5, badge.midY() - textSize.height * 0.5},
          badge.insetBy(2, 0),
          height * 0.5};
}

DockBadgeValue drawnBadge(const DockBadgeValue& value) {
  // 64 characters of up to 16 code points each: an emoji sequence, a letter with its accents.
  constexpr std::size_t kCodePointsEach = 16;
  constexpr std::size_t kOrdinaryCodePoints = 64 * kCodePointsEach;
  const std::string& text = value.string();
  // The prefix is as long as the text only when the text has at most 64 * 16 = 1024 code points;
  // such a badge is returned untouched.
  if (codePointPrefix(text, kOrdinaryCodePoints).size() == text.size()) return value;
  return DockBadgeValue::text(graphemeClustersCut(text, kCodePointsEach));
}

void drawBadge(const DockBadgeValue& value, const Rect& iconRect, double iconSize) {
  if (!value.isText()) return;
  graphics::Canvas* canvas = graphics::GraphicsContext::current();
  if (canvas == nullptr) return;
  const BadgeGeometry g = badgeGeometry(value.string(), iconRect, iconSize);
  canvas->fill(graphics::Path::roundedRect(g.badgeRect, g.cornerRadius, g.cornerRadius), kBadgeRed);
  // The clip must not outlive this badge, or it would cut whatever is drawn next on the canvas.
  // The capsule is filled before it, since the clip is 2 points narrower on each side.
  canvas->saveGraphicsState();
  canvas->clip(g.clipRect);
  canvas->drawText(value.string(), g.font, graphics::Color::white(), g.textOrigin);
  canvas->restoreGraphicsState();
}

const std::vector<BadgeFixture>& badgeFixtures() {
  static const std::vector<BadgeFixture> fixtures = {
      {"No badge", DockBadgeValue::none()},     {"10", DockBadgeValue::text("10")},
      {"11", DockBadgeValue::text("11")},       {"Decreased", DockBadgeValue::text("2")},
      {"Zero text", DockBadgeValue::text("0")}, {"99+", DockBadgeValue::text("99+")},
      {"Symbol", DockBadgeValue::text("!")},    {"Unavailable", DockBadgeValue::unavailable()},
  };
  return fixtures;
}

std::unique_ptr<graphics::Canvas> drawBadgeFixtures(const FixtureHost& host) {
  std::unique_ptr<graphics::Canvas> canvas =
      host.makeBitmap ? host.makeBitmap(kFixtureImageSize, 1) : nullptr;
  if (!canvas) return nullptr;
  {
    // drawBadge finds its canvas through the current context, so this scope has to enclose the
    // loop; it closes before the canvas is handed out.
    graphics::ScopedCurrentCanvas current(*canvas);
    canvas->fill(Rect(0, 0, kFixtureImageSize.width, kFixtureImageSize.height),
                 graphics::Color::calibratedWhite(0.94, 1));
    const graphics::Image icon = host.iconForFile ? host.iconForFile(kFixtureIconPath) : graphics::Image();
    const graphics::Font labelFont = graphics::Font::systemFont(13);
    const std::vector<BadgeFixture>& fixtures = badgeFixtures();
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
      // Boxes are 148 points apart: the eighth starts at 7 * 148 + 20 = 1056 and ends at 1168,
      // inside the 1200-point image. Another fixture would not fit.
      const Rect box(static_cast<double>(i) * 148 + 20, 60, 112, 112);
      canvas->drawImage(icon, box.insetBy(8, 8), std::nullopt, graphics::CompositingOperation::sourceOver, 1);
      drawBadge(fixtures[i].value, box, 96);
      const double labelWidth = labelFont.sizeOfText(fixtures[i].label).width;
      canvas->drawText(fixtures[i].label, labelFont, graphics::Color::black(),
                       {box.midX() - labelWidth * 0.5, 30});
    }
  }
  return canvas;
}

std::optional<Error> renderBadgeFixtures(const Url& output, const FixtureHost& host) {
  const std::unique_ptr<graphics::Canvas> canvas = drawBadgeFixtures(host);
  if (!canvas) return renderError();
  const std::optional<std::vector<std::uint8_t>> png = canvas->makeImage().encodePNG();
  if (!png) return renderError();
  if (!host.writeData) return renderError();
  return host.writeData(output, *png);
}

std::optional<Error> writeDataToLocalFile(const Url& url, const std::vector<std::uint8_t>& data) {
  const std::string name = url.lastPathComponent();
  const std::string folder = url.deletingLastPathComponent().lastPathComponent();
  constexpr const char* kDomain = "NSCocoaErrorDomain";
  if (!url.isFileURL()) return Error{kDomain, 518, "The specified URL type isn\u2019t supported."};
  // The result is an errno value, with 0 for success.
  switch (writeLocalFile(url.path(), data)) {
    case 0:
      return std::nullopt;
    case ENOENT:
    case ENOTDIR:
      return Error{kDomain, 4, "The folder \u201c" + name + "\u201d doesn\u2019t exist."};
    case EACCES:
    case EPERM:
      return Error{kDomain, 513,
                   "You don\u2019t have permission to save the file \u201c" + name +
                       "\u201d in the folder \u201c" + folder + "\u201d."};
    case ENOSPC:
    case EDQUOT:
      return Error{
          kDomain, 640,
          "The file \u201c" + name + "\u201d couldn\u2019t be saved because there isn\u2019t enough space."};
    case EROFS:
      return Error{
          kDomain, 642,
          "The file \u201c" + name + "\u201d couldn\u2019t be saved because the volume is read only."};
    default:
      return Error{kDomain, 512,
                   "The file \u201c" + name + "\u201d couldn\u2019t be saved in the folder \u201c" + folder +
                       "\u201d."};
  }
}

}  // namespace velmora::DockBadgePainter
