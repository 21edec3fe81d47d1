/*
 * Tests how the permission setup moves between its states on a simulated Mac, and when its window
 * opens, closes or stores completion. Trust and the result of a Dock read feed one rule that
 * yields the state, and the controller applies it again as checks and monitoring ticks run. A
 * probe stays in flight until a test runs the simulated queue to idle, so assertions placed before
 * that see the state in mid-probe. Trust, the Dock and stored settings have to be in place before
 * the call that reads them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/LaunchRules.h"
#include "app/PermissionSetupController.h"
#include "kit/Application.h"
#include "sim/SimDockTestSupport.h"

namespace velmora {
namespace {

using sim::testing::DockWorld;

TEST(DockPermissionState, TheRuleAndItsRawValues) {
  // Trust is weighed first: without it the result is accessNeeded even when the Dock status is
  // current. With trust, no status means checking, current means ready, and the other statuses
  // listed here come out as dockUnavailable.
  struct Case {
    bool trusted;
    std::optional<DockBadgeStatus> status;
    DockPermissionState expected;
  };
  // In this order the raw values run: access-needed, checking-live-dock, verified, access-needed,
  // live-dock-unavailable, verified.
  const std::vector<Case> cases = {
      {false, std::nullopt, DockPermissionState::accessNeeded},
      {true, std::nullopt, DockPermissionState::checking},
      {true, DockBadgeStatus::current, DockPermissionState::ready},
      {false, DockBadgeStatus::current, DockPermissionState::accessNeeded},
      {true, DockBadgeStatus::dockUnavailable, DockPermissionState::dockUnavailable},
      {true, DockBadgeStatus::current, DockPermissionState::ready},
      {true, DockBadgeStatus::partial, DockPermissionState::dockUnavailable},
      {true, DockBadgeStatus::permissionRequired, DockPermissionState::dockUnavailable},
  };
  std::vector<std::string> raw;
  for (const auto& c : cases) {
    const DockPermissionState state = decidePermissionState(c.trusted, c.status);
    EXPECT_EQ(state, c.expected) << c.trusted << " "
                                 << (c.status ? dockBadgeStatusText(*c.status) : "(none)");
    raw.emplace_back(rawValue(state));
    EXPECT_EQ(dockPermissionState(rawValue(state)), state);
  }
  // Eight cases ran, but the expected list names the first six; the last two repeat the
  // live-dock-unavailable word and are dropped before the comparison.
  raw.resize(6);
  EXPECT_EQ(raw, (std::vector<std::string>{"access-needed", "checking-live-dock", "verified", "access-needed",
                                           "live-dock-unavailable", "verified"}));
  // Parsing is exact: ready is the enumerator's name while its raw value is verified, and a
  // capital letter or a trailing space already makes the text unknown.
  for (const char* text : {"ready", "", "Verified", "verified "}) {
    EXPECT_EQ(dockPermissionState(text), std::nullopt) << '"' << text << '"';
  }
}

// The wizard on a simulated Mac whose Dock shows Finder and one pinned app; trusted unless a test
// says otherwise.
struct WizardWorld {
  WizardWorld()
      : world(sim::testing::sceneWithPinnedApps(1, 1)),
        app(world.services()),
        wizard(PermissionSetupController::make(app, world.services(), world.services().userDefaults)) {
    wizard->setStateDidChange([this] { changes.push_back(wizard->state()); });
    wizard->setArtworkStatusSource([this] { return artworkStatus; });
  }
  // The artwork's status word recorded, as the artwork controller records it.
  void recordArtworkStatus(NativeArtworkStatus status) {
    // std::exchange stores the new status first and hands the old one to the controller, so a look
    // at the status source during the call gives the new word while the argument gives the
    // previous one.
    wizard->artworkStatusChanged(std::exchange(artworkStatus, status));
  }
  // A launch after setup was done before, with the first probe run to its end.
  void startAfterCompletedSetup(bool present) {
    // 3 is the revision that finishSetup stores. It is written before monitoring starts, because
    // the start is where a completed, trusted setup is kept from opening its window.
    settings().set(SettingKey::permissionSetupRevision, PlistValue(3));
    wizard->startPermissionMonitoring(present);
    world.dispatch.runUntilIdle();
  }
  void setTrusted(bool trusted) { world.accessibility().setTrusted(trusted); }
  double now() { return world.dispatch.now(); }
  platform::UserDefaults& settings() { return world.services().userDefaults; }

  DockWorld world;
  kit::Application app;
  std::shared_ptr<PermissionSetupController> wizard;
  NativeArtworkStatus artworkStatus = NativeArtworkStatus::notRead;
  std::vector<DockPermissionState> changes;
};

TEST(PermissionSetupController, MonitoringProbesAtOnceThenAtMostEveryFiveSeconds) {
  WizardWorld w;
  EXPECT_EQ(w.wizard->state(), DockPermissionState::checking);
  const double start = w.now();
  w.wizard->startPermissionMonitoring(false);
  // The distant past holds no first check back.
  EXPECT_TRUE(w.wizard->isProbeInFlight());
  EXPECT_EQ(w.wizard->lastCheck(), start);
  EXPECT_TRUE(w.wizard->isMonitoring());

  w.world.dispatch.runUntilIdle();
  EXPECT_FALSE(w.wizard->isProbeInFlight());
  EXPECT_EQ(w.wizard->state(), DockPermissionState::ready);
  EXPECT_EQ(w.changes, std::vector{DockPermissionState::ready});

  // The first four one-second steps fall inside the spacing: at start + 4 the last check is still
  // start, and the fifth step, at start + 5, probes again.
  for (int tick = 1; tick <= 4; ++tick) {
    w.world.dispatch.advance(1.0);
    EXPECT_EQ(w.wizard->lastCheck(), start) << "tick " << tick;
  }
  w.world.dispatch.advance(1.0);
  EXPECT_EQ(w.wizard->lastCheck(), start + 5.0);
  // A re-check of a verified setup shows ready throughout and reports no change.
  EXPECT_EQ(w.wizard->state(), DockPermissionState::ready);
  EXPECT_EQ(w.changes.size(), 1u);
}

TEST(PermissionSetupController, LostTrustDropsToAccessNeededAndItsReturnProbesAtOnce) {
  for (bool present : {true, false}) {
    SCOPED_TRACE(present ? "present" : "not present");
    WizardWorld w;
    w.startAfterCompletedSetup(present);
    ASSERT_EQ(w.wizard->state(), DockPermissionState::ready);
    EXPECT_FALSE(w.wizard->isSetupWindowVisible());
    const double probed = w.wizard->lastCheck();

    w.setTrusted(false);
    const std::int64_t generation = w.wizard->generation();
    w.world.dispatch.advance(1.0);
    EXPECT_EQ(w.wizard->state(), DockPermissionState::accessNeeded);
    EXPECT_GT(w.wizard->generation(), generation);
    // The window comes forward by itself only when the launch allowed it.
    EXPECT_EQ(w.wizard->isSetupWindowVisible(), present);

    w.setTrusted(true);
    w.world.dispatch.advance(1.0);
    EXPECT_GT(w.wizard->lastCheck(), probed);
    // The new probe comes about two seconds after the old one, one step to lose trust and one to
    // regain it. Being under the spacing shows that a return of trust does not wait for the five
    // seconds to pass.
    EXPECT_LT(w.wizard->lastCheck() - probed, PermissionSetupController::kProbeSpacing);
    w.world.dispatch.runUntilIdle();
    EXPECT_EQ(w.wizard->state(), DockPermissionState::ready);
  }
}

TEST(PermissionSetupController, AProbeOvertakenByATrustChangeOrAStopIsNotApplied) {
  {
    WizardWorld w;
    // Monitoring is not started here, so no tick can begin a second probe and hide whether the old
    // result was applied.
    w.wizard->checkPermissions(false);
    ASSERT_TRUE(w.wizard->isProbeInFlight());
    w.setTrusted(false);
    w.wizard->checkPermissions(false);
    EXPECT_EQ(w.wizard->state(), DockPermissionState::accessNeeded);
    w.setTrusted(true);  // trusted again by the time the old probe ends: still not applied
    w.world.dispatch.runUntilIdle();
    EXPECT_FALSE(w.wizard->isProbeInFlight());
    EXPECT_EQ(w.wizard->state(), DockPermissionState::accessNeeded);
  }
  {
    WizardWorld w;
    w.wizard->startPermissionMonitoring(true);
    ASSERT_TRUE(w.wizard->isSetupWindowVisible());
    w.wizard->closePermissionSetup();
    w.world.dispatch.runUntilIdle();
    EXPECT_EQ(w.wizard->state(), DockPermissionState::checking);
    EXPECT_FALSE(w.wizard->isMonitoring());
    EXPECT_FALSE(w.wizard->isSetupWindowVisible());
    const double last = w.wizard->lastCheck();
    // Ten seconds cover two spacings of five, enough for a surviving monitor to move lastCheck.
    w.world.dispatch.advance(10.0);
    EXPECT_EQ(w.wizard->lastCheck(), last);
  }
}

TEST(PermissionSetupController, AnUnreadableDockLeavesTheSetupUnavailableUntilARetryReadsIt) {
  WizardWorld w;
  w.world.dock().quit();
  w.wizard->startPermissionMonitoring(false);
  w.world.dispatch.runUntilIdle();
  EXPECT_EQ(w.wizard->state(), DockPermissionState::dockUnavailable);

  w.world.dock().launch();
  w.wizard->checkAgain();
  // From dockUnavailable a retry shows checking again, unlike the re-check of a ready setup, so it
  // is reported as a change. The initial checking is not in the list below because no change led
  // to it.
  EXPECT_EQ(w.wizard->state(), DockPermissionState::checking);
  w.world.dispatch.runUntilIdle();
  EXPECT_EQ(w.wizard->state(), DockPermissionState::ready);
  EXPECT_EQ(w.changes, (std::vector{DockPermissionState::dockUnavailable, DockPermissionState::checking,
                                    DockPermissionState::ready}));
}

TEST(PermissionSetupController, TheWindowOpensAtLaunchUnlessSetupIsDoneAndTrusted) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> revision;
    bool trusted;
    bool present;
    bool opens;
  };
  // The window needs the caller's leave and a reason: no completed revision 3, or no trust.
  // Revision 2 with trust opens it, revision 3 with trust does not, and with present false it
  // stays shut even when both are lacking.
  for (const Case& c :
       {Case{"completed and trusted", 3, true, true, false},
        Case{"completed, not trusted", 3, false, true, true}, Case{"older revision", 2, true, true, true},
        Case{"never set up", std::nullopt, true, true, true},
        Case{"never set up, not presenting", std::nullopt, false, false, false}}) {
    SCOPED_TRACE(c.name);
    WizardWorld w;
    if (c.revision) w.settings().set(SettingKey::permissionSetupRevision, PlistValue(*c.revision));
    w.setTrusted(c.trusted);
    w.wizard->startPermissionMonitoring(c.present);
    EXPECT_EQ(w.wizard->isSetupWindowVisible(), c.opens);
    EXPECT_EQ(w.wizard->windowPresentations(), c.opens ? 1 : 0);
    EXPECT_EQ(w.wizard->state(),
              c.trusted ? DockPermissionState::checking : DockPermissionState::accessNeeded);
  }
}

TEST(PermissionSetupController, DoneStoresTheRevisionOnlyOnceVerified) {
  WizardWorld w;
  w.settings().set(SettingKey::nativeArtwork, PlistValue("no"));  // not a Boolean: artwork counts as on
  EXPECT_TRUE(w.wizard->nativeArtworkEnabled());
  w.wizard->presentSetupWindow();
  w.world.dispatch.runUntilIdle();
  ASSERT_EQ(w.wizard->state(), DockPermissionState::ready);

  // Artwork on and not captured yet: nothing stored, a forced check instead.
  w.world.dispatch.advance(0.5);
  w.wizard->finishSetup();
  // The clock moved only half a second since the previous check, well inside the spacing, so
  // equality with now shows that the check was forced.
  EXPECT_EQ(w.wizard->lastCheck(), w.now());
  EXPECT_FALSE(w.wizard->isSetupPreviouslyCompleted());
  EXPECT_TRUE(w.wizard->isSetupWindowVisible());
  w.world.dispatch.runUntilIdle();

  w.recordArtworkStatus(NativeArtworkStatus::current);
  w.wizard->finishSetup();
  EXPECT_EQ(w.settings().integerForKey(SettingKey::permissionSetupRevision), 3);
  EXPECT_TRUE(w.wizard->isSetupPreviouslyCompleted());
  EXPECT_FALSE(w.wizard->isSetupWindowVisible());

  // With artwork off its status no longer counts.
  w.settings().set(SettingKey::nativeArtwork, PlistValue(false));
  w.recordArtworkStatus(NativeArtworkStatus::disabled);
  EXPECT_TRUE(w.wizard->isSetupVerified());
  w.setTrusted(false);
  // No check runs after trust is withdrawn, so the answer has to come from the trust of this
  // moment and not from the last state reached.
  EXPECT_FALSE(w.wizard->isSetupVerified());
}

TEST(PermissionSetupController, LosingScreenRecordingAfterACaptureBringsTheWindowForward) {
  for (bool present : {true, false}) {
    SCOPED_TRACE(present ? "present" : "not present");
    WizardWorld w;
    w.startAfterCompletedSetup(present);

    w.recordArtworkStatus(NativeArtworkStatus::screenRecordingRequired);  // after "not-read": no presentation
    EXPECT_EQ(w.wizard->windowPresentations(), 0);
    w.recordArtworkStatus(NativeArtworkStatus::current);
    w.recordArtworkStatus(NativeArtworkStatus::screenRecordingRequired);
    EXPECT_EQ(w.wizard->artworkStatus(), NativeArtworkStatus::screenRecordingRequired);
    // Coming forward takes a step from current to screenRecordingRequired and a launch that
    // allowed presenting. The earlier change from notRead shows that the new status alone is not
    // enough.
    EXPECT_EQ(w.wizard->windowPresentations(), present ? 1 : 0);
  }
}

TEST(PermissionSetupController, AllowAccessPromptsOpensPrivacyAndChecks) {
  WizardWorld w;
  w.setTrusted(false);
  // One call has three effects, checked in turn: the system prompt, the opened pane, and a check
  // that turns the initial checking into accessNeeded.
  w.wizard->requestAccess();
  EXPECT_EQ(w.world.accessibility().promptCount(), 1u);
  const auto opened = w.world.mac->workspace().openLog();
  ASSERT_EQ(opened.size(), 1u);
  ASSERT_EQ(opened[0].urls.size(), 1u);
  EXPECT_EQ(opened[0].urls[0].absoluteString(), kPrivacySecurityPane);
  EXPECT_EQ(w.wizard->state(), DockPermissionState::accessNeeded);
}

}  // namespace
}  // namespace velmora
