#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "base/Geometry.h"
#include "base/Url.h"
#include "graphics/Canvas.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "live/DockBadgeValue.h"

// Badge drawing: the red capsule a tile draws at its icon's top-right corner, and the fixture image
// that shows all the sample badges side by side without a Dock.
namespace velmora::DockBadgePainter {

// Where a text badge goes for an icon rectangle and icon size, in the drawing's points (y up).
struct BadgeGeometry {
  Rect badgeRect;       // the capsule
  graphics::Font font;  // after the shrink rule
  Size textSize;        // of the text in that font
  Point textOrigin;     // lower-left corner of the text's line box
  Rect clipRect;        // the text is cut to this
  double cornerRadius = 0;
};

// The capsule and text placement for `text`; pure apart from measuring with the system font.
BadgeGeometry badgeGeometry(std::string_view text, const Rect& iconRect, double iconSize);

// The badge as it is drawn: the same but for a text of more code points than any badge of ordinary
// characters has, whose characters are cut to their first few code points (the combining marks past
// those stack out of the badge). Made once for each badge, so that drawing a badge read as a million
// code points costs what drawing an ordinary one does.
DockBadgeValue drawnBadge(const DockBadgeValue& value);

// Draws a text badge into the current graphics context; none and unavailable draw nothing, and so
// does a thread without a current context.
void drawBadge(const DockBadgeValue& value, const Rect& iconRect, double iconSize);

struct BadgeFixture {
  std::string label;
  DockBadgeValue value;
};

// The eight sample badges, in drawing order.
const std::vector<BadgeFixture>& badgeFixtures();

// The app whose icon every fixture box shows.
inline constexpr std::string_view kFixtureIconPath = "/System/Applications/Mail.app";

// The fixture image is 1200 × 200 points at one pixel per point.
inline constexpr Size kFixtureImageSize{1200, 200};

// A writer for FixtureHost that writes the URL's path on this machine's own file system, with the
// errors Foundation gives for a failed write.
std::optional<Error> writeDataToLocalFile(const Url& url, const std::vector<std::uint8_t>& data);

// What the fixture renderer needs from its surroundings.
struct FixtureHost {
  // The workspace's icon for a file path.
  std::function<graphics::Image(std::string_view path)> iconForFile;
  // Writes the data to the URL, replacing what is there; an error when it could not.
  std::function<std::optional<Error>(const Url& url, const std::vector<std::uint8_t>& data)> writeData =
      writeDataToLocalFile;
  // Makes the bitmap to draw on; null when it cannot be made.
  std::function<std::unique_ptr<graphics::Canvas>(Size size, double scale)> makeBitmap =
      graphics::Canvas::create;
};

// The fixture image, drawn: null when the bitmap could not be made.
std::unique_ptr<graphics::Canvas> drawBadgeFixtures(const FixtureHost& host);

// Draws the fixtures and writes them as PNG to `output`. Fails with "Velmora.Render" 1 when the bitmap
// or the PNG cannot be made (then nothing is written), or with the writer's error unchanged.
std::optional<Error> renderBadgeFixtures(const Url& output, const FixtureHost& host);

}  // namespace velmora::DockBadgePainter
