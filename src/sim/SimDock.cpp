/*
 * Simulates the Dock as a process whose Accessibility tree is built from a preference file, the
 * running applications and the minimized windows and Handoff items added to it. Launching reads
 * the preferences into a snapshot, and updateTreeLocked turns that snapshot into a layout and tree
 * elements, again whenever the processes or items change. Presses and signals come back through a
 * bridge that outside callbacks hold weakly. Those callbacks lock the bridge first and mutex_
 * second; methods ending in Locked expect mutex_ to be held. Badges have a lock of their own.
 */
#include "sim/SimDock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <map>
#include <set>
#include <utility>

#include "sim/Bookmark.h"
#include "sim/SimDockMenuState.h"

namespace velmora::sim {

using platform::AXError;
using platform::AXValue;
namespace ax = platform::ax;

namespace {

// Added on both sides of the tiles and at both ends of the row: tiles of 64 give a list 72 thick.
constexpr double kListPadding = 4;
// Counted after applications that already have a tile are passed over, so those take no place
// among the recents.
constexpr std::size_t kMaximumRecents = 3;

enum class TileKind { app, folder, file, url, spacer, smallSpacer, separator };

// Every kind but the spacers and the separator must have a url: shownItemsLocked dereferences it
// unchecked, and readTile returns no such tile without one.
struct Tile {
  TileKind kind = TileKind::app;
  std::string title;
  std::optional<Url> url;
  std::optional<std::string> bundleIdentifier;
};

// Accepts a null dictionary and gives null for a missing key or a value that is not a string, so
// lookups can be chained without checks between them.
const std::string* stringMember(const PlistValue* dictionary, std::string_view key) {
  const PlistValue* value = dictionary ? dictionary->find(key) : nullptr;
  return value ? value->string() : nullptr;
}

std::string titleFromUrl(const Url& url) {
  if (url.isFileURL()) return url.deletingPathExtension().lastPathComponent();
  if (auto host = url.host()) return *host;
  return url.absoluteString();
}

// The Dock's own reading of one tile: enough to show it, no more.
std::optional<Tile> readTile(const PlistValue& tile, bool appSide, const std::string& home,
                             const DiskRoot& disk) {
  const std::string* typeText = stringMember(&tile, "tile-type");
  // A tile without a type counts as a file tile, while an unknown type is dropped below.
  std::string type = typeText ? *typeText : "file-tile";
  if (type == "spacer-tile") return Tile{TileKind::spacer};
  if (type == "small-spacer-tile") return Tile{TileKind::smallSpacer};
  if (type == "separator-tile") return Tile{TileKind::separator};
  if (type != "file-tile" && type != "directory-tile" && type != "url-tile") return std::nullopt;

  const PlistValue* data = tile.find("tile-data");
  // Data of the wrong type is treated as absent, so the lookups below need to handle only null.
  if (data && !data->isDictionary()) data = nullptr;
  Tile result;
  if (const std::string* id = stringMember(data, "bundle-identifier"); id && !id->empty())
    result.bundleIdentifier = *id;

  // A web tile keeps its address under "url", as a string or in the same form as "file-data".
  const std::string* text = stringMember(data ? data->find("file-data") : nullptr, "_CFURLString");
  if (!text) text = stringMember(data, "url");
  if (!text) text = stringMember(data ? data->find("url") : nullptr, "_CFURLString");
  if (text && !text->empty()) {
    // Plain paths and paths under the home folder become file URLs even when nothing exists there.
    // Other text has to parse as a URL.
    if (text->front() == '/' || text->front() == '~') {
      std::string path = Url::expandingTilde(*text, home);
      result.url = Url::fileURL(path, disk.fileExists(path).isDirectory);
    } else if (auto parsed = Url::parse(*text)) {
      result.url = *parsed;
    }
  }
  // The bookmark is consulted only when the text gave no URL, and its path counts only if it
  // exists on the disk.
  if (!result.url && data) {
    if (const PlistValue* book = data->find("book"); book && book->data()) {
      if (auto path = resolveBookmarkPath(*book->data()); path && disk.fileExists(*path).exists) {
        result.url = Url::fileURL(*path, disk.fileExists(*path).isDirectory);
      }
    }
  }
  if (!result.url) return std::nullopt;

  const std::string* label = stringMember(data, "file-label");
  if (!label) label = stringMember(data, "label");
  result.title = label && !label->empty() ? *label : titleFromUrl(*result.url);

  const PlistValue* fileType = data ? data->find("file-type") : nullptr;
  // The order of these tests matters. A web address is a URL item on either side of the Dock, and
  // the application side is tested before the folder test because an application bundle is itself
  // a directory.
  if (!result.url->isFileURL() || type == "url-tile") {
    result.kind = TileKind::url;
  } else if (appSide) {
    result.kind = TileKind::app;
  } else if (type == "directory-tile" || (fileType && fileType->integer() == 2) ||
             disk.fileExists(result.url->path()).isDirectory) {
    result.kind = TileKind::folder;
  } else {
    result.kind = TileKind::file;
  }
  return result;
}

std::vector<Tile> readTiles(const PlistValue::Dictionary& domain, std::string_view key, bool appSide,
                            const std::string& home, const DiskRoot& disk) {
  std::vector<Tile> tiles;
  auto it = domain.find(key);
  if (it == domain.end() || !it->second.array()) return tiles;
  // Entries that are not dictionaries or cannot be read are left out one by one; the rest keep
  // their order.
  for (const PlistValue& tile : *it->second.array()) {
    if (!tile.isDictionary()) continue;
    if (auto read = readTile(tile, appSide, home, disk)) tiles.push_back(std::move(*read));
  }
  return tiles;
}

// Badges and press results are kept by bundle path, written the way a URL's path is.
std::string appKey(std::string_view appPath) {
  return Url::fileURL(appPath, true).path();
}

// The item key of a minimized window or Handoff item: its elements stay while it stays.
std::string extraItemKey(int id) {
  return "extra:" + std::to_string(id);
}

bool isRunningProcess(const std::vector<platform::RunningApplication>& running, int32_t pid) {
  return std::any_of(running.begin(), running.end(),
                     [&](const auto& app) { return app.processIdentifier == pid && !app.isTerminated; });
}

// The fallback serves both a missing key and a value that is not a boolean.
bool readBool(const PlistValue::Dictionary& domain, std::string_view key, bool fallback) {
  auto it = domain.find(key);
  if (it == domain.end()) return fallback;
  return it->second.boolean().value_or(fallback);
}

}  // namespace

// A snapshot taken at launch. Later changes to the file show only after the next launch, and
// dropTileLocked edits the snapshot without touching the file.
struct SimDock::Preferences {
  std::vector<Tile> apps;
  std::vector<Tile> others;
  std::vector<Tile> recents;
  std::string orientation = "bottom";
  double tileSize = 64;
  bool showRecents = true;
};

// One item the Dock shows, as its preferences and the running apps give it.
struct SimDock::ShownItem {
  // The item's identity from one update to the next: an item with the same key keeps its
  // Accessibility element even if its title or place changes.
  std::string key;
  std::string subrole;
  std::string title;
  std::optional<Url> url;
  std::optional<std::string> bundleIdentifier;
  double length = 1;  // along the Dock, in tiles
  bool pressable = true;
};

// Read by the tiles' status-label answers on whatever thread asks; its own lock, so that a read
// never waits for the Dock.
struct SimDock::BadgeBoard {
  std::mutex mutex;
  std::map<std::string, SimDockBadge, std::less<>> badges;
  // Raised by setBadge and added into drawingChangeCount, so a new badge counts as a drawing
  // change although the layout stays the same.
  std::atomic<std::uint64_t> changes{0};

  platform::AXResult<AXValue> answer(std::string_view key) {
    std::lock_guard lock(mutex);
    auto it = badges.find(key);
    // An application that never had a badge set answers like one whose badge is none. The answer
    // is copied out while the lock is held.
    return it == badges.end() ? SimDockBadge::none().answer : it->second.answer;
  }
};

SimDock::SimDock(Host host, SimDockOptions options)
    : host_(std::move(host)),
      options_(std::move(options)),
      badges_(std::make_shared<BadgeBoard>()),
      preferences_(std::make_unique<Preferences>()),
      menus_(std::make_unique<MenuState>()) {
  bridge_ = std::make_shared<SimDockBridge>();
  // The raw pointer is read and cleared only under the bridge's mutex. Callbacks keep the bridge
  // weakly and look here before they touch the Dock.
  bridge_->dock = this;
}

SimDock::~SimDock() {
  // Waits for a callback that is inside the Dock to finish. A callback that gets the mutex
  // afterwards finds null and turns back.
  std::lock_guard lock(bridge_->mutex);
  bridge_->dock = nullptr;
}

void SimDock::setOptions(SimDockOptions options) {
  std::lock_guard lock(mutex_);
  options_ = std::move(options);
  // Of the new options only the latency reaches a running tree at once. The display or the item
  // hash wait for the next update, the decoy groups and the list depth for the next launch.
  if (tree_) tree_->setDefaultLatency(options_.latency);
}

SimDockOptions SimDock::options() const {
  std::lock_guard lock(mutex_);
  return options_;
}

void SimDock::launch() {
  std::lock_guard lock(mutex_);
  // During the gap of a restart this does nothing, as the scheduled block will launch the Dock.
  if (!running_ && !relaunchPending_) launchLocked();
}

void SimDock::quit() {
  std::lock_guard lock(mutex_);
  relaunchPending_ = false;
  // Makes a relaunch that is already scheduled stale; its block compares the generation it was
  // given with this one.
  ++launchGeneration_;
  if (running_) terminateLocked();
}

// Ends the process now and launches the new one after restartGap seconds from a background queue.
// A Dock that is not running is left alone, so a second restart during the gap changes nothing.
void SimDock::restart() {
  std::unique_lock lock(mutex_);
  if (!running_) return;
  terminateLocked();
  // Must follow terminateLocked and come before the unlock, so that a launch called in the gap
  // sees the pending relaunch.
  relaunchPending_ = true;
  uint64_t generation = ++launchGeneration_;
  std::weak_ptr<SimDockBridge> bridge = bridge_;
  double gap = options_.restartGap;
  lock.unlock();
  host_.dispatch.globalQueue(platform::QueuePriority::utility).asyncAfter(gap, [bridge, generation] {
    auto shared = bridge.lock();
    if (!shared) return;
    std::lock_guard bridgeLock(shared->mutex);
    if (!shared->dock) return;
    SimDock& dock = *shared->dock;
    std::lock_guard dockLock(dock.mutex_);
    // The flag alone would not do. If a restart at generation 1 is followed by quit (2), launch
    // and another restart (3), the flag is set again when the first block runs, but 1 differs from
    // 3 and the launch is left to the later block.
    if (dock.relaunchPending_ && dock.launchGeneration_ == generation) dock.launchLocked();
  });
}

platform::RunningApplication SimDock::dockApplication() const {
  platform::RunningApplication app;
  app.bundleIdentifier = kDockBundleIdentifier;
  app.bundleURL = Url::fileURL(options_.bundlePath, true);
  app.localizedName = "Dock";
  // An accessory application gets no tile from the list of running applications, which takes only
  // regular ones.
  app.activationPolicy = platform::ActivationPolicy::accessory;
  app.launchDate = host_.dispatch.wallNow();
  return app;
}

void SimDock::launchLocked() {
  relaunchPending_ = false;
  std::weak_ptr<SimDockBridge> bridge = bridge_;
  // The pid is known only once launched; the handler learns it from the table's call.
  auto pidCell = std::make_shared<int32_t>(0);
  // The handler passes on the pid of the launch it belongs to, not the current pid_, so
  // handleSignal can answer ESRCH for a process that a restart has replaced.
  pid_ = host_.processes.launch(dockApplication(), [bridge, pidCell](int signal) {
    auto shared = bridge.lock();
    if (!shared) return ESRCH;
    std::unique_lock bridgeLock(shared->mutex);
    if (!shared->dock) return ESRCH;
    return shared->dock->handleSignal(*pidCell, signal);
  });
  *pidCell = pid_;
  running_ = true;
  ++launches_;
  // The steps below depend on their order: the preferences, the tree and the list element must all
  // exist before updateTreeLocked adds the items.
  readPreferencesLocked();
  tree_ = std::make_shared<SimAccessibilityTree>(pid_);
  tree_->setDefaultLatency(options_.latency);
  tree_->setAttribute(SimAccessibilityTree::kApplicationObject, ax::kTitle, "Dock");
  for (int group = 0; group < options_.decoyGroups; ++group) {
    auto parent = SimAccessibilityTree::kApplicationObject;
    // Each decoy is a chain of nested groups with at least one level, so a depth of 0 still yields
    // a group. Two decoys of depth 3 make six elements.
    for (int level = 0; level < std::max(1, options_.decoyDepth); ++level)
      parent = tree_->addNode(parent, ax::kGroupRole);
  }
  layout_ = SimDockLayout{};
  ++layoutChanges_;
  layout_.processIdentifier = pid_;
  auto listParent = SimAccessibilityTree::kApplicationObject;
  // With a depth of 0 the list hangs directly from the application element.
  for (int level = 0; level < options_.listDepth; ++level)
    listParent = tree_->addNode(listParent, ax::kGroupRole);
  layout_.list = tree_->addNode(listParent, ax::kListRole);
  // Object ids belong to one tree. Leftover keys would make updateTreeLocked look up elements of
  // the previous process.
  itemKeys_.clear();
  menus_->forgetOpenMenu();
  loadMenuTitlesLocked();
  updateTreeLocked(host_.processes.runningApplications());
}

// Leaves relaunchPending_ to its callers: quit clears it beforehand and restart sets it
// afterwards.
void SimDock::terminateLocked() {
  running_ = false;
  host_.processes.terminate(pid_);
  tree_.reset();
  itemKeys_.clear();
  menus_->forgetOpenMenu();
  layout_ = SimDockLayout{};
  ++layoutChanges_;
  // Null tells the observer that there is no Dock to draw. It is called with mutex_ held, as it is
  // after each update.
  if (layoutObserver_) layoutObserver_(nullptr);
}

void SimDock::setLayoutObserver(LayoutObserver observer) {
  std::lock_guard lock(mutex_);
  layoutObserver_ = std::move(observer);
  // A new observer gets the current state at once and need not wait for the next change.
  if (layoutObserver_) layoutObserver_(running_ ? &layout_ : nullptr);
}

// Only SIGHUP follows the hangUp option; every other signal restarts the Dock. The result is 0 or
// an errno value.
int SimDock::handleSignal(int32_t pid, int signal) {
  SimDockOptions::HangUp response;
  {
    // The lock ends with this block because restart takes mutex_ itself.
    std::lock_guard lock(mutex_);
    if (!running_ || pid != pid_) return ESRCH;
    response = signal == SIGHUP ? options_.hangUp : SimDockOptions::HangUp::restart;
  }
  switch (response) {
    case SimDockOptions::HangUp::refuse:
      return EPERM;
    case SimDockOptions::HangUp::ignore:
      return 0;
    case SimDockOptions::HangUp::restart:
      break;
  }
  // Called with the bridge held: restart only schedules the relaunch, it does not run it here.
  restart();
  return 0;
}

std::optional<int32_t> SimDock::processIdentifier() const {
  std::lock_guard lock(mutex_);
  if (!running_) return std::nullopt;
  return pid_;
}

int SimDock::launchCount() const {
  std::lock_guard lock(mutex_);
  return launches_;
}

std::vector<std::string> SimDock::pressLog() const {
  std::lock_guard lock(mutex_);
  return presses_;
}

// Needs neither mutex_ nor a tree update: the status label is computed when it is read. A badge
// may be set before its application has a tile.
void SimDock::setBadge(std::string_view appPath, SimDockBadge badge) {
  std::lock_guard lock(badges_->mutex);
  badges_->badges.insert_or_assign(appKey(appPath), std::move(badge));
  ++badges_->changes;
}

std::optional<std::string> SimDock::badgeText(std::string_view appPath) const {
  const auto answer = badges_->answer(appKey(appPath));
  // An answer that failed or holds something other than a string gives no text.
  const std::string* text = answer.succeeded() ? answer.value.string() : nullptr;
  return text ? std::optional(*text) : std::nullopt;
}

void SimDock::setPressResult(std::string_view appPath, AXError result) {
  std::lock_guard lock(mutex_);
  pressResults_.insert_or_assign(appKey(appPath), result);
}

int SimDock::addMinimizedWindow(SimDockMinimizedWindow window) {
  std::lock_guard lock(mutex_);
  // Windows and Handoff items share one counter, so an id names an item without saying its kind.
  // An item added while the Dock is not running is kept and appears at the next launch.
  const int id = nextExtraItem_++;
  extraItems_[id].window = std::move(window);
  if (running_) updateTreeLocked(host_.processes.runningApplications());
  return id;
}

int SimDock::addHandoffItem(SimDockHandoffItem item) {
  std::lock_guard lock(mutex_);
  const int id = nextExtraItem_++;
  extraItems_[id].handoff = std::move(item);
  if (running_) updateTreeLocked(host_.processes.runningApplications());
  return id;
}

void SimDock::removeItem(int id) {
  std::lock_guard lock(mutex_);
  // An unknown id erases nothing and so causes no update.
  if (extraItems_.erase(id) && running_) updateTreeLocked(host_.processes.runningApplications());
}

void SimDock::setItemPressResult(int id, AXError result) {
  std::lock_guard lock(mutex_);
  if (auto it = extraItems_.find(id); it != extraItems_.end()) it->second.pressResult = result;
}

SimAccessibilityTree::ObjectId SimDock::itemObject(int id) {
  std::lock_guard lock(mutex_);
  if (!running_) return 0;
  auto running = host_.processes.runningApplications();
  // Compares the process lists directly, so the keys searched below match the applications running
  // now.
  if (running != builtFor_) updateTreeLocked(running);
  for (std::size_t i = 0; i < itemKeys_.size(); ++i) {
    // itemKeys_ and layout_.items run in parallel: the key at an index belongs to the item at the
    // same index.
    if (itemKeys_[i] == extraItemKey(id)) return layout_.items[i].object;
  }
  return 0;
}

std::vector<SimDockMinimizedWindow> SimDock::restoredWindows() const {
  std::lock_guard lock(mutex_);
  return restoredWindows_;
}

// The pointer leads into extraItems_ and ends with the entry, so a caller must take what it needs
// before erasing it.
SimDock::ExtraItem* SimDock::extraItemLocked(const std::string& key) {
  for (auto& [id, item] : extraItems_) {
    if (extraItemKey(id) == key) return &item;
  }
  return nullptr;
}

std::vector<SimDockActivation> SimDock::activations() const {
  std::lock_guard lock(mutex_);
  return activations_;
}

void SimDock::followProcessesLocked() {
  // Every Accessibility message asks for the tree; the process list is copied only after a change.
  const std::uint64_t changes = host_.processes.changeCount();
  if (changes == processChangesSeen_) return;
  // The count is stored from before the list is copied. A process change between the two is then
  // noticed again at the next call instead of being missed.
  processChangesSeen_ = changes;
  auto running = host_.processes.runningApplications();
  // The count can move without a difference in the list; the tree is then left as it is.
  if (running != builtFor_) updateTreeLocked(running);
}

std::shared_ptr<SimAccessibilityTree> SimDock::accessibilityTree(int32_t processIdentifier) {
  std::lock_guard lock(mutex_);
  // A pid from before a restart gets no tree, even though a Dock is running.
  if (!running_ || processIdentifier != pid_) return nullptr;
  followProcessesLocked();
  settleMenusLocked();
  return tree_;
}

std::shared_ptr<SimAccessibilityTree> SimDock::tree() {
  std::lock_guard lock(mutex_);
  // Gives the tree as last updated, without following process changes; null while the Dock is not
  // running.
  return tree_;
}

std::optional<SimDockLayout> SimDock::layout() {
  std::lock_guard lock(mutex_);
  if (!running_) return std::nullopt;
  followProcessesLocked();
  return layout_;
}

std::optional<SimDock::Window> SimDock::window() {
  std::lock_guard lock(mutex_);
  if (!running_) return std::nullopt;
  followProcessesLocked();
  return Window{layout_.processIdentifier, layout_.listFrame};
}

std::uint64_t SimDock::drawingChangeCount() {
  std::lock_guard lock(mutex_);
  if (running_) followProcessesLocked();
  return layoutChanges_ + badges_->changes;
}

void SimDock::readPreferencesLocked() {
  Preferences prefs;
  PlistValue::Dictionary domain;
  // A file that is missing or is no dictionary leaves the domain empty, which gives no tiles and
  // the default settings.
  if (auto bytes = host_.disk.readFile(host_.preferenceFilePath)) {
    if (auto value = PlistValue::fromBytes(*bytes); value && value->dictionary())
      domain = *value->dictionary();
  }
  // Happens before any tile is read, so the Dock shows the rewritten preferences. The file is
  // written only if the callback changed something.
  if (options_.rewritePreferencesOnLaunch) {
    PlistValue::Dictionary rewritten = domain;
    options_.rewritePreferencesOnLaunch(rewritten);
    if (rewritten != domain) {
      domain = std::move(rewritten);
      host_.disk.writeFileAtomically(host_.preferenceFilePath, PlistValue(domain).toBinary());
    }
  }
  const std::string& home = host_.homeFolder;
  bool staticOnly = readBool(domain, "static-only", false);
  prefs.apps = readTiles(domain, "static-apps", true, home, host_.disk);
  // With static-only set, the user's own tiles are passed over on both sides, while the recents
  // are still read.
  if (!staticOnly) {
    auto user = readTiles(domain, "persistent-apps", true, home, host_.disk);
    prefs.apps.insert(prefs.apps.end(), user.begin(), user.end());
  }
  prefs.others = readTiles(domain, "static-others", false, home, host_.disk);
  if (!staticOnly) {
    auto user = readTiles(domain, "persistent-others", false, home, host_.disk);
    prefs.others.insert(prefs.others.end(), user.begin(), user.end());
  }
  prefs.recents = readTiles(domain, "recent-apps", true, home, host_.disk);
  if (auto it = domain.find("orientation"); it != domain.end() && it->second.string()) {
    // Any other word keeps the default at the bottom.
    const std::string& o = *it->second.string();
    if (o == "left" || o == "right" || o == "bottom") prefs.orientation = o;
  }
  if (auto it = domain.find("tilesize"); it != domain.end()) {
    // Sizes are held to 16 through 128: 200 becomes 128 and 10 becomes 16. A value that is not
    // finite or not a number keeps 64.
    if (auto n = it->second.number(); n && std::isfinite(*n)) prefs.tileSize = std::clamp(*n, 16.0, 128.0);
  }
  prefs.showRecents = readBool(domain, "show-recents", true);
  *preferences_ = std::move(prefs);
}

// Builds the row in its order on screen: Finder, kept applications, other running ones, recents,
// Handoff items, a separator, folders and files, minimized windows and the Trash. It reads state
// but changes none, so updateTreeLocked can compare the result with the previous items.
std::vector<SimDock::ShownItem> SimDock::shownItemsLocked(
    const std::vector<platform::RunningApplication>& running) const {
  const Preferences& prefs = *preferences_;
  std::vector<ShownItem> shown;
  std::set<std::string> shownApps;
  std::map<std::string, int> keyUses;
  auto add = [&](std::string key, std::string_view subrole, std::string title, std::optional<Url> url,
                 std::optional<std::string> bundle, double length = 1, bool pressable = true) {
    // Repeated keys are numbered in order: three spacers among the applications become
    // "apps-spacer", "apps-spacer#1" and "apps-spacer#2". Without this they would claim the same
    // element.
    int use = keyUses[key]++;
    if (use > 0) key += "#" + std::to_string(use);
    shown.push_back({std::move(key), std::string(subrole), std::move(title), std::move(url),
                     std::move(bundle), length, pressable});
  };
  auto addTile = [&](const Tile& tile, std::string_view side) {
    switch (tile.kind) {
      case TileKind::spacer:
        return add(std::string(side) + "spacer", ax::kSpacerDockItem, "", std::nullopt, std::nullopt, 1,
                   false);
      case TileKind::smallSpacer:
        return add(std::string(side) + "spacer", ax::kSpacerDockItem, "", std::nullopt, std::nullopt, 0.5,
                   false);
      case TileKind::separator:
        return add(std::string(side) + "separator", ax::kSeparatorDockItem, "", std::nullopt, std::nullopt,
                   0.25, false);
      case TileKind::app:
        // One tile for each application path. A kept application that is also running was added
        // first, so its second appearance stops here.
        if (!shownApps.insert(tile.url->path()).second) return;
        return add("app:" + tile.url->path(), ax::kApplicationDockItem, tile.title, tile.url,
                   tile.bundleIdentifier);
      case TileKind::folder:
        return add("other:" + tile.url->absoluteString(), ax::kFolderDockItem, tile.title, tile.url,
                   std::nullopt);
      case TileKind::file:
        return add("other:" + tile.url->absoluteString(), ax::kFileDockItem, tile.title, tile.url,
                   std::nullopt);
      case TileKind::url:
        return add("other:" + tile.url->absoluteString(), ax::kURLDockItem, tile.title, tile.url,
                   std::nullopt);
    }
  };

  addTile(Tile{TileKind::app, "Finder", Url::fileURL(kFinderBundlePath, true), "com.apple.finder"}, "apps-");
  for (const Tile& tile : prefs.apps) {
    // Finder already stands first, so a tile for it in the preferences is skipped by its
    // identifier, whatever its path.
    if (tile.bundleIdentifier != "com.apple.finder") addTile(tile, "apps-");
  }
  for (const auto& app : running) {
    if (app.isTerminated || app.activationPolicy != platform::ActivationPolicy::regular || !app.bundleURL)
      continue;
    if (app.bundleIdentifier == "com.apple.finder" || app.bundleIdentifier == kDockBundleIdentifier) continue;
    Url url = Url::fileURL(app.bundleURL->path(), true);
    addTile(Tile{TileKind::app, app.localizedName.value_or(titleFromUrl(url)), url, app.bundleIdentifier},
            "apps-");
  }
  if (prefs.showRecents) {
    // Gathered before anything is added, so that the separator appears only when a recent
    // application follows it. The pointers lead into the preferences, which do not change during
    // this call.
    std::vector<const Tile*> recents;
    for (const Tile& tile : prefs.recents) {
      if (tile.kind == TileKind::app && !shownApps.contains(tile.url->path()) &&
          recents.size() < kMaximumRecents) {
        recents.push_back(&tile);
      }
    }
    if (!recents.empty())
      add("separator:recents", ax::kSeparatorDockItem, "", std::nullopt, std::nullopt, 0.25, false);
    for (const Tile* tile : recents) addTile(*tile, "recents-");
  }
  for (const auto& [id, extra] : extraItems_) {
    if (extra.handoff)
      add(extraItemKey(id), extra.handoff->subrole, extra.handoff->title, extra.handoff->url, std::nullopt);
  }
  add("separator:others", ax::kSeparatorDockItem, "", std::nullopt, std::nullopt, 0.25, false);
  for (const Tile& tile : prefs.others) addTile(tile, "others-");
  for (const auto& [id, extra] : extraItems_) {
    if (!extra.window) continue;
    // An owner of 0 ties the window to no process. A window whose owner has ended is hidden here,
    // but its entry stays until it is removed.
    if (extra.window->ownerProcess != 0 && !isRunningProcess(running, extra.window->ownerProcess)) continue;
    add(extraItemKey(id), ax::kMinimizedWindowDockItem, extra.window->title, extra.window->document,
        std::nullopt);
  }
  if (options_.showsTrash) {
    add("trash", ax::kTrashDockItem, "Trash", Url::fileURL(host_.homeFolder + "/.Trash", true), std::nullopt);
  }
  return shown;
}

// Lays out the items and brings the tree in line with them, reusing elements by key so that a
// reference held by a client survives when its neighbours change. Needs a running Dock, since it
// writes through tree_.
void SimDock::updateTreeLocked(const std::vector<platform::RunningApplication>& running) {
  builtFor_ = running;
  std::vector<ShownItem> shown = shownItemsLocked(running);
  SimAccessibilityTree& tree = *tree_;
  const Preferences& prefs = *preferences_;

  std::map<std::string, SimAccessibilityTree::ObjectId> previous;
  // Must read the old layout_ and itemKeys_ before they are replaced at the end.
  for (std::size_t i = 0; i < itemKeys_.size(); ++i) previous[itemKeys_[i]] = layout_.items[i].object;

  const double tile = prefs.tileSize;
  const bool vertical = prefs.orientation != "bottom";
  double total = 0;
  // Each item is rounded before it is added, just as in the loop below, so the tiles fill the list
  // exactly. At a tile size of 50 a separator is 12.5 long and counts as 13.
  for (const ShownItem& item : shown) total += std::max(1.0, std::round(item.length * tile));
  const Rect& display = options_.display;
  double thickness = tile + 2 * kListPadding;
  Rect listFrame;
  // For a display of 1440 by 900 at the origin, tiles of 64 and a total of 640, the list is 72
  // thick and starts at x = (1440 - 640) / 2 - 4 = 396 and y = 900 - 72 = 828, with a width of
  // 648.
  if (!vertical) {
    listFrame = Rect(display.origin.x + (display.size.width - total) / 2 - kListPadding,
                     display.origin.y + display.size.height - thickness, total + 2 * kListPadding, thickness);
  } else {
    double x =
        prefs.orientation == "left" ? display.origin.x : display.origin.x + display.size.width - thickness;
    listFrame = Rect(x, display.origin.y + (display.size.height - total) / 2 - kListPadding, thickness,
                     total + 2 * kListPadding);
  }

  SimDockLayout layout;
  layout.processIdentifier = pid_;
  layout.list = layout_.list;
  layout.listFrame = listFrame;
  layout.orientation = prefs.orientation;
  layout.tileSize = tile;
  std::vector<std::string> keys;
  std::vector<SimAccessibilityTree::ObjectId> children;
  double offset = kListPadding;
  for (const ShownItem& item : shown) {
    double length = std::max(1.0, std::round(item.length * tile));
    Rect frame = vertical
                     ? Rect(listFrame.origin.x + kListPadding, listFrame.origin.y + offset, tile, length)
                     : Rect(listFrame.origin.x + offset, listFrame.origin.y + kListPadding, length, tile);
    offset += length;

    SimAccessibilityTree::ObjectId object;
    if (auto it = previous.find(item.key); it != previous.end()) {
      object = it->second;
      // What is still in this map after the loop belongs to items that are gone.
      previous.erase(it);
    } else {
      object = tree.addNode(layout.list, ax::kDockItemRole);
    }
    tree.setAttribute(object, ax::kSubrole, item.subrole);
    tree.setAttribute(object, ax::kTitle, item.title);
    if (item.url) {
      tree.setAttribute(object, ax::kURL, *item.url);
    } else {
      // A reused element could otherwise keep the URL of its earlier state.
      tree.removeAttribute(object, ax::kURL);
    }
    tree.setAttribute(object, ax::kPosition, frame.origin);
    tree.setAttribute(object, ax::kSize, frame.size);
    if (item.subrole == ax::kApplicationDockItem && item.url) {
      // Captures the badge board and the key but not the Dock, so reading a label takes only the
      // board's lock and works even if the tree outlives the Dock.
      tree.setComputedAttribute(object, ax::kStatusLabel, [badges = badges_, key = appKey(item.url->path())] {
        return badges->answer(key);
      });
    }
    if (options_.itemHash) tree.setHash(object, *options_.itemHash);
    if (item.pressable) {
      std::weak_ptr<SimDockBridge> bridge = bridge_;
      // The tree is handed out as a shared pointer and may outlive the Dock. The action therefore
      // goes through the weak bridge and answers invalidUIElement once the Dock is gone.
      tree.setAction(object, ax::kPress, [bridge, object]() -> AXError {
        auto shared = bridge.lock();
        if (!shared) return AXError::invalidUIElement;
        std::lock_guard bridgeLock(shared->mutex);
        return shared->dock ? shared->dock->pressItem(object) : AXError::invalidUIElement;
      });
      installMenuActionLocked(object);
    }
    children.push_back(object);
    keys.push_back(item.key);
    layout.items.push_back({object, std::string(ax::kDockItemRole), item.subrole, item.title, item.url,
                            item.bundleIdentifier, frame});
  }
  for (const auto& [key, object] : previous) tree.removeNode(object);
  // Puts the children in display order; new elements were added one by one, wherever their tiles
  // stand in the row.
  tree.setChildren(layout.list, children);
  tree.setAttribute(layout.list, ax::kPosition, listFrame.origin);
  tree.setAttribute(layout.list, ax::kSize, listFrame.size);
  if (options_.itemHash) tree.setHash(layout.list, *options_.itemHash);

  layout_ = std::move(layout);
  ++layoutChanges_;
  // Replaced together with layout_, since their indexes must match. customize and the observer
  // come after this and see the finished layout.
  itemKeys_ = std::move(keys);
  if (options_.customize) options_.customize(tree, layout_);
  if (layoutObserver_) layoutObserver_(&layout_);
}

// Decides under mutex_ what the press means and runs the press and restore callbacks after
// releasing it.
AXError SimDock::pressItem(SimAccessibilityTree::ObjectId object) {
  std::function<AXError(const SimDockItem&)> press;
  SimDockItem item;
  std::optional<SimDockMinimizedWindow> restored;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(layout_.items.begin(), layout_.items.end(),
                           [&](const auto& i) { return i.object == object; });
    // The element may belong to an item that has left the Dock since the client looked it up.
    if (!running_ || it == layout_.items.end()) return AXError::invalidUIElement;
    item = *it;
    presses_.push_back(item.title);
    press = options_.press;
    // A copy, because updateTreeLocked below replaces itemKeys_ while the key is in use.
    const std::string key = itemKeys_[static_cast<std::size_t>(it - layout_.items.begin())];
    // A press callback in the options takes precedence over the built-in handling of extra items
    // and application tiles.
    if (ExtraItem* extra = extraItemLocked(key); extra && !press) {
      // A Handoff item ends here with its set result, success included; only a window with a
      // success result goes on to be restored.
      if (extra->pressResult != AXError::success || !extra->window) return extra->pressResult;
      // The window leaves the Dock before it comes back on its display.
      restored = std::move(*extra->window);
      std::erase_if(extraItems_, [&](const auto& entry) { return extraItemKey(entry.first) == key; });
      updateTreeLocked(host_.processes.runningApplications());
      // Windows without a restore callback are recorded, so that restoredWindows can report them.
      if (!restored->restore) restoredWindows_.push_back(*restored);
    } else if (!press && item.subrole == ax::kApplicationDockItem && item.url) {
      return pressAppTileLocked(item);
    }
  }
  if (restored) {
    if (restored->restore) restored->restore(*restored);
    return AXError::success;
  }
  return press ? press(item) : AXError::success;
}

AXError SimDock::pressAppTileLocked(const SimDockItem& item) {
  const std::string path = appKey(item.url->path());
  auto result = pressResults_.find(path);
  // A set result of success is no override: the press goes on to activate or launch the
  // application.
  if (result != pressResults_.end() && result->second != AXError::success) return result->second;

  for (const auto& app : host_.processes.runningApplications()) {
    if (!app.isTerminated && app.bundleURL && appKey(app.bundleURL->path()) == path) {
      // The last member tells the two outcomes apart: false for an application that was already
      // running, true for one launched by the press.
      activations_.push_back({path, app.processIdentifier, false});
      host_.processes.activate(app.processIdentifier);
      return AXError::success;
    }
  }
  platform::RunningApplication app;
  app.bundleIdentifier = item.bundleIdentifier;
  // A tile need not carry an identifier, so the bundle's Info.plist is tried next. If that gives
  // none either, the application launches without one.
  if (!app.bundleIdentifier) {
    if (auto bytes = host_.disk.readFile(path + "/Contents/Info.plist")) {
      if (auto info = PlistValue::fromBytes(*bytes)) {
        if (const std::string* id = stringMember(&*info, "CFBundleIdentifier")) app.bundleIdentifier = *id;
      }
    }
  }
  app.bundleURL = Url::fileURL(path, true);
  app.localizedName = item.title;
  app.activationPolicy = platform::ActivationPolicy::regular;
  app.launchDate = host_.dispatch.wallNow();
  int32_t pid = host_.processes.launch(std::move(app));
  activations_.push_back({path, pid, true});
  host_.processes.activate(pid);
  return AXError::success;
}

}  // namespace velmora::sim

namespace velmora::sim {

// The Dock's own "Remove from Dock": the tile leaves what the Dock shows, and later its file.
void SimDock::dropTileLocked(const Url& url) {
  const std::string key = appKey(url.path());
  // Tiles without a URL, such as spacers, never match and stay.
  auto keep = [&](const Tile& tile) { return !(tile.url && appKey(tile.url->path()) == key); };
  // All three lists are cleared of the application; left among the recents, it would reappear
  // there. If it is still running, it keeps a tile through the process list.
  for (auto* tiles : {&preferences_->apps, &preferences_->others, &preferences_->recents}) {
    std::erase_if(*tiles, [&](const Tile& tile) { return !keep(tile); });
  }
  updateTreeLocked(host_.processes.runningApplications());
}

// Works on a fresh reading of the file rather than the snapshot, so that other keys, and tiles the
// Dock cannot read, are written back unchanged.
void SimDock::dropTileFromFile(const Url& url, bool keepsInRecents) {
  auto bytes = host_.disk.readFile(host_.preferenceFilePath);
  auto value = bytes ? PlistValue::fromBytes(*bytes) : std::nullopt;
  // A file that cannot be read as a dictionary is left untouched instead of being replaced by an
  // empty one.
  if (!value || !value->dictionary()) return;
  PlistValue::Dictionary domain = *value->dictionary();
  const std::string key = appKey(url.path());
  PlistValue::Array removedApps;
  for (const char* name : {"persistent-apps", "persistent-others"}) {
    auto it = domain.find(name);
    if (it == domain.end() || !it->second.array()) continue;
    const bool appSide = std::string_view(name) == "persistent-apps";
    PlistValue::Array kept;
    for (const PlistValue& tile : *it->second.array()) {
      auto read = tile.isDictionary() ? readTile(tile, appSide, host_.homeFolder, host_.disk) : std::nullopt;
      if (read && read->url && appKey(read->url->path()) == key) {
        // Only tiles from the application side are remembered for the recents; a folder or file is
        // simply dropped.
        if (appSide) removedApps.push_back(tile);
      } else {
        kept.push_back(tile);
      }
    }
    it->second = PlistValue(std::move(kept));
  }
  if (keepsInRecents && !removedApps.empty()) {
    PlistValue::Array recents;
    if (auto it = domain.find("recent-apps"); it != domain.end() && it->second.array())
      recents = *it->second.array();
    // The original tile dictionaries go behind the recents already there. Given entries A and B
    // and the removed tile C, the file then lists A, B, C.
    recents.insert(recents.end(), removedApps.begin(), removedApps.end());
    domain.insert_or_assign("recent-apps", PlistValue(std::move(recents)));
  }
  host_.disk.writeFileAtomically(host_.preferenceFilePath, PlistValue(std::move(domain)).toBinary());
}

}  // namespace velmora::sim
