#pragma once

// The simulated screen capture: the Screen Recording permission, the shareable content with the
// Dock's on-screen window titled "Dock", and screenshots of it that the simulated Dock draws from its
// own layout: a translucent grey rounded plate under its tiles' icons, running indicators, badges
// and separator lines. Every pixel follows one rule, in premultiplied sRGB-encoded 8-bit values, for
// a background level B (0 black, 1 white), foreground F and plate coverage m:
//   rgb = F + (1 - alpha F) * m * (base + transmission * B),  alpha = alpha F + (1 - alpha F) * m
// so the foreground and the plate a separation should find are known (dockDrawingTruth). Answers
// come on a global queue of the Dispatch port. Faults can be injected for every call or the next one.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/ScreenCapture.h"
#include "sim/ProcessTable.h"
#include "sim/SimDock.h"
#include "sim/SimScreens.h"

namespace velmora::sim {

// The plate's levels out of 255: even, so that a separation recovers the foreground exactly.
inline constexpr int kSimPlateBase = 60;
inline constexpr int kSimPlateOverWhite = 160;  // base + transmission

// The calls of one capture, for one-shot failures.
enum class SimCaptureCall { shareableContent, firstScreenshot, secondScreenshot };

struct SimCaptureFaults {
  // Every screenshot over a background other than black comes out one row taller.
  bool whiteShotTaller = false;
  // The plate lets nothing through, as under Reduce Transparency.
  bool opaquePlate = false;
  // How many on-screen windows of the Dock are titled "Dock" (0, 1 or 2).
  int dockWindows = 1;
  // Run on the answering thread after the first screenshot and after the second: they may change
  // the Dock (add an icon, restart it) or the permission while a capture runs.
  std::function<void()> afterFirstScreenshot;
  std::function<void()> afterSecondScreenshot;
};

// What the Dock drew into a rectangle: its foreground alone and its plate, at one scale.
struct SimDockDrawing {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> foreground;  // premultiplied RGBA, rows from the top
  std::vector<std::uint8_t> coverage;    // the plate's m per pixel, 0 to 255
  // The plate's rectangle in points relative to the drawn rectangle, origin at its bottom-left.
  Rect plateFrame;
};

class SimScreenCapture final : public platform::ScreenCapture {
 public:
  SimScreenCapture(platform::Dispatch& dispatch, SimDock& dock, SimScreens& screens, ProcessTable& processes);

  void setAllowed(bool allowed);
  // What the user answers when the program asks for Screen Recording: true grants it from then on,
  // false leaves the permission as it is.
  void setGrantedOnRequest(bool granted);
  // How often the program asked.
  int accessRequests() const;
  void setFaults(SimCaptureFaults faults);
  // The next such call answers with an error.
  void failNext(SimCaptureCall call);
  int shareableContentRequests() const;
  int screenshotsTaken() const;

  // The Dock's drawing of `rect` (top-left global points) at `scale` into width x height pixels.
  SimDockDrawing dockDrawing(const Rect& rect, double scale, int width, int height);
  // That drawing over a background level (0 or 1); `opaque`: a plate that lets nothing through.
  static platform::CapturedImage composite(const SimDockDrawing& drawing, double background, bool opaque);

  // The drawing as a picture of the screen composites it: premultiplied pixels whose alpha lets the
  // desktop through the plate as the plate's transmission does.
  static std::vector<std::uint8_t> translucentPixels(const SimDockDrawing& drawing);

  // platform::ScreenCapture.
  bool preflightScreenCaptureAccess() override;
  bool requestScreenCaptureAccess() override;
  void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                           std::function<void(platform::ShareableContentResult)> completion) override;
  platform::ContentFilter desktopIndependentWindowFilter(const platform::ShareableWindow& window) override;
  void captureImage(const platform::ContentFilter& filter, const platform::StreamConfiguration& configuration,
                    std::function<void(platform::ScreenshotResult)> completion) override;

 private:
  // Everything a drawing of the Dock is made from.
  struct DrawingInputs {
    Rect rect;
    double scale = 1;
    int width = 0;
    int height = 0;
    std::optional<SimDockLayout> layout;
    std::set<std::string> running;                   // bundle identifiers
    std::vector<std::optional<std::string>> badges;  // per item of the layout
  };
  // A screenshot is known again by what it shows and the changes it was taken after, without
  // gathering the drawing's inputs every half second.
  struct ShotKey {
    Rect rect;
    double scale = 1;
    int width = 0;
    int height = 0;
    std::uint64_t dockChanges = 0;
    std::uint64_t processChanges = 0;
    double background = 0;
    bool opaque = false;

    friend bool operator==(const ShotKey&, const ShotKey&) = default;
  };
  struct KeptShot {
    ShotKey key;
    std::shared_ptr<const platform::CapturedImage> image;
  };

  DrawingInputs drawingInputs(const Rect& rect, double scale, int width, int height);
  static SimDockDrawing draw(const DrawingInputs& inputs);
  // The screenshot of `rect` over `background`, drawn again only when no kept one matches.
  std::shared_ptr<const platform::CapturedImage> screenshot(const Rect& rect, double scale, int width,
                                                            int height, double background, bool opaque);
  bool takeFailure(SimCaptureCall call);

  platform::Dispatch& dispatch_;
  SimDock& dock_;
  SimScreens& screens_;
  ProcessTable& processes_;
  mutable std::mutex mutex_;
  bool allowed_ = true;
  bool grantedOnRequest_ = false;
  int accessRequests_ = 0;
  SimCaptureFaults faults_;
  std::multiset<SimCaptureCall> failures_;
  int contentRequests_ = 0;
  int screenshots_ = 0;
  // A window server keeps a window's contents and composites screenshots from them: the Dock is drawn
  // again only when what it draws from has changed. The last few screenshots, newest last.
  std::deque<KeptShot> keptShots_;
};

}  // namespace velmora::sim
