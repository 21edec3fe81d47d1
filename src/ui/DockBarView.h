#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/Geometry.h"
#include "kit/Application.h"
#include "kit/ImageView.h"
#include "kit/View.h"
#include "kit/VisualEffectView.h"
#include "live/NativeDockArtwork.h"
#include "live/NativeDockItem.h"
#include "live/NativeDockWindow.h"
#include "model/CanonicalPath.h"
#include "model/DockEntry.h"
#include "model/DockPreferences.h"
#include "ui/DockPanel.h"
#include "ui/DockResizeHandle.h"
#include "ui/DockTileView.h"
#include "ui/KeyboardNavigation.h"
#include "ui/PinDropTarget.h"
#include "ui/SurfaceConfiguration.h"

namespace velmora {

// The content of one bar: a tile per entry, a resize handle at every separator and a gap at every
// spacer (where layoutBar puts them), over a translucent background. The bar draws nothing itself:
// what shows comes from its subviews and its layer.
// Tiles and handles refer back to it weakly, so it is made through DockBarView::make only.
class DockBarView : public kit::View, public DockTileBar, public DockKeyboardFocusHolder {
  struct MakeKey {};

 public:
  // The bar for `configuration` (all of it but autoHide). `availableLength`: how far along its edge
  // the bar may reach; the tile size is fitted to it. The frame's origin is (0, 0): whoever hosts the
  // bar positions it.
  static std::shared_ptr<DockBarView> make(kit::Application& application,
                                           const SurfaceConfiguration& configuration, double availableLength);
  DockBarView(MakeKey, kit::Application& application, const SurfaceConfiguration& configuration);

  const std::vector<DockEntry>& entries() const { return entries_; }
  DockEdge edge() const { return edge_; }
  double tileSize() const { return tileSize_; }
  const std::vector<std::shared_ptr<DockTileView>>& tiles() const { return tiles_; }
  // Separator entry id and its handle, in bar order.
  const std::vector<std::pair<std::string, std::shared_ptr<DockResizeHandle>>>& resizeHandles() const {
    return resizeHandles_;
  }
  const std::map<std::string, Rect>& fallbackHandleFrames() const { return fallbackHandleFrames_; }
  const std::map<std::string, Rect>& fallbackFrames() const { return fallbackFrames_; }
  Size fallbackSize() const { return fallbackSize_; }
  bool magnificationEnabled() const { return magnificationEnabled_; }
  double largeSize() const { return largeSize_; }
  bool nativeArtworkApplied() const { return nativeArtworkApplied_; }
  const std::optional<std::size_t>& keyboardIndex() const { return keyboardIndex_; }

  kit::VisualEffectView& background() const { return *background_; }
  // The glass of newer systems; null before macOS 26.
  kit::View* glass() const { return glass_.get(); }
  kit::ImageView& nativeImage() const { return *nativeImage_; }
  kit::View& insertionMarker() const { return *insertionMarker_; }
  // Where the insertion line shows during a pin drag; none while hidden.
  const std::optional<Rect>& insertionLine() const { return insertionLine_; }

  // DockTileBar.
  DockEdge barEdge() const override { return edge_; }
  // Given once when the bar is made; its tiles, handles and pin drop call them through the bar.
  const BarActions& actions() const override { return actions_; }
  // What holds the bars still; the bar and its tiles report their pin drags to it.
  InteractionHold& interactionHold() const { return *hold_; }
  // Scales the tiles under the pointer; nothing at all while magnification is stopped.
  void updateMagnification() override;

  // DockKeyboardFocusHolder: no tile shows the focus ring and the typed prefix is forgotten; the
  // focused index is kept, so the next keyboard navigation resumes there.
  void clearKeyboardFocus() override;

  // Shows the Dock's captured drawing: with relayout allowed and nothing holding the bar still, the
  // bar takes the capture's size, its tiles lie on the Dock items they match and stop drawing
  // themselves, and it reverts to its own layout when the artwork cannot be used (absent, another
  // orientation, an incomplete match, larger than maxWidth x maxHeight). While the bar holds still
  // only a picture for the same layout is taken, or the picture dropped. Gives nativeArtworkApplied.
  // A caller that numbers what it hands in (the same number for the same artwork, windows and items)
  // passes the number as `inputs`, and spares the bar comparing them again.
  bool applyNativeArtwork(const std::optional<NativeDockArtwork>& artwork,
                          const std::vector<NativeDockWindow>& nativeWindows,
                          const std::vector<NativeDockItem>& nativeItems, bool allowRelayout, double maxWidth,
                          double maxHeight, std::optional<std::uint64_t> inputs = std::nullopt);

  // Sets the background, glass, border and plate for the current appearance and display options.
  void applyAppearance();
  // Puts the panel in keyboard mode, makes it key and focuses the last focused tile (the first at
  // the start); nothing outside a bar panel.
  void beginKeyboardNavigation();
  // Focuses the tile at `index`, wrapping both ways (-1 is the last tile), scrolls it into view and
  // tells assistive technologies; nothing without tiles.
  void focusTile(std::ptrdiff_t index);

  // The plate drawn by the bar itself; absent while the captured image shows the Dock's own.
  std::optional<Rect> plateFrame() const;
  double plateCornerRadius() const;
  // The Dock's plate inside the captured image, in bar coordinates.
  const std::optional<Rect>& nativePlateFrame() const { return nativePlateFrame_; }

  // Type-to-select: the typed prefix and the time of its last key.
  const std::string& searchPrefix() const { return search_.prefix; }
  const std::optional<double>& searchAt() const { return search_.at; }

  // The glass's appearance as last given to it; absent until the glass is first coloured.
  const std::optional<graphics::Appearance>& glassAppearance() const { return glassAppearance_; }

  // Keyboard navigation: the bar takes the first responder only while its panel is in keyboard mode.
  bool acceptsFirstResponder() override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void keyDown(const kit::Event& event) override;
  // The keyboard-focused tile, else whatever the view tree has focused.
  kit::View* accessibilityFocusedUIElement() override;

  void viewDidChangeEffectiveAppearance() override;

  // Pin drags along the bar: the bar is the dragging destination for file URLs, URLs and pins.
  platform::DragOperation draggingEntered(const kit::DraggingInfo& info) override;
  platform::DragOperation draggingUpdated(const kit::DraggingInfo& info) override;
  void draggingExited(const kit::DraggingInfo* info) override;
  void draggingEnded(const kit::DraggingInfo& info) override;
  bool prepareForDragOperation(const kit::DraggingInfo& info) override;
  bool performDragOperation(const kit::DraggingInfo& info) override;
  // Shows the insertion line where the drag would land and answers the operation it offers.
  platform::DragOperation updatePinDrag(const kit::DraggingInfo& info) override;
  // Hands the drop to the pin action when it still has a target; the edit's result comes later,
  // through the shell.
  bool performPinDrop(const kit::DraggingInfo& info) override;
  std::optional<PinDropTarget> pinDropTarget(const kit::DraggingInfo& info) const;
  void clearInsertionLine() override;
  // Whether the bar places this drag as a pin: a drag from a tile of any bar, or one application
  // from elsewhere. The tiles ask, to pass such drags on to their bar.
  bool isPinDrag(const kit::DraggingInfo& info) const override;

 private:
  // The bar's panel while it is in keyboard mode, else null.
  DockPanel* keyboardPanel() const;
  std::ptrdiff_t currentIndex() const;

  void build(const SurfaceConfiguration& configuration, double availableLength);
  void showNativeImage(const NativeDockArtwork& artwork);
  // The tile's picture cut from the artwork's image; the same cut of the same image is made once.
  std::optional<graphics::Image> tilePicture(const NativeDockArtwork& artwork, const std::string& tileID,
                                             const NativeTileCut& cut);
  void revertToOwnLayout();
  void placeOthersHandle(const std::map<std::string, Rect>& rectangles);

  kit::Application& application_;
  const std::vector<DockEntry> entries_;
  const DockEdge edge_;
  double tileSize_ = 0;
  std::vector<std::shared_ptr<DockTileView>> tiles_;
  const BarActions actions_;
  const std::shared_ptr<InteractionHold> hold_;
  std::optional<std::size_t> keyboardIndex_;
  const bool magnificationEnabled_;
  const double largeSize_;
  std::vector<std::pair<std::string, std::shared_ptr<DockResizeHandle>>> resizeHandles_;
  std::map<std::string, Rect> fallbackHandleFrames_;
  std::shared_ptr<kit::View> insertionMarker_;
  std::optional<Rect> insertionLine_;
  std::shared_ptr<kit::VisualEffectView> background_;
  std::shared_ptr<kit::View> glass_;
  std::shared_ptr<kit::ImageView> nativeImage_;
  Size fallbackSize_;
  std::map<std::string, Rect> fallbackFrames_;
  bool nativeArtworkApplied_ = false;
  CanonicalPathMemo artworkPaths_;  // the URLs every artwork tick compares
  // The tile pictures cut from one artwork image, by tile: every tick of an unchanged Dock hands the
  // same image again.
  struct TileCuts {
    std::weak_ptr<const platform::CapturedImage> from;
    std::map<std::string, std::pair<NativeTileCut, std::optional<graphics::Image>>> byTile;
  };
  TileCuts tileCuts_;
  // How one artwork matched the bar's entries (nothing for another orientation) and where each tile's
  // picture lies in it, in the order of the tiles: made again only when the artwork, the Dock's windows
  // or items, or the disk changed.
  struct ArtworkMatch {
    NativeDockArtwork artwork;
    std::vector<NativeDockWindow> windows;
    std::vector<NativeDockItem> items;
    std::optional<std::uint64_t> diskEvent;
    std::optional<std::uint64_t> inputs;
    std::optional<std::map<std::string, Rect>> tiles;
    std::vector<std::optional<NativeTileCut>> cuts;
  };
  const ArtworkMatch& matchArtwork(const NativeDockArtwork& artwork,
                                   const std::vector<NativeDockWindow>& nativeWindows,
                                   const std::vector<NativeDockItem>& nativeItems,
                                   std::optional<std::uint64_t> inputs);
  std::optional<ArtworkMatch> artworkMatch_;
  std::uint64_t artworkMatchMade_ = 0;  // counts the matches made, so that one is known again
  // The match the bar last laid itself out on, for the largest size and bar geometry it had then.
  struct ArtworkShown {
    std::uint64_t match;
    double maxWidth;
    double maxHeight;
    Rect frame;
    Rect bounds;
  };
  std::optional<ArtworkShown> artworkShown_;
  std::optional<graphics::Appearance> glassAppearance_;
  std::optional<Rect> nativePlateFrame_;
  TypeSelectState search_;
};

}  // namespace velmora
