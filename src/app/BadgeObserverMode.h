#pragma once

// `--observe-badges`: reads the badges of the Dock's entries and of the running apps every 0.5 s for a
// little over 32 s and keeps every read in a JSON file, for a harness that follows badges without the
// menu-bar application.

#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Json.h"
#include "live/DockBadgeReader.h"
#include "model/DockEntry.h"
#include "model/DockReader.h"
#include "platform/Services.h"

namespace velmora {

inline constexpr double kBadgeObservationInterval = 0.5;
inline constexpr double kBadgeObservationLength = 32;  // seconds; the first read after it is the last

// One badge read as written: the badge texts by canonical app path, how the read ended, and the
// time in seconds since 1970.
struct BadgeSample {
  std::map<std::string, std::string> labels;
  DockBadgeStatus status = DockBadgeStatus::notRead;
  double time = 0;
};

// The samples in the order taken, each {"labels", "status", "time"}.
Json badgeObservationJson(const std::vector<BadgeSample>& samples);

// One entry per running app with the regular policy and a bundle URL, in the order given:
// "probe-<pid>", its name ("Application" when it has none), its bundle URL and identifier, app.
std::vector<DockEntry> badgeProbeEntries(const std::vector<platform::RunningApplication>& running);

// What the timer and the reads share while the mode runs; main thread only.
struct BadgeObservation {
  std::vector<BadgeSample> samples;
  DockReader::DockReadState dockReads;  // each tick's read of the Dock's entries
  std::string outputFile;
  double startTime = 0;                     // Dispatch clock
  std::optional<std::string> writeFailure;  // the message of the write that failed and ended the run
};

// One tick: reads the Dock's entries and the probes' badges through `reader`; a tick that finds a read
// still in flight records nothing.
void sampleBadges(platform::Services& services, DockBadgeReader& reader,
                  const std::shared_ptr<BadgeObservation>& observation);

// Keeps the texts among `values`, appends the sample, writes every sample so far and, once more than
// kBadgeObservationLength has passed since the start, terminates the application. A write that fails leaves
// the previous file, is kept in `writeFailure` and terminates the application at once.
void recordBadgeSample(platform::Services& services, const std::map<std::string, DockBadgeValue>& values,
                       DockBadgeStatus status, BadgeObservation& observation);

// The whole mode; `outputPath` is a path on this machine. Once the application ended, status 0, or 1
// with the reason on `errors` when the observations could not be written.
int runBadgeObserver(platform::Services& services, const std::string& outputPath, std::ostream& errors);

}  // namespace velmora
