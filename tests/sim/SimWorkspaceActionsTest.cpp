/*
 * Makes changes to a simulated Mac's apps and screens, and checks what callers see of them at once
 * and what reaches them later. Changes go in through the workspace service or through the
 * simulator's own workspace and process table, and both end in the same state and the same
 * notifications. Process ids, the frontmost app and the open log change inside the call.
 * Notifications and openApplication answers wait in the virtual dispatch until runUntilIdle, so
 * many tests check once before draining it and once after. The order of the calls is part of what
 * is tested, since the expected lists are compared element by element.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/LaunchServices.h"
#include "sim/SimTestSupport.h"

namespace velmora::sim {
namespace {

using platform::WorkspaceNotification;
namespace names = platform::WorkspaceNotificationName;
using testing::sceneFromJson;
using testing::SimTestMac;

Scene smallScene() {
  return sceneFromJson(R"({"apps": [
      {"bundleIdentifier": "com.apple.finder", "name": "Finder",
       "path": "/System/Library/CoreServices/Finder.app", "running": true},
      {"bundleIdentifier": "local.qa.Alpha", "name": "Alpha", "running": true},
      {"bundleIdentifier": "local.qa.Beta", "name": "Beta"}],
    "files": ["/Users/user/Documents/Notes/", "/Users/user/Documents/todo.txt"]})");
}

// Turns the notifications it hears into lines of text, in order of delivery. The callbacks capture
// this and their tokens are not kept, so a Recorder must stay where it was built, uncopied, and
// live as long as notifications can still be delivered to it.
struct Recorder {
  explicit Recorder(platform::Workspace& workspace) {
    for (const char* name :
         {names::didLaunchApplication, names::didTerminateApplication, names::didActivateApplication,
          names::didHideApplication, names::didUnhideApplication, names::didWake, names::screensDidWake,
          names::activeSpaceDidChange, names::accessibilityDisplayOptionsDidChange}) {
      workspace.addObserver(name, [this](const WorkspaceNotification& notification) {
        std::string line = notification.name;
        // Wake, space and display notifications are expected without an application, so their line
        // is the bare name. With one, the app's name follows after a space, as in
        // "NSWorkspaceDidLaunchApplicationNotification Beta".
        if (notification.application && notification.application->localizedName) {
          line += " " + *notification.application->localizedName;
        }
        received.push_back(line);
      });
    }
  }
  std::vector<std::string> received;
};

// Walks the running apps and takes the first with this identifier. An app that is not running
// gives 0, which callers compare against to tell whether a launch happened.
int pidOf(SimTestMac& sim, const std::string& bundleIdentifier) {
  for (const auto& app : sim.services().workspace.runningApplications()) {
    if (app.bundleIdentifier == bundleIdentifier) return app.processIdentifier;
  }
  return 0;
}

TEST(SimWorkspaceNotifications, ArriveOnTheMainQueueForEveryChangeWhoeverMadeIt) {
  SimTestMac sim(smallScene());
  auto& workspace = sim.services().workspace;
  Recorder recorder(workspace);
  // The scene's running apps were running before anyone observed: no launch is heard of them (the
  // Dock starts with the Mac, and is heard of).
  sim.dispatch.runUntilIdle();
  EXPECT_EQ(recorder.received, std::vector<std::string>{"NSWorkspaceDidLaunchApplicationNotification Dock"});
  // Drops the Dock's launch, so that the list compared below holds just the changes this test
  // makes.
  recorder.received.clear();

  auto beta = sim.mac.workspace().launchApplication("/Applications/Beta.app");
  ASSERT_TRUE(beta);
  int alpha = pidOf(sim, "local.qa.Alpha");
  EXPECT_TRUE(workspace.hide(alpha));
  EXPECT_TRUE(workspace.activate(alpha));   // unhides it first
  sim.mac.processTable().terminate(*beta);  // not through the workspace: still announced
  sim.mac.workspace().wake();
  sim.mac.workspace().wakeScreens();
  sim.mac.workspace().switchSpace();
  sim.mac.workspace().setDisplayOptions({.reduceTransparency = true});
  EXPECT_TRUE(recorder.received.empty()) << "nothing before the main queue runs";

  sim.dispatch.runUntilIdle();
  // Eight calls give ten lines. Launching Beta announces a launch and then an activation, and
  // activating the hidden Alpha announces the unhiding before the activation. The other six calls
  // give one line apiece, in call order.
  EXPECT_EQ(recorder.received, (std::vector<std::string>{
                                   "NSWorkspaceDidLaunchApplicationNotification Beta",
                                   "NSWorkspaceDidActivateApplicationNotification Beta",
                                   "NSWorkspaceDidHideApplicationNotification Alpha",
                                   "NSWorkspaceDidUnhideApplicationNotification Alpha",
                                   "NSWorkspaceDidActivateApplicationNotification Alpha",
                                   "NSWorkspaceDidTerminateApplicationNotification Beta",
                                   "NSWorkspaceDidWakeNotification",
                                   "NSWorkspaceScreensDidWakeNotification",
                                   "NSWorkspaceActiveSpaceDidChangeNotification",
                                   "NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification",
                               }));
}

TEST(SimWorkspaceNotifications, GoToTheObserversRegisteredWhenTheyAreDelivered) {
  SimTestMac sim(smallScene());
  auto& workspace = sim.services().workspace;
  std::vector<std::string> seen;
  auto early = workspace.addObserver(names::didWake, [&](const auto&) { seen.push_back("early"); });
  // Posted while "early" is the registered observer, but delivered after it has been replaced by
  // "late". The observers are looked up at delivery, so a removed observer hears nothing even of a
  // wake that came before its removal.
  sim.mac.workspace().wake();
  workspace.removeObserver(early);
  workspace.addObserver(names::didWake, [&](const auto&) { seen.push_back("late"); });
  workspace.removeObserver(early);  // twice: nothing
  workspace.removeObserver(12345);  // another centre's token: nothing
  sim.dispatch.runUntilIdle();
  EXPECT_EQ(seen, std::vector<std::string>{"late"});
  // The count covers the whole centre: removing a stale and an unknown token took nothing away
  // from "late", and nobody else is registered here.
  EXPECT_EQ(sim.mac.workspace().notificationCenter().observerCount(), 1u);
}

TEST(SimWorkspace, FrontmostIsTheLastActivatedVisibleApp) {
  SimTestMac sim(smallScene());
  auto& workspace = sim.services().workspace;
  // The scene marks apps as running without activating one, so there is no frontmost app until the
  // first activate call.
  EXPECT_FALSE(workspace.frontmostApplication());
  int finder = pidOf(sim, "com.apple.finder");
  int alpha = pidOf(sim, "local.qa.Alpha");
  workspace.activate(finder);
  workspace.activate(alpha);
  EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, alpha);
  // Hiding the front app hands the front to the visible app activated before it, here Finder.
  workspace.hide(alpha);
  EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, finder);
  workspace.unhide(alpha);  // unhiding does not bring it forward by itself...
  workspace.activate(finder);
  EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, finder);
  sim.mac.workspace().quitApplication(finder);
  EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, alpha);  // ...but it was activated before
  // Finder has quit, so its old process id is refused, just like 999999, which belongs to no
  // process.
  EXPECT_FALSE(workspace.activate(finder));
  EXPECT_FALSE(workspace.hide(999999));
}

TEST(SimWorkspace, OpenLaunchesAppsShowsFoldersAndRecordsEveryRequest) {
  SimTestMac sim(smallScene());
  auto& workspace = sim.services().workspace;
  const Url beta = Url::fileURL("/Applications/Beta.app", true);
  const Url web = *Url::parse("https://example.com/page");
  const Url missing = Url::fileURL("/Applications/Gone.app", true);
  const Url folder = Url::fileURL("/Users/user/Documents/Notes", true);

  EXPECT_TRUE(workspace.open(beta));
  int betaPid = pidOf(sim, "local.qa.Beta");
  ASSERT_NE(betaPid, 0);
  EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, betaPid);
  EXPECT_TRUE(workspace.open(beta));  // running already: brought forward, no second process
  EXPECT_EQ(pidOf(sim, "local.qa.Beta"), betaPid);

  // A folder is shown by Finder, so opening one brings Finder in front of Beta.
  EXPECT_TRUE(workspace.open(folder));
  EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier, "com.apple.finder");
  EXPECT_TRUE(workspace.open(Url::fileURL("/Users/user/Documents/todo.txt")));
  EXPECT_TRUE(workspace.open(web));
  EXPECT_FALSE(workspace.open(missing));
  // The refusal is set for one URL. The same address opened successfully just above, and the
  // refused attempt is still logged, as a failure.
  sim.mac.workspace().refuseToOpen(web);
  EXPECT_FALSE(workspace.open(web));

  workspace.activateFileViewerSelecting({Url::fileURL("/Users/user/Documents/todo.txt")});
  using Record = SimWorkspace::OpenRecord;
  auto log = sim.mac.workspace().openLog();
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[0], (Record{Record::Kind::open, {beta}, false, true}));
  EXPECT_EQ(log[4], (Record{Record::Kind::open, {web}, false, true}));
  EXPECT_EQ(log[5], (Record{Record::Kind::open, {missing}, false, false}));
  EXPECT_EQ(log[6], (Record{Record::Kind::open, {web}, false, false}));
  EXPECT_EQ(
      log[7],
      (Record{Record::Kind::revealInFinder, {Url::fileURL("/Users/user/Documents/todo.txt")}, true, true}));
}

TEST(SimWorkspace, OpenApplicationLaunchesOrActivatesAndAnswersOffTheMainQueue) {
  SimTestMac sim(smallScene());
  auto& workspace = sim.services().workspace;
  struct Answer {
    std::optional<platform::RunningApplication> app;
    std::optional<Error> error;
    bool onMainThread = true;
  };
  std::vector<Answer> answers;
  // The thread is asked for inside the callback, because that is the moment an answer arrives. The
  // lambda holds references to answers and sim, so both must outlive the draining of the queue.
  auto record = [&](std::optional<platform::RunningApplication> app, std::optional<Error> error) {
    answers.push_back({std::move(app), std::move(error), sim.dispatch.isMainThread()});
  };
  platform::OpenConfiguration activating;
  platform::OpenConfiguration quiet;
  quiet.activates = false;

  workspace.openApplication(Url::fileURL("/Applications/Beta.app", true), quiet, record);
  int betaPid = pidOf(sim, "local.qa.Beta");
  EXPECT_NE(betaPid, 0);
  // With activates off, Beta is launched at once but not brought forward, so there is still no
  // frontmost app.
  EXPECT_FALSE(workspace.frontmostApplication());
  workspace.openApplication(Url::fileURL("/Applications/Alpha.app", true), activating, record);
  workspace.openApplication(Url::fileURL("/Applications/Gone.app", true), activating, record);
  // Affects requests made from here on. The three already made keep their own outcomes although
  // none has been answered yet, and the failing request for Beta leaves Alpha in front.
  sim.mac.workspace().setOpenApplicationFailure(Error{"NSOSStatusErrorDomain", -54, "Not permitted."});
  workspace.openApplication(Url::fileURL("/Applications/Beta.app", true), activating, record);
  EXPECT_TRUE(answers.empty());

  sim.dispatch.runUntilIdle();
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0].app->processIdentifier, betaPid);
  EXPECT_EQ(answers[1].app->bundleIdentifier, "local.qa.Alpha");
  EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier, "local.qa.Alpha");
  EXPECT_FALSE(answers[2].app);
  EXPECT_EQ(answers[2].error->code, 260);
  EXPECT_EQ(answers[3].error->description, "Not permitted.");
  for (const auto& answer : answers) EXPECT_FALSE(answer.onMainThread);
  EXPECT_EQ(sim.mac.workspace().openLog().back().succeeded, false);
}

}  // namespace
}  // namespace velmora::sim

namespace velmora::sim {
namespace {

TEST(SimulatedMacActivation, AnotherAppComingForwardTakesTheKeyboardFocusFromOurWindow) {
  testing::SimTestMac sim(smallScene());
  auto& server = sim.services().windowServer;
  int window = server.createWindow({.frame = Rect(0, 0, 200, 100)});
  server.orderWindow(window, platform::WindowOrderingMode::above, 0);
  server.setKeyWindow(window);
  // Without this guard, a window that was never key would satisfy the last check for the wrong
  // reason.
  ASSERT_TRUE(sim.mac.windowServer().ownWindow(window)->key);

  sim.services().application.activate(true);  // not launched yet: nothing to bring forward
  // Launching also activates Beta. The key state is taken from our window when that news runs on
  // the main queue, so the window is still key right after the call.
  sim.mac.workspace().launchApplication("/Applications/Beta.app");
  EXPECT_TRUE(sim.mac.windowServer().ownWindow(window)->key) << "on the main queue, not at once";
  sim.dispatch.runUntilIdle();
  EXPECT_FALSE(sim.mac.windowServer().ownWindow(window)->key);
}

}  // namespace
}  // namespace velmora::sim
