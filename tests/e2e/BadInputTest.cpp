// Bad input from the command line and the environment, as a person or a script gives it: each gets
// one clear line on standard error that starts with "velmora:" and names the whole path and the
// reason, a status that says so, and never a crash, a hang or a changed file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "e2e/VelmoraProcess.h"

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

TEST(BadInput, EachGetsOneLineNamingThePathAndTheReasonAndAFailingStatus) {
  TemporaryFolder folder;
  const std::string missing = (folder.path() / "nodir" / "out.png").string();
  const fs::path fifo = folder.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string line;
  };
  const Case cases[] = {
      // A flag that names an output, given without it, would otherwise become the endless normal run.
      {{"--smoke-test"}, 2, "velmora: --smoke-test needs the diagnostics file's path"},
      {{"--preview", "--diagnostics-file"},
       2,
       "velmora: --diagnostics-file needs the diagnostics file's path"},
      {{"--render-badge-fixtures"}, 2, "velmora: --render-badge-fixtures needs the PNG file's path"},
      {{"--observe-badges"}, 2, "velmora: --observe-badges needs the output file's path"},
      {{"--verify-native-activation", "a.app"},
       2,
       "velmora: --verify-native-activation needs two values: the fixture bundle's path and the output "
       "file's path"},
      // The folder is named, not the file.
      {{"--render-badge-fixtures", missing},
       1,
       "velmora: cannot write the badge fixtures to \"" + missing + "\": the folder \"" +
           (folder.path() / "nodir").string() + "\" does not exist"},
      {{"--render-badge-fixtures", folder.path().string()},
       1,
       "velmora: cannot write the badge fixtures to \"" + folder.path().string() + "\": it is a folder"},
      // Never opened: a FIFO without a reader would hang the write.
      {{"--render-badge-fixtures", fifo.string()},
       1,
       "velmora: cannot write the badge fixtures to \"" + fifo.string() +
           "\": it is a FIFO, not a regular file"},
  };
  for (const auto& c : cases) {
    TemporaryFolder root;
    ProcessResult result = runVelmora(c.arguments, {{"VELMORA_SIM_ROOT", root.path().string()}});
    EXPECT_EQ(result.status, c.status) << c.line;
    EXPECT_EQ(result.err, c.line + "\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(BadInput, OutputsThatCannotBeWrittenAreReportedOnceAndFailTheSmokeRun) {
  TemporaryFolder folder;
  const auto blocker = folder.write("a-file", "kept");
  const auto renders = blocker / "renders";
  const auto smoke = folder.path() / "nodir" / "smoke.json";
  const auto fifo = folder.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The diagnostics file is written after every refresh, the pictures after every rebuild: each
  // problem is still said once.
  ProcessResult result = runVelmora(
      {"--smoke-test", smoke.string(), "--diagnostics-file", fifo.string()},
      {{"VELMORA_SIM_ROOT", (folder.path() / "root").string()}, {"VELMORA_RENDER_DIR", renders.string()}});
  EXPECT_EQ(result.status, 1);
  const std::vector<std::string> lines = linesOf(result.err);
  ASSERT_EQ(lines.size(), 3u) << result.err;
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "velmora: cannot write the pictures of the displays to \"" + renders.string() +
                           "\": cannot create the folder: Not a directory"),
            1)
      << result.err;
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "velmora: cannot write the diagnostics file \"" + fifo.string() +
                           "\": it is a FIFO, not a regular file"),
            1)
      << result.err;
  EXPECT_EQ(lines.back(), "velmora: cannot write the diagnostics file \"" + smoke.string() +
                              "\": the folder \"" + smoke.parent_path().string() + "\" does not exist");
  std::ifstream in(blocker);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
}

TEST(TerminationSignals, EndTheNormalRunCleanlyAndRemoveTheTemporaryDiskRoot) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(strsignal(signal));
    // The temporary disk root is made in TMPDIR, so this folder shows whether it is left behind.
    TemporaryFolder temporary;
    TemporaryFolder output;
    FileWrittenWatch watch(output.path());
    RunningVelmora velmora({"--diagnostics-file", (output.path() / "diagnostics.json").string()},
                           {{"TMPDIR", temporary.path().string()}});
    // The first diagnostics file comes after the first refresh: the run loop is running.
    ASSERT_TRUE(watch.waitFor("diagnostics.json"));
    EXPECT_FALSE(fs::is_empty(temporary.path()));
    velmora.sendSignal(signal);
    ProcessResult result = velmora.wait();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(fs::is_empty(temporary.path()));
  }
}

}  // namespace
}  // namespace velmora::e2e
