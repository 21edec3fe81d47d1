#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DisplayedEntries.h"
#include "sim/SimTestSupport.h"

namespace velmora {
namespace {

using platform::ActivationPolicy;
using platform::RunningApplication;

constexpr double kNine = 1'700'000'000 + 9 * 3600;  // a morning's launch times, seconds since 1970

DockEntry app(std::string id, std::string title, const std::string& path,
              std::optional<std::string> bundleID) {
  return {std::move(id), std::move(title), Url::fileURL(path, true), std::move(bundleID), DockEntryKind::app};
}

DockEntry separator(std::string id) {
  return {std::move(id), "", std::nullopt, std::nullopt, DockEntryKind::separator};
}

RunningApplication running(const std::string& bundleID, const std::string& name,
                           std::optional<double> launchDate, std::optional<std::string> path = std::nullopt) {
  RunningApplication app;
  app.bundleIdentifier = bundleID;
  app.localizedName = name;
  app.bundleURL = Url::fileURL(path.value_or("/Applications/" + name + ".app"), true);
  app.launchDate = launchDate;
  return app;
}

// Finder, Alpha pinned, the others separator, a Docs folder and the Trash.
DockPreferences pinned() {
  DockPreferences preferences;
  preferences.entries = {
      app("finder", "Finder", "/System/Library/CoreServices/Finder.app", "com.apple.finder"),
      app("app-101", "Alpha", "/Applications/Alpha.app", "local.qa.Alpha"),
      separator(kSectionOthersID),
      {"other-201", "Docs", Url::fileURL("/Users/user/Documents", true), std::nullopt, DockEntryKind::folder},
      {"trash", "Trash", Url::fileURL("/Users/user/.Trash", true), std::nullopt, DockEntryKind::trash}};
  preferences.showRecents = false;
  return preferences;
}

std::vector<std::string> ids(const std::vector<DockEntry>& entries) {
  std::vector<std::string> result;
  for (const auto& entry : entries) result.push_back(entry.id);
  return result;
}

class Composition : public ::testing::Test {
 protected:
  std::vector<std::string> compose(const DockPreferences& preferences,
                                   const std::vector<RunningApplication>& apps,
                                   const std::optional<std::vector<Url>>& native = std::nullopt,
                                   const LiveDockSteps& steps = {}) {
    last = composeDisplayedEntries(preferences, apps, native, runningOrder, sim.services().files, steps);
    return ids(last);
  }

  sim::testing::SimTestMac sim;
  std::vector<std::string> runningOrder;
  std::vector<DockEntry> last;
};

TEST_F(Composition, RunningAppsEnterInLaunchOrderAndNewcomersGoToTheEnd) {
  DockPreferences preferences = pinned();
  auto alpha = running("local.qa.Alpha", "Alpha", kNine);  // pinned: never a running entry
  auto beta = running("local.qa.Beta", "Beta", kNine + 3600);
  auto gamma = running("local.qa.Gamma", "Gamma", kNine + 2 * 3600);
  auto delta = running("local.qa.Delta", "Delta", kNine + 3 * 3600);
  auto epsilon = running("local.qa.Epsilon", "Epsilon", kNine - 3600);

  // Epsilon launched before Beta, though the workspace lists it later.
  EXPECT_EQ(compose(preferences, {alpha, beta, epsilon}),
            (std::vector<std::string>{"finder", "app-101", "running-local.qa.Epsilon",
                                      "running-local.qa.Beta", kSectionOthersID, "other-201", "trash"}));
  compose(preferences, {alpha, beta, epsilon, gamma});
  compose(preferences, {alpha, beta, epsilon, delta});  // Gamma quit, Delta launched
  gamma.launchDate = kNine + 4 * 3600;
  EXPECT_EQ(compose(preferences, {gamma, alpha, beta, epsilon, delta}),
            (std::vector<std::string>{"finder", "app-101", "running-local.qa.Epsilon",
                                      "running-local.qa.Beta", "running-local.qa.Delta",
                                      "running-local.qa.Gamma", kSectionOthersID, "other-201", "trash"}));
  EXPECT_EQ(runningOrder, (std::vector<std::string>{"local.qa.Epsilon", "local.qa.Alpha", "local.qa.Beta",
                                                    "local.qa.Delta", "local.qa.Gamma"}));
  const DockEntry& entry = last[2];
  EXPECT_EQ(entry,
            (DockEntry{"running-local.qa.Epsilon", "Epsilon", Url::fileURL("/Applications/Epsilon.app", true),
                       "local.qa.Epsilon", DockEntryKind::app}));

  compose(preferences, {});
  EXPECT_TRUE(runningOrder.empty());
  EXPECT_EQ(last, preferences.entries);
}

TEST_F(Composition, AppsSeenTogetherWithoutDistinctLaunchDatesKeepTheWorkspacesOrder) {
  EXPECT_EQ(
      compose(pinned(), {running("local.qa.Y", "Y", std::nullopt), running("local.qa.X", "X", std::nullopt),
                         running("local.qa.W", "W", kNine), running("local.qa.V", "V", kNine)}),
      (std::vector<std::string>{"finder", "app-101", "running-local.qa.Y", "running-local.qa.X",
                                "running-local.qa.W", "running-local.qa.V", kSectionOthersID, "other-201",
                                "trash"}));
}

TEST_F(Composition, OnlyRunningAppsThatArePinnedNeitherByIdentifierNorByPathGetAnEntry) {
  DockPreferences preferences = pinned();
  preferences.entries.insert(preferences.entries.begin() + 2,
                             app("app-102", "Tool", "/Applications/Tool.app", std::nullopt));
  auto copyOfAlpha = running("local.qa.Alpha", "Alpha", kNine, "/Users/user/Applications/Alpha.app");
  auto atToolsPath = running("local.qa.Tool", "Tool", kNine, "/Applications/./Tool.app");
  auto withoutIdentifier = running("local.qa.None", "None", kNine);
  withoutIdentifier.bundleIdentifier.reset();
  auto withoutURL = running("local.qa.NoURL", "NoURL", kNine);
  withoutURL.bundleURL.reset();
  auto unnamed = running("local.qa.Zeta", "", kNine, "/Applications/Zeta Tool.app");
  unnamed.localizedName.reset();

  compose(preferences, {copyOfAlpha, atToolsPath, withoutIdentifier, withoutURL, unnamed});
  ASSERT_EQ(ids(last), (std::vector<std::string>{"finder", "app-101", "app-102", "running-local.qa.Zeta",
                                                 kSectionOthersID, "other-201", "trash"}));
  EXPECT_EQ(last[3].title, "Zeta Tool");
  EXPECT_EQ(last[3].url->absoluteString(), "file:///Applications/Zeta%20Tool.app/");
}

TEST_F(Composition, CanonicallyEquivalentIdentifiersAndPathsMatchTheirPins) {
  // The pins spell "é" precomposed; the running apps report it decomposed (e + U+0301).
  DockPreferences preferences = pinned();
  preferences.entries.insert(
      preferences.entries.begin() + 2,
      app("app-102", "Caf\u00e9", "/Applications/Caf\u00e9.app", "local.qa.Caf\u00e9"));
  preferences.entries.insert(
      preferences.entries.begin() + 3,
      app("app-103", "R\u00e9sum\u00e9", "/Applications/R\u00e9sum\u00e9.app", std::nullopt));
  auto cafe = running("local.qa.Cafe\u0301", "Cafe\u0301", kNine);
  auto resume = running("local.qa.Resume", "Resume", kNine, "/Applications/Re\u0301sume\u0301.app");
  auto other = running("local.qa.Cafe", "Cafe", kNine);  // no accent: a different app

  EXPECT_EQ(compose(preferences, {cafe, resume, other}),
            (std::vector<std::string>{"finder", "app-101", "app-102", "app-103", "running-local.qa.Cafe",
                                      kSectionOthersID, "other-201", "trash"}));
}

TEST_F(Composition, AtMostThreeRecentAppsThatAreNotShownYetFollowTheirSeparator) {
  DockPreferences preferences = pinned();
  preferences.showRecents = true;
  auto recent = [](int n, std::optional<std::string> bundleID, const std::string& path) {
    const std::string number = std::to_string(n);
    return DockEntry{"recent-" + number, "R" + number, Url::fileURL(path, true), std::move(bundleID),
                     DockEntryKind::app};
  };
  preferences.recentEntries = {recent(1, "local.qa.R1", "/Applications/R1.app"),
                               recent(2, "local.qa.Alpha", "/Applications/Alpha.app"),  // pinned
                               recent(3, std::nullopt, "/Applications/R3.app"),
                               recent(4, "local.qa.Beta", "/Applications/Beta.app"),  // has a running entry
                               recent(5, "local.qa.R5", "/Applications/R5.app"),
                               recent(6, "local.qa.R6", "/Applications/R6.app")};
  const std::vector<RunningApplication> apps = {running("local.qa.Beta", "Beta", kNine)};
  EXPECT_EQ(
      compose(preferences, apps),
      (std::vector<std::string>{"finder", "app-101", "running-local.qa.Beta", kSectionRecentsID, "recent-1",
                                "recent-3", "recent-5", kSectionOthersID, "other-201", "trash"}));

  preferences.recentEntries = {recent(2, "local.qa.Alpha", "/Applications/Alpha.app"),
                               recent(7, std::nullopt, "/Applications/Alpha.app")};  // the pin's path
  EXPECT_EQ(compose(preferences, apps),
            (std::vector<std::string>{"finder", "app-101", "running-local.qa.Beta", kSectionOthersID,
                                      "other-201", "trash"}));

  preferences.recentEntries = {recent(1, "local.qa.R1", "/Applications/R1.app")};
  preferences.showRecents = false;
  EXPECT_EQ(compose(preferences, apps),
            (std::vector<std::string>{"finder", "app-101", "running-local.qa.Beta", kSectionOthersID,
                                      "other-201", "trash"}));
}

TEST_F(Composition, WithoutAnOthersSeparatorTheBlockGoesAtTheEnd) {
  DockPreferences preferences;
  preferences.entries = {
      app("finder", "Finder", "/System/Library/CoreServices/Finder.app", "com.apple.finder")};
  EXPECT_EQ(compose(preferences, {running("local.qa.Beta", "Beta", kNine)}),
            (std::vector<std::string>{"finder", "running-local.qa.Beta"}));
}

TEST_F(Composition, TheLiveDockOrdersTheAppsThenWindowsArePlacedThenItsItemsAreMerged) {
  DockPreferences preferences = pinned();
  const std::vector<Url> native = {Url::fileURL("/System/Library/CoreServices/Finder.app", true),
                                   Url::fileURL("/Applications/Beta.app", true),
                                   Url::fileURL("/Applications/Alpha.app", true)};
  std::vector<std::string> calls;
  LiveDockSteps steps;
  steps.placeMinimizedWindows = [&](const std::vector<DockEntry>& entries) {
    calls.push_back("place after " + entries[1].id);
    auto placed = entries;
    placed.insert(placed.end() - 1,
                  DockEntry{"native-window-1", "Report", std::nullopt, std::nullopt, DockEntryKind::window});
    return placed;
  };
  steps.mergeLiveItems = [&](const std::vector<DockEntry>& entries) {
    calls.push_back("merge " + std::to_string(entries.size()));
    return entries;
  };
  EXPECT_EQ(compose(preferences, {running("local.qa.Beta", "Beta", kNine)}, native, steps),
            (std::vector<std::string>{"finder", "running-local.qa.Beta", "app-101", kSectionOthersID,
                                      "other-201", "native-window-1", "trash"}));
  EXPECT_EQ(calls, (std::vector<std::string>{"place after running-local.qa.Beta", "merge 7"}));
}

TEST(RegularRunningApplications, KeepsRegularLiveAppsOtherThanThisOne) {
  auto make = [](std::optional<std::string> id, ActivationPolicy policy, bool terminated) {
    RunningApplication app;
    app.bundleIdentifier = std::move(id);
    app.activationPolicy = policy;
    app.isTerminated = terminated;
    return app;
  };
  const std::vector<RunningApplication> apps = {make("local.qa.A", ActivationPolicy::regular, false),
                                                make("local.qa.B", ActivationPolicy::accessory, false),
                                                make("local.qa.C", ActivationPolicy::regular, true),
                                                make("local.tovan.Velmora", ActivationPolicy::regular, false),
                                                make(std::nullopt, ActivationPolicy::regular, false),
                                                make("local.qa.D", ActivationPolicy::prohibited, false)};
  auto kept = [&](const std::optional<std::string>& own) {
    std::vector<std::string> result;
    for (const auto& app : regularRunningApplications(apps, own))
      result.push_back(app.bundleIdentifier.value_or("-"));
    return result;
  };
  EXPECT_EQ(kept("local.tovan.Velmora"), (std::vector<std::string>{"local.qa.A", "-"}));
  EXPECT_EQ(kept(std::nullopt), (std::vector<std::string>{"local.qa.A", "local.tovan.Velmora"}));
}

}  // namespace
}  // namespace velmora
