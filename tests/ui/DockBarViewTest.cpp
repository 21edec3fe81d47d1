/*
 * Runs a DockBarView inside a panel on a simulated Mac and checks its layout, magnification,
 * plate, keyboard mode and pin drags. BarFixture::build turns the fixture's settings into a
 * configuration, makes the bar and puts it on the panel at a fixed screen position, so actions and
 * sizes have to be set before it is called. Tests then act through the window server or call the
 * bar directly, and read back frames, transforms or recorded calls. The derived fixtures add macOS
 * 26 glass, key presses and a drag pasteboard. The old bar leaves the panel before a test builds
 * another.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/GlassEffectView.h"
#include "kit/KitTestMac.h"
#include "model/DockPinDragSession.h"
#include "ui/DockBarView.h"
#include "ui/DockPanel.h"
#include "ui/KeyboardNavigation.h"

namespace velmora {
namespace {

DockEntry app(std::string id, std::string bundleID) {
  // The id doubles as the title, so the keyboard tests can type it and recorded ids read as names.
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

// The two displays of the toolkit's test Mac, on a chosen macOS version (the glass comes with 26).
struct BarTestMac {
  // Members are built in the order of their declaration: app takes its services from sim, so sim
  // has to stay first.
  explicit BarTestMac(int osMajorVersion) : sim(scene(osMajorVersion)), app(sim.services()) {}

  // Static because it runs while sim is being built, when no member of this object can be read
  // yet.
  static sim::Scene scene(int osMajorVersion) {
    sim::Scene scene = kit::testing::twoDisplayScene();
    scene.osVersion = {osMajorVersion, 0, 0};
    return scene;
  }
  sim::SimWindowServer& server() { return sim.mac.windowServer(); }

  sim::testing::SimTestMac sim;
  kit::Application app;
};

struct MenuRequest {
  std::string id;
  // Tells a mouse request from a keyboard one, which comes without an event.
  bool hasEvent = false;
  // Kept for comparing addresses; the tests do not dereference it.
  const kit::View* anchor = nullptr;
  friend bool operator==(const MenuRequest&, const MenuRequest&) = default;
};

struct BarFixture : ::testing::Test {
  // macOS 15 comes before the glass, so tests on this fixture see the plain plate unless a derived
  // one passes 26.
  explicit BarFixture(int osMajorVersion = 15) : mac(osMajorVersion) {}

  // The bar as the content of a panel with its lower left at (100, 100) on the main display, with
  // `actions` as they are then; an open or menu action not set records the call.
  void build(DockEdge edge, double availableLength = 1000, std::vector<DockEntry> entries = mixedEntries()) {
    SurfaceConfiguration configuration{.entries = std::move(entries),
                                       .edge = edge,
                                       .runningBundleIDs = {"com.example.b"},
                                       .frontmostBundleID = "com.example.b",
                                       .actions = actions,
                                       .hold = hold};
    configuration.preferences.iconSize = 48;
    configuration.preferences.largeSize = largeSize;
    configuration.preferences.magnification = magnification;
    // The recorders go into the configuration and not into `actions`, which stays as the test set
    // it for the next build.
    if (!configuration.actions.openAction) {
      configuration.actions.openAction = [this](const DockEntry& e) { opened.push_back(e.id); };
    }
    if (!configuration.actions.menuAction) {
      configuration.actions.menuAction = [this](const DockEntry& e, const kit::Event* event,
                                                kit::View& anchor) {
        menus.push_back({e.id, event != nullptr, &anchor});
      };
    }
    bar = DockBarView::make(mac.app, configuration, availableLength);
    // With the panel at (100, 100) and the bar at its origin, a bar point p is the screen point p
    // + 100. pointAt and the clicks in the tests rely on this offset.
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
    // Magnification is read from the layer's transform, whose `a` is the horizontal scale; the
    // frame stays the one the layout gave.
    for (const auto& tile : bar->tiles()) result.push_back(tile->layer()->affineTransform().a);
    return result;
  }
  // Moves the pointer to `point` in the bar and lets the bar re-scale as a tile would ask it to.
  void pointAt(Point point) {
    mac.server().moveMouse({point.x + 100, point.y + 100});
    bar->updateMagnification();
  }

  // Comes first because the panel is made from its application. Members are destroyed in reverse
  // order, so the panel also goes before the Mac it lives on.
  BarTestMac mac;
  std::shared_ptr<DockPanel> panel = std::make_shared<DockPanel>(mac.app);
  std::shared_ptr<DockBarView> bar;
  bool magnification = true;
  double largeSize = 96;
  // Shared with the bar, as every bar of a run shares the program's.
  std::shared_ptr<InteractionHold> hold = std::make_shared<InteractionHold>();
  BarActions actions;  // what the next build gives the bar
  std::vector<std::string> opened;
  std::vector<MenuRequest> menus;
};

TEST_F(BarFixture, ABottomBarLaysTilesAndHandlesLeftToRight) {
  build(DockEdge::bottom);
  EXPECT_EQ(bar->tileSize(), 48);
  EXPECT_EQ(bar->frame(), Rect(0, 0, 226, 72));
  EXPECT_EQ(bar->fallbackSize(), (Size{226, 72}));
  // A tile's side is the icon size + 8 = 56. After a margin of 8 the first two tiles fill 8 to
  // 120, the separators 120 to 148 and the spacer 148 to 162, where the last tile begins.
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
  // The tile holds its bar weakly, so lock() has to give the same object while the bar exists.
  EXPECT_EQ(bar->tiles()[0]->bar.lock().get(), static_cast<DockTileBar*>(bar.get()));
  // As the last subview the marker lies above tiles and handles, so they do not cover the
  // insertion line.
  EXPECT_EQ(bar->subviews().back().get(), &bar->insertionMarker());
  EXPECT_TRUE(bar->insertionMarker().isHidden());

  // A click on a tile reaches the open action.
  mac.server().click({100 + 190, 100 + 30});
  EXPECT_EQ(opened, (std::vector<std::string>{"c"}));
}

TEST_F(BarFixture, ARightBarRunsFromTopToBottom) {
  build(DockEdge::right);
  EXPECT_EQ(bar->frame(), Rect(0, 0, 72, 226));
  // With y pointing up, the first tile is the topmost: 226 − 8 − 56 = 162. The separators follow
  // at 92 and 78, the spacer fills 64 to 78, and the last tile ends the bar at 8.
  EXPECT_EQ(tileFrames(),
            (std::vector<Rect>{Rect(8, 162, 56, 56), Rect(8, 106, 56, 56), Rect(8, 8, 56, 56)}));
  EXPECT_EQ(handleFrames(), (std::vector<Rect>{Rect(4, 92, 56, 14), Rect(4, 78, 56, 14)}));
  EXPECT_FALSE(bar->resizeHandles()[0].second->horizontal());
}

TEST_F(BarFixture, ASideEdgeGivesAVerticalBarAndAShortLengthTwelvePointTiles) {
  // Margins, separators and spacer already need 16 + 42 = 58 points, more than the 50 allowed, so
  // no length is left for tiles and the size stops at its lower limit of 12. Each tile then takes
  // 20 points and the bar is 118 long.
  build(DockEdge::left, 50);
  EXPECT_EQ(bar->tileSize(), 12);
  // Longer than it may be: whoever hosts it scrolls it.
  EXPECT_EQ(bar->frame(), Rect(0, 0, 36, 16 + 42 + 3 * 20));
}

TEST_F(BarFixture, HandlesReportSizesThroughTheBarWhileItExists) {
  build(DockEdge::bottom);
  bar->resizeHandles()[1].second->resize(40);  // a bar without a resize action: goes nowhere

  std::vector<double> sizes;
  // Set before the second build, because a bar works with the actions it was made with.
  actions.resizeAction = [&](double size) { sizes.push_back(size); };
  bar->removeFromSuperview();
  build(DockEdge::bottom);
  // This shared pointer keeps the handle alive after the bar is gone, so the last resize shows
  // that the handle does not keep the bar and calls nothing without it.
  auto handle = bar->resizeHandles()[1].second;
  handle->resize(52);
  EXPECT_EQ(sizes, (std::vector<double>{52}));

  bar->removeFromSuperview();
  bar.reset();
  handle->resize(60);
  EXPECT_EQ(sizes, (std::vector<double>{52}));
}

TEST_F(BarFixture, EveryTileReachesTheActionsTheBarWasMadeWith) {
  int springs = 0;
  actions.springAction = [&](const DockEntry&, kit::View&) { ++springs; };
  actions.fileManagementAction = [](const DockEntry&, const std::vector<Url>&, platform::DragOperation) {
    return true;
  };
  build(DockEdge::bottom);
  for (const auto& tile : bar->tiles()) {
    const std::shared_ptr<DockTileBar> owner = tile->bar.lock();
    ASSERT_EQ(owner.get(), static_cast<DockTileBar*>(bar.get()));
    ASSERT_TRUE(owner->actions().springAction);
    // The action is reached through the tile's link to its bar; one call per tile gives the count
    // of 3 below.
    owner->actions().springAction(tile->entry(), *tile);
    EXPECT_TRUE(owner->actions().fileManagementAction);
  }
  EXPECT_EQ(springs, 3);
}

TEST_F(BarFixture, AnOpenActionThatDropsTheBarRunsToItsEnd) {
  // As a refresh does when the activation rebuilds the bars: the bar leaves its panel and is let go
  // while its own action still runs.
  const std::string ended = "the action ran to its end";
  // The lambda uses its capture and the entry again after bar.reset(). Whatever runs the action
  // therefore has to keep both alive until it returns, or these reads would touch freed memory.
  actions.openAction = [this, ended](const DockEntry& entry) {
    opened.push_back(entry.id);
    bar->removeFromSuperview();
    bar.reset();
    opened.push_back(entry.id);
    opened.push_back(ended);  // the action's own state, kept in the bar
  };
  for (const char* way : {"click", "Return", "accessibility press"}) {
    SCOPED_TRACE(way);
    opened.clear();
    build(DockEdge::bottom);
    // Shows the other half of the rule: what held the bar during the call has to let go of it
    // afterwards.
    const std::weak_ptr<DockBarView> weakBar = bar;
    const std::string how = way;
    if (how == "click") {
      mac.server().click({100 + 190, 100 + 30});
    } else if (how == "Return") {
      bar->beginKeyboardNavigation();
      // Focus indexes count tiles only; separators and the spacer have none, so 2 is the entry c.
      bar->focusTile(2);
      mac.server().keyDown(BarKey::returnKey, "\r");
    } else {
      // Assistive technologies hold the element they press.
      const std::shared_ptr<DockTileView> tile = bar->tiles()[2];
      // The tile is let go at the end of this block, before the check that the bar has expired.
      EXPECT_TRUE(tile->accessibilityPerformPress());
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"c", "c", ended}));
    EXPECT_TRUE(weakBar.expired());
  }
}

TEST_F(BarFixture, TilesGrowUnderThePointerAlongABottomBar) {
  build(DockEdge::bottom);
  pointAt({36, 30});  // over the first tile's centre
  const std::vector<double> under = scales();
  // 1.35 is the scale right under the pointer for an icon size of 48 and a large size of 96. The
  // extra 0.35 shrinks with the square of w, which falls from 1 to 0 over 2.5 × 48 = 120 points.
  EXPECT_DOUBLE_EQ(under[0], 1.35);
  // 56 points away: w = 1 - 56 / 120.
  EXPECT_DOUBLE_EQ(under[1], 1 + 0.35 * (64.0 / 120) * (64.0 / 120));
  EXPECT_DOUBLE_EQ(under[2], 1);  // 154 points away, beyond 2.5 tile sizes
  // No neighbour moves.
  EXPECT_EQ(tileFrames()[1], Rect(64, 4, 56, 56));

  // The pointer is 86 points from the first tile's centre, within the reach of 120, so nearness
  // alone would still enlarge that tile. The scales return to 1 because the pointer is outside the
  // bar.
  pointAt({-50, 30});
  EXPECT_EQ(scales(), (std::vector<double>{1, 1, 1}));
}

TEST_F(BarFixture, TilesGrowAlongARightBarByTheirVerticalCentres) {
  build(DockEdge::right);
  // The centres lie at y = 190, 134 and 36. From 36 the middle tile is 98 points away, so w = 22 /
  // 120 and its scale is about 1.012; the first, 154 away, stays at 1.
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
    build(DockEdge::bottom);
    // The pointer goes over a tile first, so that a stopped bar has enlarged tiles to hold on to;
    // the move to −50 would otherwise bring them back to 1. The case with magnification off checks
    // only that the two readings agree.
    pointAt({36, 30});
    const auto before = scales();
    hold->setPinDragActive(c.pinDrag);
    mac.sim.mac.workspace().setDisplayOptions({.reduceMotion = c.reduceMotion});
    pointAt({-50, 30});
    EXPECT_EQ(scales(), before);
    // The hold and the workspace belong to the fixture and outlast the bar, so both are reset
    // before the next case.
    hold->setPinDragActive(false);
    mac.sim.mac.workspace().setDisplayOptions({});
    bar->removeFromSuperview();
  }
}

TEST_F(BarFixture, ALargeSizeBelowTheTileSizeLeavesEveryScaleAtOne) {
  // 40 / 48 would give a scale below 1. The pointer does not shrink a tile, so the lower limit of
  // 1 applies.
  largeSize = 40;
  build(DockEdge::bottom);
  pointAt({36, 30});
  EXPECT_EQ(scales(), (std::vector<double>{1, 1, 1}));
}

// Appearance.

TEST_F(BarFixture, ThePlateFollowsTheLookAndTheDisplayOptions) {
  using kit::VisualEffectBlendingMode;
  using kit::VisualEffectMaterial;
  using Options = sim::SimWorkspace::DisplayOptions;
  struct Case {
    const char* name;
    platform::InterfaceStyle style;
    Options options;
    VisualEffectMaterial material;
    VisualEffectBlendingMode blending;
    // Empty means that the layer has no background colour of its own; in these cases only reduced
    // transparency sets one.
    std::optional<graphics::Color> backgroundColor;
    double borderWidth;
    graphics::SystemColor borderColor;
  };
  const graphics::Color windowBackground = graphics::Color::system(graphics::SystemColor::windowBackground);
  for (const Case& c : {
           Case{"light", platform::InterfaceStyle::light, Options{}, VisualEffectMaterial::menu,
                VisualEffectBlendingMode::behindWindow, std::nullopt, 0.7, graphics::SystemColor::separator},
           Case{"dark", platform::InterfaceStyle::dark, Options{}, VisualEffectMaterial::hudWindow,
                VisualEffectBlendingMode::behindWindow, std::nullopt, 0.7, graphics::SystemColor::separator},
           Case{"increase contrast", platform::InterfaceStyle::light, Options{.increaseContrast = true},
                VisualEffectMaterial::menu, VisualEffectBlendingMode::behindWindow, std::nullopt, 2.0,
                graphics::SystemColor::label},
           Case{"reduce transparency", platform::InterfaceStyle::dark, Options{.reduceTransparency = true},
                VisualEffectMaterial::windowBackground, VisualEffectBlendingMode::withinWindow,
                windowBackground, 0.7, graphics::SystemColor::separator},
       }) {
    SCOPED_TRACE(c.name);
    // Style and options are set before the bar is made, so each case checks the look it starts
    // with. Passing the full set of options also clears those of the case before.
    mac.server().setInterfaceStyle(c.style);
    mac.sim.mac.workspace().setDisplayOptions(c.options);
    build(DockEdge::bottom);
    const kit::VisualEffectView& background = bar->background();
    EXPECT_EQ(background.state(), kit::VisualEffectState::active);
    EXPECT_EQ(background.material(), c.material);
    EXPECT_EQ(background.blendingMode(), c.blending);
    ASSERT_NE(background.layer(), nullptr);
    EXPECT_EQ(background.layer()->backgroundColor(), c.backgroundColor);
    EXPECT_EQ(bar->layer()->borderWidth(), c.borderWidth);
    EXPECT_EQ(bar->layer()->borderColor(), graphics::Color::system(c.borderColor));
    // Before macOS 26 the background alone is the plate: the bar's bounds with the bar's corners.
    EXPECT_EQ(bar->glass(), nullptr);
    EXPECT_FALSE(background.isHidden());
    EXPECT_EQ(background.frame(), bar->bounds());
    EXPECT_EQ(background.layer()->cornerRadius(), 20);
    EXPECT_TRUE(background.layer()->masksToBounds());
    EXPECT_EQ(bar->plateFrame(), bar->bounds());
    EXPECT_EQ(bar->plateCornerRadius(), 20);
    bar->removeFromSuperview();
  }
}

TEST_F(BarFixture, AChangeOfTheSystemOrPanelLookReachesTheBar) {
  build(DockEdge::bottom);
  EXPECT_EQ(bar->background().material(), kit::VisualEffectMaterial::menu);
  // No call to applyAppearance follows: the change itself has to reach the bar.
  mac.server().setInterfaceStyle(platform::InterfaceStyle::dark);
  EXPECT_EQ(bar->background().material(), kit::VisualEffectMaterial::hudWindow);
  // The panel's own appearance outweighs the system's, so the bar turns light again while the
  // system stays dark.
  panel->setAppearance(graphics::Appearance::aqua);
  EXPECT_EQ(bar->background().material(), kit::VisualEffectMaterial::menu);
}

struct GlassBarFixture : BarFixture {
  GlassBarFixture() : BarFixture(26) {}

  // The reference cast throws std::bad_cast on another kind of view, and glass() is null before
  // macOS 26, so this helper is for bars built on this fixture.
  kit::GlassEffectView& glass() const { return dynamic_cast<kit::GlassEffectView&>(*bar->glass()); }
  std::map<std::string, double> colorControls() const {
    const auto& filters = glass().layer()->filters();
    // Anything but the one expected filter gives an empty map, which fails the comparison instead
    // of reading a filter that is not there.
    if (filters.size() != 1 || filters[0].name != "CIColorControls") return {};
    return filters[0].parameters;
  }
};

using Controls = std::map<std::string, double>;

TEST_F(GlassBarFixture, TheGlassTakesThePlateAndIsColouredOncePerLook) {
  build(DockEdge::bottom);
  // Checked with a pointer cast first, because the helper used below dereferences the glass
  // without a check.
  ASSERT_NE(dynamic_cast<kit::GlassEffectView*>(bar->glass()), nullptr);
  EXPECT_EQ(glass().style(), 1);
  EXPECT_FALSE(glass().isAccessibilityElement());
  EXPECT_TRUE(bar->background().isHidden());
  EXPECT_FALSE(glass().isHidden());
  EXPECT_EQ(glass().frame(), bar->bounds());
  EXPECT_EQ(glass().cornerRadius(), 20);
  EXPECT_EQ(colorControls(),
            (Controls{{"inputSaturation", 1.2}, {"inputContrast", 1.0}, {"inputBrightness", -0.056}}));
  EXPECT_EQ(glass().tintColor(), graphics::Color::black().withAlphaComponent(0.025));
  EXPECT_EQ(bar->glassAppearance(), graphics::Appearance::aqua);

  // Re-applying in the same look leaves the glass's colours alone.
  glass().setTintColor(graphics::Color::white());
  // The bar chooses neither a white tint nor an empty filter list in either look, so colouring the
  // glass a second time would show up here.
  glass().layer()->setFilters({});
  bar->applyAppearance();
  EXPECT_EQ(glass().tintColor(), graphics::Color::white());
  EXPECT_TRUE(glass().layer()->filters().empty());

  // A new look does colour the glass again. It also removes the white set above, since the dark
  // look has no tint.
  mac.server().setInterfaceStyle(platform::InterfaceStyle::dark);
  EXPECT_EQ(colorControls(),
            (Controls{{"inputSaturation", 1.15}, {"inputContrast", 0.94}, {"inputBrightness", -0.034}}));
  EXPECT_EQ(glass().tintColor(), std::nullopt);
  EXPECT_EQ(bar->glassAppearance(), graphics::Appearance::darkAqua);
  EXPECT_EQ(bar->background().material(), kit::VisualEffectMaterial::hudWindow);
}

TEST_F(GlassBarFixture, ReduceTransparencyPutsTheBackgroundInPlaceOfTheGlass) {
  build(DockEdge::bottom);
  // The option changes after the bar was made, when glass and background both exist;
  // applyAppearance then swaps which of them is hidden.
  mac.sim.mac.workspace().setDisplayOptions({.reduceTransparency = true});
  bar->applyAppearance();
  EXPECT_TRUE(glass().isHidden());
  EXPECT_FALSE(bar->background().isHidden());
  EXPECT_EQ(bar->background().material(), kit::VisualEffectMaterial::windowBackground);
  EXPECT_EQ(bar->background().frame(), bar->bounds());
}

// Keyboard navigation.

namespace key {
// Virtual key codes. A press also carries its characters, and the title search goes by those, so
// the tests pass both.
constexpr std::uint16_t a = 0, s = 1, x = 7, five = 23, hyphen = 27, e = 14;
}

// Four tiles: "Mail", "Sketch", "Safari", "Atlas".
std::vector<DockEntry> keyboardEntries() {
  // Two titles begin with S, and the one found by "s" stands before the one found by "sa", so the
  // focus has to move on as the prefix grows.
  return {app("Mail", "com.example.mail"), app("Sketch", "com.example.sketch"),
          app("Safari", "com.example.safari"), app("Atlas", "com.example.atlas")};
}

// Encloses the bar as a scroll view would: takes the keys that the bar hands on and the rectangles it
// asks to bring into sight.
struct EnclosingView : kit::View {
  using kit::View::View;
  // Takes the key without passing it further, so the list holds just what the bar left unhandled.
  void keyDown(const kit::Event& event) override { passed.push_back(event.charactersIgnoringModifiers()); }
  bool scrollRectToVisible(const Rect& rect) override {
    scrolledTo.push_back(rect);
    return true;
  }
  std::vector<std::string> passed;
  std::vector<Rect> scrolledTo;
};

struct KeyboardFixture : BarFixture {
  // Hides the base version: by default these tests get four plain tiles, at 8, 64, 120 and 176 on
  // a bottom bar, with no separators between them.
  void build(DockEdge edge = DockEdge::bottom, std::vector<DockEntry> entries = keyboardEntries()) {
    BarFixture::build(std::move(edge), 1000, std::move(entries));
  }
  // Goes through the window server, so the key reaches the bar only while the panel is the key
  // window. The Escape test depends on a press being lost this way.
  void press(std::uint16_t keyCode, std::string characters = "", platform::ModifierFlags flags = 0) {
    mac.server().keyDown(keyCode, std::move(characters), flags);
  }
  std::vector<bool> focused() const {
    std::vector<bool> result;
    for (const auto& tile : bar->tiles()) result.push_back(tile->keyboardFocused());
    return result;
  }
  std::vector<bool> accessibilityFocused() const {
    std::vector<bool> result;
    for (const auto& tile : bar->tiles()) result.push_back(tile->isAccessibilityFocused());
    return result;
  }
  // Whether the first tile's focus ring shows on the panel as the window server draws it: the left
  // edge of the ring (3 points wide about x = 9 in the bar) is blue over the grey plate.
  std::shared_ptr<EnclosingView> enclose() {
    // The enclosing view takes the bar's frame, so the bar stays where it was on the panel. As the
    // superview it is also next in line for keys the bar does not take.
    auto enclosing = std::make_shared<EnclosingView>(bar->frame());
    panel->contentView()->addSubview(enclosing);
    enclosing->addSubview(bar);
    return enclosing;
  }
  bool firstTileRingDrawn() {
    // Pending drawing has to be flushed before the server's copy of the window is read, or the
    // pixel would show the state before the last key or click.
    mac.app.displayWindowsIfNeeded();
    const auto image = mac.server().windowContent(panel->windowNumber());
    if (!image) return false;
    // Image rows count from the top, so y = 32, the middle of the tile (4 + 28), becomes height −
    // 1 − 32. Blue and red are close on the grey plate; a lead of more than 40 marks the ring.
    const graphics::Rgba8 pixel = image->pixel(9, image->pixelsHigh() - 1 - 32);
    return pixel.blue > pixel.red + 40;
  }
};

using Focus = std::vector<bool>;

TEST_F(KeyboardFixture, BeginningMakesThePanelKeyAndFocusesTheFirstTile) {
  build();
  // Outside keyboard mode the bar takes no first responder.
  EXPECT_FALSE(panel->makeFirstResponder(bar.get()));
  mac.server().clearAccessibilityNotifications();

  bar->beginKeyboardNavigation();
  EXPECT_TRUE(panel->keyboardNavigationEnabled());
  EXPECT_TRUE(panel->isKeyWindow());
  EXPECT_EQ(mac.server().keyWindowNumber(), panel->windowNumber());
  EXPECT_EQ(panel->firstResponder(), bar.get());
  EXPECT_EQ(bar->keyboardIndex(), 0u);
  EXPECT_EQ(focused(), (Focus{true, false, false, false}));
  EXPECT_EQ(accessibilityFocused(), (Focus{true, false, false, false}));
  EXPECT_EQ(bar->accessibilityFocusedUIElement(), bar->tiles()[0].get());
  auto notifications = mac.server().accessibilityNotifications();
  ASSERT_FALSE(notifications.empty());
  // The last notification is compared, whatever else taking the keyboard may have posted before
  // it.
  EXPECT_EQ(notifications.back().name, kit::AccessibilityNotificationName::focusedUIElementChanged);
  EXPECT_EQ(notifications.back().element, bar->tiles()[0]->accessibilityIdentity());

  press(BarKey::rightArrow);
  EXPECT_EQ(accessibilityFocused(), (Focus{false, true, false, false}));
  EXPECT_EQ(bar->accessibilityFocusedUIElement(), bar->tiles()[1].get());
  notifications = mac.server().accessibilityNotifications();
  EXPECT_EQ(notifications.back().element, bar->tiles()[1]->accessibilityIdentity());
}

TEST_F(KeyboardFixture, ABarOutsideABarPanelDoesNotBegin) {
  build();
  auto plain =
      std::make_shared<kit::Panel>(mac.app, Rect(100, 300, 300, 80), kit::WindowStyle::nonactivatingPanel);
  // The bar moves to an ordinary panel. Keyboard mode belongs to DockPanel, so beginning here must
  // change neither the key window nor the focus.
  plain->contentView()->addSubview(bar);
  plain->orderFront();
  bar->beginKeyboardNavigation();
  EXPECT_FALSE(plain->isKeyWindow());
  EXPECT_EQ(bar->keyboardIndex(), std::nullopt);
  EXPECT_EQ(focused(), (Focus{false, false, false, false}));
}

TEST_F(KeyboardFixture, ArrowsTabHomeAndEndMoveTheFocusByTheBarsEdge) {
  using platform::ModifierFlag;
  struct Case {
    const char* name;
    DockEdge edge;
    std::size_t from;
    std::uint16_t key;
    platform::ModifierFlags flags;
    std::size_t to;
  };
  // Along a bottom bar left and right step through the tiles; along a side bar up and down do,
  // with down as the next tile because the first is on top. An arrow across the bar keeps the
  // tile. Steps off either end wrap: from 0 back to 3, from 3 on to 0.
  for (const Case& c : {
           Case{"bottom: left", DockEdge::bottom, 1, BarKey::leftArrow, 0, 0},
           Case{"bottom: right", DockEdge::bottom, 1, BarKey::rightArrow, 0, 2},
           Case{"bottom: left from the first wraps", DockEdge::bottom, 0, BarKey::leftArrow, 0, 3},
           Case{"bottom: up refocuses", DockEdge::bottom, 1, BarKey::upArrow, 0, 1},
           Case{"bottom: down refocuses", DockEdge::bottom, 1, BarKey::downArrow, 0, 1},
           Case{"side: down is the next tile", DockEdge::right, 1, BarKey::downArrow, 0, 2},
           Case{"side: up", DockEdge::left, 1, BarKey::upArrow, 0, 0},
           Case{"side: left refocuses", DockEdge::right, 1, BarKey::leftArrow, 0, 1},
           Case{"side: right refocuses", DockEdge::left, 1, BarKey::rightArrow, 0, 1},
           Case{"tab", DockEdge::bottom, 1, BarKey::tab, 0, 2},
           Case{"tab on the last wraps", DockEdge::bottom, 3, BarKey::tab, 0, 0},
           Case{"shift-tab on the first wraps", DockEdge::bottom, 0, BarKey::tab, ModifierFlag::shift, 3},
           Case{"home", DockEdge::bottom, 2, BarKey::home, 0, 0},
           Case{"end", DockEdge::right, 0, BarKey::end, 0, 3},
       }) {
    SCOPED_TRACE(c.name);
    build(c.edge);
    bar->beginKeyboardNavigation();
    // The index is signed because focusTile also accepts negative ones and wraps them.
    bar->focusTile(static_cast<std::ptrdiff_t>(c.from));
    press(c.key, "", c.flags);
    EXPECT_EQ(bar->keyboardIndex(), c.to);
    Focus expected(4, false);
    expected[c.to] = true;
    EXPECT_EQ(focused(), expected);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(menus.empty());
    // The next case builds its bar on the same panel, so the panel leaves keyboard mode first.
    panel->exitKeyboardNavigation();
    bar->removeFromSuperview();
  }
}

TEST_F(KeyboardFixture, TheFocusedTileIsBroughtIntoSight) {
  build();
  auto enclosing = enclose();
  bar->beginKeyboardNavigation();
  press(BarKey::end);
  // Beginning focuses the first tile and End the last, hence two requests. The bar lies at the
  // enclosing view's origin, so tile frames read the same in both views.
  EXPECT_EQ(enclosing->scrolledTo, (std::vector<Rect>{bar->tiles()[0]->frame(), bar->tiles()[3]->frame()}));
}

TEST_F(KeyboardFixture, FocusingWrapsBothWays) {
  build();
  bar->focusTile(-1);
  EXPECT_EQ(bar->keyboardIndex(), 3u);
  bar->focusTile(4);
  EXPECT_EQ(bar->keyboardIndex(), 0u);
  // −6 goes round twice: −6 + 2 × 4 = 2. The % operator alone gives −2 in C++, so wrapping needs
  // the tile count added to a negative remainder.
  bar->focusTile(-6);
  EXPECT_EQ(bar->keyboardIndex(), 2u);
}

TEST_F(KeyboardFixture, ReturnAndSpaceOpenTheFocusedEntryOrAskForItsMenu) {
  using platform::ModifierFlag;
  struct Case {
    const char* name;
    std::uint16_t key;
    platform::ModifierFlags flags;
    bool menu;
  };
  // Control or Option turns the press into a request for the menu; without them the entry opens. A
  // press fills one of the two lists and leaves the other empty.
  for (const Case& c : {Case{"return", BarKey::returnKey, 0, false}, Case{"space", BarKey::space, 0, false},
                        Case{"control-return", BarKey::returnKey, ModifierFlag::control, true},
                        Case{"option-return", BarKey::returnKey, ModifierFlag::option, true},
                        Case{"option-space", BarKey::space, ModifierFlag::option, true}}) {
    SCOPED_TRACE(c.name);
    opened.clear();
    menus.clear();
    build();
    bar->beginKeyboardNavigation();
    bar->focusTile(2);
    press(c.key, c.key == BarKey::space ? " " : "\r", c.flags);
    if (c.menu) {
      EXPECT_TRUE(opened.empty());
      // No event: the menu is asked for from the keyboard, anchored at the tile.
      EXPECT_EQ(menus, (std::vector<MenuRequest>{{"Safari", false, bar->tiles()[2].get()}}));
    } else {
      EXPECT_EQ(opened, (std::vector<std::string>{"Safari"}));
      EXPECT_TRUE(menus.empty());
    }
    EXPECT_EQ(bar->keyboardIndex(), 2u);
    panel->exitKeyboardNavigation();
    bar->removeFromSuperview();
  }
}

TEST_F(KeyboardFixture, KeysOnABarWithoutTilesChangeNothing) {
  build(DockEdge::bottom, {});
  bar->beginKeyboardNavigation();
  // With no tiles there is nothing to wrap round to, so the index has to stay empty for the moving
  // keys, the opening key and the search alike.
  for (std::uint16_t keyCode : {BarKey::returnKey, BarKey::rightArrow, BarKey::tab, BarKey::end, key::s})
    press(keyCode, keyCode == key::s ? "s" : "");
  EXPECT_EQ(bar->keyboardIndex(), std::nullopt);
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(menus.empty());
}

TEST_F(KeyboardFixture, EscapeGivesUpTheKeyboardAndBeginningAgainResumes) {
  build();
  bar->beginKeyboardNavigation();
  // Leaves a tile other than the first and a search prefix behind, so that what Escape keeps can
  // be told from what it clears.
  press(key::s, "s");  // "Sketch"
  press(BarKey::rightArrow);
  ASSERT_EQ(bar->keyboardIndex(), 2u);
  ASSERT_EQ(bar->searchPrefix(), "s");

  press(BarKey::escape);
  EXPECT_FALSE(panel->keyboardNavigationEnabled());
  EXPECT_FALSE(panel->isKeyWindow());
  EXPECT_EQ(mac.server().keyWindowNumber(), 0);
  EXPECT_EQ(panel->firstResponder(), panel.get());
  EXPECT_EQ(focused(), (Focus{false, false, false, false}));
  EXPECT_EQ(accessibilityFocused(), (Focus{false, false, false, false}));
  EXPECT_EQ(bar->accessibilityFocusedUIElement(), nullptr);
  // The index outlives keyboard mode although no tile shows focus, and beginning again starts from
  // it. The prefix and its time are dropped, so old letters do not join a later search.
  EXPECT_EQ(bar->keyboardIndex(), 2u);
  EXPECT_EQ(bar->searchPrefix(), "");
  EXPECT_EQ(bar->searchAt(), std::nullopt);
  // The panel is no longer key, so keys no longer reach the bar.
  press(BarKey::rightArrow);
  EXPECT_EQ(bar->keyboardIndex(), 2u);

  bar->beginKeyboardNavigation();
  EXPECT_TRUE(panel->isKeyWindow());
  EXPECT_EQ(focused(), (Focus{false, false, true, false}));

  // Another application taking the keyboard ends keyboard mode too; the bar stays first responder
  // and beginning again refocuses the same tile.
  mac.server().activateApplication(77);
  EXPECT_FALSE(panel->keyboardNavigationEnabled());
  EXPECT_EQ(focused(), (Focus{false, false, false, false}));
  EXPECT_EQ(panel->firstResponder(), bar.get());
  bar->beginKeyboardNavigation();
  EXPECT_TRUE(panel->isKeyWindow());
  EXPECT_EQ(focused(), (Focus{false, false, true, false}));
}

TEST_F(KeyboardFixture, TypingSelectsTheFirstTitleWithThePrefixTypedWithinASecond) {
  build();
  auto catcher = enclose();
  bar->beginKeyboardNavigation();

  // Both S titles match and the first in tile order wins. The lower-case letter finds a capital
  // one, so case is ignored.
  press(key::s, "s");
  EXPECT_EQ(bar->keyboardIndex(), 1u);  // "Sketch"
  EXPECT_EQ(bar->searchAt(), mac.sim.dispatch.now());
  // Half a second is within the limit, so "a" is added to "s". The later wait of 1.5 seconds is
  // beyond it, so the next "a" begins a new prefix.
  mac.sim.dispatch.advance(0.5);
  press(key::a, "a");
  EXPECT_EQ(bar->searchPrefix(), "sa");
  EXPECT_EQ(bar->keyboardIndex(), 2u);  // "Safari"
  mac.sim.dispatch.advance(1.5);
  press(key::a, "a");
  EXPECT_EQ(bar->searchPrefix(), "a");
  EXPECT_EQ(bar->keyboardIndex(), 3u);  // "Atlas"
  // A prefix that matches no title keeps the focus and still takes the key.
  press(key::x, "x");
  EXPECT_EQ(bar->searchPrefix(), "ax");
  EXPECT_EQ(bar->keyboardIndex(), 3u);

  // Accented letters and digits are searched.
  mac.sim.dispatch.advance(2);
  press(key::e, "\u00e9");
  press(key::five, "5");
  // No title begins with this prefix, yet both keys were taken: the enclosing view has received
  // nothing.
  EXPECT_EQ(bar->searchPrefix(), "\u00e95");
  EXPECT_TRUE(catcher->passed.empty());

  // A hyphen and Command-A go on to the next responder and leave the prefix as it is.
  press(key::hyphen, "-");
  press(key::a, "a", platform::ModifierFlag::command);
  EXPECT_EQ(catcher->passed, (std::vector<std::string>{"-", "a"}));
  EXPECT_EQ(bar->searchPrefix(), "\u00e95");
  EXPECT_EQ(bar->keyboardIndex(), 3u);
}

TEST_F(KeyboardFixture, TheFocusRingShowsOnlyWhileThePanelIsKeyInKeyboardMode) {
  build();
  // A focused tile on a panel outside keyboard mode draws no ring.
  bar->focusTile(0);
  ASSERT_TRUE(bar->tiles()[0]->keyboardFocused());
  EXPECT_FALSE(firstTileRingDrawn());

  bar->beginKeyboardNavigation();
  EXPECT_TRUE(firstTileRingDrawn());
  press(BarKey::escape);
  EXPECT_FALSE(firstTileRingDrawn());
  // Escape really gave up key status, so beginning again must take it back for the ring to show.
  bar->beginKeyboardNavigation();
  EXPECT_TRUE(panel->isKeyWindow());
  EXPECT_TRUE(firstTileRingDrawn());

  // Keyboard mode left without Escape (a press elsewhere on the panel) takes the ring away too.
  mac.server().click({100 + 150, 100 + 30});
  // The click fell on the third tile (120 to 176), well away from the pixel that is read, so the
  // ring is gone because keyboard mode ended.
  EXPECT_FALSE(firstTileRingDrawn());
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

struct PinCall {
  // Empty when the drag did not start on a tile of the bar.
  std::optional<std::string> draggedID;
  std::optional<Url> url;
  // The entry the drop goes before; empty when it lands behind the last entry of the section.
  std::optional<std::string> destinationID;
  DockPinSection section;
  friend bool operator==(const PinCall&, const PinCall&) = default;
};

struct PinDragBar : BarFixture {
  std::vector<PinCall> calls;
  // Bound to the simulated Mac's drag pasteboard, which the base class has already built when this
  // member is initialised.
  platform::Pasteboard& pasteboard = mac.sim.mac.dragPasteboard();

  void build() {
    // Set before the base build, since the bar gets its actions there.
    actions.pinAction = [this](const std::optional<std::string>& dragged, const std::optional<Url>& url,
                               const std::optional<std::string>& destination, DockPinSection section) {
      calls.push_back({dragged, url, destination, section});
    };
    // The separator divides the apps from the other entries and becomes a handle, so the tiles are
    // the two apps, the folder and the Trash, at 8, 64, 134 and 190.
    BarFixture::build(DockEdge::bottom, 1000,
                      {app("app-1", "com.example.a"), app("app-2", "com.example.b"),
                       slot("section-others", DockEntryKind::separator),
                       DockEntry{"other-3", "Docs", Url::fileURL("/Users/tester/Documents", true),
                                 std::nullopt, DockEntryKind::folder},
                       slot("trash", DockEntryKind::trash)});
  }
  void carry(platform::PasteboardItem item) {
    // Cleared first, so an item from an earlier step cannot be read as part of this drag.
    pasteboard.clearContents();
    pasteboard.writeObjects({std::move(item)});
  }
  kit::DraggingInfo drag(kit::View* source, Point inBar, platform::DragOperation mask) {
    // A dragging location is in window coordinates, hence the conversion to the null view. A null
    // source stands for a drag from outside the application.
    return {source, pasteboard, bar->convertPointToView(inBar, nullptr), mask};
  }
};

TEST_F(PinDragBar, ATileDraggedAlongTheBarShowsTheLineAndDropsOnThePinAction) {
  using platform::DragOperation;
  build();
  DockTileView& beta = *bar->tiles()[1];
  const Rect alpha = bar->tiles()[0]->frame();
  platform::PasteboardItem pin;
  // Only the id is on the pasteboard; the URL expected in the call below is that of the tile's
  // entry.
  pin.setString("app-2", DockPinDragSession::pinPasteboardType());
  carry(pin);
  // x = 18 is left of the first tile's centre at 36, so the drop goes before app-1 and the line
  // stands in the 2 points left of that tile. Move and copy are both offered; a pin drag picks
  // move.
  const kit::DraggingInfo info =
      drag(&beta, {alpha.minX() + 10, 30}, DragOperation::move | DragOperation::copy);

  EXPECT_EQ(bar->draggingEntered(info), DragOperation::move);
  const Rect line(alpha.minX() - 2, 10, 2, bar->tileSize() + 4);
  EXPECT_EQ(bar->insertionLine(), line);
  EXPECT_FALSE(bar->insertionMarker().isHidden());
  EXPECT_EQ(bar->insertionMarker().frame(), line);
  EXPECT_TRUE(hold->pinDragActive());
  EXPECT_TRUE(bar->isPinDrag(info));

  // Leaving the bar hides the line; the tile's own drag keeps the flag until it ends.
  bar->draggingExited(&info);
  EXPECT_EQ(bar->insertionLine(), std::nullopt);
  EXPECT_TRUE(hold->pinDragActive());

  // Coming back over the bar works from an update alone, without a second draggingEntered.
  EXPECT_EQ(bar->draggingUpdated(info), DragOperation::move);
  EXPECT_TRUE(bar->prepareForDragOperation(info));
  EXPECT_TRUE(bar->performDragOperation(info));
  EXPECT_EQ(calls, (std::vector<PinCall>{{"app-2", beta.entry().url, "app-1", DockPinSection::apps}}));
  EXPECT_EQ(bar->insertionLine(), std::nullopt);
  EXPECT_TRUE(bar->insertionMarker().isHidden());
  // The drop ends the pin drag itself, so bars that share the hold can magnify again.
  EXPECT_FALSE(hold->pinDragActive());
}

TEST_F(PinDragBar, AWebLinkFromOutsideIsCopiedAndANoneMaskTakesNothing) {
  using platform::DragOperation;
  build();
  carry(platform::PasteboardItem::withURL(*Url::parse("https://example.org/")));
  const Rect trash = bar->tiles().back()->frame();
  // Two points inside the Trash's left edge still counts as the place before it, the end of the
  // others section; its middle does not.
  const kit::DraggingInfo link = drag(nullptr, {trash.minX() + 2, 30}, DragOperation::every);
  // A link from outside is no pin drag, so the shared hold stays off even while the bar accepts
  // it.
  EXPECT_FALSE(bar->isPinDrag(link));
  EXPECT_EQ(bar->draggingUpdated(link), DragOperation::copy);
  bar->draggingExited(&link);
  EXPECT_FALSE(hold->pinDragActive());

  // Over the middle of the Trash the drop is the Trash's.
  EXPECT_EQ(bar->draggingUpdated(drag(nullptr, {trash.midX(), trash.midY()}, DragOperation::every)),
            DragOperation::none);
  const kit::DraggingInfo refused = drag(nullptr, {trash.minX() + 2, 30}, DragOperation::none);
  EXPECT_EQ(bar->draggingUpdated(refused), DragOperation::none);
  EXPECT_FALSE(bar->performDragOperation(refused));
  EXPECT_TRUE(calls.empty());

  // The drop is judged by the information passed with it; the refused update and drop just before
  // have no effect on it.
  EXPECT_TRUE(bar->performDragOperation(link));
  EXPECT_EQ(calls, (std::vector<PinCall>{{std::nullopt, Url::parse("https://example.org/"), std::nullopt,
                                          DockPinSection::others}}));
}

}  // namespace
}  // namespace velmora
