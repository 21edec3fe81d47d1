/*
 * The command line is checked for missing values first, then matched against the modes in a fixed
 * order, and the first match runs and supplies the exit code. With no mode flag the normal run
 * starts. Flag lookups share hasFlag and flagValues, which look at the first occurrence only.
 */
#include "app/EntryPoint.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>

namespace velmora {

bool hasFlag(const Arguments& arguments, std::string_view flag) {
  return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
}

std::optional<std::vector<std::string>> flagValues(const Arguments& arguments, std::string_view flag,
                                                   std::size_t count) {
  auto found = std::find(arguments.begin(), arguments.end(), flag);
  if (found == arguments.end()) return std::nullopt;
  auto first = found + 1;
  // Counting what remains before building the range keeps it inside the vector: for
  // {"--observe-badges"} nothing follows, 0 < 1, and the result is nullopt. Values are taken as
  // they stand, even if they look like flags.
  if (static_cast<std::size_t>(arguments.end() - first) < count) return std::nullopt;
  return std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(count));
}

bool isTestBuild(std::string_view bundleIdentifier) {
  return bundleIdentifier.starts_with("local.preview.");
}

bool isQAForeground(const Arguments& arguments, std::string_view bundleIdentifier) {
  return isTestBuild(bundleIdentifier) && hasFlag(arguments, "--qa-foreground");
}

namespace {

// The whole text as a decimal floating-point number: no surrounding spaces, "nan" and "inf" allowed.
std::optional<double> parseWholeNumber(std::string_view text) {
  // std::from_chars does not accept a leading plus, so it is removed here. The second test rejects
  // "+-5", which would otherwise be read as -5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Stopping early counts as failure, so "30s" gives nothing rather than 30; so does a number out
  // of double's range.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

double qaSessionSeconds(const Arguments& arguments) {
  constexpr double fallback = 120;
  auto values = flagValues(arguments, "--qa-session-seconds", 1);
  if (!values) return fallback;
  auto seconds = parseWholeNumber(values->front());
  if (!seconds) return fallback;
  // NaN must be caught before std::clamp, whose comparisons would all be false and let it through.
  // Otherwise "2" gives 5, "1000" and "inf" give 600, and "abc" gives the fallback of 120.
  if (std::isnan(*seconds)) return 5;
  return std::clamp(*seconds, 5.0, 600.0);
}

namespace {

int unavailable(std::ostream& errors, std::string_view mode) {
  errors << "velmora: " << mode << " is not available in this build.\n";
  return 1;
}

// The flags that name what a run writes. Given without their values they are a usage error rather
// than absent: left out, the run would silently become the endless normal run, or write nothing.
struct ValueFlag {
  std::string_view flag;
  std::size_t count;
  std::string_view values;
};
constexpr ValueFlag kValueFlags[] = {
    {"--verify-native-activation", 2, "two values: the fixture bundle's path and the output file's path"},
    {"--observe-badges", 1, "the output file's path"},
    {"--render-badge-fixtures", 1, "the PNG file's path"},
    {"--smoke-test", 1, "the diagnostics file's path"},
    {"--diagnostics-file", 1, "the diagnostics file's path"},
};

}  // namespace

std::optional<std::string> usageError(const Arguments& arguments) {
  // Table order decides which flag is reported when several lack values; only the first is named.
  for (const auto& [flag, count, values] : kValueFlags) {
    if (hasFlag(arguments, flag) && !flagValues(arguments, flag, count)) {
      return std::string(flag) + " needs " + std::string(values);
    }
  }
  return std::nullopt;
}

// Returns 2 for a usage error, 1 for a mode without a handler, and otherwise the handler's own
// result. When several mode flags are given, the earlier test wins: "--self-test" with
// "--dump-dock" runs only the self-test.
int runMain(const Arguments& arguments, const ModeHandlers& modes, std::ostream& errors) {
  if (auto usage = usageError(arguments)) {
    errors << "velmora: " << *usage << '\n';
    return 2;
  }
  if (auto values = flagValues(arguments, "--verify-native-activation", 2)) {
    if (!modes.verifyNativeActivation) return unavailable(errors, "--verify-native-activation");
    return modes.verifyNativeActivation((*values)[0], (*values)[1]);
  }
  if (auto values = flagValues(arguments, "--observe-badges", 1)) {
    if (!modes.observeBadges) return unavailable(errors, "--observe-badges");
    return modes.observeBadges(values->front());
  }
  if (auto values = flagValues(arguments, "--render-badge-fixtures", 1)) {
    if (!modes.renderBadgeFixtures) return unavailable(errors, "--render-badge-fixtures");
    return modes.renderBadgeFixtures(values->front());
  }
  if (hasFlag(arguments, "--self-test")) {
    if (!modes.selfTest) return unavailable(errors, "--self-test");
    return modes.selfTest();
  }
  if (hasFlag(arguments, "--dump-dock")) {
    if (!modes.dumpDock) return unavailable(errors, "--dump-dock");
    return modes.dumpDock();
  }
  // "--smoke-test" and "--diagnostics-file" select no mode above, so a run with either arrives
  // here once their values have been checked.
  if (!modes.normalRun) return unavailable(errors, "the menu-bar application");
  return modes.normalRun();
}

}  // namespace velmora
