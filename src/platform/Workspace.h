#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Url.h"

namespace velmora::platform {

// NSApplication.ActivationPolicy.
enum class ActivationPolicy { regular, accessory, prohibited };

// What NSRunningApplication tells about one process, read at the moment of the call.
struct RunningApplication {
  std::optional<std::string> bundleIdentifier;
  std::optional<Url> bundleURL;
  int processIdentifier = 0;
  std::optional<std::string> localizedName;
  ActivationPolicy activationPolicy = ActivationPolicy::regular;
  bool isHidden = false;
  bool isTerminated = false;
  // Seconds since 1970 on the wall clock (the clock of Dispatch::wallNow).
  std::optional<double> launchDate;

  friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// NSWorkspace.
class Workspace {
 public:
  virtual ~Workspace() = default;

  // NSWorkspace.urlForApplication(withBundleIdentifier:): the app bundle's directory URL, or nullopt
  // when no application with that identifier is known.
  virtual std::optional<Url> urlForApplication(std::string_view bundleIdentifier) = 0;

  // NSWorkspace.runningApplications, in launch order.
  virtual std::vector<RunningApplication> runningApplications() = 0;

  // The accessibility display options and the VoiceOver state, read at the moment of the call.
  virtual bool accessibilityDisplayShouldReduceMotion() = 0;
  virtual bool accessibilityDisplayShouldIncreaseContrast() = 0;
  virtual bool accessibilityDisplayShouldReduceTransparency() = 0;
  virtual bool isVoiceOverEnabled() = 0;
};

}  // namespace velmora::platform
