/*
 * Checks the pure rules behind a bar refresh: when one is skipped, which edge and displays the
 * bars take, and the text signature that stands for everything a refresh depends on. The rules are
 * called with plain values, so no window, timer or running app takes part. The signature tests
 * first pin the exact text, then show that a change to a part changes it, and last that the
 * variant with a memo gives the same text as the one without.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/RefreshRules.h"

namespace velmora {
namespace {

// Name, top and size are fixed, so displays built here differ just by id, left edge and primary
// flag.
DisplayChoice display(std::string id, double x, bool primary = false) {
  return {std::move(id), "Display", Rect(x, 0, 1440, 900), primary};
}

TEST(RefreshRules, EachGuardSkipsTheRefresh) {
  // With nothing else set, a started runtime is the one state here that lets a refresh through.
  // Each case below departs from it in one field.
  const RefreshGuards running{.runtimeStarted = true};
  EXPECT_FALSE(shouldSkipRefresh(running));

  struct Case {
    const char* what;
    RefreshGuards guards;
  };
  // Default guards have runtimeStarted false, so the empty braces are the stopped runtime. The
  // button values are a mask: 2 is the right button alone, which a test of the lowest bit would
  // miss.
  const std::vector<Case> cases = {
      {"runtime stopped", {}},
      {"the bars held", {.runtimeStarted = true, .barsHeld = true}},
      {"left button down", {.runtimeStarted = true, .pressedMouseButtons = 1}},
      {"right button down", {.runtimeStarted = true, .pressedMouseButtons = 2}},
  };
  for (const auto& c : cases) EXPECT_TRUE(shouldSkipRefresh(c.guards)) << c.what;
}

TEST(RefreshRules, EffectiveEdgeFollowsTheDockUnlessOverridden) {
  EXPECT_EQ(effectiveEdge(std::nullopt, DockEdge::left), DockEdge::left);
  EXPECT_EQ(effectiveEdge("match", DockEdge::right), DockEdge::right);
  // A stored edge wins over the Dock's own, while no value and "match" both follow the Dock.
  EXPECT_EQ(effectiveEdge("left", DockEdge::bottom), DockEdge::left);
  EXPECT_EQ(effectiveEdge("bottom", DockEdge::right), DockEdge::bottom);
  // A stored value no menu offers is the bottom, whatever the Dock's orientation: a bar laid out and
  // placed on one edge, never a vertical bar at the bottom centre.
  EXPECT_EQ(effectiveEdge("top", DockEdge::left), DockEdge::bottom);
}

TEST(RefreshRules, TargetScreensByPreviewAndSetting) {
  const std::vector<DisplayChoice> one = {display("A", 0, true)};
  const std::vector<DisplayChoice> two = {display("A", 0, true), display("B", 1440)};
  using Indexes = std::vector<std::size_t>;

  // A single display gets no bar outside a preview, even with no display chosen.
  EXPECT_EQ(targetScreenIndexes(one, false, std::nullopt), Indexes{});
  EXPECT_EQ(targetScreenIndexes(two, false, std::nullopt), (Indexes{0, 1}));
  EXPECT_EQ(targetScreenIndexes(two, false, "auto"), (Indexes{0, 1}));
  EXPECT_EQ(targetScreenIndexes(two, false, "B"), Indexes{1});
  // A chosen display that is not connected yields no bar. It does not fall back to the displays
  // that are there.
  EXPECT_EQ(targetScreenIndexes(two, false, "Disconnected"), Indexes{});
  // The preview copy goes to the first screen, whatever the setting says.
  EXPECT_EQ(targetScreenIndexes(one, true, std::nullopt), Indexes{0});
  EXPECT_EQ(targetScreenIndexes(two, true, "B"), Indexes{0});
  // With no screens there is no first one, so even a preview must not answer index 0.
  EXPECT_EQ(targetScreenIndexes({}, true, std::nullopt), Indexes{});
}

TEST(RefreshRules, SignatureConcatenatesItsPartsInOrder) {
  RefreshSignatureParts parts;
  parts.preferencesSignature = "{prefs}";
  parts.entries = {{"finder", "Finder", std::nullopt, std::nullopt, DockEntryKind::app},
                   {"trash", "Trash", std::nullopt, std::nullopt, DockEntryKind::trash}};
  // Unsorted and with a repeat on purpose: the text lists them as com.a,com.b,com.b, so order does
  // not matter but the number of copies does.
  parts.runningBundleIDs = {"com.b", "com.a", "com.b"};
  parts.frontmostBundleID = "com.a";
  parts.edge = DockEdge::left;
  parts.autoHide = false;
  // Each display is written as id, frame and visible frame, with a semicolon between displays. An
  // unset targetDisplay is written as "auto".
  parts.targetDisplays = {{"A", Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805)},
                          {"B", Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1055)}};
  EXPECT_EQ(
      refreshSignature(parts),
      "{prefs}finder:Finder,trash:Trash"
      "com.a,com.b,com.b"
      "com.a"
      "left"
      "false"
      "auto"
      "A{{0, 0}, {1440, 900}}{{0, 70}, {1440, 805}};B{{1440, 0}, {1920, 1080}}{{1440, 0}, {1920, 1055}}");

  // Absent parts add nothing, and no mark stands between parts: with no running or frontmost app,
  // "left", "true" and "B" follow the titles directly.
  parts.frontmostBundleID.reset();
  parts.autoHide = true;
  parts.targetDisplay = "B";
  parts.targetDisplays.erase(parts.targetDisplays.begin());
  parts.runningBundleIDs.clear();
  EXPECT_EQ(refreshSignature(parts),
            "{prefs}finder:Finder,trash:Trash"
            "lefttrueB"
            "B{{1440, 0}, {1920, 1080}}{{1440, 0}, {1920, 1055}}");
}

TEST(RefreshRules, SignatureChangesWithTitlesFrontmostAndVisibleFrames) {
  RefreshSignatureParts base;
  base.entries = {{"app-1", "Alpha", std::nullopt, std::nullopt, DockEntryKind::app}};
  base.targetDisplays = {{"A", Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805)}};
  const std::string signature = refreshSignature(base);

  RefreshSignatureParts renamed = base;
  renamed.entries[0].title = "Alpha 2";
  RefreshSignatureParts front = base;
  front.frontmostBundleID = "com.other";
  RefreshSignatureParts menuBar = base;
  // The frame stays the same and just the visible frame moves, as when the Dock or menu bar takes
  // a different share of the screen.
  menuBar.targetDisplays[0].visibleFrame = Rect(0, 0, 1440, 875);
  for (const auto* changed : {&renamed, &front, &menuBar}) EXPECT_NE(refreshSignature(*changed), signature);
}

// A kept signature is the one written from the parts given, whichever part changed since.
TEST(RefreshRules, AKeptSignatureFollowsEveryPart) {
  RefreshSignatureParts base;
  base.preferencesSignature = "{prefs}";
  base.entries = {{"app-1", "Alpha", std::nullopt, std::nullopt, DockEntryKind::app}};
  base.runningBundleIDs = {"com.a"};
  base.targetDisplays = {{"A", Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805)}};
  // Each entry changes one part, so a piece the memo failed to renew shows up under its own index.
  const std::vector<std::function<void(RefreshSignatureParts&)>> changes{
      [](auto& parts) { parts.preferencesSignature = "{other}"; },
      [](auto& parts) { parts.entries[0].id = "app-2"; },
      [](auto& parts) { parts.entries[0].title = "Alpha 2"; },
      [](auto& parts) { parts.runningBundleIDs.push_back("com.b"); },
      [](auto& parts) { parts.runningBundleIDs.push_back("com.a"); },  // a second copy of one app
      [](auto& parts) { parts.frontmostBundleID = "com.a"; },
      [](auto& parts) { parts.edge = DockEdge::right; },
      [](auto& parts) { parts.autoHide = true; },
      // Made, not assigned from literals: GCC 12 at -O3 warns falsely (-Wrestrict) about those two.
      [](auto& parts) { parts.targetDisplay = std::string(1, 'A'); },
      [](auto& parts) { parts.targetDisplays[0].id = std::string(1, 'B'); },
      [](auto& parts) { parts.targetDisplays[0].frame = Rect(0, 0, 1920, 1080); },
      [](auto& parts) { parts.targetDisplays[0].visibleFrame = Rect(0, 0, 1440, 875); },
      [](auto& parts) { parts.targetDisplays.clear(); },
  };
  for (std::size_t index = 0; index < changes.size(); ++index) {
    SCOPED_TRACE(index);
    // A new memo for each change, filled from base first, so that it holds something stale when
    // the changed parts arrive.
    RefreshSignatureMemo memo;
    EXPECT_EQ(refreshSignature(base, memo), refreshSignature(base));
    RefreshSignatureParts changed = base;
    changes[index](changed);
    // Without this, a change that leaves the signature alone would let the memo check below pass
    // while proving nothing.
    EXPECT_NE(refreshSignature(changed), refreshSignature(base));
    EXPECT_EQ(refreshSignature(changed, memo), refreshSignature(changed));
    // Going back to base catches a memo that takes up a change but not its reversal.
    EXPECT_EQ(refreshSignature(base, memo), refreshSignature(base));
  }
}

TEST(RefreshRules, StatusButtonCountsBarsOrWaits) {
  EXPECT_EQ(statusButtonState(false, true, 2), (StatusButtonState{false, "Velmora — 2 display(s)"}));
  EXPECT_EQ(statusButtonState(true, true, 2), (StatusButtonState{true, "Velmora — 2 display(s)"}));
  // The flag is also set when the second argument is false, though the first is not. The text then
  // tells of waiting instead of counting bars.
  EXPECT_EQ(statusButtonState(false, false, 0),
            (StatusButtonState{true, "Velmora — waiting for an additional display"}));
}

}  // namespace
}  // namespace velmora
