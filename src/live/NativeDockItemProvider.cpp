/*
 * Lists the live Dock's items, presses one on request and hands the last list to the merge with
 * the bar's entries. A refresh finds the Dock process on the main thread, walks its Accessibility
 * tree through the read queue and replaces the stored items back on the main thread. The same read
 * keeps a handle per token, and a press works only through such a handle, so a refresh must come
 * first. All of this shares one State, whose item list belongs to the main thread and whose
 * identities and handles belong to the queue.
 */
#include "live/NativeDockItemProvider.h"

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "live/DockAccess.h"
#include "live/DockReadQueue.h"
#include "live/DockWalk.h"
#include "live/NativeReaderSupport.h"
#include "live/NativeWindowIdentityTable.h"
#include "model/CanonicalPath.h"

namespace velmora {

using platform::AXElement;
using platform::AXValue;
namespace ax = platform::ax;

namespace {

constexpr const char* kUntitledItem = "Dock item";

// The Dock's item list: the first "AXList" of fewer than 300 elements decides, and only when one of
// its items is the Trash; nothing else is searched after it.
std::optional<std::vector<AXElement>> collectDockItemElements(int32_t dockProcess,
                                                              const platform::Services& services) {
  platform::Accessibility& accessibility = services.accessibility;
  const AXElement application =
      dockApplicationElement(accessibility, dockProcess, kNativeItemMessagingTimeout);
  DockWalkLimits limits;
  limits.entryLimit = kNativeItemWalkEntryLimit;
  limits.counting = DockWalkCount::entries;
  // Depth needs no bound of its own: even a tree that loops back on itself ends at the entry limit
  // or the deadline.
  limits.deepestParent = std::numeric_limits<int>::max();
  limits.deadline = services.dispatch.now() + kNativeItemWalkBudget;
  // No element is remembered on the way to the list: one met again is asked again, and counts.
  limits.repeats = DockWalkRepeats::examinedAgain;

  // Filled by one visit at most, because the visit that starts adding items ends the walk either
  // way.
  std::vector<AXElement> items;
  auto walked = walkDockTree(application, limits, services, [&](const DockWalkElement& examined) {
    if (!stringAttributeIsOneOf(examined.element, ax::kRole, {ax::kListRole}, accessibility))
      return DockWalkVisit::descend;
    auto children = accessibility.copyAttributeValue(examined.element, ax::kChildren);
    const std::vector<AXElement>* list = children.succeeded() ? children.value.elements() : nullptr;
    // A list whose children cannot be read, or that has 300 or more, is treated as an ordinary
    // element and searched below; one of 299 is still taken.
    if (!list || list->size() >= kNativeItemListChildLimit) return DockWalkVisit::descend;

    for (const AXElement& child : *list) {
      // Set before the role is asked, so that this first question to the child is already bounded.
      accessibility.setMessagingTimeout(child, kNativeItemMessagingTimeout);
      if (stringAttributeIsOneOf(child, ax::kRole, {ax::kDockItemRole, ax::kSeparatorRole}, accessibility))
        items.push_back(child);
    }
    // A second pass, because finishing at the Trash inside the loop above would lose any items
    // listed after it.
    for (const AXElement& item : items) {
      if (stringAttributeIsOneOf(item, ax::kSubrole, {ax::kTrashDockItem}, accessibility))
        return DockWalkVisit::finish;
    }
    return DockWalkVisit::fail;
  });
  if (!walked) return std::nullopt;
  return items;
}

// One element's item; nothing when its frame cannot be read or is degenerate.
std::optional<NativeDockItem> readItem(const AXElement& element, std::string token,
                                       platform::Accessibility& accessibility) {
  auto position = accessibility.copyAttributeValue(element, ax::kPosition);
  auto size = accessibility.copyAttributeValue(element, ax::kSize);
  if (!position.succeeded() || !size.succeeded()) return std::nullopt;
  const std::optional<Point> origin = position.value.point();
  const std::optional<Size> extent = size.value.size();
  if (!origin || !extent || !std::isfinite(origin->x) || !std::isfinite(origin->y)) return std::nullopt;
  // Written as negated comparisons so that a NaN width or height is refused along with zero and
  // negative ones.
  if (!(extent->width > 0) || !(extent->height > 0)) return std::nullopt;

  NativeDockItem item;
  item.token = std::move(token);
  item.frame = Rect(*origin, *extent);
  item.url = urlOfRead(accessibility.copyAttributeValue(element, ax::kURL));
  std::optional<std::string> title = readStringAttribute(element, ax::kTitle, accessibility);
  if (!title) title = readStringAttribute(element, ax::kDescription, accessibility);
  item.title = std::move(title).value_or(kUntitledItem);
  const bool separator = stringAttributeIsOneOf(element, ax::kRole, {ax::kSeparatorRole}, accessibility);
  if (std::optional<std::string> subrole = readStringAttribute(element, ax::kSubrole, accessibility)) {
    item.subrole = std::move(*subrole);
  } else if (separator) {
    // The item carries no role, so without this a bare separator could not be told from an item
    // that has no subrole.
    item.subrole = ax::kSeparatorDockItem;
  }
  return item;
}

}  // namespace

// Queued work and its completions hold this by shared pointer, so it outlives the provider while
// they are pending.
struct NativeDockItemProvider::State {
  explicit State(const platform::Services& s)
      : reads(s, "Velmora.NativeItems", platform::QueuePriority::utility), services(reads.services()) {}

  DockReadQueue reads;
  // Must stay declared after `reads`: members are initialised in declaration order, and this
  // reference is taken from `reads`.
  const platform::Services& services;

  // Main thread only.
  std::vector<NativeDockItem> items;

  // On `queue` only: the tokens, and the element behind each item of the last successful read.
  NativeWindowIdentityTable<AXElement> identities;
  struct Handle {
    AXElement element;
    // The process the element was read from; a press is refused once the Dock runs under another
    // identifier.
    int32_t dockProcess = 0;
  };
  std::map<std::string, Handle> handles;

  std::vector<NativeDockItem> readNativeItems(std::optional<int32_t> dock);
  NativeDockActivationResult pressNativeItem(const std::string& token);
};

std::vector<NativeDockItem> NativeDockItemProvider::State::readNativeItems(std::optional<int32_t> dock) {
  platform::Accessibility& accessibility = services.accessibility;
  std::optional<std::vector<AXElement>> elements;
  if (accessibility.isProcessTrusted() && dock) elements = collectDockItemElements(*dock, services);
  if (!elements) {
    // No token may outlive a failed read.
    handles.clear();
    identities.resetIdentityTable();
    return {};
  }
  // Tokens are assigned to the whole list before any item is read, so indexes stay in step when
  // readItem drops one: with the second of three unreadable, the third still takes tokens[2].
  std::vector<std::string> tokens = identities.assignIdentityTokens(
      *elements, *dock, [](const AXElement& a, const AXElement& b) { return a == b; });
  std::map<std::string, Handle> read;
  std::vector<NativeDockItem> items;
  items.reserve(elements->size());
  for (std::size_t i = 0; i < elements->size(); ++i) {
    // The walk gave each element the read's messaging timeout; it holds for every read below.
    if (auto item = readItem((*elements)[i], tokens[i], accessibility)) {
      // Has to precede the move below, which would leave the token used as key empty or
      // unspecified.
      read.insert_or_assign(item->token, Handle{(*elements)[i], *dock});
      items.push_back(std::move(*item));
    }
  }
  // Replaced whole, so an element that left the Dock or lost its frame can no longer be pressed by
  // its old token.
  handles = std::move(read);
  return items;
}

NativeDockActivationResult NativeDockItemProvider::State::pressNativeItem(const std::string& token) {
  constexpr auto unavailable = NativeDockActivationResult::unavailable;
  auto handle = handles.find(token);
  if (handle == handles.end()) return unavailable;
  // Uses the same rule as the refresh, which keeps the two process identifiers comparable.
  const std::optional<int32_t> dock = findDockProcess(services.workspace, DockProcessRule::firstListed);
  if (!dock || *dock != handle->second.dockProcess) return unavailable;
  auto elements = collectDockItemElements(*dock, services);
  // The stored element may be stale: a count of 0 means it has left the list, and 2 would make the
  // target ambiguous.
  if (!elements || std::count(elements->begin(), elements->end(), handle->second.element) != 1)
    return unavailable;
  return activationResultForPress(services.accessibility.performAction(handle->second.element, ax::kPress));
}

NativeDockItemProvider::NativeDockItemProvider(const platform::Services& services)
    : state_(std::make_shared<State>(services)) {}

NativeDockItemProvider::~NativeDockItemProvider() = default;

const std::vector<NativeDockItem>& NativeDockItemProvider::items() const {
  return state_->items;
}

bool NativeDockItemProvider::isRefreshInFlight() const {
  return state_->reads.inFlight();
}

void NativeDockItemProvider::refreshNativeItems(std::function<void(bool)> completion) {
  platform::requireMainThread(state_->services.dispatch);
  if (state_->reads.inFlight()) return;
  // A missing Dock is still passed on, because the read then clears the tokens and delivers an
  // empty list.
  const std::optional<int32_t> dock =
      findDockProcess(state_->services.workspace, DockProcessRule::firstListed);
  state_->reads.startRead(
      [state = state_, dock] { return state->readNativeItems(dock); },
      [state = state_, completion = std::move(completion)](std::vector<NativeDockItem> read, bool trusted) {
        if (!trusted) read.clear();
        // Compared before the move, over every field: a new frame or token alone counts as a
        // change, while empty after empty does not.
        const bool changed = read != state->items;
        state->items = std::move(read);
        completion(changed);
      });
}

void NativeDockItemProvider::activateNativeItem(const DockEntry& entry,
                                                std::function<void(NativeDockActivationResult)> completion) {
  const platform::Services& services = state_->services;
  platform::requireMainThread(services.dispatch);
  if (!services.accessibility.isProcessTrusted()) return completion(NativeDockActivationResult::unavailable);
  // The id is copied because `entry` is only borrowed for this call; an id that is no live token
  // ends as unavailable.
  state_->reads.run([state = state_, token = entry.id] { return state->pressNativeItem(token); },
                    std::move(completion));
}

std::vector<DockEntry> NativeDockItemProvider::mergeNativeDockItems(
    const std::vector<DockEntry>& entries, const std::vector<NativeDockWindow>& windows) const {
  const platform::Services& services = state_->services;
  // The lookups capture by reference and are valid only during this call, so the merge must not
  // keep them.
  NativeItemLookups lookups{
      [&](const Url& url) { return urlComparisonKey(url, services.files); },
      [&](const Url& url) { return url.isFileURL() && services.files.fileExists(url.path()).isDirectory; },
      [&](const Url& url) { return services.launchServices.bundleIdentifier(url); },
  };
  return velmora::mergeNativeDockItems(entries, windows, state_->items, lookups);
}

}  // namespace velmora
