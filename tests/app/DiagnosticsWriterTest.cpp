/*
 * Runs DiagnosticsWriter against real files in a scratch folder. It covers both ways to write:
 * writeRequested uses the path given at construction, writeOnce a path given with the call. The
 * Writer helper supplies a single key, count, and collects the reported problems, so a test can
 * change the value between writes and see how many failures were told. The two ways differ in how
 * they report repeated failures.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "VelmoraDelegateTestSupport.h"
#include "app/DiagnosticsWriter.h"

namespace velmora {
namespace {

using testing::ScratchFolder;

// A file that can't be opened reads as an empty string, which Json::parse then rejects, so a
// missing file still fails the test.
std::string contents(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Writer {
  // Both lambdas hold this, so the object must stay where it was built: a copy or a move would
  // leave them pointing at the old one.
  explicit Writer(std::optional<std::string> requested) : writer(std::move(requested)) {
    writer.addSource([this](DiagnosticsKeys& keys) { keys.set("count", count); });
    writer.setProblemReporter([this](const std::string& line) { problems.push_back(line); });
  }
  DiagnosticsWriter writer;
  int count = 0;
  std::vector<std::string> problems;
};

TEST(DiagnosticsWriter, TheRequestedFileIsWrittenEachTimeAndAFailureReportedWhenItStarts) {
  const ScratchFolder folder("diagnostics-writer");
  const std::string inside = (folder.path / "gone").string();
  const std::string path = inside + "/d.json";
  Writer w(path);

  // The folder is missing: reported once, however often the file is asked for.
  w.writer.writeRequested();
  w.writer.writeRequested();
  ASSERT_EQ(w.problems.size(), 1u);
  EXPECT_NE(w.problems[0].find("cannot write the diagnostics file \""), std::string::npos);
  EXPECT_NE(w.problems[0].find(path), std::string::npos);

  // It comes back: each write holds the keys of that moment.
  std::filesystem::create_directories(inside);
  w.count = 2;
  w.writer.writeRequested();
  EXPECT_EQ(Json::parse(contents(path))["count"], 2);
  w.count = 3;
  w.writer.writeRequested();
  EXPECT_EQ(Json::parse(contents(path))["count"], 3);
  // Still the one report from the start: the two successful writes added none.
  EXPECT_EQ(w.problems.size(), 1u);

  // It goes again: the new failure is reported again.
  std::filesystem::remove_all(inside);
  w.writer.writeRequested();
  w.writer.writeRequested();
  // The successes in between ended the first run of failures, so these two failed calls add one
  // report, not two and not none.
  EXPECT_EQ(w.problems.size(), 2u);
}

TEST(DiagnosticsWriter, AFileWrittenOnceReportsEveryFailureAndNoRequestWritesNothing) {
  const ScratchFolder folder("diagnostics-writer-once");
  Writer w(std::nullopt);
  // Without a requested path this does nothing, and the scratch folder stays empty.
  w.writer.writeRequested();
  EXPECT_TRUE(std::filesystem::is_empty(folder.path));

  const std::string missing = (folder.path / "gone" / "d.json").string();
  EXPECT_FALSE(w.writer.writeOnce(missing));
  EXPECT_FALSE(w.writer.writeOnce(missing));
  // Unlike writeRequested, writeOnce doesn't hold back a repeat: two failed calls, two reports.
  EXPECT_EQ(w.problems.size(), 2u);

  w.count = 7;
  EXPECT_TRUE(w.writer.writeOnce(folder.file("d.json")));
  // The file must equal a fresh build, which holds because count is still 7.
  EXPECT_EQ(Json::parse(contents(folder.file("d.json"))), w.writer.build());
  EXPECT_EQ(w.problems.size(), 2u);
}

}  // namespace
}  // namespace velmora
