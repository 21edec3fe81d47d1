#include <gtest/gtest.h>

#include "VelmoraDelegateTestSupport.h"
#include "ui/VelmoraSurface.h"

// The presence tick on the delegate's bars: which bars give way to Apple's Dock, and how often the
// window list is read for it.
namespace velmora {
namespace {

using testing::DelegateWorld;
using testing::twoDisplayScene;

TEST(PresenceMonitor, ABarOnAnotherEdgeThanTheDockNeverYields) {
  DelegateWorld world(twoDisplayScene());
  world.settings().set("edgeOverride", PlistValue("left"));
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    ASSERT_EQ(world.delegate->surfaces().size(), 2u);
    for (const auto& surface : world.delegate->surfaces()) {
      EXPECT_EQ(surface->edge(), DockEdge::left);
      EXPECT_FALSE(surface->nativeDockPresent);
      EXPECT_TRUE(surface->panel().isVisible());
    }
  });
}

TEST(PresenceMonitor, ThePointerAtTheDocksEdgeScansTheWindowListOnEveryTick) {
  DelegateWorld world(twoDisplayScene());
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    world.windowServer().moveMouse({2400, 600});
    int before = world.windowServer().windowListReadCount();
    world.sim.dispatch.advance(1.2);  // ten ticks, within one scan interval at most
    EXPECT_LE(world.windowServer().windowListReadCount() - before, 1);

    // The bottom edge of D2: the Dock's orientation is what counts, not where the Dock is.
    world.windowServer().moveMouse({2400, 2});
    before = world.windowServer().windowListReadCount();
    world.sim.dispatch.advance(1.2);
    EXPECT_GE(world.windowServer().windowListReadCount() - before, 9);
  });
}

}  // namespace
}  // namespace velmora
