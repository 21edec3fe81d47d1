/*
 * Drives mouse and key input through the simulated window server and checks where it lands: in the
 * panel's sendEvent, in a view, further up the responder chain, or in an event monitor. The
 * fixture's panel and tiles append to one shared log, so an expected list checks the order as well
 * as the delivery. The number after "panel sendEvent" is the integer value of the event's type.
 * The server takes screen points while views are placed in the panel, so subtract the panel's
 * origin (100, 100) to find the view that is hit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "kit/KitTestMac.h"
#include "kit/RecordingView.h"

namespace velmora::kit {
namespace {

using testing::Log;
using testing::RecordingPanel;
using testing::RecordingView;

// A panel at (100, 100), 300 × 60, with two tiles side by side.
struct RoutingFixture : ::testing::Test {
  RoutingFixture() {
    panel = std::make_shared<RecordingPanel>(mac.app, Rect(100, 100, 300, 60), log);
    panel->contentView()->addSubview(left);
    panel->contentView()->addSubview(right);
    panel->orderFront();
  }

  testing::KitTestMac mac;
  // Declared before the panel and the tiles, which hold a reference to it; members are destroyed
  // in reverse order, so the log outlives them.
  Log log;
  std::shared_ptr<RecordingPanel> panel;
  std::shared_ptr<RecordingView> left = std::make_shared<RecordingView>(log, "left", Rect(10, 10, 40, 40));
  std::shared_ptr<RecordingView> right = std::make_shared<RecordingView>(log, "right", Rect(60, 10, 40, 40));
};

TEST_F(RoutingFixture, APressAndItsReleaseReachTheViewUnderThePointerThroughSendEvent) {
  // Screen (120, 130) is (20, 30) in the panel, and (10, 20) in the left tile, whose origin is
  // (10, 10).
  mac.server().click({120, 130});
  EXPECT_EQ(log,
            (Log{"panel sendEvent 1", "left mouseDown 10,20", "panel sendEvent 2", "left mouseUp 10,20"}));
  EXPECT_FALSE(panel->isKeyWindow());

  // Drags and the release stay with the view that took the press, wherever the pointer goes.
  log.clear();
  mac.server().mouseDown({120, 130});
  // This point is over the right tile, yet the left one logs the drag: 170 - 100 - 10 gives its x
  // of 60.
  mac.server().moveMouse({170, 130});
  // Releasing at a new place delivers a drag to that point before the release, hence two drags for
  // a single moveMouse.
  mac.server().mouseUp({400, 400});
  EXPECT_EQ(log, (Log{"panel sendEvent 1", "left mouseDown 10,20", "panel sendEvent 6",
                      "left mouseDragged 60,20", "panel sendEvent 6", "left mouseDragged 290,290",
                      "panel sendEvent 2", "left mouseUp 290,290"}));

  log.clear();
  // The second argument is the button number: 1 arrives as right mouse events, 2 as other mouse
  // events.
  mac.server().click({170, 130}, 1);
  mac.server().click({170, 130}, 2);
  EXPECT_EQ(log, (Log{"panel sendEvent 3", "right rightMouseDown 10,20", "panel sendEvent 4",
                      "right rightMouseUp 10,20", "panel sendEvent 25", "right otherMouseDown 10,20",
                      "panel sendEvent 26", "right otherMouseUp 10,20"}));
}

TEST_F(RoutingFixture, EventsCarryTheHeldModifiersButtonAndWindow) {
  struct Probe : View {
    using View::View;
    // The panel is not key, and a view that refuses the first mouse gets no press in such a
    // window.
    bool acceptsFirstMouse(const Event*) override { return true; }
    void mouseDown(const Event& e) override { flags = e.modifierFlags(), window = e.window(); }
    void otherMouseDown(const Event& e) override { button = e.buttonNumber(); }
    // The starting values differ from the expected ones, so a handler that never ran makes the
    // test fail.
    ModifierFlags flags = 0;
    Window* window = nullptr;
    int button = -1;
  };
  auto probe = std::make_shared<Probe>(Rect(200, 10, 40, 40));
  panel->contentView()->addSubview(probe);
  mac.server().setModifierFlags(ModifierFlag::control | ModifierFlag::option);
  mac.server().click({320, 130});
  mac.server().click({320, 130}, 4);
  EXPECT_EQ(probe->flags, ModifierFlag::control | ModifierFlag::option);
  EXPECT_EQ(probe->flags & 0x40000, 0x40000u);
  EXPECT_EQ(probe->window, panel.get());
  EXPECT_EQ(probe->button, 4);
  EXPECT_EQ(mac.app.modifierFlags(), ModifierFlag::control | ModifierFlag::option);
  EXPECT_EQ(mac.app.mouseLocation(), (Point{320, 130}));
}

TEST_F(RoutingFixture, AViewThatRefusesTheFirstMouseGetsNoClickInAWindowThatIsNotKey) {
  // The last argument makes this view refuse the first mouse, so its click ends at the panel's
  // sendEvent.
  auto plain = std::make_shared<RecordingView>(log, "plain", Rect(200, 10, 40, 40), false);
  // A subview without handlers of its own passes the press up the responder chain.
  struct Inner : View {
    using View::View;
    bool acceptsFirstMouse(const Event*) override { return true; }
  };
  auto holder = std::make_shared<RecordingView>(log, "holder", Rect(250, 10, 40, 40));
  holder->addSubview(std::make_shared<Inner>(Rect(0, 0, 20, 20)));
  panel->contentView()->addSubview(plain);
  panel->contentView()->addSubview(holder);

  mac.server().click({310, 120});
  // Hits the inner view, but the holder records it in its own coordinates: 360 - 100 - 250 is 10
  // and 115 - 100 - 10 is 5.
  mac.server().click({360, 115});
  EXPECT_EQ(log, (Log{"panel sendEvent 1", "panel sendEvent 2", "panel sendEvent 1", "holder mouseDown 10,5",
                      "panel sendEvent 2", "holder mouseUp 10,5"}));
}

// The other window spans screen x 150 to 250, so (170, 130) falls on it while (120, 130) still
// reaches the left tile.
TEST_F(RoutingFixture, PressesOnOtherApplicationsReachOnlyTheGlobalMonitors) {
  // A status-level window of another application lies over the right tile.
  mac.server().addForeignWindow(
      {.ownerPID = 77,
       .ownerName = "Other",
       .layer = 25,
       .bounds = mac.sim.mac.screens().topLeftFromBottomLeft(Rect(150, 100, 100, 60))});
  std::vector<std::string> global, local;
  // A global monitor only observes. Its events carry no window, so the location is in screen
  // coordinates.
  mac.app.addGlobalMonitorForEvents(eventMask(EventType::leftMouseDown), [&](const Event& e) {
    global.push_back(testing::entry(e.window() ? "window" : "screen", "down", e.locationInWindow()));
  });
  auto token = mac.app.addLocalMonitorForEvents(
      eventMask(EventType::leftMouseDown) | eventMask(EventType::leftMouseUp),
      [&](const Event& e) -> std::optional<Event> {
        local.push_back(std::to_string(static_cast<int>(e.type())));
        // Returning nothing consumes the event; returning the event lets it continue to the
        // window.
        if (e.type() == EventType::leftMouseDown) return std::nullopt;
        return e;
      });

  mac.server().click({170, 130});  // the other window
  mac.server().click({700, 700});  // the desktop
  EXPECT_EQ(global, (std::vector<std::string>{"screen down 170,130", "screen down 700,700"}));
  EXPECT_TRUE(local.empty());
  EXPECT_TRUE(log.empty());

  // Our own events pass the local monitors first; one that consumes the press keeps it from the tile.
  mac.server().click({120, 130});
  EXPECT_EQ(local, (std::vector<std::string>{"1", "2"}));
  // No view took the consumed press, so the release gets as far as sendEvent but reaches no tile.
  EXPECT_EQ(log, (Log{"panel sendEvent 2"}));
  EXPECT_EQ(global.size(), 2u);

  mac.app.removeMonitor(token);
  log.clear();
  mac.server().click({120, 130});
  // Without the monitor a click leaves its usual four entries: two from the panel and two from the
  // tile.
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(RoutingFixture, KeysGoUpTheResponderChainFromTheFirstResponder) {
  // Keys go to the key window, and this panel refuses that role until told otherwise.
  panel->setCanBecomeKey(true);
  auto field = std::make_shared<RecordingView>(log, "field", Rect(0, 0, 10, 10));
  struct Leaf : View {
    using View::View;
    bool acceptsFirstResponder() override { return true; }
  };
  // The leaf takes the focus but handles no keys, so they climb to the field around it.
  auto leaf = std::make_shared<Leaf>(Rect(0, 0, 5, 5));
  field->addSubview(leaf);
  panel->contentView()->addSubview(field);
  panel->makeKeyAndOrderFront();
  ASSERT_TRUE(panel->makeFirstResponder(leaf.get()));
  EXPECT_EQ(mac.server().keyWindowNumber(), panel->windowNumber());

  log.clear();
  mac.server().keyDown(0, "a");
  mac.server().keyDown(53, "\x1b");
  EXPECT_EQ(log, (Log{"panel sendEvent 10", "field keyDown a", "panel sendEvent 10", "field keyDown \x1b"}));

  // Unhandled, Escape turns into cancelOperation along the chain, ending at the window.
  field->removeFromSuperview();
  // The leaf now sits directly in the content view, so no recording view stands between it and the
  // panel.
  panel->contentView()->addSubview(leaf);
  ASSERT_TRUE(panel->makeFirstResponder(leaf.get()));
  log.clear();
  mac.server().keyDown(53, "\x1b");
  EXPECT_EQ(log, (Log{"panel sendEvent 10", "panel cancelOperation"}));

  // Once another application is active, keys are its own.
  std::vector<std::string> global;
  mac.app.addGlobalMonitorForEvents(eventMask(EventType::keyDown),
                                    [&](const Event& e) { global.push_back(e.characters()); });
  log.clear();
  mac.server().activateApplication(77);
  mac.server().keyDown(0, "b");
  // Losing the active state takes key status from the panel, so "b" never reaches its sendEvent
  // and only the global monitor sees it.
  EXPECT_EQ(log, (Log{"panel resignKeyWindow"}));
  EXPECT_EQ(global, (std::vector<std::string>{"b"}));
}

TEST_F(RoutingFixture, AHandlerMayDropTheLastReferenceToItsOwnViewAndWindow) {
  struct Closer : View {
    using View::View;
    bool acceptsFirstMouse(const Event*) override { return true; }
    void mouseUp(const Event&) override {
      removeFromSuperview();
      owner.reset();
      // Touches a member after the view's and the panel's last lasting references are gone, so the
      // dispatching code has to keep the view alive until the handler returns.
      ++calls;
    }
    std::shared_ptr<RecordingPanel> owner;
    int calls = 0;
  };
  auto closer = std::make_shared<Closer>(Rect(200, 10, 40, 40));
  std::weak_ptr<Closer> weakCloser = closer;
  std::weak_ptr<RecordingPanel> weakPanel = panel;
  // Makes a cycle: the view owns the panel, whose content view owns the view. Only mouseUp breaks
  // it, and the test itself keeps nothing but weak references.
  closer->owner = std::move(panel);
  weakPanel.lock()->contentView()->addSubview(std::move(closer));

  mac.server().click({320, 130});
  // Whatever kept the two alive during dispatch must let go by the end of the click, and the
  // destroyed panel must leave the lists of both application and server.
  EXPECT_TRUE(weakCloser.expired());
  EXPECT_TRUE(weakPanel.expired());
  EXPECT_TRUE(mac.app.windows().empty());
  EXPECT_TRUE(mac.server().ownWindowNumbers().empty());
}

}  // namespace
}  // namespace velmora::kit
