/*
 * Builds a tile's icon, turns pointer and accessibility input into calls of the bar's actions, and
 * paints the tile. Most setters and event handlers only store state and ask for a redraw; drawRect
 * later reads that state and decides what appears. The bar is reached through a weak pointer that
 * is locked for each call, so a tile without a bar still draws but opens nothing. The size,
 * running and active flags are fixed at construction, so a change in them needs a new tile. Hover
 * and press state is shared with the drag handlers, which also read the press point that mouseDown
 * records.
 */
#include "ui/DockTileView.h"

#include <algorithm>
#include <utility>

#include "graphics/Canvas.h"
#include "graphics/CanvasPath.h"
#include "graphics/NamedImage.h"
#include "kit/WorkspaceIcon.h"
#include "model/DockPinDragSession.h"
#include "platform/Pasteboard.h"
#include "ui/DockBadgePainter.h"
#include "ui/DockPanel.h"
#include "ui/Magnification.h"
#include "ui/TilePresentation.h"

namespace velmora {

namespace {

constexpr double kSymbolPoints = 64;

// System symbols are drawn as plain grey glyph plates: the toolkit has no symbol font, and the
// tile's accessibility description is what names them.
graphics::Image symbolImage() {
  auto canvas = graphics::Canvas::create(Size{kSymbolPoints, kSymbolPoints});
  if (!canvas) return {};
  // The plate covers 6 to 58 on both axes of the 64-point canvas, 52 points wide. The white disc
  // is inset by 14 more, from 20 to 44, so both share the centre (32, 32).
  const Rect plate(6, 6, kSymbolPoints - 12, kSymbolPoints - 12);
  canvas->fill(graphics::Path::roundedRect(plate, 12, 12), graphics::Color::calibratedWhite(0.55));
  canvas->fill(graphics::Path::oval(plate.insetBy(14, 14)), graphics::Color::white());
  return canvas->makeImage();
}

DockTileIcon symbolIcon(std::string name, std::string description) {
  return DockTileIcon{symbolImage(), std::move(name), std::move(description)};
}

}  // namespace

// The kind is decided before the URL, so a Trash or window entry never shows a file's icon even if
// it has a URL. Only the symbol results carry a name and description; a named image or workspace
// icon leaves both empty.
DockTileIcon dockTileIcon(const DockEntry& entry, platform::Workspace& workspace,
                          std::optional<double> largestPoints) {
  switch (entry.kind) {
    case DockEntryKind::trash:
      if (auto image = graphics::imageNamed("NSTrashEmpty"))
        return DockTileIcon{*image, std::nullopt, std::nullopt};
      return symbolIcon("trash.fill", "Trash");
    case DockEntryKind::window:
      return symbolIcon("macwindow", entry.title);
    default:
      break;
  }
  // An entry with no URL ends at the globe just like one with a web address.
  if (entry.url && entry.url->isFileURL()) {
    DockTileIcon icon;
    icon.image = kit::workspaceIcon(workspace, entry.url->path(), largestPoints);
    return icon;
  }
  return symbolIcon("globe", entry.title);
}

// The frame leaves 4 points around the icon, so an icon size of 48 gives a 56 by 56 tile. The icon
// is requested at the larger of its resting and hovered sizes, so magnifying does not stretch a
// smaller picture. It is built from entry_, since the parameter has been moved from by then; this
// relies on entry_ being declared before icon_ in the class.
DockTileView::DockTileView(kit::Application& application, DockEntry entry, const DockTileLook& look)
    : kit::View(Rect(0, 0, look.iconSize + 8, look.iconSize + 8)),
      application_(application),
      entry_(std::move(entry)),
      icon_(dockTileIcon(
          entry_, application.services().workspace,
          std::max(look.iconSize, hoverIconSize(true, look.magnification, look.iconSize, look.largeSize)))),
      iconSize_(look.iconSize),
      running_(look.running && look.showIndicators),
      active_(look.active),
      magnification_(look.magnification),
      largeSize_(look.largeSize) {
  setToolTip(entry_.title);
  setAccessibilityElement(true);
  setAccessibilityRole(kit::AccessibilityRole::button);
  setAccessibilityLabel(entry_.title);
  // The texts follow whether the app runs, not whether an indicator is drawn.
  setAccessibilityHelp(tileHelpText(entry_.kind, look.running));
  if (auto value = tileInitialAccessibilityValue(look.running)) setAccessibilityValue(*value);
  if (entry_.kind == DockEntryKind::app || entry_.kind == DockEntryKind::folder ||
      entry_.kind == DockEntryKind::trash) {
    // Only these kinds take part as drag destinations. The pin type is registered next to file
    // URLs so that pin drags over the tile arrive too and can be handed to the bar.
    registerForDraggedTypes(
        {std::string(platform::pasteboardType::kFileURL), DockPinDragSession::pinPasteboardType()});
  }
  // playLaunchBounce animates the layer and does nothing without one.
  setWantsLayer(true);
}

void DockTileView::setIcon(graphics::Image image) {
  // Drops the symbol name and description along with the old picture, since they would describe an
  // image no longer shown.
  icon_ = DockTileIcon{std::move(image), std::nullopt, std::nullopt};
  setNeedsDisplay(true);
}

void DockTileView::setKeyboardFocused(bool focused) {
  keyboardFocused_ = focused;
  setNeedsDisplay(true);
}

// An empty value brings back the tile's own icon and badge at the next drawing.
void DockTileView::setNativeTileImage(std::optional<graphics::Image> image) {
  nativeTileImage_ = std::move(image);
  setNeedsDisplay(true);
}

void DockTileView::setDrawsNativeArtwork(bool draws) {
  drawsNativeArtwork_ = draws;
  setNeedsDisplay(true);
}

void DockTileView::applyBadge(const DockBadgeValue& value) {
  // Beyond saving a redraw, this keeps assistive technologies from being told of the same badge
  // again.
  if (value == badge_) return;
  badge_ = value;
  drawnBadge_ = DockBadgePainter::drawnBadge(value);
  TileBadgeTexts texts = tileBadgeTexts(entry_.title, running_, value);
  setToolTip(texts.tooltip);
  if (texts.accessibilityValue) {
    setAccessibilityValue(*texts.accessibilityValue);
  } else {
    // Clears the value, so the text of an earlier badge does not linger.
    setAccessibilityValue(std::nullopt);
  }
  // Posted after the value is set, so a listener that reads it in response gets the new text. The
  // spoken announcement is separate and needs both a text and VoiceOver running.
  application_.postAccessibilityNotification(*this, kit::AccessibilityNotificationName::valueChanged);
  if (texts.announcement && application_.services().workspace.isVoiceOverEnabled()) {
    application_.postAccessibilityAnnouncement(*this, *texts.announcement,
                                               kit::AccessibilityPriority::medium);
  }
  setNeedsDisplay(true);
}

void DockTileView::playLaunchBounce() {
  const std::shared_ptr<DockTileBar> owner = bar.lock();
  // Stays empty when the bar is gone; launchBounce then decides without an edge.
  std::optional<DockEdge> edge;
  if (owner) edge = owner->barEdge();
  const auto bounce =
      launchBounce(application_.services().workspace.accessibilityDisplayShouldReduceMotion(), edge);
  if (!bounce || !layer()) return;
  layer()->addAnimation(
      kit::KeyframeAnimation{std::string(bounce->keyPath),
                             std::vector<double>(bounce->values.begin(), bounce->values.end()),
                             bounce->duration},
      "launchBounce");
}

bool DockTileView::acceptsFirstMouse(const kit::Event*) {
  // The click that brings the window forward also acts on the tile, so opening an entry takes one
  // click rather than two.
  return true;
}

void DockTileView::updateTrackingAreas() {
  // The old area goes first; otherwise each update would leave one more behind, all reporting to
  // this tile.
  if (tracking_) removeTrackingArea(tracking_.get());
  // The empty rectangle is not the hover region: with inVisibleRect the area follows the visible
  // part of the tile. With activeAlways, hovering works while another application is active.
  tracking_ = std::make_shared<kit::TrackingArea>(Rect(),
                                                  kit::TrackingAreaOption::mouseEnteredAndExited |
                                                      kit::TrackingAreaOption::activeAlways |
                                                      kit::TrackingAreaOption::inVisibleRect,
                                                  this);
  addTrackingArea(tracking_);
  kit::View::updateTrackingAreas();
}

void DockTileView::updateBarMagnification() {
  if (auto owner = bar.lock()) owner->updateMagnification();
}

void DockTileView::mouseEntered(const kit::Event&) {
  hovered_ = true;
  setNeedsDisplay(true);
  // Called after hovered_ has changed, so a bar that asks its tiles for their hover state sees the
  // new one.
  updateBarMagnification();
}

void DockTileView::mouseExited(const kit::Event&) {
  hovered_ = false;
  // Leaving also drops the press, so returning to the tile and letting go there is no click.
  pressed_ = false;
  setNeedsDisplay(true);
  updateBarMagnification();
}

bool DockTileView::openEntry() {
  // Held for the call: an action that rebuilds the bars must not pull this bar and tile away under it.
  const std::shared_ptr<DockTileBar> owner = bar.lock();
  if (!owner || !owner->actions().openAction) return false;
  owner->actions().openAction(entry_);
  return true;
}

bool DockTileView::showEntryMenu(const kit::Event* event) {
  const std::shared_ptr<DockTileBar> owner = bar.lock();
  if (!owner || !owner->actions().menuAction) return false;
  owner->actions().menuAction(entry_, event, *this);
  return true;
}

void DockTileView::mouseDown(const kit::Event& event) {
  // A Control-click returns before the press is recorded, so the matching mouseUp opens nothing.
  if ((event.modifierFlags() & kit::ModifierFlag::control) != 0) {
    showEntryMenu(&event);
    return;
  }
  pressed_ = true;
  setNeedsDisplay(true);
  mouseDownPoint_ = convertPointFromView(event.locationInWindow(), nullptr);
  startedPinDrag_ = false;
}

void DockTileView::mouseUp(const kit::Event& event) {
  // Read before pressed_ is cleared below. A press that turned into a pin drag does not count.
  const bool click = pressed_ && !startedPinDrag_;
  pressed_ = false;
  setNeedsDisplay(true);
  if (!click) return;
  // Letting go outside the tile cancels the click.
  const Point release = convertPointFromView(event.locationInWindow(), nullptr);
  if (bounds().contains(release)) openEntry();
}

void DockTileView::rightMouseDown(const kit::Event& event) {
  showEntryMenu(&event);
}

bool DockTileView::accessibilityPerformPress() {
  return openEntry();
}

bool DockTileView::accessibilityPerformShowMenu() {
  return showEntryMenu(nullptr);
}

// Needs the window to be a DockPanel; a tile in another kind of window, or in none, never shows
// the ring.
bool DockTileView::drawsFocusRing() const {
  const auto* panel = dynamic_cast<const DockPanel*>(window());
  return panel &&
         tileDrawsFocusRing(keyboardFocused_, panel->keyboardNavigationEnabled(), panel->isKeyWindow());
}

void DockTileView::drawRect(const Rect&) {
  graphics::Canvas* canvas = graphics::GraphicsContext::current();
  if (!canvas) return;
  const Rect b = bounds();
  // Drawn before the early return below, so the focus stays visible while the bar shows native
  // artwork.
  if (drawsFocusRing()) {
    canvas->stroke(graphics::Path::roundedRect(tileFocusRingRect(b), 8, 8),
                   graphics::Color::system(graphics::SystemColor::keyboardFocusIndicator), 3);
  }
  if (drawsNativeArtwork_) return;

  if (auto highlight = tileHighlight(b, hovered_, pressed_)) {
    canvas->fill(
        graphics::Path::roundedRect(highlight->rect, highlight->cornerRadius, highlight->cornerRadius),
        graphics::Color::system(graphics::SystemColor::label).withAlphaComponent(highlight->labelAlpha));
  }
  // Applies to whichever picture is drawn, so a press looks the same with the native image and
  // with the tile's own icon.
  const double opacity = tileIconOpacity(pressed_);
  if (nativeTileImage_) {
    // The Dock's own drawing already carries the badge.
    canvas->drawImage(*nativeTileImage_, b.insetBy(2, 2), std::nullopt,
                      graphics::CompositingOperation::sourceOver, opacity, graphics::ImageInterpolation::high,
                      true);
  } else {
    // The size follows the hover state at each drawing, while iconSize_ stays the resting size.
    // The badge gets both: the rectangle as drawn, to sit on the enlarged icon, and the resting
    // size.
    const double drawn = hoverIconSize(hovered_, magnification_, iconSize_, largeSize_);
    const Rect iconRect = tileIconRect(b, iconSize_, drawn);
    canvas->drawImage(icon_.image, iconRect, std::nullopt, graphics::CompositingOperation::sourceOver,
                      opacity, graphics::ImageInterpolation::high, true);
    DockBadgePainter::drawBadge(drawnBadge_, iconRect, iconSize_);
  }
  // Drawn over either picture. running_ already includes the showIndicators preference, so it
  // needs no check here; the colour alone tells the frontmost app from other running ones.
  if (auto indicator = tileIndicatorRect(b, running_)) {
    canvas->fill(graphics::Path::oval(*indicator),
                 graphics::Color::system(active_ ? graphics::SystemColor::label
                                                 : graphics::SystemColor::secondaryLabel));
  }
}

}  // namespace velmora
