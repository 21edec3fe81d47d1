/*
 * Runs a one-shot check that presses a fixture app's Dock tile and records the outcome as JSON.
 * The given path becomes a file URL first, and a bundle other than the fixture ends the run before
 * the application starts. A delayed timer then begins the press inside the run loop, and the
 * reader's completion writes the result and schedules the termination that lets the blocking run
 * return. A write error travels back through an optional owned by the outermost function, which
 * turns it into the exit status.
 */
#include "app/NativeActivationMode.h"

#include <filesystem>
#include <ostream>

#include "base/LocalFile.h"

namespace velmora {

namespace {

std::string_view routeOf(NativeDockActivationResult result) {
  switch (result) {
    case NativeDockActivationResult::activated:
      return "native-dock";
    case NativeDockActivationResult::unavailable:
      return "unavailable";
    case NativeDockActivationResult::unconfirmed:
      return "unconfirmed";
  }
  return "unavailable";
}

// URL(fileURLWithPath:) for a path on the Mac, ".." and all resolved; a directory URL for a folder.
Url macFileURL(platform::Files& files, const std::string& path) {
  // Joining to "/" leaves an absolute path as it is, and the cleanup is purely textual, so
  // symbolic links are not followed: "apps/../Fix.app/" becomes "/Fix.app/", and the next step
  // makes that "/Fix.app". The size test keeps the root "/" itself from becoming empty.
  std::string absolute = (std::filesystem::path("/") / path).lexically_normal().string();
  if (absolute.size() > 1 && absolute.ends_with('/')) absolute.pop_back();
  return Url::fileURL(absolute, files.fileExists(absolute).isDirectory);
}

}  // namespace

DockEntry activationFixtureEntry(const Url& bundleURL) {
  return {"activation-fixture", "Dock Activation Source", bundleURL, kActivationFixtureIdentifier,
          DockEntryKind::app};
}

Json activationResultJson(NativeDockActivationResult result, double time, bool trusted) {
  return {{"route", std::string(routeOf(result))}, {"time", time}, {"trusted", trusted}};
}

void verifyNativeActivation(platform::Services& services, DockBadgeReader& reader, const DockEntry& fixture,
                            const std::string& outputFile, std::optional<std::string>& writeFailure) {
  // The path is copied into the completion, but `services` and `writeFailure` are held by
  // reference and must outlive it.
  reader.activateThroughNativeDock(fixture,
                                   [&services, outputFile, &writeFailure](NativeDockActivationResult result) {
                                     writeFailure = writeActivationResult(services, result, outputFile);
                                   });
}

std::optional<std::string> writeActivationResult(platform::Services& services,
                                                 NativeDockActivationResult result,
                                                 const std::string& outputFile) {
  auto reason = writeJsonFile(
      outputFile,
      activationResultJson(result, services.dispatch.wallNow(), services.accessibility.isProcessTrusted()),
      /*atomically=*/true);
  // Scheduled whether or not the write succeeded: the run loop ends through this call, so a failed
  // write must still reach it before the reason can be reported.
  services.dispatch.mainQueue().asyncAfter(
      kActivationCheckLinger, [&application = services.application] { application.terminate(); });
  if (!reason) return std::nullopt;
  return "cannot write the activation result to \"" + wholePath(outputFile) + "\": " + *reason;
}

std::optional<std::string> unusableFixture(platform::Services& services, const Url& bundleURL) {
  const std::string path = bundleURL.path();
  const std::string named = "cannot use the fixture bundle \"" + path + "\" on the simulated Mac: ";
  // Existence is tested first so that a mistyped path gets its own message instead of being
  // reported as a bundle without an identifier.
  if (!services.files.fileExists(path).exists) return named + "it does not exist";
  const std::optional<std::string> identifier = services.launchServices.bundleIdentifier(bundleURL);
  if (!identifier) return named + "it is no app bundle with a bundle identifier";
  // The identifier is compared exactly: a fixture that differs in case is another app.
  if (*identifier != kActivationFixtureIdentifier)
    return named + "its bundle identifier is \"" + *identifier + "\", not \"" + kActivationFixtureIdentifier +
           "\"";
  return std::nullopt;
}

int runNativeActivationCheck(platform::Services& services, const std::string& fixtureBundlePath,
                             const std::string& outputPath, std::ostream& errors) {
  const Url bundleURL = macFileURL(services.files, fixtureBundlePath);
  if (auto problem = unusableFixture(services, bundleURL)) {
    errors << "velmora: " << *problem << '\n';
    return 2;
  }

  services.application.setActivationPolicy(platform::ActivationPolicy::accessory);
  DockBadgeReader reader(services);
  const DockEntry fixture = activationFixtureEntry(bundleURL);
  std::optional<std::string> writeFailure;
  // The closure refers to locals of this function, which works because run() below blocks in the
  // same frame. With the press at 0.2 s and the linger of 0.8 s, a run lasts about one second plus
  // the time the press takes.
  auto timer = services.dispatch.scheduleTimer(kActivationCheckDelay, false, platform::RunLoopMode::common,
                                               [&services, &reader, &fixture, &outputPath, &writeFailure] {
                                                 verifyNativeActivation(services, reader, fixture, outputPath,
                                                                        writeFailure);
                                               });
  services.application.run();
  // If the application ended before the delay was over, the timer must not fire later into locals
  // that are gone.
  timer->invalidate();
  if (writeFailure) {
    errors << "velmora: " << *writeFailure << '\n';
    return 1;
  }
  return 0;
}

}  // namespace velmora
