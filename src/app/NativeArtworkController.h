#pragma once

// The Dock's own artwork on the bars: the 0.5 s capture tick (also run after a file operation), the
// artwork last captured with its status word, and handing both to every bar. The status word is kept
// here alone; the setup wizard and the status menu ask for it. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Diagnostics.h"
#include "live/NativeDockArtworkReader.h"
#include "live/NativeDockItem.h"
#include "live/NativeDockWindow.h"
#include "model/DockEdge.h"
#include "platform/Services.h"

namespace velmora {

class VelmoraSurface;

class NativeArtworkController final : public std::enable_shared_from_this<NativeArtworkController> {
  struct PassKey {};

 public:
  static constexpr double kCaptureInterval = 0.5;
  static constexpr double kCaptureTolerance = 0.1;

  // What the artwork reads of the rest of the program and tells it. The delegate that owns the
  // controller answers them; they are called only while it exists.
  struct Hooks {
    // The bars of the moment, and what they show besides the pins.
    std::function<const std::vector<std::shared_ptr<VelmoraSurface>>&()> bars;
    std::function<const std::vector<NativeDockWindow>&()> windows;
    std::function<const std::vector<NativeDockItem>&()> items;
    // The Dock's orientation as last read.
    std::function<DockEdge()> orientation;
    // A pin drag or a pin edit is under way: the Dock is not captured meanwhile.
    std::function<bool()> captureHeld;
    // May the bars change their layout now? Not while a menu is open or a pin edit runs.
    std::function<bool()> relayoutAllowed;
    // The status word changed from `previous` (it may be equal).
    std::function<void(NativeArtworkStatus previous)> statusChanged;
    std::function<void()> writeDiagnostics;
  };

  static std::shared_ptr<NativeArtworkController> make(platform::Services& services, Hooks hooks);
  NativeArtworkController(PassKey, platform::Services& services, Hooks hooks);
  NativeArtworkController(const NativeArtworkController&) = delete;
  NativeArtworkController& operator=(const NativeArtworkController&) = delete;

  // The capture tick scheduled (in every run-loop mode), then one read at once.
  void start();
  // The tick ends; a capture under way arrives as "access-unavailable" and the artwork is dropped.
  void stop();
  // With the nativeArtwork setting on, a capture of the Dock whose result is applied; with it off,
  // the artwork dropped from every bar and "disabled". Nothing while stopped or held.
  void refresh();
  // The status menu switched the setting (after writing it): reads in flight are invalidated and the
  // artwork is read again, or dropped, at once.
  void settingChanged();
  // The artwork is stale (a wake): reads in flight end as "access-unavailable" without an artwork,
  // and the artwork is dropped.
  void forget();
  // A capture's result: stored with its status word and handed to every bar (relayout only while
  // allowed), then the setup wizard hears of the status and the diagnostics are written.
  void apply(std::optional<NativeDockArtwork> artwork, NativeArtworkStatus status);
  // Every bar gets the stored artwork; `allowRelayout` for bars just built.
  void applyToBars(bool allowRelayout);

  NativeArtworkStatus status() const { return status_; }
  const std::optional<NativeDockArtwork>& artwork() const { return artwork_; }
  NativeDockArtworkReader& reader() { return reader_; }

  // "nativeArtworkStatus" and "nativeArtworkAppliedSurfaces".
  void addDiagnostics(DiagnosticsKeys& keys) const;

 private:
  void setStatus(NativeArtworkStatus status);

  platform::Services& services_;
  const Hooks hooks_;
  NativeDockArtworkReader reader_;
  std::shared_ptr<platform::Timer> captureTimer_;
  bool running_ = false;
  std::optional<NativeDockArtwork> artwork_;
  NativeArtworkStatus status_ = NativeArtworkStatus::notRead;
  // What the bars were last handed, numbered: every bar would otherwise compare it again each tick.
  struct Inputs {
    std::optional<NativeDockArtwork> artwork;
    std::vector<NativeDockWindow> windows;
    std::vector<NativeDockItem> items;
  };
  Inputs inputs_;
  std::uint64_t inputsNumber_ = 0;
};

}  // namespace velmora
