/*
 * Exercises a Dock tile view on a simulated Mac, mostly inside a bar panel that receives simulated
 * mouse input. The fixture's build() puts a fresh tile in the panel and wires it to a fake bar,
 * whose actions append to the `opened` and `menus` lists that the tests then inspect. The tile
 * reaches its bar through `tile->bar`, without keeping it alive, and some tests release the bar to
 * see what the tile does alone. Looks are checked by probing pixels of the shown panel; texts,
 * icons, drag types and animations are read from the view itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/PixelProbe.h"
#include "kit/KitTestMac.h"
#include "ui/DockPanel.h"
#include "ui/DockTileView.h"

namespace velmora {
namespace {

using graphics::testing::boundsOf;

// Tests for other kinds copy this entry and change its kind or URL. Its id is what `opened`
// receives, and its name begins the tool tips and announcements.
DockEntry mailEntry() {
  return DockEntry{"persistent-1", "Mail", Url::fileURL("/System/Applications/Mail.app"), "com.apple.mail",
                   DockEntryKind::app};
}

// actions() returns a reference to `barActions`, so a test can clear an action after the tile is
// built and the tile sees the change. The counter records how often the tile reports a change of
// hover.
struct FakeBar : DockTileBar {
  explicit FakeBar(DockEdge edge) : edge(edge) {}
  DockEdge barEdge() const override { return edge; }
  const BarActions& actions() const override { return barActions; }
  void updateMagnification() override { ++magnificationUpdates; }
  DockEdge edge;
  BarActions barActions;
  int magnificationUpdates = 0;
};

// Records whether an event came along, not the event itself: a mouse press passes one, an
// accessibility action passes null. The anchor is kept for comparing with the tile.
struct MenuCall {
  std::string entryID;
  bool hadEvent = false;
  kit::View* anchor = nullptr;
};

// A bar panel at (100, 100), 200 × 64, with one Mail tile of icon size 48 at (10, 4): the tile covers
// the screen rectangle (110, 104, 56, 56).
struct TileFixture : ::testing::Test {
  // A second call replaces `tile` but leaves the former view in the panel, so tests that read
  // pixels remove the old one first.
  void build(bool running = false, bool active = false, bool magnification = false, double largeSize = 64) {
    panel->setFrame(Rect(100, 100, 200, 64), false);
    tile = std::make_shared<DockTileView>(mac.app, mailEntry(),
                                          DockTileLook{.running = running,
                                                       .active = active,
                                                       .magnification = magnification,
                                                       .iconSize = 48,
                                                       .largeSize = largeSize});
    tile->setFrameOrigin({10, 4});
    bar->barActions.openAction = [this](const DockEntry& e) { opened.push_back(e.id); };
    bar->barActions.menuAction = [this](const DockEntry& e, const kit::Event* event, kit::View& anchor) {
      menus.push_back({e.id, event != nullptr, &anchor});
    };
    tile->bar = bar;
    panel->contentView()->addSubview(tile);
    panel->orderFront();
  }

  // Call it after build(), which brings the panel to the front.
  graphics::Image content() { return *mac.shown(*panel); }

  kit::testing::KitTestMac mac;
  std::shared_ptr<DockPanel> panel = std::make_shared<DockPanel>(mac.app);
  std::shared_ptr<FakeBar> bar = std::make_shared<FakeBar>(DockEdge::bottom);
  std::shared_ptr<DockTileView> tile;
  std::vector<std::string> opened;
  std::vector<MenuCall> menus;
};

TEST_F(TileFixture, AReleaseInsideOpensOnceAndOneOutsideNotAtAll) {
  build();
  mac.server().click({130, 130});
  EXPECT_EQ(opened, (std::vector<std::string>{"persistent-1"}));
  EXPECT_FALSE(tile->pressed());
  // Opening an entry must not give the bar key status, which would take the keyboard from the
  // window in use.
  EXPECT_FALSE(panel->isKeyWindow());

  mac.server().mouseDown({130, 130});
  EXPECT_TRUE(tile->pressed());
  // The point is in the tile's own coordinates: (130 − 110, 130 − 104) = (20, 26).
  EXPECT_EQ(tile->mouseDownPoint(), (Point{20, 26}));
  // The tile ends at x 166, so 180 is off the tile but still on the panel. The button is released
  // over the bar, and the tile must drop the press without opening.
  mac.server().moveMouse({180, 130});
  mac.server().mouseUp({180, 130});
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_FALSE(tile->pressed());
  EXPECT_TRUE(menus.empty());
}

TEST_F(TileFixture, ControlClickAndRightClickOpenTheMenuOnThePress) {
  build();
  mac.server().setModifierFlags(kit::ModifierFlag::control);
  // The menu opens on the press itself, and the tile does not become pressed, so the release that
  // follows has nothing to open.
  mac.server().mouseDown({130, 130});
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_TRUE(menus[0].hadEvent);
  EXPECT_EQ(menus[0].anchor, tile.get());
  EXPECT_FALSE(tile->pressed());
  mac.server().mouseUp({130, 130});
  EXPECT_TRUE(opened.empty());

  mac.server().setModifierFlags(0);
  // The second argument 1 selects the right button. It leads to the same menu without the Control
  // key.
  mac.server().mouseDown({130, 130}, 1);
  EXPECT_EQ(menus.size(), 2u);
  mac.server().mouseUp({130, 130}, 1);
  EXPECT_TRUE(opened.empty());
}

TEST_F(TileFixture, AccessibilityActionsCallTheBarsActionsAndFailWithoutThem) {
  build();
  EXPECT_EQ(tile->accessibilityRole(), kit::AccessibilityRole::button);
  EXPECT_EQ(tile->accessibilityLabel(), "Mail");
  EXPECT_TRUE(tile->accessibilityPerformPress());
  EXPECT_TRUE(tile->accessibilityPerformShowMenu());
  EXPECT_EQ(opened.size(), 1u);
  ASSERT_EQ(menus.size(), 1u);
  // No mouse event exists for an accessibility action, so the menu action gets null and has just
  // the anchor to place the menu by.
  EXPECT_FALSE(menus[0].hadEvent);
  EXPECT_EQ(menus[0].anchor, tile.get());

  bar->barActions.openAction = nullptr;
  bar->barActions.menuAction = nullptr;
  EXPECT_FALSE(tile->accessibilityPerformPress());
  EXPECT_FALSE(tile->accessibilityPerformShowMenu());
  // Nothing is asserted after these clicks; the point is that mouse input with both actions empty
  // passes without calling them.
  mac.server().click({130, 130});
  mac.server().click({130, 130}, 1);

  // A tile whose bar is gone reaches no actions at all.
  build();
  // The fixture holds the owning reference, so this ends the bar's life and the tile's link to it
  // must come up empty.
  bar.reset();
  EXPECT_FALSE(tile->accessibilityPerformPress());
  EXPECT_FALSE(tile->accessibilityPerformShowMenu());
}

TEST_F(TileFixture, TextsFollowTheRunningStateNotTheIndicator) {
  struct Case {
    DockEntryKind kind;
    bool running;
    bool showIndicators;
    std::string help;
    std::optional<std::string> value;
  };
  const std::vector<Case> cases = {
      {DockEntryKind::app, false, true, "Click to open. Right-click for options.", std::nullopt},
      {DockEntryKind::app, true, true, "Running. Click to switch. Right-click for options.", "Running"},
      {DockEntryKind::app, true, false, "Running. Click to switch. Right-click for options.", "Running"},
      {DockEntryKind::window, true, true, "Minimized window. Click to restore this window.", "Running"},
  };
  for (const Case& c : cases) {
    DockEntry entry = mailEntry();
    entry.kind = c.kind;
    DockTileView view(
        mac.app, entry,
        {.running = c.running, .showIndicators = c.showIndicators, .iconSize = 48, .largeSize = 64});
    EXPECT_EQ(view.accessibilityHelp(), c.help);
    EXPECT_EQ(view.accessibilityValue(),
              c.value ? std::optional<kit::AccessibilityValue>(*c.value) : std::nullopt);
    EXPECT_EQ(view.toolTip(), "Mail");
    // running() stands for the visible dot and needs both flags. In the third case the dot is
    // switched off, yet help and value still say that the app is running.
    EXPECT_EQ(view.running(), c.running && c.showIndicators);
    // An icon size of 48 gives a 56-point tile, 4 points of margin on each side.
    EXPECT_EQ(view.frame(), Rect(0, 0, 56, 56));
  }
}

TEST_F(TileFixture, IconsByKind) {
  struct Case {
    DockEntryKind kind;
    std::optional<Url> url;
    std::optional<std::string> symbol;
    std::optional<std::string> description;
    bool takesDrops;
  };
  const std::vector<Case> cases = {
      {DockEntryKind::app, Url::fileURL("/System/Applications/Mail.app"), std::nullopt, std::nullopt, true},
      // The named Trash image, not a symbol.
      {DockEntryKind::trash, Url::fileURL("/Users/me/.Trash"), std::nullopt, std::nullopt, true},
      {DockEntryKind::window, std::nullopt, "macwindow", "Mail", false},
      {DockEntryKind::url, Url::parse("https://example.com/"), "globe", "Mail", false},
      {DockEntryKind::file, std::nullopt, "globe", "Mail", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.kind)));
    DockEntry entry = mailEntry();
    entry.kind = c.kind;
    entry.url = c.url;
    DockTileView view(mac.app, entry, {.iconSize = 48, .largeSize = 64});
    // Symbols carry the entry's name as their description, while the app and Trash images have
    // neither symbol nor description. A file without a URL falls back to the same globe as a web
    // address.
    EXPECT_EQ(view.icon().symbolName, c.symbol);
    EXPECT_EQ(view.icon().accessibilityDescription, c.description);
    EXPECT_FALSE(view.icon().image.isEmpty());
    // Apps and the Trash register two dragged types; windows, web addresses and the file without a
    // URL register none.
    EXPECT_EQ(view.registeredDraggedTypes().size(), c.takesDrops ? 2u : 0u);
    EXPECT_TRUE(view.wantsLayer());
  }
}

TEST_F(TileFixture, BadgesSetTextsAndNotifyAndVoiceOverHearsOnlyTexts) {
  build(/*running=*/true);
  // Clears what building the tile may have posted, so that the counts below concern the badge
  // alone.
  mac.server().clearAccessibilityNotifications();
  tile->applyBadge(DockBadgeValue::text("3"));
  EXPECT_EQ(tile->toolTip(), "Mail — 3");
  EXPECT_EQ(tile->accessibilityValue(), std::optional<kit::AccessibilityValue>("Running. Badge: 3"));
  auto notes = mac.server().accessibilityNotifications();
  ASSERT_EQ(notes.size(), 1u);  // VoiceOver is off
  EXPECT_EQ(notes[0].name, "AXValueChanged");
  EXPECT_EQ(notes[0].element, tile->accessibilityIdentity());

  mac.sim.mac.workspace().setDisplayOptions({.voiceOver = true});
  mac.server().clearAccessibilityNotifications();
  tile->applyBadge(DockBadgeValue::text("3"));  // the value shown: nothing at all
  EXPECT_TRUE(mac.server().accessibilityNotifications().empty());

  tile->applyBadge(DockBadgeValue::text("4"));
  notes = mac.server().accessibilityNotifications();
  // The value change comes first and the spoken announcement second. The announcement appears just
  // because VoiceOver is now on; the same kind of change gave one notification before.
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].name, "AXAnnouncementRequested");
  EXPECT_EQ(notes[1].announcement, "Mail, 4");
  EXPECT_EQ(notes[1].priority, 50);

  mac.server().clearAccessibilityNotifications();
  tile->applyBadge(DockBadgeValue::unavailable());
  EXPECT_EQ(tile->toolTip(), "Mail — live badge unavailable");
  EXPECT_EQ(tile->accessibilityValue(),
            std::optional<kit::AccessibilityValue>("Running. Live badge unavailable"));
  // VoiceOver is still on here, but losing the live badge posts the value change without an
  // announcement.
  EXPECT_EQ(mac.server().accessibilityNotifications().size(), 1u);

  tile->applyBadge(DockBadgeValue::none());
  EXPECT_EQ(tile->toolTip(), "Mail");
  EXPECT_EQ(tile->accessibilityValue(), std::optional<kit::AccessibilityValue>("Running"));
}

// An icon that fills its square, so its drawn square can be measured.
graphics::Image solidIcon() {
  auto canvas = graphics::Canvas::create(Size{64, 64});
  canvas->fill(Rect(0, 0, 64, 64), graphics::Color::calibratedRGB(1, 0, 0));
  return canvas->makeImage();
}

// Opaque icon pixels inside the tile's square of the panel content.
std::optional<Rect> iconBounds(const graphics::Image& content) {
  // The threshold leaves out translucent pixels such as soft edges. If no pixel passes, the result
  // is empty, which the focus ring test relies on.
  return boundsOf(content, [](graphics::Rgba8 p) { return p.alpha > 200; });
}

TEST_F(TileFixture, HoverGrowsTheIconBySevenPointsAtMostAndTellsTheBar) {
  struct Case {
    double largeSize;
    double hoveredSize;
  };
  // The hovered size is 48 + 7 = 55, capped by the large size: 96 leaves it at 55, while 50 cuts
  // it to 50.
  for (const Case& c : {Case{96, 55}, Case{50, 50}}) {
    SCOPED_TRACE(c.largeSize);
    // The pointer has to start off the tile, so that the later move counts as entering it. The
    // counter is reset because both rounds share one bar.
    mac.server().moveMouse({0, 0});
    if (tile) tile->removeFromSuperview();
    bar->magnificationUpdates = 0;
    build(false, false, /*magnification=*/true, c.largeSize);
    tile->setIcon(solidIcon());
    auto normal = iconBounds(content());
    ASSERT_TRUE(normal);
    EXPECT_NEAR(normal->width(), 48, 1);
    mac.server().moveMouse({130, 130});
    EXPECT_TRUE(tile->hovered());
    EXPECT_EQ(bar->magnificationUpdates, 1);
    auto grown = iconBounds(content());
    ASSERT_TRUE(grown);
    EXPECT_NEAR(grown->width(), c.hoveredSize, 1);
    // The icon grows about its centre, so both midpoints stay where they were.
    EXPECT_NEAR(grown->midX(), normal->midX(), 1);
    EXPECT_NEAR(grown->midY(), normal->midY(), 1);
    mac.server().moveMouse({250, 300});
    EXPECT_FALSE(tile->hovered());
    EXPECT_EQ(bar->magnificationUpdates, 2);
  }
}

TEST_F(TileFixture, TheIndicatorSitsUnderTheIconInTheLabelColours) {
  for (bool active : {true, false}) {
    if (tile) tile->removeFromSuperview();
    build(/*running=*/true, active);
    const graphics::Image image = content();
    // Tile (10, 4) in the panel; the dot's square is (26, 3, 4, 4) in the tile.
    const graphics::Rgba8 dot = graphics::testing::pixelAtPoint(image, 10 + 27, 4 + 4);
    // The secondary label colour is itself translucent, so an inactive app's dot gets a lower
    // alpha limit.
    EXPECT_GT(dot.alpha, active ? 200 : 100);  // label, else secondary label
    EXPECT_LT(dot.red, 100);
    // Seven points left of the dot's probe and still below the icon, nothing may be drawn.
    EXPECT_EQ(graphics::testing::pixelAtPoint(image, 10 + 20, 4 + 4).alpha, 0);
  }
}

TEST_F(TileFixture, TheLaunchBounceJumpsAwayFromTheEdge) {
  struct Case {
    std::optional<DockEdge> edge;  // none: the bar is gone
    std::string keyPath;
    // The sign of the jump. Positive is up or to the right, so a bar on the right edge needs −1 to
    // send the tile into the screen.
    double d;
  };
  const std::vector<Case> cases = {{DockEdge::bottom, "transform.translation.y", 1},
                                   {DockEdge::left, "transform.translation.x", 1},
                                   {DockEdge::right, "transform.translation.x", -1},
                                   {std::nullopt, "transform.translation.x", 1}};
  build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyPath + " " + (c.edge ? std::string(dockEdgeName(*c.edge)) : "released"));
    auto caseBar = std::make_shared<FakeBar>(c.edge.value_or(DockEdge::bottom));
    tile->bar = caseBar;
    // `caseBar` is the owner, so resetting it leaves the tile without a bar. The bar had the
    // bottom edge, but the bounce then runs along x, which shows that the tile does not remember
    // the old edge.
    if (!c.edge) caseBar.reset();
    tile->playLaunchBounce();
    const kit::KeyframeAnimation* animation = tile->layer()->animationForKey("launchBounce");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->keyPath, c.keyPath);
    // One jump of 14 points and a second of half that, each returning to 0, so the tile ends where
    // it started.
    EXPECT_EQ(animation->values, (std::vector<double>{0, 14 * c.d, 0, 7 * c.d, 0}));
    EXPECT_EQ(animation->duration, 0.7);
    // The bounce is stored under a fixed key, so playing it again replaces the earlier one instead
    // of adding to it.
    EXPECT_EQ(tile->layer()->animationKeys().size(), 1u);
  }
  // Bounces from the loop are removed first; otherwise the final check could not tell whether
  // reduced motion held back this call.
  tile->layer()->removeAllAnimations();
  mac.sim.mac.workspace().setDisplayOptions({.reduceMotion = true});
  tile->playLaunchBounce();
  EXPECT_TRUE(tile->layer()->animationKeys().empty());
}

TEST_F(TileFixture, TheFocusRingShowsOnlyWhileThePanelIsKeyInKeyboardMode) {
  build();
  tile->setIcon(solidIcon());
  tile->setKeyboardFocused(true);
  // Counts blue pixels within the tile's square. The solid red icon fails the limit on red, so it
  // cannot be taken for the ring.
  auto ringPixels = [&] {
    return graphics::testing::countIn(content(), Rect(10, 4, 56, 56), [](graphics::Rgba8 p) {
      return p.alpha > 100 && p.blue > 150 && p.red < 100;
    });
  };
  // Focus alone draws no ring, as the panel is neither key nor in keyboard mode yet.
  EXPECT_EQ(ringPixels(), 0);
  // As keyboard navigation does it: the mode, key status, then the tile's focus.
  panel->setKeyboardNavigationEnabled(true);
  panel->makeKeyAndOrderFront();
  tile->setKeyboardFocused(true);
  EXPECT_GT(ringPixels(), 100);
  // With native artwork on, the view stops drawing its icon but keeps the ring. The ring passes
  // the alpha limit of 100 above and stays within the 200 of iconBounds(), so that call finds
  // nothing.
  tile->setDrawsNativeArtwork(true);
  EXPECT_GT(ringPixels(), 100);
  EXPECT_FALSE(iconBounds(content()));  // nothing but the ring
}

}  // namespace
}  // namespace velmora
