/*
 * Draws the open levels of a tracked menu into one image. It first collects the levels from the
 * top one down, giving each a position and size, then sizes a canvas to hold them all, and finally
 * paints them in that order so that a submenu lies over its parent's edge. Measuring and painting
 * are separate passes that share the row heights, paddings and text helpers, so a change to one
 * must be carried into the other. The menus are asked one level at a time, so call it on the
 * thread that drives them.
 */
#include "sim/SimMenuPicture.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/CanvasPath.h"
#include "graphics/Color.h"
#include "graphics/Font.h"

namespace velmora::sim {

namespace {

constexpr double kRowHeight = 22;
constexpr double kSeparatorHeight = 11;
constexpr double kPadding = 5;
// Left column for the check or dash; titles start after it even in menus without marks, so they
// line up.
constexpr double kMarkColumn = 22;
constexpr double kGap = 4;

// The key equivalent as a menu shows it: the modifier symbols, then the key in capitals.
std::string keyText(const platform::MenuItemSnapshot& item) {
  // Modifiers without a key show nothing. With key "n" and mask 0x120000 the result is U+21E7,
  // U+2318, then "N".
  if (item.keyEquivalent.empty()) return {};
  std::string text;
  if (item.keyEquivalentModifierMask & 0x40000) text += "\u2303";
  if (item.keyEquivalentModifierMask & 0x80000) text += "\u2325";
  if (item.keyEquivalentModifierMask & 0x20000) text += "\u21E7";
  if (item.keyEquivalentModifierMask & 0x100000) text += "\u2318";
  std::string key = item.keyEquivalent;
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text + key;
}

// An Option-key alternate shows only while Option is held; the picture shows it marked.
std::string shownTitle(const platform::MenuItemSnapshot& item) {
  return item.isAlternate ? item.title + "  (\u2325)" : item.title;
}

double rowHeight(const platform::MenuItemSnapshot& item) {
  return item.isSeparator ? kSeparatorHeight : kRowHeight;
}

// A menu panel placed in coordinates that start at the top level's upper left corner, with y
// growing downwards.
struct Level {
  std::vector<platform::MenuItemSnapshot> items;
  double x = 0;
  double top = 0;  // from the picture's top
  double width = 0;
  double height = 0;
};

// Must reserve what the painting uses. The result is the widest row plus 42; titles start 27 from
// the left and keys end 12 from the right, which leaves the widest row plus 3. With short titles
// the minimum of 120 gives 162.
double levelWidth(const std::vector<platform::MenuItemSnapshot>& items, const graphics::Font& font) {
  double widest = 120;
  for (const auto& item : items) {
    const double keys = item.keyEquivalent.empty() ? 0 : font.sizeOfText(keyText(item)).width + 24;
    widest =
        std::max(widest, (item.imagePNG.empty() ? 0 : item.imageSize.width + 4) +
                             font.sizeOfText(shownTitle(item)).width + keys + (item.hasSubmenu ? 24 : 0));
  }
  return kMarkColumn + widest + 2 * kPadding + 10;
}

double levelHeight(const std::vector<platform::MenuItemSnapshot>& items) {
  double height = 2 * kPadding;
  for (const auto& item : items) height += rowHeight(item);
  return height;
}

// Offset of a row from its level's top. For index 2 after an item and a separator it is 5 + 22 +
// 11 = 38. An index past the end stops at the last row's bottom.
double rowTop(const std::vector<platform::MenuItemSnapshot>& items, int index) {
  double top = kPadding;
  for (int i = 0; i < index && i < static_cast<int>(items.size()); ++i)
    top += rowHeight(items[static_cast<std::size_t>(i)]);
  return top;
}

}  // namespace

std::optional<graphics::Image> renderTrackedMenu(const SimMenus& menus) {
  auto top = menus.items();
  if (!top) return std::nullopt;
  const graphics::Font font = graphics::Font::systemFont(13);

  // The top level, then the deepest chain of open submenus.
  std::vector<Level> levels;
  levels.push_back({*top, 0, 0, levelWidth(*top, font), levelHeight(*top)});
  platform::MenuItemPath path;
  while (true) {
    // This reference points into `levels`, and the push_back below may move the elements, so it
    // must not be used after that; the break leaves the loop at once.
    const Level& parent = levels.back();
    bool opened = false;
    for (int index = 0; index < static_cast<int>(parent.items.size()); ++index) {
      platform::MenuItemPath child = path;
      child.push_back(index);
      if (!parent.items[static_cast<std::size_t>(index)].hasSubmenu) continue;
      auto items = menus.items(child);
      if (!items) continue;
      // Taking the padding off lines up the submenu's first row with the row it opened from: a row
      // at 38 puts the submenu's top at 33, and its own padding brings the first row back to 38.
      const double y = parent.top + rowTop(parent.items, index) - kPadding;
      levels.push_back(
          {*items, parent.x + parent.width - 2, y, levelWidth(*items, font), levelHeight(*items)});
      path = child;
      opened = true;
      break;
    }
    if (!opened) break;
  }

  double width = 0;
  double height = 0;
  // A submenu can reach lower than its parent or end above its bottom, so both extents are taken
  // over all levels.
  for (const auto& level : levels) {
    width = std::max(width, level.x + level.width);
    height = std::max(height, level.top + level.height);
  }
  auto canvas = graphics::Canvas::create(Size(width + 2 * kGap, height + 2 * kGap), 2);
  if (!canvas) return std::nullopt;
  graphics::Canvas& c = *canvas;
  c.fill(Rect(0, 0, width + 2 * kGap, height + 2 * kGap), graphics::Color::calibratedWhite(0.55));
  // Flipped: rows go down from the top.
  c.translate(kGap, height + kGap);
  c.scaleBy(1, -1);
  c.setFlipped(true);

  const graphics::Color text = graphics::Color::calibratedWhite(0.1);
  const graphics::Color greyed = graphics::Color::calibratedWhite(0.62);
  for (const auto& level : levels) {
    const Rect frame(level.x, level.top, level.width, level.height);
    c.fill(graphics::Path::roundedRect(frame, 6, 6), graphics::Color::calibratedWhite(0.96));
    c.stroke(graphics::Path::roundedRect(frame, 6, 6), graphics::Color::calibratedWhite(0.7), 1);
    double y = level.top + kPadding;
    for (const auto& item : level.items) {
      if (item.isSeparator) {
        c.fill(Rect(level.x + 10, y + kSeparatorHeight / 2, level.width - 20, 1),
               graphics::Color::calibratedWhite(0.82));
        y += kSeparatorHeight;
        continue;
      }
      const graphics::Color& colour = item.enabled ? text : greyed;
      // One sample with a capital and a descender sets the height for all rows, so the text
      // position does not vary with the title.
      const double textY = y + (kRowHeight - font.sizeOfText("Ag").height) / 2;
      if (item.state == platform::MenuItemState::on)
        c.drawText("\u2713", font, colour, Point(level.x + 8, textY));
      if (item.state == platform::MenuItemState::mixed)
        c.drawText("\u2013", font, colour, Point(level.x + 8, textY));
      double titleX = level.x + kMarkColumn + kPadding;
      // An image that does not decode is left out and the title moves to the left. Otherwise it is
      // drawn at the item's stated size, not its pixel size, centred in the row.
      if (auto image = item.imagePNG.empty() ? std::nullopt : graphics::Image::decodePNG(item.imagePNG)) {
        const Size size = item.imageSize;
        c.drawImage(*image, Rect(titleX, y + (kRowHeight - size.height) / 2, size.width, size.height),
                    std::nullopt, graphics::CompositingOperation::sourceOver, item.enabled ? 1 : 0.5);
        titleX += size.width + 4;
      }
      c.drawText(shownTitle(item), font, colour, Point(titleX, textY));
      const double right = level.x + level.width - 12;
      // The arrow takes the place of the key equivalent, so an item with a submenu shows no keys.
      if (item.hasSubmenu) {
        c.drawText("\u25B8", font, colour, Point(right - font.sizeOfText("\u25B8").width, textY));
      } else if (auto keys = keyText(item); !keys.empty()) {
        c.drawText(keys, font, greyed, Point(right - font.sizeOfText(keys).width, textY));
      }
      // These steps must equal rowHeight, or the rows drift away from the submenu positions and
      // the frame height.
      y += kRowHeight;
    }
  }
  return c.makeImage();
}

}  // namespace velmora::sim
