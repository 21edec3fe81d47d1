/*
 * Plays the screen capture port for the simulated Mac and paints the Dock that its screenshots
 * show. A capture lists the shareable windows, turns one into a filter that carries the display's
 * scale, then asks for images of it. An image passes from drawingInputs, which copies the Dock's
 * and processes' state, through draw, which paints foreground and plate apart, to composite, which
 * lays them over a background level. screenshot puts a small store of finished images in front of
 * that path. One mutex guards permission, faults, counters and kept images, and it is released
 * before the Dock, the process table or a completion is called.
 */
#include "sim/SimScreenCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/Unicode.h"
#include "graphics/Canvas.h"
#include "graphics/CanvasPath.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "platform/Accessibility.h"
#include "sim/IconFactory.h"

namespace velmora::sim {

namespace ax = platform::ax;

namespace {

// captureImage tells windows apart by these numbers alone: the two Dock IDs yield a picture, while
// the backdrop's ID is answered with an error.
constexpr std::uint32_t kDockWindowID = 41;
constexpr std::uint32_t kSecondDockWindowID = 42;
constexpr std::uint32_t kBackdropWindowID = 43;

Error captureError(const char* what) {
  return {"Velmora.SimCapture", 1, std::string("The simulated capture failed: ") + what + "."};
}

// The image's pixels in a width x height RGBA bitmap (cut or padded with transparency).
std::vector<std::uint8_t> rgbaOf(const graphics::Image& image, int width, int height) {
  if (image.pixelsWide() == width && image.pixelsHigh() == height) return image.premultipliedRGBA();
  std::vector<std::uint8_t> rgba(std::size_t(4) * std::size_t(width) * std::size_t(height), 0);
  const std::vector<std::uint8_t> source = image.premultipliedRGBA();
  const int rows = std::min(height, image.pixelsHigh()), columns = std::min(width, image.pixelsWide());
  for (int y = 0; y < rows; ++y) {
    // The two bitmaps differ in row length, so each row is copied from its own offset; one copy of
    // the whole would shear the picture.
    std::memcpy(&rgba[std::size_t(4) * std::size_t(y) * std::size_t(width)],
                &source[std::size_t(4) * std::size_t(y) * std::size_t(image.pixelsWide())],
                std::size_t(4) * std::size_t(columns));
  }
  return rgba;
}

// The key falls back from bundle identifier to URL to subrole plus title, so items without an
// application still get an icon of their own. An untitled item is labelled with its subrole less
// the two-letter "AX" prefix.
graphics::Image itemIcon(const SimDockItem& item, int pixels) {
  if (item.bundleIdentifier) return generatedAppIcon(*item.bundleIdentifier, item.title, pixels);
  const std::string key = item.url ? item.url->absoluteString() : item.subrole + item.title;
  return generatedAppIcon(key, item.title.empty() ? item.subrole.substr(2) : item.title, pixels);
}

// The widest line of `text` that fits in `width` with `font`, ending in an ellipsis when cut. Only a
// prefix that could show is laid out (a character that takes room takes a fifth of the font size or
// more), so a badge of a million characters costs what one of a few dozen does.
std::string fittedBadgeText(std::string_view text, const graphics::Font& font, double width) {
  // With 40 points of room and a 10 point font this gives 40 / 2 + 1 = 21 code points, one more
  // than could fit. A negative width counts as zero, since converting it to an unsigned size would
  // not be valid.
  const auto shown = std::size_t(std::ceil(std::max(width, 0.0) / (font.pointSize() * 0.2))) + 1;
  const std::string_view candidate = codePointPrefix(text, shown);
  // Both tests are needed: a candidate shorter than the text has already been cut, so it must get
  // an ellipsis even if it fits.
  if (candidate.size() == text.size() && font.sizeOfText(candidate).width <= width) return std::string(text);
  // The most characters that fit before the ellipsis, never splitting one.
  const std::string ellipsis = "\u2026";
  // Binary search: `fitting` characters are taken to fit and `beyond` are taken not to. Zero is
  // never measured, so the ellipsis comes back alone when even one character is too much. With
  // five characters, `beyond` starts at 6 and the first try is 3.
  std::size_t fitting = 0, beyond = graphemeClusterCount(candidate) + 1;
  while (beyond - fitting > 1) {
    const std::size_t middle = (fitting + beyond) / 2;
    if (font.sizeOfText(graphemeClusterPrefix(candidate, middle) + ellipsis).width <= width) {
      fitting = middle;
    } else {
      beyond = middle;
    }
  }
  return graphemeClusterPrefix(candidate, fitting) + ellipsis;
}

// The Dock's badge: a red pill at the icon's top-right corner that widens to the left with its text,
// a circle for one character, at most a little wider than the icon; text that does not fit is cut.
void drawBadge(graphics::Canvas& canvas, std::string_view text, const Rect& iconRect) {
  // All sizes follow the icon. For one 50 points wide the side is 18, the padding 4.5, the font
  // 10.8 and the widest pill 57.2, which leaves 48.2 for text.
  const double side = iconRect.width() * 0.36;
  const double padding = side * 0.25;
  const graphics::Font font = graphics::Font::systemFont(side * 0.6, graphics::FontWeight::bold);
  const double widest = iconRect.width() + side * 0.4;
  const std::string shown = fittedBadgeText(text, font, widest - 2 * padding);
  const Size textSize = font.sizeOfText(shown);
  const double width = std::clamp(textSize.width + 2 * padding, side, widest);
  // The right edge is fixed at a fifth of the side past the icon, so a wider pill grows to the
  // left; the top likewise stands a fifth above the icon, y pointing up.
  const Rect pill(iconRect.maxX() + side * 0.2 - width, iconRect.maxY() - side * 0.8, width, side);
  canvas.fill(graphics::Path::roundedRect(pill, side / 2, side / 2), graphics::Color::sRGB(0.93, 0.2, 0.17));
  canvas.drawText(shown, font, graphics::Color::sRGB(1, 1, 1),
                  Point(pill.midX() - textSize.width / 2, pill.midY() - textSize.height / 2));
}

}  // namespace

SimScreenCapture::SimScreenCapture(platform::Dispatch& dispatch, SimDock& dock, SimScreens& screens,
                                   ProcessTable& processes)
    : dispatch_(dispatch), dock_(dock), screens_(screens), processes_(processes) {}

void SimScreenCapture::setAllowed(bool allowed) {
  std::lock_guard lock(mutex_);
  allowed_ = allowed;
}

void SimScreenCapture::setGrantedOnRequest(bool granted) {
  std::lock_guard lock(mutex_);
  grantedOnRequest_ = granted;
}

int SimScreenCapture::accessRequests() const {
  std::lock_guard lock(mutex_);
  return accessRequests_;
}

void SimScreenCapture::setFaults(SimCaptureFaults faults) {
  std::lock_guard lock(mutex_);
  faults_ = std::move(faults);
}

// Failures add up: arming the same call twice makes two of them fail.
void SimScreenCapture::failNext(SimCaptureCall call) {
  std::lock_guard lock(mutex_);
  failures_.insert(call);
}

int SimScreenCapture::shareableContentRequests() const {
  std::lock_guard lock(mutex_);
  return contentRequests_;
}

int SimScreenCapture::screenshotsTaken() const {
  std::lock_guard lock(mutex_);
  return screenshots_;
}

// Uses up one armed failure. It locks the mutex itself, so a caller must not hold it already.
bool SimScreenCapture::takeFailure(SimCaptureCall call) {
  std::lock_guard lock(mutex_);
  auto found = failures_.find(call);
  if (found == failures_.end()) return false;
  // Erasing by iterator removes a single entry; erasing by value would drop every failure armed
  // for this call.
  failures_.erase(found);
  return true;
}

bool SimScreenCapture::preflightScreenCaptureAccess() {
  std::lock_guard lock(mutex_);
  return allowed_;
}

bool SimScreenCapture::requestScreenCaptureAccess() {
  std::lock_guard lock(mutex_);
  // Counted even when access is already allowed, so this is the number of requests and not of
  // prompts answered.
  ++accessRequests_;
  if (grantedOnRequest_) allowed_ = true;
  return allowed_;
}

// Both window options are ignored: the list is the same whatever they say. The answer is settled
// here, on the caller's thread, and only its delivery is queued.
void SimScreenCapture::getShareableContent(bool, bool,
                                           std::function<void(platform::ShareableContentResult)> completion) {
  int dockWindows = 1;
  bool allowed = true;
  {
    std::lock_guard lock(mutex_);
    ++contentRequests_;
    dockWindows = faults_.dockWindows;
    allowed = allowed_;
  }
  // takeFailure stands first so that an armed failure is used up even while the permission is
  // missing; the other way round it would linger and hit a later call.
  const bool failing = takeFailure(SimCaptureCall::shareableContent) || !allowed;
  platform::ShareableContentResult result = captureError("no shareable content");
  if (!failing) {
    platform::ShareableContent content;
    // A Dock without a window is no error: the answer is then a successful, empty list.
    if (auto window = dock_.window()) {
      const platform::ShareableWindow dock{kDockWindowID, window->processIdentifier, kDockBundleIdentifier,
                                           std::string("Dock"), window->frame};
      // The Dock also owns a window without that title, which a capture must not take.
      content.windows.push_back({kBackdropWindowID, window->processIdentifier, kDockBundleIdentifier,
                                 std::string("Fullscreen Backdrop"), window->frame});
      if (dockWindows >= 1) content.windows.push_back(dock);
      if (dockWindows >= 2) {
        // The second window differs in its ID only, so title, owner and frame cannot tell the two
        // apart.
        platform::ShareableWindow second = dock;
        second.windowID = kSecondDockWindowID;
        content.windows.push_back(second);
      }
    }
    result = std::move(content);
  }
  dispatch_.globalQueue(platform::QueuePriority::userInitiated)
      .async([completion = std::move(completion), result = std::move(result)]() mutable {
        completion(std::move(result));
      });
}

platform::ContentFilter SimScreenCapture::desktopIndependentWindowFilter(
    const platform::ShareableWindow& window) {
  // The scale is that of the first display holding the window's centre, and stays 1 when none
  // does. Display frames have a bottom-left origin and are converted first, because window frames
  // count from the top.
  double scale = 1;
  const Point centre{window.frame.midX(), window.frame.midY()};
  for (const SimDisplay& display : screens_.displays()) {
    if (screens_.topLeftFromBottomLeft(display.frame).contains(centre)) {
      scale = display.scale;
      break;
    }
  }
  return {window.windowID, window.frame, scale};
}

SimScreenCapture::DrawingInputs SimScreenCapture::drawingInputs(const Rect& rect, double scale, int width,
                                                                int height) {
  // Negative sizes become zero here, which draw answers with an empty drawing instead of a huge
  // allocation.
  DrawingInputs inputs{rect, scale, std::max(width, 0), std::max(height, 0), dock_.layout(), {}, {}};
  for (const auto& app : processes_.runningApplications()) {
    if (app.bundleIdentifier && !app.isTerminated) inputs.running.insert(*app.bundleIdentifier);
  }
  if (inputs.layout) {
    for (const SimDockItem& item : inputs.layout->items) {
      const bool app = item.url && item.subrole == ax::kApplicationDockItem;
      // Items that are not applications get an empty entry, which keeps this list in step with the
      // layout's items; draw looks up both with one index.
      inputs.badges.push_back(app ? dock_.badgeText(item.url->path()) : std::nullopt);
    }
  }
  return inputs;
}

SimDockDrawing SimScreenCapture::dockDrawing(const Rect& rect, double scale, int width, int height) {
  return draw(drawingInputs(rect, scale, width, height));
}

// Works from the inputs alone and touches no shared state, so it needs no lock.
SimDockDrawing SimScreenCapture::draw(const DrawingInputs& inputs) {
  const Rect& rect = inputs.rect;
  const double scale = inputs.scale;
  SimDockDrawing drawing;
  drawing.width = inputs.width;
  drawing.height = inputs.height;
  const std::size_t pixels = std::size_t(drawing.width) * std::size_t(drawing.height);
  // Both buffers get their full size before the first early return, because composite and
  // translucentPixels index them by width times height without a check.
  drawing.foreground.assign(4 * pixels, 0);
  drawing.coverage.assign(pixels, 0);
  const auto& layout = inputs.layout;
  if (!layout || pixels == 0) return drawing;

  // Top-left global points to the drawing's own points, y up.
  const auto local = [&](const Rect& frame) {
    // For a rectangle spanning y 800 to 900, a frame whose lower edge is at 890 lands 10 points
    // above the drawing's bottom.
    return Rect(frame.minX() - rect.minX(), rect.maxY() - frame.maxY(), frame.width(), frame.height());
  };
  const Size size(drawing.width / scale, drawing.height / scale);
  // The plate has a canvas of its own because its coverage must stay known under the icons too,
  // where one shared canvas would mix the two.
  auto plate = graphics::Canvas::create(size, scale);
  auto foreground = graphics::Canvas::create(size, scale);
  if (!plate || !foreground) return drawing;

  const Rect plateRect = local(layout->listFrame);
  drawing.plateFrame = plateRect;
  const double radius = std::min(plateRect.width(), plateRect.height()) * 0.25;
  // Only the alpha of this canvas is read later, so the fill must be opaque but its colour does
  // not matter.
  plate->fill(graphics::Path::roundedRect(plateRect, radius, radius), graphics::Color::sRGB(1, 1, 1));

  // Any orientation other than "left" or "right" is drawn as a Dock at the bottom.
  const bool bottom = layout->orientation != "left" && layout->orientation != "right";
  for (std::size_t index = 0; index < layout->items.size(); ++index) {
    const SimDockItem& item = layout->items[index];
    const Rect frame = local(item.frame);
    if (item.subrole == ax::kSeparatorDockItem || item.role == ax::kSeparatorRole) {
      const Rect line = bottom ? Rect(frame.midX() - 0.5, frame.minY() + 6, 1, frame.height() - 12)
                               : Rect(frame.minX() + 6, frame.midY() - 0.5, frame.width() - 12, 1);
      foreground->fill(line, graphics::Color::sRGB(0.1, 0.1, 0.1, 0.45));
      continue;
    }
    // A spacer paints nothing; the gap comes from the neighbours' frames in the layout.
    if (item.subrole == ax::kSpacerDockItem) continue;
    // A 64 point tile gets an inset of 6 and so an icon 52 points wide.
    const double inset = std::round(frame.width() * 0.1);
    const Rect iconRect = frame.insetBy(inset, inset);
    // A soft shadow under the icon, then the icon.
    foreground->fill(graphics::Path::roundedRect(iconRect.insetBy(1, 1).offsetBy(0, -1.5), inset, inset),
                     graphics::Color::sRGB(0, 0, 0, 0.22));
    // The icon is generated at its final pixel size, 104 for 52 points at scale 2, so that drawing
    // it hardly resamples it.
    const graphics::Image icon = itemIcon(item, int(std::lround(iconRect.width() * scale)));
    foreground->drawImage(icon, iconRect, std::nullopt, graphics::CompositingOperation::sourceOver, 1);
    if (item.bundleIdentifier && inputs.running.count(*item.bundleIdentifier)) {
      const Rect dot = bottom ? Rect(frame.midX() - 2, frame.minY() + 1, 4, 4)
                              : Rect(layout->orientation == "left" ? frame.minX() + 1 : frame.maxX() - 5,
                                     frame.midY() - 2, 4, 4);
      foreground->fill(graphics::Path::oval(dot), graphics::Color::sRGB(0.05, 0.05, 0.05, 0.9));
    }
    if (const auto& badge = inputs.badges[index]) drawBadge(*foreground, *badge, iconRect);
  }

  drawing.foreground = rgbaOf(foreground->makeImage(), drawing.width, drawing.height);
  const std::vector<std::uint8_t> mask = rgbaOf(plate->makeImage(), drawing.width, drawing.height);
  // The fourth byte of each pixel is its alpha, which is the plate's coverage there.
  for (std::size_t i = 0; i < pixels; ++i) drawing.coverage[i] = mask[4 * i + 3];
  return drawing;
}

platform::CapturedImage SimScreenCapture::composite(const SimDockDrawing& drawing, double background,
                                                    bool opaque) {
  platform::CapturedImage image{drawing.width, drawing.height,
                                PixelBytes(drawing.foreground.begin(), drawing.foreground.end())};
  // A translucent plate has just two levels: any background above 0 counts as white. An opaque one
  // keeps the base level over both.
  const int level = opaque || background <= 0 ? kSimPlateBase : kSimPlateOverWhite;
  const std::size_t pixels = std::size_t(drawing.width) * std::size_t(drawing.height);
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint8_t* p = &image.rgba[4 * i];
    const int m = drawing.coverage[i];
    if (m == 0) continue;
    // (1 - alpha F) * m, kept in units of 255 * 255.
    const int through = (255 - p[3]) * m;
    // Adding 32512, half of 65025, rounds to nearest. Under a foreground alpha of 51 and full
    // coverage `through` is 204 * 255 = 52020, which adds 48 at level 60 and 128 at level 160.
    for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(std::min(255, p[c] + (through * level + 32512) / 65025));
    p[3] = std::uint8_t(std::min(255, p[3] + (through + 127) / 255));
  }
  return image;
}

std::vector<std::uint8_t> SimScreenCapture::translucentPixels(const SimDockDrawing& drawing) {
  std::vector<std::uint8_t> rgba = drawing.foreground;
  const int transmission = kSimPlateOverWhite - kSimPlateBase;
  const std::size_t pixels = std::size_t(drawing.width) * std::size_t(drawing.height);
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint8_t* p = &rgba[4 * i];
    const int m = drawing.coverage[i];
    if (m == 0) continue;
    const int clear = 255 - p[3];  // what the foreground lets through, of 255
    // Only the plate's base is added here; the part that depends on the desktop is left to the
    // alpha.
    for (int c = 0; c < 3; ++c)
      p[c] = std::uint8_t(std::min(255, p[c] + (clear * m * kSimPlateBase + 32512) / 65025));
    // What shows of the desktop: everything off the plate, the transmission on it.
    const int through = clear * (255 * 255 - m * (255 - transmission)) / (255 * 255);
    // Bare plate at full coverage has colour 60 and lets 255 * 25500 / 65025 = 100 through, so
    // alpha is 155. Over a white desktop that makes 60 + 100 = 160, the level composite uses for
    // white.
    p[3] = std::uint8_t(255 - through);
  }
  return rgba;
}

std::shared_ptr<const platform::CapturedImage> SimScreenCapture::screenshot(const Rect& rect, double scale,
                                                                            int width, int height,
                                                                            double background, bool opaque) {
  // Black and white shots of one Dock, and a second Dock window's.
  constexpr std::size_t kKeptShots = 4;
  // Counted before the drawing is gathered: a change meanwhile makes the next shot draw again.
  const ShotKey key{rect,       scale, width, height, dock_.drawingChangeCount(), processes_.changeCount(),
                    background, opaque};
  {
    // The lock is not held while drawing, so two calls at once may both miss and draw the same
    // shot. That costs time and a place in the store, but both images are right.
    std::lock_guard lock(mutex_);
    for (const KeptShot& kept : keptShots_) {
      if (kept.key == key) return kept.image;
    }
  }
  auto image = std::make_shared<const platform::CapturedImage>(
      composite(draw(drawingInputs(rect, scale, width, height)), background, opaque));
  std::lock_guard lock(mutex_);
  keptShots_.push_back({key, image});
  // The oldest shot goes first, however recently it was used.
  if (keptShots_.size() > kKeptShots) keptShots_.pop_front();
  return image;
}

void SimScreenCapture::captureImage(const platform::ContentFilter& filter,
                                    const platform::StreamConfiguration& configuration,
                                    std::function<void(platform::ScreenshotResult)> completion) {
  // Any background other than the default colour marks the second shot of a capture, which selects
  // its fault, its armed failure and its hook.
  const bool white = configuration.backgroundColor != platform::CaptureColor{};
  SimCaptureFaults faults;
  bool allowed = true;
  {
    std::lock_guard lock(mutex_);
    // Counts calls, including those that end in an error.
    ++screenshots_;
    faults = faults_;
    allowed = allowed_;
  }
  const bool failing =
      takeFailure(white ? SimCaptureCall::secondScreenshot : SimCaptureCall::firstScreenshot) || !allowed;
  platform::ScreenshotResult result = captureError("no screenshot");
  // The window is looked up anew, so a Dock that has gone since the filter was made gives an
  // error.
  const auto window = dock_.window();
  const bool windowShown =
      window && (filter.windowID == kDockWindowID || filter.windowID == kSecondDockWindowID);
  if (!failing && windowShown) {
    // The source rectangle is relative to the window: (10, 5) in a window at (400, 800) becomes
    // (410, 805) in global points.
    const Rect rect = configuration.sourceRect.offsetBy(window->frame.minX(), window->frame.minY());
    const int height = configuration.height + (white && faults.whiteShotTaller ? 1 : 0);
    const double ground = (configuration.backgroundColor.red + configuration.backgroundColor.green +
                           configuration.backgroundColor.blue) /
                          3;
    result =
        screenshot(rect, filter.pointPixelScale, configuration.width, height, ground, faults.opaquePlate);
  }
  std::function<void()> hook = white ? faults.afterSecondScreenshot : faults.afterFirstScreenshot;
  dispatch_.globalQueue(platform::QueuePriority::userInitiated)
      .async(
          [completion = std::move(completion), result = std::move(result), hook = std::move(hook)]() mutable {
            // The hook runs before the completion, on the same thread and also after a failed
            // shot. The image is already made, so what the hook changes shows from the next shot
            // on.
            if (hook) hook();
            completion(std::move(result));
          });
}

}  // namespace velmora::sim
