/*
 * Checks what a click on a Dock entry leads to, first as a plain decision and then carried out.
 * planEntryActivation turns an entry and a set of facts into steps, tested as a table without
 * services. The fixture then runs EntryActivation on a simulated Mac: for apps, windows and
 * Handoff items a press hook stores the completion, and answer() later delivers the result that
 * decides the route and the alert. The log, the alerts and the last route last through a test, so
 * the order of activations matters. The final test connects the badge reader to the simulated
 * Dock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/EntryActivation.h"
#include "live/DockBadgeReader.h"
#include "sim/SimTestSupport.h"

namespace velmora {
namespace {

using sim::testing::sceneFromJson;
using sim::testing::SimTestMac;
using Step = ActivationStep;
using Result = NativeDockActivationResult;

constexpr platform::ModifierFlags kCommand = platform::ModifierFlag::command;
constexpr platform::ModifierFlags kOption = platform::ModifierFlag::option;

// With a URL and no bundleID the identifier is derived from the name: Alpha becomes
// local.qa.Alpha, as in the fixture's scene. With withURL false nothing is derived, so an entry
// can lack both.
DockEntry appEntry(std::string name, std::optional<std::string> bundleID = std::nullopt,
                   bool withURL = true) {
  std::optional<Url> url;
  if (withURL) url = Url::fileURL("/Applications/" + name + ".app", true);
  if (!bundleID && withURL) bundleID = "local.qa." + name;
  return {"app-" + name, name, url, bundleID, DockEntryKind::app};
}

// The id comes from the kind, so a folder is "folder-1", the form the toggle log is compared with.
DockEntry entryOfKind(DockEntryKind kind, std::optional<Url> url = std::nullopt) {
  return {std::string(rawValue(kind)) + "-1", "Item", std::move(url), std::nullopt, kind};
}

TEST(EntryActivationRouting, EachKindAndModifierTakesItsRoute) {
  const DockEntry app = appEntry("Alpha");
  const DockEntry appWithoutURL = {"app-x", "X", std::nullopt, "local.qa.X", DockEntryKind::app};
  const DockEntry appWithoutID = {"app-y", "Y", Url::fileURL("/Applications/Y.app", true), std::nullopt,
                                  DockEntryKind::app};
  const DockEntry folder = entryOfKind(DockEntryKind::folder, Url::fileURL("/Users/user/Documents", true));
  const DockEntry file = entryOfKind(DockEntryKind::file, Url::fileURL("/Users/user/todo.txt"));
  const DockEntry web = entryOfKind(DockEntryKind::url, Url::parse("https://example.com"));
  const DockEntry trash = entryOfKind(DockEntryKind::trash, Url::fileURL("/Users/user/.Trash", true));
  const DockEntry window = entryOfKind(DockEntryKind::window);
  const DockEntry handoff = entryOfKind(DockEntryKind::handoff);
  const DockEntry spacer = entryOfKind(DockEntryKind::spacer);

  // The steps are compared as a whole, so their order counts, and an empty list means that the
  // click does nothing.
  struct Case {
    const char* what;
    DockEntry entry;
    ActivationFacts facts;
    std::vector<Step> steps;
  };
  const ActivationFacts plain{};
  const ActivationFacts anchored{.stackAnchorFound = true};
  // runningAppHidden has three states: false for a running app in view, true for a hidden one, and
  // unset for one that does not run. An Option-click hides the app only when it is false.
  const ActivationFacts visible{.modifierFlags = kOption, .runningAppHidden = false};
  // Where honoringModifiers is not named the keys count; with false they are ignored, so a
  // spring-loaded folder toggles its stack even with Command down. On an ordinary click Command
  // wins over a found anchor. The file, window and Handoff rows hold keys too and keep their
  // single step. Without an identifier the hiding steps are left out and the activation remains.
  const std::vector<Case> cases = {
      {"click on an app", app, plain, {Step::activateThroughDock}},
      {"Command-click on an app", app, {.modifierFlags = kCommand}, {Step::revealInFinder}},
      {"Command-click on an app without URL", appWithoutURL, {.modifierFlags = kCommand}, {}},
      {"Option-click on a visible running app", app, visible, {Step::hideApp}},
      {"Option-click on a hidden app",
       app,
       {.modifierFlags = kOption, .runningAppHidden = true},
       {Step::activateThroughDock}},
      {"Option-click on an app that does not run",
       app,
       {.modifierFlags = kOption},
       {Step::activateThroughDock}},
      {"Option-click on an app without identifier",
       appWithoutID,
       {.modifierFlags = kOption, .runningAppHidden = false},
       {Step::activateThroughDock}},
      {"Option-Command-click",
       app,
       {.modifierFlags = kOption | kCommand},
       {Step::hideOtherApps, Step::activateThroughDock}},
      {"Option-Command-click without identifier",
       appWithoutID,
       {.modifierFlags = kOption | kCommand},
       {Step::activateThroughDock}},
      {"spring-loaded app, keys ignored",
       app,
       {.honoringModifiers = false, .modifierFlags = kCommand, .runningAppHidden = false},
       {Step::activateThroughDock}},
      {"folder with a tile", folder, anchored, {Step::toggleStack}},
      {"Command-click on a folder",
       folder,
       {.modifierFlags = kCommand, .stackAnchorFound = true},
       {Step::openURL}},
      {"spring-loaded folder with Command held",
       folder,
       {.honoringModifiers = false, .modifierFlags = kCommand, .stackAnchorFound = true},
       {Step::toggleStack}},
      {"folder no bar shows", folder, plain, {Step::openURL}},
      {"file", file, {.modifierFlags = kOption | kCommand}, {Step::openURL}},
      {"web address", web, plain, {Step::openURL}},
      {"Trash", trash, plain, {Step::openURL}},
      {"minimized window", window, {.modifierFlags = kCommand}, {Step::restoreWindow}},
      {"Handoff item", handoff, {.modifierFlags = kOption}, {Step::pressHandoffItem}},
      {"spacer", spacer, plain, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(planEntryActivation(c.entry, c.facts), c.steps) << c.what;
}

TEST(EntryActivationRouting, TheStackAnchorIsTheBarUnderThePointerElseTheFirstThatShowsTheEntry) {
  // Each bar is given as its rectangle and whether it shows a tile for the entry. The bars cover x
  // from 0 to 800, 1440 to 2240 and 3360 to 4160.
  const std::vector<StackAnchorCandidate> bars = {
      {Rect(0, 0, 800, 80), false}, {Rect(1440, 0, 800, 80), true}, {Rect(3360, 0, 800, 80), true}};
  // Bar 2 contains the pointer and has the tile, so it is chosen over bar 1, the first with a
  // tile.
  EXPECT_EQ(stackAnchorSurface(bars, {3400, 40}), 2u);
  EXPECT_EQ(stackAnchorSurface(bars, {100, 40}), 1u);   // under the pointer, but no tile there
  EXPECT_EQ(stackAnchorSurface(bars, {2240, 40}), 1u);  // just past the right edge
  // A pointer inside a bar is not enough: with no tile in the list there is no anchor.
  EXPECT_EQ(stackAnchorSurface({{Rect(0, 0, 800, 80), false}}, {10, 10}), std::nullopt);
}

// The delegate's side of an activation on the simulated Mac, with presses whose answers a test gives.
class Activation : public ::testing::Test {
 protected:
  // The scene gives the states the tests need: Alpha runs in view, Beta runs hidden, and Gamma
  // does not run.
  Activation()
      : sim(sceneFromJson(R"({"apps": [
          {"bundleIdentifier": "com.apple.finder", "name": "Finder",
           "path": "/System/Library/CoreServices/Finder.app", "running": true},
          {"bundleIdentifier": "local.qa.Alpha", "name": "Alpha", "running": true},
          {"bundleIdentifier": "local.qa.Beta", "name": "Beta", "running": true, "hidden": true},
          {"bundleIdentifier": "local.qa.Gamma", "name": "Gamma"}],
          "files": ["/Users/user/Documents/Notes/"]})")) {
    // The hooks read the fixture's fields when they are called, so a test can change modifiers or
    // anchor between two activations.
    hooks.modifierFlags = [this] { return modifiers; };
    hooks.hasStackAnchor = [this](const DockEntry&) { return anchor; };
    hooks.toggleStack = [this](const DockEntry& entry) { log.push_back("toggle " + entry.id); };
    // Each press is logged and waits for the test to answer it.
    auto press = [this](std::string what) {
      // The text is captured by value because the returned lambda outlives the call that made it.
      return [this, what](const DockEntry& entry, EntryActivation::PressCompletion done) {
        log.push_back(what + " " + entry.id);
        // Only the latest completion is kept; a second press before answer() replaces the first,
        // which then stays unanswered.
        pending = std::move(done);
      };
    };
    hooks.activateThroughNativeDock = press("press");
    hooks.activateNativeWindow = press("restore");
    hooks.activateNativeItem = press("handoff");
    hooks.windowRestoreReported = [this] { log.push_back("restore reported"); };
  }

  EntryActivation& activation() {
    // Created at first use, so a test can still replace a hook before that, as the one without a
    // native press does.
    if (!activation_) activation_ = std::make_unique<EntryActivation>(sim.services(), hooks);
    return *activation_;
  }

  // Answers the press in flight, then lets the main queue run (alerts, workspace answers).
  void answer(Result result) {
    // Fails when no press is waiting, for instance because the activation took another route.
    ASSERT_TRUE(pending);
    // The completion is moved out and pending cleared before the call, so a press started from
    // inside it can store its own completion without losing it afterwards. The explicit nullptr is
    // needed because a moved-from callable need not be empty.
    auto done = std::move(pending);
    pending = nullptr;
    done(result);
    sim.dispatch.runUntilIdle();
  }

  platform::RunningApplication runningApp(const std::string& bundleID) {
    for (const auto& app : sim.services().workspace.runningApplications()) {
      if (app.bundleIdentifier == bundleID) return app;
    }
    // Records a failure and returns an empty application instead of stopping, so the caller's own
    // expectations still run.
    ADD_FAILURE() << bundleID << " does not run";
    return {};
  }

  std::vector<std::string> alertTexts() {
    std::vector<std::string> texts;
    // Lists the alerts shown since the last clear(), not since the last call, and checks the title
    // of each on the way.
    for (const auto& shown : sim.mac.alerts().shown()) {
      EXPECT_EQ(shown.alert.messageText, "Velmora");
      texts.push_back(shown.alert.informativeText);
    }
    return texts;
  }

  SimTestMac sim;
  EntryActivation::Hooks hooks;
  std::uint64_t modifiers = 0;
  bool anchor = false;
  std::vector<std::string> log;
  EntryActivation::PressCompletion pending;
  // Declared last and therefore destroyed first, while sim, the log and the other members used by
  // the hooks still exist.
  std::unique_ptr<EntryActivation> activation_;
};

TEST_F(Activation, AnAppPressRecordsItsTargetAtOnceAndItsRouteWhenAnswered) {
  const DockEntry alpha = appEntry("Alpha");
  // The second argument says whether modifier keys count; true is an ordinary click.
  activation().activateEntry(alpha, true);
  EXPECT_EQ(log, std::vector<std::string>{"press app-Alpha"});
  EXPECT_EQ(activation().lastActivationTarget(), "/Applications/Alpha.app");
  // The press has been made but not answered, so the route still has its initial value while the
  // target is already set.
  EXPECT_EQ(activation().lastActivationRoute(), "none");
  answer(Result::activated);
  EXPECT_EQ(activation().lastActivationRoute(), "native-dock");

  activation().activateEntry(alpha, true);
  answer(Result::unconfirmed);
  EXPECT_EQ(activation().lastActivationRoute(), "native-unconfirmed");
  // One alert for two presses: the confirmed one stayed silent.
  EXPECT_EQ(alertTexts(), std::vector<std::string>{ActivationMessage::appUnconfirmed});
}

TEST_F(Activation, WithoutAPressTheWorkspaceOpensTheAppAndBringsItForward) {
  hooks.activateThroughNativeDock = nullptr;  // as without Accessibility: unavailable at once
  const DockEntry beta = appEntry("Beta");
  activation().activateEntry(beta, true);
  // The main queue has not been run since the click, so the route and the unhiding both came about
  // within activateEntry itself.
  EXPECT_EQ(activation().lastActivationRoute(), "workspace-fallback") << "before the workspace has answered";
  EXPECT_FALSE(runningApp("local.qa.Beta").isHidden) << "unhidden first";
  EXPECT_EQ(sim.services().workspace.frontmostApplication()->bundleIdentifier, "local.qa.Beta");

  const DockEntry gamma = appEntry("Gamma");  // not running: launched
  activation().activateEntry(gamma, true);
  EXPECT_EQ(sim.services().workspace.frontmostApplication()->bundleIdentifier, "local.qa.Gamma");
  // Beta's open is record 0 and Gamma's record 1: an app that already runs goes through the
  // workspace just as a launched one does.
  auto opens = sim.mac.workspace().openLog();
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[1].urls, std::vector<Url>{*gamma.url});
  EXPECT_TRUE(opens[1].activates);

  // The alert carries the error's own text. The main queue is run before it is read, so that the
  // workspace can deliver its answer.
  sim.mac.workspace().setOpenApplicationFailure(
      Error{"NSCocoaErrorDomain", 4, "The application could not be launched."});
  activation().activateEntry(gamma, true);
  sim.dispatch.runUntilIdle();
  EXPECT_EQ(alertTexts(), std::vector<std::string>{"The application could not be launched."});
}

TEST_F(Activation, OptionHidesAVisibleAppAndOptionCommandHidesEveryOtherRegularApp) {
  modifiers = kOption;
  activation().activateEntry(appEntry("Alpha"), true);
  EXPECT_TRUE(runningApp("local.qa.Alpha").isHidden);
  EXPECT_TRUE(log.empty()) << "hidden, not activated";
  activation().activateEntry(appEntry("Alpha"), true);
  EXPECT_EQ(log, std::vector<std::string>{"press app-Alpha"}) << "a hidden app is activated";

  // Has no bundle identifier, so runningApp could not find it and the test follows it by the
  // process id that launch returns. It must still be hidden as one of the others.
  int anonymous = sim.mac.processTable().launch({.bundleURL = Url::fileURL("/Applications/Anon.app", true)});
  int background = sim.mac.processTable().launch(
      {.bundleIdentifier = "local.qa.Helper", .activationPolicy = platform::ActivationPolicy::accessory});
  // Puts Alpha back in view after the first half hid it, so the checks below can tell whether
  // hiding the others leaves it alone.
  sim.services().workspace.unhide(runningApp("local.qa.Alpha").processIdentifier);
  modifiers = kOption | kCommand;
  log.clear();
  activation().activateEntry(appEntry("Alpha"), true);
  EXPECT_FALSE(runningApp("local.qa.Alpha").isHidden);
  // Finder is a regular app like the rest and gets no exception.
  EXPECT_TRUE(runningApp("com.apple.finder").isHidden);
  EXPECT_TRUE(sim.mac.processTable().application(anonymous)->isHidden);
  EXPECT_FALSE(sim.mac.processTable().application(background)->isHidden) << "only regular apps";
  EXPECT_EQ(log, std::vector<std::string>{"press app-Alpha"});
}

TEST_F(Activation, CommandRevealsAnAppAndOpensAFolderItselfWhileAFolderClickTogglesItsStack) {
  modifiers = kCommand;
  activation().activateEntry(appEntry("Alpha"), true);
  // With no URL there is nothing to reveal, so the log of opens stays at one record.
  activation().activateEntry({"app-x", "X", std::nullopt, "local.qa.X", DockEntryKind::app}, true);
  auto opens = sim.mac.workspace().openLog();
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].kind, sim::SimWorkspace::OpenRecord::Kind::revealInFinder);
  EXPECT_EQ(opens[0].urls, std::vector<Url>{Url::fileURL("/Applications/Alpha.app", true)});

  anchor = true;
  const DockEntry folder =
      entryOfKind(DockEntryKind::folder, Url::fileURL("/Users/user/Documents/Notes", true));
  activation().activateEntry(folder, true);  // Command: the folder opens in Finder
  // Command is still held, but false as the second argument makes it count for nothing, and the
  // stack is toggled.
  activation().activateEntry(folder, false);
  modifiers = 0;
  activation().activateEntry(folder, true);
  anchor = false;
  activation().activateEntry(folder, true);  // no bar shows it: Finder again
  EXPECT_EQ(log, (std::vector<std::string>{"toggle folder-1", "toggle folder-1"}));
  // Three in all: the reveal of Alpha, the Command-click on the folder, and the click without an
  // anchor.
  EXPECT_EQ(sim.mac.workspace().openLog().size(), 3u);
}

TEST_F(Activation, ARefusedOpenIsReportedAndEntriesWithoutURLDoNothing) {
  const DockEntry web = {"other-7", "Example", Url::parse("https://example.com"), std::nullopt,
                         DockEntryKind::url};
  sim.mac.workspace().refuseToOpen(*web.url);
  activation().activateEntry(web, true);
  activation().activateEntry(entryOfKind(DockEntryKind::separator), true);
  sim.dispatch.runUntilIdle();
  // A single alert, which names the entry by its title; the separator, which has no URL, adds
  // none.
  EXPECT_EQ(alertTexts(),
            std::vector<std::string>{"Could not open Example. It may have moved or be unavailable."});
  // Opening a URL does not touch the route, which keeps its initial value.
  EXPECT_EQ(activation().lastActivationRoute(), "none");
}

TEST_F(Activation, WindowRestoresRecordTheirRouteAndHandoffPressesOnlyTalk) {
  const DockEntry window = {"native-window-3F2A", "Report", std::nullopt, std::nullopt,
                            DockEntryKind::window};
  struct Case {
    Result result;
    const char* route;
    std::vector<std::string> alerts;
  };
  // A confirmed restore is silent, while the other two answers each have their own route and
  // message.
  const Case cases[] = {
      {Result::activated, "native-window-dock", {}},
      {Result::unavailable, "native-window-unavailable", {ActivationMessage::windowUnavailable}},
      {Result::unconfirmed, "native-window-unconfirmed", {ActivationMessage::windowUnconfirmed}}};
  for (const auto& c : cases) {
    // Alerts and log would build up over the rounds, so both are emptied for the exact comparisons
    // below.
    sim.mac.alerts().clear();
    log.clear();
    activation().activateEntry(window, true);
    // A window has no URL, so the target is the entry's id, where an app gives its path.
    EXPECT_EQ(activation().lastActivationTarget(), "native-window-3F2A");
    answer(c.result);
    EXPECT_EQ(activation().lastActivationRoute(), c.route);
    EXPECT_EQ(alertTexts(), c.alerts);
    // The report follows whatever the answer was, even when the window was unavailable.
    EXPECT_EQ(log, (std::vector<std::string>{"restore native-window-3F2A", "restore reported"}));
  }

  // The id has the same form as the window's above, but the kind decides which messages appear.
  const DockEntry handoff = {"native-window-77", "Safari", std::nullopt, std::nullopt,
                             DockEntryKind::handoff};
  sim.mac.alerts().clear();
  for (Result result : {Result::activated, Result::unavailable, Result::unconfirmed}) {
    activation().activateEntry(handoff, true);
    answer(result);
  }
  // Three answers and two alerts: the activated one says nothing.
  EXPECT_EQ(alertTexts(), (std::vector<std::string>{ActivationMessage::handoffUnavailable,
                                                    ActivationMessage::handoffUnconfirmed}));
  // This is the value that the last window round left behind.
  EXPECT_EQ(activation().lastActivationRoute(), "native-window-unconfirmed")
      << "Handoff leaves the route alone";
}

TEST_F(Activation, AnAnswerAfterTheActivationIsGoneDoesNothing) {
  activation().activateEntry(appEntry("Alpha"), true);
  // The fixture still holds the completion after its owner is destroyed, so calling it must not
  // reach into the freed object.
  activation_.reset();
  // Unavailable is the answer that would otherwise send the app to the workspace, so an empty open
  // log shows that the fallback did not run.
  answer(Result::unavailable);
  EXPECT_TRUE(sim.mac.workspace().openLog().empty());
}

TEST(ActivationThroughTheDock, TheBadgeReadersPressReachesTheSimulatedDock) {
  SimTestMac sim;  // the default scene: Safari pinned and running, Accessibility granted
  // The hook below captures the reader by reference, so it has to outlive the activation; being
  // declared earlier, it is destroyed later.
  DockBadgeReader reader(sim.services());
  EntryActivation::Hooks hooks;
  hooks.activateThroughNativeDock = [&](const DockEntry& entry, EntryActivation::PressCompletion done) {
    reader.activateThroughNativeDock(entry, std::move(done));
  };
  EntryActivation activation(sim.services(), hooks);
  activation.activateEntry({"app-1", "Safari", Url::fileURL("/Applications/Safari.app", true),
                            "com.apple.Safari", DockEntryKind::app},
                           true);
  // Lets simulated time pass so that the press can be confirmed before the route is read.
  sim.dispatch.advance(1.0);
  EXPECT_EQ(activation.lastActivationRoute(), "native-dock");
  EXPECT_EQ(sim.mac.dock().pressLog(), std::vector<std::string>{"Safari"});

  // Without Accessibility trust the answer comes within the call, so the fallback route can be
  // checked with no time passing.
  sim.mac.accessibility().setTrusted(false);
  activation.activateEntry({"app-1", "Safari", Url::fileURL("/Applications/Safari.app", true),
                            "com.apple.Safari", DockEntryKind::app},
                           true);
  EXPECT_EQ(activation.lastActivationRoute(), "workspace-fallback");
}

}  // namespace
}  // namespace velmora
