#include <gtest/gtest.h>

#include <algorithm>

#include "kit/KitTestMac.h"
#include "ui/BarLayout.h"
#include "ui/DockLayout.h"
#include "ui/VelmoraSurface.h"

// The Dock's captured drawing on a bar: the bar takes the capture's size and lays its tiles over the
// Dock's items, or goes back to its own layout when the artwork cannot be used.
namespace velmora {
namespace {

DockEntry app(std::string id, std::string path) {
  return DockEntry{id, id, Url::fileURL(path, true), std::nullopt, DockEntryKind::app};
}

const std::vector<DockEntry> kEntries = {
    app("finder", "/System/Library/CoreServices/Finder.app"), app("app-1", "/Applications/Alpha.app"),
    DockEntry{"section-others", "", std::nullopt, std::nullopt, DockEntryKind::separator},
    DockEntry{"other-1", "Documents", Url::fileURL("/Users/user/Documents", true), std::nullopt,
              DockEntryKind::folder},
    DockEntry{"trash", "Trash", Url::fileURL("/Users/user/.Trash", true), std::nullopt,
              DockEntryKind::trash}};

// The Dock at (400, 830, 300, 70) in top-left points with four 64-point items; its separator gap
// lies between x = 544 and 560, its items 3 points above the capture's bottom.
NativeDockArtwork dockArtwork(double width = 300, DockEdge orientation = DockEdge::bottom) {
  const Rect source(400, 830, width, 70);
  auto image = std::make_shared<platform::CapturedImage>(
      platform::CapturedImage{int(width), 70, PixelBytes(std::size_t(4 * width * 70), 200)});
  std::vector<NativeDockArtworkItem> items;
  const double xs[] = {410, 480, 560, 630};
  for (std::size_t i = 0; i < 4; ++i) {
    const DockEntry& e = kEntries[i < 2 ? i : i + 1];
    items.push_back({e.url, i == 3 ? "AXTrashDockItem" : "AXApplicationDockItem", Rect(xs[i], 833, 64, 64)});
  }
  return {image, source, items, orientation, 77, Rect(4, 2, width - 8, 66)};
}

struct ArtworkBar : ::testing::Test {
  ArtworkBar() {
    sim.sim.mac.diskRoot().createDirectories("/Users/user/Documents");
    screen = sim.sim.services().screens.screens().at(1);  // (1440, 0, 1920, 1080)
    SurfaceConfiguration configuration{.entries = kEntries, .edge = DockEdge::bottom};
    configuration.preferences.iconSize = 48;
    surface = std::make_unique<VelmoraSurface>(sim.app, screen, configuration);
  }
  DockBarView& bar() { return *surface->bar(); }
  void update(const std::optional<NativeDockArtwork>& artwork, bool relayout = true) {
    surface->updateNativeArtwork(artwork, {}, {}, relayout);
  }
  Rect panelFrameFor(Size size) const {
    return surfacePanelFrame(DockEdge::bottom, screen.frame, screen.visibleFrame, size);
  }
  void expectOwnLayout() {
    EXPECT_FALSE(bar().nativeArtworkApplied());
    EXPECT_EQ(bar().frame().size, bar().fallbackSize());
    for (const auto& tile : bar().tiles()) {
      EXPECT_EQ(tile->frame(), bar().fallbackFrames().at(tile->entry().id)) << tile->entry().id;
      EXPECT_FALSE(tile->drawsNativeArtwork());
    }
    for (const auto& [id, handle] : bar().resizeHandles()) {
      EXPECT_EQ(handle->frame(), bar().fallbackHandleFrames().at(id));
      EXPECT_TRUE(handle->drawsSeparator);
    }
    EXPECT_TRUE(bar().nativeImage().isHidden());
    EXPECT_DOUBLE_EQ(bar().layer()->borderWidth(), 0.7);
    EXPECT_DOUBLE_EQ(bar().layer()->cornerRadius(), barOwnCornerRadius(bar().tileSize()));
    EXPECT_TRUE(surface->panel().hasShadow());
  }

  kit::testing::KitTestMac sim;
  platform::Screen screen;
  std::unique_ptr<VelmoraSurface> surface;
};

TEST_F(ArtworkBar, AMatchingCaptureLaysTheTilesOverTheDocksItems) {
  update(dockArtwork());
  ASSERT_TRUE(bar().nativeArtworkApplied());
  EXPECT_TRUE(surface->usesNativeArtwork());
  EXPECT_EQ(bar().frame().size, Size(300, 70));
  EXPECT_EQ(surface->panel().frame(), panelFrameFor({300, 70}));
  EXPECT_FALSE(surface->panel().hasShadow());
  const std::map<std::string, Rect> expected{{"finder", Rect(10, 3, 64, 64)},
                                             {"app-1", Rect(80, 3, 64, 64)},
                                             {"other-1", Rect(160, 3, 64, 64)},
                                             {"trash", Rect(230, 3, 64, 64)}};
  for (const auto& tile : bar().tiles()) {
    EXPECT_EQ(tile->frame(), expected.at(tile->entry().id));
    EXPECT_TRUE(tile->drawsNativeArtwork());
    EXPECT_TRUE(tile->nativeTileImage());
  }
  // The separator's handle fills the Dock's own gap and draws no line.
  ASSERT_EQ(bar().resizeHandles().size(), 1u);
  EXPECT_EQ(bar().resizeHandles()[0].second->frame(), Rect(144, 3, 16, 64));
  EXPECT_FALSE(bar().resizeHandles()[0].second->drawsSeparator);
  EXPECT_FALSE(bar().nativeImage().isHidden());
  EXPECT_EQ(bar().nativeImage().image()->size(), Size(300, 70));
  EXPECT_EQ(bar().nativePlateFrame(), Rect(4, 2, 292, 66));
  EXPECT_EQ(bar().plateFrame(), Rect(4, 2, 292, 66));
  EXPECT_DOUBLE_EQ(bar().layer()->borderWidth(), 0);
  EXPECT_DOUBLE_EQ(bar().layer()->cornerRadius(), 0);

  // Without a plate of its own in the capture (Reduce Transparency) the bar hides its plate.
  NativeDockArtwork plain = dockArtwork();
  plain.plateFrame.reset();
  update(plain);
  EXPECT_TRUE(bar().nativeArtworkApplied());
  EXPECT_TRUE(bar().background().isHidden());

  // The artwork gone with relayout allowed: all the bar's own again.
  update(std::nullopt);
  expectOwnLayout();
  for (const auto& tile : bar().tiles()) EXPECT_FALSE(tile->nativeTileImage());
  EXPECT_EQ(surface->panel().frame(), panelFrameFor(bar().fallbackSize()));
}

// Every tick hands the bar an artwork; the tiles' pictures are cut again from every new image, and a
// tile that moved is cut again from the same one.
TEST_F(ArtworkBar, TilePicturesFollowEveryNewImageAndEveryMovedTile) {
  const auto firstByte = [](const DockTileView& tile) {
    return tile.nativeTileImage()->premultipliedRGBA().at(0);
  };
  NativeDockArtwork artwork = dockArtwork();
  update(artwork);
  update(artwork);
  for (const auto& tile : bar().tiles()) EXPECT_EQ(firstByte(*tile), 200) << tile->entry().id;

  const auto earlier = artwork.image;  // still held elsewhere, as by another bar
  artwork.image = std::make_shared<platform::CapturedImage>(
      platform::CapturedImage{300, 70, PixelBytes(std::size_t(4 * 300 * 70), 90)});
  update(artwork);
  for (const auto& tile : bar().tiles()) EXPECT_EQ(firstByte(*tile), 90) << tile->entry().id;

  // The Trash 20 points further left over a darker stripe of the same image.
  auto striped = std::make_shared<platform::CapturedImage>(*artwork.image);
  for (int y = 0; y < 70; ++y) {
    for (int x = 210; x < 230; ++x) std::fill_n(&striped->rgba[std::size_t(4 * (y * 300 + x))], 4, 40);
  }
  artwork.image = striped;
  update(artwork);
  artwork.items[3].frame = artwork.items[3].frame.offsetBy(-20, 0);
  update(artwork);
  const auto trash = std::find_if(bar().tiles().begin(), bar().tiles().end(),
                                  [](const auto& tile) { return tile->entry().id == "trash"; });
  ASSERT_NE(trash, bar().tiles().end());
  EXPECT_EQ(firstByte(**trash), 40);
}

// Every tick of an unchanged Dock hands the bar the same artwork, windows and items; what it matched is
// kept, yet a minimized window or a live item that moved, or a link pointed elsewhere, shows on the
// next tick.
TEST_F(ArtworkBar, AKeptMatchFollowsTheDocksWindowsItemsAndLinks) {
  auto& disk = sim.sim.mac.diskRoot();
  ASSERT_TRUE(disk.createDirectories("/Applications/Alpha.app") &&
              disk.createDirectories("/Applications/Beta.app"));
  ASSERT_TRUE(disk.createSymlink("/Applications/Current.app", "/Applications/Alpha.app"));
  const std::vector<DockEntry> entries = {
      app("current", "/Applications/Current.app"),
      DockEntry{"window-1", "Report", std::nullopt, std::nullopt, DockEntryKind::window},
      DockEntry{"handoff-1", "Handoff", std::nullopt, std::nullopt, DockEntryKind::handoff}};
  SurfaceConfiguration configuration{.entries = entries, .edge = DockEdge::bottom};
  configuration.preferences.iconSize = 48;
  VelmoraSurface linked(sim.app, screen, configuration);

  const Rect windowFrame(480, 833, 64, 64), handoffFrame(550, 833, 64, 64);
  NativeDockArtwork artwork = dockArtwork();
  artwork.items = {
      {Url::fileURL("/Applications/Alpha.app", true), "AXApplicationDockItem", Rect(410, 833, 64, 64)},
      {std::nullopt, "AXMinimizedWindowDockItem", windowFrame},
      {std::nullopt, "AXHandoffDockItem", handoffFrame}};
  std::vector<NativeDockWindow> windows = {{"window-1", "Report", std::nullopt, windowFrame}};
  std::vector<NativeDockItem> items = {
      {"handoff-1", "Handoff", "AXHandoffDockItem", std::nullopt, handoffFrame}};
  const auto applied = [&] {
    linked.updateNativeArtwork(artwork, windows, items, true);
    return linked.bar()->nativeArtworkApplied();
  };
  ASSERT_TRUE(applied());
  ASSERT_TRUE(applied());

  windows[0].frame = windowFrame.offsetBy(8, 0);
  EXPECT_FALSE(applied()) << "a window that moved";
  windows[0].frame = windowFrame;
  ASSERT_TRUE(applied());

  items[0].frame = handoffFrame.offsetBy(8, 0);
  EXPECT_FALSE(applied()) << "a live item that moved";
  items[0].frame = handoffFrame;
  ASSERT_TRUE(applied());

  ASSERT_TRUE(disk.remove("/Applications/Current.app"));
  ASSERT_TRUE(disk.createSymlink("/Applications/Current.app", "/Applications/Beta.app"));
  EXPECT_FALSE(applied()) << "a link pointed elsewhere";
}

// An unchanged tick finds the bar as the last one laid it out; whatever moved it meanwhile, or made it
// leave the artwork, has it laid out on the artwork again.
TEST_F(ArtworkBar, TheSameArtworkAgainPutsBackWhateverMovedTheBar) {
  const NativeDockArtwork artwork = dockArtwork();
  const auto expectLaidOut = [&](const char* after) {
    EXPECT_TRUE(bar().nativeArtworkApplied()) << after;
    EXPECT_EQ(bar().frame().size, Size(300, 70)) << after;
    EXPECT_EQ(bar().tiles().front()->frame(), Rect(10, 3, 64, 64)) << after;
    EXPECT_TRUE(bar().tiles().front()->drawsNativeArtwork()) << after;
    EXPECT_FALSE(bar().nativeImage().isHidden()) << after;
  };
  update(artwork);
  update(artwork);
  expectLaidOut("an unchanged tick");

  bar().setFrameSize(Size(320, 80));
  update(artwork);
  expectLaidOut("the bar resized");

  const Size ownSize = bar().fallbackSize();
  EXPECT_FALSE(bar().applyNativeArtwork(artwork, {}, {}, true, 100, 100));
  EXPECT_EQ(bar().frame().size, ownSize);
  update(artwork);
  expectLaidOut("a display too small for the capture");

  update(std::nullopt, false);
  EXPECT_FALSE(bar().nativeArtworkApplied());
  update(artwork);
  expectLaidOut("the artwork dropped while the bar held still");
}

TEST_F(ArtworkBar, ACaptureTheBarCannotUseLeavesItsOwnLayout) {
  struct Case {
    const char* what;
    NativeDockArtwork artwork;
    bool tileImages;
  };
  NativeDockArtwork missing = dockArtwork();
  missing.items.erase(missing.items.begin() + 1);  // Alpha is not in the Dock
  const std::vector<Case> cases = {
      {"another orientation", dockArtwork(300, DockEdge::left), true},
      {"wider than the display less 32 points", dockArtwork(1920 - 31), true},
      {"an incomplete match", missing, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    update(dockArtwork());
    ASSERT_TRUE(bar().nativeArtworkApplied());
    update(c.artwork);
    expectOwnLayout();
    // Each tile that matches alone still shows the Dock's picture of itself.
    EXPECT_TRUE(bar().tiles()[0]->nativeTileImage());
    EXPECT_EQ(bar().tiles()[1]->nativeTileImage().has_value(), c.what != std::string("an incomplete match"));
  }
}

TEST_F(ArtworkBar, ABarHeldStillTakesOnlyAPictureOfTheSameLayoutOrDropsIt) {
  update(dockArtwork());
  const Rect panelFrame = surface->panel().frame();

  // Keyboard navigation holds it: a capture in which an icon moved changes nothing, not even the picture.
  const graphics::Image before = *bar().nativeImage().image();
  surface->panel().setKeyboardNavigationEnabled(true);
  ASSERT_TRUE(surface->panel().makeFirstResponder(&bar()));
  NativeDockArtwork moved = dockArtwork();
  moved.items[0].frame = moved.items[0].frame.offsetBy(4, 0);
  update(moved);
  EXPECT_TRUE(bar().nativeArtworkApplied());
  EXPECT_EQ(bar().tiles()[0]->frame(), Rect(10, 3, 64, 64));
  EXPECT_EQ(bar().nativeImage().image()->cairoSurface(), before.cairoSurface());
  // The same layout only replaces the picture and plate.
  NativeDockArtwork same = dockArtwork();
  same.plateFrame = Rect(5, 2, 290, 66);
  update(same);
  EXPECT_NE(bar().nativeImage().image()->cairoSurface(), before.cairoSurface());
  EXPECT_EQ(bar().nativePlateFrame(), Rect(5, 2, 290, 66));
  surface->panel().makeFirstResponder(nullptr);

  // A button held while the artwork goes: the tiles draw themselves at their frames, the size stays
  // and the panel does not move.
  sim.server().mouseDown({100, 100});
  update(std::nullopt);
  EXPECT_FALSE(bar().nativeArtworkApplied());
  EXPECT_EQ(bar().frame().size, Size(300, 70));
  EXPECT_EQ(bar().tiles()[0]->frame(), Rect(10, 3, 64, 64));
  for (const auto& tile : bar().tiles()) {
    EXPECT_FALSE(tile->drawsNativeArtwork());
    EXPECT_FALSE(tile->nativeTileImage());
  }
  EXPECT_TRUE(bar().nativeImage().isHidden());
  EXPECT_EQ(surface->panel().frame(), panelFrame);
  sim.server().mouseUp({100, 100});
  update(std::nullopt);
  expectOwnLayout();
}

// A capture of the source frame (top-left points) with the four items at the given along-edge
// offsets in the bar's own coordinates: x on a bottom bar, y (from the bar's bottom) on a side bar.
NativeDockArtwork placedArtwork(DockEdge orientation, const Rect& source, const double (&along)[4]) {
  auto image = std::make_shared<platform::CapturedImage>(
      platform::CapturedImage{int(source.width()), int(source.height()),
                              PixelBytes(std::size_t(4 * source.width() * source.height()), 200)});
  const bool bottom = orientation == DockEdge::bottom;
  std::vector<NativeDockArtworkItem> items;
  for (std::size_t i = 0; i < 4; ++i) {
    const DockEntry& e = kEntries[i < 2 ? i : i + 1];
    // The bar's y counts up from its bottom; the capture's from its top.
    const Rect inBar = bottom ? Rect(along[i], 10, 64, 64) : Rect(10, along[i], 64, 64);
    const Rect onScreen(source.minX() + inBar.minX(), source.maxY() - inBar.maxY(), 64, 64);
    items.push_back({e.url, i == 3 ? "AXTrashDockItem" : "AXApplicationDockItem", onScreen});
  }
  return {image, source, items, orientation, 77, Rect(Point{}, source.size)};
}

// The "section-others" handle fills the Dock's gap between Alpha and Documents, at least 8 points
// across, on a bottom bar and a side bar alike.
TEST_F(ArtworkBar, TheOthersHandleFillsTheDocksGapAtLeastEightPointsAcross) {
  struct Case {
    const char* what;
    DockEdge edge;
    double along[4];  // Finder, Alpha, Documents, Trash
    Rect handle;
  };
  const Case cases[] = {
      {"bottom, a 4-point gap", DockEdge::bottom, {10, 436, 504, 574}, Rect(500, 10, 8, 64)},
      {"bottom, a wide gap", DockEdge::bottom, {10, 436, 520, 590}, Rect(500, 10, 20, 64)},
      // Entries run downwards: Alpha lies above Documents.
      {"left, a wide gap", DockEdge::left, {286, 216, 136, 60}, Rect(10, 200, 64, 16)},
      {"left, a 4-point gap", DockEdge::left, {274, 204, 136, 60}, Rect(10, 200, 64, 8)},
      {"right, a 2-point gap", DockEdge::right, {272, 202, 136, 60}, Rect(10, 200, 64, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SurfaceConfiguration configuration{.entries = kEntries, .edge = c.edge};
    configuration.preferences.iconSize = 48;
    VelmoraSurface side(sim.app, screen, configuration);
    const bool bottom = c.edge == DockEdge::bottom;
    const Rect source = bottom ? Rect(400, 900, 700, 84) : Rect(0, 300, 84, 400);
    side.updateNativeArtwork(placedArtwork(c.edge, source, c.along), {}, {}, true);
    ASSERT_TRUE(side.usesNativeArtwork());
    ASSERT_EQ(side.bar()->resizeHandles().size(), 1u);
    EXPECT_EQ(side.bar()->resizeHandles()[0].second->frame(), c.handle);
  }
}

// A side bar as tall as the artwork may be (the display less 32 points) centred on its display would
// run under the menu bar; the relayout keeps it inside the visible frame as its first placement did.
TEST_F(ArtworkBar, ATallSideArtworkStaysClearOfTheMenuBar) {
  SurfaceConfiguration configuration{.entries = kEntries, .edge = DockEdge::left};
  configuration.preferences.iconSize = 48;
  const platform::Screen main = sim.sim.services().screens.screens().at(0);  // under the menu bar
  VelmoraSurface side(sim.app, main, configuration);
  const Size size{84, main.frame.height() - 40};
  ASSERT_GT(DockLayout::barFrame(DockEdge::left, main.frame, size).maxY(), main.visibleFrame.maxY());
  const double along[4] = {286, 216, 136, 60};
  side.updateNativeArtwork(placedArtwork(DockEdge::left, Rect(Point{0, 20}, size), along), {}, {}, true);
  ASSERT_TRUE(side.usesNativeArtwork());
  EXPECT_EQ(side.panel().frame(),
            Rect(main.frame.minX() + 4, main.visibleFrame.maxY() - 4 - size.height, size.width, size.height));
}

TEST_F(ArtworkBar, ABarInAScrollViewNeverShowsArtwork) {
  std::vector<DockEntry> many(kEntries.begin(), kEntries.begin() + 2);
  for (int i = 0; i < 120; ++i)
    many.push_back(app("app-x" + std::to_string(i), "/Applications/X" + std::to_string(i) + ".app"));
  SurfaceConfiguration configuration{.entries = many, .edge = DockEdge::bottom};
  configuration.preferences.iconSize = 64;
  VelmoraSurface scrolled(sim.app, sim.sim.services().screens.screens().at(0), configuration);
  ASSERT_TRUE(scrolled.scrollView());
  const Rect frame = scrolled.panel().frame();
  scrolled.updateNativeArtwork(dockArtwork(), {}, {}, true);
  EXPECT_FALSE(scrolled.usesNativeArtwork());
  EXPECT_EQ(scrolled.panel().frame(), frame);
  EXPECT_FALSE(scrolled.bar()->tiles()[0]->nativeTileImage());
}

}  // namespace
}  // namespace velmora
