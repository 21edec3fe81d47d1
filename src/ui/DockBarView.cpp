/*
 * Shows one bar of Dock entries as tiles and separator handles, either in its own layout or over a
 * picture captured from the native Dock. build creates the subviews once and records their own
 * frames; applyNativeArtwork moves those same views onto the captured rectangles, and
 * revertToOwnLayout puts them back. applyAppearance derives plate, glass and border from
 * nativeArtworkApplied_ and nativePlateFrame_, so these are set before it is called. Keyboard
 * focus, magnification and pin drags work on the same tile list, and the shared InteractionHold
 * keeps a relayout away while a drag is active.
 */
#include "ui/DockBarView.h"

#include <algorithm>

#include "graphics/Color.h"
#include "kit/Animation.h"
#include "kit/GlassEffectView.h"
#include "kit/Window.h"
#include "model/DockFileDrops.h"
#include "model/DockPinDragSession.h"
#include "platform/Pasteboard.h"
#include "ui/BarAppearance.h"
#include "ui/BarLayout.h"
#include "ui/Magnification.h"
#include "ui/TilePresentation.h"

namespace velmora {

namespace {
// Plate and picture follow the bar when setFrame gives it the artwork's size or its own size
// again.
constexpr kit::AutoresizingMask kFillsBar =
    kit::Autoresizing::widthSizable | kit::Autoresizing::heightSizable;
}

std::shared_ptr<DockBarView> DockBarView::make(kit::Application& application,
                                               const SurfaceConfiguration& configuration,
                                               double availableLength) {
  auto bar = std::make_shared<DockBarView>(MakeKey{}, application, configuration);
  // Tiles and handles need the bar's weak reference, which exists only once it is shared.
  bar->build(configuration, availableLength);
  return bar;
}

// Sets up members only; subviews are attached in build. A configuration without a hold gets one of
// its own, so hold_ is not null afterwards and is used without a check.
DockBarView::DockBarView(MakeKey, kit::Application& application, const SurfaceConfiguration& configuration)
    : application_(application),
      entries_(configuration.entries),
      edge_(configuration.edge),
      actions_(configuration.actions),
      hold_(configuration.hold ? configuration.hold : std::make_shared<InteractionHold>()),
      magnificationEnabled_(configuration.preferences.magnification),
      largeSize_(configuration.preferences.largeSize),
      insertionMarker_(std::make_shared<kit::View>()),
      background_(std::make_shared<kit::VisualEffectView>()),
      nativeImage_(std::make_shared<kit::ImageView>()) {
  // glass_ stays null on systems without the effect, which is why later uses test it.
  if (hasGlassEffect(application_.services().process.operatingSystemVersion())) {
    auto glass = std::make_shared<kit::GlassEffectView>();
    glass->setStyle(1);
    glass->setWantsLayer(true);
    glass->setAccessibilityElement(false);
    glass_ = std::move(glass);
  }
}

// The tile size comes from the layout, fitted to availableLength, and can differ from the
// preferred icon size. The frames and the size found here are also stored as the fallback that
// revertToOwnLayout restores.
void DockBarView::build(const SurfaceConfiguration& configuration, double availableLength) {
  const DockPreferences& preferences = configuration.preferences;
  const BarLayout layout = layoutBar(entries_, edge_, preferences.iconSize, availableLength);
  tileSize_ = layout.tileSize;
  setFrame(Rect({0, 0}, layout.size));
  fallbackSize_ = layout.size;

  // The order of addSubview is the stacking order: plate, glass, native picture, then handles and
  // tiles, and the insertion marker last. Adding the picture after the tiles would cover them.
  background_->setFrame(bounds());
  background_->setAutoresizingMask(kFillsBar);
  addSubview(background_);
  if (glass_) addSubview(glass_);

  nativeImage_->setFrame(bounds());
  nativeImage_->setAutoresizingMask(kFillsBar);
  nativeImage_->setImageScaling(kit::ImageScaling::axesIndependently);
  // Hidden until applyNativeArtwork has a capture that fits the bar.
  nativeImage_->setHidden(true);
  nativeImage_->setAccessibilityElement(false);
  addSubview(nativeImage_);

  setWantsLayer(true);
  // applyAppearance sets the border again at the end of build, but not this radius; only the
  // artwork and revert paths change it later.
  layer()->setCornerRadius(barOwnCornerRadius(tileSize_));
  layer()->setMasksToBounds(true);
  layer()->setBorderWidth(0.7);
  layer()->setBorderColor(graphics::Color::white().withAlphaComponent(0.23));

  // The bar owns its handles and tiles, so a strong reference back would keep all of them alive
  // for good.
  const std::weak_ptr<DockBarView> weakBar = sharedAs<DockBarView>();
  const bool bottom = isBottomBar(edge_);
  // Handles and tiles go in bar order, so later subviews lie above earlier ones as they follow.
  auto handle = layout.handles.begin();
  // Both slot lists are in bar order, so one pass with two iterators pairs them with the entries.
  // For app, separator, app, spacer, app the tiles have indices 0, 2 and 4 and the handle has 1;
  // index 3 matches neither and gets no view.
  auto slot = layout.tiles.begin();
  for (std::size_t index = 0; index < entries_.size(); ++index) {
    const DockEntry& entry = entries_[index];
    if (handle != layout.handles.end() && handle->entryIndex == index) {
      // The handle is given the preferred icon size, whereas the tiles below are given the fitted
      // one.
      auto view = std::make_shared<DockResizeHandle>(application_, bottom, preferences.iconSize);
      view->drawsSeparator = true;
      view->setFrame(handle->frame);
      view->resize = [weakBar](double size) {
        if (auto bar = weakBar.lock(); bar && bar->actions_.resizeAction) bar->actions_.resizeAction(size);
      };
      fallbackHandleFrames_[handle->id] = handle->frame;
      resizeHandles_.emplace_back(handle->id, view);
      addSubview(view);
      ++handle;
    } else if (slot != layout.tiles.end() && slot->entryIndex == index) {
      auto tile = std::make_shared<DockTileView>(
          application_, entry,
          DockTileLook{.running = entryIsRunning(entry, configuration.runningBundleIDs),
                       .active = entryIsFrontmost(entry, configuration.frontmostBundleID),
                       .magnification = magnificationEnabled_,
                       .showIndicators = preferences.showIndicators,
                       .iconSize = tileSize_,
                       .largeSize = largeSize_});
      tile->setFrame(slot->frame);
      tile->bar = weakBar;
      tile->hold = hold_;
      fallbackFrames_[slot->id] = slot->frame;
      addSubview(tile);
      tiles_.push_back(std::move(tile));
      ++slot;
    }
  }

  // These are the types pinDropTarget reads: files, a URL string, and the bar's own pin string.
  registerForDraggedTypes({std::string(platform::pasteboardType::kFileURL),
                           std::string(platform::pasteboardType::kURL),
                           DockPinDragSession::pinPasteboardType()});

  // Added after the tiles so that the line shows above them; updatePinDrag places and reveals it.
  insertionMarker_->setWantsLayer(true);
  insertionMarker_->layer()->setBackgroundColor(
      graphics::Color::system(graphics::SystemColor::controlAccent));
  insertionMarker_->setHidden(true);
  addSubview(insertionMarker_);

  setAccessibilityElement(true);
  setAccessibilityRole(kit::AccessibilityRole::list);
  setAccessibilityLabel("Velmora");
  // Only tiles are listed as children, in bar order; plate, picture and handles are left out.
  setAccessibilityChildren({tiles_.begin(), tiles_.end()});

  // Last, because it reads the bounds and tile size and configures the plate and glass made above.
  applyAppearance();
}

// Scales the tiles around the pointer. Only layer transforms change, not the tiles' frames, so the
// frames set by the layout or the artwork remain the input of the next pass.
void DockBarView::updateMagnification() {
  const MagnificationConditions conditions{
      .magnificationEnabled = magnificationEnabled_,
      .nativeArtworkApplied = nativeArtworkApplied_,
      .pinDragActive = hold_->pinDragActive(),
      .reduceMotion = application_.services().workspace.accessibilityDisplayShouldReduceMotion(),
  };
  if (!conditions.allowsMagnification()) return;

  // The pointer goes from the screen to the window and then to the bar, because the tile frames it
  // is compared with are in bar coordinates. A null view stands for the window's coordinates.
  Point pointer = application_.mouseLocation();
  if (const kit::Window* window = this->window()) pointer = window->convertPointFromScreen(pointer);
  pointer = convertPointFromView(pointer, nullptr);

  // Collected in the order of tiles_, so that scale i belongs to tile i.
  std::vector<Rect> frames;
  frames.reserve(tiles_.size());
  for (const auto& tile : tiles_) frames.push_back(tile->frame());
  const auto scales =
      magnificationScales(conditions, edge_, tileSize_, largeSize_, frames, bounds(), pointer);
  if (!scales) return;
  kit::AnimationContext::runAnimationGroup(0.14, [&] {
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
      if (kit::Layer* layer = tiles_[i]->layer()) {
        layer->setAffineTransform(graphics::AffineTransform::scale((*scales)[i], (*scales)[i]));
      }
    }
  });
}

// keyboardIndex_ is kept on purpose of resuming: the next focus through currentIndex returns to
// the tile last focused. The letters typed so far are dropped.
void DockBarView::clearKeyboardFocus() {
  for (const auto& tile : tiles_) {
    tile->setKeyboardFocused(false);
    tile->setNeedsDisplay(true);
    tile->setAccessibilityFocused(false);
  }
  search_ = {};
}

// Collects the accessibility settings and the bar's state, lets barAppearance decide, and applies
// the answer. It keeps no decision of its own except glassAppearance_, so it can be called again
// after any change of state.
void DockBarView::applyAppearance() {
  platform::Workspace& workspace = application_.services().workspace;
  BarAppearanceInput input;
  input.reduceTransparency = workspace.accessibilityDisplayShouldReduceTransparency();
  input.increaseContrast = workspace.accessibilityDisplayShouldIncreaseContrast();
  input.appearance = effectiveAppearance();
  input.nativeArtworkApplied = nativeArtworkApplied_;
  input.nativePlateFrame = nativePlateFrame_;
  input.bounds = bounds();
  input.tileSize = tileSize_;
  input.hasGlass = glass_ != nullptr;
  input.glassAppearance = glassAppearance_;
  const BarAppearance look = barAppearance(input);

  background_->setState(look.backgroundState);
  background_->setBlendingMode(look.backgroundBlending);
  background_->setMaterial(look.backgroundMaterial);
  background_->setHidden(look.backgroundHidden);
  if (glass_) glass_->setHidden(look.glassHidden);

  // With a suppressed plate the frames and filters of plate and glass stay as they were; only the
  // visibility set above applies.
  if (!look.plateSuppressed) {
    background_->setFrame(look.plateFrame);
    background_->setWantsLayer(true);
    background_->layer()->setCornerRadius(look.plateCornerRadius);
    background_->layer()->setMasksToBounds(true);
    auto* glass = dynamic_cast<kit::GlassEffectView*>(glass_.get());
    if (look.glassInUse && glass) {
      glass->setFrame(look.plateFrame);
      glass->setCornerRadius(look.plateCornerRadius);
      // glassAppearance_ is an input of the next barAppearance call, so it is recorded only
      // together with the tint and filters that belong to it.
      if (look.glassUpdate) {
        const GlassColorControls& controls = look.glassUpdate->controls;
        glass->setTintColor(controls.tint);
        std::vector<kit::LayerFilter> filters;
        // If the filter cannot be made the list stays empty, and setting it removes the filters of
        // an earlier appearance.
        if (auto filter = kit::LayerFilter::named("CIColorControls")) {
          filter->parameters["inputSaturation"] = controls.saturation;
          filter->parameters["inputContrast"] = controls.contrast;
          filter->parameters["inputBrightness"] = controls.brightness;
          filters.push_back(std::move(*filter));
        }
        glass->layer()->setFilters(std::move(filters));
        glassAppearance_ = look.glassUpdate->appearance;
      }
    }
  }

  layer()->setBorderWidth(look.borderWidth);
  // Colours stay dynamic and resolve for the bar's own look when drawn.
  if (kit::Layer* backgroundLayer = background_->layer())
    backgroundLayer->setBackgroundColor(look.backgroundLayerColor);
  layer()->setBorderColor(look.borderColor);
}

// Native artwork.

namespace {

// The artwork's image as the toolkit draws it, made once per capture for every bar that shows it
// (a result reaches every bar, and arrives every half second). Main thread only.
std::optional<graphics::Image> artworkPicture(const NativeDockArtwork& artwork) {
  // Keyed by the identity of the capture. The weak reference does not keep the pixels alive, and
  // once the capture is gone it locks to null, so a new capture at the same address is not
  // mistaken for the old one. A failed conversion is remembered too and is not retried for that
  // capture.
  static std::weak_ptr<const platform::CapturedImage> madeFrom;
  static std::optional<graphics::Image> picture;
  if (!artwork.image) return std::nullopt;
  if (madeFrom.lock() != artwork.image) {
    const platform::CapturedImage& pixels = *artwork.image;
    picture = graphics::Image::fromPremultipliedRGBA(pixels.width, pixels.height, pixels.rgba);
    madeFrom = artwork.image;
  }
  return picture;
}

}  // namespace

bool DockBarView::applyNativeArtwork(const std::optional<NativeDockArtwork>& artwork,
                                     const std::vector<NativeDockWindow>& nativeWindows,
                                     const std::vector<NativeDockItem>& nativeItems, bool allowRelayout,
                                     double maxWidth, double maxHeight, std::optional<std::uint64_t> inputs) {
  // Points into artworkMatch_ and stays valid only until matchArtwork replaces it, so it must not
  // be kept past this call. The static empty value below gives the reference something lasting to
  // bind to when there is no artwork.
  const ArtworkMatch* matched =
      artwork ? &matchArtwork(*artwork, nativeWindows, nativeItems, inputs) : nullptr;
  static const std::optional<std::map<std::string, Rect>> kUnmatched;
  const std::optional<std::map<std::string, Rect>>& match = matched ? matched->tiles : kUnmatched;

  const kit::Window* panel = window();
  // The bar is first responder during keyboard navigation; moving tiles then would shift the
  // focused one.
  const bool firstResponder = panel && panel->firstResponder() == this;
  if (barHoldsStill(allowRelayout, application_.pressedMouseButtons() != 0, hold_->pinDragActive(),
                    firstResponder)) {
    // Lost artwork takes effect even while the bar is held: the picture goes and the tiles draw
    // themselves, but frames and bar size stay. The full return to the own layout waits for a call
    // that finds nothing holding the bar.
    if (!artwork) {
      artworkShown_.reset();
      nativeImage_->setImage(std::nullopt);
      nativeImage_->setHidden(true);
      background_->setHidden(false);
      for (const auto& tile : tiles_) {
        tile->setDrawsNativeArtwork(false);
        tile->setNativeTileImage(std::nullopt);
        tile->setNeedsDisplay(true);
      }
      nativeArtworkApplied_ = false;
      applyAppearance();
      return false;
    }
    // The picture may be swapped under a held bar only if the bar already has the capture's size
    // and each tile is exactly where the new match puts it. One tile moved by a point is enough to
    // keep the old picture.
    const bool sameLayout = match && nativeArtworkApplied_ && frame().size == artwork->sourceFrame.size &&
                            std::all_of(tiles_.begin(), tiles_.end(), [&](const auto& tile) {
                              auto found = match->find(tile->entry().id);
                              return found != match->end() && found->second == tile->frame();
                            });
    if (sameLayout) {
      showNativeImage(*artwork);
      applyAppearance();
      return true;
    }
    // Nothing was changed; the answer is whether artwork is still showing from before.
    return nativeArtworkApplied_;
  }
  // Every tick of an unchanged Dock brings the same match: the bar already shows it, and only the bar
  // itself moves its tiles, handles and picture.
  if (matched && artworkShown_ && artworkShown_->match == artworkMatchMade_ &&
      artworkShown_->maxWidth == maxWidth && artworkShown_->maxHeight == maxHeight &&
      artworkShown_->bounds == bounds() && artworkShown_->frame == frame())
    return true;
  // Cleared before anything moves and set again only at the successful end, so a bar that reverts
  // does not take the shortcut above on the next tick.
  artworkShown_.reset();

  // cuts has one element per tile in the order of tiles_, so the index serves both. The cut
  // pictures are handed out before the whole match is judged, and a bar that reverts below has
  // still passed them to its tiles.
  for (std::size_t index = 0; index < tiles_.size(); ++index) {
    const auto& tile = tiles_[index];
    std::optional<graphics::Image> image;
    if (matched && matched->cuts[index])
      image = tilePicture(*artwork, tile->entry().id, *matched->cuts[index]);
    tile->setNativeTileImage(std::move(image));
    tile->setNeedsDisplay(true);
  }

  // A capture larger than the limits is refused as a whole: 1400 points wide against a maxWidth of
  // 1248 puts the bar back into its own layout and returns false.
  if (!artwork || !match || artwork->sourceFrame.width() > maxWidth ||
      artwork->sourceFrame.height() > maxHeight) {
    revertToOwnLayout();
    return false;
  }
  // The bar takes the capture's size, so that the matched rectangles can serve directly as tile
  // frames. Its origin stays; placing the panel is left to others.
  setFrame(Rect(frame().origin, artwork->sourceFrame.size));
  nativeArtworkApplied_ = true;
  showNativeImage(*artwork);
  applyAppearance();
  nativeImage_->setFrame(bounds());
  nativeImage_->setHidden(false);
  // These have to follow applyAppearance, which sets the border width from the look and would
  // bring the border back.
  layer()->setBorderWidth(0);
  layer()->setCornerRadius(0);
  for (const auto& tile : tiles_) {
    if (auto found = match->find(tile->entry().id); found != match->end()) tile->setFrame(found->second);
    tile->setDrawsNativeArtwork(true);
    tile->setNeedsDisplay(true);
  }
  // The handles keep working for resizing but stop drawing their separators over the captured
  // picture.
  for (const auto& [id, handle] : resizeHandles_) {
    handle->drawsSeparator = false;
    handle->setNeedsDisplay(true);
  }
  placeOthersHandle(*match);
  setNeedsDisplay(true);
  // Taken last, when frame and bounds have their final values; earlier ones would not equal the
  // bar's on the next tick and the shortcut would miss.
  artworkShown_ = ArtworkShown{artworkMatchMade_, maxWidth, maxHeight, frame(), bounds()};
  return true;
}

// Returns the stored match when neither the disk nor the inputs have changed, and otherwise
// computes a new one. The reference is good until the next call that recomputes.
const DockBarView::ArtworkMatch& DockBarView::matchArtwork(const NativeDockArtwork& artwork,
                                                           const std::vector<NativeDockWindow>& nativeWindows,
                                                           const std::vector<NativeDockItem>& nativeItems,
                                                           std::optional<std::uint64_t> inputs) {
  platform::Files& files = application_.services().files;
  const std::optional<std::uint64_t> diskEvent = files.currentEventID();
  // URL comparison depends on the disk, so a match is reused only under the same event ID. Without
  // an ID nothing is reused.
  if (artworkMatch_ && diskEvent && artworkMatch_->diskEvent == diskEvent) {
    // Equal tokens for the inputs spare the deep comparison below. If only the token differs and
    // the contents are equal, the stored match adopts the new token, so the next tick takes this
    // short way.
    if (inputs && artworkMatch_->inputs == inputs) return *artworkMatch_;
    if (artworkMatch_->artwork == artwork && artworkMatch_->windows == nativeWindows &&
        artworkMatch_->items == nativeItems) {
      artworkMatch_->inputs = inputs;
      return *artworkMatch_;
    }
  }
  // Every match below compares the same URLs; each is resolved once while the disk is unchanged.
  const ArtworkUrlKey urlKey = [this, &files](const Url& url) {
    return artworkPaths_.urlComparisonKey(url, files);
  };
  // Counts computed matches; artworkShown_ stores the number, so the bar can tell an unchanged
  // match without comparing rectangles.
  ++artworkMatchMade_;
  ArtworkMatch made{artwork, nativeWindows, nativeItems, diskEvent, inputs, std::nullopt, {}};
  // For a capture from another edge tiles stays empty and the bar uses its own layout, while the
  // cuts for single tiles are still made.
  if (artwork.orientation == edge_)
    made.tiles = artwork.matchArtworkTiles(entries_, nativeWindows, nativeItems, urlKey);
  made.cuts.reserve(tiles_.size());
  for (const auto& tile : tiles_)
    made.cuts.push_back(artwork.nativeTileCut(tile->entry(), nativeWindows, nativeItems, urlKey));
  return artworkMatch_.emplace(std::move(made));
}

// Keeps the cropped picture of each tile until the capture or that tile's cut changes. An empty
// result is kept as well, so a crop that fails is not tried again on each tick.
std::optional<graphics::Image> DockBarView::tilePicture(const NativeDockArtwork& artwork,
                                                        const std::string& tileID, const NativeTileCut& cut) {
  // A new capture drops all the kept crops, because they show the pixels of the old one.
  if (tileCuts_.from.lock() != artwork.image) tileCuts_ = {artwork.image, {}};
  if (auto kept = tileCuts_.byTile.find(tileID); kept != tileCuts_.byTile.end() && kept->second.first == cut)
    return kept->second.second;
  const auto picture = artworkPicture(artwork);
  const auto cropped = picture ? picture->cropped(cut.pixelRect) : std::nullopt;
  // The crop is made in the capture's pixels and then given the size at which it is to be drawn.
  std::optional<graphics::Image> image = cropped ? std::optional(cropped->withSize(cut.size)) : std::nullopt;
  tileCuts_.byTile.insert_or_assign(tileID, std::pair{cut, image});
  return image;
}

// Also stores the plate frame that applyAppearance reads, so a caller has to run applyAppearance
// afterwards, not before.
void DockBarView::showNativeImage(const NativeDockArtwork& artwork) {
  const auto picture = artworkPicture(artwork);
  nativeImage_->setImage(picture ? std::optional(picture->withSize(artwork.sourceFrame.size)) : std::nullopt);
  nativePlateFrame_ = artwork.plateFrame;
}

// Undoes what applyNativeArtwork changed, using the size and frames recorded in build. The bar's
// origin is kept. Running it on a bar already in its own layout sets the same values again.
void DockBarView::revertToOwnLayout() {
  setFrame(Rect(frame().origin, fallbackSize_));
  nativeImage_->setImage(std::nullopt);
  nativeImage_->setHidden(true);
  background_->setHidden(false);
  layer()->setBorderWidth(0.7);
  layer()->setCornerRadius(barOwnCornerRadius(tileSize_));
  for (const auto& tile : tiles_) {
    if (auto found = fallbackFrames_.find(tile->entry().id); found != fallbackFrames_.end())
      tile->setFrame(found->second);
    tile->setDrawsNativeArtwork(false);
    tile->setNeedsDisplay(true);
  }
  for (const auto& [id, handle] : resizeHandles_) {
    if (auto found = fallbackHandleFrames_.find(id); found != fallbackHandleFrames_.end())
      handle->setFrame(found->second);
    handle->drawsSeparator = true;
    handle->setNeedsDisplay(true);
  }
  // Cleared before applyAppearance, which would otherwise style the bar as if the artwork were
  // still there.
  nativeArtworkApplied_ = false;
  applyAppearance();
  setNeedsDisplay(true);
}

// The "section-others" handle goes into the gap of the Dock's own separator, between the nearest
// matched tiles on either side of it.
void DockBarView::placeOthersHandle(const std::map<std::string, Rect>& rectangles) {
  auto separator = std::find_if(entries_.begin(), entries_.end(),
                                [](const DockEntry& entry) { return entry.id == "section-others"; });
  if (separator == entries_.end()) return;
  const auto rectangleOf = [&](const DockEntry& entry) -> const Rect* {
    auto found = rectangles.find(entry.id);
    return found == rectangles.end() ? nullptr : &found->second;
  };
  const Rect* before = nullptr;
  // Steps back before each lookup, so the separator itself is not looked up; entries without a
  // rectangle are passed over until one has a match.
  for (auto it = separator; it != entries_.begin() && !before;) before = rectangleOf(*--it);
  const Rect* after = nullptr;
  for (auto it = separator + 1; it != entries_.end() && !after; ++it) after = rectangleOf(*it);
  // Without a matched tile on both sides there is no gap to measure, and the handle keeps its
  // frame.
  if (!before || !after) return;
  auto handle = std::find_if(resizeHandles_.begin(), resizeHandles_.end(),
                             [](const auto& pair) { return pair.first == "section-others"; });
  if (handle == resizeHandles_.end()) return;
  // Along a bottom bar a gap from x 300 to 312 gives a handle 12 wide; a gap of 4 is widened to 8
  // so that it can still be grabbed.
  if (isBottomBar(edge_)) {
    handle->second->setFrame(
        Rect(before->maxX(), after->minY(), std::max(after->minX() - before->maxX(), 8.0), after->height()));
  } else {
    // On a side bar the items run downwards with y up, so the tile before lies higher: from the
    // later tile's top at 200 to the earlier one's bottom at 214 the handle is 14 high.
    handle->second->setFrame(
        Rect(after->minX(), after->maxY(), after->width(), std::max(before->minY() - after->maxY(), 8.0)));
  }
}

void DockBarView::viewDidChangeEffectiveAppearance() {
  kit::View::viewDidChangeEffectiveAppearance();
  applyAppearance();
}

// Null unless the bar sits in a DockPanel whose keyboard navigation is on; the responder methods
// and keyDown use it as their gate.
DockPanel* DockBarView::keyboardPanel() const {
  auto* panel = dynamic_cast<DockPanel*>(window());
  return panel && panel->keyboardNavigationEnabled() ? panel : nullptr;
}

std::ptrdiff_t DockBarView::currentIndex() const {
  return static_cast<std::ptrdiff_t>(keyboardIndex_.value_or(0));
}

void DockBarView::beginKeyboardNavigation() {
  auto* panel = dynamic_cast<DockPanel*>(window());
  if (!panel) return;
  // Has to come first: acceptsFirstResponder and becomeFirstResponder refuse while the mode is
  // off.
  panel->setKeyboardNavigationEnabled(true);
  panel->makeKeyAndOrderFront();
  // A bar that already is first responder is focused directly; otherwise becomeFirstResponder does
  // it.
  if (panel->firstResponder() == this) {
    focusTile(currentIndex());
  } else {
    panel->makeFirstResponder(this);
  }
}

// Moves the focus to one tile and takes it from the others. The index is signed and goes through
// wrappedTileIndex; if that gives none, the present focus is left alone.
void DockBarView::focusTile(std::ptrdiff_t index) {
  const auto focused = wrappedTileIndex(index, tiles_.size());
  if (!focused) return;
  keyboardIndex_ = focused;
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    tiles_[i]->setKeyboardFocused(i == *focused);
    tiles_[i]->setNeedsDisplay(true);
    tiles_[i]->setAccessibilityFocused(i == *focused);
  }
  DockTileView& tile = *tiles_[*focused];
  // Matters when the bar is longer than its display and sits in a scroll view.
  tile.scrollRectToVisible(tile.bounds());
  // Sent after the flags are set, so that a client asking accessibilityFocusedUIElement in
  // response gets this tile.
  application_.postAccessibilityNotification(tile,
                                             kit::AccessibilityNotificationName::focusedUIElementChanged);
}

bool DockBarView::acceptsFirstResponder() {
  return keyboardPanel() != nullptr;
}

bool DockBarView::becomeFirstResponder() {
  if (!keyboardPanel()) {
    clearKeyboardFocus();
    return false;
  }
  focusTile(currentIndex());
  return true;
}

bool DockBarView::resignFirstResponder() {
  clearKeyboardFocus();
  return true;
}

// A key is first tried as a command by keyboardAction, and only what that classes as typing goes
// on to the title search. Outside keyboard mode, or when the search does not consume it, the key
// goes to the base view.
void DockBarView::keyDown(const kit::Event& event) {
  DockPanel* panel = keyboardPanel();
  if (!panel) {
    kit::View::keyDown(event);
    return;
  }
  const KeyboardAction action =
      keyboardAction(event.keyCode(), event.modifierFlags(), edge_, keyboardIndex_, tiles_.size());
  switch (action.kind) {
    case KeyboardAction::Kind::none:
      return;
    case KeyboardAction::Kind::focus:
      focusTile(static_cast<std::ptrdiff_t>(action.index));
      return;
    case KeyboardAction::Kind::open: {
      // The action may rebuild the bars: the tile is held here, and it holds its bar (this one).
      const std::shared_ptr<DockTileView> tile = tiles_[action.index];
      tile->openEntry();
      return;
    }
    // Held like the tile above, since a menu choice may replace the bar too.
    case KeyboardAction::Kind::showMenu: {
      const std::shared_ptr<DockTileView> tile = tiles_[action.index];
      tile->showEntryMenu(nullptr);
      return;
    }
    case KeyboardAction::Kind::exitKeyboardMode:
      panel->exitKeyboardNavigation();
      return;
    case KeyboardAction::Kind::typeToSelect:
      break;
  }

  // In the order of tiles_, so the index of a match is a tile index.
  std::vector<std::string> titles;
  titles.reserve(tiles_.size());
  for (const auto& tile : tiles_) titles.push_back(tile->entry().title);
  const TypeSelectResult typed =
      typeToSelect(search_, event.charactersIgnoringModifiers(), event.modifierFlags(),
                   application_.services().dispatch.now(), titles);
  if (!typed.consumed) {
    kit::View::keyDown(event);
    return;
  }
  // Stored even without a match, so that the next letter continues the same search.
  search_ = typed.state;
  if (typed.match) focusTile(static_cast<std::ptrdiff_t>(*typed.match));
}

kit::View* DockBarView::accessibilityFocusedUIElement() {
  for (const auto& tile : tiles_) {
    if (tile->keyboardFocused()) return tile.get();
  }
  return kit::View::accessibilityFocusedUIElement();
}

std::optional<Rect> DockBarView::plateFrame() const {
  return barPlateFrame(nativeArtworkApplied_, nativePlateFrame_, bounds());
}

double DockBarView::plateCornerRadius() const {
  return barPlateCornerRadius(nativeArtworkApplied_, nativePlateFrame_, bounds(), tileSize_);
}

// Pin drags.

namespace {

// The dragged tile's view, when the drag started on a tile of any bar.
const DockTileView* sourceTile(const kit::DraggingInfo& info) {
  // Null for a drag whose source is not a tile, which is how the methods below tell the bars' own
  // drags from foreign ones.
  return dynamic_cast<const DockTileView*>(info.source);
}

}  // namespace

bool DockBarView::isPinDrag(const kit::DraggingInfo& info) const {
  if (sourceTile(info)) return true;
  return isPinDragOfFiles(DockFileDrops::droppedFileURLs(info.pasteboard));
}

// Gathers the bar and the drag into plain values and leaves the decision to the free function. The
// entry pointers refer to the live tiles and are meant for this call only.
std::optional<PinDropTarget> DockBarView::pinDropTarget(const kit::DraggingInfo& info) const {
  PinDropBar bar{entries_,      {},        isBottomBar(edge_),
                 bounds().size, tileSize_, static_cast<bool>(actions_.pinAction)};
  for (const auto& tile : tiles_) bar.tiles.push_back({&tile->entry(), tile->frame()});
  const DockTileView* source = sourceTile(info);
  PinDrag drag;
  drag.sourceEntry = source ? &source->entry() : nullptr;
  drag.pinString = info.pasteboard.stringForType(DockPinDragSession::pinPasteboardType());
  drag.fileURLs = DockFileDrops::droppedFileURLs(info.pasteboard);
  drag.urlString = info.pasteboard.stringForType(platform::pasteboardType::kURL);
  drag.point = convertPointFromView(info.location, nullptr);
  // Qualified because the plain name would find this member function instead.
  return velmora::pinDropTarget(bar, drag);
}

platform::DragOperation DockBarView::updatePinDrag(const kit::DraggingInfo& info) {
  const std::optional<PinDropTarget> target = pinDropTarget(info);
  const platform::DragOperation operation =
      target ? DockPinDragSession::pinDragOperation(info.sourceOperationMask, sourceTile(info) != nullptr)
             : platform::DragOperation::none;
  // A refused drag loses its line, but the hold flag is not touched here; leaving, ending or
  // dropping clears it.
  if (operation == platform::DragOperation::none) {
    clearInsertionLine();
    return operation;
  }
  // Stops relayout and magnification in the bars that share this hold, so the tiles stay put under
  // the line.
  hold_->setPinDragActive(true);
  insertionLine_ = target->line;
  setNeedsDisplay(true);
  insertionMarker_->setFrame(target->line);
  insertionMarker_->setHidden(false);
  return operation;
}

// Works the target out afresh from the drop's own position and does not rely on the last insertion
// line.
bool DockBarView::performPinDrop(const kit::DraggingInfo& info) {
  const std::optional<PinDropTarget> target = pinDropTarget(info);
  const bool dropped =
      target && DockPinDragSession::pinDragOperation(info.sourceOperationMask, sourceTile(info) != nullptr) !=
                    platform::DragOperation::none;
  clearInsertionLine();
  // Released before the action runs; with the flag still set, a refresh that the action starts
  // would find the bar held.
  hold_->setPinDragActive(false);
  if (!dropped) return false;
  // The action may rebuild the bars; it is held for the call.
  const BarActions::PinAction pinAction = actions_.pinAction;
  pinAction(target->draggedID, target->url, target->destinationID, target->section);
  return true;
}

void DockBarView::clearInsertionLine() {
  insertionLine_.reset();
  insertionMarker_->setHidden(true);
  setNeedsDisplay(true);
}

platform::DragOperation DockBarView::draggingEntered(const kit::DraggingInfo& info) {
  return updatePinDrag(info);
}

platform::DragOperation DockBarView::draggingUpdated(const kit::DraggingInfo& info) {
  return updatePinDrag(info);
}

void DockBarView::draggingExited(const kit::DraggingInfo* info) {
  clearInsertionLine();
  // A drag that a tile started keeps the flag until its own end, so no refresh rebuilds the bar
  // under it while the pointer is outside.
  if (!info || !sourceTile(*info)) hold_->setPinDragActive(false);
}

// Clears the flag for tile drags too, which draggingExited leaves set.
void DockBarView::draggingEnded(const kit::DraggingInfo&) {
  clearInsertionLine();
  hold_->setPinDragActive(false);
}

// Checks only that there is a target; performPinDrop tests the permitted operation.
bool DockBarView::prepareForDragOperation(const kit::DraggingInfo& info) {
  return pinDropTarget(info).has_value();
}

bool DockBarView::performDragOperation(const kit::DraggingInfo& info) {
  return performPinDrop(info);
}

}  // namespace velmora
