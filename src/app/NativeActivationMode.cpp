/*
 * Checks the fixture's identifier, then runs the application with a one-shot timer that starts the
 * press. The reader's completion writes the result and schedules the termination, which in turn
 * lets run() return. The steps are chained through callbacks that borrow services and locals of
 * runNativeActivationCheck, so that function has to stay blocked in run() while they are pending.
 */
#include "app/NativeActivationMode.h"

#include <filesystem>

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
  // Reached only by a value that matches no case above; it is reported like an unavailable Dock.
  return "unavailable";
}

// URL(fileURLWithPath:) for a path on the Mac, ".." and all resolved; a directory URL for a folder.
Url macFileURL(platform::Files& files, const std::string& path) {
  // Joining to "/" anchors a relative path and leaves an absolute one as it is. The cleanup is
  // textual and follows no symbolic links: "Apps/../Fixture.app/" becomes "/Fixture.app/", and the
  // next line makes it "/Fixture.app".
  std::string absolute = (std::filesystem::path("/") / path).lexically_normal().string();
  // The size test keeps the root "/" from turning into an empty path.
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
                            const std::string& outputFile) {
  // The completion owns a copy of outputFile, so the caller's string may go away; services is only
  // referenced and must outlive the completion.
  reader.activateThroughNativeDock(fixture, [&services, outputFile](NativeDockActivationResult result) {
    writeActivationResult(services, result, outputFile);
  });
}

void writeActivationResult(platform::Services& services, NativeDockActivationResult result,
                           const std::string& outputFile) {
  writeJsonFile(
      outputFile,
      activationResultJson(result, services.dispatch.wallNow(), services.accessibility.isProcessTrusted()),
      /*atomically=*/true);
  services.dispatch.mainQueue().asyncAfter(
      kActivationCheckLinger, [&application = services.application] { application.terminate(); });
}

int runNativeActivationCheck(platform::Services& services, const std::string& fixtureBundlePath,
                             const std::string& outputPath) {
  // The identifier is compared exactly: a fixture that differs in case is another app.
  const Url bundleURL = macFileURL(services.files, fixtureBundlePath);
  // Tested before the policy, reader and timer are touched, so status 2 leaves nothing to undo.
  if (services.launchServices.bundleIdentifier(bundleURL) != kActivationFixtureIdentifier) return 2;

  services.application.setActivationPolicy(platform::ActivationPolicy::accessory);
  DockBadgeReader reader(services);
  const DockEntry fixture = activationFixtureEntry(bundleURL);
  // Scheduled before run(), which does not return until the application ends. The callback refers
  // to reader, fixture and outputPath in this frame.
  auto timer =
      services.dispatch.scheduleTimer(kActivationCheckDelay, false, platform::RunLoopMode::common,
                                      [&services, &reader, &fixture, &outputPath] {
                                        verifyNativeActivation(services, reader, fixture, outputPath);
                                      });
  services.application.run();
  timer->invalidate();
  return 0;
}

}  // namespace velmora
