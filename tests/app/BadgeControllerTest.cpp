#include <gtest/gtest.h>

#include <string>

#include "SetupWindowTestSupport.h"
#include "VelmoraDelegateTestSupport.h"
#include "ui/VelmoraSurface.h"

// The 0.5 s badge tick on the delegate's bars: what the Dock's tiles show reaches every bar and the
// diagnostics file, and bars built later start with it.
namespace velmora {
namespace {

using testing::DelegateWorld;
using testing::surfacePointers;
using testing::twoDisplayScene;

constexpr const char* kAlphaID = "app-101";

void expectBadgeOnEveryBar(DelegateWorld& world, const DockBadgeValue& badge) {
  ASSERT_FALSE(world.delegate->surfaces().empty());
  for (const auto& surface : world.delegate->surfaces()) {
    const DockTileView* alpha = surface->tileForEntryID(kAlphaID);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->badge(), badge);
  }
}

std::size_t statusLabelReads(DelegateWorld& world) {
  std::size_t reads = 0;
  for (const auto& call : world.sim.mac.accessibility().calls()) {
    if (call.kind == sim::SimAXCall::Kind::copyAttributeValue && call.name == "AXStatusLabel") ++reads;
  }
  return reads;
}

TEST(BadgeController, ANewBadgeReachesEveryBarOnTheNextTickAndRebuiltBarsStartWithIt) {
  sim::Scene scene = twoDisplayScene();
  scene.apps[1].badge = "3";  // Alpha
  DelegateWorld world(scene);
  world.run({"velmora"}, [&] {
    // The first read runs as the runtime starts.
    world.sim.dispatch.advance(0.2);
    expectBadgeOnEveryBar(world, DockBadgeValue::text("3"));
    EXPECT_EQ(world.delegate->diagnostics()["badgeReadStatus"], "current");

    world.sim.mac.dock().setBadge("/Applications/Alpha.app", sim::SimDockBadge::text("5"));
    world.sim.dispatch.advance(0.5);
    expectBadgeOnEveryBar(world, DockBadgeValue::text("5"));
    EXPECT_EQ(world.delegate->diagnostics()["badgeLabels"], (Json{{kAlphaID, "5"}}));

    // New bars show the badges at once, before the next read.
    const auto bars = surfacePointers(*world.delegate);
    world.sim.mac.accessibility().clearCalls();
    world.delegate->refreshSurfaces(true);
    ASSERT_NE(surfacePointers(*world.delegate), bars);
    EXPECT_EQ(statusLabelReads(world), 0u);
    expectBadgeOnEveryBar(world, DockBadgeValue::text("5"));
  });
}

TEST(BadgeController, TheTickReadsTheShownAppsTwiceASecondAndStopsWithTheRuntime) {
  DelegateWorld world(twoDisplayScene());
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    world.sim.mac.accessibility().clearCalls();
    world.sim.dispatch.advance(0.5);
    const std::size_t perRead = statusLabelReads(world);
    EXPECT_GT(perRead, 0u);
    world.sim.mac.accessibility().clearCalls();
    world.sim.dispatch.advance(2.0);
    EXPECT_EQ(statusLabelReads(world), 4 * perRead);
    world.delegate->stopRuntime();
    world.sim.mac.accessibility().clearCalls();
    world.sim.dispatch.advance(2.0);
    EXPECT_EQ(statusLabelReads(world), 0u);
  });
}

// The setup wizard finding the Dock readable between ticks reads the badges at once, not at the
// next tick.
TEST(BadgeController, ThePermissionStateChangingReadsTheBadgesAtOnce) {
  sim::Scene scene = twoDisplayScene();
  scene.accessibilityTrusted = false;
  scene.apps[1].badge = "3";  // Alpha
  DelegateWorld world(scene);
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(1.1);
    EXPECT_EQ(world.delegate->diagnostics()["badgeReadStatus"], "permission-required");
    ASSERT_TRUE(world.chooseStatusMenuItem({"Finish Permission Setup\u2026"}));
    kit::Window* setup = testing::shownSetupWindow(world);
    ASSERT_NE(setup, nullptr);
    kit::Button* checkAgain = testing::setupControls(*setup, SetupWindowText::kCheckAgain).button;
    ASSERT_NE(checkAgain, nullptr);

    // Trust granted at 1.1 s and Check Again chosen: no badge tick is due before 1.5 s.
    world.sim.mac.accessibility().setTrusted(true);
    checkAgain->performClick();
    world.sim.dispatch.runUntilIdle();
    EXPECT_EQ(world.delegate->diagnostics()["permissionSetupStatus"], "verified");
    EXPECT_EQ(world.delegate->diagnostics()["badgeReadStatus"], "current");
    expectBadgeOnEveryBar(world, DockBadgeValue::text("3"));
  });
}

}  // namespace
}  // namespace velmora
