/*
 * Keeps one menu open and turns the user's moves into calls on its client. The open submenus form
 * a stack in tracking_, outermost first, each path a prefix of the next. openSubmenu closes what
 * is not on the way before it asks the client for further levels; choose and pathOfTitles build on
 * it, and choosing and dismissing both finish in endTracking. A client may call back in and end
 * the tracking, so the submenu loops test tracking_ again after each call.
 */
#include "sim/SimMenus.h"

#include <algorithm>

namespace velmora::sim {

using platform::MenuItemPath;
using platform::MenuItemSnapshot;

namespace {

bool isPrefix(const MenuItemPath& prefix, const MenuItemPath& path) {
  // The sizes must be compared first, or std::equal would read past the end of a shorter path. A
  // path counts as a prefix of itself.
  return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

}  // namespace

void SimMenus::trackMenu(std::vector<MenuItemSnapshot> items, const platform::MenuPlacement& placement,
                         std::shared_ptr<platform::MenuTrackingClient> client) {
  // The old client hears that its menu ended without a choice before the new menu takes its place.
  if (tracking_) dismiss();
  shown_.push_back({items, placement});
  tracking_ = Tracking{std::move(items), placement, std::move(client), {}};
}

bool SimMenus::isTracking() const {
  return tracking_.has_value();
}

std::optional<platform::MenuPlacement> SimMenus::placement() const {
  if (!tracking_) return std::nullopt;
  return tracking_->placement;
}

std::optional<std::vector<MenuItemSnapshot>> SimMenus::items(const MenuItemPath& submenuPath) const {
  if (!tracking_) return std::nullopt;
  if (submenuPath.empty()) return tracking_->items;
  for (const auto& [path, items] : tracking_->openSubmenus) {
    if (path == submenuPath) return items;
  }
  return std::nullopt;
}

// For the path {2, 0}, row 2 must exist at the top, the submenu {2} must be open, and row 0 must
// exist in it; otherwise, or for an empty path, the result is null. The pointer leads into
// tracking, so it must not be kept across a change of the open levels.
const MenuItemSnapshot* SimMenus::itemAt(const Tracking& tracking, const MenuItemPath& path) {
  const std::vector<MenuItemSnapshot>* level = &tracking.items;
  for (std::size_t depth = 0; depth < path.size(); ++depth) {
    if (depth > 0) {
      MenuItemPath parent(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(depth));
      auto open = std::find_if(tracking.openSubmenus.begin(), tracking.openSubmenus.end(),
                               [&](const auto& submenu) { return submenu.first == parent; });
      if (open == tracking.openSubmenus.end()) return nullptr;
      level = &open->second;
    }
    int index = path[depth];
    if (index < 0 || static_cast<std::size_t>(index) >= level->size()) return nullptr;
    if (depth + 1 == path.size()) return &(*level)[static_cast<std::size_t>(index)];
  }
  return nullptr;
}

// With {0} and {0, 1} open, the path {0, 2} closes {0, 1} and keeps {0}.
void SimMenus::closeSubmenusOutside(const MenuItemPath& path) {
  while (tracking_ && !tracking_->openSubmenus.empty() &&
         !isPrefix(tracking_->openSubmenus.back().first, path)) {
    MenuItemPath closing = tracking_->openSubmenus.back().first;
    tracking_->openSubmenus.pop_back();
    // The local copy keeps the client alive even if its callback resets tracking_.
    auto client = tracking_->client;
    client->submenuDidClose(closing);
  }
}

// A failure partway does not undo anything: submenus already closed stay closed, and those already
// opened stay open.
bool SimMenus::openSubmenu(const MenuItemPath& path) {
  if (!tracking_ || path.empty()) return false;
  closeSubmenusOutside(path);
  for (std::size_t length = 1; length <= path.size(); ++length) {
    MenuItemPath prefix(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(length));
    if (!tracking_) return false;
    bool open = std::any_of(tracking_->openSubmenus.begin(), tracking_->openSubmenus.end(),
                            [&](const auto& submenu) { return submenu.first == prefix; });
    if (open) continue;
    const MenuItemSnapshot* item = itemAt(*tracking_, prefix);
    if (!item || !item->hasSubmenu || !item->enabled) return false;
    auto client = tracking_->client;
    auto items = client->submenuWillOpen(prefix);
    if (!tracking_) return false;
    tracking_->openSubmenus.emplace_back(prefix, std::move(items));
  }
  return true;
}

bool SimMenus::choose(const MenuItemPath& path) {
  if (!tracking_ || path.empty()) return false;
  MenuItemPath parent(path.begin(), path.end() - 1);
  // openSubmenu refuses an empty path, so an item of the top level skips it.
  if (!parent.empty() && !openSubmenu(parent)) return false;
  const MenuItemSnapshot* item = tracking_ ? itemAt(*tracking_, path) : nullptr;
  if (!item || item->isSeparator || item->hasSubmenu || !item->enabled) return false;
  endTracking(path);
  return true;
}

std::optional<MenuItemPath> SimMenus::pathOfTitles(const std::vector<std::string>& titles) {
  MenuItemPath path;
  for (std::size_t depth = 0; depth < titles.size(); ++depth) {
    // A submenu's items come from the client when it opens, so each level must be opened before
    // its titles can be searched. The last item's own submenu is not opened.
    if (depth > 0 && !openSubmenu(path)) return std::nullopt;
    auto level = items(path);
    if (!level) return std::nullopt;
    auto found = std::find_if(level->begin(), level->end(), [&](const MenuItemSnapshot& item) {
      return !item.isSeparator && item.title == titles[depth];
    });
    if (found == level->end()) return std::nullopt;
    path.push_back(static_cast<int>(found - level->begin()));
  }
  return path;
}

bool SimMenus::chooseTitled(const std::vector<std::string>& titles) {
  auto path = pathOfTitles(titles);
  return path && choose(*path);
}

void SimMenus::dismiss() {
  if (tracking_) endTracking(std::nullopt);
}

// Needs a tracked menu; both callers test for one first.
void SimMenus::endTracking(const std::optional<MenuItemPath>& chosen) {
  closeSubmenusOutside({-1});  // no path starts with -1: every submenu closes, innermost first
  auto client = tracking_->client;
  // Cleared before the client is told, so that it finds no menu tracked and can show another from
  // its callback.
  tracking_.reset();
  client->trackingDidEnd(chosen);
}

std::vector<SimMenus::Shown> SimMenus::shownMenus() const {
  return shown_;
}

}  // namespace velmora::sim
