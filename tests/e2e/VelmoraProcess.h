#pragma once

// Runs the built velmora binary as a child process with a controlled environment, for tests that
// exercise the program the way a person starts it.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velmora::e2e {

struct ProcessResult {
  int status = -1;  // the exit status, or 128 + the signal number when a signal ended the child
  std::string out;
  std::string err;
};

// Starts velmora with `arguments` (element 0, the program's path, is added) in an environment that is
// this process's own without any VELMORA_ variable, plus `environment`. Waits for it to end.
ProcessResult runVelmora(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment);

// The same, started and left running until `wait`, so that a test can act on it meanwhile. With a
// `standardOutput` descriptor the program writes there instead of to `out` (a full device, a pipe no
// one reads); the descriptor stays the caller's.
class RunningVelmora {
 public:
  RunningVelmora(const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment, int standardOutput = -1);
  // Waits, should the test not have.
  ~RunningVelmora();
  RunningVelmora(const RunningVelmora&) = delete;
  RunningVelmora& operator=(const RunningVelmora&) = delete;

  void sendSignal(int signal);
  // Reads both output streams to their end and waits for the process to end.
  ProcessResult wait();

 private:
  int pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool waited_ = false;
};

// Waits until a file named `name` is written and closed, or renamed into place, in `folder`, watched
// since it was made; false after a minute, so that a broken program fails the test rather than hang.
class FileWrittenWatch {
 public:
  explicit FileWrittenWatch(const std::filesystem::path& folder);
  ~FileWrittenWatch();
  FileWrittenWatch(const FileWrittenWatch&) = delete;
  FileWrittenWatch& operator=(const FileWrittenWatch&) = delete;
  bool waitFor(const std::string& name) { return waitForAny({name}); }
  // The same for the first of several names.
  bool waitForAny(const std::vector<std::string>& names);

 private:
  int fd_;
};

// A fresh folder under the system's temporary folder, removed with everything in it at destruction.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `contents` to `name` inside the folder and returns the file's path.
  std::filesystem::path write(const std::string& name, const std::string& contents) const;

 private:
  std::filesystem::path path_;
};

}  // namespace velmora::e2e
