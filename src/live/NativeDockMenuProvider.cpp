/*
 * Runs each request against the Dock's menu as one Session on the read queue: find the single item
 * with the wanted identity, open its menu, prove whose it is, read its levels, then close it or
 * press one entry. The main-thread gate first settles the target identity and the Dock process,
 * which is what a session starts from. A failed check throws MenuFailure, which unwinds to
 * runMenuSession; there the menu is closed if possible and the message becomes an Error. item_,
 * menu_ and deadline_ carry the session's progress, and a null menu_ means there is nothing to
 * close.
 */
#include "live/NativeDockMenuProvider.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "base/NumberText.h"
#include "live/DockAccess.h"
#include "live/DockMenuOwnership.h"
#include "live/DockReadQueue.h"
#include "live/DockWalk.h"
#include "model/CanonicalPath.h"

namespace velmora {

using platform::AXElement;
using platform::AXError;
using platform::AXValue;
namespace ax = platform::ax;
namespace Message = NativeMenuMessage;

namespace {

constexpr std::string_view kMenuRole = "AXMenu";
constexpr std::string_view kMenuItemRole = "AXMenuItem";
constexpr std::string_view kEnabled = "AXEnabled";
constexpr std::string_view kVisibleChildren = "AXVisibleChildren";
constexpr std::string_view kMarkChar = "AXMenuItemMarkChar";
constexpr std::string_view kCmdChar = "AXMenuItemCmdChar";
constexpr std::string_view kCmdModifiers = "AXMenuItemCmdModifiers";
constexpr std::string_view kPrimaryElement = "AXMenuItemPrimaryUIElement";

// Ends a session with its message; runMenuSession turns it into the request's error.
struct MenuFailure {
  std::string message;
};

// Unwinds the session from any depth, so code after a check can rely on that check having held.
[[noreturn]] void fail(const char* message) {
  throw MenuFailure{message};
}

bool contains(const std::vector<AXElement>& elements, const AXElement& element) {
  return std::find(elements.begin(), elements.end(), element) != elements.end();
}

std::string sizeText(const Size& size) {
  return "{" + shortestNumberText(size.width) + ", " + shortestNumberText(size.height) + "}";
}

// A file URL by its canonical path, any other URL by its absolute string.
std::string urlIdentity(const Url& url, platform::Files& files) {
  // The requested entry and the Dock's items both get their identity here, so two spellings of one
  // file compare equal when canonicalPath gives the same text for them.
  return url.isFileURL() ? canonicalPath(url, files) : url.absoluteString();
}

// One request's work on the queue.
class Session {
 public:
  // The budget starts when the session is built, which happens on the queue, so waiting for the
  // queue costs nothing. now() is usable for deadline_ because services_ is declared, and so
  // initialized, before it.
  Session(const platform::Services& services, int32_t dockProcess, std::string target)
      : services_(services),
        ax_(services.accessibility),
        root_(ax_.createApplication(dockProcess)),
        target_(std::move(target)),
        deadline_(now() + kNativeMenuBudget) {}

  // The close comes before the result: if it fails, the items already read are discarded and the
  // request ends with the close's error. The rows are moved out, so a session can be read once.
  NativeDockMenuSnapshot read() {
    auto items = openAndRead();
    closeNativeMenu();
    return {std::move(items), std::move(metadata_)};
  }

  // openAndRead leaves the menu open and the press happens in that same menu. When the items
  // differ, menu_ is still set, so closeQuietly can close what was opened here.
  void perform(const std::vector<NativeDockMenuItem>& expected, const MenuPath& path) {
    auto items = openAndRead();
    if (items != expected) fail(Message::menuChanged);
    pressMenuItemAtPath(path, items);
  }

  // After a failure: an attempt to close what this request opened; its own failure is not reported.
  void closeQuietly() {
    // Works after an expired deadline too, because closeNativeMenu sets a new one first.
    try {
      closeNativeMenu();
    } catch (const MenuFailure&) {
    }
  }

 private:
  // The two lists run in parallel: nodes[i] describes elements[i], so an id selected from the
  // nodes can index the elements.
  struct Tree {
    std::vector<AXElement> elements;
    std::vector<DockMenuOwnership::Node> nodes;
  };

  double now() const { return services_.dispatch.now(); }
  bool inTime() const { return now() < deadline_; }

  // Ownership is proven on both sides of the read. If the menu was replaced while its levels were
  // being read, the second check fails and the items are dropped.
  std::vector<NativeDockMenuItem> openAndRead() {
    openNativeMenu();
    verifySessionMenu(menu_);
    // Depth -1 puts this row one level above the top entries, which have depth 0. It is added
    // before any item is read, so it stays first in metadata_.
    NativeDockMenuMetadataRow root{{"title", kNativeRootMenuTitle}, {"depth", "-1"}};
    std::optional<platform::AXResult<bool>> settable;
    if (inTime()) {
      ax_.setMessagingTimeout(menu_, kNativeMenuReadTimeout);
      settable = ax_.isAttributeSettable(menu_, ax::kPosition);
    }
    root["positionSettable"] =
        settable && settable->succeeded() ? (settable->value ? "true" : "false") : "unsupported";
    metadata_.push_back(std::move(root));
    auto items = readMenuLevel(menu_, 0);
    verifySessionMenu(menu_);
    // childrenOf also returns an empty list after a failed or late read, so an empty menu cannot
    // be told from an unread one and counts as a failure.
    if (items.empty()) fail(Message::readSafety);
    return items;
  }

  // Every attribute read of the request: nothing once the deadline has passed (the element is not
  // asked), otherwise under the read timeout; an error gives nothing.
  std::optional<AXValue> copySessionAttribute(const AXElement& element, std::string_view attribute) {
    if (!inTime()) return std::nullopt;
    ax_.setMessagingTimeout(element, kNativeMenuReadTimeout);
    auto read = BoundedDockReads(services_, deadline_).read(element, attribute);
    if (!read || !read->succeeded()) return std::nullopt;
    return std::move(read->value);
  }
  // A missing, failed, late or non-string value all become the empty string; callers that must
  // tell these apart use copySessionAttribute directly, as the press path does for titles.
  std::string stringAttribute(const AXElement& element, std::string_view attribute) {
    auto value = copySessionAttribute(element, attribute);
    return value && value->string() ? *value->string() : std::string();
  }
  std::vector<AXElement> childrenOf(const AXElement& element) {
    auto value = copySessionAttribute(element, ax::kChildren);
    return value && value->elements() ? *value->elements() : std::vector<AXElement>{};
  }
  // An unreadable role counts as no match, so a failed read cannot let an element pass as a menu
  // or an item.
  bool hasRole(const AXElement& element, std::string_view role) {
    auto value = copySessionAttribute(element, ax::kRole);
    return value && value->string() && *value->string() == role;
  }

  // The Trash subrole is tested first, so a Trash item gets its fixed identity whatever its URL
  // reads as. Elements with neither that subrole nor a usable URL have no identity.
  std::optional<std::string> dockItemIdentity(const AXElement& element) {
    auto subrole = copySessionAttribute(element, ax::kSubrole);
    if (subrole && subrole->string() && *subrole->string() == ax::kTrashDockItem) return kNativeTrashIdentity;
    auto value = copySessionAttribute(element, ax::kURL);
    if (!value) return std::nullopt;
    auto url = urlOfRead({AXError::success, std::move(*value)});
    if (!url) return std::nullopt;
    return urlIdentity(*url, services_.files);
  }

  // The tree below `start` as elements and ownership nodes; the node ids are the element indexes.
  std::optional<Tree> snapshotDockMenuTree(const AXElement& start) {
    Tree tree;
    DockWalkLimits limits{.entryLimit = kMenuTreeElementLimit + 1,
                          .counting = DockWalkCount::queued,
                          .deepestParent = kMenuTreeDeepestParent,
                          .belowDeepest = DockWalkBelowDeepest::failWhenFound,
                          .deadline = deadline_,
                          .subroles = {},
                          .failedRead = DockWalkFailedRead::leaf,
                          .repeats = DockWalkRepeats::fail};
    ax_.setMessagingTimeout(start, kNativeMenuReadTimeout);
    auto walked = walkDockTree(start, limits, services_, [&](const DockWalkElement& seen) {
      using Kind = DockMenuOwnership::Kind;
      // Every visited element is collected, including those with an unreadable or unknown role,
      // which become `other`. Leaving one out would shift the later positions and break the match
      // between node ids and element indexes.
      auto role = copySessionAttribute(seen.element, ax::kRole);
      const std::string* text = role ? role->string() : nullptr;
      Kind kind = !text                        ? Kind::other
                  : *text == ax::kDockItemRole ? Kind::dockItem
                  : *text == kMenuRole         ? Kind::menu
                  : *text == kMenuItemRole     ? Kind::menuItem
                                               : Kind::other;
      std::optional<int> parent;
      if (seen.parentIndex) parent = static_cast<int>(*seen.parentIndex);
      tree.nodes.push_back({static_cast<int>(seen.index), parent, kind, dockItemIdentity(seen.element)});
      return DockWalkVisit::collectAndDescend;
    });
    // A walk that gave up yields no partial tree, so ownership is not judged on half of the
    // evidence.
    if (!walked) return std::nullopt;
    tree.elements = std::move(*walked);
    return tree;
  }

  // The ids in selection are indexes into this tree's elements and mean nothing with another
  // snapshot, so the two travel together.
  struct Owned {
    Tree tree;
    DockMenuOwnership::Selection selection;
  };
  // Builds the proof from scratch on each call: the item must still have the target identity, and
  // a new snapshot below it must contain a menu that selectOwnedMenu accepts. An item without a
  // readable identity compares unequal to target_.
  std::optional<Owned> ownedMenuOfItem() {
    if (dockItemIdentity(item_) != target_) return std::nullopt;
    auto tree = snapshotDockMenuTree(item_);
    if (!tree) return std::nullopt;
    // Node 0 is the start of the walk, here item_ itself.
    auto selection = DockMenuOwnership::selectOwnedMenu(tree->nodes, 0, {target_});
    if (!selection) return std::nullopt;
    return Owned{std::move(*tree), std::move(*selection)};
  }

  void openNativeMenu() {
    // The whole Dock is checked for an open menu before this request opens one; otherwise a menu
    // that was already there could be taken for the one asked for. A failed snapshot is treated
    // the same way, since it cannot show that no menu is open.
    auto dock = snapshotDockMenuTree(root_);
    if (!dock || std::any_of(dock->nodes.begin(), dock->nodes.end(),
                             [](const auto& node) { return node.kind == DockMenuOwnership::Kind::menu; })) {
      fail(Message::menuAlreadyOpen);
    }
    std::vector<AXElement> candidates;
    for (const AXElement& element : dock->elements) {
      if (!inTime()) break;
      if (hasRole(element, ax::kDockItemRole) && dockItemIdentity(element) == target_)
        candidates.push_back(element);
    }
    // Neither zero nor several matches will do: with two items of the same identity, taking the
    // first would open a menu chosen by position.
    if (candidates.size() != 1) fail(Message::itemNotIdentified);
    item_ = candidates.front();
    ax_.setMessagingTimeout(item_, kNativeMenuActionTimeout);
    const AXError shown = ax_.performAction(item_, ax::kShowMenu);
    // cannotComplete is let through because the Dock may not answer within the 0.1 second timeout
    // even though the menu is opening. The polling below finds out whether it did.
    if (shown != AXError::success && shown != AXError::cannotComplete) fail(Message::readSafety);
    // Each round takes a new snapshot below the item, so a menu that appears late is still found.
    // The first try comes before any sleep; with 0.035 seconds between tries, the 2.5 second
    // budget leaves room for about 71 rounds at the very most, fewer once the reads take time.
    while (true) {
      if (auto owned = ownedMenuOfItem()) {
        menu_ = owned->tree.elements[static_cast<std::size_t>(owned->selection.rootMenuID)];
        return;
      }
      services_.dispatch.sleepFor(kNativeMenuPollInterval);
      if (!inTime()) fail(Message::readSafety);
    }
  }

  // Passes only while `element` lies inside the menu proven, right now, to be the item's own.
  void verifySessionMenu(const AXElement& element) {
    // Trust is asked for again at each check, since the user can withdraw Accessibility access
    // while the menu is open.
    if (!ax_.isProcessTrusted() || menu_.isNull() || item_.isNull()) fail(Message::readSafety);
    auto owned = ownedMenuOfItem();
    if (!owned) fail(Message::readSafety);
    const auto& elements = owned->tree.elements;
    // The menu found now must be the very element that was opened. Another menu of the same item
    // fails here, because entries read earlier would not belong to it.
    if (elements[static_cast<std::size_t>(owned->selection.rootMenuID)] != menu_) fail(Message::readSafety);
    // The root menu has to be among contentIDs as well, since openAndRead and closeNativeMenu pass
    // menu_ itself.
    for (int id : owned->selection.contentIDs) {
      if (elements[static_cast<std::size_t>(id)] == element) return;
    }
    fail(Message::readSafety);
  }

  std::vector<NativeDockMenuItem> readMenuLevel(const AXElement& menu, int depth) {
    // Depths 0 to 6 are read; a submenu at depth 7 fails the request instead of being cut off.
    // Running out of time fails it too, so a level is not taken for complete when it was not read.
    if (depth == kMenuLevelLimit || !inTime()) fail(Message::readSafety);
    const std::vector<AXElement> children = childrenOf(menu);
    // An absent list differs from an empty one: without a list the rows say "unsupported", with an
    // empty list they say "false".
    std::optional<std::vector<AXElement>> visible;
    if (auto value = copySessionAttribute(menu, kVisibleChildren); value && value->elements())
      visible = *value->elements();
    // 150 entries pass, 151 fail the request.
    if (children.size() > kMenuLevelEntryLimit) fail(Message::readSafety);
    std::vector<NativeDockMenuItem> items;
    // Items keep the positions of the live children, separators included. pressMenuItemAtPath uses
    // the same index for both lists, so nothing may be skipped or reordered here.
    for (const AXElement& child : children) items.push_back(readMenuItem(child, children, visible, depth));
    return items;
  }

  NativeDockMenuItem readMenuItem(const AXElement& element, const std::vector<AXElement>& level,
                                  const std::optional<std::vector<AXElement>>& visible, int depth) {
    // A child with another role, or with one that cannot be read, ends the request. Passing over
    // it would shift the indexes of the entries after it.
    if (!hasRole(element, kMenuItemRole)) fail(Message::readSafety);
    NativeDockMenuItem item;
    item.title = stringAttribute(element, ax::kTitle);
    auto enabled = copySessionAttribute(element, kEnabled);
    // An unreadable state counts as disabled, so an entry is offered as enabled only when the Dock
    // said so.
    item.enabled = enabled && enabled->number() ? *enabled->boolean() : false;
    item.mark = stringAttribute(element, kMarkChar);
    item.keyEquivalent = stringAttribute(element, kCmdChar);
    auto modifiers = copySessionAttribute(element, kCmdModifiers);
    item.keyModifiers = modifiers && modifiers->number() ? static_cast<uint64_t>(*modifiers->number()) : 0;

    NativeDockMenuMetadataRow row{{"title", item.title},
                                  {"mark", item.mark},
                                  {"enabled", item.enabled ? "true" : "false"},
                                  {"depth", std::to_string(depth)}};
    // The row keeps a difference the item loses: modifiers that cannot be read are 0 in the item
    // but "unsupported" here, while a real 0 is "0" in both.
    row["visible"] = !visible ? "unsupported" : contains(*visible, element) ? "true" : "false";
    row["commandChar"] = stringAttribute(element, kCmdChar);
    auto rawModifiers = copySessionAttribute(element, kCmdModifiers);
    row["commandModifiers"] = rawModifiers && rawModifiers->number()
                                  ? std::to_string(static_cast<uint64_t>(*rawModifiers->number()))
                                  : "unsupported";
    // An entry that names itself as primary is an ordinary one; an entry that names a sibling is
    // that sibling's alternate. A primary outside this level fails the request, because the pair
    // could not be shown together.
    if (auto primary = copySessionAttribute(element, kPrimaryElement); primary && primary->element()) {
      const AXElement& primaryElement = *primary->element();
      const bool isSelf = primaryElement == element;
      row["primaryTitle"] = stringAttribute(primaryElement, ax::kTitle);
      row["primaryIsSelf"] = isSelf ? "true" : "false";
      if (!isSelf) {
        if (!contains(level, primaryElement)) fail(Message::readSafety);
        item.alternate = true;
      }
    }
    if (auto size = copySessionAttribute(element, ax::kSize); size && size->size())
      row["size"] = sizeText(*size->size());
    // Added before the submenu is read, so the rows come in menu order: an entry at depth 0, then
    // its submenu's entries at depth 1, then the next entry at depth 0.
    metadata_.push_back(std::move(row));

    std::vector<AXElement> submenus;
    for (const AXElement& child : childrenOf(element)) {
      if (!inTime()) break;
      if (hasRole(child, kMenuRole)) submenus.push_back(child);
    }
    if (submenus.size() > 1) fail(Message::readSafety);
    if (submenus.size() == 1) {
      // A disabled entry's submenu is not opened, but whatever it already lists is still read.
      if (item.enabled) openSubmenu(element, submenus.front());
      item.children = readMenuLevel(submenus.front(), depth + 1);
      // A submenu that stayed empty offers nothing to choose, so its entry is shown as disabled.
      // It is still no separator, even with an empty title.
      if (item.children.empty()) item.enabled = false;
      item.separator = false;
    } else {
      item.separator = item.title.empty() && !item.enabled;
    }
    return item;
  }

  // Fills a submenu that has no children yet. It returns normally even if the submenu is still
  // empty after the polls: the reading path then disables the entry, and the pressing path fails
  // at its index check.
  void openSubmenu(const AXElement& entry, const AXElement& submenu) {
    if (!childrenOf(submenu).empty()) return;
    verifySessionMenu(entry);
    ax_.setMessagingTimeout(entry, kNativeMenuActionTimeout);
    const AXError shown = ax_.performAction(entry, ax::kShowMenu);
    // Only an entry that does not support the show action is pressed instead; after other errors
    // the request ends. Ownership is proven again before this second action, because the menu may
    // have changed since the first.
    if (shown == AXError::actionUnsupported) {
      verifySessionMenu(entry);
      ax_.setMessagingTimeout(entry, kNativeMenuActionTimeout);
      if (ax_.performAction(entry, ax::kPress) != AXError::success) fail(Message::readSafety);
    } else if (shown != AXError::success && shown != AXError::cannotComplete) {
      fail(Message::readSafety);
    }
    // Five polls sleep 0.175 seconds in total, and less when the deadline comes first.
    for (int poll = 0; poll < kSubmenuFillPolls && inTime(); ++poll) {
      if (!childrenOf(submenu).empty()) return;
      services_.dispatch.sleepFor(kNativeMenuPollInterval);
    }
  }

  void closeNativeMenu() {
    if (menu_.isNull()) return;
    // The new deadline must come before the ownership check: after the old one has passed,
    // attribute reads return nothing and the check would fail without asking the Dock.
    deadline_ = now() + kNativeMenuCloseBudget;
    verifySessionMenu(menu_);
    ax_.setMessagingTimeout(menu_, kNativeMenuActionTimeout);
    if (ax_.performAction(menu_, ax::kCancel) != AXError::success) fail(Message::closeFailed);
    // Cleared only after a confirmed cancel. When the close in read() fails, menu_ is still set
    // and closeQuietly makes a second attempt.
    menu_ = AXElement();
  }

  // Walks the live menu and the model side by side. For the path {2, 0} it checks the third
  // top-level entry, opens its submenu, then checks and presses the first entry there.
  void pressMenuItemAtPath(const MenuPath& path, const std::vector<NativeDockMenuItem>& items) {
    if (!isActionableMenuPath(path, items) || menu_.isNull()) fail(Message::readSafety);
    AXElement current = menu_;
    const std::vector<NativeDockMenuItem>* level = &items;
    for (std::size_t step = 0; step < path.size(); ++step) {
      const auto index = static_cast<std::size_t>(path[step]);
      // The children are read again at each step, and the index must fit both lists, since the
      // live level may have changed length after the comparison in perform.
      const std::vector<AXElement> live = childrenOf(current);
      if (index >= level->size() || index >= live.size()) fail(Message::readSafety);
      const AXElement element = live[index];
      const NativeDockMenuItem& model = (*level)[index];
      verifySessionMenu(element);
      auto title = copySessionAttribute(element, ax::kTitle);
      auto enabled = copySessionAttribute(element, kEnabled);
      // Title and state must both be readable and agree with the model, so a failed read stops the
      // press just as a changed entry does.
      if (!title || !title->string() || *title->string() != model.title || !enabled || !enabled->number() ||
          !*enabled->boolean()) {
        fail(Message::readSafety);
      }
      if (step + 1 == path.size()) {
        if (!model.children.empty()) fail(Message::readSafety);
        ax_.setMessagingTimeout(element, kNativeMenuActionTimeout);
        if (ax_.performAction(element, ax::kPress) != AXError::success) fail(Message::pressUnconfirmed);
        // The press ends the menu, so it is forgotten without a cancel. If the press was not
        // confirmed, menu_ stays set and closeQuietly tries to close it.
        menu_ = AXElement();
        return;
      }
      std::vector<AXElement> submenus;
      for (const AXElement& child : childrenOf(element)) {
        if (!inTime()) break;
        if (hasRole(child, kMenuRole)) submenus.push_back(child);
      }
      if (submenus.size() != 1) fail(Message::readSafety);
      openSubmenu(element, submenus.front());
      current = submenus.front();
      // Points into the caller's items without copying; they stay unchanged for the whole walk.
      level = &model.children;
    }
  }

  const platform::Services& services_;
  platform::Accessibility& ax_;
  const AXElement root_;
  const std::string target_;
  AXElement item_;
  // Null until ownership is first proven, and null again after a confirmed cancel or press.
  // closeNativeMenu acts only while it is set.
  AXElement menu_;
  // Starts as the budget of the whole request; closeNativeMenu replaces it with the shorter close
  // budget.
  double deadline_;
  std::vector<NativeDockMenuMetadataRow> metadata_;
};

}  // namespace

Error nativeMenuError(std::string message) {
  return Error{"Velmora.NativeMenu", 1, std::move(message)};
}

struct NativeDockMenuProvider::State {
  explicit State(const platform::Services& s)
      : reads(s, "Velmora.NativeMenus", platform::QueuePriority::userInitiated), services(reads.services()) {}

  // What a request needs from the main thread, or nothing when the gate refuses it.
  struct Start {
    std::string target;
    int32_t dockProcess;
  };
  // Everything that can refuse a request is checked here before any queue work starts. An entry
  // without a URL is refused even for the Trash, although the Trash's identity does not come from
  // the URL.
  std::optional<Start> startNativeMenuRequest(const DockEntry& entry) {
    platform::requireMainThread(services.dispatch);
    if (reads.inFlight()) return std::nullopt;
    switch (entry.kind) {
      case DockEntryKind::app:
      case DockEntryKind::folder:
      case DockEntryKind::file:
      case DockEntryKind::url:
      case DockEntryKind::trash:
        break;
      default:
        return std::nullopt;
    }
    if (!entry.url || !services.accessibility.isProcessTrusted()) return std::nullopt;
    auto dock = findDockProcess(services.workspace, DockProcessRule::firstRunning);
    if (!dock) return std::nullopt;
    std::string target =
        entry.kind == DockEntryKind::trash ? kNativeTrashIdentity : urlIdentity(*entry.url, services.files);
    return Start{std::move(target), *dock};
  }

  // Runs `work` on the queue with a new session; its result goes back to `completion` on the main
  // queue, once the request is no longer busy.
  template <typename Result, typename Work>
  void runMenuSession(std::shared_ptr<State> self, Start start, Work work,
                      std::function<void(Result)> completion) {
    // The work holds a share of State, so the queue and services remain valid if the provider is
    // destroyed while a session runs.
    reads.startRead(
        [self, start = std::move(start), work = std::move(work)]() -> Result {
          // Built outside the try block so that the handler can still reach it to close the menu.
          Session session(self->services, start.dockProcess, start.target);
          try {
            return work(session);
          } catch (const MenuFailure& failure) {
            session.closeQuietly();
            return nativeMenuError(failure.message);
          }
        },
        [completion = std::move(completion)](Result result, bool) { completion(std::move(result)); });
  }

  // Must stay declared before services, which is initialized from it.
  DockReadQueue reads;
  const platform::Services& services;
};

NativeDockMenuProvider::NativeDockMenuProvider(const platform::Services& services)
    : state_(std::make_shared<State>(services)) {}

NativeDockMenuProvider::~NativeDockMenuProvider() = default;

bool NativeDockMenuProvider::busy() const {
  return state_->reads.inFlight();
}

void NativeDockMenuProvider::readNativeMenu(const DockEntry& entry,
                                            std::function<void(NativeMenuReadResult)> completion) {
  auto start = state_->startNativeMenuRequest(entry);
  if (!start) return completion(nativeMenuError(Message::unavailable));
  state_->runMenuSession<NativeMenuReadResult>(
      state_, std::move(*start), [](Session& session) -> NativeMenuReadResult { return session.read(); },
      std::move(completion));
}

void NativeDockMenuProvider::performNativeMenuItem(const DockEntry& entry,
                                                   const NativeDockMenuSnapshot& snapshot,
                                                   const MenuPath& path,
                                                   std::function<void(NativeMenuPerformResult)> completion) {
  // Checked here as well as in the gate, because the path check below can complete the request
  // before the gate is reached.
  platform::requireMainThread(state_->services.dispatch);
  if (!isActionableMenuPath(path, snapshot.items)) return completion(nativeMenuError(Message::notActionable));
  auto start = state_->startNativeMenuRequest(entry);
  if (!start) return completion(nativeMenuError(Message::unavailable));
  state_->runMenuSession<NativeMenuPerformResult>(
      state_, std::move(*start),
      [items = snapshot.items, path](Session& session) -> NativeMenuPerformResult {
        // Compares against a copy of the items taken when the request was made, so the caller's
        // snapshot may change or go away meanwhile. Returning normally means the press was
        // confirmed.
        session.perform(items, path);
        return std::nullopt;
      },
      std::move(completion));
}

void NativeDockMenuProvider::recordReadResult(const NativeMenuReadResult& result) {
  if (const auto* snapshot = std::get_if<NativeDockMenuSnapshot>(&result)) {
    lastSnapshot_ = *snapshot;
    lastStatus_ = "captured";
  } else {
    // A failed read drops the older snapshot, so the diagnostics do not show an earlier menu
    // beside the new error.
    lastSnapshot_.reset();
    lastStatus_ = std::get<Error>(result).description;
  }
}

void NativeDockMenuProvider::recordPerformResult(const NativeMenuPerformResult& result) {
  // The snapshot is left alone: a press result says nothing new about the menu's contents.
  lastStatus_ = result ? result->description : "action-confirmed";
}

void NativeDockMenuProvider::addDiagnostics(DiagnosticsKeys& keys) const {
  Json items = Json::array();
  Json rows = Json::array();
  if (lastSnapshot_) {
    for (const NativeDockMenuItem& item : lastSnapshot_->items)
      items.push_back(menuItemDiagnosticDictionary(item));
    for (const auto& row : lastSnapshot_->metadata) rows.push_back(Json(row));
  }
  keys.set("nativeMenuStatus", lastStatus_);
  keys.set("nativeMenuItems", std::move(items));
  keys.set("nativeMenuMetadata", std::move(rows));
}

}  // namespace velmora
