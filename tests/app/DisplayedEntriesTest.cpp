/*
 * Checks how the list of Dock entries is put together from pinned entries, running apps, recent
 * apps, an optional live order and two live steps, and which running apps count as regular. The
 * tests build small inputs, pass them to composeDisplayedEntries and compare identifiers or whole
 * entries. The running order is handed in and changed by the call, so compositions within one test
 * build on those before them. The later tests also pass a memo with what was read, count how often
 * a step runs, and compare the kept answer with a fresh one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/DisplayedEntries.h"
#include "sim/SimTestSupport.h"

namespace velmora {
namespace {

using platform::ActivationPolicy;
using platform::RunningApplication;

// Only the distances from this value matter to the tests: kNine - 3600 is an hour earlier, kNine +
// 60 a minute later.
constexpr double kNine = 1'700'000'000 + 9 * 3600;  // a morning's launch times, seconds since 1970

// The true passed to fileURL marks a directory, which is why the URL of an .app bundle ends in a
// slash. An entry made without a bundleID can be matched with a running app by its path alone.
DockEntry app(std::string id, std::string title, const std::string& path,
              std::optional<std::string> bundleID) {
  return {std::move(id), std::move(title), Url::fileURL(path, true), std::move(bundleID), DockEntryKind::app};
}

DockEntry separator(std::string id) {
  return {std::move(id), "", std::nullopt, std::nullopt, DockEntryKind::separator};
}

// Without a path the bundle's URL comes from the name, so a running "Beta" sits at
// /Applications/Beta.app and can match a pin by path as well as by identifier. A test that wants a
// missing identifier, URL or name resets that field afterwards.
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
  // Callers rely on the positions: the separator is at index 2, so inserting at begin() + 2 adds a
  // pinned app right after Alpha and before the others section.
  preferences.entries = {
      app("finder", "Finder", "/System/Library/CoreServices/Finder.app", "com.apple.finder"),
      app("app-101", "Alpha", "/Applications/Alpha.app", "local.qa.Alpha"),
      separator(kSectionOthersID),
      {"other-201", "Docs", Url::fileURL("/Users/user/Documents", true), std::nullopt, DockEntryKind::folder},
      {"trash", "Trash", Url::fileURL("/Users/user/.Trash", true), std::nullopt, DockEntryKind::trash}};
  // Recent apps are off here, so a test that wants them must turn them on and fill recentEntries.
  preferences.showRecents = false;
  return preferences;
}

std::vector<std::string> ids(const std::vector<DockEntry>& entries) {
  std::vector<std::string> result;
  for (const auto& entry : entries) result.push_back(entry.id);
  return result;
}

// Every field of each entry, readable in a failure.
std::vector<std::string> described(const std::vector<DockEntry>& entries) {
  // A missing URL or bundle identifier prints as "-", so a field that goes from absent to present
  // changes the string.
  std::vector<std::string> result;
  for (const auto& entry : entries) {
    result.push_back(entry.id + "|" + entry.title + "|" + (entry.url ? entry.url->absoluteString() : "-") +
                     "|" + entry.bundleID.value_or("-") + "|" + std::string(rawValue(entry.kind)));
  }
  return result;
}

class Composition : public ::testing::Test {
 protected:
  // Works on the fixture's runningOrder, which the composition rewrites, and stores the full
  // result in last. The returned identifiers serve the order checks; fields such as title and URL
  // are read from last.
  std::vector<std::string> compose(const DockPreferences& preferences,
                                   const std::vector<RunningApplication>& apps,
                                   const std::optional<std::vector<Url>>& native = std::nullopt,
                                   const LiveDockSteps& steps = {}) {
    last = composeDisplayedEntries(preferences, apps, native, runningOrder, sim.services().files, steps);
    return ids(last);
  }

  sim::testing::SimTestMac sim;
  // Carries the order from one compose call to the next within a test. GoogleTest builds a new
  // fixture for each test, so it starts out empty there.
  std::vector<std::string> runningOrder;
  std::vector<DockEntry> last;
};

// Follows the running order over several compositions. At first sight the apps are sorted by
// launch date: Epsilon at kNine - 3600, Alpha at kNine, Beta an hour later. After that, known apps
// keep their places, missing ones are dropped and new ones are appended.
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
  // Gamma comes back with a launch date an hour after Delta's. The composition without it has
  // already removed its old place, so it now goes behind Delta, although the workspace lists it
  // first.
  gamma.launchDate = kNine + 4 * 3600;
  EXPECT_EQ(compose(preferences, {gamma, alpha, beta, epsilon, delta}),
            (std::vector<std::string>{"finder", "app-101", "running-local.qa.Epsilon",
                                      "running-local.qa.Beta", "running-local.qa.Delta",
                                      "running-local.qa.Gamma", kSectionOthersID, "other-201", "trash"}));
  // Alpha holds a place in the order even though its pin keeps it from getting a running entry.
  EXPECT_EQ(runningOrder, (std::vector<std::string>{"local.qa.Epsilon", "local.qa.Alpha", "local.qa.Beta",
                                                    "local.qa.Delta", "local.qa.Gamma"}));
  // Index 2 is the first place after the two pins. The whole entry is compared, which fixes the id
  // as "running-" plus the bundle identifier and the title as the app's localized name.
  const DockEntry& entry = last[2];
  EXPECT_EQ(entry,
            (DockEntry{"running-local.qa.Epsilon", "Epsilon", Url::fileURL("/Applications/Epsilon.app", true),
                       "local.qa.Epsilon", DockEntryKind::app}));

  // With nothing running the order is emptied and the pinned entries come back unchanged, so no
  // place is held for apps that might return.
  compose(preferences, {});
  EXPECT_TRUE(runningOrder.empty());
  EXPECT_EQ(last, preferences.entries);
}

// Y and X have no launch date and W and V share one, so dates cannot rank the apps within either
// pair. The input runs against the alphabet, so sorting ties by name or identifier would break the
// expected order.
TEST_F(Composition, AppsSeenTogetherWithoutDistinctLaunchDatesKeepTheWorkspacesOrder) {
  EXPECT_EQ(
      compose(pinned(), {running("local.qa.Y", "Y", std::nullopt), running("local.qa.X", "X", std::nullopt),
                         running("local.qa.W", "W", kNine), running("local.qa.V", "V", kNine)}),
      (std::vector<std::string>{"finder", "app-101", "running-local.qa.Y", "running-local.qa.X",
                                "running-local.qa.W", "running-local.qa.V", kSectionOthersID, "other-201",
                                "trash"}));
}

// Five running apps are offered and only Zeta gets an entry. A pin claims an app when either the
// identifier or the path agrees, and an app that lacks an identifier or a URL is left out.
TEST_F(Composition, OnlyRunningAppsThatArePinnedNeitherByIdentifierNorByPathGetAnEntry) {
  DockPreferences preferences = pinned();
  // Tool is pinned without an identifier, so only its path can claim the running copy.
  preferences.entries.insert(preferences.entries.begin() + 2,
                             app("app-102", "Tool", "/Applications/Tool.app", std::nullopt));
  // Has the pinned Alpha's identifier but a different path: the identifier is enough for a match.
  auto copyOfAlpha = running("local.qa.Alpha", "Alpha", kNine, "/Users/user/Applications/Alpha.app");
  // The "/./" has to be normalised away before this path equals the pin's /Applications/Tool.app.
  auto atToolsPath = running("local.qa.Tool", "Tool", kNine, "/Applications/./Tool.app");
  auto withoutIdentifier = running("local.qa.None", "None", kNine);
  // A running entry's id is built from the bundle identifier, so without one there is nothing to
  // name the entry by.
  withoutIdentifier.bundleIdentifier.reset();
  auto withoutURL = running("local.qa.NoURL", "NoURL", kNine);
  withoutURL.bundleURL.reset();
  // The name is reset below, so the title has to come from the bundle's file name.
  auto unnamed = running("local.qa.Zeta", "", kNine, "/Applications/Zeta Tool.app");
  unnamed.localizedName.reset();

  compose(preferences, {copyOfAlpha, atToolsPath, withoutIdentifier, withoutURL, unnamed});
  // Stops the test on a mismatch, because the lines below read last[3], which would be out of
  // range in a shorter list.
  ASSERT_EQ(ids(last), (std::vector<std::string>{"finder", "app-101", "app-102", "running-local.qa.Zeta",
                                                 kSectionOthersID, "other-201", "trash"}));
  // The title drops the .app extension and keeps the space, while the URL encodes the space as
  // %20.
  EXPECT_EQ(last[3].title, "Zeta Tool");
  EXPECT_EQ(last[3].url->absoluteString(), "file:///Applications/Zeta%20Tool.app/");
}

// Comparing bytes would fail here: in UTF-8 the precomposed é is C3 A9 and the decomposed one 65
// CC 81. Both the identifier and the path comparison must treat them as equal, or a pinned app
// would show a second time as a running one.
TEST_F(Composition, CanonicallyEquivalentIdentifiersAndPathsMatchTheirPins) {
  // The pins spell "é" precomposed; the running apps report it decomposed (e + U+0301).
  DockPreferences preferences = pinned();
  preferences.entries.insert(
      preferences.entries.begin() + 2,
      app("app-102", "Caf\u00e9", "/Applications/Caf\u00e9.app", "local.qa.Caf\u00e9"));
  preferences.entries.insert(
      preferences.entries.begin() + 3,
      app("app-103", "R\u00e9sum\u00e9", "/Applications/R\u00e9sum\u00e9.app", std::nullopt));
  // Agrees with its pin by identifier and by path, since the helper derives the path from the
  // name.
  auto cafe = running("local.qa.Cafe\u0301", "Cafe\u0301", kNine);
  // This identifier matches no pin, so only the path can tie the app to app-103.
  auto resume = running("local.qa.Resume", "Resume", kNine, "/Applications/Re\u0301sume\u0301.app");
  auto other = running("local.qa.Cafe", "Cafe", kNine);  // no accent: a different app

  EXPECT_EQ(compose(preferences, {cafe, resume, other}),
            (std::vector<std::string>{"finder", "app-101", "app-102", "app-103", "running-local.qa.Cafe",
                                      kSectionOthersID, "other-201", "trash"}));
}

// The limit applies after filtering. Of the six candidates, 2 is pinned and 4 has a running entry,
// which leaves 1, 3, 5 and 6; the first three are taken and 6 is dropped. Cutting to three first
// would leave only 1 and 3.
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

  // One candidate matches Alpha's pin by identifier, the other by path. None remains, so the
  // recents separator is left out too instead of standing alone.
  preferences.recentEntries = {recent(2, "local.qa.Alpha", "/Applications/Alpha.app"),
                               recent(7, std::nullopt, "/Applications/Alpha.app")};  // the pin's path
  EXPECT_EQ(compose(preferences, apps),
            (std::vector<std::string>{"finder", "app-101", "running-local.qa.Beta", kSectionOthersID,
                                      "other-201", "trash"}));

  // The first list showed that this candidate qualifies, so its absence now comes from showRecents
  // alone.
  preferences.recentEntries = {recent(1, "local.qa.R1", "/Applications/R1.app")};
  preferences.showRecents = false;
  EXPECT_EQ(compose(preferences, apps),
            (std::vector<std::string>{"finder", "app-101", "running-local.qa.Beta", kSectionOthersID,
                                      "other-201", "trash"}));
}

// Running entries otherwise go in front of the others separator; with none to insert before, they
// are appended.
TEST_F(Composition, WithoutAnOthersSeparatorTheBlockGoesAtTheEnd) {
  DockPreferences preferences;
  preferences.entries = {
      app("finder", "Finder", "/System/Library/CoreServices/Finder.app", "com.apple.finder")};
  EXPECT_EQ(compose(preferences, {running("local.qa.Beta", "Beta", kNine)}),
            (std::vector<std::string>{"finder", "running-local.qa.Beta"}));
}

// The live order may move pins: Finder, Beta, Alpha puts the running Beta ahead of the pinned
// Alpha. Both steps record what they receive, which shows the stage at which each is called.
TEST_F(Composition, TheLiveDockOrdersTheAppsThenWindowsArePlacedThenItsItemsAreMerged) {
  DockPreferences preferences = pinned();
  const std::vector<Url> native = {Url::fileURL("/System/Library/CoreServices/Finder.app", true),
                                   Url::fileURL("/Applications/Beta.app", true),
                                   Url::fileURL("/Applications/Alpha.app", true)};
  std::vector<std::string> calls;
  LiveDockSteps steps;
  steps.placeMinimizedWindows = [&](const std::vector<DockEntry>& entries) {
    // The second entry is already Beta here, so the live order has been applied before windows are
    // placed.
    calls.push_back("place after " + entries[1].id);
    auto placed = entries;
    // Inserts before the last entry, the Trash, and so raises the count from six to seven.
    placed.insert(placed.end() - 1,
                  DockEntry{"native-window-1", "Report", std::nullopt, std::nullopt, DockEntryKind::window});
    return placed;
  };
  steps.mergeLiveItems = [&](const std::vector<DockEntry>& entries) {
    // A size of 7 shows that the merge receives the list with the placed window, not the one from
    // before that step.
    calls.push_back("merge " + std::to_string(entries.size()));
    return entries;
  };
  EXPECT_EQ(compose(preferences, {running("local.qa.Beta", "Beta", kNine)}, native, steps),
            (std::vector<std::string>{"finder", "running-local.qa.Beta", "app-101", kSectionOthersID,
                                      "other-201", "native-window-1", "trash"}));
  EXPECT_EQ(calls, (std::vector<std::string>{"place after running-local.qa.Beta", "merge 7"}));
}

// Everything one composition reads, with live steps that read only the windows and the live items.
struct CompositionInputs {
  DockPreferences preferences;
  std::vector<RunningApplication> apps;
  // Without a value there is no live order, and the pins keep the order of the preferences.
  std::optional<std::vector<Url>> native;
  std::vector<NativeDockWindow> windows;
  std::vector<NativeDockItem> items;

  // The lambdas hold this and a reference to calls, so both must outlive the returned steps.
  // Windows and items are read when a step runs, not when it is made.
  LiveDockSteps steps(int& calls) const {
    LiveDockSteps steps;
    steps.placeMinimizedWindows = [this, &calls](const std::vector<DockEntry>& entries) {
      // Counts runs of the placement step only; the tests take this as the number of compositions
      // really carried out.
      ++calls;
      std::vector<DockEntry> placed;
      for (const auto& window : windows) placed.push_back(windowEntry(window));
      return placeWindowEntries(placed, entries);
    };
    // The live items' titles stand in for the merge: it reads the items and nothing else.
    steps.mergeLiveItems = [this](const std::vector<DockEntry>& entries) {
      auto merged = entries;
      for (const auto& item : items)
        merged.push_back({item.token, item.title, item.url, std::nullopt, DockEntryKind::url});
      return merged;
    };
    return steps;
  }
};

// A kept composition answers exactly what composing again gives, whichever input changed, and leaves
// the running order as composing again leaves it.
TEST_F(Composition, AKeptCompositionSeesEveryChangeOfItsInputs) {
  // Builds fresh inputs for each case, so one change cannot leak into the next. The live order
  // names Beta before Alpha while the pins have Alpha first, which makes the loss of that order
  // visible in the result.
  auto initial = [] {
    CompositionInputs in;
    in.preferences = pinned();
    in.preferences.entries.insert(in.preferences.entries.begin() + 2,
                                  app("app-102", "Beta", "/Applications/Beta.app", "local.qa.Beta"));
    in.preferences.showRecents = true;
    in.preferences.recentEntries = {
        app("recent-1", "Epsilon", "/Applications/Epsilon.app", "local.qa.Epsilon")};
    in.apps = {running("local.qa.Beta", "Beta", kNine), running("local.qa.Gamma", "Gamma", kNine + 60),
               running("local.qa.Delta", "Delta", kNine + 120)};
    // Beta through a link: the live order holds only while it exists.
    std::vector<Url> native;
    for (const char* path : {"/System/Library/CoreServices/Finder.app", "/Applications/Links/Beta.app",
                             "/Applications/Alpha.app", "/Applications/Gamma.app", "/Applications/Delta.app",
                             "/Applications/Epsilon.app"}) {
      native.push_back(Url::fileURL(path, true));
    }
    in.native = native;
    return in;
  };
  // change runs after the kept result has been reused once. before adjusts the inputs ahead of the
  // first composition and does nothing unless a case sets it.
  struct Case {
    const char* name;
    std::function<void(CompositionInputs&, std::vector<std::string>& runningOrder)> change;
    std::function<void(CompositionInputs&)> before = [](CompositionInputs&) {};  // the first composition's
  };
  // Each case alters one thing the composition depends on. Reversing the running order needs the
  // live order removed first, since that would otherwise fix the places of Gamma and Delta. Beta,
  // Gamma, Delta then becomes Delta, Gamma, Beta, and the two unpinned apps swap.
  const std::vector<Case> cases{
      {"a pin renamed", [](auto& in, auto&) { in.preferences.entries[1].title = "Alpha 2"; }},
      {"recent apps hidden", [](auto& in, auto&) { in.preferences.showRecents = false; }},
      {"a recent app renamed", [](auto& in, auto&) { in.preferences.recentEntries[0].title = "Epsilon 2"; }},
      {"an app launched",
       [](auto& in, auto&) { in.apps.push_back(running("local.qa.Zeta", "Zeta", kNine)); }},
      {"an app quit", [](auto& in, auto&) { in.apps.pop_back(); }},
      {"a running app renamed", [](auto& in, auto&) { in.apps[1].localizedName = "Gamma 2"; }},
      // The live order, when it holds, orders the running apps too.
      {"the running order changed elsewhere",
       [](auto&, auto& runningOrder) { std::reverse(runningOrder.begin(), runningOrder.end()); },
       [](auto& in) { in.native.reset(); }},
      {"the live app order lost", [](auto& in, auto&) { in.native.reset(); }},
      {"a window minimized",
       [](auto& in, auto&) {
         in.windows.push_back({"native-window-7", "Report", std::nullopt, std::nullopt});
       }},
      {"a live item added",
       [](auto& in, auto&) {
         in.items.push_back({"native-item-3", "Safari", "AXHandoffDockItem", std::nullopt, {}});
       }},
      {"a link removed on the disk",
       [this](auto&, auto&) { ASSERT_TRUE(sim.mac.diskRoot().remove("/Applications/Links")); }},
  };
  platform::Files& files = sim.services().files;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The cases share one simulated disk, so a link left by the previous one is removed first. The
    // result is ignored because the link may be absent, as in the first case.
    sim.mac.diskRoot().remove("/Applications/Links");
    ASSERT_TRUE(sim.mac.diskRoot().createSymlink("/Applications/Links", "/Applications"));
    CompositionInputs in = initial();
    test.before(in);
    // The order and the memo start empty for each case, so the first composition has nothing to
    // reuse.
    std::vector<std::string> order;
    DisplayedEntriesMemo memo;
    int calls = 0;
    auto kept = [&] {
      // The disk's event id is read again at each call. Taken once outside the lambda, it could
      // not tell the memo that the link has been removed.
      const CompositionReads reads{in.windows, in.items, files.currentEventID()};
      return composeDisplayedEntries(in.preferences, in.apps, in.native, order, files, in.steps(calls), reads,
                                     memo);
    };
    const std::vector<std::string> first = described(kept());
    // The first call filled the empty order, so the second one starts with a different order than
    // the first did. The memo must not take that update of its own for a change, or calls would
    // reach 2.
    EXPECT_EQ(described(kept()), first);
    EXPECT_EQ(calls, 1);  // the second one reused the first

    test.change(in, order);
    // Copied after the change and before either composition, so both begin with the same order and
    // each updates its own.
    std::vector<std::string> freshOrder = order;
    int freshCalls = 0;
    const std::vector<std::string> fresh = described(
        composeDisplayedEntries(in.preferences, in.apps, in.native, freshOrder, files, in.steps(freshCalls)));
    const std::vector<std::string> again = described(kept());
    // Guards the case itself: if the change made no difference to the result, a stale answer would
    // pass the comparison below.
    EXPECT_NE(again, first);
    EXPECT_EQ(again, fresh);
    EXPECT_EQ(order, freshOrder);
  }
}

// Without the disk's event id nothing read from the disk may be reused.
TEST_F(Composition, WithoutTheDisksEventIDEveryCompositionRuns) {
  CompositionInputs in;
  in.preferences = pinned();
  std::vector<std::string> order;
  DisplayedEntriesMemo memo;
  int calls = 0;
  // Both rounds pass the same inputs, so the missing event id is the only reason for the second
  // run.
  const CompositionReads reads{in.windows, in.items, std::nullopt};
  for (int i = 0; i < 2; ++i)
    composeDisplayedEntries(in.preferences, in.apps, in.native, order, sim.services().files, in.steps(calls),
                            reads, memo);
  EXPECT_EQ(calls, 2);
}

// Covers three grounds for leaving an app out: a policy other than regular (B and D), termination
// (C), and an identifier equal to the one passed as this app's own.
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
  // With no own identifier given, the app without one compares equal and drops out, while Velmora
  // stays because its identifier no longer matches.
  EXPECT_EQ(kept(std::nullopt), (std::vector<std::string>{"local.qa.A", "local.tovan.Velmora"}));
}

}  // namespace
}  // namespace velmora
