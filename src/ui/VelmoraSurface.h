#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/Geometry.h"
#include "kit/Application.h"
#include "kit/Panel.h"
#include "live/DockBadgeSnapshot.h"
#include "model/CanonicalPath.h"
#include "model/DockEntry.h"
#include "model/DockPreferences.h"
#include "platform/Screens.h"
#include "ui/DockBarView.h"
#include "ui/DockPanel.h"
#include "ui/DockTileView.h"
#include "ui/SurfaceConfiguration.h"

namespace velmora {

namespace kit {
class ScrollView;
}

// The display identifier of `screen` (DockLayout::displayIdentifier with the display's UUID from the
// Screens port): what a surface stores as its screenID and the shell compares it with.
std::string screenDisplayIdentifier(const platform::Screen& screen, platform::Screens& screens);

// One bar on one display: its panel and bar view (inside a scroll view when the bar is longer than
// the display allows), and on macOS 26 and later a tint panel just above the desktop behind the
// bar's glass. Every presence tick decides whether the bar shows: it gives way to Apple's Dock at
// the same edge of the same display, honours manual hiding, auto-hides and stays out of the way of
// full-screen windows, and keeps the Trash icon current. Main thread only.
//
// The shell builds one per target display, writes `nativeDockPresent` and `fullScreenOnDisplay`, and
// calls closeWindows before dropping it (or hideWindows when the runtime stops).
class VelmoraSurface {
 public:
  // Builds the bar of `configuration` for `screen`, its actions included, and places its panel there
  // without ordering it front: the next visibility tick shows it.
  VelmoraSurface(kit::Application& application, const platform::Screen& screen,
                 const SurfaceConfiguration& configuration);
  ~VelmoraSurface();
  VelmoraSurface(const VelmoraSurface&) = delete;
  VelmoraSurface& operator=(const VelmoraSurface&) = delete;

  // Written by the shell: Apple's Dock shows on this display at this edge (the bar gives way), and a
  // full-screen window covers this display (the bar then auto-hides).
  bool nativeDockPresent = false;
  bool fullScreenOnDisplay = false;

  DockPanel& panel() const { return *panel_; }
  // The tint panel behind a glass bar; null until first needed.
  kit::Panel* wallpaperTint() const { return wallpaperTint_.get(); }
  // The appearance the tint colour was last set for (true: dark).
  const std::optional<bool>& wallpaperIsDark() const { return wallpaperIsDark_; }
  // The display identifier of the bar's display, and its frame when the surface was built.
  const std::string& screenID() const { return screenID_; }
  const Rect& screenFrame() const { return screenFrame_; }
  DockEdge edge() const { return edge_; }
  bool autoHide() const { return autoHide_; }
  // Main-clock time of the last tick that held an auto-hiding bar open; absent: never.
  const std::optional<double>& lastInside() const { return lastInside_; }
  // Main-clock time of the last Trash listing; absent: never.
  const std::optional<double>& lastTrashRefresh() const { return lastTrashRefresh_; }
  // The tiles that take badges, bounces, lookups and the Trash refresh: the bar's tiles.
  const std::vector<std::shared_ptr<DockTileView>>& badgeTiles() const { return badgeTiles_; }
  DockBarView* bar() const { return bar_.get(); }
  // The scroll view around a bar too long for its display; null when the bar is the panel's content.
  kit::ScrollView* scrollView() const { return scrollView_.get(); }

  // Every tile's badge from `snapshot`.
  void applyBadges(const DockBadgeSnapshot& snapshot);
  // The first tile whose entry has this id; null when none has.
  DockTileView* tileForEntryID(std::string_view id) const;
  void beginKeyboardNavigation();
  // The launch bounce on every tile whose entry's bundle identifier is `bundleID`.
  void bounceTiles(std::string_view bundleID);
  // The bar re-applies its appearance after a change of the display options or the system look,
  // then the tint panel follows.
  void appearanceDidChange();
  bool usesNativeArtwork() const;
  // Hands an artwork result (or its absence) to the bar, gives the panel a shadow only while the bar
  // draws itself and, with relayout allowed and nothing held, places the panel for the bar's new
  // size. Nothing for a bar inside a scroll view. `inputs` numbers what is handed in, as the bar's
  // applyNativeArtwork takes it.
  void updateNativeArtwork(const std::optional<NativeDockArtwork>& artwork,
                           const std::vector<NativeDockWindow>& nativeWindows,
                           const std::vector<NativeDockItem>& nativeItems, bool allowRelayout,
                           std::optional<std::uint64_t> inputs = std::nullopt);
  // The visible part of the bar's plate in global screen coordinates; absent while the panel is out,
  // without a bar, or when nothing of the plate is visible. Window spacing keeps it clear.
  std::optional<Rect> visibleBarScreenRect() const;

  // One presence tick. `keepVisible`: a menu or stack of the application is open; `manuallyHidden`:
  // the user hid the bar from the status menu. A tick that changes nothing draws nothing.
  void updateVisibility(bool keepVisible, bool manuallyHidden);

  // Orders the tint panel (if any) and then the bar panel out; closeWindows closes them.
  void hideWindows();
  void closeWindows();

 private:
  void refreshTrashIcons();
  void updateWallpaperTint();
  void orderTintOut();
  // The visible part of the plate in screen coordinates, or nothing.
  std::optional<Rect> visiblePlateScreenRect() const;
  void makeWallpaperTint(const Rect& frame);

  kit::Application& application_;
  std::shared_ptr<DockPanel> panel_;
  std::shared_ptr<kit::Panel> wallpaperTint_;
  std::optional<bool> wallpaperIsDark_;
  std::string screenID_;
  Rect screenFrame_;
  Rect visibleFrame_;
  DockEdge edge_ = DockEdge::bottom;
  bool autoHide_ = false;
  std::optional<double> lastInside_;
  std::vector<std::shared_ptr<DockTileView>> badgeTiles_;
  CanonicalPathMemo badgePaths_;  // every badge tick finds the same tiles' apps
  std::shared_ptr<DockBarView> bar_;
  std::optional<double> lastTrashRefresh_;
  std::shared_ptr<kit::ScrollView> scrollView_;
  // The last plate rectangle worked out for a bar that is its panel's content view, and what it came
  // from: every presence tick asks again, and the conversion walks the toolkit's transforms.
  struct PlateOnScreen {
    Rect plate;
    Rect barFrame;
    Rect barBounds;
    Point panelOrigin;
    std::optional<Rect> rect;
  };
  mutable std::optional<PlateOnScreen> plateOnScreen_;
  // The named image each Trash tile shows, so that a listing that finds the Trash as it was leaves
  // the tile alone.
  std::vector<std::pair<const DockTileView*, std::string>> trashImageNames_;
  // The disk's event counter when the Trash was last listed, where the disk reports one.
  std::optional<std::uint64_t> trashListedAtDiskEvent_;
};

}  // namespace velmora
