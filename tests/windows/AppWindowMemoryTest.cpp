#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "windows/AppWindowMemory.h"
#include "windows/WindowsTestMac.h"

namespace velmora {
namespace {

using RememberedAppWindowsFormat::kKey;

// Two displays side by side; the placement tick's work, step by step on the virtual clock.
struct MemoryWorld {
  MemoryWorld() : mac(twoDisplays()), memory(mac.services(), mac.services().userDefaults) {
    // The service is switched on here, so tests about the off state have to switch it off
    // themselves.
    memory.setWindowMemoryEnabled(true);
  }
  static std::vector<sim::SceneDisplay> twoDisplays() {
    auto displays = testing::threeDisplays();
    displays.pop_back();
    return displays;
  }

  std::vector<PlacementDisplay> displays() {
    return AppWindowMemory::placementDisplays(mac.services().screens, [&](const platform::Screen& screen) {
      return *mac.services().screens.displayUUIDString(*screen.screenNumber);
    });
  }
  auto running() {
    return [&] { return AppWindowMemory::runningAppTargets(mac.services().workspace, std::nullopt); };
  }
  auto gathersDisplays() {
    return [&] { return displays(); };
  }
  // One placement tick, then what it set off on the queue and the main queue.
  void tick(bool mouseDown = false) {
    memory.refreshPlacements(running(), gathersDisplays(), mouseDown);
    mac.sim.dispatch.runUntilIdle();
  }
  // Ticks every 0.5 s for `seconds`.
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.5) {
      mac.sim.dispatch.advance(0.5);
      tick();
    }
  }
  std::optional<std::vector<std::uint8_t>> stored() { return mac.services().userDefaults.dataForKey(kKey); }
  // How often the history was written to the store.
  int writes() {
    int count = 0;
    for (const auto& entry : mac.sim.mac.preferenceStore().log()) {
      if (entry.kind == sim::PreferenceStore::LogEntry::Kind::set && entry.key == kKey && entry.value)
        ++count;
    }
    return count;
  }
  int passes() {
    int count = 0;
    for (const auto& call : mac.accessibility().calls()) {
      if (call.kind == sim::SimAXCall::Kind::copyAttributeValue && call.name == "AXWindows") ++count;
    }
    return count;
  }

  // Members are built in this order: the memory is constructed from services of the Mac, so the
  // Mac has to come first and be destroyed last.
  testing::WindowsMac mac;
  AppWindowMemory memory;
};

// An app with one window on the second display, remembered there, then quit and launched again with
// its window back at its default place on the first display.
struct Relaunch : MemoryWorld {
  Relaunch() {
    const int32_t first = mac.launch("Editor");
    mac.addWindow(first, kDefault, {.title = "Notes"});
    tick();  // the first pass of the generation records what runs
    const int window = mac.windows().windowsOf(first).front();
    mac.windows().setFrame(window, kMoved);
    // With the same apps running, the next pass is due 1.5 s after the last, so the third of these
    // ticks is the one that records the moved frame.
    run(1.5);
    mac.sim.mac.processTable().terminate(first);
    // A tick has to see the app gone; otherwise the new process might not count as a launch.
    run(0.5);
    pid = mac.launch("Editor");
    mac.addWindow(pid, kDefault, {.title = "Notes"});
    // This pass notices the launch and the window's frame for the first time. The tests start from
    // here, with the restore still pending.
    tick();
  }
  Rect frame() { return mac.frameOf(mac.windows().windowsOf(pid).front()); }

  static constexpr Rect kDefault{100, 100, 800, 600};
  static constexpr Rect kMoved{1640, 140, 800, 600};
  int32_t pid = 0;
};

TEST(AppWindowMemory, ARelaunchedAppGetsItsWindowsBackOnceAfterTheyStayPut) {
  Relaunch world;
  EXPECT_EQ(world.frame(), Relaunch::kDefault);  // first seen: observed only
  // Half a second later the window is seen at the same frame again, which counts as staying put,
  // and the restore follows in this tick.
  world.run(0.5);
  EXPECT_EQ(world.frame(), Relaunch::kMoved);
  EXPECT_EQ(world.memory.restoredWindowCount(), 1);
  EXPECT_EQ(world.memory.status(), "current");
  EXPECT_EQ(world.memory.savedAppCount(), 1);

  // Moved by the user afterwards: remembered there, never put back again.
  const int window = world.mac.windows().windowsOf(world.pid).front();
  // The restore is already used up, so this move must be taken as the new place to remember. The
  // three seconds after it leave time for further passes.
  world.mac.windows().userDragWindow(window, {300, 200});
  world.run(3);
  EXPECT_EQ(world.frame(), Rect(300, 200, 800, 600));
  EXPECT_EQ(world.memory.restoredWindowCount(), 1);
  // The simulated app "Editor" is stored under the identifier "local.qa.Editor".
  const auto history = RememberedAppWindowsFormat::decodeHistory(*world.stored());
  EXPECT_EQ(history->at("local.qa.Editor").windows.at(0).frame, Rect(300, 200, 800, 600));
}

TEST(AppWindowMemory, ARestoreGivesWayToTheUser) {
  {
    Relaunch world;  // a drag anywhere after the launch was noticed
    // The drag begins at (10, 10), outside the window at (100, 100), and still ends the pending
    // restore for good: two more seconds bring no move.
    world.mac.sim.mac.windowServer().mouseDown({10, 10});
    world.mac.sim.mac.windowServer().moveMouse({20, 20});
    world.mac.sim.mac.windowServer().mouseUp({20, 20});
    world.run(2);
    EXPECT_EQ(world.frame(), Relaunch::kDefault);
    EXPECT_EQ(world.memory.restoredWindowCount(), 0);
  }
  {
    Relaunch world;  // a button held at once only delays it
    world.mac.sim.dispatch.advance(0.3);
    // The button is down during this tick alone, and no drag is reported. The restore stays
    // pending and happens in the normal ticks that follow.
    world.tick(true);
    world.run(1);
    EXPECT_EQ(world.frame(), Relaunch::kMoved);
  }
  {
    Relaunch world;  // a window that keeps changing until the deadline
    const int window = world.mac.windows().windowsOf(world.pid).front();
    // The steps take 22 * 0.5 = 11 s, and the last one puts x at 100 + 10 * 21 = 310. Two further
    // seconds standing still must leave it there.
    for (int i = 0; i < 22; ++i) {
      world.mac.windows().setFrame(window, Rect(100 + 10 * i, 100, 800, 600));
      world.run(0.5);
    }
    world.run(2);
    EXPECT_EQ(world.mac.frameOf(window), Rect(310, 100, 800, 600));
    EXPECT_FALSE(world.memory.inFlight());
  }
}

TEST(AppWindowMemory, AWindowWithinTwoPointsOfItsPlaceCountsAsRestoredWithoutAWrite) {
  Relaunch world;
  const Rect near{1642, 138, 802, 598};
  world.mac.windows().setFrame(world.mac.windows().windowsOf(world.pid).front(), near);
  world.mac.accessibility().clearCalls();
  world.run(1.5);
  EXPECT_EQ(world.frame(), near);
  EXPECT_TRUE(world.mac.setsOf(world.pid).empty());
  EXPECT_EQ(world.memory.restoredWindowCount(), 1);
}

TEST(AppWindowMemory, AHalfMoveIsUndoneOnlyWhereTheWindowKeptItsPlace) {
  Relaunch world;
  const int window = world.mac.windows().windowsOf(world.pid).front();
  // The state is copied before the window is removed, because the replacement is built from it.
  auto state = *world.mac.windows().window(window);
  world.mac.windows().removeWindow(window);
  state.writes = sim::SimWindowWrites::refusePosition;
  // The size differs from the remembered 800 by 600, so the restore has to write a size as well as
  // a position.
  state.frame = Rect(100, 100, 700, 500);
  const int refusing = world.mac.windows().addWindow(world.pid, state);
  // Calls made while setting up are dropped, so the list below holds just the writes of the
  // restore.
  world.mac.accessibility().clearCalls();
  world.run(1.5);
  // The size is set to 800 by 600, the position is refused, and the third write brings back 700 by
  // 500. A single such sequence in three ticks also shows that a failed restore is not tried
  // again.
  EXPECT_EQ(world.mac.setsOf(world.pid), (std::vector<std::string>{"AXSize", "AXPosition", "AXSize"}));
  EXPECT_EQ(world.mac.frameOf(refusing), Rect(100, 100, 700, 500));
  EXPECT_EQ(world.memory.restoredWindowCount(), 0);
}

TEST(AppWindowMemory, ApplicationsThatAreNotSingleOrAlreadyRunningAreNeverMoved) {
  MemoryWorld world;
  const int32_t a = world.mac.launch("Twin");
  const int32_t b = world.mac.launch("Twin");
  world.mac.addWindow(a, Rect(1640, 140, 400, 300), {.title = "A"});
  world.mac.addWindow(b, Rect(1640, 140, 400, 300), {.title = "B"});
  const int32_t single = world.mac.launch("Single");
  world.mac.addWindow(single, Rect(1640, 140, 400, 300), {.title = "S"});
  world.tick();
  world.run(2);
  const auto history = RememberedAppWindowsFormat::decodeHistory(*world.stored());
  ASSERT_TRUE(history);
  EXPECT_EQ(history->size(), 1u);
  EXPECT_TRUE(history->contains("local.qa.Single"));
  // Switching off and on: what runs now is recorded anew, not treated as launched.
  world.mac.windows().setFrame(world.mac.windows().windowsOf(single).front(), Rect(10, 10, 400, 300));
  world.memory.setWindowMemoryEnabled(false);
  world.memory.setWindowMemoryEnabled(true);
  world.run(2);
  EXPECT_EQ(world.mac.frameOf(world.mac.windows().windowsOf(single).front()), Rect(10, 10, 400, 300));
  EXPECT_EQ(world.memory.restoredWindowCount(), 0);

  // An app relaunched while trust was gone is found running when it returns, not launched.
  world.mac.accessibility().setTrusted(false);
  world.tick();
  world.mac.sim.mac.processTable().terminate(single);
  const int32_t again = world.mac.launch("Single");
  world.mac.addWindow(again, Rect(1640, 140, 400, 300), {.title = "S"});
  world.mac.accessibility().setTrusted(true);
  world.run(2);
  EXPECT_EQ(world.mac.frameOf(world.mac.windows().windowsOf(again).front()), Rect(1640, 140, 400, 300));
  EXPECT_EQ(world.memory.restoredWindowCount(), 0);

  // A restore waiting for a relaunched app ends when a second process of it appears, and does not
  // come back when that one quits.
  Relaunch relaunched;
  const int32_t twin = relaunched.mac.launch("Editor");
  relaunched.run(0.5);
  relaunched.mac.sim.mac.processTable().terminate(twin);
  relaunched.run(2);
  EXPECT_EQ(relaunched.frame(), Relaunch::kDefault);
  EXPECT_EQ(relaunched.memory.restoredWindowCount(), 0);
}

TEST(AppWindowMemory, PassesAreScheduledByChangeTimeTrustAndNeverTwice) {
  MemoryWorld world;
  world.mac.addWindow(world.mac.launch("Editor"), Rect(100, 100, 400, 300));
  world.mac.accessibility().setTrusted(false);
  world.tick();
  EXPECT_EQ(world.memory.status(), "permission-required");
  EXPECT_EQ(world.passes(), 0);
  world.mac.accessibility().setTrusted(true);
  world.tick();  // trust came back: at once
  EXPECT_EQ(world.passes(), 1);
  EXPECT_EQ(world.memory.status(), "current");
  world.run(1);
  EXPECT_EQ(world.passes(), 1);
  world.run(0.5);
  EXPECT_EQ(world.passes(), 2);
  const int32_t other = world.mac.launch("Other");
  world.mac.sim.dispatch.advance(0.5);
  world.tick();
  EXPECT_EQ(world.passes(), 4);  // both apps read, within 1.5 s of the last pass

  // Trust lost and back within 1.5 s of that pass, nothing else changed: the wait starts over.
  world.mac.sim.dispatch.advance(0.5);
  world.mac.accessibility().setTrusted(false);
  world.tick();
  EXPECT_EQ(world.memory.status(), "permission-required");
  world.mac.accessibility().setTrusted(true);
  world.tick();
  EXPECT_EQ(world.passes(), 6);

  // A tick while a pass runs is dropped, also once the pass is done but its result not yet in; the
  // flag clears once the result is in.
  world.mac.sim.dispatch.advance(1.5);
  world.memory.refreshPlacements(world.running(), world.gathersDisplays(), false);
  EXPECT_TRUE(world.memory.inFlight());
  const int32_t third = world.mac.launch("Third");  // a change that a request would act on at once
  world.memory.refreshPlacements(world.running(), world.gathersDisplays(), false);
  ASSERT_TRUE(world.mac.sim.dispatch.runOne());  // the pass, on its queue
  EXPECT_EQ(world.passes(), 8);
  world.memory.refreshPlacements(world.running(), world.gathersDisplays(), false);
  EXPECT_TRUE(world.memory.inFlight());
  world.mac.sim.dispatch.runUntilIdle();
  EXPECT_FALSE(world.memory.inFlight());
  EXPECT_EQ(world.passes(), 8);

  // A result computed before a switch off and on, or before trust was lost, is discarded: each would
  // count one more remembered app.
  const auto passThenBeforeItsResult = [&](int32_t pid, const std::function<void()>& change) {
    world.mac.addWindow(pid, Rect(200, 200, 400, 300));
    world.mac.sim.dispatch.advance(1.5);
    world.memory.refreshPlacements(world.running(), world.gathersDisplays(), false);
    ASSERT_TRUE(world.mac.sim.dispatch.runOne());
    change();
    world.mac.sim.dispatch.runUntilIdle();
  };
  ASSERT_EQ(world.memory.savedAppCount(), 1);
  passThenBeforeItsResult(other, [&] {
    world.memory.setWindowMemoryEnabled(false);
    world.memory.setWindowMemoryEnabled(true);
  });
  EXPECT_EQ(world.memory.status(), "disabled");
  EXPECT_EQ(world.memory.savedAppCount(), 1);
  world.run(1.5);
  ASSERT_EQ(world.memory.savedAppCount(), 2);
  passThenBeforeItsResult(third, [&] { world.mac.accessibility().setTrusted(false); });
  EXPECT_EQ(world.memory.savedAppCount(), 2);
  EXPECT_EQ(world.memory.status(), "current");
  world.mac.accessibility().setTrusted(true);
  world.memory.disableWindowMemory();
  world.memory.disableWindowMemory();
  EXPECT_EQ(world.memory.status(), "disabled");
  EXPECT_FALSE(world.memory.enabled());
}

// The tick runs every half second whatever the service does; it gathers the running apps only when
// a pass may follow, and the displays only for a pass that does.
TEST(AppWindowMemory, ATickGathersWhatAPassNeedsOnlyWhenOneMayRun) {
  MemoryWorld world;
  world.mac.addWindow(world.mac.launch("Editor"), Rect(100, 100, 400, 300));
  int targetReads = 0;
  int displayReads = 0;
  // Does the work of MemoryWorld::tick with gatherers that count their calls.
  const auto tick = [&] {
    world.memory.refreshPlacements(
        [&] {
          ++targetReads;
          return AppWindowMemory::runningAppTargets(world.mac.services().workspace, std::nullopt);
        },
        [&] {
          ++displayReads;
          return world.displays();
        },
        false);
    world.mac.sim.dispatch.runUntilIdle();
  };
  world.memory.setWindowMemoryEnabled(false);
  tick();
  world.memory.setWindowMemoryEnabled(true);
  world.mac.accessibility().setTrusted(false);
  tick();
  EXPECT_EQ(std::pair(targetReads, displayReads), std::pair(0, 0)) << "off, then untrusted";
  world.mac.accessibility().setTrusted(true);
  tick();
  EXPECT_EQ(std::pair(targetReads, displayReads), std::pair(1, 1)) << "a pass";
  EXPECT_EQ(world.passes(), 1);
  world.mac.sim.dispatch.advance(0.5);
  tick();
  // The apps are gathered to find out whether they changed. They did not, and 1.5 s have not
  // passed, so the displays are not needed.
  EXPECT_EQ(std::pair(targetReads, displayReads), std::pair(2, 1)) << "the same apps, soon after";
  EXPECT_EQ(world.passes(), 1);
}

TEST(AppWindowMemory, ADamagedStoredValueIsLeftUntilTheFirstWriteAndClearingForgetsEverything) {
  MemoryWorld world;
  auto& defaults = world.mac.services().userDefaults;
  // JSON cut off in the middle of an object. It counts as an empty history, but reading it does
  // not overwrite it.
  const std::vector<std::uint8_t> damaged = {'{', '"', 'a', '"', ':'};
  defaults.set(kKey, PlistValue::data(damaged));
  world.tick();
  EXPECT_EQ(world.stored(), damaged);
  EXPECT_EQ(world.memory.savedAppCount(), 0);
  world.mac.addWindow(world.mac.launch("Editor"), Rect(100, 100, 400, 300), {.title = "\xff bad"});
  world.run(1.5);
  const auto history = RememberedAppWindowsFormat::decodeHistory(*world.stored());
  ASSERT_TRUE(history);
  // The byte 0xFF is not valid UTF-8. It is stored as U+FFFD, the bytes EF BF BD, so that the
  // title can be written as JSON.
  EXPECT_EQ(history->at("local.qa.Editor").windows.at(0).title, "\xEF\xBF\xBD bad");

  bool completed = false;
  world.memory.clearAndTurnOff([&] { completed = true; });
  // Clearing finishes on the queue: until it is drained, the status says so and the completion has
  // not been called.
  EXPECT_EQ(world.memory.status(), "clearing");
  world.mac.sim.dispatch.runUntilIdle();
  EXPECT_TRUE(completed);
  EXPECT_EQ(world.memory.status(), "cleared");
  EXPECT_EQ(world.memory.savedAppCount(), 0);
  EXPECT_FALSE(world.memory.enabled());
  EXPECT_FALSE(defaults.object(kKey));
  // On again: the store is not read again, and the history starts empty.
  defaults.set(kKey, PlistValue::data(*RememberedAppWindowsFormat::encodeHistory({{"x", {{}, 1}}})));
  world.memory.setWindowMemoryEnabled(true);
  world.run(1.5);
  // The one app counted is the running Editor, recorded anew. Reading the store would have added
  // "x" and made it two.
  EXPECT_EQ(world.memory.savedAppCount(), 1);
}

TEST(AppWindowMemory, UnchangedWindowsLeaveTheEntryAndTheStoreAlone) {
  MemoryWorld world;
  const int32_t pid = world.mac.launch("Editor");
  world.mac.addWindow(pid, Rect(100, 100, 400, 300), {.title = "Notes"});
  world.tick();
  const auto first = world.stored();
  ASSERT_TRUE(first);
  ASSERT_EQ(world.writes(), 1);
  world.run(6);
  EXPECT_EQ(world.passes(), 5);
  EXPECT_EQ(world.writes(), 1);
  EXPECT_EQ(world.stored(), first);

  world.mac.windows().setFrame(world.mac.windows().windowsOf(pid).front(), Rect(120, 100, 400, 300));
  world.run(1.5);
  EXPECT_EQ(world.writes(), 2);
  const auto before = RememberedAppWindowsFormat::decodeHistory(*first)->at("local.qa.Editor");
  const auto after = RememberedAppWindowsFormat::decodeHistory(*world.stored())->at("local.qa.Editor");
  EXPECT_GT(after.savedAt, before.savedAt + 6);
}

// What a pass writes keeps to the limits: the first 20 windows of an app, and nothing at all when the
// encoded history would exceed 4,000,000 bytes (exactly that many are written).
TEST(AppWindowMemory, WritesKeepToTheirLimits) {
  {
    MemoryWorld world;
    const int32_t pid = world.mac.launch("Editor");
    for (int i = 1; i <= 25; ++i)
      world.mac.addWindow(pid, Rect(100 + i, 100, 400, 300),
                          {.title = std::string(1, 'W').append(std::to_string(i))});
    world.tick();
    const auto history = RememberedAppWindowsFormat::decodeHistory(*world.stored());
    ASSERT_TRUE(history);
    const auto& windows = history->at("local.qa.Editor").windows;
    ASSERT_EQ(windows.size(), 20u);
    EXPECT_EQ(windows.front().title, "W1");
    EXPECT_EQ(windows.back().title, "W20");
  }

  // A stored app with a long title, and an app whose window the first pass adds to it.
  const auto storedFiller = [](std::size_t titleLength) {
    const RememberedHistory history{
        {"local.qa.Filler",
         {{{std::string(titleLength, 'x'), std::nullopt, "d", Rect(0, 0, 9, 9), Rect(0, 0, 9, 9)}}, 1}}};
    return *RememberedAppWindowsFormat::encodeHistory(history);
  };
  const auto firstPass = [&](MemoryWorld& world, std::size_t titleLength) {
    world.mac.services().userDefaults.set(kKey, PlistValue::data(storedFiller(titleLength)));
    world.mac.addWindow(world.mac.launch("Editor"), Rect(100, 100, 400, 300), {.title = "Notes"});
    world.tick();
  };
  std::size_t smallest = 0;
  {
    MemoryWorld world;
    firstPass(world, 1);
    smallest = world.stored()->size();
  }
  for (const std::size_t size : {RememberedAppWindowsFormat::kMaximumStoredBytes,
                                 RememberedAppWindowsFormat::kMaximumStoredBytes + 1}) {
    SCOPED_TRACE(size);
    MemoryWorld world;
    const std::size_t titleLength = 1 + size - smallest;
    firstPass(world, titleLength);
    EXPECT_EQ(world.memory.savedAppCount(), 2);
    if (size == RememberedAppWindowsFormat::kMaximumStoredBytes) {
      EXPECT_EQ(world.stored()->size(), size);
      EXPECT_EQ(world.writes(), 2);
    } else {
      EXPECT_EQ(world.stored(), storedFiller(titleLength));
      EXPECT_EQ(world.writes(), 1);
    }
  }
}

TEST(AppWindowMemory, AStoredValueIsReadUpToItsSizeLimitExactly) {
  const std::string entry = R"({"local.qa.Kept": {"savedAt": 1, "windows": [{"title": "t", "displayID": "d",
      "frame": [[0, 0], [9, 9]], "usableFrame": [[0, 0], [9, 9]]}]}})";
  for (const std::size_t size : {RememberedAppWindowsFormat::kMaximumStoredBytes,
                                 RememberedAppWindowsFormat::kMaximumStoredBytes + 1}) {
    MemoryWorld world;
    std::vector<std::uint8_t> padded(entry.begin(), entry.end());
    // Trailing spaces are valid JSON, so the two runs differ in length alone: at the limit the app
    // is read, one byte above it the value is ignored. No app runs, so neither value is rewritten.
    padded.resize(size, ' ');
    world.mac.services().userDefaults.set(kKey, PlistValue::data(padded));
    world.tick();
    EXPECT_EQ(world.memory.savedAppCount(), size == RememberedAppWindowsFormat::kMaximumStoredBytes ? 1 : 0)
        << size;
    EXPECT_EQ(world.stored(), padded);
  }
}

TEST(AppWindowMemory, WindowReadsTakeOnlyStandardWindowsWithinTheirLimits) {
  testing::WindowsMac mac;
  AppWindowReads reads(mac.services().accessibility, mac.services().dispatch);
  const int32_t pid = mac.launch("Editor");
  mac.addWindow(pid, Rect(0, 0, 400, 300), {.title = "Doc", .document = "file:///tmp/a/../b.txt"});
  mac.addWindow(pid, Rect(0, 0, 400, 300), {.subrole = "AXDialog"});
  mac.addWindow(pid, Rect(0, 0, 1, 300));
  mac.addWindow(pid, Rect(0, 0, 400, 300), {.document = "https://example.com/x"});
  mac.addWindow(pid, Rect(0, 0, 400, 300), {.resizable = std::nullopt});
  mac.addWindow(pid, Rect(0, 0, 400, 300), {.resizable = false});
  auto live = reads.liveWindows(pid);
  ASSERT_TRUE(live);
  // Of the six windows, the dialog, the one 1 point wide and the one marked not resizable are left
  // out. Having no resizable attribute does not exclude a window.
  ASSERT_EQ(live->size(), 3u);
  // The path is normalised, so "/tmp/a/../b.txt" and "/tmp/b.txt" identify the same document.
  EXPECT_EQ((*live)[0].identity, (PlacementWindowIdentity{"Doc", "file:///tmp/b.txt"}));
  // The web address is dropped as a document, but the window itself stays in the list.
  EXPECT_EQ((*live)[1].identity, (PlacementWindowIdentity{"", std::nullopt}));
  EXPECT_EQ((*live)[0].element.messagingTimeout(), AppWindowReads::kMessagingTimeout);
  EXPECT_EQ(AppWindowReads::identityDocument("file:///" + std::string(4089, 'a')), std::nullopt);
  EXPECT_TRUE(AppWindowReads::identityDocument("file:///" + std::string(4088, 'a')));

  // 33 windows are too many; a read that runs out of time gives nothing.
  for (int i = 0; i < 26; ++i) mac.addWindow(pid, Rect(0, 0, 400, 300));
  EXPECT_TRUE(reads.liveWindows(pid));
  mac.addWindow(pid, Rect(0, 0, 400, 300));
  EXPECT_FALSE(reads.liveWindows(pid));
  const int32_t slow = mac.launch("Slow");
  for (int i = 0; i < 10; ++i) mac.addWindow(slow, Rect(0, 0, 400, 300));
  // Ten windows are far below the count limit, so what fails here is the time the delayed answers
  // add up to.
  mac.windows().setLatency(slow, 0.01);
  EXPECT_FALSE(reads.liveWindows(slow));
}

}  // namespace
}  // namespace velmora
