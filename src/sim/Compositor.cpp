#include "sim/Compositor.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "base/LocalFile.h"
#include "kit/Canvas.h"
#include "kit/Font.h"
#include "sim/SimulatedMac.h"

namespace velmora::sim {

namespace {

const kit::Color kDesktop = kit::Color::sRGB(0.23, 0.36, 0.55);
const kit::Color kForeignWindow = kit::Color::calibratedWhite(0.75);
const kit::Color kDockPlate = kit::Color::calibratedWhite(0.85, 0.6);
constexpr double kDockPlateRadius = 16;

bool isDockWindow(const SimWindow& window) {
  return window.ownerName == "Dock" && window.name == "Dock" && window.layer == 20;
}

}  // namespace

std::optional<kit::Image> renderDisplay(SimulatedMac& mac, std::size_t displayIndex) {
  const auto displays = mac.screens().displays();
  if (displayIndex >= displays.size()) return std::nullopt;
  const SimDisplay& display = displays[displayIndex];
  auto canvas = kit::Canvas::create(display.frame.size, display.scale);
  if (!canvas) return std::nullopt;
  canvas->fill(Rect(Point(), display.frame.size), kDesktop);
  // Global bottom-left points to the display's own.
  canvas->translate(-display.frame.origin.x, -display.frame.origin.y);

  SimWindowServer& server = mac.windowServer();
  auto stack = server.windowsOnDisplay(displayIndex);
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (auto own = server.ownWindow(*it)) {
      auto content = server.windowContent(*it);
      if (content && !content->isEmpty()) {
        canvas->drawImage(*content, own->description.frame, std::nullopt,
                          kit::CompositingOperation::sourceOver, own->description.alpha);
      }
    } else if (auto foreign = server.foreignWindow(*it)) {
      if (foreign->desktopElement) continue;  // the background stands for the desktop
      const Rect frame = mac.screens().bottomLeftFromTopLeft(foreign->bounds);
      if (isDockWindow(*foreign)) {
        canvas->fill(kit::Path::roundedRect(frame, kDockPlateRadius, kDockPlateRadius), kDockPlate);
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
    if (failure && !problem) problem = name + ": " + *failure;
  }
  return problem;
}

namespace {

// The standard menu's measures, in points.
constexpr double kMenuRowHeight = 22;
constexpr double kMenuSeparatorHeight = 11;
constexpr double kMenuMarkColumn = 22;
constexpr double kMenuPadding = 6;
constexpr double kMenuKeyGap = 28;
constexpr double kMenuArrowColumn = 18;
constexpr double kMenuGap = 2;
const kit::Color kMenuBackground = kit::Color::calibratedWhite(0.96);
const kit::Color kMenuBorder = kit::Color::calibratedWhite(0.72);
const kit::Color kMenuText = kit::Color::calibratedWhite(0.1);
const kit::Color kMenuDisabledText = kit::Color::calibratedWhite(0.62);

// Drawing with y growing downwards from the top-left corner of a canvas of `size`.
std::unique_ptr<kit::Canvas> flippedCanvas(Size size) {
  auto canvas = kit::Canvas::create(size, 2);
  if (!canvas) return nullptr;
  canvas->translate(0, size.height);
  canvas->scaleBy(1, -1);
  canvas->setFlipped(true);
  return canvas;
}

// "⌘H" for a Command-h key equivalent.
std::string keyEquivalentText(const platform::MenuItemSnapshot& item) {
  if (item.keyEquivalent.empty()) return {};
  std::string text;
  if (item.keyEquivalentModifierMask & 0x40000) text += "\u2303";
  if (item.keyEquivalentModifierMask & 0x80000) text += "\u2325";
  if (item.keyEquivalentModifierMask & 0x20000) text += "\u21e7";
  if (item.keyEquivalentModifierMask & 0x100000) text += "\u2318";
  for (char c : item.keyEquivalent)
    text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return text;
}

double rowHeight(const platform::MenuItemSnapshot& item) {
  return item.isSeparator ? kMenuSeparatorHeight : kMenuRowHeight;
}

Size menuSize(const std::vector<platform::MenuItemSnapshot>& items, const kit::Font& font) {
  double titles = 0;
  double keys = 0;
  double height = 2 * kMenuPadding;
  for (const auto& item : items) {
    height += rowHeight(item);
    if (item.isSeparator) continue;
    titles = std::max(titles, font.sizeOfText(item.title).width);
    keys = std::max(keys, font.sizeOfText(keyEquivalentText(item)).width);
  }
  const double width = kMenuMarkColumn + titles + (keys > 0 ? kMenuKeyGap + keys : 0) + kMenuArrowColumn;
  return Size(std::max(width, 120.0), height);
}

// One level at `origin` (top-left, flipped canvas).
void drawMenu(kit::Canvas& canvas, const std::vector<platform::MenuItemSnapshot>& items, Point origin,
              const kit::Font& font) {
  const Size size = menuSize(items, font);
  const Rect frame(origin, size);
  canvas.fill(kit::Path::roundedRect(frame, 6, 6), kMenuBackground);
  canvas.stroke(kit::Path::roundedRect(frame.insetBy(0.5, 0.5), 6, 6), kMenuBorder, 1);
  double y = origin.y + kMenuPadding;
  for (const auto& item : items) {
    if (item.isSeparator) {
      canvas.fill(Rect(origin.x + 10, y + kMenuSeparatorHeight / 2, size.width - 20, 1), kMenuBorder);
      y += kMenuSeparatorHeight;
      continue;
    }
    const kit::Color color = item.enabled ? kMenuText : kMenuDisabledText;
    const double textY = y + (kMenuRowHeight - font.sizeOfText(item.title).height) / 2;
    const char* mark = item.state == platform::MenuItemState::on      ? "\u2713"
                       : item.state == platform::MenuItemState::mixed ? "\u2013"
                                                                      : nullptr;
    if (mark) canvas.drawText(mark, font, color, Point(origin.x + 7, textY));
    canvas.drawText(item.title, font, color, Point(origin.x + kMenuMarkColumn, textY));
    const std::string key = keyEquivalentText(item);
    if (!key.empty()) {
      const double keyWidth = font.sizeOfText(key).width;
      canvas.drawText(key, font, color, Point(origin.x + size.width - kMenuArrowColumn - keyWidth, textY));
    }
    if (item.hasSubmenu) canvas.drawText("\u203a", font, color, Point(origin.x + size.width - 14, textY));
    y += kMenuRowHeight;
  }
}

// The top of the row of item `index`, from the top of its menu.
double rowTop(const std::vector<platform::MenuItemSnapshot>& items, int index) {
  double y = kMenuPadding;
  for (int i = 0; i < index && i < static_cast<int>(items.size()); ++i) y += rowHeight(items[i]);
  return y - kMenuPadding;
}

}  // namespace

std::optional<kit::Image> renderMenu(const std::vector<platform::MenuItemSnapshot>& items) {
  const kit::Font font = kit::Font::systemFont(13);
  const Size size = menuSize(items, font);
  auto canvas = flippedCanvas(Size(size.width + 2 * kMenuGap, size.height + 2 * kMenuGap));
  if (!canvas) return std::nullopt;
  drawMenu(*canvas, items, Point(kMenuGap, kMenuGap), font);
  return canvas->makeImage();
}

std::optional<kit::Image> renderTrackedMenu(SimulatedMac& mac) {
  SimMenus& menus = mac.menus();
  auto top = menus.items();
  if (!top) return std::nullopt;
  const kit::Font font = kit::Font::systemFont(13);
  // Each open level, where it goes: to the right of its parent, level with its item.
  struct Level {
    std::vector<platform::MenuItemSnapshot> items;
    Point origin;
  };
  std::vector<Level> levels{{*top, Point(kMenuGap, kMenuGap)}};
  platform::MenuItemPath path;
  for (;;) {
    const Level& parent = levels.back();
    std::optional<Level> next;
    for (int index = 0; index < static_cast<int>(parent.items.size()) && !next; ++index) {
      platform::MenuItemPath child = path;
      child.push_back(index);
      if (auto items = menus.items(child)) {
        next = Level{*items, Point(parent.origin.x + menuSize(parent.items, font).width + kMenuGap,
                                   parent.origin.y + rowTop(parent.items, index))};
        path = child;
      }
    }
    if (!next) break;
    levels.push_back(std::move(*next));
  }
  Size size;
  for (const auto& level : levels) {
    const Size levelSize = menuSize(level.items, font);
    size.width = std::max(size.width, level.origin.x + levelSize.width + kMenuGap);
    size.height = std::max(size.height, level.origin.y + levelSize.height + kMenuGap);
  }
  auto canvas = flippedCanvas(size);
  if (!canvas) return std::nullopt;
  for (const auto& level : levels) drawMenu(*canvas, level.items, level.origin, font);
  return canvas->makeImage();
}

std::optional<kit::Image> renderAlert(const platform::AlertContent& alert) {
  constexpr double kWidth = 300;
  constexpr double kMargin = 20;
  constexpr double kIcon = 56;
  constexpr double kButtonHeight = 28;
  const kit::Font message = kit::Font::systemFont(13, kit::FontWeight::bold);
  const kit::Font informative = kit::Font::systemFont(11);
  const kit::Font button = kit::Font::systemFont(13);
  std::vector<std::string> buttons = alert.buttonTitles;
  if (buttons.empty()) buttons.push_back("OK");

  const double textWidth = kWidth - 2 * kMargin;
  const Size messageSize = message.sizeOfText(alert.messageText, textWidth);
  const Size informativeSize =
      alert.informativeText.empty() ? Size() : informative.sizeOfText(alert.informativeText, textWidth);
  double height = kMargin + kIcon + 14 + messageSize.height + 10 + informativeSize.height + 18 +
                  static_cast<double>(buttons.size()) * (kButtonHeight + 8) + kMargin - 8;
  auto canvas = flippedCanvas(Size(kWidth, height));
  if (!canvas) return std::nullopt;
  const Rect panel(0, 0, kWidth, height);
  canvas->fill(kit::Path::roundedRect(panel, 12, 12), kit::Color::calibratedWhite(0.93));
  canvas->stroke(kit::Path::roundedRect(panel.insetBy(0.5, 0.5), 12, 12), kMenuBorder, 1);

  // The application's symbol: a display with a bar along its bottom.
  const Rect icon((kWidth - kIcon) / 2, kMargin, kIcon, kIcon);
  canvas->fill(kit::Path::roundedRect(icon, 12, 12), kit::Color::sRGB(0.23, 0.36, 0.55));
  canvas->fill(kit::Path::roundedRect(Rect(icon.minX() + 9, icon.maxY() - 17, kIcon - 18, 9), 3, 3),
               kit::Color::calibratedWhite(1, 0.85));

  double y = icon.maxY() + 14;
  const Rect messageRect((kWidth - messageSize.width) / 2, y, messageSize.width + 1, messageSize.height);
  canvas->drawText(alert.messageText, message, kMenuText, messageRect);
  y += messageSize.height + 10;
  if (!alert.informativeText.empty()) {
    canvas->drawText(alert.informativeText, informative, kMenuText,
                     Rect(kMargin, y, textWidth, informativeSize.height + 1));
    y += informativeSize.height;
  }
  y += 18;
  for (std::size_t index = 0; index < buttons.size(); ++index) {
    const Rect frame(kMargin, y, textWidth, kButtonHeight);
    const bool isDefault = index == 0;
    canvas->fill(kit::Path::roundedRect(frame, 6, 6),
                 isDefault ? kit::Color::sRGB(0.0, 0.48, 1.0) : kit::Color::calibratedWhite(0.99));
    if (!isDefault) canvas->stroke(kit::Path::roundedRect(frame.insetBy(0.5, 0.5), 6, 6), kMenuBorder, 1);
    const Size title = button.sizeOfText(buttons[index]);
    canvas->drawText(buttons[index], button, isDefault ? kit::Color::white() : kMenuText,
                     Point(frame.minX() + (frame.width() - title.width) / 2,
                           frame.minY() + (kButtonHeight - title.height) / 2));
    y += kButtonHeight + 8;
  }
  return canvas->makeImage();
}

}  // namespace velmora::sim
