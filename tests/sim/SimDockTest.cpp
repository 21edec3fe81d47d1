/*
 * Tests the simulated Dock through the calls an accessibility client would make, along with the
 * process and workspace services around it. Each test builds its own DockWorld from a scene, gets
 * the Dock's pid, makes an application element from it and walks down to the item list and its
 * items. Time is virtual: it moves when a call costs latency or a test advances the dispatcher, so
 * timeouts and restarts are checked to the fraction of a second without waiting. Element handles
 * belong to one run of the Dock, so tests that restart it must fetch the pid and the elements
 * again.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <unordered_set>

#include "sim/SimDockTestSupport.h"

namespace velmora::sim {
namespace {

using platform::AXElement;
using platform::AXError;
using platform::AXValue;
using testing::DockWorld;
namespace ax = platform::ax;

// Reads that are expected to succeed. A failed read is recorded as a test failure but does not end
// the test, so callers still get a value to go on with. Tests that expect an error call the
// accessibility object directly instead. It holds only a reference, so it must not outlive the
// DockWorld it was made from.
struct DockReads {
  platform::Accessibility& accessibility;

  // The attribute name is streamed into the failure message, since many reads come through this
  // one line.
  AXValue value(const AXElement& element, std::string_view attribute) {
    auto result = accessibility.copyAttributeValue(element, attribute);
    EXPECT_EQ(result.error, AXError::success) << attribute;
    return result.value;
  }
  // The vector is copied out because the AXValue is local to this method. A value that holds no
  // element list gives an empty vector, so loops over the result simply do nothing.
  std::vector<AXElement> children(const AXElement& element) {
    AXValue read = value(element, ax::kChildren);
    return read.elements() ? *read.elements() : std::vector<AXElement>{};
  }
  // A value of another type turns into a marker text, so a comparison fails with something
  // readable instead of dereferencing null.
  std::string text(const AXElement& element, std::string_view attribute) {
    auto v = value(element, attribute);
    return v.string() ? *v.string() : "<not a string>";
  }
  // The Dock's item list under its application element.
  AXElement list(int32_t pid) {
    // The list is found by its role, not by its position among the children. This costs one read
    // for the children and one for each role looked at, which matters to tests that count calls or
    // measure time. Without a match the result is a null element.
    for (const AXElement& child : children(accessibility.createApplication(pid))) {
      if (text(child, ax::kRole) == ax::kListRole) return child;
    }
    return {};
  }
};

// A scene with every kind of tile. Finder is pinned in fourth place, yet the test expects it once
// and in front. The recent app is in the preferences whatever showRecents says, so the flag alone
// decides whether it is shown.
Scene fullScene(bool showRecents) {
  using namespace testing;
  PlistValue::Dictionary prefs{
      {"persistent-apps",
       PlistValue::Array{
           appTile(1, "/Applications/Alpha.app", "Alpha", "local.test.alpha"), spacerTile(2),
           appTile(3, "/Applications/Beta.app", "Beta", "local.test.beta"),
           appTile(4, "/System/Library/CoreServices/Finder.app", "Finder", "com.apple.finder")}},
      {"persistent-others", PlistValue::Array{folderTile(5, "/Users/tester/Documents", "Documents"),
                                              documentTile(6, "/Users/tester/Notes.txt", "Notes"),
                                              webTile(7, "https://example.com/", "Example")}},
      {"recent-apps", PlistValue::Array{appTile(8, "/Applications/Delta.app", "Delta", "local.test.delta")}},
      {"show-recents", showRecents},
      {"tilesize", 50}};
  // The running flags matter: Gamma is not pinned and gets its place in the Dock only by running,
  // while Delta does not run and can appear only as a recent app.
  Scene scene =
      dockScene(std::move(prefs),
                {sceneApp("local.test.alpha", "Alpha", true), sceneApp("local.test.beta", "Beta", false),
                 sceneApp("local.test.gamma", "Gamma", true), sceneApp("local.test.delta", "Delta", false)});
  // The document tile points to this path, so the scene is given the file as well.
  scene.files.push_back("/Users/tester/Notes.txt");
  return scene;
}

TEST(SimDockTree, ListsItemsInDockOrderWithFramesAlongTheBottomEdge) {
  for (bool showRecents : {false, true}) {
    SCOPED_TRACE(showRecents ? "with recents" : "without recents");
    DockWorld world(fullScene(showRecents));
    DockReads read{world.accessibility()};
    // The Dock already runs once DockWorld is constructed, so the optional holds a pid here.
    int32_t pid = world.dock().processIdentifier().value();

    AXElement app = world.accessibility().createApplication(pid);
    EXPECT_EQ(read.text(app, ax::kRole), "AXApplication");
    AXElement list = read.list(pid);
    ASSERT_FALSE(list.isNull());

    std::vector<std::string> rows;
    for (const AXElement& item : read.children(list)) {
      // The URL is read directly and its error ignored, because spacers and separators have none;
      // they get "-" in the row. Going through DockReads would count that as a failure.
      auto url = read.accessibility.copyAttributeValue(item, ax::kURL);
      rows.push_back(read.text(item, ax::kRole) + " " + read.text(item, ax::kSubrole) + " " +
                     read.text(item, ax::kTitle) + " " +
                     (url.value.url() ? url.value.url()->absoluteString() : "-"));
    }
    // Spacers and separators have an empty title, which leaves two spaces before the "-". Gamma
    // follows the pinned apps because it is running without a pin.
    std::vector<std::string> expected{
        "AXDockItem AXApplicationDockItem Finder file:///System/Library/CoreServices/Finder.app/",
        "AXDockItem AXApplicationDockItem Alpha file:///Applications/Alpha.app/",
        "AXDockItem AXSpacerDockItem  -",
        "AXDockItem AXApplicationDockItem Beta file:///Applications/Beta.app/",
        "AXDockItem AXApplicationDockItem Gamma file:///Applications/Gamma.app/"};
    // Recent apps get a separator of their own, so with them the row has two: one before Delta and
    // one after it.
    if (showRecents) {
      expected.push_back("AXDockItem AXSeparatorDockItem  -");
      expected.push_back("AXDockItem AXApplicationDockItem Delta file:///Applications/Delta.app/");
    }
    // This part closes the row in both cases, which is why it is appended after the optional
    // recents.
    for (std::string row : {"AXDockItem AXSeparatorDockItem  -",
                            "AXDockItem AXFolderDockItem Documents file:///Users/tester/Documents/",
                            "AXDockItem AXFileDockItem Notes file:///Users/tester/Notes.txt",
                            "AXDockItem AXURLDockItem Example https://example.com/",
                            "AXDockItem AXTrashDockItem Trash file:///Users/tester/.Trash/"}) {
      expected.push_back(row);
    }
    EXPECT_EQ(rows, expected);

    // Items touch end to end inside the list, which sits centred on the display's bottom edge.
    auto listOrigin = read.value(list, ax::kPosition).point().value();
    auto listSize = read.value(list, ax::kSize).size().value();
    // The scene's display is 1440 by 900 with its origin at 0, 0, so the bottom edge is at 900 and
    // the centre at 720.
    EXPECT_DOUBLE_EQ(listOrigin.y + listSize.height, 900);
    EXPECT_DOUBLE_EQ(listOrigin.x + listSize.width / 2, 720);
    // x is the expected left edge of the next item. It starts 4 inside the list and grows by each
    // item's width, so after the last item 4 must remain to the right edge: the list is as wide as
    // all items together plus 8. Widths are not fixed, as the test only asks that they are
    // positive.
    double x = listOrigin.x + 4;
    for (const AXElement& item : read.children(list)) {
      auto origin = read.value(item, ax::kPosition).point().value();
      auto size = read.value(item, ax::kSize).size().value();
      EXPECT_DOUBLE_EQ(origin.x, x);
      EXPECT_DOUBLE_EQ(origin.y, listOrigin.y + 4);
      EXPECT_DOUBLE_EQ(size.height, 50);
      EXPECT_GT(size.width, 0);
      x += size.width;
    }
    EXPECT_DOUBLE_EQ(x + 4, listOrigin.x + listSize.width);
  }
}

TEST(SimDockTree, AppearsInTheWorkspaceAsTheDockProcess) {
  DockWorld world(testing::sceneWithPinnedApps(2));
  auto running = world.services().workspace.runningApplications();
  auto dock = std::find_if(running.begin(), running.end(),
                           [](const auto& app) { return app.bundleIdentifier == "com.apple.dock"; });
  ASSERT_NE(dock, running.end());
  EXPECT_EQ(dock->bundleURL->absoluteString(), "file:///System/Library/CoreServices/Dock.app/");
  EXPECT_EQ(dock->processIdentifier, world.dock().processIdentifier());
  EXPECT_EQ(dock->activationPolicy, platform::ActivationPolicy::accessory);
  EXPECT_FALSE(dock->isTerminated);
  EXPECT_TRUE(dock->launchDate.has_value());
}

// Checks that a launch or an exit changes only the item concerned. Elements compare by identity,
// so equal handles before and after mean that the Dock kept its items and did not build the row
// anew.
TEST(SimDockTree, FollowsLaunchedAppsAndKeepsTheIdentityOfItemsThatStay) {
  DockWorld world(testing::sceneWithPinnedApps(2));
  DockReads read{world.accessibility()};
  int32_t pid = world.dock().processIdentifier().value();
  auto before = read.children(read.list(pid));
  ASSERT_EQ(before.size(), 5u);  // Finder, two pins, separator, Trash

  platform::RunningApplication app;
  app.bundleIdentifier = "local.test.late";
  app.bundleURL = Url::fileURL("/Applications/Late.app", true);
  app.localizedName = "Late";
  // The app has no pin, so it goes in behind the pins: Finder, App 1, App 2, Late, separator,
  // Trash. The Trash thereby moves from index 4 to index 5 but must stay the same element.
  int latePid = world.mac->processTable().launch(app);

  auto after = read.children(read.list(pid));
  ASSERT_EQ(after.size(), 6u);
  EXPECT_EQ(read.text(after[3], ax::kTitle), "Late");
  for (std::size_t i : {0u, 1u, 2u}) EXPECT_EQ(after[i], before[i]);
  EXPECT_EQ(after[5], before[4]);

  world.mac->processTable().terminate(latePid);
  // Comparing the whole vectors covers order and identity at once, the separator included. The
  // handle to the item that left must then answer as invalid, not as some neighbour.
  EXPECT_EQ(read.children(read.list(pid)), before);
  EXPECT_EQ(world.accessibility().copyAttributeValue(after[3], ax::kTitle).error, AXError::invalidUIElement);
}

TEST(SimAccessibilityHandles, AreFreshOnEveryReadAndEqualByIdentity) {
  DockWorld world(testing::sceneWithPinnedApps(3));
  DockReads read{world.accessibility()};
  int32_t pid = world.dock().processIdentifier().value();
  auto first = read.children(read.list(pid));
  auto second = read.children(read.list(pid));
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i], second[i]);
    // Two reads give different handles to the same element, so code that wants to know whether it
    // has seen an element must use == and the hash, not the handle.
    EXPECT_FALSE(first[i].isSameHandle(second[i]));
    EXPECT_EQ(first[i].hash(), second[i].hash());
    if (i > 0) {
      EXPECT_NE(first[i], first[i - 1]);
    }
  }

  // A timeout is set on one handle only: its copies share it, the same element read again does not.
  AXElement copy = first[1];
  EXPECT_EQ(world.accessibility().setMessagingTimeout(first[1], 0.08), AXError::success);
  EXPECT_DOUBLE_EQ(copy.messagingTimeout(), 0.08);
  EXPECT_DOUBLE_EQ(second[1].messagingTimeout(), 0);
  // A negative timeout is refused.
  EXPECT_EQ(world.accessibility().setMessagingTimeout(first[1], -1), AXError::illegalArgument);
}

// A handle nobody holds any more may come back from a later read: it must then be as good as new.
TEST(SimAccessibilityHandles, AReleasedHandleComesBackWithoutItsTimeoutAndWithTheCurrentHash) {
  DockWorld world(testing::sceneWithPinnedApps(2));
  DockReads read{world.accessibility()};
  const AXElement list = read.list(world.dock().processIdentifier().value());
  // Only the object number is kept. The vector of handles is a temporary that ends with the
  // statement, so nobody holds the item's handle when the next read asks for one; the same goes
  // for the timeout set on the line below.
  const uint64_t object = read.children(list).at(1).object();
  EXPECT_EQ(world.accessibility().setMessagingTimeout(read.children(list).at(1), 0.08), AXError::success);
  EXPECT_DOUBLE_EQ(read.children(list).at(1).messagingTimeout(), 0);

  // The earlier reads gave out this item under another hash. A handle that is used again must pick
  // up the new value and not one remembered from its former use.
  world.dock().tree()->setHash(object, 7);
  EXPECT_EQ(read.children(list).at(1).hash(), 7u);
}

// All items get the same hash, so the set puts them in one bucket and has to tell them apart with
// ==. If equality relied on the hash, the set would shrink to one element.
TEST(SimAccessibilityHandles, CollidingHashesStillTellElementsApart) {
  DockWorld world(testing::sceneWithPinnedApps(4));
  world.relaunchDock([](SimDockOptions& options) { options.itemHash = 42; });
  DockReads read{world.accessibility()};
  auto items = read.children(read.list(world.dock().processIdentifier().value()));
  std::unordered_set<AXElement, platform::AXElementHash> set(items.begin(), items.end());
  EXPECT_EQ(set.size(), items.size());
  for (const AXElement& item : items) EXPECT_EQ(item.hash(), 42u);
}

TEST(SimAccessibilityTiming, EachMessageTakesItsLatencyUpToTheHandlesTimeout) {
  DockWorld world(testing::sceneWithPinnedApps(2));
  auto& accessibility = world.accessibility();
  int32_t pid = world.dock().processIdentifier().value();
  // The options are changed on the running Dock, without a relaunch, so the pid read above stays
  // valid. The current options are copied first to leave the others as they are.
  world.dock().setOptions([&] {
    auto options = world.dock().options();
    options.latency = 0.1;
    return options;
  }());

  AXElement app = accessibility.createApplication(pid);
  accessibility.setMessagingTimeout(app, 0.08);
  // With a latency of 0.1 and a timeout of 0.08 the caller gives up after 0.08 and gets no answer.
  // With 0.5 further down, the same read succeeds and takes 0.1: the time spent is the smaller of
  // the two.
  double start = world.dispatch.now();
  EXPECT_EQ(accessibility.copyAttributeValue(app, ax::kChildren).error, AXError::cannotComplete);
  EXPECT_NEAR(world.dispatch.now() - start, 0.08, 1e-9);

  accessibility.setMessagingTimeout(app, 0.5);
  start = world.dispatch.now();
  auto children = accessibility.copyAttributeValue(app, ax::kChildren);
  ASSERT_EQ(children.error, AXError::success);
  EXPECT_NEAR(world.dispatch.now() - start, 0.1, 1e-9);

  // A handle read from the application element has no timeout of its own: a hung Dock holds it for
  // the system-wide default.
  world.dock().tree()->setDefaultLatency(1000);
  // The element comes from the answer received before the latency went up, so getting it sends no
  // further message to the hung Dock.
  AXElement list = children.value.elements()->back();
  start = world.dispatch.now();
  EXPECT_EQ(accessibility.copyAttributeValue(list, ax::kRole).error, AXError::cannotComplete);
  EXPECT_NEAR(world.dispatch.now() - start, SimAccessibility::kDefaultSystemTimeout, 1e-9);
  accessibility.setMessagingTimeout(list, 0.08);
  start = world.dispatch.now();
  EXPECT_EQ(accessibility.copyAttributeValue(list, ax::kRole).error, AXError::cannotComplete);
  EXPECT_NEAR(world.dispatch.now() - start, 0.08, 1e-9);
}

TEST(SimAccessibilityTrust, EveryCallAnswersApiDisabledWithoutTrustAndTakesNoTime) {
  DockWorld world(testing::sceneWithPinnedApps(1));
  auto& accessibility = world.accessibility();
  world.dock().tree()->setDefaultLatency(0.1);
  AXElement app = accessibility.createApplication(world.dock().processIdentifier().value());
  // The handle has to be read while trust is still given, as the calls below need a real element
  // to be refused on.
  AXElement list = accessibility.copyAttributeValue(app, ax::kChildren).value.elements()->front();

  accessibility.setTrusted(false);
  double start = world.dispatch.now();
  EXPECT_FALSE(accessibility.isProcessTrusted());
  EXPECT_EQ(accessibility.copyAttributeValue(list, ax::kRole).error, AXError::apiDisabled);
  EXPECT_EQ(accessibility.copyActionNames(list).error, AXError::apiDisabled);
  EXPECT_EQ(accessibility.isAttributeSettable(list, ax::kPosition).error, AXError::apiDisabled);
  EXPECT_EQ(accessibility.setAttributeValue(list, ax::kPosition, Point{1, 2}), AXError::apiDisabled);
  EXPECT_EQ(accessibility.performAction(list, ax::kPress), AXError::apiDisabled);
  // The comparison is exact on purpose: a refused call must not move the clock at all, although
  // the tree has a latency of 0.1.
  EXPECT_EQ(world.dispatch.now(), start);
  EXPECT_FALSE(accessibility.isProcessTrustedWithOptions(true));
  // Only the query that asks for a prompt counts; the plain isProcessTrusted above left the count
  // alone.
  EXPECT_EQ(accessibility.promptCount(), 1u);

  // The old handle works again once trust is back, so losing trust does not invalidate elements.
  accessibility.setTrusted(true);
  EXPECT_EQ(accessibility.copyAttributeValue(list, ax::kRole).error, AXError::success);
}

TEST(SimDockRestart, HangUpEndsTheDockAndBringsItBackWithNewIdentitiesFromThePreferenceFile) {
  DockWorld world(testing::sceneWithPinnedApps(2));
  DockReads read{world.accessibility()};
  // The SimDock object stays the same through a restart; only its process and its elements are
  // replaced, so this reference can be used throughout.
  SimDock& dock = world.dock();
  int32_t oldPid = dock.processIdentifier().value();
  AXElement oldApp = world.accessibility().createApplication(oldPid);
  auto oldItems = read.children(read.list(oldPid));

  // Another process rewrites the file; the running Dock does not notice until it restarts.
  world.writeDockPreferences(testing::sceneWithPinnedApps(3).dockPreferences.value());
  EXPECT_EQ(read.children(read.list(oldPid)).size(), oldItems.size());

  // The kill service returns the error number itself, 0 for success, so the second signal to the
  // ended process below is compared with ESRCH directly.
  EXPECT_EQ(world.services().process.kill(oldPid, SIGHUP), 0);
  EXPECT_FALSE(dock.processIdentifier().has_value());
  EXPECT_EQ(world.accessibility().copyAttributeValue(oldApp, ax::kChildren).error, AXError::invalidUIElement);
  EXPECT_EQ(world.accessibility().copyAttributeValue(oldItems[1], ax::kTitle).error,
            AXError::invalidUIElement);
  auto running = world.services().workspace.runningApplications();
  EXPECT_TRUE(std::none_of(running.begin(), running.end(),
                           [](const auto& app) { return app.bundleIdentifier == "com.apple.dock"; }));
  EXPECT_EQ(world.services().process.kill(oldPid, SIGHUP), ESRCH);

  // Stops 0.01 short of the gap to show that the Dock is still away, then goes the rest. The
  // launch count of 2 is the first start plus this one.
  world.dispatch.advance(dock.options().restartGap - 0.01);
  EXPECT_FALSE(dock.processIdentifier().has_value());
  world.dispatch.advance(0.01);
  ASSERT_TRUE(dock.processIdentifier().has_value());
  int32_t newPid = *dock.processIdentifier();
  EXPECT_NE(newPid, oldPid);
  EXPECT_EQ(dock.launchCount(), 2);
  EXPECT_EQ(world.accessibility().copyAttributeValue(oldApp, ax::kChildren).error, AXError::invalidUIElement);

  auto newItems = read.children(read.list(newPid));
  // Now the third pin from the rewritten file shows: Finder, App 1, App 2, App 3, separator,
  // Trash. Even items that look the same as before, such as Finder, must be new elements.
  ASSERT_EQ(newItems.size(), oldItems.size() + 1);
  EXPECT_EQ(read.text(newItems[3], ax::kTitle), "App 3");
  for (const AXElement& item : newItems) {
    EXPECT_TRUE(std::find(oldItems.begin(), oldItems.end(), item) == oldItems.end());
  }
}

TEST(SimDockRestart, HangUpResponses) {
  struct Case {
    SimDockOptions::HangUp response;
    int expectedResult;
    bool restarts;
  };
  // A result of 0 only says that the signal was delivered: ignore returns it as well and keeps the
  // same pid. Refuse returns EPERM and also leaves the Dock running.
  for (auto c :
       {Case{SimDockOptions::HangUp::restart, 0, true}, Case{SimDockOptions::HangUp::ignore, 0, false},
        Case{SimDockOptions::HangUp::refuse, EPERM, false}}) {
    DockWorld world(testing::sceneWithPinnedApps(1));
    world.relaunchDock([&](SimDockOptions& options) { options.hangUp = c.response; });
    int32_t pid = world.dock().processIdentifier().value();
    EXPECT_EQ(world.services().process.kill(pid, SIGHUP), c.expectedResult);
    world.dispatch.advance(1);
    EXPECT_EQ(world.dock().processIdentifier() != pid, c.restarts);
  }
}

TEST(SimDockRestart, AnImpostorIsListedAtItsOwnPathAndARewritingDockWritesItsFileAtLaunch) {
  DockWorld world(testing::sceneWithPinnedApps(3));
  world.relaunchDock([](SimDockOptions& options) {
    options.bundlePath = "/Applications/Dock.app";
    // The hook changes the preferences in place. The new array is built from a copy of the last
    // pin before it replaces the old one, so of three pins only App 3 is left.
    options.rewritePreferencesOnLaunch = [](PlistValue::Dictionary& domain) {
      domain.insert_or_assign("persistent-apps",
                              PlistValue::Array{domain.at("persistent-apps").array()->back()});
    };
  });
  auto running = world.services().workspace.runningApplications();
  // The impostor keeps the Dock's bundle identifier and differs in its path, so a search by
  // identifier still finds it.
  auto dock = std::find_if(running.begin(), running.end(),
                           [](const auto& app) { return app.bundleIdentifier == "com.apple.dock"; });
  ASSERT_NE(dock, running.end());
  EXPECT_EQ(dock->bundleURL, Url::fileURL("/Applications/Dock.app", true));

  // The Dock shows the array it wrote, and the file holds it for everyone else.
  EXPECT_EQ(world.dock().layout()->items[1].title, "App 3");
  auto file = PlistValue::fromBytes(*world.mac->diskRoot().readFile(world.mac->dockPreferencesPath()));
  EXPECT_EQ(file->find("persistent-apps")->array()->size(), 1u);
}

TEST(SimDockRestart, AbsentDockAnswersInvalidElementAtOnce) {
  DockWorld world(testing::sceneWithPinnedApps(1));
  int32_t pid = world.dock().processIdentifier().value();
  // Unlike a hang-up, quitting plans no relaunch: ten seconds later there is still no process. An
  // application element can be made for the dead pid all the same, and the error comes with the
  // first read.
  world.dock().quit();
  world.dispatch.advance(10);
  EXPECT_FALSE(world.dock().processIdentifier().has_value());
  AXElement app = world.accessibility().createApplication(pid);
  EXPECT_EQ(world.accessibility().copyAttributeValue(app, ax::kChildren).error, AXError::invalidUIElement);
}

TEST(SimAccessibilityLog, RecordsEveryCallInOrderAndRunsTheHookAfterEach) {
  DockWorld world(testing::sceneWithPinnedApps(1));
  auto& accessibility = world.accessibility();
  int32_t pid = world.dock().processIdentifier().value();
  // Drops whatever was logged while the world was set up, so the indexes below start at
  // createApplication.
  accessibility.clearCalls();
  int hooked = 0;
  accessibility.setCallHook([&](const SimAXCall& call) {
    // Trust is withdrawn from within the hook after the second attribute read. That read still
    // succeeds because its answer was settled before the hook ran; the third one is refused, yet
    // it is logged with its error.
    if (call.kind == SimAXCall::Kind::copyAttributeValue && ++hooked == 2) accessibility.setTrusted(false);
  });

  AXElement app = accessibility.createApplication(pid);
  accessibility.setMessagingTimeout(app, 0.25);
  EXPECT_EQ(accessibility.copyAttributeValue(app, ax::kRole).error, AXError::success);
  EXPECT_EQ(accessibility.copyAttributeValue(app, ax::kTitle).error, AXError::success);
  EXPECT_EQ(accessibility.copyAttributeValue(app, ax::kChildren).error, AXError::apiDisabled);

  auto calls = accessibility.calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].kind, SimAXCall::Kind::createApplication);
  EXPECT_EQ(calls[1].kind, SimAXCall::Kind::setMessagingTimeout);
  EXPECT_EQ(calls[2].name, "AXRole");
  EXPECT_DOUBLE_EQ(calls[2].timeout, 0.25);
  EXPECT_EQ(calls[2].processIdentifier, pid);
  EXPECT_EQ(calls[3].name, "AXTitle");
  EXPECT_EQ(calls[4].name, "AXChildren");
  EXPECT_EQ(calls[4].result, AXError::apiDisabled);
  EXPECT_EQ(accessibility.callCount(), 5u);
}

// Without the log, a hook still sees every call with its name, and the count goes on with neither.
TEST(SimAccessibilityLog, AHookAloneSeesEveryCallAndTheCountGoesOnWithNeither) {
  DockWorld world(testing::sceneWithPinnedApps(1));
  auto& accessibility = world.accessibility();
  AXElement app = accessibility.createApplication(world.dock().processIdentifier().value());
  accessibility.setCallLogEnabled(false);
  // This also resets the count, so the createApplication call above is not part of it. Three calls
  // with the hook and one without give the 4 at the end.
  accessibility.clearCalls();
  std::vector<SimAXCall> hooked;
  accessibility.setCallHook([&](const SimAXCall& call) { hooked.push_back(call); });

  world.dock().tree()->setDefaultLatency(0.1);
  const double start = world.dispatch.now();
  accessibility.setMessagingTimeout(app, 0.5);
  EXPECT_EQ(accessibility.copyAttributeValue(app, ax::kTitle).error, AXError::success);
  EXPECT_EQ(accessibility.performAction(app, "AXRaise"), AXError::actionUnsupported);
  ASSERT_EQ(hooked.size(), 3u);
  EXPECT_EQ(hooked[0].kind, SimAXCall::Kind::setMessagingTimeout);
  EXPECT_EQ(hooked[1].name, "AXTitle");
  EXPECT_DOUBLE_EQ(hooked[1].timeout, 0.5);
  // The read starts at the same moment as the test's own start, so setting the timeout before it
  // took no virtual time. It ends one latency of 0.1 later.
  EXPECT_NEAR(hooked[1].startedAt, start, 1e-9);
  EXPECT_NEAR(hooked[1].endedAt, start + 0.1, 1e-9);
  EXPECT_EQ(hooked[2].name, "AXRaise");
  EXPECT_EQ(hooked[2].result, AXError::actionUnsupported);
  EXPECT_TRUE(accessibility.calls().empty());

  accessibility.setCallHook(nullptr);
  accessibility.copyAttributeValue(app, ax::kRole);
  EXPECT_EQ(hooked.size(), 3u);
  EXPECT_EQ(accessibility.callCount(), 4u);
}

TEST(SimAccessibilityTree, AnswersAttributesActionsAndSettableQueriesAsConfigured) {
  DockWorld world(testing::sceneWithPinnedApps(1));
  auto& accessibility = world.accessibility();
  auto tree = world.dock().tree();
  auto layout = world.dock().layout().value();
  auto object = layout.items[1].object;
  // The tree makes a handle directly from the object number, so the test need not walk down from
  // the application element. Index 1 is the pinned app behind Finder.
  AXElement item = tree->element(object);

  auto actions = accessibility.copyActionNames(item);
  ASSERT_TRUE(actions.value.strings());
  EXPECT_EQ(*actions.value.strings(), (std::vector<std::string>{"AXPress", "AXShowMenu"}));
  EXPECT_EQ(accessibility.performAction(item, ax::kPress), AXError::success);
  EXPECT_EQ(world.dock().pressLog(), std::vector<std::string>{"App 1"});
  EXPECT_EQ(accessibility.performAction(item, "AXRaise"), AXError::actionUnsupported);

  // An app tile without a badge answers "no value"; an injected error replaces that answer.
  EXPECT_EQ(accessibility.copyAttributeValue(item, ax::kStatusLabel).error, AXError::noValue);
  tree->setAttributeError(object, ax::kStatusLabel, AXError::attributeUnsupported);
  EXPECT_EQ(accessibility.copyAttributeValue(item, ax::kStatusLabel).error, AXError::attributeUnsupported);
  // The computed attribute takes the place of the injected error and is worked out anew at each
  // read. The first read comes before 2000 on the virtual clock and finds no value; advancing by
  // 1000 passes that mark and the badge text appears.
  tree->setComputedAttribute(object, ax::kStatusLabel, [&]() -> platform::AXResult<AXValue> {
    return {AXError::success, world.dispatch.now() >= 2000 ? AXValue("11") : AXValue()};
  });
  EXPECT_TRUE(accessibility.copyAttributeValue(item, ax::kStatusLabel).value.isAbsent());
  world.dispatch.advance(1000);
  EXPECT_EQ(*accessibility.copyAttributeValue(item, ax::kStatusLabel).value.string(), "11");

  auto settable = accessibility.isAttributeSettable(item, ax::kPosition);
  EXPECT_TRUE(settable.succeeded());
  // The query succeeds and its value is false, which is different from a query that fails, as the
  // last check sets up for the size. Writing to an attribute that is not settable gives
  // illegalArgument.
  EXPECT_FALSE(settable.value);
  EXPECT_EQ(accessibility.setAttributeValue(item, ax::kPosition, Point{0, 0}), AXError::illegalArgument);
  tree->setSettable(object, ax::kPosition, true);
  EXPECT_EQ(accessibility.setAttributeValue(item, ax::kPosition, Point{3, 4}), AXError::success);
  EXPECT_EQ(accessibility.copyAttributeValue(item, ax::kPosition).value.point(), (Point{3, 4}));
  tree->setSettableError(object, ax::kSize, AXError::cannotComplete);
  EXPECT_EQ(accessibility.isAttributeSettable(item, ax::kSize).error, AXError::cannotComplete);
}

// Stored texts and URLs are handed out shared; a reader sees them as the values that were stored.
TEST(SimAccessibilityTree, StoredTextsAndUrlsReadBackAsTheValuesStored) {
  DockWorld world(testing::sceneWithPinnedApps(1));
  auto tree = world.dock().tree();
  const auto object = world.dock().layout().value().items[1].object;
  const Url url = Url::fileURL("/Applications/A Rather Long Application Name.app", true);
  // Covers a long text, a short text and a URL.
  for (const AXValue& stored : {AXValue(std::string(40, 'x')), AXValue("short"), AXValue(url)}) {
    tree->setAttribute(object, "AXTest", stored);
    const AXValue read = world.accessibility().copyAttributeValue(tree->element(object), "AXTest").value;
    EXPECT_EQ(read, stored);
    // Equality is checked both ways round, because the value read may hold its content in a
    // different form from the one stored.
    EXPECT_EQ(stored, read);
    EXPECT_EQ(read.string() != nullptr, stored.string() != nullptr);
    EXPECT_NE(read, AXValue(std::string(41, 'x')));
  }
  // A URL and a text with the same characters stay different values, whichever side is the shared
  // one.
  EXPECT_NE(AXValue(url).sharing(), AXValue(url.absoluteString()));
  EXPECT_NE(AXValue(url.absoluteString()).sharing(), AXValue(url));
  EXPECT_EQ(*AXValue(url).sharing().url(), url);
}

// The main thread and the readers' queues call the Dock at once, also while it restarts.
TEST(SimDockConcurrency, ReadersOnOtherThreadsWhileTheDockRestarts) {
  DockWorld world(testing::sceneWithPinnedApps(10));
  // With no gap, the relaunch is due at once and runUntilIdle below can carry it out without
  // advancing the clock.
  world.relaunchDock([](SimDockOptions& options) { options.restartGap = 0; });
  auto& accessibility = world.accessibility();
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  // The Dock may go away between any two calls here, so a missing pid or a failed read is normal
  // and the reader just starts over. DockReads would report those as test failures, which is why
  // it is not used.
  auto reader = [&] {
    while (!stop) {
      auto pid = world.dock().processIdentifier();
      if (!pid) continue;
      AXElement app = accessibility.createApplication(*pid);
      auto children = accessibility.copyAttributeValue(app, ax::kChildren);
      if (!children.succeeded()) continue;
      for (const AXElement& child : *children.value.elements()) {
        auto items = accessibility.copyAttributeValue(child, ax::kChildren);
        if (!items.succeeded()) break;
        for (const AXElement& item : *items.value.elements())
          accessibility.copyAttributeValue(item, ax::kSubrole);
      }
      // A pass counts even if the Dock vanished partway through the items.
      ++reads;
    }
  };
  // The readers call without pause, and a log would keep growing with each call. It is switched
  // off before the threads start.
  accessibility.setCallLogEnabled(false);
  std::thread a(reader), b(reader);
  for (int i = 0; i < 50; ++i) {
    world.dock().restart();
    world.dispatch.runUntilIdle();
    world.dock().layout();
  }
  while (reads < 20) std::this_thread::yield();
  // The wait above makes sure that the readers got some passes done, even if the restarts were
  // over quickly. The flag must be set before joining, since the readers loop until they see it,
  // and they must be joined before the locals they refer to go away.
  stop = true;
  a.join();
  b.join();
  // One launch when the world was built, one from relaunchDock and 50 from the loop.
  EXPECT_EQ(world.dock().launchCount(), 52);
}

}  // namespace
}  // namespace velmora::sim
