// `velmora --self-test` run as a person runs it: the built binary on the simulated Mac.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "e2e/VelmoraProcess.h"

namespace velmora::e2e {
namespace {

// Every verdict and the summary of a run on which every rule behaves, written from the checks' own
// descriptions rather than from the program's output.
std::string goldenText() {
  std::ifstream in(std::string(VELMORA_CORPUS_DIR) + "/selftest/verdicts.txt", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ProcessResult selfTest() {
  TemporaryFolder root;
  return runVelmora({"--self-test"}, {{"VELMORA_SIM_ROOT", root.path().string()}});
}

// All 153 verdicts, all passing, then the summary, on standard output and nothing else.
TEST(SelfTestRun, PrintsExactlyTheGoldenFileAndEndsWithStatusZero) {
  const ProcessResult result = selfTest();
  EXPECT_EQ(result.out, goldenText());
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace velmora::e2e
