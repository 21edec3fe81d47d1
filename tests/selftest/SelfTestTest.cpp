/*
 * Runs the whole self-test on a simulated Mac and compares its output with a golden file of
 * verdicts, once on a complete host and once without TextEdit through the command-line entry
 * point. The golden lines are edited in memory for the expected failures, so one file serves both
 * runs. Call counts taken before and after show that the run leaves certain services alone, and a
 * last test drives the report directly with checks that throw, refuse or succeed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/EntryPoint.h"
#include "base/Error.h"
#include "selftest/SelfTest.h"
#include "selftest/SelfTestReport.h"
#include "sim/SimTestSupport.h"

namespace velmora::selftest {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every verdict of a run on a host that has all the self-test needs, then the summary, written from
// the checks' own descriptions.
std::vector<std::string> goldenLines() {
  // A file that cannot be opened gives no lines here; expectGoldenRun() is what reports it.
  std::ifstream in(std::string(VELMORA_CORPUS_DIR) + "/selftest/verdicts.txt");
  std::stringstream text;
  text << in.rdbuf();
  return linesOf(text.str());
}

std::string summary(std::size_t passed, std::size_t failed) {
  return "Velmora self-test: " + std::to_string(passed) + " passed, " + std::to_string(failed) + " failed";
}

// The run's lines, the summary included, are the golden file's, line by line and no more or fewer.
void expectGoldenRun(const std::vector<std::string>& lines, const std::vector<std::string>& golden) {
  ASSERT_FALSE(golden.empty()) << "the golden file is missing";
  // Stops at the shorter list so that no index runs past an end; the size comparison after it
  // catches the surplus.
  for (std::size_t i = 0; i < std::min(lines.size(), golden.size()); ++i)
    EXPECT_EQ(lines[i], golden[i]) << "line " << i + 1;
  EXPECT_EQ(lines.size(), golden.size());
}

struct PortCalls {
  std::size_t preferences, accessibility, application;
  int windowsCreated, windowListReads;
  // Covers all the fields, so a new counter is compared as soon as portCalls() fills it.
  friend bool operator==(const PortCalls&, const PortCalls&) = default;
};

PortCalls portCalls(sim::SimulatedMac& mac) {
  // Filled by position, so the order must be that of the fields.
  return {mac.preferenceStore().callCount(), mac.accessibility().callCount(), mac.application().callCount(),
          mac.windowServer().createdWindowCount(), mac.windowServer().windowListReadCount()};
}

TEST(SelfTest, PrintsTheGoldenVerdictsInOrderThenTheSummaryAndTouchesNoPreferenceAccessibilityWindowOrApp) {
  sim::testing::SimTestMac sim;
  const PortCalls before = portCalls(sim.mac);
  std::ostringstream out;
  auto& services = sim.services();
  const bool failed = runSelfTest({services.files, services.workspace, services.launchServices}, out);

  const auto golden = goldenLines();
  expectGoldenRun(linesOf(out.str()), golden);
  // The last golden line is itself the summary and must count the lines before it: 154 lines mean
  // 153 passed.
  EXPECT_EQ(golden.back(), summary(golden.size() - 1, 0));
  EXPECT_FALSE(failed);
  EXPECT_EQ(portCalls(sim.mac), before);
}

TEST(SelfTest, WithoutTextEditOnlyTheTwoBookmarkChecksFailAndTheModeEndsWithStatusOne) {
  sim::testing::SimTestMac sim;
  // Has to come before the mode runs, since the checks are to find the app gone.
  std::filesystem::remove_all(*sim.root().hostPath("/System/Applications/TextEdit.app"));
  std::ostringstream out;
  std::ostringstream errors;
  ModeHandlers modes;
  modes.selfTest = [&] { return selfTestMode(sim.services(), out); };
  EXPECT_EQ(runMain({"velmora", "--self-test"}, modes, errors), 1);
  EXPECT_EQ(errors.str(), "");

  auto golden = goldenLines();
  ASSERT_EQ(golden.size(), 154u);
  // Line numbers count from 1, hence the subtraction.
  for (std::size_t line : {17, 18}) golden[line - 1].replace(0, 6, "FAIL: ");
  // Of the 153 verdicts two now fail, which leaves 151.
  golden.back() = summary(151, 2);
  expectGoldenRun(linesOf(out.str()), golden);
}

// A stream that counts how often it is flushed.
class FlushCountingBuffer : public std::stringbuf {
 public:
  int flushes = 0;

 protected:
  // Flushing a stream calls its buffer's sync(), so each flush is counted here.
  int sync() override {
    ++flushes;
    return std::stringbuf::sync();
  }
};

TEST(SelfTestReport, ARefusalCheckPassesOnlyOnTheDocumentedRefusalAndEveryLineIsFlushedAsItIsPrinted) {
  FlushCountingBuffer buffer;
  std::ostream out(&buffer);
  SelfTestReport report(out);
  // Looks at the domain alone, so the same code 1 under another domain is not the documented
  // refusal.
  const auto documented = [](const Error& error) { return error.domain == "Velmora.PinEdit"; };
  report.checkRefuses<Error>(
      "documented",
      [] {
        throw Error{"Velmora.PinEdit", 1, "No."};
      },
      documented);
  // Checked after a single verdict, as the total at the end could not tell when the flushes came.
  EXPECT_EQ(buffer.flushes, 1);
  report.checkRefuses<Error>(
      "another refusal",
      [] {
        throw Error{"Velmora.Files", 1, "No."};
      },
      documented);
  report.checkRefuses<Error>(
      "another exception", [] { throw std::runtime_error("boom"); }, documented);
  report.checkRefuses<Error>(
      "success", [] {}, documented);
  // An exception counts as a failed check and does not leave the report.
  report.checkSucceeds("throws", []() -> bool { throw std::runtime_error("boom"); });
  report.checkSucceeds("holds", [] { return true; });
  report.printSummary();

  EXPECT_EQ(buffer.str(),
            "PASS: documented\nFAIL: another refusal\nFAIL: another exception\nFAIL: success\n"
            "FAIL: throws\nPASS: holds\nVelmora self-test: 2 passed, 4 failed\n");
  // Six verdicts and the summary, one flush each.
  EXPECT_EQ(buffer.flushes, 7);
  EXPECT_EQ(report.passed(), 2);
  EXPECT_EQ(report.failed(), 4);
}

}  // namespace
}  // namespace velmora::selftest
