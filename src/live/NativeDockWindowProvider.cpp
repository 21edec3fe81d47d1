/*
 * Lists the Dock's minimized windows under identity tokens and presses one of them on request. A
 * refresh walks the Dock's tree on the queue, keeps the elements there by token, and hands a plain
 * snapshot to the main thread, which publishes it if it differs from the last. An activation looks
 * up the token, walks the Dock again and presses only if the element, title and URL still agree
 * with the bar's entry. The handles and identity table belong to the queue, the published snapshot
 * to the main thread.
 */
#include "live/NativeDockWindowProvider.h"

#include <algorithm>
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

namespace velmora {

using platform::AXElement;
using platform::AXValue;
namespace ax = platform::ax;

namespace {

constexpr const char* kUntitledWindow = "Minimized Window";

bool endsWith(std::string_view text, std::string_view suffix) {
  // The length test must come first: for a shorter text the unsigned subtraction would wrap and
  // substr would throw.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The window items of the Dock's tree, provided the walk saw the Trash: items are not walked into.
std::optional<std::vector<AXElement>> collectMinimizedWindowElements(int32_t dockProcess,
                                                                     const platform::Services& services) {
  const AXElement application =
      dockApplicationElement(services.accessibility, dockProcess, kNativeWindowMessagingTimeout);
  DockWalkLimits limits;
  limits.entryLimit = kNativeWindowWalkEntryLimit;
  limits.counting = DockWalkCount::entries;
  limits.deepestParent = kNativeWindowWalkDeepestParent;
  limits.belowDeepest = DockWalkBelowDeepest::unread;
  limits.deadline = services.dispatch.now() + kNativeWindowWalkBudget;
  limits.subroles = {ax::kMinimizedWindowDockItem};

  // The Trash serves as proof that the walk reached the Dock's items. Without it, a tree read too
  // early or only in part would look like a Dock with no minimized windows.
  bool sawTrash = false;
  auto windows = walkDockTree(application, limits, services, [&](const DockWalkElement& examined) {
    // Wanted elements are tested first, since a minimized window's subrole also ends in "DockItem"
    // and would be skipped by the last test. Elements without a subrole, or with one of another
    // kind, may be containers and are walked into.
    if (examined.wanted) return DockWalkVisit::collect;
    if (!examined.subrole) return DockWalkVisit::descend;
    if (*examined.subrole == ax::kTrashDockItem) {
      sawTrash = true;
      return DockWalkVisit::skip;
    }
    return endsWith(*examined.subrole, "DockItem") ? DockWalkVisit::skip : DockWalkVisit::descend;
  });
  // No value means the Dock could not be read; an empty list means it was read and holds no
  // minimized windows.
  if (!windows || !sawTrash) return std::nullopt;
  return windows;
}

// The first non-empty text wins, title before description. Reading and pressing both use this
// function, so a window shown under the fallback name still matches its entry when pressed.
std::string readWindowTitle(const AXElement& element, platform::Accessibility& accessibility) {
  for (std::string_view attribute : {ax::kTitle, ax::kDescription}) {
    const std::optional<std::string> text = readStringAttribute(element, attribute, accessibility);
    if (text && !text->empty()) return *text;
  }
  return kUntitledWindow;
}

std::optional<Url> readDocumentURL(const AXElement& element, platform::Accessibility& accessibility) {
  return urlOfRead(accessibility.copyAttributeValue(element, ax::kURL));
}

// A failed read of the action names counts as not offering the press.
bool offersPress(const AXElement& element, platform::Accessibility& accessibility) {
  auto actions = accessibility.copyActionNames(element);
  const std::vector<std::string>* names = actions.succeeded() ? actions.value.strings() : nullptr;
  return names && std::find(names->begin(), names->end(), ax::kPress) != names->end();
}

}  // namespace

struct NativeDockWindowProvider::State {
  explicit State(const platform::Services& s)
      : reads(s, "Velmora.NativeWindows", platform::QueuePriority::utility), services(reads.services()) {}

  // Must stay declared before services, which is initialized from it.
  DockReadQueue reads;
  const platform::Services& services;
  NativeDockWindowSnapshot snapshot = emptyWindowSnapshot();  // main thread only

  // On `queue` only: the windows of the last successful read, and their tokens.
  struct Handle {
    AXElement element;
    NativeDockWindow descriptor;
    int32_t pid = 0;
  };
  // Keyed by token and replaced as a whole by each successful read, so a token missing from the
  // latest read cannot be pressed.
  std::map<std::string, Handle> handles;
  // Lives across reads, unlike the handles, and is reset when a read fails.
  NativeWindowIdentityTable<AXElement> identities;

  NativeDockWindowSnapshot readNativeWindows(std::optional<int32_t> dock);
  NativeDockActivationResult pressNativeWindow(const DockEntry& entry, int32_t dock);
};

NativeDockWindowSnapshot NativeDockWindowProvider::State::readNativeWindows(std::optional<int32_t> dock) {
  platform::Accessibility& accessibility = services.accessibility;
  std::optional<std::vector<AXElement>> elements;
  // Asked once and reused for the status, so a missing permission is reported as such even when no
  // Dock was found either.
  const bool trusted = accessibility.isProcessTrusted();
  if (trusted && dock) elements = collectMinimizedWindowElements(*dock, services);
  if (!elements) {
    // No token may outlive a failed read.
    handles.clear();
    identities.resetIdentityTable();
    return {{}, trusted ? NativeWindowStatus::dockUnavailable : NativeWindowStatus::permissionRequired};
  }
  // tokens[i] belongs to (*elements)[i]. The Dock's process is known here, because elements are
  // collected only when there is one.
  const std::vector<std::string> tokens = identities.assignIdentityTokens(
      *elements, *dock, [](const AXElement& a, const AXElement& b) { return a == b; });
  std::map<std::string, Handle> read;
  NativeDockWindowSnapshot snapshot{{}, NativeWindowStatus::current};
  snapshot.windows.reserve(elements->size());
  for (std::size_t i = 0; i < elements->size(); ++i) {
    // The walk gave each element the read's messaging timeout; it holds for every read below.
    const AXElement& element = (*elements)[i];
    NativeDockWindow window{tokens[i], readWindowTitle(element, accessibility),
                            readDocumentURL(element, accessibility),
                            readElementFrame(element, accessibility)};
    // The handle takes its copy of the window before the next line moves it away, so the order of
    // these two lines matters.
    read.insert_or_assign(window.id, Handle{element, window, *dock});
    snapshot.windows.push_back(std::move(window));
  }
  // Swapped in after all the windows have been read, so the table describes one complete read.
  handles = std::move(read);
  return snapshot;
}

// Goes from cheap checks to live ones and presses last; a failed check gives `unavailable` without
// touching the window.
NativeDockActivationResult NativeDockWindowProvider::State::pressNativeWindow(const DockEntry& entry,
                                                                              int32_t dock) {
  constexpr auto unavailable = NativeDockActivationResult::unavailable;
  platform::Accessibility& accessibility = services.accessibility;
  if (!accessibility.isProcessTrusted()) return unavailable;
  auto handle = handles.find(entry.id);
  // A restarted Dock has another process id, so elements kept from the old one are refused.
  if (handle == handles.end() || handle->second.pid != dock) return unavailable;
  // The bar must still show the window as the last read saw it.
  if (windowEntry(handle->second.descriptor) != entry) return unavailable;
  auto elements = collectMinimizedWindowElements(dock, services);
  if (!elements) return unavailable;
  auto found = std::find(elements->begin(), elements->end(), handle->second.element);
  // The element must occur exactly once in the new walk. A second occurrence is searched for after
  // the first, and finding one refuses the press.
  if (found == elements->end() || std::find(found + 1, elements->end(), *found) != elements->end())
    return unavailable;
  const AXElement& element = *found;
  // The comparison above used the stored description; these reads ask the Dock itself, in case the
  // item changed since the last refresh.
  if (readWindowTitle(element, accessibility) != entry.title) return unavailable;
  if (readDocumentURL(element, accessibility) != entry.url) return unavailable;
  if (!offersPress(element, accessibility)) return unavailable;
  return activationResultForPress(accessibility.performAction(element, ax::kPress));
}

NativeDockWindowProvider::NativeDockWindowProvider(const platform::Services& services)
    : state_(std::make_shared<State>(services)) {}

NativeDockWindowProvider::~NativeDockWindowProvider() = default;

const NativeDockWindowSnapshot& NativeDockWindowProvider::snapshot() const {
  return state_->snapshot;
}

void NativeDockWindowProvider::addDiagnostics(DiagnosticsKeys& keys) const {
  const NativeDockWindowSnapshot& snapshot = state_->snapshot;
  keys.set("nativeWindowStatus", std::string(nativeWindowStatusText(snapshot.status)));
  Json windows = Json::array();
  // Only the token and title are written; document URLs and frames stay out of the diagnostics.
  for (const auto& window : snapshot.windows) windows.push_back({{"id", window.id}, {"title", window.title}});
  keys.set("nativeWindows", std::move(windows));
}

bool NativeDockWindowProvider::isRefreshInFlight() const {
  return state_->reads.inFlight();
}

void NativeDockWindowProvider::refreshNativeWindows(std::function<void(bool changed)> completion) {
  platform::requireMainThread(state_->services.dispatch);
  // A refresh during another one is dropped and its completion is not called, so callers must not
  // wait for it.
  if (state_->reads.inFlight()) return;
  // May be empty. The read still runs then, so that the old handles and tokens are cleared and the
  // status is updated.
  const std::optional<int32_t> dock =
      findDockProcess(state_->services.workspace, DockProcessRule::firstRunning);
  state_->reads.startRead(
      [state = state_, dock] { return state->readNativeWindows(dock); },
      [state = state_, completion = std::move(completion)](NativeDockWindowSnapshot snapshot, bool trusted) {
        if (!trusted) snapshot = {{}, NativeWindowStatus::permissionRequired};
        // Frames take part in the comparison, so a window that only moved in the Dock also counts
        // as a change.
        const bool changed = snapshot != state->snapshot;
        if (changed) state->snapshot = std::move(snapshot);
        completion(changed);
      });
}

void NativeDockWindowProvider::activateNativeWindow(
    const DockEntry& entry, std::function<void(NativeDockActivationResult)> completion) {
  const platform::Services& services = state_->services;
  platform::requireMainThread(services.dispatch);
  constexpr auto unavailable = NativeDockActivationResult::unavailable;
  // Refusals complete before this method returns; other requests complete after the work on the
  // queue.
  if (entry.kind != DockEntryKind::window || !services.accessibility.isProcessTrusted())
    return completion(unavailable);
  const std::optional<int32_t> dock = findDockProcess(services.workspace, DockProcessRule::firstRunning);
  if (!dock) return completion(unavailable);
  // Unlike a refresh, an activation is not turned away while a read is in flight. The captured
  // state keeps the handles alive if the provider goes away first.
  state_->reads.run([state = state_, entry, dock = *dock] { return state->pressNativeWindow(entry, dock); },
                    std::move(completion));
}

}  // namespace velmora
