// The badge observer on a simulated Mac with a virtual clock: its 32 s of sampling pass at once.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/BadgeObserverMode.h"
#include "app/VelmoraDelegateTestSupport.h"

namespace velmora {
namespace {

namespace st = sim::testing;
using testing::ScratchFolder;

const std::string kAlpha = "/Applications/Alpha.app";  // pinned, runs: read as an entry and a probe
const std::string kBeta = "/Applications/Beta.app";    // pinned, no badge
const std::string kGamma = "/Applications/Gamma.app";  // runs without a pin: read as a probe only

sim::Scene observedScene() {
  PlistValue::Dictionary prefs{
      {"persistent-apps", PlistValue::Array{st::appTile(1, kAlpha, "Alpha", "local.qa.Alpha"),
                                            st::appTile(2, kBeta, "Beta", "local.qa.Beta")}},
      {"persistent-others", PlistValue::Array{}}};
  return st::dockScene(std::move(prefs), {st::sceneApp("local.qa.Alpha", "Alpha", true),
                                          st::sceneApp("local.qa.Beta", "Beta", false),
                                          st::sceneApp("local.qa.Gamma", "Gamma", true)});
}

// Runs the observer to its end and gives the file it left, checking what every run owes: status 0,
// the accessory policy, and one sample every 0.5 s from 0.5 s on until the first past 32 s, which is
// the one at 32.5 s.
Json observe(st::DockWorld& world) {
  ScratchFolder folder("badge-observer");
  const std::string output = folder.file("badges.json");
  const double wallStart = world.dispatch.wallNow();
  std::ostringstream errors;
  EXPECT_EQ(runBadgeObserver(world.services(), output, errors), 0);
  EXPECT_EQ(errors.str(), "");
  EXPECT_TRUE(world.mac->application().hasTerminated());
  EXPECT_EQ(world.services().application.activationPolicy(), platform::ActivationPolicy::accessory);

  std::ifstream in(output);
  Json samples = Json::parse(in, nullptr, false);
  EXPECT_TRUE(samples.is_array());
  EXPECT_EQ(samples.size(), 65u);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(samples[i].size(), 3u) << i;
    EXPECT_NEAR(samples[i].value("time", 0.0) - wallStart, kBadgeObservationInterval * double(i + 1), 0.01)
        << i;
  }
  return samples;
}

TEST(BadgeObserver, SamplesEveryHalfSecondForThirtyTwoSecondsAndFollowsABadgeThatChanges) {
  st::DockWorld world(observedScene());
  world.dock().setBadge(kAlpha, sim::SimDockBadge::text("3"));
  world.dock().setBadge(kGamma, sim::SimDockBadge::text("!"));
  // Between the ticks at 16.0 s and 16.5 s.
  world.dispatch.mainQueue().asyncAfter(
      16.25, [&] { world.dock().setBadge(kAlpha, sim::SimDockBadge::text("12+")); });

  const Json samples = observe(world);
  ASSERT_EQ(samples.size(), 65u);
  const Json before = {{kAlpha, "3"}, {kGamma, "!"}};
  const Json after = {{kAlpha, "12+"}, {kGamma, "!"}};
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(samples[i]["status"], "current") << i;
    EXPECT_EQ(samples[i]["labels"], i < 32 ? before : after) << i;
  }
}

TEST(BadgeObserver, WithoutADockEverySampleHasItsTimeAndStatusAndNoLabels) {
  st::DockWorld world(observedScene());
  world.dock().setBadge(kAlpha, sim::SimDockBadge::text("3"));
  world.dock().quit();
  for (const auto& sample : observe(world)) {
    EXPECT_EQ(sample["status"], "dock-unavailable");
    EXPECT_EQ(sample["labels"], Json::object());
  }
}

TEST(BadgeObserver, ProbesAreTheRegularRunningAppsWithABundle) {
  using platform::ActivationPolicy;
  const Url alpha = Url::fileURL(kAlpha, true);
  const std::vector<platform::RunningApplication> running = {
      {"local.qa.Alpha", alpha, 41, "Alpha", ActivationPolicy::regular},
      {std::nullopt, Url::fileURL("/Applications/Tool.app", true), 42, std::nullopt,
       ActivationPolicy::regular},
      {"local.qa.Agent", Url::fileURL("/Applications/Agent.app", true), 43, "Agent",
       ActivationPolicy::accessory},
      {"local.qa.Daemon", std::nullopt, 44, "Daemon", ActivationPolicy::regular},
  };
  const std::vector<DockEntry> expected = {
      {"probe-41", "Alpha", alpha, "local.qa.Alpha", DockEntryKind::app},
      {"probe-42", "Application", Url::fileURL("/Applications/Tool.app", true), std::nullopt,
       DockEntryKind::app},
  };
  EXPECT_EQ(badgeProbeEntries(running), expected);
}

}  // namespace
}  // namespace velmora
