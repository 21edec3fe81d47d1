/*
 * Checks how a command line turns into one mode run and one exit status, and how flags and their
 * values are read. The dispatch tests hand runMain an argument list, a set of handlers and an
 * error stream, then compare what the handlers recorded, the text on the stream and the returned
 * status. The flag tests call the lookup functions directly, so no handler is involved there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/EntryPoint.h"

namespace velmora {
namespace {

// Every mode records its name and the values it was handed, so a case states which mode ran.
struct Recorder {
  // Stays empty until a handler runs, which is how the tests show that nothing ran. A later run
  // overwrites it, so it holds only the last mode.
  std::string ran;

  // The lambdas capture this, so the recorder must outlive the handlers it returns and must stay
  // at the same address while they are in use.
  ModeHandlers handlers() {
    ModeHandlers modes;
    // Returns 2, the same status runMain gives for a usage error. The status alone therefore
    // cannot show that this mode ran; the recorded text can.
    modes.verifyNativeActivation = [this](const std::string& fixture, const std::string& output) {
      ran = "verify " + fixture + " " + output;
      return 2;
    };
    modes.observeBadges = [this](const std::string& output) {
      ran = "observe " + output;
      return 0;
    };
    modes.renderBadgeFixtures = [this](const std::string& image) {
      ran = "render " + image;
      return 1;
    };
    // No other handler here returns 7, so a 7 from runMain shows that the handler's own status was
    // passed through.
    modes.selfTest = [this] {
      ran = "self-test";
      return 7;
    };
    modes.dumpDock = [this] {
      ran = "dump";
      return 0;
    };
    modes.normalRun = [this] {
      ran = "run";
      return 0;
    };
    return modes;
  }
};

// The meaning of expected depends on the table: the recorder's text where a mode should run, the
// exact error output where it should not.
struct DispatchCase {
  Arguments arguments;
  std::string expected;
};

// Position on the line does not decide the mode. With --dump-dock before --self-test, self-test
// still wins because it is looked up earlier. --preview and --smoke-test choose no mode, so that
// line ends in the normal run.
TEST(RunMain, ChoosesTheFirstToolFlagInItsFixedOrder) {
  const DispatchCase cases[] = {
      {{"velmora"}, "run"},
      {{"velmora", "--preview", "--smoke-test", "out.json"}, "run"},
      {{"velmora", "--verify-native-activation", "a.app", "--dump-dock"}, "verify a.app --dump-dock"},
      {{"velmora", "--verify-native-activation", "a.app", "--observe-badges", "b.json"},
       "verify a.app --observe-badges"},
      // Earlier flags in the fixed order win wherever they stand on the line.
      {{"velmora", "--render-badge-fixtures", "b.png", "--verify-native-activation", "f.app", "o.json"},
       "verify f.app o.json"},
      {{"velmora", "--dump-dock", "--self-test"}, "self-test"},
      {{"velmora", "--dump-dock", "--render-badge-fixtures", "x.png"}, "render x.png"},
      // Values are taken whatever they look like.
      {{"velmora", "--observe-badges", "--dump-dock"}, "observe --dump-dock"},
      // Only the first occurrence counts, even when it lacks its values.
      {{"velmora", "--observe-badges", "first.json", "--observe-badges", "second.json"},
       "observe first.json"},
      {{"velmora", "--render-badge-fixtures", "--render-badge-fixtures", "x.png"},
       "render --render-badge-fixtures"},
      // Matching is exact and case-sensitive; unknown arguments are ignored.
      {{"velmora", "--Dump-Dock", "--dump-dock=yes", "-dump-dock", "--unknown"}, "run"},
      // The program's path takes part in the presence test.
      {{"--dump-dock"}, "dump"},
      {{}, "run"},
  };
  // A new recorder and stream for each case keep the text of an earlier case from satisfying a
  // later one.
  for (const auto& c : cases) {
    Recorder recorder;
    std::ostringstream errors;
    runMain(c.arguments, recorder.handlers(), errors);
    std::string line;
    // Joins the arguments into one string so that a failure names the command line it came from.
    for (const auto& a : c.arguments) line += a + " ";
    EXPECT_EQ(recorder.ran, c.expected) << line;
    EXPECT_EQ(errors.str(), "") << line;
  }
}

// Missing values are found before a mode is chosen. In "--dump-dock --verify-native-activation
// a.app" the dump has all it needs, yet the missing second path stops it. Flags that choose no
// mode, such as --smoke-test and --diagnostics-file, are held to the same rule.
TEST(RunMain, AFlagWithoutItsValuesIsAUsageErrorAndNothingRuns) {
  const DispatchCase cases[] = {
      {{"velmora", "--observe-badges"}, "velmora: --observe-badges needs the output file's path\n"},
      {{"velmora", "--verify-native-activation", "a.app"},
       "velmora: --verify-native-activation needs two values: the fixture bundle's path and the output "
       "file's path\n"},
      // Wherever it stands, and whatever flag comes first in the fixed order.
      {{"velmora", "--dump-dock", "--verify-native-activation", "a.app"},
       "velmora: --verify-native-activation needs two values: the fixture bundle's path and the output "
       "file's path\n"},
      {{"velmora", "--self-test", "--render-badge-fixtures"},
       "velmora: --render-badge-fixtures needs the PNG file's path\n"},
      {{"velmora", "--preview", "--smoke-test"}, "velmora: --smoke-test needs the diagnostics file's path\n"},
      {{"velmora", "--smoke-test", "out.json", "--diagnostics-file"},
       "velmora: --diagnostics-file needs the diagnostics file's path\n"},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    std::ostringstream errors;
    EXPECT_EQ(runMain(c.arguments, recorder.handlers(), errors), 2);
    // Needed beside the status check, because the verify handler returns 2 as well.
    EXPECT_EQ(recorder.ran, "");
    EXPECT_EQ(errors.str(), c.expected);
  }
}

// One recorder serves all three calls since only the returned status is compared: 7, 2 and 1 are
// the values its handlers return.
TEST(RunMain, ReturnsTheStatusOfTheModeThatRan) {
  Recorder recorder;
  std::ostringstream errors;
  EXPECT_EQ(runMain({"velmora", "--self-test"}, recorder.handlers(), errors), 7);
  EXPECT_EQ(runMain({"velmora", "--verify-native-activation", "a", "b"}, recorder.handlers(), errors), 2);
  EXPECT_EQ(runMain({"velmora", "--render-badge-fixtures", "b.png"}, recorder.handlers(), errors), 1);
}

// Each line carries all the values its flag needs; otherwise the usage error with status 2 would
// come first. An absent mode gives status 1 instead.
TEST(RunMain, AModeMissingFromTheBuildSaysSoOnOneLineAndFails) {
  const DispatchCase cases[] = {
      {{"velmora", "--verify-native-activation", "a", "b"},
       "velmora: --verify-native-activation is not available in this build.\n"},
      {{"velmora", "--observe-badges", "o.json"},
       "velmora: --observe-badges is not available in this build.\n"},
      {{"velmora", "--render-badge-fixtures", "b.png"},
       "velmora: --render-badge-fixtures is not available in this build.\n"},
      {{"velmora", "--self-test"}, "velmora: --self-test is not available in this build.\n"},
      {{"velmora", "--dump-dock"}, "velmora: --dump-dock is not available in this build.\n"},
      {{"velmora"}, "velmora: the menu-bar application is not available in this build.\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream errors;
    // A default ModeHandlers has no handler set, so each case reaches the message for its own
    // mode.
    EXPECT_EQ(runMain(c.arguments, ModeHandlers{}, errors), 1);
    EXPECT_EQ(errors.str(), c.expected);
  }
}

TEST(RunMain, AnUnavailableModeDoesNotFallThroughToALaterOne) {
  Recorder recorder;
  ModeHandlers modes = recorder.handlers();
  // Only self-test is taken away. The dump handler is still there and would record "dump" and
  // return 0 if the search went on.
  modes.selfTest = nullptr;
  std::ostringstream errors;
  EXPECT_EQ(runMain({"velmora", "--self-test", "--dump-dock"}, modes, errors), 1);
  EXPECT_EQ(recorder.ran, "");
}

TEST(FlagRules, PresenceAndValueLookup) {
  // The first --smoke-test is followed by another flag and the second by a file name, so the
  // lookups below show which occurrence is used and that a flag can be taken as a value.
  const Arguments arguments{"velmora", "--smoke-test", "--qa-foreground", "--smoke-test", "late.json"};
  EXPECT_TRUE(hasFlag(arguments, "--smoke-test"));
  // A flag must match the whole argument; a prefix such as --smoke is not enough.
  EXPECT_FALSE(hasFlag(arguments, "--smoke"));
  EXPECT_EQ(flagValues(arguments, "--smoke-test", 1), std::vector<std::string>{"--qa-foreground"});
  EXPECT_EQ(flagValues(arguments, "--qa-foreground", 2),
            (std::vector<std::string>{"--smoke-test", "late.json"}));
  // Two arguments follow --qa-foreground, so asking for two succeeds and asking for three gives
  // nullopt, not a shortened list.
  EXPECT_EQ(flagValues(arguments, "--qa-foreground", 3), std::nullopt);
  EXPECT_EQ(flagValues({"velmora", "--smoke-test"}, "--smoke-test", 1), std::nullopt);
  // Even with no values requested, an absent flag gives nullopt, while a present one gives an
  // empty list, as the next check shows.
  EXPECT_EQ(flagValues(arguments, "--missing", 0), std::nullopt);
  EXPECT_EQ(flagValues({"velmora", "--preview"}, "--preview", 0), std::vector<std::string>{});
}

// Both the flag and a matching bundle identifier are needed. The identifier is compared with case,
// and "local.preview" without a further part does not qualify.
TEST(FlagRules, QAForegroundOnlyInTestBuilds) {
  const Arguments withFlag{"velmora", "--qa-foreground"};
  EXPECT_TRUE(isQAForeground(withFlag, "local.preview.velmora"));
  EXPECT_FALSE(isQAForeground({"velmora"}, "local.preview.velmora"));
  EXPECT_FALSE(isQAForeground(withFlag, "local.tovan.Velmora"));
  EXPECT_FALSE(isQAForeground(withFlag, "Local.Preview.velmora"));
  EXPECT_FALSE(isQAForeground(withFlag, "local.preview"));
  EXPECT_FALSE(isQAForeground(withFlag, ""));
}

// A number is clamped to 5 through 600: 2 becomes 5, 1000 becomes 600 and 42.5 stays. Infinity
// ends at 600 and NaN at 5. A missing value, or text that is not entirely a decimal number, such
// as "30s" or " 30", gives 120 instead.
TEST(FlagRules, QASessionSecondsParsesClampsAndFallsBack) {
  const std::pair<Arguments, double> cases[] = {
      {{"velmora", "--qa-session-seconds", "2"}, 5},
      {{"velmora", "--qa-session-seconds", "1000"}, 600},
      {{"velmora", "--qa-session-seconds", "42.5"}, 42.5},
      {{"velmora", "--qa-session-seconds", "+30"}, 30},
      {{"velmora", "--qa-session-seconds", "1e2"}, 100},
      {{"velmora", "--qa-session-seconds", "-3"}, 5},
      {{"velmora", "--qa-session-seconds", "inf"}, 600},
      {{"velmora", "--qa-session-seconds", "nan"}, 5},
      {{"velmora", "--qa-session-seconds", "abc"}, 120},
      {{"velmora", "--qa-session-seconds", " 30"}, 120},
      {{"velmora", "--qa-session-seconds", "30 "}, 120},
      {{"velmora", "--qa-session-seconds", "30s"}, 120},
      {{"velmora", "--qa-session-seconds", "0x20"}, 120},
      {{"velmora", "--qa-session-seconds", "+-30"}, 120},
      {{"velmora", "--qa-session-seconds", ""}, 120},
      {{"velmora", "--qa-session-seconds"}, 120},
      {{"velmora"}, 120},
  };
  for (const auto& [arguments, expected] : cases) {
    // Exact comparison of doubles works because each expected value has an exact binary form.
    // Calling back() is valid because each case holds at least the program name.
    EXPECT_EQ(qaSessionSeconds(arguments), expected) << arguments.back();
  }
}

}  // namespace
}  // namespace velmora
