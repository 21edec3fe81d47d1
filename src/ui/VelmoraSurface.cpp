/*
 * Builds the panel for one bar and keeps that panel, the tint panel behind it and the Trash icon
 * in step with the state around them. The constructor fixes edge, frames and tile list; after that
 * updateVisibility is the main path: it gathers inputs, lets decideSurfaceVisibility choose,
 * carries out the result and carries its times over to the next tick. The tint panel has no
 * decision of its own: updateWallpaperTint derives it from the panel's visibility and the plate's
 * place, so it has to run after either may have changed. Repeated calls are cheap because frames,
 * colours, icon names and the plate rectangle are compared with their last values before anything
 * is drawn.
 */
#include "ui/VelmoraSurface.h"

#include <algorithm>
#include <utility>

#include "graphics/NamedImage.h"
#include "kit/ScrollView.h"
#include "live/DockBadgeReader.h"
#include "ui/BarAppearance.h"
#include "ui/BarLayout.h"
#include "ui/DockLayout.h"
#include "ui/SurfaceVisibility.h"

namespace velmora {

namespace {

constexpr double kScrollViewCornerRadius = 14;
constexpr const char* kTrashFull = "NSTrashFull";
constexpr const char* kTrashEmpty = "NSTrashEmpty";

// Can join all Spaces, stationary, ignores window cycling.
constexpr kit::CollectionBehavior kTintCollectionBehavior = kit::WindowCollectionBehavior::canJoinAllSpaces |
                                                            kit::WindowCollectionBehavior::stationary |
                                                            kit::WindowCollectionBehavior::ignoresCycle;

// Wraps the bar so that it scrolls along one axis: exactly one of the two scrollers is on, chosen
// by placement.horizontalScroller. The backgrounds of both the scroll view and its clip view are
// turned off, since either one would paint behind the bar.
std::shared_ptr<kit::ScrollView> makeBarScrollView(const BarScrollView& placement,
                                                   const std::shared_ptr<DockBarView>& bar) {
  auto scrollView = std::make_shared<kit::ScrollView>(placement.frame);
  scrollView->setDrawsBackground(false);
  scrollView->contentView().setDrawsBackground(false);
  scrollView->setHasHorizontalScroller(placement.horizontalScroller);
  scrollView->setHasVerticalScroller(!placement.horizontalScroller);
  scrollView->setAutohidesScrollers(true);
  scrollView->setScrollerStyle(kit::ScrollerStyle::overlay);
  scrollView->setDocumentView(bar);
  // The layer has to be requested before layer() is used below; masking to its bounds is what
  // makes the corner radius clip the scrolled content.
  scrollView->setWantsLayer(true);
  scrollView->layer()->setCornerRadius(placement.cornerRadius);
  scrollView->layer()->setMasksToBounds(true);
  return scrollView;
}

}  // namespace

std::string screenDisplayIdentifier(const platform::Screen& screen, platform::Screens& screens) {
  return DockLayout::displayIdentifier(
      screen.screenNumber, screen.localizedName,
      [&screens](std::uint32_t display) { return screens.displayUUIDString(display); });
}

VelmoraSurface::VelmoraSurface(kit::Application& application, const platform::Screen& screen,
                               const SurfaceConfiguration& configuration)
    : application_(application),
      panel_(std::make_shared<DockPanel>(application)),
      screenFrame_(screen.frame),
      visibleFrame_(screen.visibleFrame),
      edge_(configuration.edge),
      autoHide_(configuration.autoHide) {
  screenID_ = screenDisplayIdentifier(screen, application_.services().screens);

  // The same length goes into building the bar and into placing it, so that the bar's layout and
  // the choice of a scroll view rest on one limit.
  const double length = availableBarLength(edge_, screen.frame, screen.visibleFrame);
  bar_ = DockBarView::make(application_, configuration, length);
  // A copy of the bar's list taken once: badges, bounces, lookups and the Trash refresh all walk
  // this copy.
  badgeTiles_ = bar_->tiles();

  const SurfacePlacement placement =
      placeSurface(edge_, screen.frame, screen.visibleFrame, bar_->frame().size, length);
  // The panel takes its size first, so that its new content is not squeezed into an empty frame.
  panel_->setFrame(placement.panelFrame, false);
  if (placement.scrollView) {
    scrollView_ = makeBarScrollView(*placement.scrollView, bar_);
    panel_->setContentView(scrollView_);
    // A side bar starts at its top, a bottom bar at its left end.
    scrollView_->contentView().scrollToPoint(placement.scrollView->initialScrollOrigin);
    // Scrolling the clip view from code does not move the scrollers by itself; this brings them in
    // line with the new origin.
    scrollView_->reflectScrolledClipView(scrollView_->contentView());
  } else {
    panel_->setContentView(bar_);
  }
  panel_->setFrame(placement.panelFrame, true);
}

VelmoraSurface::~VelmoraSurface() = default;

void VelmoraSurface::applyBadges(const DockBadgeSnapshot& snapshot) {
  platform::Files& files = application_.services().files;
  for (const auto& tile : badgeTiles_)
    tile->applyBadge(badgeValueForEntry(tile->entry(), snapshot, files, badgePaths_));
}

// A linear search that hands out a borrowed pointer: the tile stays owned by the shared pointers,
// so the result must not be kept beyond the surface's tiles.
DockTileView* VelmoraSurface::tileForEntryID(std::string_view id) const {
  auto it = std::find_if(badgeTiles_.begin(), badgeTiles_.end(),
                         [&](const auto& tile) { return tile->entry().id == id; });
  return it == badgeTiles_.end() ? nullptr : it->get();
}

void VelmoraSurface::beginKeyboardNavigation() {
  if (bar_) bar_->beginKeyboardNavigation();
}

// Entries without a bundle identifier are passed over, and the loop does not stop at the first
// match, so two tiles for the same application both bounce.
void VelmoraSurface::bounceTiles(std::string_view bundleID) {
  for (const auto& tile : badgeTiles_) {
    if (tile->entry().bundleID && *tile->entry().bundleID == bundleID) tile->playLaunchBounce();
  }
}

void VelmoraSurface::appearanceDidChange() {
  // The bar goes first, because the tint then reads its effective appearance and plate corner
  // radius.
  if (bar_) bar_->applyAppearance();
  updateWallpaperTint();
}

bool VelmoraSurface::usesNativeArtwork() const {
  return bar_ && bar_->nativeArtworkApplied();
}

void VelmoraSurface::updateNativeArtwork(const std::optional<NativeDockArtwork>& artwork,
                                         const std::vector<NativeDockWindow>& nativeWindows,
                                         const std::vector<NativeDockItem>& nativeItems, bool allowRelayout,
                                         std::optional<std::uint64_t> inputs) {
  if (!bar_ || panel_->contentView() != bar_.get()) return;
  // The bar may use the display's full frame less 32 points each way: on a 1440 by 900 display it
  // is given 1408 by 868. The result says whether native artwork is now in use.
  const bool applied =
      bar_->applyNativeArtwork(artwork, nativeWindows, nativeItems, allowRelayout, screenFrame_.width() - 32,
                               screenFrame_.height() - 32, inputs);
  // Shadow and native artwork exclude each other, so equal values mean that the shadow is wrong:
  // artwork applied with a shadow on turns it off, no artwork with the shadow off turns it on.
  if (panel_->hasShadow() == applied) panel_->setHasShadow(!applied);
  if (surfaceMayMovePanel(allowRelayout, application_.pressedMouseButtons() != 0,
                          bar_->interactionHold().pinDragActive())) {
    // Only a panel that moves is drawn again: the same artwork read twice a second changes nothing.
    const Rect frame = surfacePanelFrame(edge_, screenFrame_, visibleFrame_, bar_->frame().size);
    if (frame != panel_->frame()) panel_->setFrame(frame, true);
  }
}

std::optional<Rect> VelmoraSurface::visibleBarScreenRect() const {
  if (!panel_->isVisible()) return std::nullopt;
  return visiblePlateScreenRect();
}

// Does not look at the panel's visibility, unlike visibleBarScreenRect; updateWallpaperTint has
// that checked beforehand.
std::optional<Rect> VelmoraSurface::visiblePlateScreenRect() const {
  if (!bar_) return std::nullopt;
  const std::optional<Rect> plate = bar_->plateFrame();
  if (!plate) return std::nullopt;
  // A bar without a superview is the root of its panel's views: its own geometry and the panel's
  // origin are all the conversion reads.
  const bool root = bar_->superview() == nullptr;
  const Point panelOrigin = panel_->frame().origin;
  // The remembered result is reused only while plate, bar frame, bar bounds and panel origin are
  // all unchanged. An absent rectangle is remembered too, so a plate that is wholly out of view is
  // not worked out again either.
  if (root && plateOnScreen_ && plateOnScreen_->plate == *plate &&
      plateOnScreen_->barFrame == bar_->frame() && plateOnScreen_->barBounds == bar_->bounds() &&
      plateOnScreen_->panelOrigin == panelOrigin)
    return plateOnScreen_->rect;
  const Rect visible = plate->intersection(bar_->visibleRect());
  std::optional<Rect> rect;
  if (!visible.isNull() && !visible.isEmpty())
    rect = panel_->convertRectToScreen(bar_->convertRectToView(visible, nullptr));
  if (root) plateOnScreen_ = PlateOnScreen{*plate, bar_->frame(), bar_->bounds(), panelOrigin, rect};
  return rect;
}

// Visibility.

void VelmoraSurface::updateVisibility(bool keepVisible, bool manuallyHidden) {
  const double now = application_.services().dispatch.now();
  SurfaceVisibilityInput input;
  input.manuallyHidden = manuallyHidden;
  input.nativeDockPresent = nativeDockPresent;
  input.autoHide = autoHide_;
  input.fullScreenOnDisplay = fullScreenOnDisplay;
  input.keepVisible = keepVisible;
  input.panelVisible = panel_->isVisible();
  input.panelIsKey = panel_->isKeyWindow();
  input.keyboardNavigationEnabled = panel_->keyboardNavigationEnabled();
  input.panelFrame = panel_->frame();
  // The pointer matters only to an auto-hiding bar.
  if (autoHide_ || fullScreenOnDisplay) input.pointer = application_.mouseLocation();
  input.edge = edge_;
  input.screenFrame = screenFrame_;
  input.now = now;
  input.lastInside = lastInside_;
  input.lastTrashRefresh = lastTrashRefresh_;

  const SurfaceVisibilityDecision decision = decideSurfaceVisibility(input);
  // A decision without a time leaves the earlier one standing, so the moment the bar was last held
  // open survives the ticks in between.
  if (decision.lastInside) lastInside_ = decision.lastInside;
  if (decision.refreshTrash) {
    // Noted before the listing and whatever its outcome, so a Trash that cannot be listed still
    // counts as refreshed at this time.
    lastTrashRefresh_ = now;
    refreshTrashIcons();
  }
  switch (decision.ordering) {
    case PanelOrdering::orderOut:
      panel_->orderOut();
      break;
    case PanelOrdering::orderFront:
      panel_->orderFrontRegardless();
      break;
    case PanelOrdering::unchanged:
      break;
  }
  // Comes after the ordering above, because the tint follows the panel's visibility as it is now.
  updateWallpaperTint();
}

void VelmoraSurface::refreshTrashIcons() {
  platform::Files& files = application_.services().files;
  // Read before listing: a change made meanwhile makes the next refresh list again.
  const std::optional<std::uint64_t> diskEvents = files.currentEventID();
  // Without an event number this is false and the Trash is listed each time. With one, a stored
  // 500 and a current 500 mean unchanged, while 501 means list again.
  const bool diskUnchanged = diskEvents && trashListedAtDiskEvent_ == diskEvents;
  trashListedAtDiskEvent_ = diskEvents;
  for (const auto& tile : badgeTiles_) {
    const DockEntry& entry = tile->entry();
    if (entry.kind != DockEntryKind::trash || tile->drawsNativeArtwork() || !entry.url) continue;
    // Tiles are told apart by address; the stored pointer is only compared, never followed.
    auto known = std::find_if(trashImageNames_.begin(), trashImageNames_.end(),
                              [&](const auto& shown) { return shown.first == tile.get(); });
    // With no event on the disk since a Trash was listed, it holds what it held then.
    if (diskUnchanged && known != trashImageNames_.end()) continue;
    auto enumerator =
        files.enumerator(*entry.url, {.skipsSubdirectoryDescendants = true, .skipsHiddenFiles = true});
    if (!enumerator) continue;  // a Trash that cannot be listed keeps its icon
    // One item is enough to call the Trash full, so the listing is not walked further. Hidden
    // files are skipped, so a Trash holding nothing else shows the empty picture.
    const char* name = enumerator->nextObject() ? kTrashFull : kTrashEmpty;
    // The same picture again would only redraw the tile for nothing.
    if (known != trashImageNames_.end() && known->second == name) continue;
    auto image = graphics::imageNamed(name);
    if (!image) continue;
    tile->setIcon(std::move(*image));
    if (known != trashImageNames_.end()) {
      known->second = name;
    } else {
      trashImageNames_.emplace_back(tile.get(), name);
    }
  }
}

// The tint panel.

void VelmoraSurface::orderTintOut() {
  if (wallpaperTint_ && wallpaperTint_->isVisible()) wallpaperTint_->orderOut();
}

void VelmoraSurface::updateWallpaperTint() {
  platform::Services& services = application_.services();
  if (!wallpaperTintWanted(services.process.operatingSystemVersion(), panel_->isVisible(),
                           services.workspace.accessibilityDisplayShouldReduceTransparency(),
                           bar_ != nullptr)) {
    orderTintOut();
    return;
  }
  const std::optional<Rect> frame = visiblePlateScreenRect();
  // This also covers a missing bar, for which the rectangle is absent, so bar_ can be dereferenced
  // below.
  if (!frame) {
    orderTintOut();
    return;
  }
  if (!wallpaperTint_) makeWallpaperTint(*frame);

  kit::Layer* layer = wallpaperTint_->contentView()->layer();
  const bool dark = bar_->effectiveAppearance() == graphics::Appearance::darkAqua;
  // Before the first colour is set wallpaperIsDark_ is empty, which differs from both true and
  // false, so a new panel gets its colour here.
  if (wallpaperIsDark_ != dark) {
    layer->setBackgroundColor(wallpaperTintColor(dark));
    wallpaperIsDark_ = dark;
  }
  layer->setCornerRadius(bar_->plateCornerRadius());
  if (!(wallpaperTint_->frame() == *frame)) wallpaperTint_->setFrame(*frame, true);
  if (!wallpaperTint_->isVisible()) wallpaperTint_->orderFrontRegardless();
}

// Called once, on first need; the panel is then kept and only moved, recoloured, shown or ordered
// out. It is not shown here, which is left to updateWallpaperTint.
void VelmoraSurface::makeWallpaperTint(const Rect& frame) {
  wallpaperTint_ = std::make_shared<kit::Panel>(application_, frame, kit::WindowStyle::nonactivatingPanel,
                                                kit::BackingStoreType::buffered, false);
  wallpaperTint_->setLevel(kit::WindowLevel::desktop + 1);
  wallpaperTint_->setCollectionBehavior(kTintCollectionBehavior);
  wallpaperTint_->setBackgroundColor(graphics::Color::clear());
  wallpaperTint_->setOpaque(false);
  wallpaperTint_->setHasShadow(false);
  // The tint is only a backdrop, so clicks pass through it to whatever lies beneath.
  wallpaperTint_->setIgnoresMouseEvents(true);
  wallpaperTint_->setHidesOnDeactivate(false);
  wallpaperTint_->setAnimationBehavior(kit::WindowAnimationBehavior::none);
  // The shared pointer owns the panel; if closing released it as well, closeWindows would leave
  // that pointer dangling.
  wallpaperTint_->setReleasedWhenClosed(false);
  wallpaperTint_->setAccessibilityElement(false);
  // updateWallpaperTint uses the content view's layer straight after this method returns, so it
  // has to exist by then.
  wallpaperTint_->contentView()->setWantsLayer(true);
}

// Windows.

void VelmoraSurface::hideWindows() {
  // Both panels are kept, so a later updateVisibility can bring them back.
  if (wallpaperTint_) wallpaperTint_->orderOut();
  panel_->orderOut();
}

void VelmoraSurface::closeWindows() {
  if (wallpaperTint_) wallpaperTint_->close();
  panel_->close();
}

}  // namespace velmora
