#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/KitTestMac.h"
#include "model/DockPinDragSession.h"
#include "ui/DockBarView.h"
#include "ui/DockPanel.h"

namespace velmora {
namespace {

DockEntry app(std::string id, std::string bundleID) {
  return DockEntry{id, id, Url::fileURL("/Applications/" + id + ".app"), bundleID, DockEntryKind::app};
}

DockEntry slot(std::string id, DockEntryKind kind) {
  return DockEntry{id, "", std::nullopt, std::nullopt, kind};
}

// Three tiles with two adjacent separators and a spacer between them: at icon size 48 the bar is
// 16 + 3 × 14 + 3 × 56 = 226 points long and 72 thick.
std::vector<DockEntry> mixedEntries() {
  return {app("a", "com.example.a"),
          app("b", "com.example.b"),
          slot("sep-1", DockEntryKind::separator),
          slot("sep-2", DockEntryKind::separator),
          slot("gap", DockEntryKind::spacer),
          app("c", "com.example.c")};
}

struct BarFixture : ::testing::Test {
  void TearDown() override { DockPinDragSession::isPinDragActive = false; }

  // The bar as the content of a panel with its lower left at (100, 100) on the main display.
  void build(std::string edge, double availableLength = 1000) {
    DockPreferences preferences;
    preferences.iconSize = 48;
    preferences.largeSize = largeSize;
    preferences.magnification = magnification;
    DockBarView::Callbacks callbacks;
    callbacks.openAction = [this](const DockEntry& e) { opened.push_back(e.id); };
    bar = DockBarView::make(mac.app, mixedEntries(), preferences, std::move(edge), {"com.example.b"},
                            std::string("com.example.b"), availableLength, callbacks);
    panel->setFrame(Rect({100, 100}, bar->frame().size), false);
    panel->contentView()->addSubview(bar);
    panel->orderFront();
  }

  std::vector<Rect> tileFrames() const {
    std::vector<Rect> frames;
    for (const auto& tile : bar->tiles()) frames.push_back(tile->frame());
    return frames;
  }
  std::vector<Rect> handleFrames() const {
    std::vector<Rect> frames;
    for (const auto& [id, handle] : bar->resizeHandles()) frames.push_back(handle->frame());
    return frames;
  }
  std::vector<double> scales() const {
    std::vector<double> result;
    for (const auto& tile : bar->tiles()) result.push_back(tile->layer()->affineTransform().a);
    return result;
  }
  // Moves the pointer to `point` in the bar and lets the bar re-scale as a tile would ask it to.
  void pointAt(Point point) {
    mac.server().moveMouse({point.x + 100, point.y + 100});
    bar->updateMagnification();
  }

  kit::testing::KitTestMac mac;
  std::shared_ptr<DockPanel> panel = std::make_shared<DockPanel>(mac.app);
  std::shared_ptr<DockBarView> bar;
  bool magnification = true;
  double largeSize = 96;
  std::vector<std::string> opened;
};

TEST_F(BarFixture, ABottomBarLaysTilesAndHandlesLeftToRight) {
  build("bottom");
  EXPECT_EQ(bar->tileSize(), 48);
  EXPECT_EQ(bar->frame(), Rect(0, 0, 226, 72));
  EXPECT_EQ(bar->fallbackSize(), (Size{226, 72}));
  EXPECT_EQ(tileFrames(), (std::vector<Rect>{Rect(8, 4, 56, 56), Rect(64, 4, 56, 56), Rect(162, 4, 56, 56)}));
  // The spacer leaves a gap and nothing else.
  EXPECT_EQ(handleFrames(), (std::vector<Rect>{Rect(120, 4, 14, 56), Rect(134, 4, 14, 56)}));
  EXPECT_EQ(bar->fallbackHandleFrames().size(), 2u);
  EXPECT_EQ(bar->fallbackHandleFrames().at("sep-2"), Rect(134, 4, 14, 56));
  EXPECT_EQ(bar->fallbackFrames().at("c"), Rect(162, 4, 56, 56));
  EXPECT_EQ(bar->resizeHandles()[0].first, "sep-1");
  EXPECT_TRUE(bar->resizeHandles()[0].second->horizontal());
  EXPECT_EQ(bar->resizeHandles()[0].second->initialSize(), 48);

  // Running and frontmost come from the bundle identifiers.
  EXPECT_FALSE(bar->tiles()[0]->running());
  EXPECT_TRUE(bar->tiles()[1]->running());
  EXPECT_TRUE(bar->tiles()[1]->active());
  EXPECT_EQ(bar->tiles()[0]->iconSize(), 48);
  EXPECT_EQ(bar->tiles()[0]->largeSize(), 96);

  // The tiles are the list's children, and the tiles and handles know their bar.
  EXPECT_EQ(bar->accessibilityRole(), kit::AccessibilityRole::list);
  const auto children = bar->accessibilityChildren();
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[2].get(), bar->tiles()[2].get());
  EXPECT_EQ(bar->tiles()[0]->pinDestination.lock().get(), static_cast<DockTileBar*>(bar.get()));
  EXPECT_EQ(bar->subviews().back().get(), &bar->insertionMarker());
  EXPECT_TRUE(bar->insertionMarker().isHidden());

  // A click on a tile reaches the open callback.
  mac.server().click({100 + 190, 100 + 30});
  EXPECT_EQ(opened, (std::vector<std::string>{"c"}));
}

TEST_F(BarFixture, ARightBarRunsFromTopToBottom) {
  build("right");
  EXPECT_EQ(bar->frame(), Rect(0, 0, 72, 226));
  EXPECT_EQ(tileFrames(),
            (std::vector<Rect>{Rect(8, 162, 56, 56), Rect(8, 106, 56, 56), Rect(8, 8, 56, 56)}));
  EXPECT_EQ(handleFrames(), (std::vector<Rect>{Rect(4, 92, 56, 14), Rect(4, 78, 56, 14)}));
  EXPECT_FALSE(bar->resizeHandles()[0].second->horizontal());
}

TEST_F(BarFixture, AnUnknownEdgeGivesAVerticalBarAndAShortLengthTwelvePointTiles) {
  build("top", 50);
  EXPECT_EQ(bar->tileSize(), 12);
  // Longer than it may be: whoever hosts it scrolls it.
  EXPECT_EQ(bar->frame(), Rect(0, 0, 36, 16 + 42 + 3 * 20));
}

TEST_F(BarFixture, HandlesReportSizesThroughTheBarWhileItExists) {
  build("bottom");
  std::vector<double> sizes;
  auto handle = bar->resizeHandles()[1].second;
  handle->resize(40);  // no resize action yet: goes nowhere
  bar->resizeAction = [&](double size) { sizes.push_back(size); };
  handle->resize(52);
  EXPECT_EQ(sizes, (std::vector<double>{52}));
}

TEST_F(BarFixture, SpringAndFileManagementActionsReachEveryTile) {
  build("bottom");
  int springs = 0;
  bar->setSpringAction([&](const DockEntry&, kit::View&) { ++springs; });
  bar->setFileManagementAction(
      [](const DockEntry&, const std::vector<Url>&, platform::DragOperation) { return true; });
  for (const auto& tile : bar->tiles()) {
    ASSERT_TRUE(tile->springAction);
    tile->springAction(tile->entry(), *tile);
    EXPECT_TRUE(tile->fileManagementAction);
  }
  EXPECT_EQ(springs, 3);
}

TEST_F(BarFixture, TilesGrowUnderThePointerAlongABottomBar) {
  build("bottom");
  pointAt({36, 30});  // over the first tile's centre
  const std::vector<double> under = scales();
  EXPECT_DOUBLE_EQ(under[0], 1.35);
  // 56 points away: w = 1 - 56 / 120.
  EXPECT_DOUBLE_EQ(under[1], 1 + 0.35 * (64.0 / 120) * (64.0 / 120));
  EXPECT_DOUBLE_EQ(under[2], 1);  // 154 points away, beyond 2.5 tile sizes
  // No neighbour moves.
  EXPECT_EQ(tileFrames()[1], Rect(64, 4, 56, 56));

  pointAt({-50, 30});
  EXPECT_EQ(scales(), (std::vector<double>{1, 1, 1}));
}

TEST_F(BarFixture, TilesGrowAlongARightBarByTheirVerticalCentres) {
  build("right");
  pointAt({36, 36});  // the last tile's centre
  const std::vector<double> under = scales();
  EXPECT_DOUBLE_EQ(under[2], 1.35);
  EXPECT_DOUBLE_EQ(under[1], 1 + 0.35 * (22.0 / 120) * (22.0 / 120));  // 98 points up the bar
  EXPECT_DOUBLE_EQ(under[0], 1);
}

TEST_F(BarFixture, NothingScalesWhileMagnificationIsStopped) {
  struct Case {
    const char* name;
    bool magnification;
    double largeSize;
    bool pinDrag;
    bool reduceMotion;
  };
  for (const Case& c : {Case{"pin drag", true, 96, true, false}, Case{"reduce motion", true, 96, false, true},
                        Case{"off", false, 96, false, false}}) {
    SCOPED_TRACE(c.name);
    magnification = c.magnification;
    largeSize = c.largeSize;
    build("bottom");
    pointAt({36, 30});
    const auto before = scales();
    DockPinDragSession::isPinDragActive = c.pinDrag;
    mac.sim.mac.workspace().setDisplayOptions({.reduceMotion = c.reduceMotion});
    pointAt({-50, 30});
    EXPECT_EQ(scales(), before);
    DockPinDragSession::isPinDragActive = false;
    mac.sim.mac.workspace().setDisplayOptions({});
    bar->removeFromSuperview();
  }
}

TEST_F(BarFixture, ALargeSizeBelowTheTileSizeLeavesEveryScaleAtOne) {
  largeSize = 40;
  build("bottom");
  pointAt({36, 30});
  EXPECT_EQ(scales(), (std::vector<double>{1, 1, 1}));
}

}  // namespace
}  // namespace velmora
