// The simulated Dock's context menus. The menu's elements are built when it appears and removed when
// it closes, so that a handle kept from an open menu answers "invalid element" afterwards, as the
// Dock's do. Everything timed (a delayed opening, a submenu filling, a replacement) is worked out from
// the clock at the next message to the Dock, so it behaves the same whether the caller sleeps on a
// queue or the test advances the clock.

#include <algorithm>

#include "base/PlistValue.h"
#include "sim/SimDockMenuState.h"

namespace velmora::sim {

using platform::AXError;
using platform::AXValue;
using ObjectId = SimAccessibilityTree::ObjectId;
namespace ax = platform::ax;

namespace {

constexpr std::string_view kMenuRole = "AXMenu";
constexpr std::string_view kMenuItemRole = "AXMenuItem";

// Menus are set by the item's path, written the way a file URL's path is, or a web address's text.
std::string menuKey(std::string_view itemPath) {
  // The trip through a file URL and back gives a path from a caller the same spelling as one taken
  // from an item's URL, so the two compare equal as keys. Text that does not start with "/" is
  // taken as a web address and kept as it is.
  if (itemPath.starts_with("/")) return Url::fileURL(itemPath, true).path();
  return std::string(itemPath);
}

// The lookup side of the same key. An item without a URL gets an empty key; openMenuAsUser skips
// such items, so no path can match them.
std::string menuKey(const SimDockItem& item) {
  if (!item.url) return {};
  return item.url->isFileURL() ? menuKey(item.url->path()) : item.url->absoluteString();
}

SimDockMenuEntry leaf(std::string title) {
  return {.title = std::move(title)};
}

// An app tile has its removal entry inside the Options submenu beside two other entries, the Trash
// has none, and every other subrole falls to the last branch, where Options holds the removal
// entry alone.
SimDockMenu defaultMenuFor(std::string_view subrole, const std::string& removeTitle,
                           const std::string& optionsTitle) {
  SimDockMenuEntry remove = leaf(removeTitle);
  remove.removesFromDock = true;
  SimDockMenu menu;
  if (subrole == ax::kApplicationDockItem) {
    menu.entries = {
        SimDockMenuEntry::withSubmenu(optionsTitle, {remove, leaf("Open at Login"), leaf("Show in Finder")}),
        SimDockMenuEntry::separator(), leaf("Open")};
  } else if (subrole == ax::kTrashDockItem) {
    menu.entries = {leaf("Open"), SimDockMenuEntry::separator(), leaf("Empty Trash")};
  } else {
    menu.entries = {leaf("Open"), leaf("Show in Finder"), SimDockMenuEntry::separator(),
                    SimDockMenuEntry::withSubmenu(optionsTitle, {remove})};
  }
  return menu;
}

}  // namespace

// Reaches the Dock from a handler in its tree, which may outlive it.
template <typename Call>
AXError throughBridge(const std::weak_ptr<SimDockBridge>& bridge, Call call) {
  // The bridge's mutex stays held for the whole call, so the Dock pointer cannot be cleared while
  // a handler runs. Handlers take the Dock's own mutex_ inside the call: bridge first, then
  // mutex_.
  auto shared = bridge.lock();
  if (!shared) return AXError::invalidUIElement;
  std::lock_guard bridgeLock(shared->mutex);
  return shared->dock ? call(*shared->dock) : AXError::invalidUIElement;
}

// Replaces an earlier menu for the same path. A menu that is already open works on its own copy,
// so the change shows at the next opening.
void SimDock::setMenu(std::string_view itemPath, SimDockMenu menu) {
  std::lock_guard lock(mutex_);
  menus_->menus.insert_or_assign(menuKey(itemPath), std::move(menu));
}

SimDockMenu SimDock::defaultMenu(std::string_view subrole) const {
  std::lock_guard lock(mutex_);
  return defaultMenuFor(subrole, menus_->removeTitle, menus_->optionsTitle);
}

std::string SimDock::removeFromDockTitle() const {
  std::lock_guard lock(mutex_);
  return menus_->removeTitle;
}

std::string SimDock::optionsTitle() const {
  std::lock_guard lock(mutex_);
  return menus_->optionsTitle;
}

void SimDock::setRemoval(SimDockRemoval removal) {
  std::lock_guard lock(mutex_);
  menus_->removal = removal;
}

std::vector<SimDockMenuCommand> SimDock::menuCommands() const {
  std::lock_guard lock(mutex_);
  return menus_->commands;
}

bool SimDock::openMenuAsUser(std::string_view itemPath) {
  std::lock_guard lock(mutex_);
  if (!running_) return false;
  const std::string key = menuKey(itemPath);
  // The first item with the key decides. Once it is found the answer is success, because opening
  // as the user overrides the menu's own answer.
  for (const SimDockItem& item : layout_.items) {
    if (item.url && menuKey(item) == key) return showMenuLocked(item.object, true) == AXError::success;
  }
  return false;
}

std::optional<ObjectId> SimDock::openMenuObject() {
  std::lock_guard lock(mutex_);
  // A delayed menu gets its elements only when something settles the clock, so this has to come
  // before looking at the roots.
  settleMenusLocked();
  if (!menus_->appearedAt || menus_->roots.empty()) return std::nullopt;
  return menus_->roots.front();
}

void SimDock::loadMenuTitlesLocked() {
  // Back to the English titles first, so that a missing file, or a table without one of the keys,
  // does not leave a title from a language loaded before.
  menus_->removeTitle = "Remove from Dock";
  menus_->optionsTitle = "Options";
  const std::string path =
      std::string(kDockBundlePath) + "/Contents/Resources/" + options_.language + ".lproj/DockMenus.strings";
  auto bytes = host_.disk.readFile(path);
  auto table = bytes ? PlistValue::fromBytes(*bytes) : std::nullopt;
  if (!table) return;
  if (const PlistValue* remove = table->find("REMOVE_FROM_DOCK"); remove && remove->string())
    menus_->removeTitle = *remove->string();
  if (const PlistValue* options = table->find("OPTIONS"); options && options->string())
    menus_->optionsTitle = *options->string();
}

void SimDock::installMenuActionLocked(ObjectId item) {
  std::weak_ptr<SimDockBridge> bridge = bridge_;
  tree_->setAction(item, ax::kShowMenu, [bridge, item] {
    return throughBridge(bridge, [item](SimDock& dock) {
      std::lock_guard lock(dock.mutex_);
      return dock.showMenuLocked(item, false);
    });
  });
}

// Works on a copy of the menu, either the one set for the item's key or the default for its
// subrole. The answer and the opening are independent: a menu may open and still answer an error,
// or answer success and never open.
AXError SimDock::showMenuLocked(ObjectId item, bool asUser) {
  auto found = std::find_if(layout_.items.begin(), layout_.items.end(),
                            [&](const SimDockItem& i) { return i.object == item; });
  if (!running_ || found == layout_.items.end()) return AXError::invalidUIElement;
  MenuState& state = *menus_;
  auto set = state.menus.find(menuKey(*found));
  SimDockMenu menu = set != state.menus.end()
                         ? set->second
                         : defaultMenuFor(found->subrole, state.removeTitle, state.optionsTitle);
  // A right-click by the user ignores the faults and the delay the scene gives to the
  // accessibility action.
  if (asUser) {
    menu.showMenuAnswer = AXError::success;
    menu.opens = true;
    menu.openDelay = 0;
  }
  // Any earlier menu goes first, even when the new one does not open; this keeps at most one open.
  // An unknown item returned above and leaves the open menu alone.
  closeMenuLocked();
  if (menu.opens) {
    state.item = item;
    state.appearsAt = host_.dispatch.now() + menu.openDelay;
    state.openMenu = std::move(menu);
    // With no delay the elements exist before the answer is returned. With a delay of 0.3 at clock
    // 10 this does nothing yet; the first settling at 10.3 or later builds them.
    settleMenusLocked();
    return state.openMenu.showMenuAnswer;
  }
  return menu.showMenuAnswer;
}

// Catches up in a fixed order: appearance, replacement, then submenu fills. One call may do
// several of them if the clock has moved far, and a repeated call at the same time changes nothing
// more.
void SimDock::settleMenusLocked() {
  MenuState& state = *menus_;
  if (!state.item || !tree_) return;
  SimAccessibilityTree& tree = *tree_;
  const double now = host_.dispatch.now();
  std::weak_ptr<SimDockBridge> bridge = bridge_;

  // Adds an empty menu element, used for the root menus and for submenus alike. A submenu stays
  // empty, with an empty visible list where that is reported, until its fill is due.
  auto addMenu = [&](ObjectId parent) {
    ObjectId menu = tree.addNode(parent, kMenuRole);
    const auto& settable = state.openMenu.positionSettable;
    if (settable.succeeded()) {
      tree.setSettable(menu, ax::kPosition, settable.value);
    } else {
      tree.setSettableError(menu, ax::kPosition, settable.error);
    }
    tree.setAction(menu, ax::kCancel, [bridge, menu] {
      return throughBridge(bridge, [menu](SimDock& dock) {
        std::lock_guard lock(dock.mutex_);
        return dock.cancelMenuLocked(menu);
      });
    });
    if (state.openMenu.reportsVisibleChildren)
      tree.setAttribute(menu, "AXVisibleChildren", std::vector<platform::AXElement>{});
    return menu;
  };
  auto fill = [&](ObjectId menu, const std::vector<SimDockMenuEntry>& entries) {
    std::vector<ObjectId> ids;
    // All the elements are made before any attributes are set, since an entry may name a later
    // sibling as its primary.
    for (std::size_t i = 0; i < entries.size(); ++i) ids.push_back(tree.addNode(menu, kMenuItemRole));
    std::vector<platform::AXElement> visible;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const SimDockMenuEntry& entry = entries[i];
      const ObjectId id = ids[i];
      tree.setAttribute(id, ax::kTitle, entry.title);
      tree.setAttribute(id, "AXEnabled", entry.enabled);
      auto optionalText = [&](std::string_view name, const std::string& text) {
        if (text.empty()) {
          tree.setAttributeError(id, name, AXError::noValue);
        } else {
          tree.setAttribute(id, name, text);
        }
      };
      optionalText("AXMenuItemMarkChar", entry.mark);
      optionalText("AXMenuItemCmdChar", entry.commandCharacter);
      if (entry.commandModifiers)
        tree.setAttribute(id, "AXMenuItemCmdModifiers",
                          AXValue::number(static_cast<double>(*entry.commandModifiers)));
      if (entry.size) tree.setAttribute(id, ax::kSize, *entry.size);
      // An entry that is no alternate is its own primary. If entry 1 has alternateOf 0, it points
      // at element 0 and is left out of the visible children, though it stays in the tree. An
      // index past this level reports no primary, unless primaryOutsideLevel makes it point at the
      // menu itself.
      std::size_t primary = entry.alternateOf.value_or(i);
      if (entry.reportsPrimary && (primary < ids.size() || entry.primaryOutsideLevel))
        tree.setAttribute(id, "AXMenuItemPrimaryUIElement",
                          tree.element(entry.primaryOutsideLevel ? menu : ids[primary]));
      if (!entry.alternateOf) visible.push_back(tree.element(id));
      auto press = [bridge, id](bool showMenu) {
        return [bridge, id, showMenu] {
          return throughBridge(bridge, [id, showMenu](SimDock& dock) {
            std::lock_guard lock(dock.mutex_);
            return dock.pressMenuEntryLocked(id, showMenu);
          });
        };
      };
      tree.setAction(id, ax::kPress, press(false));
      // The definition is copied because presses and fills come later and look the entry up by its
      // element. Elements without a record here answer "invalid element" in pressMenuEntryLocked.
      MenuState::Entry record{entry};
      if (entry.hasSubmenu) {
        if (!entry.showMenuUnsupported) tree.setAction(id, ax::kShowMenu, press(true));
        record.submenu = addMenu(id);
      }
      state.entries.insert_or_assign(id, std::move(record));
    }
    if (state.openMenu.reportsVisibleChildren)
      tree.setAttribute(menu, "AXVisibleChildren", std::move(visible));
  };
  auto build = [&] {
    // Only the first menu follows attachedTo; a second menu always hangs from the item itself.
    ObjectId parent = state.item;
    if (state.openMenu.attachedTo == SimDockMenu::Parent::application)
      parent = SimAccessibilityTree::kApplicationObject;
    if (state.openMenu.attachedTo == SimDockMenu::Parent::list) parent = layout_.list;
    ObjectId menu = addMenu(parent);
    fill(menu, state.openMenu.entries);
    state.roots = {menu};
    if (state.openMenu.foreignItemInside) {
      ObjectId foreign = tree.addNode(menu, ax::kDockItemRole);
      tree.setAttribute(foreign, ax::kSubrole, std::string(ax::kApplicationDockItem));
      tree.setAttribute(foreign, ax::kTitle, "Foreign");
      tree.setAttribute(foreign, ax::kURL, Url::fileURL("/Applications/Foreign.app", true));
    }
    if (state.openMenu.secondMenuOnItem) {
      ObjectId second = addMenu(state.item);
      fill(second, {leaf("Second")});
      state.roots.push_back(second);
    }
  };

  if (!state.appearedAt) {
    if (now < state.appearsAt) return;
    build();
    // The due time is recorded, not the time of this call, so a replacement counts from when the
    // menu should have appeared. Due at 10.3 and replaced after 1, it changes at 11.3 however late
    // the first message arrives.
    state.appearedAt = state.appearsAt;
  }
  if (state.openMenu.replacedAfter && !state.replaced &&
      now >= *state.appearedAt + *state.openMenu.replacedAfter) {
    for (ObjectId root : state.roots) tree.removeNode(root);
    // The new elements get new records, so fills requested on the old ones are dropped and a
    // submenu must be pressed again. The replaced flag lets this happen once for each opening.
    state.entries.clear();
    build();
    state.replaced = true;
  }
  // Due fills are collected first because fill adds records to the same map this loop walks.
  // Marking an entry as filled keeps its submenu from being filled twice.
  std::vector<std::pair<ObjectId, std::vector<SimDockMenuEntry>>> due;
  for (auto& [id, entry] : state.entries) {
    if (entry.submenu && entry.fillAt && !entry.filled && now >= *entry.fillAt) {
      entry.filled = true;
      due.emplace_back(entry.submenu, entry.definition.submenu);
    }
  }
  for (const auto& [submenu, entries] : due) fill(submenu, entries);
}

AXError SimDock::cancelMenuLocked(ObjectId menu) {
  (void)menu;
  // A scene can make the cancel fail, and the menu then stays open. Otherwise a cancel on any menu
  // element, a submenu included, closes the whole menu.
  if (menus_->openMenu.cancelAnswer != AXError::success) return menus_->openMenu.cancelAnswer;
  closeMenuLocked();
  return AXError::success;
}

AXError SimDock::pressMenuEntryLocked(ObjectId entryObject, bool showMenu) {
  MenuState& state = *menus_;
  auto found = state.entries.find(entryObject);
  if (found == state.entries.end()) return AXError::invalidUIElement;
  MenuState::Entry& entry = found->second;
  // The scene's answer comes before everything else: an entry with an error here neither fills its
  // submenu nor records a command.
  if (entry.definition.pressAnswer != AXError::success) return entry.definition.pressAnswer;
  if (entry.submenu) {
    // Only the first press starts the clock: pressed at 5 with a delay of 0.2 the submenu fills at
    // 5.2, and a press at 5.1 does not move that. A submenu that never fills still answers
    // success.
    if (!entry.fillAt && !entry.definition.submenuNeverFills)
      entry.fillAt = host_.dispatch.now() + entry.definition.fillDelay;
    // Settling may replace the menu and clear the records, so the entry must not be used after
    // this call.
    settleMenusLocked();
    return AXError::success;
  }
  if (showMenu || !entry.definition.enabled) return AXError::cannotComplete;
  auto item = std::find_if(layout_.items.begin(), layout_.items.end(),
                           [&](const SimDockItem& i) { return i.object == state.item; });
  if (item == layout_.items.end()) return AXError::invalidUIElement;
  state.commands.push_back({item->title, entry.definition.title});
  // Closing the menu clears the entry and the open item's id, so what is needed afterwards is
  // copied out first.
  const bool removes = entry.definition.removesFromDock;
  const SimDockItem target = *item;
  closeMenuLocked();
  if (removes) scheduleRemovalLocked(target);
  return AXError::success;
}

// Harmless when nothing is open. A menu still waiting to appear has no roots, so forgetting its
// item is enough to cancel it.
void SimDock::closeMenuLocked() {
  MenuState& state = *menus_;
  if (tree_) {
    for (ObjectId root : state.roots) tree_->removeNode(root);
  }
  state.forgetOpenMenu();
}

// The removal settings are read now, so a later setRemoval does not change a removal under way.
// Tree and file have separate delays, and one left unset skips that half: with only treeDelay the
// preference file keeps the tile.
void SimDock::scheduleRemovalLocked(const SimDockItem& item) {
  if (!item.url) return;
  const Url url = *item.url;
  const SimDockRemoval removal = menus_->removal;
  const uint64_t generation = launchGeneration_;
  std::weak_ptr<SimDockBridge> bridge = bridge_;
  platform::Queue& queue = host_.dispatch.globalQueue(platform::QueuePriority::utility);
  if (removal.treeDelay) {
    queue.asyncAfter(*removal.treeDelay, [bridge, url, generation] {
      throughBridge(bridge, [&](SimDock& dock) {
        std::lock_guard lock(dock.mutex_);
        // Applies only to the launch in which the entry was pressed; a tree from another launch is
        // left alone.
        if (dock.running_ && dock.launchGeneration_ == generation) dock.dropTileLocked(url);
        return AXError::success;
      });
    });
  }
  if (removal.fileDelay) {
    // The file change is not tied to a launch, so it goes ahead even if the Dock has quit or
    // relaunched meanwhile. Unlike the tree change, it calls the Dock without taking mutex_ first.
    queue.asyncAfter(*removal.fileDelay, [bridge, url, keeps = removal.keepsInRecents] {
      throughBridge(bridge, [&](SimDock& dock) {
        dock.dropTileFromFile(url, keeps);
        return AXError::success;
      });
    });
  }
}

}  // namespace velmora::sim
