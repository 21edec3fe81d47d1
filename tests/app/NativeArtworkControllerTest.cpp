#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/SetupWindowTestSupport.h"
#include "app/VelmoraDelegateTestSupport.h"
#include "base/LocalFile.h"
#include "kit/Button.h"
#include "kit/Window.h"
#include "sim/Compositor.h"
#include "ui/VelmoraSurface.h"

// The Dock's own artwork on the bars, end to end on the default scene's simulated Mac: the bar on
// the external display shows the simulated Dock's tiles, and goes back to its own drawing when Screen
// Recording is withdrawn, a capture fails or one is invalidated meanwhile. With VELMORA_RENDER_DIR
// set, the external display is written there before and after the fallback.
namespace velmora {
namespace {

using testing::DelegateWorld;
using testing::SetupControls;
using testing::setupControls;

constexpr std::size_t kExternal = 1;

void render(DelegateWorld& world, const char* name) {
  world.application.displayWindowsIfNeeded();
  const char* folder = std::getenv("VELMORA_RENDER_DIR");
  if (!folder) return;
  std::filesystem::create_directories(folder);
  auto image = sim::renderDisplay(world.sim.mac, kExternal);
  ASSERT_TRUE(image);
  auto png = image->encodePNG();
  ASSERT_TRUE(png);
  ASSERT_EQ(writeLocalFileOrReason(std::filesystem::path(folder) / name, *png), std::nullopt);
}

VelmoraSurface& externalBar(DelegateWorld& world) {
  return *world.delegate->surfaces().at(kExternal);
}

// Each tick hands the bars the same artwork, windows and items when the Dock is unchanged, and they
// keep what they show; a change of the Dock's drawing alone (a badge) must still reach them.
TEST(NativeArtworkController, ABadgeDrawnByTheDockReachesABarShowingTheLastCapture) {
  DelegateWorld world(sim::defaultScene());
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(1.0);
    VelmoraSurface& bar = externalBar(world);
    ASSERT_TRUE(bar.usesNativeArtwork());
    ASSERT_TRUE(bar.bar()->nativeImage().image());
    const std::vector<std::uint8_t> before = bar.bar()->nativeImage().image()->premultipliedRGBA();
    world.sim.mac.dock().setBadge("/System/Applications/Mail.app", sim::SimDockBadge::text("7"));
    world.sim.dispatch.advance(0.5);
    ASSERT_EQ(&externalBar(world), &bar);
    ASSERT_TRUE(bar.usesNativeArtwork());
    ASSERT_TRUE(bar.bar()->nativeImage().image());
    EXPECT_NE(bar.bar()->nativeImage().image()->premultipliedRGBA(), before);
  });
}

TEST(NativeArtworkController, TheBarsShowTheDocksOwnTilesAndFallBackToTheirOwnDrawing) {
  DelegateWorld world(sim::defaultScene());
  sim::SimScreenCapture& capture = world.sim.mac.screenCapture();
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    // The first read follows the first refresh at once.
    EXPECT_EQ(world.delegate->diagnostics()["nativeArtworkStatus"], "current");
    VelmoraSurface* bar = &externalBar(world);
    ASSERT_TRUE(bar->usesNativeArtwork());
    // The capture is the Dock's item list: the bar takes its size.
    EXPECT_EQ(bar->bar()->frame().size, world.sim.mac.dock().layout().value().listFrame.integral().size);
    EXPECT_EQ(world.delegate->diagnostics()["nativeArtworkAppliedSurfaces"], 2);
    render(world, "artwork-applied.png");

    // Every tick captures again; an unchanged Dock keeps the bars as they are.
    const int shots = capture.screenshotsTaken();
    world.sim.dispatch.advance(0.5);
    EXPECT_EQ(capture.screenshotsTaken(), shots + 2);
    EXPECT_EQ(&externalBar(world), bar);
    EXPECT_TRUE(bar->usesNativeArtwork());

    // Reduce Transparency reaches a bar that shows an unchanged capture, and leaves it again.
    world.sim.mac.workspace().setDisplayOptions({.reduceTransparency = true});
    world.sim.dispatch.advance(0.5);
    ASSERT_TRUE(bar->usesNativeArtwork());
    EXPECT_EQ(bar->bar()->background().material(), kit::VisualEffectMaterial::windowBackground);
    world.sim.mac.workspace().setDisplayOptions({});
    world.sim.dispatch.advance(0.5);
    EXPECT_NE(bar->bar()->background().material(), kit::VisualEffectMaterial::windowBackground);

    // Screen Recording withdrawn: the bars draw themselves again, and the setup window comes forward
    // at the step that asks for it.
    const int presented = testing::setupWindowFrontings(world);
    capture.setAllowed(false);
    world.sim.dispatch.advance(0.5);
    EXPECT_EQ(world.delegate->diagnostics()["nativeArtworkStatus"], "screen-recording-required");
    EXPECT_EQ(testing::setupWindowFrontings(world), presented + 1)
        << "losing Screen Recording after a capture brings the setup window forward";
    kit::Window* setup = testing::shownSetupWindow(world);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(testing::setupControls(*setup, "").progress, "Step 3 of 4 \u00b7 Allow native Dock capture");
    EXPECT_FALSE(bar->usesNativeArtwork());
    EXPECT_EQ(world.delegate->diagnostics()["nativeArtworkAppliedSurfaces"], 0);
    EXPECT_EQ(bar->bar()->frame().size, bar->bar()->fallbackSize());
    render(world, "artwork-fallback.png");

    // Allowed again: the wizard sees the artwork's word as the bars do.
    capture.setAllowed(true);
    world.sim.dispatch.advance(0.5);
    EXPECT_TRUE(bar->usesNativeArtwork());
    EXPECT_EQ(testing::setupControls(*setup, "").progress,
              "\u2713 App control, live Dock reading and Dock artwork verified");
    capture.failNext(sim::SimCaptureCall::secondScreenshot);
    world.sim.dispatch.advance(0.5);
    EXPECT_EQ(world.delegate->diagnostics()["nativeArtworkStatus"], "native-capture-unavailable");
    EXPECT_FALSE(bar->usesNativeArtwork());

    // A wake while a capture runs invalidates it: it arrives without an image.
    world.sim.dispatch.advance(0.5);
    ASSERT_TRUE(bar->usesNativeArtwork());
    bool woke = false;
    capture.setFaults({.afterFirstScreenshot = [&] {
      if (!std::exchange(woke, true)) world.workspace().wake();
    }});
    world.sim.dispatch.advance(0.5);
    capture.setFaults({});
    ASSERT_TRUE(woke);
    EXPECT_EQ(world.delegate->diagnostics()["nativeArtworkStatus"], "access-unavailable");
    EXPECT_EQ(world.delegate->diagnostics()["nativeArtworkAppliedSurfaces"], 0);
    EXPECT_FALSE(externalBar(world).usesNativeArtwork());

    // A finished file operation (a file dropped on the Trash) reads the artwork again at once,
    // between ticks: one capture (one request for the shareable content, two screenshots) while no
    // time passes.
    world.sim.dispatch.advance(0.1);
    const std::string note = "/Users/user/Documents/note.txt";
    ASSERT_TRUE(world.sim.mac.diskRoot().writeFileAtomically(note, std::vector<std::uint8_t>{'x'}));
    const auto& entries = externalBar(world).bar()->entries();
    const auto trash = std::find_if(entries.begin(), entries.end(),
                                    [](const DockEntry& e) { return e.kind == DockEntryKind::trash; });
    ASSERT_NE(trash, entries.end());
    const int requests = capture.shareableContentRequests();
    const int screenshots = capture.screenshotsTaken();
    ASSERT_TRUE(externalBar(world).bar()->actions().fileManagementAction(*trash, {Url::fileURL(note, false)},
                                                                         platform::DragOperation::move));
    world.sim.dispatch.runUntilIdle();
    EXPECT_FALSE(world.sim.mac.diskRoot().fileExists(note).exists) << "the file went to the Trash";
    EXPECT_EQ(capture.shareableContentRequests(), requests + 1);
    EXPECT_EQ(capture.screenshotsTaken(), screenshots + 2);

    // The setting switched off in the status menu: the artwork is dropped at once, no tick captures,
    // the status is "disabled" and the wizard asks for two steps only.
    ASSERT_TRUE(world.chooseStatusMenuItem({"Copy Native Dock Appearance"}));
    EXPECT_EQ(world.delegate->diagnostics()["nativeArtworkStatus"], "disabled");
    for (const auto& surface : world.delegate->surfaces()) EXPECT_FALSE(surface->usesNativeArtwork());
    const int before = capture.screenshotsTaken();
    world.sim.dispatch.advance(1.0);
    EXPECT_EQ(capture.screenshotsTaken(), before);
    EXPECT_EQ(testing::setupControls(*setup, "").progress,
              "\u2713 App control and live Dock reading verified");
    for (const auto& surface : world.delegate->surfaces()) EXPECT_FALSE(surface->usesNativeArtwork());

    // Stopping invalidates a capture under way: the setting switched on again starts one at once,
    // whose main-queue side is done as the runtime stops.
    ASSERT_TRUE(world.openStatusMenu());
    ASSERT_TRUE(world.sim.mac.menus().chooseTitled({"Copy Native Dock Appearance"}));
    const int requested = capture.shareableContentRequests();
    world.sim.dispatch.runUntilIdle(world.sim.dispatch.mainQueue());
    world.delegate->stopRuntime();
    world.sim.dispatch.runUntilIdle();
    EXPECT_EQ(capture.shareableContentRequests(), requested + 1) << "the capture stopped was under way";
    EXPECT_EQ(world.delegate->diagnostics()["nativeArtworkStatus"], "access-unavailable");
    const int stopped = capture.screenshotsTaken();
    world.sim.dispatch.advance(1.0);
    EXPECT_EQ(capture.screenshotsTaken(), stopped) << "no tick captures once stopped";

    // Stopping drops the artwork: with none under way, the bars of a new start draw themselves until
    // a capture comes back.
    world.delegate->startRuntime();
    world.sim.dispatch.runUntilIdle();
    ASSERT_TRUE(externalBar(world).usesNativeArtwork());
    world.delegate->stopRuntime();
    world.delegate->startRuntime();
    world.sim.dispatch.runUntilIdle(world.sim.dispatch.mainQueue());
    EXPECT_FALSE(externalBar(world).usesNativeArtwork());
    world.sim.dispatch.runUntilIdle();
    EXPECT_TRUE(externalBar(world).usesNativeArtwork());
  });
}

// After a sleep the Dock's last capture may show anything: the bars rebuilt on the wake start
// without it, and a capture starts at once to bring the Dock's artwork back.
TEST(NativeArtworkController, AWakeDropsTheCaptureFromBeforeTheSleepAndCapturesAgain) {
  for (bool screensOnly : {false, true}) {
    SCOPED_TRACE(screensOnly ? "screens woke" : "the Mac woke");
    DelegateWorld world(sim::defaultScene());
    world.run({"velmora"}, [&] {
      world.sim.dispatch.advance(0.2);
      const VelmoraSurface* before = &externalBar(world);
      ASSERT_TRUE(before->usesNativeArtwork());
      const int requests = world.sim.mac.screenCapture().shareableContentRequests();

      if (screensOnly) {
        world.workspace().wakeScreens();
      } else {
        world.workspace().wake();
      }
      // The notification and the rebuild run on the main queue; the capture's answers not yet.
      world.sim.dispatch.runUntilIdle(world.sim.dispatch.mainQueue());
      ASSERT_NE(&externalBar(world), before) << "the wake rebuilt the bars";
      EXPECT_FALSE(externalBar(world).usesNativeArtwork());
      EXPECT_EQ(externalBar(world).bar()->frame().size, externalBar(world).bar()->fallbackSize());
      EXPECT_EQ(world.delegate->diagnostics()["nativeArtworkAppliedSurfaces"], 0);

      // No time passes, so no tick: the capture that brings the artwork back started with the wake.
      world.sim.dispatch.runUntilIdle();
      EXPECT_EQ(world.sim.mac.screenCapture().shareableContentRequests(), requests + 1);
      EXPECT_EQ(world.delegate->diagnostics()["nativeArtworkStatus"], "current");
      EXPECT_TRUE(externalBar(world).usesNativeArtwork());
    });
  }
}

// "Allow Dock Capture…" asks the system for Screen Recording; once the user grants it, the next
// capture takes the wizard to its last step and the bars show the Dock's artwork.
TEST(NativeArtworkController, AllowDockCaptureAsksForScreenRecordingAndAGrantFinishesTheSetup) {
  for (bool grants : {true, false}) {
    SCOPED_TRACE(grants ? "the user grants it" : "the user refuses");
    sim::Scene scene = sim::defaultScene();
    scene.screenRecordingAllowed = false;
    scene.screenRecordingGrantedOnRequest = grants;
    DelegateWorld world(scene);
    sim::SimScreenCapture& capture = world.sim.mac.screenCapture();
    world.run({"velmora"}, [&] {
      world.sim.dispatch.advance(0.2);
      kit::Window* window = testing::shownSetupWindow(world);
      ASSERT_NE(window, nullptr) << "setup was never done";
      world.application.displayWindowsIfNeeded();
      const SetupControls step = setupControls(*window, "Allow Dock Capture\u2026");
      ASSERT_EQ(step.progress, "Step 3 of 4 \u00b7 Allow native Dock capture");
      ASSERT_TRUE(step.button && !step.button->isHidden());
      EXPECT_EQ(capture.accessRequests(), 0);

      const Rect onScreen =
          window->convertRectToScreen(step.button->convertRectToView(step.button->bounds(), nullptr));
      world.windowServer().click({onScreen.midX(), onScreen.midY()});
      EXPECT_EQ(capture.accessRequests(), 1);
      ASSERT_FALSE(world.workspace().openLog().empty());
      EXPECT_EQ(world.workspace().openLog().back().urls, std::vector<Url>{*Url::parse(kScreenCapturePane)});

      world.sim.dispatch.advance(0.5);  // the next capture
      world.application.displayWindowsIfNeeded();
      const SetupControls after = setupControls(*window, "Done");
      ASSERT_TRUE(after.button);
      if (grants) {
        EXPECT_EQ(after.progress, "\u2713 App control, live Dock reading and Dock artwork verified");
        EXPECT_TRUE(after.button->isEnabled());
        EXPECT_TRUE(externalBar(world).usesNativeArtwork());
      } else {
        EXPECT_EQ(after.progress, "Step 3 of 4 \u00b7 Allow native Dock capture");
        EXPECT_FALSE(after.button->isEnabled());
        EXPECT_FALSE(externalBar(world).usesNativeArtwork());
      }
    });
  }
}

TEST(NativeArtworkController, AResultWhileAMenuIsOpenIsStoredButMovesNoBar) {
  DelegateWorld world(sim::defaultScene());
  sim::SimScreenCapture& capture = world.sim.mac.screenCapture();
  capture.setAllowed(false);
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    VelmoraSurface& bar = externalBar(world);
    ASSERT_FALSE(bar.usesNativeArtwork());
    const Rect frame = bar.panel().frame();
    ASSERT_TRUE(world.openStatusMenu());
    capture.setAllowed(true);
    world.sim.dispatch.advance(0.5);
    EXPECT_EQ(world.delegate->diagnostics()["nativeArtworkStatus"], "current");
    EXPECT_FALSE(bar.usesNativeArtwork());
    EXPECT_EQ(bar.panel().frame(), frame);
    world.sim.mac.menus().dismiss();
    world.sim.dispatch.advance(0.5);
    EXPECT_TRUE(bar.usesNativeArtwork());
  });
}

}  // namespace
}  // namespace velmora
