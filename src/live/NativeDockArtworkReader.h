#pragma once

// Apple's Dock as it draws itself: the geometry of its item list through Accessibility, two
// screenshots of its window (over black and over white) and the plate separation that lifts its
// tiles off the plate, delivered as one NativeDockArtwork with a status word.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/DiagnosticsKeys.h"
#include "base/Geometry.h"
#include "live/NativeArtworkStatus.h"
#include "live/NativeDockArtwork.h"
#include "model/DockEdge.h"
#include "platform/Services.h"

namespace velmora {

// Bounds of one geometry read and one capture.
inline constexpr double kNativeArtworkMessagingTimeout = 0.025;  // seconds, every element asked
inline constexpr double kNativeArtworkGeometryBudget = 0.2;
inline constexpr std::size_t kNativeArtworkListSearchLimit = 32;  // elements examined for the list
inline constexpr double kNativeArtworkCaptureMargin = 8;          // points around the item list
inline constexpr double kNativeArtworkMaxSide = 8192;             // points
inline constexpr double kNativeArtworkMaxArea = 2'000'000;        // square points

// The frame of the Dock's item list and its items, as one geometry read finds them.
struct NativeDockGeometry {
  Rect listFrame;
  std::vector<NativeDockArtworkItem> items;
};

// The geometry of the Dock with this process identifier, read on the caller's thread within the
// budget; nothing without trust, without the list, past the deadline, or when the list holds no Trash.
std::optional<NativeDockGeometry> readDockGeometry(std::int32_t dockProcess,
                                                   const platform::Services& services);

// The capture rectangle for an item list inside the Dock's window: the list grown by the margin, cut
// to the window and grown to whole points; nothing when it is 1 point or less in either direction,
// longer than the largest side or larger than the largest area.
std::optional<Rect> artworkCaptureRect(const Rect& listFrame, const Rect& windowFrame);

// The diagnostics keys of the artwork its owner keeps: "nativeArtworkStatus" (the last word it was
// delivered, or "disabled") and "nativeArtworkAppliedSurfaces" (how many bars show the artwork).
void addNativeArtworkDiagnostics(DiagnosticsKeys& keys, NativeArtworkStatus status, int appliedSurfaces);

class NativeDockArtworkReader {
 public:
  using Completion = std::function<void(std::optional<NativeDockArtwork>, NativeArtworkStatus status)>;

  explicit NativeDockArtworkReader(const platform::Services& services);
  ~NativeDockArtworkReader();
  NativeDockArtworkReader(const NativeDockArtworkReader&) = delete;
  NativeDockArtworkReader& operator=(const NativeDockArtworkReader&) = delete;

  // Captures the Dock for `orientation`. While a read is in flight the request is dropped and its
  // completion never called. The early refusals ("requires-macos-14", "accessibility-required",
  // "screen-recording-required", "dock-unavailable") complete before this returns; any other request
  // completes once, later, on the main thread, with an artwork only for "current". Main thread only.
  void readNativeArtwork(DockEdge orientation, Completion completion);
  // Reads in flight end as "access-unavailable" without an artwork. Main thread only.
  void invalidateArtworkReads();

  bool inFlight() const;
  std::uint64_t generation() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace velmora
