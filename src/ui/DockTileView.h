#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Image.h"
#include "kit/Application.h"
#include "kit/View.h"
#include "live/DockBadgeValue.h"
#include "model/DockEdge.h"
#include "model/DockEntry.h"
#include "platform/Dispatch.h"
#include "platform/Workspace.h"
#include "ui/BarActions.h"
#include "ui/InteractionHold.h"

namespace velmora {

// The bar a tile sits in, as the tile sees it (the bar view implements it).
class DockTileBar {
 public:
  virtual ~DockTileBar() = default;
  virtual DockEdge barEdge() const = 0;
  // What the tile's clicks, menus, drops and springs call.
  virtual const BarActions& actions() const = 0;
  // The pointer entered or left a tile: the bar re-scales its tiles.
  virtual void updateMagnification() = 0;
  // Pin drags that pass over a tile belong to the bar: whether this drag is one, the operation it
  // offers where it is now (showing the insertion line), its drop, and the line's removal. A bar
  // that places no pins takes none.
  virtual bool isPinDrag(const kit::DraggingInfo& info) const {
    (void)info;
    return false;
  }
  virtual platform::DragOperation updatePinDrag(const kit::DraggingInfo& info) {
    (void)info;
    return platform::DragOperation::none;
  }
  virtual bool performPinDrop(const kit::DraggingInfo& info) {
    (void)info;
    return false;
  }
  virtual void clearInsertionLine() {}
};

// What a tile draws as its icon: the workspace's icon for the entry's file, or a system symbol.
struct DockTileIcon {
  graphics::Image image;
  std::optional<std::string> symbolName;                // "trash.fill", "macwindow" or "globe"
  std::optional<std::string> accessibilityDescription;  // of a symbol
};

// How a tile is made to look: from its app and from the bar's preferences.
struct DockTileLook {
  bool running = false;  // the entry's app runs; the indicator is drawn only with showIndicators too
  bool active = false;   // the entry's app is frontmost
  bool magnification = false;
  bool showIndicators = true;
  double iconSize = 0;   // points
  double largeSize = 0;  // points, the magnified size
};

// One tile of a bar: the entry's icon with hover and press highlight, running indicator, badge and
// focus ring (or nothing but the ring while the bar shows the Dock's own artwork). Clicks,
// Control-clicks, right-clicks and the accessibility actions become calls of its bar's actions.
// Made with std::make_shared; its frame starts at (0, 0, iconSize + 8, iconSize + 8).
class DockTileView : public kit::View {
 public:
  DockTileView(kit::Application& application, DockEntry entry, const DockTileLook& look);

  const DockEntry& entry() const { return entry_; }
  const DockTileIcon& icon() const { return icon_; }
  // The surface swaps the Trash's picture when it fills or empties.
  void setIcon(graphics::Image image);
  double iconSize() const { return iconSize_; }
  bool running() const { return running_; }
  bool active() const { return active_; }
  bool magnification() const { return magnification_; }
  double largeSize() const { return largeSize_; }
  bool hovered() const { return hovered_; }
  bool pressed() const { return pressed_; }
  const DockBadgeValue& badge() const { return badge_; }
  const std::optional<Point>& mouseDownPoint() const { return mouseDownPoint_; }
  bool keyboardFocused() const { return keyboardFocused_; }
  void setKeyboardFocused(bool focused);
  const std::optional<graphics::Image>& nativeTileImage() const { return nativeTileImage_; }
  void setNativeTileImage(std::optional<graphics::Image> image);
  bool drawsNativeArtwork() const { return drawsNativeArtwork_; }
  void setDrawsNativeArtwork(bool draws);

  // The bar that owns the tile, set by the bar; weak, so tiles never keep their bar alive. A tile
  // whose bar is gone opens and shows nothing.
  std::weak_ptr<DockTileBar> bar;
  // What holds the bars still, set by the bar: a pin drag from this tile holds it until the drag
  // ends, also when the bar has gone meanwhile.
  std::shared_ptr<InteractionHold> hold;

  // The bar's open action with this tile's entry; false when the bar or the action is absent.
  bool openEntry();
  // The bar's menu action with this tile's entry, `event` (absent for keyboard and accessibility
  // requests) and the tile as anchor; false when the bar or the action is absent.
  bool showEntryMenu(const kit::Event* event);

  // Shows the badge, updates the tooltip and accessibility value, and tells assistive technologies;
  // the value already shown changes nothing.
  void applyBadge(const DockBadgeValue& value);
  // Jumps away from the bar's edge twice; nothing under Reduce Motion.
  void playLaunchBounce();

  bool acceptsFirstMouse(const kit::Event* event) override;
  void updateTrackingAreas() override;
  void mouseEntered(const kit::Event& event) override;
  void mouseExited(const kit::Event& event) override;
  void mouseDown(const kit::Event& event) override;
  void mouseUp(const kit::Event& event) override;
  void rightMouseDown(const kit::Event& event) override;
  bool accessibilityPerformPress() override;
  bool accessibilityPerformShowMenu() override;
  void drawRect(const Rect& dirtyRect) override;

  // A press on a movable pin that moves kPinDragDistance starts a pin drag carrying the entry's id.
  void mouseDragged(const kit::Event& event) override;
  platform::DragOperation draggingSourceOperationMask(platform::DraggingContext context) override;
  void draggingSessionEnded(Point screenPoint, platform::DragOperation operation) override;
  // Files onto a folder or the Trash, documents onto an app; pin drags go on to the bar.
  platform::DragOperation draggingEntered(const kit::DraggingInfo& info) override;
  platform::DragOperation draggingUpdated(const kit::DraggingInfo& info) override;
  void draggingExited(const kit::DraggingInfo* info) override;
  void draggingEnded(const kit::DraggingInfo& info) override;
  bool prepareForDragOperation(const kit::DraggingInfo& info) override;
  bool performDragOperation(const kit::DraggingInfo& info) override;
  // Escape: a pending spring-loaded opening does not happen.
  void cancelOperation() override;

  // Drag state, for the bar's tests and drawing.
  bool startedPinDrag() const { return startedPinDrag_; }
  bool springPending() const { return springTimer_ != nullptr; }

  // How long a drag must hover before a folder or app springs open, in seconds.
  static constexpr double kSpringDelay = 0.8;
  // How far a press must move before it becomes a pin drag, in points.
  static constexpr double kPinDragDistance = 5;

 private:
  // The drag is a pin drag that this tile hands to its bar.
  bool isPinDragForBar(const kit::DraggingInfo& info) const;
  platform::DragOperation evaluateDrag(const kit::DraggingInfo& info);
  bool prepareDrop(const kit::DraggingInfo& info) const;
  platform::DragOperation fileOperation(const std::vector<Url>& urls, const kit::DraggingInfo& info) const;
  void startSpringTimer();
  void cancelSpringTimer();
  void resetDragCache();
  void leaveDrag();
  void setDragHovered(bool hovered);
  void clearBarInsertionLine();
  void updateBarMagnification();
  // Only a bar panel in keyboard mode shows the ring.
  bool drawsFocusRing() const;

  kit::Application& application_;
  const DockEntry entry_;
  DockTileIcon icon_;
  const double iconSize_;
  const bool running_;
  const bool active_;
  const bool magnification_;
  const double largeSize_;
  bool hovered_ = false;
  bool pressed_ = false;
  DockBadgeValue badge_;
  DockBadgeValue drawnBadge_;  // the badge as drawn, made when it changes
  std::shared_ptr<kit::TrackingArea> tracking_;
  std::optional<Point> mouseDownPoint_;
  // A pin drag began from the current press, so its release is no click.
  bool startedPinDrag_ = false;
  int dragChangeCount_ = -1;
  std::vector<Url> dragURLs_;
  bool dragAccepted_ = false;
  std::shared_ptr<platform::Timer> springTimer_;
  bool springOpened_ = false;  // sprang open during this drag: not again before it ends
  bool keyboardFocused_ = false;
  std::optional<graphics::Image> nativeTileImage_;
  bool drawsNativeArtwork_ = false;
};

// The icon a tile of this entry shows, from the workspace for a file URL, no larger than it is drawn
// when `largestPoints` says how large that is.
DockTileIcon dockTileIcon(const DockEntry& entry, platform::Workspace& workspace,
                          std::optional<double> largestPoints = std::nullopt);

}  // namespace velmora
