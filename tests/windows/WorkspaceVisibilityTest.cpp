#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "WindowsTestMac.h"
#include "windows/WorkspaceVisibility.h"

namespace velmora {
namespace {

using sim::SimAppWindow;
using testing::WindowsMac;

// The three displays in top-left-origin points (the first display's top is the origin).
const Rect kFirst(0, 0, 1440, 900);
const Rect kSecond(1440, -180, 1920, 1080);
const Rect kThird(3360, 100, 1280, 800);

struct Scan {
  Scan() : mac(testing::threeDisplays()), visibility(mac.services()) {}

  // One scan, run to its end.
  std::optional<std::vector<Rect>> run() {
    std::optional<std::vector<Rect>> result;
    visibility.scanFullScreenWindows([&](std::vector<Rect> frames) { result = std::move(frames); });
    mac.sim.dispatch.runUntilIdle();
    return result;
  }
  int fullScreen(int32_t pid, std::size_t display, sim::SimListedKeys listed = {}) {
    SimAppWindow appWindow;
    appWindow.listedKeys = listed;
    const int window = mac.addWindow(pid, Rect(100, 100, 400, 300), appWindow);
    mac.windows().enterFullScreen(window, display);
    return window;
  }

  WindowsMac mac;
  WorkspaceVisibility visibility;
};

TEST(WorkspaceVisibility, FullScreenWindowsAreFoundPerDisplayAndImpostorsAreNot) {
  Scan s;
  const int32_t viewer = s.mac.launch("Viewer");
  const int32_t player = s.mac.launch("Player");
  s.fullScreen(viewer, 1);
  s.fullScreen(viewer, 2);
  s.fullScreen(viewer, 2);          // the same frame twice gives one rectangle
  s.mac.addWindow(player, kFirst);  // covers the first display without being full screen
  // This program's own window covering the first display is never looked at.
  const int ownPid = s.mac.services().process.processIdentifier();
  s.mac.sim.mac.windowServer().addForeignWindow(
      {.ownerPID = ownPid, .ownerName = "Velmora", .bounds = kFirst});

  EXPECT_EQ(s.run(), (std::vector<Rect>{kSecond, kThird}));
  for (const auto& call : s.mac.accessibility().calls()) EXPECT_NE(call.processIdentifier, ownPid);
}

TEST(WorkspaceVisibility, AListEntryWithinThreePointsOfADisplayIsACandidate) {
  for (double offset : {2.5, 3.0}) {
    SCOPED_TRACE(offset);
    Scan s;
    SimAppWindow appWindow;
    appWindow.listOffset = {offset, offset};
    appWindow.fullScreen = true;
    s.mac.addWindow(s.mac.launch("Viewer"), kThird, appWindow);
    const auto frames = s.run();
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->size(), offset < 3 ? 1u : 0u);
  }
}

// A full-screen window whose list entry lacks its owner, its layer (no layer is not layer 0) or its
// bounds is no candidate.
TEST(WorkspaceVisibility, AListEntryWithoutOwnerLayerOrBoundsIsNoCandidate) {
  struct Case {
    const char* what;
    sim::SimListedKeys listed;
  } cases[] = {
      {"no owner", {.ownerPID = false}}, {"no layer", {.layer = false}}, {"no bounds", {.bounds = false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scan s;
    const int32_t viewer = s.mac.launch("Viewer");
    s.fullScreen(viewer, 1);
    s.fullScreen(viewer, 2, c.listed);
    EXPECT_EQ(s.run(), std::vector<Rect>{kSecond});
  }
}

TEST(WorkspaceVisibility, OneScanAtATimeAndEveryAcceptedScanCompletesOnceOnTheMainQueue) {
  Scan s;
  int first = 0;
  int second = 0;
  s.visibility.scanFullScreenWindows([&](std::vector<Rect> frames) {
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(s.mac.sim.dispatch.isMainThread());
    ++first;
  });
  s.visibility.scanFullScreenWindows([&](std::vector<Rect>) { ++second; });
  EXPECT_EQ(first, 0);  // no candidate, but still through the queue
  EXPECT_TRUE(s.visibility.inFlight());
  s.mac.sim.dispatch.runUntilIdle();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(s.visibility.inFlight());
  EXPECT_TRUE(s.run());

  // Without trust the answer is at once and empty.
  s.mac.accessibility().setTrusted(false);
  std::optional<std::vector<Rect>> untrusted;
  s.visibility.scanFullScreenWindows([&](std::vector<Rect> frames) { untrusted = std::move(frames); });
  EXPECT_EQ(untrusted, std::vector<Rect>{});
}

TEST(WorkspaceVisibility, TrustRevokedDuringThePassGivesNothing) {
  Scan s;
  s.fullScreen(s.mac.launch("Viewer"), 1);
  s.mac.accessibility().setCallHook([&](const sim::SimAXCall& call) {
    // After the last read: the frame was confirmed, and is still not handed out.
    if (call.name == platform::ax::kSize) s.mac.accessibility().setTrusted(false);
  });
  EXPECT_EQ(s.run(), std::vector<Rect>{});
}

TEST(WorkspaceVisibility, OnlyTheFirstTwentyWindowsOfAnAppAreExamined) {
  for (int before : {19, 20}) {
    SCOPED_TRACE(before);
    Scan s;
    const int32_t viewer = s.mac.launch("Viewer");
    for (int i = 0; i < before; ++i) s.mac.addWindow(viewer, Rect(10 + i, 100, 300, 200));
    s.fullScreen(viewer, 1);
    const auto frames = s.run();
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->size(), before < 20 ? 1u : 0u);
  }
}

}  // namespace
}  // namespace velmora
