/*
 * Both public calls build the object afresh through write; they differ in that writeRequested
 * remembers the last outcome while writeOnce reports each failure.
 */
#include "app/DiagnosticsWriter.h"

#include "base/LocalFile.h"

namespace velmora {

void DiagnosticsWriter::writeRequested() {
  if (!requestedPath_) return;
  auto problem = write(*requestedPath_);
  // Outcomes of written, failed, failed, written, failed reach the reporter twice, since a success
  // clears the flag.
  if (problem && !requestedFileFailing_ && reportProblem_) reportProblem_(*problem);
  requestedFileFailing_ = problem.has_value();
}

bool DiagnosticsWriter::writeOnce(const std::string& path) {
  auto problem = write(path);
  if (problem && reportProblem_) reportProblem_(*problem);
  return !problem;
}

std::optional<std::string> DiagnosticsWriter::write(const std::string& path) const {
  auto reason = writeDiagnosticsFile(path, builder_.build());
  if (!reason) return std::nullopt;
  return "cannot write the diagnostics file \"" + wholePath(path) + "\": " + *reason;
}

}  // namespace velmora
