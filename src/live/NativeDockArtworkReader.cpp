/*
 * Captures the Dock's window together with the frames of its items, and hands both over only if
 * the Dock stayed the same throughout. A request is checked on the main thread, then goes from
 * step to step: item geometry, window lookup, a screenshot over black and one over white,
 * separation of the pair, and a second geometry read to compare with the first. Every end of an
 * accepted request goes through finish, which returns to the main thread and there decides whether
 * the result may still be delivered. The steps share one State, kept alive by their closures.
 */
#include "live/NativeDockArtworkReader.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

#include "live/DockAccess.h"
#include "live/DockReadQueue.h"
#include "live/DockWalk.h"
#include "live/NativeReaderSupport.h"
#include "live/PlateSeparation.h"
#include "platform/SystemDock.h"

namespace velmora {

using platform::AXElement;
namespace ax = platform::ax;
using status = NativeArtworkStatus;

void addNativeArtworkDiagnostics(DiagnosticsKeys& keys, NativeArtworkStatus status, int appliedSurfaces) {
  keys.set("nativeArtworkStatus", std::string(nativeArtworkStatusText(status)));
  keys.set("nativeArtworkAppliedSurfaces", appliedSurfaces);
}

std::optional<NativeDockGeometry> readDockGeometry(std::int32_t dockProcess,
                                                   const platform::Services& services) {
  platform::Accessibility& accessibility = services.accessibility;
  if (!accessibility.isProcessTrusted()) return std::nullopt;
  const AXElement application =
      dockApplicationElement(accessibility, dockProcess, kNativeArtworkMessagingTimeout);
  // One deadline covers both the search for the list and the reading of its items, so a slow
  // search leaves less time for the items.
  const double deadline = services.dispatch.now() + kNativeArtworkGeometryBudget;

  // The first element whose role is "AXList" and whose frame and children read is the item list.
  DockWalkLimits limits;
  limits.entryLimit = kNativeArtworkListSearchLimit;
  limits.counting = DockWalkCount::entries;
  // Depth is practically unlimited. As repeated elements are examined again, a tree that leads
  // back into itself would go on forever without the entry limit and the deadline.
  limits.deepestParent = std::numeric_limits<int>::max() - 1;
  limits.deadline = deadline;
  limits.repeats = DockWalkRepeats::examinedAgain;
  std::optional<Rect> listFrame;
  std::vector<AXElement> children;
  const auto walked = walkDockTree(application, limits, services, [&](const DockWalkElement& examined) {
    if (!stringAttributeIsOneOf(examined.element, ax::kRole, {ax::kListRole}, accessibility))
      return DockWalkVisit::descend;
    const std::optional<Rect> frame = readElementFrame(examined.element, accessibility);
    if (!frame) return DockWalkVisit::descend;
    auto read = accessibility.copyAttributeValue(examined.element, ax::kChildren);
    const std::vector<AXElement>* list = read.succeeded() ? read.value.elements() : nullptr;
    if (!list) return DockWalkVisit::descend;
    // Frame and children are stored together, only once both have been read, so a list that failed
    // halfway leaves nothing behind for a later one to mix with.
    listFrame = frame;
    children = *list;
    return DockWalkVisit::finish;
  });
  // A walk that runs out of elements succeeds without having found a list, so its success alone is
  // not enough.
  if (!walked || !listFrame) return std::nullopt;

  const BoundedDockReads reads(services, deadline);
  NativeDockGeometry geometry{*listFrame, {}};
  geometry.items.reserve(children.size());
  bool sawTrash = false;
  for (const AXElement& child : children) {
    // Running late fails the whole read: a shortened list would look like a changed Dock when two
    // reads are compared.
    if (!reads.inTime()) return std::nullopt;
    accessibility.setMessagingTimeout(child, kNativeArtworkMessagingTimeout);
    if (!stringAttributeIsOneOf(child, ax::kRole, {ax::kDockItemRole}, accessibility)) continue;
    const std::optional<Rect> frame = readElementFrame(child, accessibility);
    // Written as negated comparisons so that a NaN size is skipped along with zero and negative
    // ones.
    if (!frame || !(frame->width() > 0) || !(frame->height() > 0)) continue;
    NativeDockArtworkItem item;
    item.frame = *frame;
    item.subrole = readStringAttribute(child, ax::kSubrole, accessibility).value_or("");
    item.url = axURL(child, accessibility);
    sawTrash = sawTrash || item.subrole == ax::kTrashDockItem;
    geometry.items.push_back(std::move(item));
  }
  // A list without a Trash item of usable size is not accepted as the Dock's item list, however
  // many other items it has. A Trash skipped above for its frame does not count.
  if (!sawTrash) return std::nullopt;
  return geometry;
}

// Both frames are in the same global points. The list is grown by the margin so that drawing just
// outside it is included, then cut to the window, since nothing beyond the window can be captured.
std::optional<Rect> artworkCaptureRect(const Rect& listFrame, const Rect& windowFrame) {
  const Rect grown = listFrame.insetBy(-kNativeArtworkCaptureMargin, -kNativeArtworkCaptureMargin);
  const Rect rect = grown.intersection(windowFrame).integral();
  if (!(rect.width() > 1) || !(rect.height() > 1)) return std::nullopt;
  if (rect.width() > kNativeArtworkMaxSide || rect.height() > kNativeArtworkMaxSide) return std::nullopt;
  // Tested apart from the sides, because two sides that are each within their limit can still
  // multiply to too large an area.
  if (rect.width() * rect.height() > kNativeArtworkMaxArea) return std::nullopt;
  return rect;
}

namespace {

// What a request noted when it was accepted; the capture steps use these copies only.
struct ArtworkRequest {
  std::int32_t dockProcess = 0;
  // The reader's generation at acceptance; finish compares it with the current one to notice an
  // invalidation in between.
  std::uint64_t generation = 0;
  DockEdge orientation = DockEdge::bottom;
  // Allows the plain screenshot to stand in when the pair does not separate.
  bool reduceTransparency = false;
  NativeDockArtworkReader::Completion completion;
};

// The process and bundle alone do not settle it, since one process can own several windows; the
// title picks out the bar's.
bool isDock(const platform::ShareableWindow& window, std::int32_t dockProcess) {
  return window.ownerProcessIdentifier == dockProcess &&
         window.ownerBundleIdentifier == platform::kDockBundleIdentifier &&
         window.title == std::string("Dock");
}

}  // namespace

struct NativeDockArtworkReader::State : std::enable_shared_from_this<State> {
  explicit State(const platform::Services& s)
      : reads(s, "Velmora.NativeArtwork", platform::QueuePriority::utility), services(reads.services()) {}

  DockReadQueue reads;
  // Refers to the copy held inside reads, so reads must stay declared before it: members are
  // initialized in declaration order.
  const platform::Services& services;

  std::uint64_t generation = 0;  // main thread only

  // A separation and the screenshots it came from: an unchanged pair separates alike, so the same
  // image is handed out again, and the bars need not make their picture of it again. Captures run
  // one at a time; the lock orders them across the threads they answer on.
  struct Separation {
    // Holding the screenshots keeps their addresses from being reused, so samePixels may take
    // equal addresses as equal pictures.
    std::shared_ptr<const platform::CapturedImage> black;
    std::shared_ptr<const platform::CapturedImage> white;
    Size points;
    std::shared_ptr<const platform::CapturedImage> image;  // nothing: the pair did not separate
    Rect plateFrame;
  };
  std::mutex separationLock;
  std::optional<Separation> lastSeparation;
  Separation separate(std::shared_ptr<const platform::CapturedImage> black,
                      std::shared_ptr<const platform::CapturedImage> white, Size points);

  // The capture, step by step on whatever thread the screen capture answers on; each end goes to
  // the main queue through finish.
  void captureAfterGeometry(std::shared_ptr<ArtworkRequest> request);
  void captureScreenshots(std::shared_ptr<ArtworkRequest> request, NativeDockGeometry geometry,
                          platform::ShareableContent content);
  void completeCapture(std::shared_ptr<ArtworkRequest> request, NativeDockGeometry geometry, Rect rect,
                       std::shared_ptr<const platform::CapturedImage> black,
                       std::shared_ptr<const platform::CapturedImage> white);
  void finish(std::shared_ptr<ArtworkRequest> request, NativeArtworkStatus word,
              std::optional<NativeDockArtwork> artwork = std::nullopt);
};

void NativeDockArtworkReader::State::finish(std::shared_ptr<ArtworkRequest> request, NativeArtworkStatus word,
                                            std::optional<NativeDockArtwork> artwork) {
  struct Result {
    NativeArtworkStatus word;
    std::optional<NativeDockArtwork> artwork;
  };
  // The read is already marked finished when this closure runs, so the completion may ask for the
  // next capture straight away.
  reads.finishRead(Result{word, std::move(artwork)},
                   [state = shared_from_this(), request = std::move(request)](Result result, bool trusted) {
                     const bool stillOurs = state->generation == request->generation && trusted &&
                                            state->services.screenCapture.preflightScreenCaptureAccess();
                     // This overrides failures too: a request that ended with geometryUnavailable
                     // is reported as accessUnavailable if it was invalidated or a permission went
                     // away meanwhile.
                     if (!stillOurs) {
                       result.word = status::accessUnavailable;
                       result.artwork.reset();
                     }
                     request->completion(std::move(result.artwork), result.word);
                   });
}

void NativeDockArtworkReader::State::captureAfterGeometry(std::shared_ptr<ArtworkRequest> request) {
  // This first reading is the one completeCapture compares with, so it has to come before any
  // screenshot.
  std::optional<NativeDockGeometry> geometry = readDockGeometry(request->dockProcess, services);
  if (!geometry) return finish(std::move(request), status::geometryUnavailable);
  services.screenCapture.getShareableContent(
      false, true,
      [state = shared_from_this(), request,
       geometry = std::move(*geometry)](platform::ShareableContentResult result) mutable {
        auto* content = std::get_if<platform::ShareableContent>(&result);
        if (!content) return state->finish(std::move(request), status::captureUnavailable);
        state->captureScreenshots(std::move(request), std::move(geometry), std::move(*content));
      });
}

void NativeDockArtworkReader::State::captureScreenshots(std::shared_ptr<ArtworkRequest> request,
                                                        NativeDockGeometry geometry,
                                                        platform::ShareableContent content) {
  // Points into content, which lives only until this function returns; the capture closures
  // therefore take the filter and the rectangle, not the window.
  const platform::ShareableWindow* window = nullptr;
  int found = 0;
  for (const auto& candidate : content.windows) {
    if (!isDock(candidate, request->dockProcess)) continue;
    window = &candidate;
    ++found;
  }
  // With several matches nothing tells which window the geometry belongs to, so more than one is
  // refused just like none.
  if (found != 1) return finish(std::move(request), status::windowUnavailable);
  const std::optional<Rect> rect = artworkCaptureRect(geometry.listFrame, window->frame);
  if (!rect) return finish(std::move(request), status::geometryInvalid);

  platform::ScreenCapture& capture = services.screenCapture;
  const platform::ContentFilter filter = capture.desktopIndependentWindowFilter(*window);
  platform::StreamConfiguration configuration;
  configuration.showsCursor = false;
  configuration.capturesAudio = false;
  configuration.ignoreShadowsSingleWindow = true;
  // The source rectangle is relative to the window: a capture at (400, 900) in a window at (100,
  // 850) becomes (300, 50).
  configuration.sourceRect = rect->offsetBy(-window->frame.minX(), -window->frame.minY());
  // Points become pixels and a fraction is cut off: 601 points at scale 2 give 1202 pixels, at
  // scale 1.5 they give 901.
  configuration.width = static_cast<int>(rect->width() * filter.pointPixelScale);
  configuration.height = static_cast<int>(rect->height() * filter.pointPixelScale);

  capture.captureImage(filter, configuration,
                       [state = shared_from_this(), request, geometry = std::move(geometry), rect = *rect,
                        filter, configuration](platform::ScreenshotResult first) mutable {
                         auto* black = std::get_if<std::shared_ptr<const platform::CapturedImage>>(&first);
                         if (!black) return state->finish(std::move(request), status::captureUnavailable);
                         // Only the background differs from the first shot. An opaque pixel comes
                         // out the same in both, while a clear one is black in the first and white
                         // in the second, and this is what the separation works from.
                         configuration.backgroundColor = platform::CaptureColor{1, 1, 1};
                         state->services.screenCapture.captureImage(
                             filter, configuration,
                             [state, request, geometry = std::move(geometry), rect,
                              black = *black](platform::ScreenshotResult second) mutable {
                               auto* white =
                                   std::get_if<std::shared_ptr<const platform::CapturedImage>>(&second);
                               // The first shot is not used alone here, even under Reduce
                               // Transparency; that fallback is only for a complete pair that did
                               // not separate.
                               if (!white)
                                 return state->finish(std::move(request), status::captureUnavailable);
                               state->completeCapture(std::move(request), std::move(geometry), rect,
                                                      std::move(black), std::move(*white));
                             });
                       });
}

namespace {

bool samePixels(const platform::CapturedImage& a, const platform::CapturedImage& b) {
  // The sizes are compared as well as the bytes, because a 2 by 8 and a 4 by 4 image both hold 64
  // bytes.
  return &a == &b || (a.width == b.width && a.height == b.height && a.rgba == b.rgba);
}

}  // namespace

NativeDockArtworkReader::State::Separation NativeDockArtworkReader::State::separate(
    std::shared_ptr<const platform::CapturedImage> black,
    std::shared_ptr<const platform::CapturedImage> white, Size points) {
  std::lock_guard lock(separationLock);
  // The size in points counts as an input because the plate's frame is in points: the same 1200
  // pixels may span 600 points on one display and 1200 on another.
  if (lastSeparation && lastSeparation->points == points && samePixels(*lastSeparation->black, *black) &&
      samePixels(*lastSeparation->white, *white))
    return *lastSeparation;
  Separation separation{std::move(black), std::move(white), points, nullptr, Rect()};
  // Taken from the new record, as the parameters have just been moved from.
  const platform::CapturedImage& b = *separation.black;
  const platform::CapturedImage& w = *separation.white;
  if (auto foreground = extractDockForeground({b.width, b.height, b.rgba}, {w.width, w.height, w.rgba},
                                              points.width, points.height)) {
    separation.image = std::make_shared<const platform::CapturedImage>(
        platform::CapturedImage{foreground->width, foreground->height, std::move(foreground->rgba)});
    separation.plateFrame = foreground->plateFrame;
  }
  // A pair that did not separate is remembered too, so an unchanged Dock does not cost another
  // attempt on each capture.
  lastSeparation = separation;
  return separation;
}

void NativeDockArtworkReader::State::completeCapture(std::shared_ptr<ArtworkRequest> request,
                                                     NativeDockGeometry geometry, Rect rect,
                                                     std::shared_ptr<const platform::CapturedImage> black,
                                                     std::shared_ptr<const platform::CapturedImage> white) {
  NativeDockArtwork artwork;
  // The black shot is passed as a copy because the fallback below may still need it.
  const Separation separation = separate(black, std::move(white), rect.size);
  // A separated image wins even under Reduce Transparency. With the fallback the plate frame stays
  // absent, since the plate is part of that picture.
  if (separation.image) {
    artwork.image = separation.image;
    artwork.plateFrame = separation.plateFrame;
  } else if (request->reduceTransparency) {
    artwork.image = std::move(black);
  } else {
    return finish(std::move(request), status::captureUnavailable);
  }

  // The Dock must not have moved, changed or restarted while it was captured.
  const std::optional<NativeDockGeometry> after = readDockGeometry(request->dockProcess, services);
  // The comparison is exact: an item that moved by half a point ends the request, because its
  // frame would no longer fit the picture. A second reading that fails counts as a changing
  // layout, not as missing geometry.
  if (!after || after->listFrame != geometry.listFrame || after->items != geometry.items)
    return finish(std::move(request), status::layoutChanging);
  // Equal geometry does not rule out a restart, so the process is looked up again; a Dock that is
  // gone or has another identifier ends the request in the same way.
  const auto dock = findDockProcess(services.workspace, DockProcessRule::firstListed);
  if (!dock || *dock != request->dockProcess) return finish(std::move(request), status::layoutChanging);

  artwork.sourceFrame = rect;
  artwork.items = std::move(geometry.items);
  artwork.orientation = request->orientation;
  artwork.dockPID = request->dockProcess;
  finish(std::move(request), status::current, std::move(artwork));
}

NativeDockArtworkReader::NativeDockArtworkReader(const platform::Services& services)
    : state_(std::make_shared<State>(services)) {}

// Does not cancel a capture under way: its closures hold the state, and the completion still runs.
NativeDockArtworkReader::~NativeDockArtworkReader() = default;

bool NativeDockArtworkReader::inFlight() const {
  return state_->reads.inFlight();
}

std::uint64_t NativeDockArtworkReader::generation() const {
  return state_->generation;
}

void NativeDockArtworkReader::invalidateArtworkReads() {
  platform::requireMainThread(state_->services.dispatch);
  // A running capture is not stopped, only made stale: a request accepted at generation 4 finds 5
  // at its end and delivers no artwork. Until then it stays in flight, so a read asked for right
  // after this call is dropped.
  ++state_->generation;
}

void NativeDockArtworkReader::readNativeArtwork(DockEdge orientation, Completion completion) {
  const platform::Services& services = state_->services;
  platform::requireMainThread(services.dispatch);
  // The completion of a dropped request is never called, so a caller must not wait for it.
  if (state_->reads.inFlight()) return;
  std::optional<NativeArtworkStatus> refusal;
  std::optional<std::int32_t> dock;
  // The order decides which reason is reported: when both permissions are missing, the answer is
  // accessibilityRequired. The Dock is looked up only after the other checks have passed.
  if (services.process.operatingSystemVersion().majorVersion < 14) {
    refusal = status::requiresMacOS14;
  } else if (!services.accessibility.isProcessTrusted()) {
    refusal = status::accessibilityRequired;
  } else if (!services.screenCapture.preflightScreenCaptureAccess()) {
    refusal = status::screenRecordingRequired;
  } else if (dock = findDockProcess(services.workspace, DockProcessRule::firstListed); !dock) {
    refusal = status::dockUnavailable;
  }
  // A refusal calls the completion before this function returns, and no read is put in flight.
  if (refusal) return completion(std::nullopt, *refusal);
  auto request = std::make_shared<ArtworkRequest>();
  request->dockProcess = *dock;
  request->generation = state_->generation;
  request->orientation = orientation;
  request->reduceTransparency = services.workspace.accessibilityDisplayShouldReduceTransparency();
  request->completion = std::move(completion);
  // The answer needs no check: the in-flight test above ran on this same thread, and nothing since
  // then could have begun a read.
  state_->reads.beginRead();
  state_->reads.async([state = state_, request = std::move(request)]() mutable {
    state->captureAfterGeometry(std::move(request));
  });
}

}  // namespace velmora
