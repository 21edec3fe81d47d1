/*
 * Checks which window receives keys, which one is main and which object inside a window is first
 * responder, using panels that record their events in a shared log. Key status is held in two
 * places, the application and the window server, so several tests compare both after a change. A
 * window gains the status through an explicit call or a press, and loses it to another window,
 * another application, being ordered out or closing. First responder status is negotiated: the
 * present holder may refuse to give it up and the candidate may refuse to take it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kit/KitTestMac.h"
#include "kit/RecordingView.h"

namespace velmora::kit {
namespace {

using testing::Log;
using testing::RecordingPanel;
using testing::RecordingView;

// Panels are ordered to the front without being made key, so a test starts with no key window and
// has to ask for the status itself.
struct KeyFixture : ::testing::Test {
  testing::KitTestMac mac;
  Log log;
  std::shared_ptr<RecordingPanel> makePanel(Rect frame, bool canBecomeKey) {
    auto panel = std::make_shared<RecordingPanel>(mac.app, frame, log, canBecomeKey);
    panel->orderFront();
    return panel;
  }
};

// Both ways of becoming key are tried, the call and a press, and neither works while the panel
// refuses. The press still reaches the tile, at 120 - 100 - 10 = 10 and 130 - 100 - 10 = 20.
TEST_F(KeyFixture, APanelBecomesKeyOnlyWhenItAllowsIt) {
  auto panel = makePanel(Rect(100, 100, 300, 60), false);
  panel->contentView()->addSubview(std::make_shared<RecordingView>(log, "tile", Rect(10, 10, 40, 40)));
  panel->makeKeyAndOrderFront();
  mac.server().click({120, 130});
  EXPECT_FALSE(panel->isKeyWindow());
  EXPECT_EQ(mac.app.keyWindow(), nullptr);
  EXPECT_EQ(mac.server().keyWindowNumber(), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "tile mouseDown 10,20"), 1);

  // Allowed, a press makes it key; the press itself is still delivered.
  panel->setCanBecomeKey(true);
  log.clear();
  mac.server().click({120, 130});
  EXPECT_TRUE(panel->isKeyWindow());
  EXPECT_EQ(mac.server().keyWindowNumber(), panel->windowNumber());
  // Being key does not make a panel the main window.
  EXPECT_FALSE(panel->isMainWindow());
  EXPECT_EQ(log,
            (Log{"panel sendEvent 1", "tile mouseDown 10,20", "panel sendEvent 2", "tile mouseUp 10,20"}));
}

TEST_F(KeyFixture, KeyStatusEndsWhenAnotherWindowOrApplicationTakesIt) {
  auto first = makePanel(Rect(100, 100, 300, 60), true);
  auto second = makePanel(Rect(100, 300, 300, 60), true);
  first->makeKeyAndOrderFront();
  second->makeKeyAndOrderFront();
  // Both panels log under the same name, so the entry alone does not say which one resigned; the
  // two checks that follow do.
  EXPECT_EQ(log, (Log{"panel resignKeyWindow"}));
  EXPECT_FALSE(first->isKeyWindow());
  EXPECT_EQ(mac.app.keyWindow(), second.get());

  // A press on another application's window (or the desktop) makes that application active.
  log.clear();
  // This point lies outside both panels, which end at x 400 and at y 160 and 360.
  mac.server().click({900, 800});
  EXPECT_EQ(log, (Log{"panel resignKeyWindow"}));
  EXPECT_EQ(mac.app.keyWindow(), nullptr);
  EXPECT_EQ(mac.server().keyWindowNumber(), 0);

  // Calling resignKeyWindow directly gives the status up too; ordering out and closing do it as well.
  second->makeKeyAndOrderFront();
  second->resignKeyWindow();
  EXPECT_EQ(mac.app.keyWindow(), nullptr);
  second->makeKeyAndOrderFront();
  second->orderOut();
  EXPECT_FALSE(second->isKeyWindow());
  EXPECT_FALSE(mac.server().ownWindow(second->windowNumber())->onScreen);

  // The optional tells a delegate that was never called from one that saw an invisible window. The
  // expected value of true shows that the notice comes before the window leaves the screen.
  struct Delegate : WindowDelegate {
    void windowWillClose(Window& window) override { closedVisible = window.isVisible(); }
    std::optional<bool> closedVisible;
  } delegate;
  first->setDelegate(&delegate);
  first->makeKeyAndOrderFront();
  first->close();
  EXPECT_EQ(delegate.closedVisible, true);
  EXPECT_FALSE(first->isVisible());
  EXPECT_EQ(mac.app.keyWindow(), nullptr);
}

TEST_F(KeyFixture, TitledWindowsBecomeKeyAndMainPanelsNeverMain) {
  auto window = std::make_shared<Window>(mac.app, Rect(300, 300, 400, 300), WindowStyle::titled);
  EXPECT_TRUE(window->canBecomeKeyWindow());
  window->makeKeyAndOrderFront();
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_TRUE(window->isMainWindow());

  // The panel takes key status only, so the two roles are split: the panel is key while the window
  // stays main.
  auto panel = std::make_shared<Panel>(mac.app, Rect(0, 0, 10, 10), WindowStyle::titled);
  panel->makeKeyAndOrderFront();
  EXPECT_TRUE(panel->isKeyWindow());
  EXPECT_FALSE(window->isKeyWindow());
  EXPECT_TRUE(window->isMainWindow());
  EXPECT_FALSE(panel->isMainWindow());

  // Dropping the last reference to the main window has to clear the application's record of it, or
  // that would point to a destroyed window.
  window.reset();
  EXPECT_EQ(mac.app.mainWindow(), nullptr);
}

TEST_F(KeyFixture, TheFirstResponderIsAWillingViewOrElseTheWindow) {
  auto panel = makePanel(Rect(100, 100, 300, 60), true);
  // The three answers can be switched separately, so each refusal is tested while the other two
  // agree.
  struct Candidate : View {
    using View::View;
    bool acceptsFirstResponder() override { return accepts; }
    bool becomeFirstResponder() override { return becomes; }
    bool resignFirstResponder() override { return resigns; }
    bool accepts = true, becomes = true, resigns = true;
  };
  auto group = std::make_shared<View>(Rect(0, 0, 100, 60));
  auto candidate = std::make_shared<Candidate>(Rect(0, 0, 10, 10));
  group->addSubview(candidate);
  panel->contentView()->addSubview(group);
  EXPECT_EQ(panel->firstResponder(), panel.get());

  // A refused request leaves the window itself as first responder, which is also where it starts.
  candidate->becomes = false;
  EXPECT_FALSE(panel->makeFirstResponder(candidate.get()));
  EXPECT_EQ(panel->firstResponder(), panel.get());
  candidate->becomes = true;
  EXPECT_TRUE(panel->makeFirstResponder(candidate.get()));
  EXPECT_EQ(panel->firstResponder(), candidate.get());

  // Null asks for the window itself. The current holder is asked first, and its refusal leaves
  // everything as it was.
  candidate->resigns = false;
  EXPECT_FALSE(panel->makeFirstResponder(nullptr));
  EXPECT_EQ(panel->firstResponder(), candidate.get());
  candidate->resigns = true;
  EXPECT_TRUE(panel->makeFirstResponder(nullptr));
  EXPECT_EQ(panel->firstResponder(), panel.get());

  // Hiding or removing the first responder (or what holds it) hands the status back to the window.
  panel->makeFirstResponder(candidate.get());
  // It is the group that is hidden, not the candidate, so the window has to notice a change in an
  // ancestor of its first responder.
  group->setHidden(true);
  EXPECT_EQ(panel->firstResponder(), panel.get());
  group->setHidden(false);
  panel->makeFirstResponder(candidate.get());
  // From here on the candidate belongs to no window, and the last request is refused for that
  // reason even though all three of its answers are yes.
  group->removeFromSuperview();
  EXPECT_EQ(panel->firstResponder(), panel.get());

  // A view of another window cannot be this one's first responder.
  EXPECT_FALSE(panel->makeFirstResponder(candidate.get()));
}

}  // namespace
}  // namespace velmora::kit
