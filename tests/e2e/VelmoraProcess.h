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
