/*
 * Presses an app's tile in a simulated Dock through the badge reader and checks which of three
 * results comes back: activated, unavailable or unconfirmed. A request is refused before the call
 * returns, or queued on the world's dispatcher, where the tile is found, checked and pressed once
 * the queue runs. The simulation's call log shows the order of messages and their timeouts, its
 * press log shows which tiles were pressed, and both keep growing until cleared. Tests therefore
 * clear the call log just before the step they measure. Badge scans share the reader with presses,
 * so some tests run or queue a scan first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "live/DockBadgeReaderTestSupport.h"
#include "live/NativeDockActivation.h"

namespace velmora {
namespace {

using platform::AXError;
using sim::SimAXCall;
using sim::SimDockActivation;
using testing::appEntry;
using testing::BadgeWorld;
using namespace testing;  // the app paths
using Result = NativeDockActivationResult;
namespace ax = platform::ax;

// Adds a press-and-wait step to the badge world. State carries over between calls on one instance:
// running apps, the press log and the tiles kept by earlier scans.
struct Activation : BadgeWorld {
  using BadgeWorld::BadgeWorld;

  // Activates `entry`; `atOnce` says whether the completion came before the call returned.
  Result activate(const DockEntry& entry, bool* atOnce = nullptr) {
    // Collects every completion instead of the last one, so a missing callback and a doubled one
    // both fail the count below. The callback holds this local by reference, which is why the
    // queue is drained before returning.
    std::vector<Result> results;
    reader.activateThroughNativeDock(entry, [&](Result r) { results.push_back(r); });
    // Has to be read before the queue runs; afterwards a queued completion would look the same as
    // an immediate one.
    if (atOnce) *atOnce = !results.empty();
    world.dispatch.runUntilIdle();
    EXPECT_EQ(results.size(), 1u);
    // EXPECT_EQ does not stop the function, so an empty vector still gets here and front() must
    // not be called on it.
    return results.empty() ? Result::unavailable : results.front();
  }

  bool isRunning(const std::string& path) {
    auto apps = world.services().workspace.runningApplications();
    // Compares path strings exactly and passes over apps without a bundle URL, so callers give the
    // bundle's own path, not a link to it.
    return std::any_of(apps.begin(), apps.end(),
                       [&](const auto& a) { return a.bundleURL && a.bundleURL->path() == path; });
  }
};

TEST(NativeActivation, PressingTheTileActivatesARunningAppAndLaunchesAStoppedOne) {
  Activation a;
  // Starts as the opposite of the expected value, so the check below also proves that the helper
  // wrote it.
  bool atOnce = true;
  EXPECT_EQ(a.activate(appEntry(kAlpha), &atOnce), Result::activated);
  EXPECT_FALSE(atOnce);
  ASSERT_EQ(a.dock().activations().size(), 1u);
  EXPECT_EQ(a.dock().activations()[0].appPath, kAlpha);
  EXPECT_FALSE(a.dock().activations()[0].launched);

  // Beta must be stopped beforehand, or the launched flag and the running check after the press
  // would prove nothing.
  ASSERT_FALSE(a.isRunning(kBeta));
  EXPECT_EQ(a.activate(appEntry(kBeta)), Result::activated);
  EXPECT_TRUE(a.dock().activations().back().launched);
  EXPECT_TRUE(a.isRunning(kBeta));

  // An entry that reaches the bundle through a link presses the same tile.
  EXPECT_EQ(a.activate(appEntry(kAlphaLink)), Result::activated);
  EXPECT_EQ(a.dock().pressLog(), (std::vector<std::string>{"Alpha", "Beta", "Alpha"}));
}

TEST(NativeActivation, EveryElementIsAskedUnderThePressTimeoutAndThePressWaitsBehindAScan) {
  Activation a;
  a.accessibility().clearCalls();
  // The scan is only queued here, because the dispatcher has not run yet. The press of another app
  // is then requested behind it, and one drain runs both.
  a.reader.refreshBadges({appEntry(kAlpha)}, [](DockBadgeSnapshot) {});
  std::optional<Result> result;
  a.reader.activateThroughNativeDock(appEntry(kGamma), [&](Result r) { result = r; });
  a.world.dispatch.runUntilIdle();
  EXPECT_EQ(result, Result::activated);

  auto calls = a.accessibility().calls();
  auto press = std::find_if(calls.begin(), calls.end(),
                            [](const auto& c) { return c.kind == SimAXCall::Kind::performAction; });
  ASSERT_NE(press, calls.end());
  EXPECT_EQ(press->name, ax::kPress);
  auto lastLabel =
      std::find_if(calls.rbegin(), calls.rend(), [](const auto& c) { return c.name == ax::kStatusLabel; });
  ASSERT_NE(lastLabel, calls.rend());
  // base() of a reverse iterator points one past the element it stands for. With the last label
  // read at index 9 it gives 10, so the press must be at index 11 or later.
  EXPECT_LT(lastLabel.base() - calls.begin(), press - calls.begin());
  // The press's own messages, from the application element on.
  auto start = std::find_if(lastLabel.base(), calls.end(),
                            [](const auto& c) { return c.kind == SimAXCall::Kind::createApplication; });
  for (auto call = start; call != calls.end(); ++call) {
    if (call->kind == SimAXCall::Kind::copyAttributeValue || call->kind == SimAXCall::Kind::copyActionNames ||
        call->kind == SimAXCall::Kind::performAction) {
      EXPECT_EQ(call->timeout, kPressMessagingTimeout) << call->name;
    }
  }
}

TEST(NativeActivation, ATileTheScansKeepIsPressedWithoutAWalkWhileItStillShowsTheApp) {
  Activation a;
  a.refresh({appEntry(kAlpha)});
  a.accessibility().clearCalls();
  EXPECT_EQ(a.activate(appEntry(kAlpha)), Result::activated);
  // Reading children is how the Dock's tree is walked, so a count of zero shows that the kept tile
  // was used directly.
  EXPECT_EQ(a.callsOf(SimAXCall::Kind::copyAttributeValue, ax::kChildren), 0u);
  for (const auto& call : a.accessibility().calls()) {
    if (call.kind == SimAXCall::Kind::copyAttributeValue || call.kind == SimAXCall::Kind::copyActionNames ||
        call.kind == SimAXCall::Kind::performAction) {
      EXPECT_EQ(call.timeout, kPressMessagingTimeout) << call.name;
    }
  }
  // The scans' handle keeps the scans' timeout.
  a.accessibility().clearCalls();
  // A second scan after the press would show the press timeout here if the press had left it on
  // the handle they share.
  a.refresh({appEntry(kAlpha)});
  for (const auto& call : a.accessibility().calls()) {
    if (call.name == ax::kStatusLabel) {
      EXPECT_EQ(call.timeout, kBadgeScanMessagingTimeout);
    }
  }

  // A tile that shows another app by now: the press walks, and finds none for Alpha.
  a.dock().tree()->setAttribute(a.item(kAlpha).object, ax::kURL, Url::fileURL(kGamma, true));
  a.accessibility().clearCalls();
  EXPECT_EQ(a.activate(appEntry(kAlpha)), Result::unavailable);
  EXPECT_GT(a.callsOf(SimAXCall::Kind::copyAttributeValue, ax::kChildren), 0u);
  // The single entry comes from the first press; the refused one added none.
  EXPECT_EQ(a.dock().pressLog(), std::vector<std::string>{"Alpha"});
}

TEST(NativeActivation, AfterTheDockRestartedThePressWalksTheNewDock) {
  Activation a;
  a.refresh({appEntry(kAlpha)});
  // The options stay unchanged, so what differs is the Dock instance. The tile kept from the first
  // scan belongs to the old one.
  a.world.relaunchDock([](sim::SimDockOptions&) {});
  a.accessibility().clearCalls();
  EXPECT_EQ(a.activate(appEntry(kAlpha)), Result::activated);
  EXPECT_GT(a.callsOf(SimAXCall::Kind::copyAttributeValue, ax::kChildren), 0u);
}

TEST(NativeActivation, WhatCannotBePressedIsUnavailableAtOnceWithNothingQueued) {
  Activation a;
  const Url file = Url::fileURL("/Users/tester/Documents", true);
  std::vector<DockEntry> entries;
  for (DockEntryKind kind :
       {DockEntryKind::folder, DockEntryKind::file, DockEntryKind::url, DockEntryKind::trash,
        DockEntryKind::window, DockEntryKind::handoff, DockEntryKind::spacer, DockEntryKind::separator}) {
    // Each of these entries carries a valid file URL, so its kind alone must cause the refusal.
    entries.push_back({"x", "X", file, std::nullopt, kind});
  }
  // A bundle identifier without a URL is not enough to find a tile, and in the next entry neither
  // is a web URL whose path ends in .app.
  entries.push_back({"app-1", "Alpha", std::nullopt, "local.test.alpha", DockEntryKind::app});
  entries.push_back(
      {"app-2", "Web", Url::parse("https://example.com/Alpha.app"), std::nullopt, DockEntryKind::app});
  for (const auto& entry : entries) {
    bool atOnce = false;
    EXPECT_EQ(a.activate(entry, &atOnce), Result::unavailable) << rawValue(entry.kind);
    EXPECT_TRUE(atOnce);
  }

  a.accessibility().setTrusted(false);
  bool atOnce = false;
  EXPECT_EQ(a.activate(appEntry(kAlpha), &atOnce), Result::unavailable);
  EXPECT_TRUE(atOnce);
  // Trust is given back so that the missing Dock is the only reason left for the next refusal.
  a.accessibility().setTrusted(true);
  a.dock().quit();
  EXPECT_EQ(a.activate(appEntry(kAlpha), &atOnce), Result::unavailable);
  EXPECT_TRUE(atOnce);
  EXPECT_TRUE(a.dock().pressLog().empty());
}

TEST(NativeActivation, ThePressAnswerDecidesBetweenActivatedUnavailableAndUnconfirmed) {
  struct Case {
    AXError answer;
    Result expected;
  };
  for (const Case& c :
       {Case{AXError::success, Result::activated}, Case{AXError::invalidUIElement, Result::unavailable},
        Case{AXError::actionUnsupported, Result::unavailable},
        Case{AXError::cannotComplete, Result::unconfirmed}, Case{AXError::failure, Result::unconfirmed},
        Case{AXError::apiDisabled, Result::unconfirmed}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    // Checks the mapping on its own first, then the same answer through a whole press. Beta is
    // used because it starts out stopped, so a launch is visible.
    EXPECT_EQ(activationResultForPress(c.answer), c.expected);
    Activation a;
    a.dock().setPressResult(kBeta, c.answer);
    EXPECT_EQ(a.activate(appEntry(kBeta)), c.expected);
    // The press was sent either way; only an accepted one started the app.
    EXPECT_EQ(a.dock().pressLog(), std::vector<std::string>{"Beta"});
    EXPECT_EQ(a.isRunning(kBeta), c.answer == AXError::success);
  }
}

TEST(NativeActivation, ATileThatCannotBeFoundOrVerifiedIsUnavailableAndNotPressed) {
  {
    Activation a;  // installed, but not in the Dock
    EXPECT_EQ(a.activate(appEntry(kEpsilon)), Result::unavailable);
  }
  {
    Activation a;  // no AXPress among the tile's actions
    a.dock().tree()->removeAction(a.item(kAlpha).object, ax::kPress);
    EXPECT_EQ(a.activate(appEntry(kAlpha)), Result::unavailable);
  }
  {
    Activation a;  // the action names cannot be read
    a.dock().tree()->setActionNamesOverride(a.item(kAlpha).object, {AXError::cannotComplete, {}});
    EXPECT_EQ(a.activate(appEntry(kAlpha)), Result::unavailable);
  }
  {
    Activation a;  // the tile shows another app by the time it is checked
    // Shared between the closure stored in the tree and the test. The first URL read answers
    // Alpha, so the tile matches; the second answers Gamma, so the check before the press fails. A
    // count of 2 shows that both reads took place.
    auto reads = std::make_shared<std::atomic<int>>(0);
    a.dock().tree()->setComputedAttribute(a.item(kAlpha).object, ax::kURL, [reads] {
      return platform::AXResult<platform::AXValue>{AXError::success,
                                                   Url::fileURL(++*reads == 1 ? kAlpha : kGamma, true)};
    });
    EXPECT_EQ(a.activate(appEntry(kAlpha)), Result::unavailable);
    EXPECT_EQ(reads->load(), 2);
  }
  {
    Activation a;  // the same app on two tiles
    a.world.relaunchDock([](sim::SimDockOptions& options) {
      options.customize = [](sim::SimAccessibilityTree& tree, const sim::SimDockLayout& layout) {
        // The copy gets a role, subrole, URL and press action like a real tile, so being a second
        // match is what rules it out. Its URL is the link, which must count as the same app.
        auto copy = tree.addNode(layout.list, ax::kDockItemRole);
        tree.setAttribute(copy, ax::kSubrole, std::string(ax::kApplicationDockItem));
        tree.setAttribute(copy, ax::kURL, Url::fileURL(kAlphaLink, true));
        tree.setAction(copy, ax::kPress);
      };
    });
    EXPECT_EQ(a.activate(appEntry(kAlpha)), Result::unavailable);
  }
  {
    Activation a;  // more queued elements than the walk examines
    a.world.relaunchDock([](sim::SimDockOptions& options) { options.decoyGroups = 520; });
    EXPECT_EQ(a.activate(appEntry(kAlpha)), Result::unavailable);
  }
  {
    Activation a;  // a Dock too slow to walk within 0.3 s
    a.world.relaunchDock([](sim::SimDockOptions& options) { options.latency = 0.05; });
    const double start = a.world.dispatch.now();
    EXPECT_EQ(a.activate(appEntry(kGamma)), Result::unavailable);
    // The bound is the walk budget plus one message timeout, since a message sent just before the
    // budget runs out may still have to be waited for.
    EXPECT_LT(a.world.dispatch.now() - start, kPressWalkBudget + kPressMessagingTimeout);
    EXPECT_TRUE(a.dock().pressLog().empty());
  }
}

}  // namespace
}  // namespace velmora
