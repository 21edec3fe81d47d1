/*
 * Checks how displays turn into screens, how rectangles convert between the two origins, and when
 * observers hear of a change. The first test takes its displays from a scene, the others drive
 * SimScreens directly on a virtual dispatch. setDisplays() leaves the notification in the queue,
 * so an observer can be removed, or the screens destroyed, before it is delivered.
 */
#include <gtest/gtest.h>

#include "sim/SimScreens.h"
#include "sim/SimTestSupport.h"
#include "sim/VirtualDispatch.h"

namespace velmora::sim {
namespace {

TEST(SimScreens, TheScenesDisplaysAreTheScreensInOrderWithNumbersAndUuids) {
  testing::SimTestMac sim(testing::sceneFromJson(R"({"displays": [
    {"name": "Built-in", "frame": [0, 0, 1440, 900], "visibleFrame": [0, 70, 1440, 805], "scale": 2,
     "uuid": "37D8832A-2D66-02CA-B9F7-8F30A301B230"},
    {"name": "Left", "frame": [-1920, -180, 1920, 1080], "visibleFrame": [-1920, -180, 1920, 1080], "uuid": null}]})"));
  platform::Screens& screens = sim.services().screens;

  const auto list = screens.screens();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (platform::Screen{Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805), "Built-in", 1u, 2}));
  // The second display has no scale in the scene and gets 1. Numbers count from 1 in scene order.
  EXPECT_EQ(list[1],
            (platform::Screen{Rect(-1920, -180, 1920, 1080), Rect(-1920, -180, 1920, 1080), "Left", 2u, 1}));
  EXPECT_EQ(screens.displayUUIDString(1), "37D8832A-2D66-02CA-B9F7-8F30A301B230");
  EXPECT_EQ(screens.displayUUIDString(2), std::nullopt);
  EXPECT_EQ(screens.displayUUIDString(3), std::nullopt);

  // Top-left-origin global points hang from the first display's top edge.
  EXPECT_EQ(sim.mac.screens().topLeftFromBottomLeft(Rect(-1920, -180, 1920, 1080)),
            Rect(-1920, 0, 1920, 1080));
  // Both directions compute 900 - y - height, with the height of the first display: 900 + 180 -
  // 1080 is 0, and 900 - 0 - 50 is 850.
  EXPECT_EQ(sim.mac.screens().bottomLeftFromTopLeft(Rect(100, 0, 200, 50)), Rect(100, 850, 200, 50));
}

TEST(SimScreens, ChangesReachTheObserversLaterOnTheMainQueue) {
  VirtualDispatch dispatch;
  SimScreens screens(dispatch, {{{"Main", Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), "A-UUID", 1}, 1}});
  int calls = 0, removedCalls = 0;
  std::vector<std::string> namesSeen;
  screens.addScreenParametersObserver([&] {
    ++calls;
    // Reads the screens from inside the callback, which proves that the new set is in place before
    // the observers run.
    for (const auto& screen : screens.screens()) namesSeen.push_back(screen.localizedName);
  });
  const auto removed = screens.addScreenParametersObserver([&] { ++removedCalls; });

  // Plugged in on the left, with no number in its device description.
  screens.setDisplays(
      {{{"Main", Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), "A-UUID", 1}, 1},
       {{"Projector", Rect(-1024, 0, 1024, 768), Rect(-1024, 0, 1024, 768), std::nullopt, 1}, {}}});
  // Removed after the change was queued but before it is delivered, and still not called: removal
  // counts up to the moment of delivery.
  screens.removeObserver(removed);
  EXPECT_EQ(calls, 0);
  dispatch.runUntilIdle();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(removedCalls, 0);
  EXPECT_EQ(namesSeen, (std::vector<std::string>{"Main", "Projector"}));
  // A missing number stays empty and is not made up from the position in the list.
  EXPECT_EQ(screens.screens()[1].screenNumber, std::nullopt);
}

TEST(SimScreens, ANotificationStillQueuedWhenTheScreensGoAwayDoesNothing) {
  VirtualDispatch dispatch;
  int calls = 0;
  {
    // `screens` dies at the end of this scope while `dispatch` lives on with the notification in
    // its queue, so the queued work must not touch the destroyed object when it runs.
    SimScreens screens(dispatch, {});
    screens.addScreenParametersObserver([&] { ++calls; });
    screens.setDisplays({{{"Main", Rect(0, 0, 800, 600), Rect(0, 0, 800, 600), std::nullopt, 1}, 1}});
  }
  dispatch.runUntilIdle();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace velmora::sim
