#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/NamedImage.h"
#include "graphics/PixelProbe.h"
#include "kit/KitTestMac.h"
#include "kit/ScrollView.h"
#include "ui/BarAppearance.h"
#include "ui/SurfaceVisibility.h"
#include "ui/VelmoraSurface.h"

namespace velmora {
namespace {

constexpr double kTick = 0.12;  // the shell's presence tick
constexpr const char* kTrashPath = "/Users/user/.Trash";

DockEntry appEntry(const std::string& name, std::optional<std::string> bundleID) {
  return DockEntry{"app-" + name, name, Url::fileURL("/Applications/" + name + ".app", true),
                   std::move(bundleID), DockEntryKind::app};
}

DockEntry trashEntry() {
  return DockEntry{"trash", "Trash", Url::fileURL(kTrashPath, true), std::nullopt, DockEntryKind::trash};
}

// Finder, three apps (two of them the same app on two tiles), the others separator, a folder and
// the Trash.
std::vector<DockEntry> everydayEntries() {
  return {DockEntry{"finder", "Finder", Url::fileURL("/System/Library/CoreServices/Finder.app", true),
                    "com.apple.finder", DockEntryKind::app},
          appEntry("Safari", "com.apple.Safari"),
          appEntry("Mail", "com.apple.mail"),
          DockEntry{"running-com.apple.mail", "Mail", Url::fileURL("/Applications/Mail.app", true),
                    "com.apple.mail", DockEntryKind::app},
          DockEntry{"section-others", "", std::nullopt, std::nullopt, DockEntryKind::separator},
          DockEntry{"other-7", "Downloads", Url::fileURL("/Users/user/Downloads", true), std::nullopt,
                    DockEntryKind::folder},
          trashEntry()};
}

std::vector<DockEntry> manyApps(int count) {
  std::vector<DockEntry> entries;
  for (int i = 0; i < count; ++i) entries.push_back(appEntry("App" + std::to_string(i), std::nullopt));
  return entries;
}

// The toolkit's two displays: "Main" (0, 0, 1440, 900) with a 25-point menu bar, then "Side"
// (1440, 0, 1920, 1080) without a UUID.
sim::Scene twoDisplays(int osMajorVersion) {
  sim::Scene scene = kit::testing::twoDisplayScene();
  scene.osVersion = {osMajorVersion, 0, 0};
  return scene;
}

struct SurfaceFixture : ::testing::Test {
  explicit SurfaceFixture(sim::Scene scene = twoDisplays(15)) : sim(std::move(scene)), app(sim.services()) {}

  VelmoraSurface& build(std::size_t display, DockEdge edge, bool autoHide = false,
                        std::vector<DockEntry> entries = everydayEntries()) {
    DockPreferences preferences;
    preferences.iconSize = 48;
    preferences.largeSize = 64;
    // Given in the initializer: set on the configuration afterwards, GCC 12 at -O3 warns falsely that
    // they may be uninitialized.
    SurfaceConfiguration configuration{.entries = std::move(entries),
                                       .preferences = std::move(preferences),
                                       .edge = edge,
                                       .autoHide = autoHide,
                                       .runningBundleIDs = {"com.apple.mail"},
                                       .frontmostBundleID = "com.apple.mail"};
    const platform::Screen screen = sim.services().screens.screens().at(display);
    surface = std::make_unique<VelmoraSurface>(app, screen, configuration);
    return *surface;
  }

  bool shown() const { return surface->panel().isVisible(); }
  void tick(bool keepVisible = false, bool manuallyHidden = false) {
    surface->updateVisibility(keepVisible, manuallyHidden);
  }
  // Ticks as the shell does for `seconds`, advancing the clock first.
  void ticksFor(double seconds, bool keepVisible = false) {
    for (double t = kTick; t <= seconds + 1e-9; t += kTick) {
      sim.dispatch.advance(kTick);
      tick(keepVisible);
    }
  }
  void pointAt(Point p) { sim.mac.windowServer().moveMouse(p); }

  sim::testing::SimTestMac sim;
  kit::Application app;
  std::unique_ptr<VelmoraSurface> surface;
};

// Construction and placement.

TEST_F(SurfaceFixture, ABarThatFitsIsThePanelsContentCentredAboveTheBottomAndShownByTheFirstTick) {
  VelmoraSurface& bar = build(0, DockEdge::bottom);
  EXPECT_EQ(bar.screenID(), "11111111-2222-3333-4444-555555555555");
  EXPECT_EQ(bar.screenFrame(), Rect(0, 0, 1440, 900));
  EXPECT_EQ(bar.scrollView(), nullptr);
  EXPECT_EQ(bar.panel().contentView(), bar.bar());
  // Six tiles of 56 points and a separator: 16 + 14 + 6 × 56 = 366 wide, 72 high.
  EXPECT_EQ(bar.panel().frame(), Rect(537, 4, 366, 72));
  EXPECT_EQ(bar.badgeTiles().size(), 6u);

  EXPECT_FALSE(shown());
  EXPECT_EQ(bar.visibleBarScreenRect(), std::nullopt);
  tick();
  EXPECT_TRUE(shown());
  EXPECT_EQ(bar.visibleBarScreenRect(), Rect(537, 4, 366, 72));
  // Asked again on every tick, it follows the panel and the bar.
  bar.panel().setFrameOrigin({600, 10});
  EXPECT_EQ(bar.visibleBarScreenRect(), Rect(600, 10, 366, 72));
  bar.bar()->setFrameSize({300, 72});
  EXPECT_EQ(bar.visibleBarScreenRect(), Rect(600, 10, 300, 72));

  // A display without a UUID is named by its localized name.
  EXPECT_EQ(build(1, DockEdge::left).screenID(), "Side");
}

TEST_F(SurfaceFixture,
       ABottomBarLongerThanItsDisplayScrollsInAViewExactlyAsWideAsAllowedShowingItsFirstTiles) {
  // 120 tiles of the 12-point floor make a bar 16 + 120 × 20 = 2416 points long; 1440 − 32 are allowed.
  VelmoraSurface& bar = build(0, DockEdge::bottom, false, manyApps(120));
  kit::ScrollView* scroll = bar.scrollView();
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(bar.panel().contentView(), scroll);
  EXPECT_EQ(scroll->documentView(), bar.bar());
  EXPECT_EQ(scroll->frame(), Rect(0, 0, 1408, 36));
  EXPECT_TRUE(scroll->hasHorizontalScroller());
  EXPECT_FALSE(scroll->hasVerticalScroller());
  EXPECT_EQ(scroll->layer()->cornerRadius(), 14);
  EXPECT_EQ(bar.panel().frame(), Rect(16, 4, 1408, 36));
  EXPECT_EQ(scroll->documentVisibleRect(), Rect(0, 0, 1408, 36));
  EXPECT_FALSE(bar.badgeTiles().front()->visibleRect().isEmpty());
  EXPECT_TRUE(bar.badgeTiles().back()->visibleRect().isEmpty());

  tick();
  EXPECT_EQ(bar.visibleBarScreenRect(), Rect(16, 4, 1408, 36));
}

TEST_F(SurfaceFixture, ALongSideBarShowsItsTopAndKeepsFourPointsBelowTheMenuBar) {
  // The visible height is 875, so the bar may be 843 long: 60 tiles of 12 points are 1216.
  VelmoraSurface& bar = build(0, DockEdge::left, false, manyApps(60));
  kit::ScrollView* scroll = bar.scrollView();
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->frame(), Rect(0, 0, 36, 843));
  EXPECT_TRUE(scroll->hasVerticalScroller());
  EXPECT_EQ(scroll->documentVisibleRect(), Rect(0, 1216 - 843, 36, 843));
  EXPECT_EQ(scroll->verticalKnob().value, 0);
  EXPECT_FALSE(bar.badgeTiles().front()->visibleRect().isEmpty());
  EXPECT_TRUE(bar.badgeTiles().back()->visibleRect().isEmpty());
  // Centred on the whole display it would reach 871.5; clamped it ends 4 points below 875.
  EXPECT_EQ(bar.panel().frame(), Rect(4, 28, 36, 843));
}

struct ClampCase {
  DockEdge edge;
  Rect visibleFrame;
  Rect expectedPanel;
};

TEST(VelmoraSurfaceClamp, ASideBarStaysWithinTheVisibleFrameFourPointsFromEitherEnd) {
  // A 1000 × 600 display and 20 tiles of 12 points: a 36 × 416 bar.
  const ClampCase cases[] = {
      // A tall menu bar: centred, the bar would end at 508, above the visible top of 500.
      {DockEdge::left, Rect(0, 0, 1000, 500), Rect(4, 80, 36, 416)},
      {DockEdge::right, Rect(0, 0, 1000, 500), Rect(960, 80, 36, 416)},
      // A strip at the bottom: the bar keeps 4 points above the visible frame's bottom.
      {DockEdge::left, Rect(0, 150, 1000, 450), Rect(4, 154, 36, 416)},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(std::string(dockEdgeName(c.edge)) + " " + std::to_string(c.visibleFrame.minY()));
    sim::Scene scene = sim::testing::sceneFromJson(
        R"({"displays": [{"name": "Tall", "frame": [0, 0, 1000, 600], "visibleFrame": [)" +
        std::to_string(c.visibleFrame.minX()) + "," + std::to_string(c.visibleFrame.minY()) + "," +
        std::to_string(c.visibleFrame.width()) + "," + std::to_string(c.visibleFrame.height()) + "]}]}");
    sim::testing::SimTestMac sim(std::move(scene));
    kit::Application app(sim.services());
    SurfaceConfiguration configuration{.entries = manyApps(20), .edge = c.edge};
    configuration.preferences.iconSize = 12;
    VelmoraSurface surface(app, sim.services().screens.screens().at(0), configuration);
    EXPECT_EQ(surface.scrollView(), nullptr);
    EXPECT_EQ(surface.panel().frame(), c.expectedPanel);
  }
}

// Yielding, manual hiding, auto-hide and full screen.

TEST_F(SurfaceFixture, TheBarGivesWayToTheDockAtItsOwnEdgeOfItsOwnDisplayEvenWithAMenuOpen) {
  struct Case {
    std::size_t display;
    DockEdge edge;
    bool dockOnMain;
    bool yields;
  };
  const Case cases[] = {{0, DockEdge::bottom, true, true},
                        {0, DockEdge::left, true, false},
                        {1, DockEdge::bottom, true, false},
                        {0, DockEdge::bottom, false, false}};
  const std::string mainID = "11111111-2222-3333-4444-555555555555";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.display) + " " + std::string(dockEdgeName(c.edge)));
    VelmoraSurface& bar = build(c.display, c.edge);
    tick();
    ASSERT_TRUE(shown());
    // What the shell's presence scan writes for a Dock at the bottom of "Main" (or on no display).
    const std::optional<std::string_view> dockDisplay =
        c.dockOnMain ? std::optional<std::string_view>(mainID) : std::nullopt;
    bar.nativeDockPresent = yieldsToNativeDock(bar.screenID(), bar.edge(), dockDisplay, DockEdge::bottom);
    tick(/*keepVisible=*/true);
    EXPECT_EQ(shown(), !c.yields);
    bar.nativeDockPresent = false;
    tick();
    EXPECT_TRUE(shown());
  }
}

TEST_F(SurfaceFixture, ManualHidingOrdersTheBarOutUntilItIsLifted) {
  build(0, DockEdge::bottom);
  tick();
  tick(false, /*manuallyHidden=*/true);
  EXPECT_FALSE(shown());
  EXPECT_EQ(surface->visibleBarScreenRect(), std::nullopt);
  tick();
  EXPECT_TRUE(shown());
}

TEST_F(SurfaceFixture, AutoHideShowsAtTheDisplayEdgeAndHidesMoreThanAFractionOfASecondAfterThePointerLeaves) {
  build(0, DockEdge::bottom, /*autoHide=*/true);
  pointAt({700, 500});
  tick();
  EXPECT_FALSE(shown());

  // The bottom edge of the neighbouring display does nothing for this one.
  pointAt({2000, 1});
  ticksFor(0.5);
  EXPECT_FALSE(shown());

  pointAt({700, 2});
  sim.dispatch.advance(kTick);
  tick();
  EXPECT_TRUE(shown());
  const double shownAt = *surface->lastInside();

  // Within 8 points of the panel (it reaches up to y = 76) it stays held open.
  pointAt({700, 83});
  ticksFor(1.2);
  EXPECT_TRUE(shown());
  EXPECT_GT(*surface->lastInside(), shownAt);

  // Away from it: still there for five ticks (0.60 s), gone at the sixth (0.72 s).
  pointAt({700, 500});
  ticksFor(5 * kTick);
  EXPECT_TRUE(shown());
  ticksFor(kTick);
  EXPECT_FALSE(shown());
}

TEST_F(SurfaceFixture, AMenuHoldsAnAutoHidingBarOpenAndAFullScreenWindowMakesAnyBarAutoHide) {
  build(0, DockEdge::bottom, /*autoHide=*/true);
  pointAt({700, 500});
  tick(/*keepVisible=*/true);
  EXPECT_TRUE(shown());
  ticksFor(3, /*keepVisible=*/true);
  EXPECT_TRUE(shown());
  ticksFor(0.6);
  EXPECT_TRUE(shown());
  ticksFor(kTick);
  EXPECT_FALSE(shown());

  build(1, DockEdge::bottom, /*autoHide=*/false);
  tick();
  ASSERT_TRUE(shown());
  surface->fullScreenOnDisplay = true;
  ticksFor(0.8);
  EXPECT_FALSE(shown());
  pointAt({2000, 1});
  sim.dispatch.advance(kTick);
  tick();
  EXPECT_TRUE(shown());
}

// The Trash.

TEST_F(SurfaceFixture, TheTrashIconFollowsTheTrashWithinAboutTwoSecondsAndIgnoresHiddenFiles) {
  const graphics::Image empty = *graphics::imageNamed("NSTrashEmpty");
  const graphics::Image full = *graphics::imageNamed("NSTrashFull");
  build(0, DockEdge::bottom);
  DockTileView& trash = *surface->tileForEntryID("trash");
  auto showsImage = [&](const graphics::Image& image) {
    return graphics::testing::sameImage(trash.icon().image, image);
  };
  const sim::DiskRoot& root = sim.root();
  const std::vector<uint8_t> bytes{'x'};
  ASSERT_TRUE(root.writeFileAtomically(std::string(kTrashPath) + "/.DS_Store", bytes));

  tick();
  EXPECT_TRUE(showsImage(empty));  // a hidden file does not fill the Trash

  sim.dispatch.advance(0.5);
  ASSERT_TRUE(root.writeFileAtomically(std::string(kTrashPath) + "/Old Notes.txt", bytes));
  ticksFor(1.2);  // not yet listed again
  EXPECT_TRUE(showsImage(empty));
  ticksFor(0.5);
  EXPECT_TRUE(showsImage(full));

  ASSERT_TRUE(root.remove(std::string(kTrashPath) + "/Old Notes.txt"));
  ticksFor(2.2);
  EXPECT_TRUE(showsImage(empty));

  // A Trash that cannot be listed keeps its icon.
  ASSERT_TRUE(root.writeFileAtomically(std::string(kTrashPath) + "/Again.txt", bytes));
  ticksFor(2.2);
  ASSERT_TRUE(showsImage(full));
  ASSERT_TRUE(root.remove(kTrashPath));
  ticksFor(2.2);
  EXPECT_TRUE(showsImage(full));
}

// Tiles.

TEST_F(SurfaceFixture, BouncesReachEveryTileOfTheLaunchedAppAndNoOther) {
  build(0, DockEdge::bottom);
  surface->bounceTiles("com.example.nothing");
  surface->bounceTiles("");
  for (const auto& tile : surface->badgeTiles()) EXPECT_TRUE(tile->layer()->animationKeys().empty());

  surface->bounceTiles("com.apple.mail");
  std::vector<std::string> bounced;
  for (const auto& tile : surface->badgeTiles()) {
    if (tile->layer()->animationForKey("launchBounce")) bounced.push_back(tile->entry().id);
  }
  EXPECT_EQ(bounced, (std::vector<std::string>{"app-Mail", "running-com.apple.mail"}));
}

TEST_F(SurfaceFixture, BadgesGoToTheTilesOfTheAppByItsPathAndLookupsFindTheFirstTileOfAnID) {
  build(0, DockEdge::bottom);
  DockBadgeSnapshot snapshot{{{"/Applications/Mail.app", DockBadgeValue::text("3")}},
                             DockBadgeStatus::current};
  surface->applyBadges(snapshot);
  EXPECT_EQ(surface->tileForEntryID("app-Mail")->badge(), DockBadgeValue::text("3"));
  EXPECT_EQ(surface->tileForEntryID("running-com.apple.mail")->badge(), DockBadgeValue::text("3"));
  EXPECT_EQ(surface->tileForEntryID("app-Safari")->badge(), DockBadgeValue::unavailable());
  EXPECT_EQ(surface->tileForEntryID("trash")->badge(), DockBadgeValue::none());
  EXPECT_EQ(surface->tileForEntryID("section-others"), nullptr);
  EXPECT_EQ(surface->tileForEntryID("missing"), nullptr);
}

TEST_F(SurfaceFixture, KeyboardNavigationMakesThePanelKeyAndHoldsAnAutoHidingBarOpen) {
  build(0, DockEdge::bottom, /*autoHide=*/true);
  pointAt({700, 2});
  tick();
  surface->beginKeyboardNavigation();
  EXPECT_TRUE(surface->panel().isKeyWindow());
  EXPECT_TRUE(surface->panel().keyboardNavigationEnabled());
  pointAt({700, 500});
  ticksFor(1.5);
  EXPECT_TRUE(shown());
}

// Windows.

TEST_F(SurfaceFixture, HidingAndClosingTakeThePanelOffScreen) {
  build(0, DockEdge::bottom);
  tick();
  surface->hideWindows();
  EXPECT_FALSE(shown());
  tick();
  surface->closeWindows();
  EXPECT_FALSE(shown());
  EXPECT_FALSE(sim.mac.windowServer().ownWindow(surface->panel().windowNumber())->onScreen);
}

// The wallpaper tint.

struct TintCase {
  int osMajorVersion;
  bool reduceTransparency;
  bool tint;
};

struct SurfaceTintTest : SurfaceFixture, ::testing::WithParamInterface<TintCase> {
  SurfaceTintTest() : SurfaceFixture(twoDisplays(GetParam().osMajorVersion)) {}
};

TEST_P(SurfaceTintTest, ATintPanelSitsBehindTheBarOnlyOnNewerSystemsWithoutReduceTransparency) {
  const TintCase c = GetParam();
  SurfaceTintTest& f = *this;
  f.sim.mac.workspace().setDisplayOptions({.reduceTransparency = c.reduceTransparency});
  f.build(0, DockEdge::bottom);
  f.tick();
  kit::Panel* tint = f.surface->wallpaperTint();
  if (!c.tint) {
    EXPECT_TRUE(tint == nullptr || !tint->isVisible());
    return;
  }
  ASSERT_NE(tint, nullptr);
  EXPECT_TRUE(tint->isVisible());
  EXPECT_EQ(tint->frame(), *f.surface->visibleBarScreenRect());
  EXPECT_EQ(tint->level(), kit::WindowLevel::desktop + 1);
  EXPECT_TRUE(tint->ignoresMouseEvents());
  EXPECT_EQ(tint->contentView()->layer()->cornerRadius(), 20);  // min((48 + 24) / 3, 20)
  EXPECT_EQ(tint->contentView()->layer()->backgroundColor(), wallpaperTintColor(false));
  EXPECT_EQ(f.surface->wallpaperIsDark(), false);

  // The bar goes, and the tint with it; the bar comes back, and so does the tint.
  f.tick(false, /*manuallyHidden=*/true);
  EXPECT_FALSE(tint->isVisible());
  f.tick();
  EXPECT_TRUE(tint->isVisible());

  // Dark mode changes the colour once; the same look again changes nothing.
  f.sim.mac.windowServer().setInterfaceStyle(platform::InterfaceStyle::dark);
  f.surface->appearanceDidChange();
  EXPECT_EQ(tint->contentView()->layer()->backgroundColor(), wallpaperTintColor(true));
  EXPECT_EQ(f.surface->wallpaperIsDark(), true);
  tint->displayIfNeeded();
  f.surface->appearanceDidChange();
  f.tick();
  EXPECT_FALSE(tint->needsDisplay());

  f.surface->hideWindows();
  EXPECT_FALSE(tint->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Systems, SurfaceTintTest,
                         ::testing::Values(TintCase{15, false, false}, TintCase{26, true, false},
                                           TintCase{26, false, true}));

}  // namespace
}  // namespace velmora
