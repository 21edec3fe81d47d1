#pragma once

// Keep Windows Above: while it is on, other applications' standard windows are kept clear of the
// strips the visible bars reserve, and each is put back where it was when its reservation goes, when
// the feature is switched off and at quit. The user always wins: a window moved or resized after an
// adjustment is judged afresh from where the user put it. Main thread only; every Accessibility call
// is synchronous, each element with its application's messaging timeout.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/DiagnosticsKeys.h"
#include "base/Geometry.h"
#include "platform/Accessibility.h"
#include "platform/Services.h"
#include "windows/WindowAccessibility.h"
#include "windows/WindowSpaceGeometry.h"

namespace velmora {

class WindowSpaceManager {
 public:
  // An idle pass runs at most this often (seconds); a frame must stay put this long before it is
  // adjusted; after a write the window is left alone this long.
  static constexpr double kIdleInterval = 0.7;
  static constexpr double kStableTime = 0.35;
  static constexpr double kSettleTime = 0.45;
  static constexpr double kMessagingTimeout = 0.08;
  // An application listing more windows is left alone.
  static constexpr std::size_t kMaximumWindows = 64;
  // How close a window-list entry or another window must lie to count as the same place.
  static constexpr double kSamePlaceDistance = 6;
  // The user default that asks for the feature, reported in the diagnostics.
  static constexpr const char* kRequestedSettingKey = "reserveSpace";

  // One window of one application. The hash is not unique: records also keep the element.
  struct Key {
    int32_t pid = 0;
    std::size_t hash = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };
  struct Record {
    platform::AXElement element;
    Rect original;  // the frame before the first change
    Rect applied;   // what the window took at the last write
    Rect requested;
    bool moving = false;
    double settleUntil = 0;
  };
  struct Observation {
    Rect frame;
    double since = 0;
    bool moving = false;  // the change that led here kept the size: a drag
  };

  explicit WindowSpaceManager(platform::Services& services);

  // Switching off puts the moved windows back first.
  void setWindowSpaceEnabled(bool enabled);
  // New reservations retry every refused request.
  void setStrips(std::vector<ReservedStrip> strips);
  // One pass; throttled to kIdleInterval unless the primary button is down.
  void tick();
  // Windows still where they were put go back to their original frames; every record is dropped.
  void restoreAllWindows();
  // At quit: restore when enabled, then forget everything.
  void resetWindowSpace();

  // Whether the user asked for the feature (the setting), whatever the bars do now.
  bool windowSpacingRequested();
  // The diagnostics key "windowSpacingRequested".
  void addDiagnostics(DiagnosticsKeys& keys);

  bool enabled() const { return enabled_; }
  const std::vector<ReservedStrip>& strips() const { return strips_; }
  double lastTick() const { return lastTick_; }
  const std::unordered_map<Key, Record, KeyHash>& records() const { return records_; }
  const std::unordered_map<Key, Observation, KeyHash>& observations() const { return observations_; }
  const std::unordered_map<Key, Rect, KeyHash>& failedFrames() const { return failedFrames_; }

 private:
  struct Pass {
    bool drag = false;
    double now = 0;
  };
  struct FramedWindow {
    platform::AXElement element;
    Rect frame;
  };
  // One application's windows within one pass.
  struct AppPass {
    int32_t pid = 0;
    const std::vector<Rect>* listBounds = nullptr;
    std::vector<FramedWindow> framed;
    std::optional<platform::AXElement> focused;
  };

  void passApplication(const Pass& pass, int32_t pid, const std::vector<Rect>* listBounds);
  void windowStep(const Pass& pass, const AppPass& app, const FramedWindow& window);
  void recordedStep(const Pass& pass, const Key& key, const Record& record, const FramedWindow& window);
  void unrecordedStep(const Pass& pass, const Key& key, const FramedWindow& window);
  void adjust(const Pass& pass, const Key& key, const FramedWindow& window, bool moving);

  platform::Services& services_;
  WindowAccessibility access_;

  bool enabled_ = false;
  std::vector<ReservedStrip> strips_;
  double lastTick_ = -std::numeric_limits<double>::infinity();
  std::unordered_map<Key, Record, KeyHash> records_;
  std::unordered_map<Key, Observation, KeyHash> observations_;
  std::unordered_map<Key, Rect, KeyHash> failedFrames_;
  // Kept between passes so that a pass with nothing to do allocates little.
  std::unordered_map<int32_t, std::vector<Rect>> listBounds_;
};

}  // namespace velmora
