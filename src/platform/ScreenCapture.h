#pragma once

// Screen capture of single windows, as the program uses it: the Screen Recording permission check
// and request, the shareable on-screen content, a content filter on one window and one screenshot of it. The
// answers of the asynchronous calls arrive on some other thread, never inline.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/Error.h"
#include "base/Geometry.h"
#include "base/PixelBytes.h"

namespace velmora::platform {

// One window of the shareable content. The owner is absent for windows without an application.
struct ShareableWindow {
  std::uint32_t windowID = 0;
  std::optional<std::int32_t> ownerProcessIdentifier;
  std::optional<std::string> ownerBundleIdentifier;
  std::optional<std::string> title;
  // Top-left-origin global points.
  Rect frame;

  friend bool operator==(const ShareableWindow&, const ShareableWindow&) = default;
};

struct ShareableContent {
  std::vector<ShareableWindow> windows;
};

// A filter on one window alone, independent of the desktop behind it.
struct ContentFilter {
  std::uint32_t windowID = 0;
  Rect windowFrame;
  // Pixels per point of the display the window is on.
  double pointPixelScale = 1;
};

// An opaque sRGB colour, components 0 to 1.
struct CaptureColor {
  double red = 0;
  double green = 0;
  double blue = 0;

  friend bool operator==(const CaptureColor&, const CaptureColor&) = default;
};

struct StreamConfiguration {
  bool showsCursor = true;
  bool capturesAudio = false;
  bool ignoreShadowsSingleWindow = false;
  // Points, relative to the filtered window's top-left corner.
  Rect sourceRect;
  // The screenshot's size in pixels.
  int width = 0;
  int height = 0;
  // What shows where the window is transparent; black unless set.
  CaptureColor backgroundColor;
};

// A screenshot: 8-bit RGBA, sRGB-encoded, alpha premultiplied, rows packed from the top row down.
struct CapturedImage {
  int width = 0;
  int height = 0;
  PixelBytes rgba;
};

using ShareableContentResult = std::variant<ShareableContent, Error>;
using ScreenshotResult = std::variant<std::shared_ptr<const CapturedImage>, Error>;

class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;

  // CGPreflightScreenCaptureAccess: whether Screen Recording is granted, without asking.
  virtual bool preflightScreenCaptureAccess() = 0;
  // CGRequestScreenCaptureAccess: asks the user for Screen Recording (the system's own prompt, when
  // it has not been answered yet) and answers whether it is granted now.
  virtual bool requestScreenCaptureAccess() = 0;

  // SCShareableContent.getExcludingDesktopWindows(_:onScreenWindowsOnly:).
  virtual void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                                   std::function<void(ShareableContentResult)> completion) = 0;

  // SCContentFilter(desktopIndependentWindow:).
  virtual ContentFilter desktopIndependentWindowFilter(const ShareableWindow& window) = 0;

  // SCScreenshotManager.captureImage(contentFilter:configuration:).
  virtual void captureImage(const ContentFilter& filter, const StreamConfiguration& configuration,
                            std::function<void(ScreenshotResult)> completion) = 0;
};

}  // namespace velmora::platform
