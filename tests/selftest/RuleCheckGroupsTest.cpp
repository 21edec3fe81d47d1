/*
 * Runs the self-test's rule checks group by group on a simulated Mac and compares the printed
 * lines with a table of expected sentences. In groups() each entry pairs a function that runs the
 * checks with the sentences they should print. hostOf() gives the checks their services, a report
 * writes the verdicts to a string stream, and linesOf() and passing() bring both sides to the same
 * form. One test compares call counts around a run, and another swaps in a faulty spacing rule to
 * show that a failure is reported and does not stop the run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "selftest/SelfTestGroups.h"
#include "selftest/WindowSpacingChecks.h"
#include "sim/SimTestSupport.h"

namespace velmora::selftest {
namespace {

using sim::testing::SimTestMac;

// A blank line in the middle stays as an empty entry and so shows up in a comparison, while the
// newline after the last line adds none. Empty text gives an empty list.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The prefix must match the report's own to the character, since whole lines are compared.
std::vector<std::string> passing(const std::vector<std::string>& sentences) {
  std::vector<std::string> lines;
  for (const auto& sentence : sentences) lines.push_back("PASS: " + sentence);
  return lines;
}

// The checks reach the simulated Mac through these three services, which are filled in by
// position.
SelfTestHost hostOf(SimTestMac& sim) {
  return {sim.services().files, sim.services().workspace, sim.services().launchServices};
}

struct Group {
  // Used only to name the group in a failure's trace.
  const char* name;
  // Gives all groups one signature, since some checks take the host and others only the report.
  std::function<void(SelfTestReport&, const SelfTestHost&)> run;
  // Holds no verdict prefix: passing() adds it, and the faulty-rule test then turns some of them
  // to FAIL.
  std::vector<std::string> sentences;
};

// The sentences as the checks' own descriptions word them, in running order.
const std::vector<Group>& groups() {
  // Built on the first call and kept until the process ends, so the tests share one table and the
  // returned reference stays valid. WindowSpacing must stay first, because the faulty-rule test
  // takes its sentences with front(), and their order must stay too, as that test picks lines by
  // index. A check that is added, removed, moved or reworded needs the same change here.
  static const std::vector<Group> all{
      {"WindowSpacing",
       [](SelfTestReport& report, const SelfTestHost&) { runWindowSpacingChecks(report); },
       {"reserved bottom space preserves a window's top edge and width",
        "windows already above the reserved strip remain untouched",
        "windows on another display are never resized",
        "a window mostly on an unprotected display remains untouched",
        "an empty reservation list cannot alter windows",
        "bottom reservation handles negative monitor coordinates",
        "the display containing most of a spanning window sets its bottom boundary",
        "left-edge reservation keeps the corrected window inside its safe boundary",
        "right-edge reservation keeps the corrected window inside its safe boundary",
        "invalid non-finite window geometry is ignored",
        "empty window geometry is ignored",
        "reservation never requests an impossible tiny resulting window",
        "bottom overlap at x=3365 uses strict horizontal intersection",
        "bottom overlap at x=3366 uses strict horizontal intersection",
        "bottom overlap at x=3367 uses strict horizontal intersection",
        "bottom overlap at x=5199 uses strict horizontal intersection",
        "bottom overlap at x=5200 uses strict horizontal intersection",
        "bottom overlap at x=5201 uses strict horizontal intersection",
        "moving across the Dock preserves size while stopping at its top",
        "a narrower Dock releases the former overlap immediately"}},
      {"DockMenuOwnership",
       [](SelfTestReport& report, const SelfTestHost&) { runDockMenuOwnershipChecks(report); },
       {"nested Options submenu retains explicit ownership by the URL-identified Dock item",
        "a root-only Dock menu never authorizes a removal action",
        "an unrelated Dock menu cannot supply its Remove action to the target operation",
        "changing the target item's URL invalidates even an otherwise identical menu tree",
        "a menu cannot be authorized from a title-only target without its exact URL",
        "multiple independent menus attached to one item fail closed as ambiguous",
        "duplicate tree identities cannot establish safe menu ownership",
        "cyclic menu ancestry never authorizes an action",
        "another Dock item blocks inherited menu ownership even if nested under the target",
        "an orphan menu is never associated with the requested Dock item",
        "tree order and unrelated menu insertion cannot change the authorized action set",
        "a foreign Dock item and its descendants are excluded even inside the target menu tree"}},
      {"Badge",
       [](SelfTestReport& report, const SelfTestHost& host) { runBadgeChecks(report, host); },
       {"badge text preserves ten exactly", "badge text preserves eleven exactly",
        "a cleared native badge becomes none", "a failed read is not reported as a zero or clear",
        "empty status text does not invent a dot", "explicit zero badge remains visible",
        "native localized count text is not reformatted", "native nonnumeric badge text is preserved",
        "native capped count text is preserved", "unsupported badge data is unavailable",
        "unexpected huge badge labels are bounded",
        "badge state follows increase decrease clear and read failure without stale counts",
        "apps with equal display names cannot inherit each other's badge",
        "missing badge identities do not reuse a previous value",
        "app badges are never attached to folders"}},
      {"DockMenuPath",
       [](SelfTestReport& report, const SelfTestHost&) { runDockMenuPathChecks(report); },
       {"a unique enabled native command can be selected", "disabled native commands are not selectable",
        "native separators cannot execute an action", "a submenu header is not treated as a leaf command",
        "a unique nested native command retains its path",
        "invalid native menu paths cannot choose a nearby command",
        "same-name native window items cannot be selected by ordinal alone",
        "disabled native parent menus cannot authorize a child action",
        "native zero modifier flags include Command by default",
        "native Option alternate does not acquire an extra Command modifier",
        "combined native shortcut modifiers preserve all four keys",
        "native no-Command modifier flag permits an unmodified shortcut"}},
      {"PermissionState",
       [](SelfTestReport& report, const SelfTestHost&) { runPermissionStateChecks(report); },
       {"saved or stale native success never overrides missing current permission",
        "a trusted switch alone does not complete permission setup",
        "a successful live Dock read completes current permission verification",
        "an unavailable Dock cannot be certified from trust alone",
        "a partial or denied read never completes permission setup",
        "grant revoke stale approval and recovery require a new successful live read"}},
      {"MinimizedPlacement",
       [](SelfTestReport& report, const SelfTestHost& host) { runMinimizedPlacementChecks(report, host); },
       {"distinct native windows retain their native order even with identical titles",
        "removed native window entries disappear instead of becoming stale targets",
        "ambiguous duplicate window identities are excluded rather than selected by ordinal",
        "an application entry cannot be injected as a native minimized-window item"}},
      {"WindowEntryBadge",
       [](SelfTestReport& report, const SelfTestHost& host) { runWindowEntryBadgeChecks(report, host); },
       {"window entries without URLs remain separate from application badges"}},
      {"AppOrder",
       [](SelfTestReport& report, const SelfTestHost& host) { runAppOrderChecks(report, host); },
       {"the native Dock's live order overrides app launch chronology without moving folders or Trash",
        "an incomplete native order cannot remove or invent app entries",
        "duplicate native app URLs cannot reorder ambiguous copies",
        "native order matching uses exact URLs instead of identical display names",
        "an unavailable native order preserves the basic-functionality list",
        "different native windows with identical titles and hashes have distinct click targets",
        "reordering native windows cannot swap their click targets",
        "a closed and later reappearing identity cannot inherit a stale click target",
        "a Dock process restart invalidates every old window click target",
        "permission or read failure invalidation cannot reuse previous window tokens"}},
      {"WindowMemory",
       [](SelfTestReport& report, const SelfTestHost&) { runWindowMemoryChecks(report); },
       {"saved app returns to the same external display and exact usable position",
        "a disconnected saved monitor never redirects a window to an arbitrary display",
        "display movement and rotation keep the restored window inside that same monitor",
        "a lower-resolution monitor constrains an oversized remembered window to its usable area",
        "corrupted saved geometry cannot resize a window",
        "reordered unique windows map to their saved identities instead of ordinal positions",
        "same-title multi-window ambiguity never chooses a window arbitrarily",
        "same-title documents are matched by their distinct exact document URLs",
        "a single new app window can remember the app location after its title changes",
        "one unnamed startup window cannot select arbitrarily among several saved windows"}},
  };
  return all;
}

// Whole lists are compared, so a missing, extra, reworded or reordered line fails just as a wrong
// verdict does.
TEST(RuleCheckGroups, EveryGroupPassesEachCheckWithOneLineInRunningOrder) {
  // One Mac serves the groups in turn, so whatever a group changed on it would still be there for
  // the next.
  SimTestMac sim;
  for (const Group& group : groups()) {
    SCOPED_TRACE(group.name);
    std::ostringstream out;
    // A new stream and report for each group keep its lines and counts apart from those of the
    // group before.
    SelfTestReport report(out);
    group.run(report, hostOf(sim));
    EXPECT_EQ(linesOf(out.str()), passing(group.sentences));
    // The counter must agree with the printed lines: the twelve sentences of DockMenuPath mean
    // that passed() is 12.
    EXPECT_EQ(report.passed(), static_cast<std::int64_t>(group.sentences.size()));
    EXPECT_EQ(report.failed(), 0);
  }
}

TEST(RuleCheckGroups, TheGroupsReadNoPreferenceAndAskNoAccessibilityElement) {
  SimTestMac sim;
  // Taken after the Mac is built, so that calls made while setting it up do not count and only
  // what the groups add would change the numbers.
  const auto accessibilityCalls = sim.mac.accessibility().callCount();
  const auto preferenceCalls = sim.mac.preferenceStore().log().size();
  std::ostringstream out;
  SelfTestReport report(out);
  // The groups share one report here, as this test does not look at their verdicts.
  for (const Group& group : groups()) group.run(report, hostOf(sim));
  EXPECT_EQ(sim.mac.accessibility().callCount(), accessibilityCalls);
  EXPECT_EQ(sim.mac.preferenceStore().log().size(), preferenceCalls);
}

// The spacing checks against a rule that counts a window touching the footprint's end as overlapping
// it, and that fails outright for a dragged window.
std::optional<Rect> touchingCountsAndDragThrows(const Rect& window, const std::vector<ReservedStrip>& strips,
                                                bool moving) {
  // Thrown before the strips are looked at, so a dragged window fails wherever it is. The report
  // has to turn this into a FAIL line for the run to reach the check after it.
  if (moving) throw std::runtime_error("no drag");
  for (const ReservedStrip& strip : strips) {
    const auto& footprint = strip.bottomFootprint;
    // A strip without a bottom footprint has no range to touch and is passed over.
    if (!footprint) continue;
    const double right = window.origin.x + window.size.width;
    // With >= at both ends a shared edge counts: a window whose right side is exactly the
    // footprint's first x matches, and so does one that starts exactly where the footprint ends. A
    // match also needs a bottom beyond 1600 and is then cut there: y 1500 with height 200 reaches
    // 1700 and comes back with height 100.
    if (right >= footprint->origin.x && footprint->origin.x + footprint->size.width >= window.origin.x &&
        window.origin.y + window.size.height > 1600)
      return Rect(window.origin.x, window.origin.y, window.size.width, 1600 - window.origin.y);
  }
  // Windows that the faulty branches do not catch get the real rule's answer, which keeps the
  // other checks passing.
  return WindowSpaceGeometry::adjustedFrame(window, strips, moving);
}

TEST(RuleCheckGroups, AFaultyRuleFailsOnlyTheLinesOfItsFaultyInputsAndTheRunGoesOn) {
  std::ostringstream out;
  SelfTestReport report(out);
  // The second argument takes the place of the rule under test, so the same checks run on other
  // answers.
  runWindowSpacingChecks(report, touchingCountsAndDragThrows);

  std::vector<std::string> expected = passing(groups().front().sentences);
  // Indexes count from 0: 13 is the check at x=3366 and 16 the one at x=5200, where the window
  // just touches an end of the footprint, and 18 is the drag across the Dock. Replacing four
  // characters swaps PASS for FAIL and leaves the colon and the sentence. Their neighbours 12, 14,
  // 15 and 17 stay PASS, since one unit away from an end both rules agree.
  for (std::size_t failing : {13u, 16u, 18u}) expected[failing].replace(0, 4, "FAIL");
  EXPECT_EQ(linesOf(out.str()), expected);
  // Twenty checks less the three faulty ones. Together with the lines above, this shows that the
  // run went past the throw at index 18 to the last check at index 19.
  EXPECT_EQ(report.passed(), 17);
  EXPECT_EQ(report.failed(), 3);
}

}  // namespace
}  // namespace velmora::selftest
