/*
 * Paints the simulated Mac's displays and its alert panels onto canvases, and keeps a folder of
 * PNG pictures current. A change reaches changed(), which queues one delayed writeIfChanged() on
 * the main queue; that runs the draw callback, then renderAllDisplays, which calls renderDisplay
 * for each display. Termination calls writeIfChanged() directly, without the delay. The flags, the
 * count and the draw callback are shared under mutex_, which is released before any drawing or
 * file work starts. renderAlert stands apart and uses only the alert it is given.
 */
#include "sim/Compositor.h"

#include <cmath>
#include <string>
#include <system_error>
#include <vector>

#include "base/LocalFile.h"
#include "graphics/Canvas.h"
#include "graphics/Font.h"
#include "sim/SimulatedMac.h"

namespace velmora::sim {

namespace {

const graphics::Color kDesktop = graphics::Color::sRGB(0.23, 0.36, 0.55);
const graphics::Color kForeignWindow = graphics::Color::calibratedWhite(0.75);

// All three must match: any other window owned by the Dock is painted as a plain rectangle.
bool isDockWindow(const SimWindow& window) {
  return window.ownerName == "Dock" && window.name == "Dock" && window.layer == 20;
}

}  // namespace

std::optional<graphics::Image> renderDisplay(SimulatedMac& mac, std::size_t displayIndex) {
  const auto displays = mac.screens().displays();
  if (displayIndex >= displays.size()) return std::nullopt;
  const SimDisplay& display = displays[displayIndex];
  auto canvas = graphics::Canvas::create(display.frame.size, display.scale);
  if (!canvas) return std::nullopt;
  // Filled before the translation, while the origin is still the display's own corner. Afterwards
  // global coordinates apply: on a display whose origin is x 1440, a window at x 1500 lands at 60.
  canvas->fill(Rect(Point(), display.frame.size), kDesktop);
  // Global bottom-left points to the display's own.
  canvas->translate(-display.frame.origin.x, -display.frame.origin.y);

  SimWindowServer& server = mac.windowServer();
  auto stack = server.windowsOnDisplay(displayIndex);
  // Walked backwards because later drawing covers earlier: the first window in the list is painted
  // last and ends up on top.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (auto own = server.ownWindow(*it)) {
      auto content = server.windowContent(*it);
      if (content && !content->isEmpty()) {
        canvas->drawImage(*content, own->description.frame, std::nullopt,
                          graphics::CompositingOperation::sourceOver, own->description.alpha);
      }
    } else if (auto foreign = server.foreignWindow(*it)) {
      if (foreign->desktopElement) continue;  // the background stands for the desktop
      // Foreign bounds count down from the top left, so they are flipped here; our own windows'
      // frames are used as they are.
      const Rect frame = mac.screens().bottomLeftFromTopLeft(foreign->bounds);
      if (isDockWindow(*foreign)) {
        // The Dock as it draws itself: its translucent plate, tiles, indicators and badges.
        const int width = int(std::lround(frame.width() * display.scale));
        const int height = int(std::lround(frame.height() * display.scale));
        // Takes the unflipped bounds, with the size in whole pixels: 800.25 points at scale 2 is
        // 1600.5, rounded to 1601. The image is then given its size in points, so it fills the
        // frame again.
        const SimDockDrawing drawing =
            mac.screenCapture().dockDrawing(foreign->bounds, display.scale, width, height);
        const std::vector<std::uint8_t> pixels = SimScreenCapture::translucentPixels(drawing);
        if (auto image = graphics::Image::fromPremultipliedRGBA(width, height, pixels, frame.size)) {
          canvas->drawImage(*image, frame, std::nullopt, graphics::CompositingOperation::sourceOver, 1);
        }
      } else {
        canvas->fill(frame, kForeignWindow.withAlphaComponent(foreign->alpha.value_or(1)));
      }
    }
  }
  return canvas->makeImage();
}

std::optional<std::string> renderAllDisplays(SimulatedMac& mac, const std::filesystem::path& folder) {
  const std::size_t count = mac.screens().displays().size();
  std::optional<std::string> problem;
  for (std::size_t index = 0; index < count; ++index) {
    const std::string name = "display-" + std::to_string(index + 1) + ".png";
    auto image = renderDisplay(mac, index);
    auto png = image ? image->encodePNG() : std::nullopt;
    std::optional<std::string> failure =
        png ? writeLocalFileOrReason(folder / name, *png) : "the picture could not be made";
    // A failure does not end the loop: the remaining displays are still written, and only the
    // first problem is kept.
    if (failure && !problem) problem = name + ": " + *failure;
  }
  return problem;
}

DisplayPictures::DisplayPictures(SimulatedMac& mac, std::filesystem::path folder,
                                 std::function<void(const std::string&)> report)
    : mac_(mac), folder_(std::move(folder)), report_(std::move(report)) {
  mac_.windowServer().setShownChangeObserver([this] { changed(); });
  mac_.application().setTerminationObserver([this] { writeIfChanged(); });
}

// Both observers hold a bare pointer to this object, so they are removed before it goes. A write
// still queued is covered by alive_, whose weak pointer has expired by then.
DisplayPictures::~DisplayPictures() {
  mac_.windowServer().setShownChangeObserver(nullptr);
  mac_.application().setTerminationObserver(nullptr);
}

void DisplayPictures::setDraw(std::function<void()> draw) {
  std::lock_guard lock(mutex_);
  draw_ = std::move(draw);
}

void DisplayPictures::changed() {
  {
    std::lock_guard lock(mutex_);
    // Set even when a write is already queued, so that write includes this change. Changes at 0,
    // 0.1 and 0.2 seconds share the one write due at 0.25.
    changed_ = true;
    if (scheduled_) return;
    scheduled_ = true;
  }
  mac_.dispatch().mainQueue().asyncAfter(kInterval, [this, alive = std::weak_ptr(alive_)] {
    if (alive.lock()) writeIfChanged();
  });
}

void DisplayPictures::writeIfChanged() {
  std::function<void()> draw;
  {
    std::lock_guard lock(mutex_);
    // Cleared before drawing, so a change that arrives during the write queues another one instead
    // of being lost.
    scheduled_ = false;
    if (!changed_) return;
    changed_ = false;
    // Copied so that it runs unlocked: a callback that reports a change comes back through
    // changed(), which would deadlock on mutex_.
    draw = draw_;
    // Counts attempts: a write that fails below is included.
    ++writes_;
  }
  if (draw) draw();
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  const std::optional<std::string> problem =
      error ? "cannot create the folder: " + error.message() : renderAllDisplays(mac_, folder_);
  if (!problem || reported_) return;
  reported_ = true;
  if (report_) report_(*problem);
}

int DisplayPictures::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

namespace {

const graphics::Color kPanelBorder = graphics::Color::calibratedWhite(0.72);
const graphics::Color kPanelText = graphics::Color::calibratedWhite(0.1);

// Drawing with y growing downwards from the top-left corner of a canvas of `size`.
std::unique_ptr<graphics::Canvas> flippedCanvas(Size size) {
  auto canvas = graphics::Canvas::create(size, 2);
  if (!canvas) return nullptr;
  canvas->translate(0, size.height);
  // With the translation above, y becomes height - y: in a canvas 300 high, 20 becomes 280.
  canvas->scaleBy(1, -1);
  canvas->setFlipped(true);
  return canvas;
}

}  // namespace

std::optional<graphics::Image> renderAlert(const platform::AlertContent& alert) {
  constexpr double kWidth = 300;
  constexpr double kMargin = 20;
  constexpr double kIcon = 56;
  constexpr double kButtonHeight = 28;
  const graphics::Font message = graphics::Font::systemFont(13, graphics::FontWeight::bold);
  const graphics::Font informative = graphics::Font::systemFont(11);
  const graphics::Font button = graphics::Font::systemFont(13);
  std::vector<std::string> buttons = alert.buttonTitles;
  if (buttons.empty()) buttons.push_back("OK");

  const double textWidth = kWidth - 2 * kMargin;
  const Size messageSize = message.sizeOfText(alert.messageText, textWidth);
  const Size informativeSize =
      alert.informativeText.empty() ? Size() : informative.sizeOfText(alert.informativeText, textWidth);
  // Must add up the same steps as the drawing below. With one button, a message 16 high and no
  // informative text: 20 + 56 + 14 + 16 + 10 + 0 + 18 + 36 + 20 - 8 = 182. The final 8 takes back
  // the gap after the last button.
  double height = kMargin + kIcon + 14 + messageSize.height + 10 + informativeSize.height + 18 +
                  static_cast<double>(buttons.size()) * (kButtonHeight + 8) + kMargin - 8;
  auto canvas = flippedCanvas(Size(kWidth, height));
  if (!canvas) return std::nullopt;
  const Rect panel(0, 0, kWidth, height);
  canvas->fill(graphics::Path::roundedRect(panel, 12, 12), graphics::Color::calibratedWhite(0.93));
  // Inset by half the line width, so the border lies wholly inside the canvas instead of losing
  // its outer half.
  canvas->stroke(graphics::Path::roundedRect(panel.insetBy(0.5, 0.5), 12, 12), kPanelBorder, 1);

  // The application's symbol: a display with a bar along its bottom.
  const Rect icon((kWidth - kIcon) / 2, kMargin, kIcon, kIcon);
  canvas->fill(graphics::Path::roundedRect(icon, 12, 12), graphics::Color::sRGB(0.23, 0.36, 0.55));
  canvas->fill(graphics::Path::roundedRect(Rect(icon.minX() + 9, icon.maxY() - 17, kIcon - 18, 9), 3, 3),
               graphics::Color::calibratedWhite(1, 0.85));

  double y = icon.maxY() + 14;
  const Rect messageRect((kWidth - messageSize.width) / 2, y, messageSize.width + 1, messageSize.height);
  canvas->drawText(alert.messageText, message, kPanelText, messageRect);
  y += messageSize.height + 10;
  if (!alert.informativeText.empty()) {
    canvas->drawText(alert.informativeText, informative, kPanelText,
                     Rect(kMargin, y, textWidth, informativeSize.height + 1));
    y += informativeSize.height;
  }
  // Added even without informative text, as the height above assumes.
  y += 18;
  for (std::size_t index = 0; index < buttons.size(); ++index) {
    const Rect frame(kMargin, y, textWidth, kButtonHeight);
    const bool isDefault = index == 0;
    canvas->fill(graphics::Path::roundedRect(frame, 6, 6),
                 isDefault ? graphics::Color::sRGB(0.0, 0.48, 1.0) : graphics::Color::calibratedWhite(0.99));
    if (!isDefault)
      canvas->stroke(graphics::Path::roundedRect(frame.insetBy(0.5, 0.5), 6, 6), kPanelBorder, 1);
    const Size title = button.sizeOfText(buttons[index]);
    canvas->drawText(buttons[index], button, isDefault ? graphics::Color::white() : kPanelText,
                     Point(frame.minX() + (frame.width() - title.width) / 2,
                           frame.minY() + (kButtonHeight - title.height) / 2));
    y += kButtonHeight + 8;
  }
  return canvas->makeImage();
}

}  // namespace velmora::sim
