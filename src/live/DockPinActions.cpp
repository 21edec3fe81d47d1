/*
 * Removes one app's pin by working the Dock's own menu through Accessibility, and separately reads
 * the live order of the Dock's app items. A Removal moves through three stages: beginRemoval
 * checks the preconditions, finds the item and opens its menu, advanceRemoval polls until the
 * remove command can be pressed, and confirmRemoval polls until the pin is gone. The stages follow
 * one another through timed blocks on the main queue and share the object's fields. Ownership of
 * the menu is worked out again from a fresh walk at each poll and before each press, because the
 * Dock can change between two reads. Each run ends in succeed or failRemoval, and finished_ lets
 * just the first of them reach the completion.
 */
#include "live/DockPinActions.h"

#include <algorithm>
#include <memory>

#include "live/DockAccess.h"
#include "live/DockMenuOwnership.h"
#include "live/DockPreferenceReader.h"
#include "live/DockWalk.h"
#include "model/CanonicalPath.h"
#include "platform/SystemDock.h"

namespace velmora::DockPinActions {

using platform::AXElement;
using platform::AXError;
namespace ax = platform::ax;

namespace {

constexpr std::string_view kMenuRole = "AXMenu";
constexpr std::string_view kMenuItemRole = "AXMenuItem";
constexpr std::string_view kEnabled = "AXEnabled";

constexpr const char* kMenuChanged =
    "The Dock menu changed or could not be associated safely with this app. Close Dock menus and try "
    "again. No removal was confirmed.";

const PlistValue::Dictionary* dictionaryOf(const PlistValue* value) {
  return value ? value->dictionary() : nullptr;
}

// A list whose every element is a dictionary, or null.
const PlistValue::Array* tileList(const PlistValue::Dictionary& domain, std::string_view key) {
  auto it = domain.find(key);
  if (it == domain.end() || !it->second.array()) return nullptr;
  const PlistValue::Array* list = it->second.array();
  // An empty array passes this test and is returned as a valid list. Callers can thus tell "no
  // tiles" from a missing or malformed key, which gives null.
  bool allTiles =
      std::all_of(list->begin(), list->end(), [](const PlistValue& v) { return v.isDictionary(); });
  return allTiles ? list : nullptr;
}

// One removal, from the first check to the completion. It must be owned by a shared_ptr, since
// schedule calls shared_from_this; between two polls the queued block is what keeps the object
// alive.
class Removal : public std::enable_shared_from_this<Removal> {
 public:
  Removal(const platform::Services& services, DockEntry entry,
          std::function<void(std::optional<Error>)> completion)
      : services_(services),
        ax_(services.accessibility),
        entry_(std::move(entry)),
        completion_(std::move(completion)) {
    // Paths are made canonical on both sides of each comparison, so two spellings of one location
    // can match. The entry's own URL and the location the workspace reports may differ, in which
    // case both are accepted targets. URLs that are not file URLs are dropped.
    auto addTarget = [&](const std::optional<Url>& url) {
      if (url && url->isFileURL()) targetURLs_.insert(canonicalPath(*url, services_.files));
    };
    addTarget(entry_.url);
    if (entry_.bundleID) addTarget(services_.workspace.urlForApplication(*entry_.bundleID));
  }

  // The refusals run before anything is done to the Dock, so up to the kShowMenu action a failure
  // leaves it as it was. Later stages rely on dock_, item_ and the title sets filled here.
  void beginRemoval() {
    if (entry_.kind != DockEntryKind::app || entry_.bundleID == "com.apple.finder" || entry_.id == "finder")
      return failRemoval("This item cannot be removed from the Dock.");
    if (isTargetAppRunning()) return failRemoval("Quit " + entry_.title + " before removing its Dock pin.");
    if (!ax_.isProcessTrusted()) {
      return failRemoval(
          "Removing a native Dock pin requires Accessibility access for Velmora. Enable it in System "
          "Settings → "
          "Privacy & Security → Accessibility, then try again.");
    }
    // Items are recognised by path alone at this stage, so an empty set could match nothing.
    if (targetURLs_.empty())
      return failRemoval(
          "The app's location is unavailable, so its Dock pin could not be identified safely.");
    auto pid = findDockProcess(services_.workspace, DockProcessRule::firstListedOrAtBundlePath);
    if (!pid) return failRemoval("Apple's Dock is unavailable. Try again after it has finished starting.");
    dock_ = dockApplicationElement(ax_, *pid, kPinRemovalMessagingTimeout);
    addLocalizedTitles(*pid);

    auto elements = collectDockElements(dock_, services_);
    if (!elements || elements->empty())
      return failRemoval(
          "Velmora could not read Apple's Dock. Check its Accessibility access and try again.");
    if (std::any_of(elements->begin(), elements->end(),
                    [&](const AXElement& e) { return roleOf(e) == kMenuRole; }))
      return failRemoval("Close the open menu in Apple's Dock, then try removing the pin again.");
    // No match and several distinct matches both come back empty, so the preferences are asked
    // next. If they show no tile for the app, the pin is already gone and the request counts as
    // done.
    auto found = findTargetDockItem(*elements);
    if (!found) {
      if (isPinAbsentFromPreferences()) return succeed();
      return failRemoval("The matching item could not be identified in Apple's Dock. No pins were changed.");
    }
    // The URL is read again from the live element, as the item may have changed since the search.
    if (!hasTargetURL(*found))
      return failRemoval("The Dock item's URL could not be verified safely. No pins were changed.");
    item_ = *found;
    const AXError shown = ax_.performAction(item_, ax::kShowMenu);
    // cannotComplete means that the Dock did not answer properly in time, which can happen while
    // it is busy showing the menu. It is therefore treated as possibly opened, and the polls find
    // out whether a menu is there.
    if (shown == AXError::success || shown == AXError::cannotComplete) {
      openedMenu_ = true;
      deadline_ = now() + kPinRemovalMenuWait;
      return advanceRemoval();
    }
    // A menu may be up even though the action reported an error. If it proves to be this item's,
    // it is recorded so that failRemoval can cancel it.
    if (auto owned = currentOwnedMenu()) ownMenu_ = owned->menu;
    openedMenu_ = !ownMenu_.isNull();
    failRemoval("macOS did not open this app's Dock menu. No pins were changed.");
  }

 private:
  struct OwnedMenu {
    AXElement menu;
    std::vector<AXElement> content;
  };

  double now() const { return services_.dispatch.now(); }

  // Every element gets the removal's timeout before it is asked: a timeout holds for one handle only.
  platform::AXResult<platform::AXValue> ask(const AXElement& element, std::string_view attribute) {
    if (element.messagingTimeout() != kPinRemovalMessagingTimeout)
      ax_.setMessagingTimeout(element, kPinRemovalMessagingTimeout);
    return ax_.copyAttributeValue(element, attribute);
  }
  AXError act(const AXElement& element, std::string_view action) {
    if (element.messagingTimeout() != kPinRemovalMessagingTimeout)
      ax_.setMessagingTimeout(element, kPinRemovalMessagingTimeout);
    return ax_.performAction(element, action);
  }
  // A failed read and a value that is not a string both give an empty string, so callers that need
  // the error itself must use ask.
  std::string stringOf(const AXElement& element, std::string_view attribute) {
    auto read = ask(element, attribute);
    return read.succeeded() && read.value.string() ? *read.value.string() : std::string();
  }
  std::string roleOf(const AXElement& element) { return stringOf(element, ax::kRole); }
  std::optional<Url> urlOf(const AXElement& element) { return urlOfRead(ask(element, ax::kURL)); }
  bool hasTargetURL(const AXElement& element) {
    auto url = urlOf(element);
    return url && targetURLs_.contains(canonicalPath(*url, services_.files));
  }
  bool isDockItem(const AXElement& element) {
    return roleOf(element) == ax::kDockItemRole ||
           stringOf(element, ax::kSubrole) == ax::kApplicationDockItem;
  }

  // Adds the titles in the Dock's own language to the English ones the sets start with, so a
  // failed lookup still leaves the English title to match. Just the app entry with the Dock's
  // process identifier is consulted.
  void addLocalizedTitles(int32_t pid) {
    for (const auto& app : services_.workspace.runningApplications()) {
      if (app.processIdentifier != pid || !app.bundleURL) continue;
      platform::Files& files = services_.files;
      if (auto title = files.localizedBundleString(*app.bundleURL, "REMOVE_FROM_DOCK", "Remove from Dock",
                                                   "DockMenus"))
        removeTitles_.insert(*title);
      if (auto title = files.localizedBundleString(*app.bundleURL, "OPTIONS", "Options", "DockMenus"))
        optionsTitles_.insert(*title);
      return;
    }
  }

  // One poll of the menu stage. It either ends the removal, presses the command and hands over to
  // confirmRemoval, or schedules itself again after 0.1 seconds. With the menu opened at 10.0 the
  // deadline is 12.0, and a poll at exactly 12.0 already counts as too late.
  void advanceRemoval() {
    if (finished_) return;
    if (!ax_.isProcessTrusted() || item_.isNull())
      return failRemoval("Accessibility access is no longer available. No removal was confirmed.");
    if (isTargetAppRunning())
      return failRemoval("The app started running. Quit it before removing its Dock pin.");
    auto owned = currentOwnedMenu();
    // The menu may not have appeared in the Dock's tree yet, so a missing one is an error only
    // once the deadline has passed.
    if (!owned) {
      if (!(now() < deadline_)) return failRemoval(kMenuChanged);
      return schedule(kPinRemovalMenuPoll, &Removal::advanceRemoval);
    }
    // The first menu proven to be the item's is the one this removal sticks to. A different one
    // later means that the menu was closed and reopened or replaced, and pressing in it is
    // refused.
    if (!ownMenu_.isNull() && ownMenu_ != owned->menu) return failRemoval(kMenuChanged);
    ownMenu_ = owned->menu;

    // The remove command is looked for before the options entry. When it sits in the submenu, one
    // poll opens the submenu and a later one finds the command among the menu's content.
    if (auto remove = uniqueMenuItem(owned->content, removeTitles_)) {
      auto enabled = ask(*remove, kEnabled);
      if (enabled.succeeded() && enabled.value.number() && !*enabled.value.boolean())
        return failRemoval("macOS has disabled Remove from Dock for this item.");
      // The walk and reads above take time in which the app could have been launched, so this is
      // asked again close to the press. The ownership check that follows makes one more fresh
      // walk.
      if (isTargetAppRunning()) return failRemoval("Quit the app before removing its Dock pin.");
      if (!isMenuItemStillOwned(*remove, removeTitles_)) return failRemoval(kMenuChanged);
      if (act(*remove, ax::kPress) != AXError::success)
        return failRemoval("macOS did not accept Remove from Dock. No removal was confirmed.");
      // From here the same field bounds the confirmation stage: 3.0 seconds counted from the
      // accepted press, whatever was left of the menu wait.
      deadline_ = now() + kPinRemovalConfirmWait;
      return confirmRemoval();
    }
    // Once the submenu has been opened it is not opened again at later polls. If both actions fail
    // the flag stays false, and the next poll tries anew.
    if (!openedOptions_) {
      if (auto options = uniqueMenuItem(owned->content, optionsTitles_)) {
        if (!isMenuItemStillOwned(*options, optionsTitles_)) return failRemoval(kMenuChanged);
        if (act(*options, ax::kShowMenu) == AXError::success) {
          openedOptions_ = true;
        } else {
          // The failed attempt may still have changed the menu, so ownership is proven again
          // before the fallback press.
          if (!isMenuItemStillOwned(*options, optionsTitles_)) return failRemoval(kMenuChanged);
          openedOptions_ = act(*options, ax::kPress) == AXError::success;
        }
      }
    }
    // The deadline is tested after the attempt, so a poll that starts late can still press the
    // command if it is there.
    if (!(now() < deadline_)) {
      return failRemoval(
          "Apple's Dock did not offer a safely associated Remove from Dock action for this item. Close Dock "
          "menus "
          "and try again. No removal was confirmed.");
    }
    schedule(kPinRemovalMenuPoll, &Removal::advanceRemoval);
  }

  // Accepts either of two proofs: preferences that no longer hold a tile for the app, or two
  // sightings of the whole Dock without the item. The preferences are asked first, and need no
  // Accessibility access.
  void confirmRemoval() {
    if (finished_) return;
    if (isPinAbsentFromPreferences()) return succeed();
    if (ax_.isProcessTrusted() && !dock_.isNull()) {
      if (auto elements = collectDockElements(dock_, services_)) {
        std::vector<AXElement> items;
        for (const AXElement& element : *elements) {
          if (isDockItem(element)) items.push_back(element);
        }
        // A tree the Dock is still building may lack the item for a moment: only a walk that reached
        // the Trash, the Dock's last item, counts as a sighting of the whole Dock.
        const bool sawTrash = std::any_of(items.begin(), items.end(), [&](const AXElement& e) {
          return stringOf(e, ax::kSubrole) == ax::kTrashDockItem;
        });
        if (!sawTrash ||
            std::any_of(items.begin(), items.end(), [&](const AXElement& e) { return matchesEntry(e); })) {
          // A sighting of the item, or a walk without the Trash, starts the count over. Absent,
          // present, absent leaves it at 1 and polling goes on; absent, absent reaches 2 and
          // succeeds. A walk that fails altogether leaves the count as it is.
          absentCount_ = 0;
        } else if (++absentCount_ > 1) {
          return succeed();
        }
      }
    }
    if (!(now() < deadline_)) {
      return failRemoval(
          "The native removal was requested, but Velmora could not confirm that the pin disappeared. Check "
          "Apple's Dock before trying again.");
    }
    schedule(kPinRemovalConfirmPoll, &Removal::confirmRemoval);
  }

  // A readable URL decides alone, so another app with the same title is not taken for this one.
  // The title is a fallback for items without a URL, and leans towards saying that the pin is
  // still there.
  bool matchesEntry(const AXElement& element) {
    if (auto url = urlOf(element)) return targetURLs_.contains(canonicalPath(*url, services_.files));
    auto title = ask(element, ax::kTitle);
    return title.succeeded() && title.value.string() && *title.value.string() == entry_.title;
  }

  // The block holds a shared pointer to the removal, so the object lives until the step has run
  // and is released when no further step is queued.
  void schedule(double delay, void (Removal::*step)()) {
    services_.dispatch.mainQueue().asyncAfter(delay,
                                              [self = shared_from_this(), step] { ((*self).*step)(); });
  }

  void succeed() {
    if (finished_) return;
    finished_ = true;
    completion_(std::nullopt);
  }

  // The menu is cancelled before the completion runs, so the caller hears of the failure after the
  // clean-up was requested. The walk in currentOwnedMenu must come first, since ownMenu_ may be
  // out of date by now.
  void failRemoval(const std::string& message) {
    if (openedMenu_ && !ownMenu_.isNull()) {
      // Only a menu still proven to be this item's is closed; one that changed is left alone.
      if (auto owned = currentOwnedMenu(); owned && owned->menu == ownMenu_) act(ownMenu_, ax::kCancel);
    }
    if (finished_) return;
    finished_ = true;
    completion_(Error{"Velmora.PinRemoval", 1, message});
  }

  // Walks the tree below item_, turns it into a flat list of nodes and lets DockMenuOwnership pick
  // the menu that belongs to the target. An empty result means "not proven": the item, the walk or
  // the selection failed, and callers must not press anything.
  std::optional<OwnedMenu> currentOwnedMenu() {
    if (item_.isNull() || !hasTargetURL(item_)) return std::nullopt;
    std::vector<DockMenuOwnership::Node> nodes;
    // Each call gets its own budget of 0.25 seconds from now. A tree that is too deep fails the
    // walk, so ownership is not judged from one that was cut off.
    const DockWalkLimits limits{.entryLimit = kItemWalkElementLimit + 1,
                                .counting = DockWalkCount::queued,
                                .deepestParent = kItemWalkDeepestParent,
                                .belowDeepest = DockWalkBelowDeepest::failWhenFound,
                                .deadline = now() + kItemWalkBudget,
                                .subroles = {},
                                .failedRead = DockWalkFailedRead::leaf,
                                .repeats = DockWalkRepeats::fail};
    auto elements = walkDockTree(item_, limits, services_, [&](const DockWalkElement& seen) {
      using Kind = DockMenuOwnership::Kind;
      const std::string role = roleOf(seen.element);
      Kind kind = Kind::other;
      if (role == ax::kDockItemRole || stringOf(seen.element, ax::kSubrole) == ax::kApplicationDockItem) {
        kind = Kind::dockItem;
      } else if (role == kMenuRole) {
        kind = Kind::menu;
      } else if (role == kMenuItemRole) {
        kind = Kind::menuItem;
      }
      std::optional<std::string> path;
      if (auto url = urlOf(seen.element)) path = canonicalPath(*url, services_.files);
      std::optional<int> parent;
      if (seen.parentIndex) parent = static_cast<int>(*seen.parentIndex);
      // The walk's index serves as the node's id, and each visited element is collected. That is
      // what allows the ids in the selection to index straight into elements below; skipping an
      // element in this visitor would break the link.
      nodes.push_back({static_cast<int>(seen.index), parent, kind, std::move(path)});
      return DockWalkVisit::collectAndDescend;
    });
    if (!elements) return std::nullopt;
    auto selection = DockMenuOwnership::selectOwnedMenu(nodes, 0, targetURLs_);
    // Read once more after the walk, because the item may have come to stand for another app while
    // its children were being read.
    if (!selection || !hasTargetURL(item_)) return std::nullopt;
    OwnedMenu owned{(*elements)[static_cast<std::size_t>(selection->rootMenuID)], {}};
    for (int id : selection->contentIDs) owned.content.push_back((*elements)[static_cast<std::size_t>(id)]);
    return owned;
  }

  // Checks, just before an action, that a fresh walk still finds the same menu and, in it, the
  // same element as the single entry with an accepted title.
  bool isMenuItemStillOwned(const AXElement& element, const std::set<std::string>& titles) {
    if (ownMenu_.isNull()) return false;
    auto owned = currentOwnedMenu();
    if (!owned || owned->menu != ownMenu_) return false;
    auto found = uniqueMenuItem(owned->content, titles);
    if (!found || *found != element) return false;
    auto enabled = ask(*found, kEnabled);
    // An unreadable or missing enabled state counts as enabled; an explicit false blocks the
    // action.
    return enabled.succeeded() && enabled.value.number() ? *enabled.value.boolean() : true;
  }

  std::optional<AXElement> uniqueMenuItem(const std::vector<AXElement>& elements,
                                          const std::set<std::string>& titles) {
    std::vector<AXElement> kept;
    for (const AXElement& element : elements) {
      if (roleOf(element) == kMenuItemRole && titles.contains(stringOf(element, ax::kTitle)))
        kept.push_back(element);
    }
    // The same element can be listed more than once, so repeats are merged before counting. Two
    // different entries with accepted titles still give nothing, as there is no telling which one
    // to press.
    kept = uniqueElements(kept);
    if (kept.size() != 1) return std::nullopt;
    return kept.front();
  }

  std::optional<AXElement> findTargetDockItem(const std::vector<AXElement>& elements) {
    std::vector<AXElement> kept;
    for (const AXElement& element : elements) {
      if (isDockItem(element) && hasTargetURL(element)) kept.push_back(element);
    }
    kept = uniqueElements(kept);
    if (kept.size() != 1) return std::nullopt;
    return kept.front();
  }

  // Apps with another activation policy and terminated ones are ignored. Identifier or path is
  // enough for a match, so a running copy at a target path counts even when its identifier differs
  // or is absent.
  bool isTargetAppRunning() {
    for (const auto& app : services_.workspace.runningApplications()) {
      if (app.activationPolicy != platform::ActivationPolicy::regular || app.isTerminated) continue;
      // The first test keeps an entry without an identifier from matching by identifier at all.
      if (entry_.bundleID && app.bundleIdentifier == entry_.bundleID) return true;
      if (app.bundleURL && targetURLs_.contains(canonicalPath(*app.bundleURL, services_.files))) return true;
    }
    return false;
  }

  // False means "present or unknown": a failed synchronize or a missing or malformed
  // persistent-apps list proves nothing. Tiles in recent-apps count as present too, though that
  // list may be absent. The tile pointers refer into domain, which must stay in scope until the
  // search ends.
  bool isPinAbsentFromPreferences() {
    platform::Preferences& preferences = services_.preferences;
    if (!preferences.synchronize(platform::kDockPreferenceDomain)) return false;
    const PlistValue::Dictionary domain =
        preferences.copyMultiple(std::nullopt, platform::kDockPreferenceDomain);
    const PlistValue::Array* pinned = tileList(domain, "persistent-apps");
    if (!pinned) return false;
    std::vector<const PlistValue*> tiles;
    for (const PlistValue& tile : *pinned) tiles.push_back(&tile);
    if (const PlistValue::Array* recents = tileList(domain, "recent-apps")) {
      for (const PlistValue& tile : *recents) tiles.push_back(&tile);
    }
    return std::none_of(tiles.begin(), tiles.end(), [&](const PlistValue* tile) {
      return tileMatchesTarget(*tile, entry_.bundleID, targetURLs_, services_.files);
    });
  }

  // Held by reference, so the services must outlive the queued polls.
  const platform::Services& services_;
  platform::Accessibility& ax_;
  const DockEntry entry_;
  const std::function<void(std::optional<Error>)> completion_;
  AXElement dock_;
  AXElement item_;
  // Null until a walk has proven a menu to be the item's; afterwards advanceRemoval accepts no
  // other.
  AXElement ownMenu_;
  bool openedMenu_ = false;
  bool openedOptions_ = false;
  bool finished_ = false;
  double deadline_ = 0;
  int absentCount_ = 0;
  // Holds canonical paths, not URLs, so a URL must go through canonicalPath before it is looked up
  // here.
  std::set<std::string> targetURLs_;
  std::set<std::string> removeTitles_{"Remove from Dock"};
  std::set<std::string> optionsTitles_{"Options"};
};

}  // namespace

bool tileMatchesTarget(const PlistValue& tile, const std::optional<std::string>& bundleID,
                       const std::set<std::string>& targetPaths, platform::Files& files) {
  const PlistValue::Dictionary* data = dictionaryOf(tile.find("tile-data"));
  if (!data) return false;
  auto member = [&](std::string_view key) -> const PlistValue* {
    auto it = data->find(key);
    return it == data->end() ? nullptr : &it->second;
  };
  // An equal identifier settles the match. A different or missing one does not rule the tile out;
  // the path below is still tried.
  if (const PlistValue* id = member("bundle-identifier");
      bundleID && id && id->string() && *id->string() == *bundleID)
    return true;
  const PlistValue* fileData = member("file-data");
  if (!fileData || !fileData->isDictionary()) return false;
  const PlistValue* text = fileData->find("_CFURLString");
  if (!text || !text->string()) return false;
  const std::string& string = *text->string();
  std::optional<Url> url =
      string.starts_with("/") ? std::optional<Url>(Url::fileURL(string)) : Url::parse(string);
  return url && targetPaths.contains(canonicalPath(*url, files));
}

void removePin(const platform::Services& services, const DockEntry& entry,
               std::function<void(std::optional<Error>)> completion) {
  // The entry is copied because the block may run after the caller's reference is gone, while the
  // services are captured by reference. Entry and completion are moved out when the block runs, so
  // it can be run just once.
  auto start = [&services, entry, completion = std::move(completion)]() mutable {
    std::make_shared<Removal>(services, std::move(entry), std::move(completion))->beginRemoval();
  };
  // On the main thread the work starts inside this call, so an early refusal runs the completion
  // before removePin returns.
  if (services.dispatch.isMainThread()) return start();
  services.dispatch.mainQueue().async(std::move(start));
}

// Gives the whole order or nothing, since a partial list would look like a Dock with fewer apps.
// One pass picks the app items by subrole, a second reads their URLs, and both keep the order of
// the walk.
std::optional<std::vector<Url>> nativeAppOrderSnapshot(const platform::Services& services) {
  if (!services.accessibility.isProcessTrusted()) return std::nullopt;
  auto pid = findDockProcess(services.workspace, DockProcessRule::firstListedOrAtBundlePath);
  if (!pid) return std::nullopt;

  AXElement dock =
      dockApplicationElement(services.accessibility, *pid, DockReader::kLiveCheckMessagingTimeout);
  const double deadline = services.dispatch.now() + kDockWalkBudget;
  auto elements = collectDockElements(dock, services, deadline);
  if (!elements) return std::nullopt;

  // The walk gave every element the Dock's timeout; these reads share its deadline as well.
  BoundedDockReads reads(services, deadline);
  bool sawTrash = false;
  std::vector<AXElement> appItems;
  for (const AXElement& element : *elements) {
    // The outer optional tells whether a read took place at all; the result inside carries the
    // Accessibility error judged below.
    auto subrole = reads.read(element, ax::kSubrole);
    if (!subrole) return std::nullopt;
    // An element without a subrole is no item; one whose subrole could not be read may be an app
    // item, and leaving it out would drop a live app from the bar.
    if (!subrole->succeeded() && subrole->error != platform::AXError::attributeUnsupported &&
        subrole->error != platform::AXError::noValue) {
      return std::nullopt;
    }
    const std::string* text = subrole->value.string();
    if (!text) continue;
    if (*text == ax::kTrashDockItem) sawTrash = true;
    if (*text == ax::kApplicationDockItem) appItems.push_back(element);
  }
  if (!sawTrash) return std::nullopt;

  // The walk skips an element it has examined before, so every item is here once.
  std::vector<Url> urls;
  urls.reserve(appItems.size());
  for (const AXElement& item : appItems) {
    auto read = reads.read(item, ax::kURL);
    if (!read) return std::nullopt;
    std::optional<Url> url = urlOfRead(*read);
    // One item without a usable file URL voids the snapshot, as leaving it out would shift the
    // order unnoticed.
    if (!url || !url->isFileURL()) return std::nullopt;
    urls.push_back(std::move(*url));
  }
  bool hasFinder = false;
  // Finder has a fixed place in the Dock, so a list without it is taken as incomplete.
  for (const Url& url : urls) hasFinder = hasFinder || url.lastPathComponent() == "Finder.app";
  if (!hasFinder) return std::nullopt;
  return urls;
}

}  // namespace velmora::DockPinActions
