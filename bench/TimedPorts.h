#pragma once

// Ports of the simulated Mac with the time spent answering counted, so that a benchmark can report the
// program's own work apart from the simulated Mac's: each forwards every call and adds its duration
// to one shared total.

#include "PerIteration.h"
#include "platform/Services.h"

namespace velmora::bench {

class TimedPort {
 public:
  explicit TimedPort(Clock::duration& spent) : spent_(spent) {}

 protected:
  template <typename Call>
  auto timed(Call call) -> decltype(call()) {
    const auto start = Clock::now();
    struct Count {
      Clock::duration& spent;
      Clock::time_point start;
      ~Count() { spent += Clock::now() - start; }
    } count{spent_, start};
    return call();
  }

 private:
  Clock::duration& spent_;
};

class TimedFiles final : public platform::Files, TimedPort {
 public:
  TimedFiles(platform::Files& inner, Clock::duration& spent) : TimedPort(spent), inner_(inner) {}
  std::optional<std::uint64_t> currentEventID() override {
    return timed([&] { return inner_.currentEventID(); });
  }
  platform::FileExistence fileExists(std::string_view path) override {
    return timed([&] { return inner_.fileExists(path); });
  }
  std::string resolvingSymlinksInPath(std::string_view path) override {
    return timed([&] { return inner_.resolvingSymlinksInPath(path); });
  }
  std::optional<Url> urlByResolvingBookmarkData(std::span<const uint8_t> data) override {
    return timed([&] { return inner_.urlByResolvingBookmarkData(data); });
  }
  std::optional<std::vector<uint8_t>> bookmarkData(const Url& url) override {
    return timed([&] { return inner_.bookmarkData(url); });
  }
  Url homeDirectoryForCurrentUser() override {
    return timed([&] { return inner_.homeDirectoryForCurrentUser(); });
  }
  std::unique_ptr<platform::DirectoryEnumerator> enumerator(
      const Url& folderURL, platform::DirectoryEnumerationOptions options) override {
    return timed([&] { return inner_.enumerator(folderURL, options); });
  }

 private:
  platform::Files& inner_;
};

class TimedPreferences final : public platform::Preferences, TimedPort {
 public:
  TimedPreferences(platform::Preferences& inner, Clock::duration& spent) : TimedPort(spent), inner_(inner) {}
  std::optional<PlistValue> copyValue(std::string_view key, std::string_view applicationID) override {
    return timed([&] { return inner_.copyValue(key, applicationID); });
  }
  PlistValue::Dictionary copyMultiple(const std::optional<std::vector<std::string>>& keys,
                                      std::string_view applicationID) override {
    return timed([&] { return inner_.copyMultiple(keys, applicationID); });
  }
  void setValue(std::string_view key, std::optional<PlistValue> value,
                std::string_view applicationID) override {
    timed([&] { inner_.setValue(key, std::move(value), applicationID); });
  }
  bool synchronize(std::string_view applicationID) override {
    return timed([&] { return inner_.synchronize(applicationID); });
  }
  bool appValueIsForced(std::string_view key, std::string_view applicationID) override {
    return timed([&] { return inner_.appValueIsForced(key, applicationID); });
  }

 private:
  platform::Preferences& inner_;
};

class TimedWorkspace final : public platform::Workspace, TimedPort {
 public:
  TimedWorkspace(platform::Workspace& inner, Clock::duration& spent) : TimedPort(spent), inner_(inner) {}
  std::optional<Url> urlForApplication(std::string_view bundleIdentifier) override {
    return timed([&] { return inner_.urlForApplication(bundleIdentifier); });
  }
  std::optional<std::uint64_t> applicationRegistrationCount() override {
    return timed([&] { return inner_.applicationRegistrationCount(); });
  }
  std::vector<platform::RunningApplication> runningApplications() override {
    return timed([&] { return inner_.runningApplications(); });
  }
  std::vector<platform::RunningApplication> runningApplicationsWithBundleIdentifier(
      std::string_view bundleIdentifier) override {
    return timed([&] { return inner_.runningApplicationsWithBundleIdentifier(bundleIdentifier); });
  }
  std::optional<platform::RunningApplication> frontmostApplication() override {
    return timed([&] { return inner_.frontmostApplication(); });
  }
  bool activate(int pid) override {
    return timed([&] { return inner_.activate(pid); });
  }
  bool hide(int pid) override {
    return timed([&] { return inner_.hide(pid); });
  }
  bool unhide(int pid) override {
    return timed([&] { return inner_.unhide(pid); });
  }
  bool terminate(int pid) override {
    return timed([&] { return inner_.terminate(pid); });
  }
  bool open(const Url& url) override {
    return timed([&] { return inner_.open(url); });
  }
  void openApplication(const Url& applicationURL, const platform::OpenConfiguration& configuration,
                       OpenApplicationCompletion completionHandler) override {
    timed([&] { inner_.openApplication(applicationURL, configuration, std::move(completionHandler)); });
  }
  void activateFileViewerSelecting(const std::vector<Url>& fileURLs) override {
    timed([&] { inner_.activateFileViewerSelecting(fileURLs); });
  }
  ObserverToken addObserver(std::string name,
                            std::function<void(const platform::WorkspaceNotification&)> block) override {
    return inner_.addObserver(std::move(name), std::move(block));
  }
  void removeObserver(ObserverToken token) override { inner_.removeObserver(token); }
  std::optional<std::vector<std::uint8_t>> iconForFile(std::string_view path) override {
    return timed([&] { return inner_.iconForFile(path); });
  }
  bool accessibilityDisplayShouldReduceMotion() override {
    return timed([&] { return inner_.accessibilityDisplayShouldReduceMotion(); });
  }
  bool accessibilityDisplayShouldIncreaseContrast() override {
    return timed([&] { return inner_.accessibilityDisplayShouldIncreaseContrast(); });
  }
  bool accessibilityDisplayShouldReduceTransparency() override {
    return timed([&] { return inner_.accessibilityDisplayShouldReduceTransparency(); });
  }
  bool isVoiceOverEnabled() override {
    return timed([&] { return inner_.isVoiceOverEnabled(); });
  }

 private:
  platform::Workspace& inner_;
};

class TimedScreens final : public platform::Screens, TimedPort {
 public:
  TimedScreens(platform::Screens& inner, Clock::duration& spent) : TimedPort(spent), inner_(inner) {}
  std::vector<platform::Screen> screens() override {
    return timed([&] { return inner_.screens(); });
  }
  std::optional<std::string> displayUUIDString(std::uint32_t displayID) override {
    return timed([&] { return inner_.displayUUIDString(displayID); });
  }
  ObserverToken addScreenParametersObserver(std::function<void()> block) override {
    return inner_.addScreenParametersObserver(std::move(block));
  }
  void removeObserver(ObserverToken token) override { inner_.removeObserver(token); }

 private:
  platform::Screens& inner_;
};

class TimedScreenCapture final : public platform::ScreenCapture, TimedPort {
 public:
  TimedScreenCapture(platform::ScreenCapture& inner, Clock::duration& spent)
      : TimedPort(spent), inner_(inner) {}
  bool preflightScreenCaptureAccess() override {
    return timed([&] { return inner_.preflightScreenCaptureAccess(); });
  }
  void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                           std::function<void(platform::ShareableContentResult)> completion) override {
    timed([&] {
      inner_.getShareableContent(excludingDesktopWindows, onScreenWindowsOnly, std::move(completion));
    });
  }
  platform::ContentFilter desktopIndependentWindowFilter(const platform::ShareableWindow& window) override {
    return timed([&] { return inner_.desktopIndependentWindowFilter(window); });
  }
  // The simulated Mac draws the screenshot before the call returns, so its drawing is counted here.
  void captureImage(const platform::ContentFilter& filter, const platform::StreamConfiguration& configuration,
                    std::function<void(platform::ScreenshotResult)> completion) override {
    timed([&] { inner_.captureImage(filter, configuration, std::move(completion)); });
  }

 private:
  platform::ScreenCapture& inner_;
};

class TimedMainBundle final : public platform::MainBundle, TimedPort {
 public:
  TimedMainBundle(platform::MainBundle& inner, Clock::duration& spent) : TimedPort(spent), inner_(inner) {}
  std::optional<std::string> bundleIdentifier() override {
    return timed([&] { return inner_.bundleIdentifier(); });
  }
  std::optional<PlistValue> objectForInfoDictionaryKey(std::string_view key) override {
    return timed([&] { return inner_.objectForInfoDictionaryKey(key); });
  }
  std::optional<Url> resourceURL() override {
    return timed([&] { return inner_.resourceURL(); });
  }

 private:
  platform::MainBundle& inner_;
};

// The simulated Mac's services with its preferences, files, workspace, screens and main bundle timed (its
// Accessibility counts its own answering time).
struct TimedServices {
  explicit TimedServices(const platform::Services& inner)
      : preferences(inner.preferences, spent),
        files(inner.files, spent),
        workspace(inner.workspace, spent),
        screens(inner.screens, spent),
        screenCapture(inner.screenCapture, spent),
        mainBundle(inner.mainBundle, spent),
        services{inner.dispatch,
                 preferences,
                 files,
                 inner.process,
                 workspace,
                 inner.notifications,
                 inner.accessibility,
                 inner.launchServices,
                 inner.dragPasteboard,
                 screens,
                 inner.windowList,
                 inner.windowServer,
                 inner.application,
                 mainBundle,
                 inner.userDefaults,
                 inner.alerts,
                 inner.statusBar,
                 inner.menus,
                 inner.serviceManagement,
                 screenCapture} {}

  Clock::duration spent{};
  TimedPreferences preferences;
  TimedFiles files;
  TimedWorkspace workspace;
  TimedScreens screens;
  TimedScreenCapture screenCapture;
  TimedMainBundle mainBundle;
  platform::Services services;
};

}  // namespace velmora::bench
