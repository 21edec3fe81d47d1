/*
 * Gives each status its fixed word through one switch, without any state.
 */
#include "live/NativeArtworkStatus.h"

namespace velmora {

std::string_view nativeArtworkStatusText(NativeArtworkStatus status) {
  using enum NativeArtworkStatus;
  // There is no default case, so a compiler can warn about an enumerator that has no word here.
  // The views point at string literals and stay valid for the whole run.
  switch (status) {
    case notRead:
      return "not-read";
    case requiresMacOS14:
      return "requires-macos-14";
    case accessibilityRequired:
      return "accessibility-required";
    case screenRecordingRequired:
      return "screen-recording-required";
    case dockUnavailable:
      return "dock-unavailable";
    case geometryUnavailable:
      return "native-geometry-unavailable";
    case captureUnavailable:
      return "native-capture-unavailable";
    case windowUnavailable:
      return "native-window-unavailable";
    case geometryInvalid:
      return "native-geometry-invalid";
    case layoutChanging:
      return "native-layout-changing";
    case current:
      return "current";
    case accessUnavailable:
      return "access-unavailable";
    case disabled:
      return "disabled";
  }
  // Reached only by a value that is none of the enumerators; it yields an empty view.
  return {};
}

}  // namespace velmora
