#pragma once

// The diagnostics file: its sources of keys (each service's, read when the file is written), the
// file --diagnostics-file asks for after every refresh, and the smoke test's. A file that cannot be
// written is reported where the run's problems go. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "app/Diagnostics.h"

namespace velmora {

class DiagnosticsWriter {
 public:
  // `requestedPath`: the file written after every refresh, when the command line asked for one.
  explicit DiagnosticsWriter(std::optional<std::string> requestedPath)
      : requestedPath_(std::move(requestedPath)) {}

  // Sources are read in the order they were added; no two may write one key.
  void addSource(DiagnosticsSource source) { builder_.addSource(std::move(source)); }
  // Where the problems go, one line each without the program's name; without one they are dropped.
  void setProblemReporter(std::function<void(const std::string& line)> report) {
    reportProblem_ = std::move(report);
  }

  // What the file would hold now.
  Json build() const { return builder_.build(); }
  // The requested file written now, if there is one. The run goes on either way: a file that cannot
  // be written is reported when writing it starts to fail, not at every write.
  void writeRequested();
  // The file written to `path` once; false, with the problem reported, when it cannot be.
  bool writeOnce(const std::string& path);

 private:
  // nullopt when written; otherwise the problem, naming the file and the reason.
  std::optional<std::string> write(const std::string& path) const;

  const std::optional<std::string> requestedPath_;
  DiagnosticsBuilder builder_;
  std::function<void(const std::string&)> reportProblem_;
  bool requestedFileFailing_ = false;
};

}  // namespace velmora
