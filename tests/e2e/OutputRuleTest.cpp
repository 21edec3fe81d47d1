// Every output of every mode under one rule: a path that is absent is made, a regular file replaced, a
// symbolic link followed to the regular file it names (the link stays); anything else there is
// refused with one line naming the whole path and what is there, left as it was and never opened, so
// that a FIFO cannot hang a run. Standard output that cannot be written is a write error too.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <system_error>

#include "base/Json.h"
#include "e2e/VelmoraProcess.h"

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;

enum class Kind {
  absent,
  regularFile,
  linkToFile,
  danglingLink,
  linkToFifo,
  fifo,
  device,
  folder,
  missingFolder,
  emptyPath,
  tooLongName,
};

// What a case put at the output path, in a folder of its own.
struct Output {
  const char* kind = "";
  std::string path;
  std::string reason;   // why it is refused; empty for what is written
  std::string written;  // where the bytes land: the path, or the file a link names
};

// Makes `kind` in `folder`; nullopt with a note in `skipped` when this machine cannot make it.
std::optional<Output> makeOutput(Kind kind, const fs::path& folder, std::string& skipped) {
  const fs::path out = folder / "out";
  switch (kind) {
    case Kind::absent:
      return Output{"absent", out, "", out};
    case Kind::regularFile:
      std::ofstream(out) << "kept";
      return Output{"regular file", out, "", out};
    case Kind::linkToFile:
      std::ofstream(folder / "named") << "kept";
      fs::create_symlink("named", out);
      return Output{"symbolic link to a file", out, "", folder / "named"};
    case Kind::danglingLink:
      fs::create_symlink("nowhere", out);
      return Output{
          "dangling symbolic link", out,
          "it is a symbolic link to \"" + (folder / "nowhere").string() + "\", which leads to no file"};
    case Kind::linkToFifo:
      if (mkfifo((folder / "fifo").c_str(), 0600) != 0) return std::nullopt;
      fs::create_symlink("fifo", out);
      return Output{"symbolic link to a FIFO", out,
                    "it is a symbolic link to \"" + (folder / "fifo").string() +
                        "\", which is a FIFO, not a regular file"};
    case Kind::fifo:
      if (mkfifo(out.c_str(), 0600) != 0) return std::nullopt;
      return Output{"FIFO", out, "it is a FIFO, not a regular file"};
    case Kind::device:
      // The full device's numbers: written to, it would say the disk is full.
      if (mknod(out.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
        skipped = std::string("no device node can be made here: ") + std::strerror(errno);
        return std::nullopt;
      }
      return Output{"device node", out, "it is a device, not a regular file"};
    case Kind::folder:
      fs::create_directory(out);
      return Output{"folder", out, "it is a folder"};
    case Kind::missingFolder:
      return Output{"missing folder", folder / "nodir" / "out",
                    "the folder \"" + (folder / "nodir").string() + "\" does not exist"};
    case Kind::emptyPath:
      return Output{"empty path", "", "the path is empty"};
    case Kind::tooLongName:
      return Output{"too long a name", folder / std::string(300, 'x'), std::strerror(ENAMETOOLONG)};
  }
  return std::nullopt;
}

// What each entry of the folder is, links not followed.
std::map<std::string, fs::file_type> listing(const fs::path& folder) {
  std::map<std::string, fs::file_type> entries;
  for (const auto& entry : fs::directory_iterator(folder))
    entries.emplace(entry.path().filename().string(), entry.symlink_status().type());
  return entries;
}

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A mode as a person starts it with `output` as its output, and the line it gives when it cannot
// write there.
struct Mode {
  const char* name;
  std::function<std::vector<std::string>(const std::string& output, const fs::path& spare)> arguments;
  std::string failure;  // the line's start, before the output's path
  int refusedStatus;    // the run goes on past a diagnostics file it cannot write
};

const Json kFixtureScene = {{"apps",
                             {{{"bundleIdentifier", "local.qa.DockActivationSource"},
                               {"name", "Dock Activation Source"},
                               {"path", "/fixture.app"},
                               {"running", true}}}}};

std::vector<Mode> modes() {
  return {
      {"--render-badge-fixtures",
       [](const std::string& output, const fs::path&) {
         return std::vector<std::string>{"--render-badge-fixtures", output};
       },
       "velmora: cannot write the badge fixtures to ", 1},
      {"--smoke-test",
       [](const std::string& output, const fs::path&) {
         return std::vector<std::string>{"--smoke-test", output};
       },
       "velmora: cannot write the diagnostics file ", 1},
      {"--diagnostics-file",
       [](const std::string& output, const fs::path& spare) {
         return std::vector<std::string>{"--smoke-test", (spare / "smoke.json").string(),
                                         "--diagnostics-file", output};
       },
       "velmora: cannot write the diagnostics file ", 0},
      {"--observe-badges",
       [](const std::string& output, const fs::path&) {
         return std::vector<std::string>{"--observe-badges", output};
       },
       "velmora: cannot write the badge observations to ", 1},
      {"--verify-native-activation",
       [](const std::string& output, const fs::path&) {
         return std::vector<std::string>{"--verify-native-activation", "/fixture.app", output};
       },
       "velmora: cannot write the activation result to ", 1},
  };
}

// One run of a case: its folders, what it made, and the program started on it.
struct CaseRun {
  TemporaryFolder folder;
  TemporaryFolder spare;  // the simulated Mac's root, the scene and outputs the case does not look at
  Output output;
  std::map<std::string, fs::file_type> before;
  std::unique_ptr<RunningVelmora> velmora;
};

std::map<std::string, std::string> environmentOf(const CaseRun& run) {
  return {{"VELMORA_SIM_ROOT", (run.spare.path() / "root").string()},
          {"VELMORA_SCENE", run.spare.write("scene.json", kFixtureScene.dump()).string()}};
}

TEST(OutputRule, WhatIsNotARegularFileIsRefusedLeftAsItWasAndNeverOpened) {
  const Kind refused[] = {Kind::danglingLink, Kind::linkToFifo,    Kind::fifo,      Kind::device,
                          Kind::folder,       Kind::missingFolder, Kind::emptyPath, Kind::tooLongName};
  std::string skipped;
  for (const Mode& mode : modes()) {
    SCOPED_TRACE(mode.name);
    // The cases of a mode run side by side: each would otherwise wait for the one before.
    std::vector<std::unique_ptr<CaseRun>> runs;
    for (Kind kind : refused) {
      auto run = std::make_unique<CaseRun>();
      auto output = makeOutput(kind, run->folder.path(), skipped);
      if (!output) continue;
      run->output = *output;
      run->before = listing(run->folder.path());
      run->velmora = std::make_unique<RunningVelmora>(mode.arguments(output->path, run->spare.path()),
                                                      environmentOf(*run));
      runs.push_back(std::move(run));
    }
    for (auto& run : runs) {
      SCOPED_TRACE(run->output.kind);
      const ProcessResult result = run->velmora->wait();
      EXPECT_EQ(result.status, mode.refusedStatus);
      EXPECT_EQ(result.err, mode.failure + "\"" + run->output.path + "\": " + run->output.reason + "\n");
      EXPECT_EQ(listing(run->folder.path()), run->before);
    }
  }
  if (!skipped.empty()) std::cout << "[  SKIPPED ] the device node rows: " << skipped << '\n';
}

TEST(OutputRule, ARegularFileIsReplacedAndALinkLeadsToTheFileItNamesAndStays) {
  const Kind written[] = {Kind::absent, Kind::regularFile, Kind::linkToFile};
  std::string unused;
  for (const Mode& mode : modes()) {
    SCOPED_TRACE(mode.name);
    for (Kind kind : written) {
      CaseRun run;
      run.output = *makeOutput(kind, run.folder.path(), unused);
      SCOPED_TRACE(run.output.kind);
      const fs::path file = run.output.written;
      run.before = listing(run.folder.path());
      ProcessResult result;
      if (std::string(mode.name) == "--observe-badges") {
        // It samples for half a minute; its first write, renamed into place (over the link, should
        // the link not be followed), is enough.
        FileWrittenWatch watch(run.folder.path());
        RunningVelmora velmora(mode.arguments(run.output.path, run.spare.path()), environmentOf(run));
        EXPECT_TRUE(watch.waitForAny({"out", "named"}));
        velmora.sendSignal(SIGTERM);
        result = velmora.wait();
      } else {
        result = runVelmora(mode.arguments(run.output.path, run.spare.path()), environmentOf(run));
      }
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.err, "");
      const std::string text = fileText(file);
      EXPECT_FALSE(text.empty());
      EXPECT_NE(text, "kept");
      // Nothing is left beside it, and a link is still the link it was.
      run.before.emplace("out", fs::file_type::regular);
      EXPECT_EQ(listing(run.folder.path()), run.before);
      if (kind == Kind::linkToFile) {
        std::error_code notALink;
        EXPECT_EQ(fs::read_symlink(run.output.path, notALink), "named");
      }
    }
  }
}

TEST(OutputRule, StandardOutputThatCannotBeWrittenEndsWithStatusOneAndSaysWhy) {
  TemporaryFolder folder;
  // Each case gives the program's standard output, and the path it names, if any.
  struct Target {
    const char* kind;
    int descriptor;
    std::string named;
    std::string reason;
  };
  std::vector<Target> targets;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);  // a reader that is gone, as `velmora --self-test | head -1` leaves it
  targets.push_back({"closed pipe", ends[1], "", std::strerror(EPIPE)});
  const fs::path full = folder.path() / "full";
  int device = -1;
  if (mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0)
    device = open(full.c_str(), O_WRONLY | O_CLOEXEC);
  if (device >= 0) {
    targets.push_back({"full device", device, " (\"" + full.string() + "\")", std::strerror(ENOSPC)});
  } else {
    std::cout << "[  SKIPPED ] the full device rows: no device node can be made and opened here: "
              << std::strerror(errno) << '\n';
  }
  for (const Target& target : targets) {
    for (const char* mode : {"--dump-dock", "--self-test"}) {
      SCOPED_TRACE(std::string(target.kind) + " " + mode);
      // The temporary disk root is made in TMPDIR, so this folder shows whether it is left behind.
      TemporaryFolder temporary;
      RunningVelmora velmora({mode}, {{"TMPDIR", temporary.path().string()}}, target.descriptor);
      const ProcessResult result = velmora.wait();
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err,
                "velmora: cannot write to standard output" + target.named + ": " + target.reason + "\n");
      EXPECT_TRUE(fs::is_empty(temporary.path()));
    }
  }
  for (const Target& target : targets) close(target.descriptor);
}

}  // namespace
}  // namespace velmora::e2e
