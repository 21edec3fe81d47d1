/*
 * Drives the bar's panel through a simulated window server and checks when it may hold key status.
 * Normally clicks go to the view while the panel stays non-key. Enabling keyboard navigation lets
 * it become key, and a mouse press, exitKeyboardNavigation or another window taking key status
 * ends that mode and clears the view's focus. The fixture gives each test its own server, panel
 * and view.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kit/KitTestMac.h"
#include "kit/View.h"
#include "ui/DockPanel.h"

namespace velmora {
namespace {

// Stands in for the bar view: takes the first responder and holds a keyboard focus; counts presses.
struct FocusView : kit::View, DockKeyboardFocusHolder {
  using kit::View::View;
  // Needed by beginKeyboardMode: a view that declines would not be given the first responder.
  bool acceptsFirstResponder() override { return true; }
  bool acceptsFirstMouse(const kit::Event*) override { return true; }
  void clearKeyboardFocus() override { focused = false; }
  void mouseDown(const kit::Event&) override { ++presses; }
  void rightMouseDown(const kit::Event&) override { ++presses; }
  void otherMouseDown(const kit::Event&) override { ++presses; }
  bool focused = false;
  int presses = 0;
};

// A bar panel at (100, 100), 200 × 60, on the main display, with one focus-holding view filling it.
struct DockPanelFixture : ::testing::Test {
  DockPanelFixture() {
    panel->setFrame(Rect(100, 100, 200, 60), false);
    panel->contentView()->addSubview(view);
    panel->orderFront();
  }

  // What keyboard navigation does to begin.
  void beginKeyboardMode() {
    // Order matters: with the mode off the panel turns down key status, so the mode is enabled
    // before it is requested. The focus flag is set by hand to give clearKeyboardFocus something
    // to undo.
    panel->setKeyboardNavigationEnabled(true);
    panel->makeKeyAndOrderFront();
    panel->makeFirstResponder(view.get());
    view->focused = true;
  }

  // Declared first because the panel's initializer reads mac.app.
  kit::testing::KitTestMac mac;
  std::shared_ptr<DockPanel> panel = std::make_shared<DockPanel>(mac.app);
  std::shared_ptr<FocusView> view = std::make_shared<FocusView>(Rect(0, 0, 200, 60));
};

TEST_F(DockPanelFixture, IsAFloatingNonActivatingPanelOnEverySpace) {
  EXPECT_EQ(panel->styleMask(), 128u);
  EXPECT_EQ(panel->level(), 3);
  EXPECT_EQ(panel->collectionBehavior(), 337u);
  EXPECT_EQ(panel->animationBehavior(), kit::WindowAnimationBehavior::none);
  EXPECT_FALSE(panel->isOpaque());
  EXPECT_EQ(panel->backgroundColor(), graphics::Color::clear());
  EXPECT_TRUE(panel->hasShadow());
  EXPECT_FALSE(panel->hidesOnDeactivate());
  EXPECT_FALSE(panel->isReleasedWhenClosed());
  EXPECT_TRUE(panel->acceptsMouseMovedEvents());
  EXPECT_EQ(panel->accessibilityLabel(), "Velmora");
  EXPECT_FALSE(panel->keyboardNavigationEnabled());
}

TEST_F(DockPanelFixture, AClickReachesTheViewButNeverMakesThePanelKeyOrMain) {
  mac.server().click({150, 130});
  EXPECT_EQ(view->presses, 1);
  EXPECT_FALSE(panel->isKeyWindow());
  EXPECT_EQ(mac.server().keyWindowNumber(), 0);
  // Asking directly has to fail too, not just clicking.
  panel->makeKeyWindow();
  EXPECT_FALSE(panel->isKeyWindow());
  panel->makeMainWindow();
  EXPECT_FALSE(panel->isMainWindow());
}

TEST_F(DockPanelFixture, KeyboardModeLetsThePanelBecomeKey) {
  beginKeyboardMode();
  EXPECT_TRUE(panel->isKeyWindow());
  EXPECT_EQ(mac.server().keyWindowNumber(), panel->windowNumber());
  EXPECT_FALSE(panel->isMainWindow());
}

TEST_F(DockPanelFixture, AnyMousePressEndsKeyboardModeAndIsStillDelivered) {
  for (int button : {0, 1, 2}) {
    SCOPED_TRACE(button);
    beginKeyboardMode();
    // Presses add up over the three rounds, so each round compares with its own starting count.
    const int before = view->presses;
    mac.server().mouseDown({150, 130}, button);
    EXPECT_FALSE(panel->keyboardNavigationEnabled());
    EXPECT_FALSE(view->focused);
    EXPECT_FALSE(panel->isKeyWindow());
    EXPECT_EQ(mac.server().keyWindowNumber(), 0);
    EXPECT_EQ(view->presses, before + 1);
    mac.server().mouseUp({150, 130}, button);
  }
}

TEST_F(DockPanelFixture, EscapeLeavesKeyboardModeWithNoFirstResponder) {
  beginKeyboardMode();
  panel->exitKeyboardNavigation();
  EXPECT_FALSE(panel->keyboardNavigationEnabled());
  EXPECT_FALSE(view->focused);
  // With no view focused the window is its own first responder, as in AppKit.
  EXPECT_EQ(panel->firstResponder(), panel.get());
  EXPECT_FALSE(panel->isKeyWindow());
}

TEST_F(DockPanelFixture, LosingKeyStatusToAnotherWindowEndsKeyboardMode) {
  beginKeyboardMode();
  // Taking key status is the sole trigger here, with no press or explicit exit. The window starts
  // at x 400, clear of the panel's right edge at 300, so the later click still lands on the panel.
  auto other = std::make_shared<kit::Window>(mac.app, Rect(400, 400, 100, 100), kit::WindowStyle::titled);
  other->makeKeyAndOrderFront();
  EXPECT_TRUE(other->isKeyWindow());
  EXPECT_FALSE(panel->keyboardNavigationEnabled());
  EXPECT_FALSE(view->focused);
  // A click afterwards still does not make the panel key.
  mac.server().click({150, 130});
  EXPECT_FALSE(panel->isKeyWindow());
}

}  // namespace
}  // namespace velmora
