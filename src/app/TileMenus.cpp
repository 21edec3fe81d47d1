/*
 * Builds the context menus of a bar's tiles and pops them up. One builder turns a list read from
 * the Dock into a menu whose choices report a path of indexes; the other decides from the entry's
 * kind, the running applications and the folder's contents which basic commands to offer. Both
 * hand choices back through callbacks copied into the items' actions, so a menu does not point
 * back at the caller's command set. Apart from one constant table nothing is kept between calls. A
 * caller builds a menu, may put the unavailable header above it, and then pops it up at the event
 * or at the tile.
 */
#include "app/TileMenus.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "kit/Event.h"
#include "kit/View.h"
#include "kit/Window.h"
#include "kit/WorkspaceIcon.h"
#include "model/DockPinDragSession.h"

namespace velmora {

namespace {

// The Finder is treated apart in the basic menu: it gets neither "Quit" nor the app form of
// "Remove from Dock".
constexpr const char* kFinderBundleIdentifier = "com.apple.finder";

// The stack options offered for a pinned folder: the Dock's preference key and its (title, value)
// choices.
struct StackOptionChoice {
  const char* title;
  std::int64_t value;
};
struct StackOptionMenu {
  const char* title;
  const char* key;
  std::vector<StackOptionChoice> choices;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<StackOptionMenu>& stackOptionMenus() {
  static const std::vector<StackOptionMenu> menus = {
      {"View Content As", "showas", {{"Automatic", 0}, {"Fan", 1}, {"Grid", 2}, {"List", 3}}},
      {"Sort By",
       "arrangement",
       {{"Name", 1}, {"Date Added", 2}, {"Date Modified", 3}, {"Date Created", 4}, {"Kind", 5}}},
      {"Display As", "displayas", {{"Stack", 0}, {"Folder", 1}}},
  };
  return menus;
}

// Gives the value that is compared with the choices of the same key. The last line serves
// "displayas" but answers for any other key too, so a new option in the table needs its own branch
// here.
std::int64_t currentStackValue(const std::string& key, const DockStackOptions& options) {
  if (key == "showas") return rawValue(options.style);
  if (key == "arrangement") return rawValue(options.sort);
  return options.folderIcon ? 1 : 0;
}

std::string lowercased(std::string text) {
  // The parameter is an unsigned char because std::tolower is undefined for negative values, which
  // bytes of non-ASCII text can be as plain chars.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::shared_ptr<kit::MenuItem> commandItem(std::string title, std::function<void()> action) {
  auto item = std::make_shared<kit::MenuItem>(std::move(title), "");
  item->setAction(std::move(action));
  return item;
}

std::shared_ptr<kit::MenuItem> disabledLine(std::string title) {
  auto item = std::make_shared<kit::MenuItem>(std::move(title), "");
  item->setEnabled(false);
  return item;
}

bool isOthersPin(const DockEntry& entry) {
  return DockPinDragSession::pinGUID(entry.id, DockPinSection::others).has_value();
}

// Adds one parent item per option, each with a submenu of its choices. The submenus get the
// delegate as well, so that it hears of their opening and closing as it does for the outer menu.
void appendStackOptionMenus(kit::Menu& menu, const DockStackOptions& options,
                            const BasicTileMenuCommands& commands,
                            const std::weak_ptr<kit::MenuDelegate>& delegate) {
  for (const StackOptionMenu& option : stackOptionMenus()) {
    auto submenu = std::make_shared<kit::Menu>(option.title);
    submenu->setDelegate(delegate);
    const std::int64_t current = currentStackValue(option.key, options);
    for (const StackOptionChoice& choice : option.choices) {
      // The action owns copies of the callback, key and value, since it runs long after this loop
      // has ended.
      auto item = commandItem(
          choice.title, [set = commands.setStackOption, key = std::string(option.key), value = choice.value] {
            if (set) set(key, value);
          });
      // The mark goes to the choice equal to the current value: an arrangement of 2 marks "Date
      // Added". A current value that matches no choice leaves the submenu without a mark.
      item->setState(choice.value == current ? kit::MenuItemState::on : kit::MenuItemState::off);
      submenu->addItem(std::move(item));
    }
    auto parent = std::make_shared<kit::MenuItem>(option.title, "");
    parent->setSubmenu(std::move(submenu));
    menu.addItem(std::move(parent));
  }
}

// There are three outcomes: a folder that cannot be listed gives one disabled line, an empty
// folder adds nothing, not even the separator, and otherwise a separator and the items follow.
void appendFolderItems(kit::Menu& menu, const Url& folder, platform::Services& services,
                       const BasicTileMenuCommands& commands) {
  auto items = newestFolderItems(folder, services.files, kFolderMenuItemLimit);
  if (!items) {
    menu.addItem(disabledLine(kFolderUnlisted));
    return;
  }
  if (items->empty()) return;
  menu.addItem(kit::MenuItem::separatorItem());
  for (const Url& url : *items) {
    auto item = commandItem(url.lastPathComponent(), [open = commands.openItem, url] {
      if (open) open(url);
    });
    item->setImage(kit::workspaceIcon(services.workspace, url.path(), kFolderMenuIconSize)
                       .withSize(Size(kFolderMenuIconSize, kFolderMenuIconSize)));
    menu.addItem(std::move(item));
  }
}

}  // namespace

bool mayShowNativeMenu(DockEntryKind kind) {
  switch (kind) {
    case DockEntryKind::app:
    case DockEntryKind::folder:
    case DockEntryKind::file:
    case DockEntryKind::url:
    case DockEntryKind::trash:
      return true;
    // Kinds not named above, such as windows and handoff entries, get no native menu, and a new
    // kind gets none until it is added to the list.
    default:
      return false;
  }
}

kit::MenuItemState nativeMenuItemState(const std::string& mark) {
  if (mark.empty()) return kit::MenuItemState::off;
  return mark == "-" ? kit::MenuItemState::mixed : kit::MenuItemState::on;
}

// Works recursively: each level extends the parent's path by the item's index, so the second child
// of the third top-level item reports {2, 1}.
std::shared_ptr<kit::Menu> buildNativeMenu(const std::vector<NativeDockMenuItem>& items,
                                           const MenuPath& parentPath,
                                           const std::weak_ptr<kit::MenuDelegate>& delegate,
                                           const std::function<void(const MenuPath&)>& choose) {
  auto menu = std::make_shared<kit::Menu>();
  // Automatic enabling is turned off so that the enabled flags copied from the Dock's items stand.
  menu->setAutoenablesItems(false);
  menu->setDelegate(delegate);
  for (std::size_t index = 0; index < items.size(); ++index) {
    const NativeDockMenuItem& source = items[index];
    // A separator is skipped but still uses up its index, because paths count positions in the
    // source list. In "Open", separator, "Quit", the last item has the path {2}, not {1}.
    if (source.separator) {
      menu->addItem(kit::MenuItem::separatorItem());
      continue;
    }
    // The parent's path is copied for each item, so siblings start from the same prefix.
    MenuPath path = parentPath;
    path.push_back(static_cast<int>(index));
    auto item = commandItem(source.title, [choose, path] {
      if (choose) choose(path);
    });
    item->setEnabled(source.enabled);
    item->setState(nativeMenuItemState(source.mark));
    // In AppKit's menus a capital letter as key equivalent implies Shift, so the letter is lowered
    // and the modifiers are left to the mask.
    item->setKeyEquivalent(lowercased(source.keyEquivalent));
    item->setKeyEquivalentModifierMask(menuItemModifierFlags(source));
    item->setAlternate(source.alternate);
    if (!source.children.empty()) item->setSubmenu(buildNativeMenu(source.children, path, delegate, choose));
    menu->addItem(std::move(item));
  }
  return menu;
}

void insertNativeMenuUnavailableHeader(kit::Menu& menu) {
  // Both insertions go to index 0, so they run in reverse: the header put in second pushes the
  // separator to index 1, and the former first item ends up at index 2.
  menu.insertItem(kit::MenuItem::separatorItem(), 0);
  auto header = disabledLine(kNativeMenuUnavailableHeader);
  menu.insertItem(std::move(header), 0);
}

bool runningAppMatchesEntry(const platform::RunningApplication& app, const DockEntry& entry) {
  if (app.isTerminated) return false;
  // Without the test for an identifier, an entry and an application that both lack one would count
  // as equal. When the identifiers do not match, the bundle URLs still decide.
  if (entry.bundleID && app.bundleIdentifier == entry.bundleID) return true;
  return entry.url && app.bundleURL && app.bundleURL->standardized() == entry.url->standardized();
}

std::optional<std::vector<Url>> newestFolderItems(const Url& folder, platform::Files& files,
                                                  std::size_t limit) {
  auto enumerator =
      files.enumerator(folder, {.skipsSubdirectoryDescendants = true, .skipsHiddenFiles = true});
  if (!enumerator) return std::nullopt;
  struct Dated {
    Url url;
    double date;
  };
  std::vector<Dated> listed;
  // The whole listing is read and dated before the limit applies, since the newest item may come
  // last. Of 40 items with a limit of 25, all 40 are sorted and 25 returned.
  while (auto url = enumerator->nextObject()) {
    // Negative infinity sorts behind any real date and, unlike NaN, keeps the comparison below a
    // valid ordering.
    const double date =
        files.resourceValues(*url).contentModificationDate.value_or(-std::numeric_limits<double>::infinity());
    listed.push_back({std::move(*url), date});
  }
  std::stable_sort(listed.begin(), listed.end(),
                   [](const Dated& a, const Dated& b) { return a.date > b.date; });
  std::vector<Url> newest;
  for (std::size_t index = 0; index < listed.size() && index < limit; ++index)
    newest.push_back(listed[index].url);
  return newest;
}

std::shared_ptr<kit::Menu> buildBasicTileMenu(const DockEntry& entry, platform::Services& services,
                                              const std::function<DockStackOptions()>& stackOptions,
                                              const BasicTileMenuCommands& commands,
                                              const std::weak_ptr<kit::MenuDelegate>& delegate) {
  auto menu = std::make_shared<kit::Menu>(entry.title);
  menu->setDelegate(delegate);
  const char* openTitle = entry.kind == DockEntryKind::window   ? "Restore Window"
                          : entry.kind == DockEntryKind::folder ? "Open in Finder"
                                                                : "Open";
  menu->addItem(commandItem(openTitle, commands.open));
  // Windows and handoff entries end here with their single command; what follows deals with
  // applications, files and pins.
  if (entry.kind == DockEntryKind::window || entry.kind == DockEntryKind::handoff) return menu;

  const bool app = entry.kind == DockEntryKind::app;
  const bool finder = entry.bundleID == kFinderBundleIdentifier;
  // One reading of the running applications serves both the "Hide" and "Quit" commands and the
  // test for "Remove from Dock", so the two cannot disagree.
  const std::vector<platform::RunningApplication> running = services.workspace.runningApplications();
  if (app && entry.bundleID) {
    auto first = std::find_if(running.begin(), running.end(), [&](const auto& candidate) {
      return !candidate.isTerminated && candidate.bundleIdentifier == entry.bundleID;
    });
    if (first != running.end()) {
      // The process identifier is copied because the list that the iterator points into ends with
      // this function.
      const int pid = first->processIdentifier;
      menu->addItem(commandItem(first->isHidden ? "Show" : "Hide", [toggle = commands.toggleHidden, pid] {
        if (toggle) toggle(pid);
      }));
      if (!finder) {
        menu->addItem(commandItem("Quit", [quit = commands.quit, pid] {
          if (quit) quit(pid);
        }));
      }
    }
  }
  const bool runs = std::any_of(running.begin(), running.end(), [&](const auto& candidate) {
    return runningAppMatchesEntry(candidate, entry);
  });
  // An application is offered for removal just while it is not running. This test also accepts a
  // match by bundle URL, whereas "Hide" and "Quit" above need a matching identifier.
  if (app && !runs && !finder) {
    menu->addItem(kit::MenuItem::separatorItem());
    menu->addItem(commandItem("Remove from Dock", commands.removeAppPin));
  }
  const bool pinnedOther = isOthersPin(entry);
  const bool othersKind = entry.kind == DockEntryKind::folder || entry.kind == DockEntryKind::file ||
                          entry.kind == DockEntryKind::url;
  if (othersKind && pinnedOther) {
    menu->addItem(kit::MenuItem::separatorItem());
    menu->addItem(commandItem("Remove from Dock", commands.removeOthersPin));
  }
  const bool folderWithURL = entry.kind == DockEntryKind::folder && entry.url;
  // An empty stackOptions function falls back to default options. A folder that is not pinned
  // skips the options but still lists its items below.
  if (folderWithURL && pinnedOther) {
    appendStackOptionMenus(*menu, stackOptions ? stackOptions() : DockStackOptions{}, commands, delegate);
  }
  if (folderWithURL) appendFolderItems(*menu, *entry.url, services, commands);
  if (entry.url && entry.url->isFileURL() && entry.kind != DockEntryKind::trash) {
    menu->addItem(kit::MenuItem::separatorItem());
    menu->addItem(commandItem("Show in Finder", [reveal = commands.revealInFinder, url = *entry.url] {
      if (reveal) reveal(url);
    }));
  }
  menu->addItem(kit::MenuItem::separatorItem());
  menu->addItem(disabledLine(kPinDragHint));
  return menu;
}

std::optional<Point> eventScreenLocation(const kit::Event* event) {
  if (!event) return std::nullopt;
  const Point location = event->locationInWindow();
  // An event without a window is taken to carry screen coordinates already.
  return event->window() ? event->window()->convertPointToScreen(location) : location;
}

void popUpTileMenu(kit::Menu& menu, platform::Services& services, const std::optional<Point>& eventLocation,
                   const kit::View& tile, bool activateFirst) {
  if (activateFirst) services.application.activate(true);
  if (eventLocation) {
    menu.popUpContextMenu(services, *eventLocation);
    return;
  }
  const Rect bounds = tile.bounds();
  // Converting to a null view gives window coordinates, which the next line turns into screen
  // coordinates. The y axis points up, so maxY is the tile's top edge.
  Point location = tile.convertPointToView(Point(bounds.midX(), bounds.maxY()), nullptr);
  if (kit::Window* window = tile.window()) location = window->convertPointToScreen(location);
  menu.popUp(services, std::nullopt, location);
}

}  // namespace velmora
