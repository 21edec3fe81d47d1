/*
 * Wraps eight ports of a platform::Services bundle in classes with the same interfaces, so that a
 * program given TimedServices::services still reaches the same ports while its calls are measured.
 * A call enters a wrapper's override, runs through TimedPort::timed to the inner port, and its
 * duration lands in the SpentTime that all wrappers of one TimedServices share. Adding and
 * removing observers is forwarded without being timed, and the other ports of the bundle are
 * handed on untouched. The total is never reset, so a benchmark reads it before and after its loop
 * and takes the difference.
 */
#pragma once

// Ports of the simulated Mac with the time spent answering counted, so that a benchmark can report the
// program's own work apart from the simulated Mac's: each forwards every call and adds its duration
// to one shared total.

#include <atomic>

#include "PerIteration.h"
#include "platform/Services.h"

namespace velmora::bench {

// The time the timed ports spent answering; the program's threads add to it at once.
class SpentTime {
 public:
  // Relaxed order is enough because only the sum matters: fetch_add loses no addition, and no
  // other data is published through this counter. Spans add up across threads, so two calls of 5
  // µs answered at the same moment add 10 µs, more than the time that passed.
  void add(Clock::duration span) { nanos_.fetch_add(span.count(), std::memory_order_relaxed); }
  // A call still running on another thread is missing from the reading, since its span is added
  // only when it ends. With 400 µs read before a loop and 1,000 µs after it, the ports took 600 µs
  // within the loop.
  Clock::duration total() const { return Clock::duration(nanos_.load(std::memory_order_relaxed)); }

 private:
  // Counts ticks of Clock: add() stores span.count() and total() rebuilds the same Clock::duration
  // from it, so nothing is converted or rounded on the way.
  std::atomic<Clock::rep> nanos_{0};
};

// The stopwatch the wrappers have in common. They inherit it privately (the default for a class),
// so it stays out of their public interface. It holds a reference only, so the SpentTime must
// outlive every wrapper built on it.
class TimedPort {
 public:
  explicit TimedPort(SpentTime& spent) : spent_(spent) {}

 protected:
  // Runs `call` exactly once, which is why the lambdas below may move from the arguments they
  // capture by reference. Results come back by value without a copy, so a move-only one such as
  // the unique_ptr of enumerator() passes through too.
  template <typename Call>
  auto timed(Call call) -> decltype(call()) {
    // Adding the span in a destructor lets one body serve void calls and calls with a result: it
    // runs after the return value has been built, and also when an exception unwinds through here.
    // A timed call made inside another counts in both, so 3 µs nested in 10 µs adds 13 µs.
    struct Count {
      SpentTime& spent;
      // Initialised after `spent`, as the last step before the call itself; a start at 100 µs and
      // an end at 130 µs add 30 µs.
      Clock::time_point start;
      ~Count() { spent.add(Clock::now() - start); }
    } count{spent_, Clock::now()};
    return call();
  }

 private:
  SpentTime& spent_;
};

// As in the other wrappers, a virtual method added to the interface needs an override here. If the
// interface gives it a body of its own, leaving it out still compiles, but calls then stop at that
// body and neither reach inner_ nor count.
class TimedFiles final : public platform::Files, TimedPort {
 public:
  TimedFiles(platform::Files& inner, SpentTime& spent) : TimedPort(spent), inner_(inner) {}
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
    // Only making the enumerator is counted. The object returned is the inner port's own, not a
    // wrapper, so the time spent walking the folder through it later does not enter the total.
    return timed([&] { return inner_.enumerator(folderURL, options); });
  }

 private:
  // Borrowed, not owned: the inner port must outlive the wrapper.
  platform::Files& inner_;
};

class TimedPreferences final : public platform::Preferences, TimedPort {
 public:
  TimedPreferences(platform::Preferences& inner, SpentTime& spent) : TimedPort(spent), inner_(inner) {}
  std::optional<PlistValue> copyValue(std::string_view key, std::string_view applicationID) override {
    return timed([&] { return inner_.copyValue(key, applicationID); });
  }
  PlistValue::Dictionary copyMultiple(const std::optional<std::vector<std::string>>& keys,
                                      std::string_view applicationID) override {
    return timed([&] { return inner_.copyMultiple(keys, applicationID); });
  }
  void setValue(std::string_view key, std::optional<PlistValue> value,
                std::string_view applicationID) override {
    // The move into the inner call's parameter happens when the lambda runs, so it falls inside
    // the measured span. The lambda returns nothing, and timed() then returns void as well.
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
  TimedWorkspace(platform::Workspace& inner, SpentTime& spent) : TimedPort(spent), inner_(inner) {}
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
    // The completion handler is passed on unwrapped. Its own work counts as port time only if the
    // inner port runs it before returning; run later, it adds nothing here.
    timed([&] { inner_.openApplication(applicationURL, configuration, std::move(completionHandler)); });
  }
  void activateFileViewerSelecting(const std::vector<Url>& fileURLs) override {
    timed([&] { inner_.activateFileViewerSelecting(fileURLs); });
  }
  // Not timed, and the block goes to the inner port as it is, so this wrapper measures neither the
  // registration nor the notifications delivered later. The token is the inner port's own, which
  // is why removeObserver can hand it back unchanged.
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
  TimedScreens(platform::Screens& inner, SpentTime& spent) : TimedPort(spent), inner_(inner) {}
  std::vector<platform::Screen> screens() override {
    return timed([&] { return inner_.screens(); });
  }
  std::optional<std::string> displayUUIDString(std::uint32_t displayID) override {
    return timed([&] { return inner_.displayUUIDString(displayID); });
  }
  // Registration bypasses timed() as in TimedWorkspace, so the total for screens covers only the
  // two queries above.
  ObserverToken addScreenParametersObserver(std::function<void()> block) override {
    return inner_.addScreenParametersObserver(std::move(block));
  }
  void removeObserver(ObserverToken token) override { inner_.removeObserver(token); }

 private:
  platform::Screens& inner_;
};

class TimedScreenCapture final : public platform::ScreenCapture, TimedPort {
 public:
  TimedScreenCapture(platform::ScreenCapture& inner, SpentTime& spent) : TimedPort(spent), inner_(inner) {}
  bool preflightScreenCaptureAccess() override {
    return timed([&] { return inner_.preflightScreenCaptureAccess(); });
  }
  bool requestScreenCaptureAccess() override {
    return timed([&] { return inner_.requestScreenCaptureAccess(); });
  }
  void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                           std::function<void(platform::ShareableContentResult)> completion) override {
    // Measures the request up to the inner port's return. Whatever part of the answer is prepared
    // or delivered after that is outside the span.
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

// Nothing is cached here or in the other wrappers: asking for the same key ten times makes ten
// inner calls and adds ten spans, so repeated lookups by the program stay visible in the total.
class TimedMainBundle final : public platform::MainBundle, TimedPort {
 public:
  TimedMainBundle(platform::MainBundle& inner, SpentTime& spent) : TimedPort(spent), inner_(inner) {}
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

class TimedUserDefaults final : public platform::UserDefaults, TimedPort {
 public:
  TimedUserDefaults(platform::UserDefaults& inner, SpentTime& spent) : TimedPort(spent), inner_(inner) {}
  void registerDefaults(const PlistValue::Dictionary& defaults) override {
    timed([&] { inner_.registerDefaults(defaults); });
  }
  std::optional<PlistValue> object(std::string_view key) override {
    return timed([&] { return inner_.object(key); });
  }
  bool boolForKey(std::string_view key) override {
    return timed([&] { return inner_.boolForKey(key); });
  }
  std::int64_t integerForKey(std::string_view key) override {
    return timed([&] { return inner_.integerForKey(key); });
  }
  std::optional<std::string> stringForKey(std::string_view key) override {
    return timed([&] { return inner_.stringForKey(key); });
  }
  std::optional<std::vector<std::uint8_t>> dataForKey(std::string_view key) override {
    return timed([&] { return inner_.dataForKey(key); });
  }
  // Writes count like reads, so the total includes the time the inner port takes to accept the
  // value.
  void set(std::string_view key, PlistValue value) override {
    timed([&] { inner_.set(key, std::move(value)); });
  }
  void removeObject(std::string_view key) override {
    timed([&] { inner_.removeObject(key); });
  }

 private:
  platform::UserDefaults& inner_;
};

class TimedWindowList final : public platform::WindowList, TimedPort {
 public:
  TimedWindowList(platform::WindowList& inner, SpentTime& spent) : TimedPort(spent), inner_(inner) {}
  // An empty optional is passed on as it came, so the caller can still tell it from an empty list,
  // and the time of such a call counts like that of any other.
  std::optional<std::vector<platform::WindowInfo>> copyWindowInfo(
      platform::WindowListOptions options) override {
    return timed([&] { return inner_.copyWindowInfo(options); });
  }
  std::uint32_t eventSourceCounterForEventType(platform::EventType type) override {
    return timed([&] { return inner_.eventSourceCounterForEventType(type); });
  }
  bool eventSourceButtonState(int button) override {
    return timed([&] { return inner_.eventSourceButtonState(button); });
  }

 private:
  platform::WindowList& inner_;
};

// The simulated Mac's services with its preferences, files, workspace, screens, window list, screen
// capture, main bundle and user defaults timed (its Accessibility counts its own answering time).
struct TimedServices {
  // `inner` is read only during construction: the wrappers keep references to its ports, not to
  // the bundle, so the ports must outlive this object but the bundle need not. The initialiser of
  // `services` goes by position and must follow the member order of platform::Services; a
  // wrapper's name there puts the timed port in place of the inner one.
  explicit TimedServices(const platform::Services& inner)
      : preferences(inner.preferences, spent),
        files(inner.files, spent),
        workspace(inner.workspace, spent),
        screens(inner.screens, spent),
        windowList(inner.windowList, spent),
        screenCapture(inner.screenCapture, spent),
        mainBundle(inner.mainBundle, spent),
        userDefaults(inner.userDefaults, spent),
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
                 windowList,
                 inner.windowServer,
                 inner.application,
                 mainBundle,
                 userDefaults,
                 inner.alerts,
                 inner.statusBar,
                 inner.menus,
                 inner.serviceManagement,
                 screenCapture} {}

  // Members are built in the order declared here, whatever the constructor's list says. This one
  // comes first because every wrapper takes a reference to it, and so it is also destroyed last.
  // Its atomic makes the whole struct neither copyable nor movable, which keeps those references
  // valid.
  SpentTime spent;
  TimedPreferences preferences;
  TimedFiles files;
  TimedWorkspace workspace;
  TimedScreens screens;
  TimedWindowList windowList;
  TimedScreenCapture screenCapture;
  TimedMainBundle mainBundle;
  TimedUserDefaults userDefaults;
  // The bundle to give to the program under measurement. It refers to the wrappers above, so it
  // stays after them and must not be used once this TimedServices is gone.
  platform::Services services;
};

}  // namespace velmora::bench
