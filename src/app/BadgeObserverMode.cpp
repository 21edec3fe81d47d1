/*
 * Samples badges on a timer while the application's run loop runs, and rewrites a JSON file after
 * each completed read. A tick gathers the entries and starts a read; its completion records the
 * sample and also decides whether the run ends. The timer and the completions share one
 * observation, and a write failure kept in it becomes the exit status once run() returns.
 */
#include "app/BadgeObserverMode.h"

#include <ostream>

#include "base/LocalFile.h"
#include "live/DockPreferenceReader.h"

namespace velmora {

Json badgeObservationJson(const std::vector<BadgeSample>& samples) {
  Json list = Json::array();
  for (const auto& sample : samples) {
    list.push_back({{"labels", Json(sample.labels)},
                    {"status", std::string(dockBadgeStatusText(sample.status))},
                    {"time", sample.time}});
  }
  return list;
}

std::vector<DockEntry> badgeProbeEntries(const std::vector<platform::RunningApplication>& running) {
  std::vector<DockEntry> probes;
  for (const auto& app : running) {
    if (app.activationPolicy != platform::ActivationPolicy::regular || !app.bundleURL) continue;
    probes.push_back({"probe-" + std::to_string(app.processIdentifier),
                      app.localizedName.value_or("Application"), app.bundleURL, app.bundleIdentifier,
                      DockEntryKind::app});
  }
  return probes;
}

void sampleBadges(platform::Services& services, DockBadgeReader& reader,
                  const std::shared_ptr<BadgeObservation>& observation) {
  std::vector<DockEntry> entries = DockReader::readDockPreferences(services, observation->dockReads).entries;
  // An app that is both in the Dock and running is listed twice under different ids, but the
  // results are keyed by path, so it gets one label.
  for (auto& probe : badgeProbeEntries(services.workspace.runningApplications())) {
    entries.push_back(std::move(probe));
  }
  // The completion holds its own reference to the observation, while services is captured by
  // reference and must outlive the read.
  reader.refreshBadges(entries, [&services, observation](DockBadgeSnapshot snapshot) {
    recordBadgeSample(services, snapshot.values, snapshot.status, *observation);
  });
}

void recordBadgeSample(platform::Services& services, const std::map<std::string, DockBadgeValue>& values,
                       DockBadgeStatus status, BadgeObservation& observation) {
  BadgeSample sample{{}, status, services.dispatch.wallNow()};
  for (const auto& [path, value] : values) {
    if (value.isText()) sample.labels.emplace(path, value.string());
  }
  // A read that found no text badge is appended too, with empty labels, so its status and time
  // still show in the file.
  observation.samples.push_back(std::move(sample));
  // The length is tested only after a successful write, and strictly: a sample at exactly 32 s
  // lets the run go on, one at 32.5 s ends it.
  if (auto reason = writeJsonFile(observation.outputFile, badgeObservationJson(observation.samples),
                                  /*atomically=*/true)) {
    observation.writeFailure =
        "cannot write the badge observations to \"" + wholePath(observation.outputFile) + "\": " + *reason;
    services.application.terminate();
  } else if (services.dispatch.now() - observation.startTime > kBadgeObservationLength) {
    services.application.terminate();
  }
}

int runBadgeObserver(platform::Services& services, const std::string& outputPath, std::ostream& errors) {
  services.application.setActivationPolicy(platform::ActivationPolicy::accessory);
  DockBadgeReader reader(services);
  auto observation = std::make_shared<BadgeObservation>();
  observation->outputFile = outputPath;
  observation->startTime = services.dispatch.now();
  auto timer = services.dispatch.scheduleTimer(
      kBadgeObservationInterval, true, platform::RunLoopMode::common,
      [&services, &reader, observation] { sampleBadges(services, reader, observation); });
  services.application.run();
  // The timer's closure refers to the local reader, so it has to stop before this function returns
  // and the reader is destroyed.
  timer->invalidate();
  if (observation->writeFailure) {
    errors << "velmora: " << *observation->writeFailure << '\n';
    return 1;
  }
  return 0;
}

}  // namespace velmora
