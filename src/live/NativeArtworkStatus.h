#pragma once

#include <string_view>

namespace velmora {

// How a capture of the Dock's own artwork ended, in the order a request can end so.
enum class NativeArtworkStatus {
  notRead,
  requiresMacOS14,
  accessibilityRequired,
  screenRecordingRequired,
  dockUnavailable,
  geometryUnavailable,
  captureUnavailable,
  windowUnavailable,
  geometryInvalid,
  layoutChanging,
  current,
  accessUnavailable,
  // The owner's status while the setting is off; the reader never ends with it.
  disabled,
};

// The word shown and written for a status: "not-read", "requires-macos-14", "accessibility-required",
// "screen-recording-required", "dock-unavailable", "native-geometry-unavailable",
// "native-capture-unavailable", "native-window-unavailable", "native-geometry-invalid",
// "native-layout-changing", "current", "access-unavailable" or "disabled".
std::string_view nativeArtworkStatusText(NativeArtworkStatus status);

}  // namespace velmora
