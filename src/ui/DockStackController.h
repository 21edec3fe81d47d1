#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/Error.h"
#include "base/Geometry.h"
#include "kit/Application.h"
#include "kit/Window.h"
#include "model/DockEdge.h"
#include "model/DockEntry.h"
#include "model/DockStackOptions.h"
#include "platform/Dispatch.h"
#include "platform/Files.h"
#include "ui/StackPanel.h"

namespace velmora {

// A folder listing: the item URLs in display order, or why the folder could not be listed.
using StackListingResult = std::variant<std::vector<Url>, Error>;

// Lists the folder's direct, visible items and sorts them; any thread (it touches no controller).
StackListingResult listStackFolder(platform::Files& files, const Url& folderURL, DockStackOptions options);

// The one folder stack that can be open. It lists the folder on "Velmora.StackContents", keeps the
// list current while the folder changes, and closes on Escape, on a click anywhere but in the stack
// (in this or another application), when its window closes, or when the shell asks. Each reload and
// each close makes every listing still in flight stale (the generation counter). Main thread only.
class DockStackController : public kit::WindowDelegate {
 public:
  DockStackController(kit::Application& application, DockPreferencesRead readPreferences);
  ~DockStackController() override;
  DockStackController(const DockStackController&) = delete;
  DockStackController& operator=(const DockStackController&) = delete;

  // Opens the stack of a folder entry at its tile on a bar with the given edge. Nothing happens (an
  // open stack stays) when the tile is in no window, or the entry has no URL or is no folder.
  void showStack(const DockEntry& entry, const kit::View& tileView, DockEdge edge);
  // Closes whatever stack is open.
  void closeStack();
  // Lists the open folder again.
  void reloadStack();

  bool isVisible() const { return isVisible_; }
  const std::optional<DockEntry>& entry() const { return entry_; }
  StackPanel* panel() const { return panel_.get(); }
  std::uint64_t generation() const { return generation_; }

  // The panel's close and "Open in Finder" buttons.
  void closePressed();
  void openFinder();

  void windowWillClose(kit::Window& window) override;

 private:
  void applyStackListing(std::uint64_t generation, StackListingResult result, DockStackOptions options);
  void layoutStackPanel(const StackListingResult& result, DockStackOptions options);
  std::optional<kit::Event> localEvent(const kit::Event& event);

  kit::Application& application_;
  DockPreferencesRead readPreferences_;
  std::shared_ptr<StackPanel> panel_;
  // The panel closed last, kept until the next close: a stack often closes from inside an event of its
  // own panel, which must outlive that event.
  std::shared_ptr<StackPanel> closedPanel_;
  std::unique_ptr<platform::FolderWatcher> watcher_;
  std::optional<kit::Application::MonitorToken> clickMonitor_;
  std::optional<kit::Application::MonitorToken> localMonitor_;
  std::optional<DockEntry> entry_;
  Rect anchor_;
  int anchorWindowNumber_ = 0;
  DockEdge edge_ = DockEdge::bottom;
  std::uint64_t generation_ = 0;
  std::shared_ptr<platform::Queue> queue_;
  bool isVisible_ = false;
  // Work handed to the queues holds this weakly, so that nothing runs after the controller is gone.
  std::shared_ptr<DockStackController*> self_;
};

}  // namespace velmora
