/*
 * Builds whole bars on a simulated Mac, renders the external display to a picture and judges it by
 * pixel colours. Each test creates its surfaces, updates their visibility, has the application
 * draw its windows and only then renders. Panel frames are global, so they are shifted by the
 * display's origin before they are used as picture coordinates, with y counted up from the bottom.
 * Plates are told from the desktop by comparison with one sampled desktop pixel, badges and
 * indicators by counting pixels within a colour range.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/PixelProbe.h"
#include "sim/Compositor.h"
#include "sim/SimTestSupport.h"
#include "ui/VelmoraSurface.h"

// Bars as a person sees them: the default scene's external display with a bottom bar and a left bar
// of a dozen tiles, badges, running indicators and the separator before the others. With
// VELMORA_RENDER_DIR set, every display is written there as display-<n>.png.
namespace velmora {
namespace {

using graphics::testing::countIn;
using graphics::testing::pixelAtPoint;

// Used both to pick the screen the bars are placed on and to pick the display that is rendered, so
// the two lists must agree on this index.
constexpr std::size_t kExternal = 1;  // (1512, 0, 2560, 1440) at scale 1

// Path and bundle ID act as keys in the tests: badges are listed by path, running and frontmost
// apps by bundle ID. A string changed here must change there too.
DockEntry app(const std::string& id, const std::string& title, const std::string& path,
              const std::string& bundleID) {
  return DockEntry{id, title, Url::fileURL(path, true), bundleID, DockEntryKind::app};
}

// Twelve tiles and one separator, thirteen entries in all. The pixel checks look up app-1, app-2,
// app-3 and app-7 by these IDs.
std::vector<DockEntry> dozenTiles() {
  return {app("finder", "Finder", "/System/Library/CoreServices/Finder.app", "com.apple.finder"),
          app("app-1", "Safari", "/Applications/Safari.app", "com.apple.Safari"),
          app("app-2", "Mail", "/System/Applications/Mail.app", "com.apple.mail"),
          app("app-3", "Calendar", "/System/Applications/Calendar.app", "com.apple.iCal"),
          app("app-4", "Notes", "/System/Applications/Notes.app", "com.apple.Notes"),
          app("app-5", "Music", "/System/Applications/Music.app", "com.apple.Music"),
          app("app-6", "Photos", "/System/Applications/Photos.app", "com.apple.Photos"),
          app("app-7", "Messages", "/System/Applications/Messages.app", "com.apple.MobileSMS"),
          app("app-8", "Preview", "/System/Applications/Preview.app", "com.apple.Preview"),
          app("running-com.apple.Terminal", "Terminal", "/System/Applications/Utilities/Terminal.app",
              "com.apple.Terminal"),
          DockEntry{"section-others", "", std::nullopt, std::nullopt, DockEntryKind::separator},
          DockEntry{"other-9", "Downloads", Url::fileURL("/Users/user/Downloads", true), std::nullopt,
                    DockEntryKind::folder},
          DockEntry{"trash", "Trash", Url::fileURL("/Users/user/.Trash", true), std::nullopt,
                    DockEntryKind::trash}};
}

// A range instead of one exact colour, so slightly blended pixels still count; white text fails on
// green and blue.
bool isBadgeRed(graphics::Rgba8 p) {
  return p.red > 200 && p.green < 80 && p.blue < 90;
}

// All three channels must be low: (89, 89, 89) counts, (90, 0, 0) does not.
bool isDark(graphics::Rgba8 p) {
  return p.red < 90 && p.green < 90 && p.blue < 90;
}

TEST(SurfaceRender, BottomAndLeftBarsShowTilesBadgesIndicatorsAndSeparatorOnTheDisplay) {
  sim::testing::SimTestMac sim;
  kit::Application application(sim.services());
  const platform::Screen screen = sim.services().screens.screens().at(kExternal);
  DockPreferences preferences;
  preferences.iconSize = 64;
  preferences.largeSize = 96;
  const std::set<std::string> running{"com.apple.finder", "com.apple.Safari",    "com.apple.mail",
                                      "com.apple.Notes",  "com.apple.MobileSMS", "com.apple.Terminal"};
  // Safari is listed with an explicit empty badge, so the check for no red on its tile covers a
  // known app without a badge, not just one absent from the snapshot.
  const DockBadgeSnapshot badges{{{"/System/Applications/Mail.app", DockBadgeValue::text("3")},
                                  {"/System/Applications/Messages.app", DockBadgeValue::text("12")},
                                  {"/Applications/Safari.app", DockBadgeValue::none()}},
                                 DockBadgeStatus::current};
  // A file in the Trash: the first tick shows the full Trash.
  ASSERT_TRUE(sim.root().writeFileAtomically("/Users/user/.Trash/Old.txt", std::vector<uint8_t>{'x'}));
  // Keeps both bars alive until the end, so that one picture holds the two of them.
  std::vector<std::unique_ptr<VelmoraSurface>> surfaces;
  for (DockEdge edge : {DockEdge::bottom, DockEdge::left}) {
    const SurfaceConfiguration configuration{.entries = dozenTiles(),
                                             .preferences = preferences,
                                             .edge = edge,
                                             .runningBundleIDs = running,
                                             .frontmostBundleID = "com.apple.mail"};
    surfaces.push_back(std::make_unique<VelmoraSurface>(application, screen, configuration));
    surfaces.back()->applyBadges(badges);
    surfaces.back()->updateVisibility(false, false);
  }

  application.displayWindowsIfNeeded();
  // Writing the files is optional; the checks below use their own rendering and run either way.
  if (const char* folder = std::getenv("VELMORA_RENDER_DIR")) {
    std::filesystem::create_directories(folder);
    EXPECT_EQ(sim::renderAllDisplays(sim.mac, folder), std::nullopt);
  }

  const std::optional<graphics::Image> picture = sim::renderDisplay(sim.mac, kExternal);
  ASSERT_TRUE(picture);
  // A point clear of both bars. The equality checks below rely on the desktop having this same
  // colour next to each panel.
  const graphics::Rgba8 desktop = pixelAtPoint(*picture, 1000, 700);
  for (const auto& surface : surfaces) {
    SCOPED_TRACE(dockEdgeName(surface->edge()));
    // From global to picture coordinates: the display starts at x = 1512, so a panel at x = 1612
    // would be at 100 in the picture.
    const Rect panel = surface->panel().frame().offsetBy(-screen.frame.minX(), -screen.frame.minY());
    // The plate covers the panel and nothing beyond it.
    EXPECT_NE(pixelAtPoint(*picture, int(panel.midX()), int(panel.maxY()) - 3), desktop);
    EXPECT_EQ(pixelAtPoint(*picture, int(panel.midX()), int(panel.maxY()) + 3), desktop);

    // Converting to a null view gives window coordinates; adding the panel's origin makes them
    // picture coordinates. The tile is dereferenced unchecked, so the ID must be one the bar has.
    auto tileArea = [&](const std::string& id) {
      const DockTileView& tile = *surface->tileForEntryID(id);
      return tile.convertRectToView(tile.bounds(), nullptr).offsetBy(panel.minX(), panel.minY());
    };
    // Badges on Mail and Messages only.
    EXPECT_GT(countIn(*picture, tileArea("app-2"), isBadgeRed), 40);
    EXPECT_GT(countIn(*picture, tileArea("app-7"), isBadgeRed), 40);
    EXPECT_EQ(countIn(*picture, tileArea("app-1"), isBadgeRed), 0);
    // The frontmost app's indicator dot, dark in the light look, on the indicator row 3 to 7 points in.
    const Rect mail = tileArea("app-2");
    // The box is 6 by 6 points, 36 pixels at scale 1, centred across the tile and starting 2
    // points above its lower edge. More than 6 dark pixels are enough, as a round dot does not
    // fill it.
    EXPECT_GT(countIn(*picture, Rect(mail.midX() - 3, mail.minY() + 2, 6, 6), isDark), 6);
    // Calendar is not among the running apps, so the same box on its tile must hold no dark pixel.
    // This also shows that the icon and plate do not count as an indicator by themselves.
    const Rect calendar = tileArea("app-3");
    EXPECT_EQ(countIn(*picture, Rect(calendar.midX() - 3, calendar.minY() + 2, 6, 6), isDark), 0);
  }
}

// A bar longer than the built-in display, in a scroll view, on macOS 26 in the dark look (glass, and
// the tint panel behind it). Written to VELMORA_RENDER_DIR/dark-26.
TEST(SurfaceRender, ALongBarScrollsInsideItsRoundedViewOnANewerSystemInTheDarkLook) {
  sim::Scene scene = sim::defaultScene();
  // The version has to be set before the scene is moved into the simulated Mac on the next line.
  scene.osVersion = {26, 0, 0};
  sim::testing::SimTestMac sim(std::move(scene));
  sim.mac.windowServer().setInterfaceStyle(platform::InterfaceStyle::dark);
  kit::Application application(sim.services());
  const platform::Screen screen = sim.services().screens.screens().at(kExternal);
  DockPreferences preferences;
  preferences.iconSize = 64;
  std::vector<DockEntry> entries;
  for (int round = 0; round < 12; ++round) {
    for (DockEntry entry : dozenTiles()) {
      // The round number keeps entry IDs unique, from app-2-0 to app-2-11, while paths and bundle
      // IDs repeat. Twelve rounds of thirteen give 156 entries.
      entry.id.append("-").append(std::to_string(round));
      entries.push_back(std::move(entry));
    }
  }
  VelmoraSurface surface(application, screen,
                         {.entries = entries,
                          .preferences = preferences,
                          .runningBundleIDs = {"com.apple.mail"},
                          .frontmostBundleID = "com.apple.mail"});
  surface.updateVisibility(false, false);
  ASSERT_NE(surface.scrollView(), nullptr);
  // Fatal on failure, because the next check dereferences the tint panel.
  ASSERT_NE(surface.wallpaperTint(), nullptr);
  EXPECT_TRUE(surface.wallpaperTint()->isVisible());

  application.displayWindowsIfNeeded();
  if (const char* folder = std::getenv("VELMORA_RENDER_DIR")) {
    // A folder of its own, so these pictures do not replace those the other test writes under the
    // same root.
    const std::filesystem::path dark = std::filesystem::path(folder) / "dark-26";
    std::filesystem::create_directories(dark);
    EXPECT_EQ(sim::renderAllDisplays(sim.mac, dark), std::nullopt);
  }

  const std::optional<graphics::Image> picture = sim::renderDisplay(sim.mac, kExternal);
  ASSERT_TRUE(picture);
  const Rect panel = surface.panel().frame().offsetBy(-screen.frame.minX(), -screen.frame.minY());
  // The bar spans the 2560-point display less 16 at each end, from x = 16 to 2544. Its height of
  // 36 is less than the 64-point icon size asked for.
  EXPECT_EQ(panel, Rect(16, 4, 2560 - 32, 36));
  const graphics::Rgba8 desktop = pixelAtPoint(*picture, 1000, 700);
  // The scroll view's rounded corners cut the bar off; inside, the bar's plate shows.
  EXPECT_EQ(pixelAtPoint(*picture, int(panel.minX()), int(panel.minY())), desktop);
  // The far edges are exclusive: with the panel ending at (2544, 40), its last pixel is (2543,
  // 39).
  EXPECT_EQ(pixelAtPoint(*picture, int(panel.maxX()) - 1, int(panel.maxY()) - 1), desktop);
  // At half height and 14 points in, x = 30, the sample is past the rounding of the corners.
  EXPECT_NE(pixelAtPoint(*picture, int(panel.minX()) + 14, int(panel.midY())), desktop);
  EXPECT_EQ(pixelAtPoint(*picture, int(panel.maxX()) + 2, int(panel.midY())), desktop);
}

}  // namespace
}  // namespace velmora
