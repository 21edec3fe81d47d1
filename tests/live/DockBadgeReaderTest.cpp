/*
 * Checks badge reading in three layers: the classification of one status read, the lookup of one
 * Dock entry in a finished snapshot, and the reader that scans a simulated Dock to build such
 * snapshots. A refresh first runs its scan on the reader's queue and then delivers on the main
 * thread, so the tests step a virtual clock and dispatcher to act between the two. The reader
 * remembers the tiles it found by walking the Dock's children, and many tests count accessibility
 * calls to tell a remembered tile from a new walk. Throughout, none means that no badge is shown,
 * while unavailable means that the badge is not known.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "live/DockBadgeReader.h"
#include "live/DockBadgeReaderTestSupport.h"

namespace velmora {
namespace {

using platform::AXError;
using platform::AXValue;
using sim::SimAXCall;
using sim::SimDockBadge;
using testing::appEntry;
using testing::BadgeWorld;
using namespace testing;  // the app paths
namespace ax = platform::ax;

DockBadgeValue text(std::string s) {
  return DockBadgeValue::text(std::move(s));
}
const DockBadgeValue none = DockBadgeValue::none();
const DockBadgeValue unavailable = DockBadgeValue::unavailable();

// The count is in units, not bytes: one unit may hold several code points and still be one visible
// character.
std::string repeated(std::string_view unit, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += unit;
  return s;
}

// The limit is 64 visible characters, inclusive: 64 give a text, 65 give unavailable, not a
// shortened text. An empty or missing value is none only when the read succeeded.
TEST(BadgeClassification, FollowsTheReadAndTheValueNeverTurningAFailureIntoNone) {
  const std::string thumbs = "\U0001F44D\U0001F3FD";  // one character of two code points
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  const std::string flag = "\U0001F1EB\U0001F1F7";           // two regional indicators, one character
  const std::string stacked = "e" + repeated("\u0301", 20);  // one character of 21 code points
  struct Case {
    AXValue value;
    // False overrides the value: "11" with a failed read is unavailable.
    bool succeeded;
    DockBadgeValue expected;
  };
  const Case cases[] = {
      {AXValue("11"), true, text("11")},
      {AXValue("0"), true, text("0")},
      {AXValue("1.234"), true, text("1.234")},
      {AXValue("!"), true, text("!")},
      {AXValue("99+"), true, text("99+")},
      {AXValue(" 7 "), true, text(" 7 ")},
      {AXValue(), true, none},
      {AXValue(""), true, none},
      {AXValue("11"), false, unavailable},
      {AXValue(), false, unavailable},
      {AXValue::number(3), true, unavailable},
      {AXValue(true), true, unavailable},
      {AXValue(std::string(64, 'x')), true, text(std::string(64, 'x'))},
      {AXValue(std::string(65, 'x')), true, unavailable},
      {AXValue(std::string(1000, 'x')), true, unavailable},
      // Characters as a person sees them, not bytes or code points.
      {AXValue(repeated(thumbs, 64)), true, text(repeated(thumbs, 64))},
      {AXValue(repeated(family, 64)), true, text(repeated(family, 64))},
      {AXValue(repeated("e\u0301", 64)), true, text(repeated("e\u0301", 64))},
      {AXValue(repeated(thumbs, 65)), true, unavailable},
      {AXValue(repeated(flag, 64)), true, text(repeated(flag, 64))},
      {AXValue(repeated(flag, 65)), true, unavailable},
      // Counted only as far as needed, yet exactly when the characters are long.
      {AXValue(std::string(1'000'000, 'x')), true, unavailable},
      {AXValue(repeated(stacked, 64)), true, text(repeated(stacked, 64))},
      {AXValue(repeated(stacked, 65)), true, unavailable},
      {AXValue("x" + repeated("\u0301", 100'000)), true, text("x" + repeated("\u0301", 100'000))},
  };
  for (const auto& c : cases) {
    // The string is null for values of another type, such as the number 3, so the message tests it
    // first. Cutting at 80 bytes keeps the million-byte case from flooding the output.
    const std::string* s = c.value.string();
    EXPECT_EQ(badgeValueFromStatusRead(c.value, c.succeeded), c.expected)
        << (s ? s->substr(0, 80) : "(no string)") << " succeeded " << c.succeeded;
  }
}

TEST(BadgeForEntry, LooksUpAppsByCanonicalPathAndNeverGuesses) {
  BadgeWorld w;
  auto& files = w.world.services().files;
  // The folder's path is given a badge on purpose. An app with that path would get "9", so the
  // folder's none below shows that the entry's kind decides before its path is looked up.
  const DockBadgeSnapshot snapshot{
      {{kAlpha, text("3")}, {kBeta, none}, {"/Users/tester/Documents", text("9")}}, DockBadgeStatus::partial};

  // The title "Mail" matches none of these apps, so a lookup by title could not give these
  // answers. The link and the path through ".." both resolve to Alpha's bundle and find its key.
  EXPECT_EQ(badgeValueForEntry(appEntry(kAlpha, "Mail"), snapshot, files), text("3"));
  EXPECT_EQ(badgeValueForEntry(appEntry(kAlphaLink, "Mail"), snapshot, files), text("3"));
  EXPECT_EQ(badgeValueForEntry(appEntry("/Applications/Beta.app/../Alpha.app"), snapshot, files), text("3"));
  EXPECT_EQ(badgeValueForEntry(appEntry(kBeta, "Mail"), snapshot, files), none);
  // Same title, another app: not Alpha's badge, and not none either.
  EXPECT_EQ(badgeValueForEntry(appEntry(kGamma, "Mail"), snapshot, files), unavailable);
  // A snapshot that was not read has no values at all, so an app missing from it is unknown, not
  // without a badge.
  EXPECT_EQ(badgeValueForEntry(appEntry(kAlpha), notReadBadgeSnapshot(), files), unavailable);
  EXPECT_EQ(notReadBadgeSnapshot(), (DockBadgeSnapshot{{}, DockBadgeStatus::notRead}));

  DockEntry folder{"other-4", "Documents", Url::fileURL("/Users/tester/Documents", true), std::nullopt,
                   DockEntryKind::folder};
  EXPECT_EQ(badgeValueForEntry(folder, snapshot, files), none);
  // An app entry without a URL has no path to look up. It gets none, unlike an app whose path is
  // missing from the snapshot.
  DockEntry noURL{"app-9", "Mail", std::nullopt, std::nullopt, DockEntryKind::app};
  EXPECT_EQ(badgeValueForEntry(noURL, snapshot, files), none);
}

TEST(BadgeReader, ReadsTheWantedAppsIntoASnapshotKeyedByCanonicalPath) {
  BadgeWorld w;
  w.dock().setBadge(kAlpha, SimDockBadge::text("11"));
  w.dock().setBadge(kGamma, SimDockBadge::text("0"));
  w.dock().setBadge(kDelta, SimDockBadge::text("99+"));
  // This error is the one failure that counts as an answer: Beta becomes none and the status stays
  // current. AXError::failure, in the steps below, gives unavailable instead.
  w.dock().setBadge(kBeta, SimDockBadge::failing(AXError::attributeUnsupported));  // no status label: none

  // Eight entries yield four keys. Both Alpha entries fall together on the canonical path, and the
  // folder, the web link and the trash add none.
  const std::vector<DockEntry> entries{
      appEntry(kAlphaLink, "Alpha"),
      appEntry(kAlpha, "Alpha again"),
      appEntry(kBeta, "Beta"),
      appEntry(kGamma, "Gamma"),
      appEntry(kDelta, "Delta"),
      {"other-4", "Documents", Url::fileURL("/Users/tester/Documents", true), std::nullopt,
       DockEntryKind::folder},
      {"other-5", "Web", Url::parse("https://example.com/"), std::nullopt, DockEntryKind::url},
      {"trash", "Trash", std::nullopt, std::nullopt, DockEntryKind::trash},
  };
  DockBadgeSnapshot snapshot = w.refresh(entries);
  EXPECT_EQ(snapshot, (DockBadgeSnapshot{
                          {{kAlpha, text("11")}, {kBeta, none}, {kGamma, text("0")}, {kDelta, text("99+")}},
                          DockBadgeStatus::current}));

  // The count moves on, goes and fails: each snapshot says exactly that, no stale count survives.
  const std::pair<SimDockBadge, DockBadgeValue> steps[] = {
      {SimDockBadge::text("10"), text("10")},
      {SimDockBadge::text("11"), text("11")},
      {SimDockBadge::text("2"), text("2")},
      {SimDockBadge::none(), none},
      {SimDockBadge::failing(AXError::failure), unavailable},
  };
  // The failing step has to stay last. A failed read drops the cached tile, and as the clock does
  // not advance between these refreshes, a later step would find the tile still missing.
  for (const auto& [badge, expected] : steps) {
    w.dock().setBadge(kAlpha, badge);
    EXPECT_EQ(badgeValueForEntry(entries[0], w.refresh(entries), w.world.services().files), expected);
  }

  // The same entries after a link was pointed elsewhere ask for the app it names now.
  const std::vector<DockEntry> linked{appEntry(kAlphaLink, "Alpha")};
  // Only the keys are compared from here on, since Alpha's tile was dropped by the failing step
  // above and its value would be unavailable.
  EXPECT_EQ(w.refresh(linked).values.count(kAlpha), 1u);
  auto& disk = w.world.mac->diskRoot();
  ASSERT_TRUE(disk.remove(kAlphaLink) && disk.createSymlink(kAlphaLink, kGamma));
  const DockBadgeSnapshot relinked = w.refresh(linked);
  EXPECT_EQ(relinked.values.count(kGamma), 1u);
  EXPECT_EQ(relinked.values.count(kAlpha), 0u);
}

// Partial is the status when a wanted app's tile could not be read, and the apps that could be
// read keep their values beside it.
TEST(BadgeReader, AFailedReadIsUnavailableAndEvictsTheTileUntilAWalkFindsItAgain) {
  BadgeWorld w;
  const std::vector<DockEntry> entries{appEntry(kAlpha), appEntry(kBeta)};
  w.dock().setBadge(kAlpha, SimDockBadge::text("4"));
  w.dock().setBadge(kBeta, SimDockBadge::failing(AXError::cannotComplete));
  EXPECT_EQ(w.refresh(entries),
            (DockBadgeSnapshot{{{kAlpha, text("4")}, {kBeta, unavailable}}, DockBadgeStatus::partial}));

  // Within 2 s of the walk, the evicted tile stays missing and nothing is walked.
  w.dock().setBadge(kBeta, SimDockBadge::text("5"));
  // The first refresh walked at time 0, so this one runs at 1.9 s, just inside the 2 s. The 0.2 s
  // added below makes 2.1 s, when a new walk is allowed and finds Beta again.
  w.world.dispatch.advance(1.9);
  w.accessibility().clearCalls();
  EXPECT_EQ(w.refresh(entries),
            (DockBadgeSnapshot{{{kAlpha, text("4")}, {kBeta, unavailable}}, DockBadgeStatus::partial}));
  EXPECT_EQ(w.callsOf(SimAXCall::Kind::copyAttributeValue, ax::kChildren), 0u);
  // The one status read is Alpha's. Beta's new badge is there to be read, but the reader holds no
  // tile to ask.
  EXPECT_EQ(w.callsOf(SimAXCall::Kind::copyAttributeValue, ax::kStatusLabel), 1u);

  w.world.dispatch.advance(0.2);
  EXPECT_EQ(w.refresh(entries),
            (DockBadgeSnapshot{{{kAlpha, text("4")}, {kBeta, text("5")}}, DockBadgeStatus::current}));
  // In the steady state a scan asks each app's tile two things, and walks nothing.
  w.world.dispatch.advance(3);
  w.accessibility().clearCalls();
  w.refresh(entries);
  // Two apps at two reads each make four. A walk would add reads of children and of the items'
  // attributes.
  EXPECT_EQ(w.callsOf(SimAXCall::Kind::copyAttributeValue), 4u);
}

// Here the Dock did answer, with a number and with 65 characters. The status describes whether the
// reads worked, so it stays current although neither value can be shown.
TEST(BadgeReader, AnUnusableValueIsUnavailableWithoutMakingTheReadPartial) {
  BadgeWorld w;
  w.dock().setBadge(kAlpha, SimDockBadge{{AXError::success, AXValue::number(3)}});
  w.dock().setBadge(kBeta, SimDockBadge::text(std::string(65, '9')));
  EXPECT_EQ(w.refresh({appEntry(kAlpha), appEntry(kBeta)}),
            (DockBadgeSnapshot{{{kAlpha, unavailable}, {kBeta, unavailable}}, DockBadgeStatus::current}));
}

TEST(BadgeReader, AppsWithoutATileOfTheirOwnAreUnavailableAndPartial) {
  BadgeWorld w;
  // Gamma is shown twice: the walk cannot tell which tile is its own and leaves it out.
  w.world.relaunchDock([](sim::SimDockOptions& options) {
    // The copy's URL is spelled through "..", so it differs from the first Gamma tile as text and
    // matches only once both paths are made canonical.
    options.customize = [](sim::SimAccessibilityTree& tree, const sim::SimDockLayout& layout) {
      auto copy = tree.addNode(layout.list, ax::kDockItemRole);
      tree.setAttribute(copy, ax::kSubrole, std::string(ax::kApplicationDockItem));
      tree.setAttribute(copy, ax::kURL, Url::fileURL("/Applications/Beta.app/../Gamma.app", true));
    };
  });
  w.dock().setBadge(kGamma, SimDockBadge::text("1"));

  // Gamma's badge is set, yet it is unavailable because two tiles claim its path. Epsilon has no
  // tile at all. Either would be enough to make the snapshot partial.
  EXPECT_EQ(w.refresh({appEntry(kAlpha), appEntry(kGamma), appEntry(kEpsilon)}),
            (DockBadgeSnapshot{{{kAlpha, none}, {kGamma, unavailable}, {kEpsilon, unavailable}},
                               DockBadgeStatus::partial}));
  // With no apps wanted nothing can be missing, so the empty snapshot counts as current.
  EXPECT_EQ(w.refresh({}), (DockBadgeSnapshot{{}, DockBadgeStatus::current}));
}

TEST(BadgeReader, ASecondRequestWhileOneIsInFlightIsDroppedWithoutACompletion) {
  BadgeWorld w;
  w.dock().setBadge(kAlpha, SimDockBadge::text("1"));
  int first = 0;
  int second = 0;
  w.reader.refreshBadges({appEntry(kAlpha)}, [&](DockBadgeSnapshot) { ++first; });
  EXPECT_TRUE(w.reader.isRefreshInFlight());
  w.reader.refreshBadges({appEntry(kAlpha)}, [&](DockBadgeSnapshot) { ++second; });
  // Only the scan has run; the delivery is still queued. The request after this line is therefore
  // dropped too: a refresh is in flight until its completion, not just until the end of its scan.
  w.world.dispatch.runOne();  // the scan, on the reader's queue
  w.reader.refreshBadges({appEntry(kAlpha)}, [&](DockBadgeSnapshot) { ++second; });
  w.world.dispatch.runUntilIdle();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(w.reader.isRefreshInFlight());
  // Once it is delivered, the next request is taken again.
  EXPECT_EQ(w.refresh({appEntry(kAlpha)}).values.at(kAlpha), text("1"));
}

// Each block builds its own world, so no cache or trust setting carries over. In all three the
// wanted apps are still listed, each as unavailable, and only the status tells the causes apart.
TEST(BadgeReader, WithoutTrustOrDockEveryAppIsUnavailableWithTheStatusWord) {
  const std::vector<DockEntry> entries{appEntry(kAlpha), appEntry(kBeta)};
  const std::map<std::string, DockBadgeValue> allUnavailable{{kAlpha, unavailable}, {kBeta, unavailable}};
  {
    BadgeWorld w;
    w.accessibility().setTrusted(false);
    w.accessibility().clearCalls();
    EXPECT_EQ(w.refresh(entries), (DockBadgeSnapshot{allUnavailable, DockBadgeStatus::permissionRequired}));
    // Equal counts mean that trust checks were the only calls: without trust no element is asked
    // for anything.
    EXPECT_EQ(w.accessibility().callCount(), w.callsOf(SimAXCall::Kind::isProcessTrusted));
  }
  {
    BadgeWorld w;
    w.dock().quit();
    EXPECT_EQ(w.refresh(entries), (DockBadgeSnapshot{allUnavailable, DockBadgeStatus::dockUnavailable}));
  }
  {
    // Trust withdrawn after the scan read the badges, before they reached the main thread.
    BadgeWorld w;
    w.dock().setBadge(kAlpha, SimDockBadge::text("8"));
    std::optional<DockBadgeSnapshot> delivered;
    w.reader.refreshBadges(entries, [&](DockBadgeSnapshot s) { delivered = std::move(s); });
    // One step runs the scan, which reads "8" while trust still holds. The reader asks for trust
    // again before delivering, so the badge it already read is replaced by unavailable.
    ASSERT_TRUE(w.world.dispatch.runOne());
    EXPECT_FALSE(delivered);
    w.accessibility().setTrusted(false);
    w.world.dispatch.runUntilIdle();
    EXPECT_EQ(delivered, (DockBadgeSnapshot{allUnavailable, DockBadgeStatus::permissionRequired}));
  }
}

TEST(BadgeReader, ANewDockProcessEmptiesTheCacheAndIsWalkedAtOnce) {
  BadgeWorld w;
  w.dock().setBadge(kAlpha, SimDockBadge::text("1"));
  EXPECT_EQ(w.refresh({appEntry(kAlpha)}).status, DockBadgeStatus::current);

  // The hang-up ends this Dock process, and the advance below brings up its successor under a new
  // process identifier. Elements remembered from the old process cannot serve for the new one.
  w.world.services().process.kill(w.dock().processIdentifier().value(), SIGHUP);
  w.world.dispatch.advance(w.dock().options().restartGap);
  ASSERT_TRUE(w.dock().processIdentifier());
  w.accessibility().clearCalls();
  EXPECT_EQ(w.refresh({appEntry(kAlpha)}),
            (DockBadgeSnapshot{{{kAlpha, text("1")}}, DockBadgeStatus::current}));
  // The right badge alone would not show how it was found. Reads of children prove that the Dock
  // was walked again.
  EXPECT_GT(w.callsOf(SimAXCall::Kind::copyAttributeValue, ax::kChildren), 0u);
}

TEST(BadgeReader, ThePathsLeftWhenTheDeadlinePassesAreUnavailableInAscendingOrder) {
  BadgeWorld w(st::sceneWithPinnedApps(8));
  std::vector<DockEntry> entries;
  // The entries are added from 8 down to 1, so the ascending order checked below cannot come from
  // the order of the request.
  for (int i = 8; i >= 1; --i) {
    std::string path = "/Applications/App " + std::to_string(i) + ".app";
    entries.push_back(appEntry(path));
    w.dock().setBadge(path, SimDockBadge::text(std::to_string(i)));
  }
  // This refresh fills the cache before any latency is set, so that the next one spends its time
  // on badge reads and not on a walk.
  EXPECT_EQ(w.refresh(entries).status, DockBadgeStatus::current);

  // Each cached tile now takes 0.021 s per message, two messages per app: five apps fit in 0.2 s.
  for (int i = 1; i <= 8; ++i) {
    // Four apps take 4 × 2 × 0.021 = 0.168 s, so the fifth still starts before 0.2 s and ends at
    // 0.21 s. The sixth would start too late, and it and those after it are unavailable.
    w.dock().tree()->setLatency(w.item("/Applications/App " + std::to_string(i) + ".app").object, 0.021);
  }
  DockBadgeSnapshot snapshot = w.refresh(entries);
  EXPECT_EQ(snapshot.status, DockBadgeStatus::partial);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(snapshot.values.at("/Applications/App " + std::to_string(i) + ".app"),
              i <= 5 ? text(std::to_string(i)) : unavailable)
        << i;
  }
}

TEST(BadgeReader, AsksEveryElementUnderTheScanTimeoutSoOneHungTileCannotHoldIt) {
  BadgeWorld w;
  w.dock().setBadge(kAlpha, SimDockBadge::text("2"));
  w.dock().setBadge(kBeta, SimDockBadge::text("3"));
  // Far longer than a scan may take, far shorter than the system-wide default.
  w.dock().tree()->setLatency(w.item(kBeta).object, 1.0);
  w.accessibility().clearCalls();
  const double start = w.world.dispatch.now();

  EXPECT_EQ(w.refresh({appEntry(kAlpha), appEntry(kBeta)}),
            (DockBadgeSnapshot{{{kAlpha, text("2")}, {kBeta, unavailable}}, DockBadgeStatus::partial}));
  // Beta would need 1 s to answer. The scan stays under its budget only because the messaging
  // timeout gives up on that tile much sooner.
  EXPECT_LT(w.world.dispatch.now() - start, kBadgeScanBudget);
  std::size_t messages = 0;
  for (const auto& call : w.accessibility().calls()) {
    if (call.kind != SimAXCall::Kind::copyAttributeValue) continue;
    ++messages;
    EXPECT_EQ(call.timeout, kBadgeScanMessagingTimeout) << call.name << " of object " << call.object;
  }
  // Without this the loop above would also pass if no message had been logged.
  EXPECT_GT(messages, 5u);
}

TEST(BadgeReader, ElementsThatShareAHashAreStillToldApart) {
  BadgeWorld w;
  // Every Dock item now reports the same hash, so tiles can be told apart only by comparing the
  // elements themselves. The badges "1", "3" and none would show a mix-up.
  w.world.relaunchDock([](sim::SimDockOptions& options) { options.itemHash = 42; });
  w.dock().setBadge(kAlpha, SimDockBadge::text("1"));
  w.dock().setBadge(kGamma, SimDockBadge::text("3"));
  EXPECT_EQ(w.refresh({appEntry(kAlpha), appEntry(kBeta), appEntry(kGamma), appEntry(kDelta)}),
            (DockBadgeSnapshot{{{kAlpha, text("1")}, {kBeta, none}, {kGamma, text("3")}, {kDelta, none}},
                               DockBadgeStatus::current}));
}

}  // namespace
}  // namespace velmora
