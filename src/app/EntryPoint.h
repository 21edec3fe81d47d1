#pragma once

// The process entry: which headless tool mode the command line asks for, or the normal run, and the
// flag rules every reader of the command line shares.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The process's own argument list; element 0 is the program's path.
using Arguments = std::vector<std::string>;

// Presence test: some argument, the program's path included, equals `flag` exactly.
bool hasFlag(const Arguments& arguments, std::string_view flag);

// Value lookup: the `count` arguments right after the first argument equal to `flag`, whatever they
// look like. nullopt when the flag is missing or the list ends before all its values; later
// repetitions of the flag are never looked at.
std::optional<std::vector<std::string>> flagValues(const Arguments& arguments, std::string_view flag,
                                                   std::size_t count);

// A test build is one whose main bundle identifier begins with "local.preview." (a bundle without an
// identifier passes the empty string).
bool isTestBuild(std::string_view bundleIdentifier);

// Test build and "--qa-foreground" among the arguments. Callers evaluate it afresh at each use.
bool isQAForeground(const Arguments& arguments, std::string_view bundleIdentifier);

// The foreground run length from "--qa-session-seconds": the whole value as a decimal number,
// clamped to 5...600 (not-a-number gives 5); 120 when the flag, its value or a number is missing.
double qaSessionSeconds(const Arguments& arguments);

// What each mode does once chosen; each returns the process exit status. A mode left empty is not part
// of this build: choosing it prints one line saying so on the error stream and gives status 1.
struct ModeHandlers {
  std::function<int(const std::string& fixtureBundlePath, const std::string& outputPath)>
      verifyNativeActivation;
  std::function<int(const std::string& outputPath)> observeBadges;
  std::function<int(const std::string& imagePath)> renderBadgeFixtures;
  std::function<int()> selfTest;
  std::function<int()> dumpDock;
  std::function<int()> normalRun;
};

// A flag that takes values ("--smoke-test", "--diagnostics-file" and the tool flags but
// "--self-test" and "--dump-dock") whose first occurrence lacks them: what the flag needs
// ("--smoke-test needs the diagnostics file's path"). nullopt when every such flag has its values.
// Arguments that are no flag of this program are never an error.
std::optional<std::string> usageError(const Arguments& arguments);

// A usage error first: its line on `errors` and status 2. Otherwise looks for the tool flags once, in
// their fixed order, and runs the first one found, or else the normal run. Returns the exit status of
// whatever ran.
int runMain(const Arguments& arguments, const ModeHandlers& modes, std::ostream& errors);

}  // namespace velmora
