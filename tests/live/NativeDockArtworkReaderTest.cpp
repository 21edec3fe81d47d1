/*
 * Runs the Dock artwork reader against a simulated Mac and checks what its completion delivers.
 * Most tests go through a fixture that owns the simulated world and one reader: a request is
 * accepted or refused in the call itself, a hook may then disturb the world, and the dispatcher is
 * run until idle so the result can be inspected. Successful captures are compared with the
 * simulated Dock's own drawing, failures with a table of status words. Other tests cover reuse of
 * an unchanged image, overlapping requests, the geometry read and the limits of the capture
 * rectangle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "live/DockBadgeReaderTestSupport.h"
#include "live/NativeDockArtworkReader.h"

namespace velmora {
namespace {

namespace st = sim::testing;
using sim::SimCaptureCall;
using sim::SimCaptureFaults;

// What one completion brought, with the status already turned into its word so that a failed
// comparison prints readable text.
struct Delivery {
  std::optional<NativeDockArtwork> artwork;
  std::string status;
};

// The member order matters: the reader is built from the world's services, so the world must be
// constructed first and destroyed last.
struct Artwork {
  explicit Artwork(sim::Scene scene = testing::badgeScene())
      : world(std::move(scene)), reader(world.services()) {}

  sim::SimScreenCapture& capture() { return world.mac->screenCapture(); }

  // One request run to its end; `during` runs once it was accepted, before any of its work. The test
  // fails unless exactly one completion came.
  Delivery read(const std::function<void()>& during = {}, bool* atOnce = nullptr) {
    // Completions are collected rather than overwritten, so a second one for the same request
    // shows up in the count below.
    std::vector<Delivery> delivered;
    // The callback refers to the local list, so the request has to finish before this function
    // returns; running the dispatcher until idle sees to that.
    reader.readNativeArtwork(
        DockEdge::bottom, [&](std::optional<NativeDockArtwork> artwork, NativeArtworkStatus status) {
          delivered.push_back({std::move(artwork), std::string(nativeArtworkStatusText(status))});
        });
    // Sampled before the dispatcher runs, so it is true only when the completion came inside the
    // call itself.
    if (atOnce) *atOnce = !delivered.empty();
    if (during) during();
    world.dispatch.runUntilIdle();
    // EXPECT and not ASSERT: a fatal assertion needs a function that returns void, and this one
    // goes on to return a value.
    EXPECT_EQ(delivered.size(), 1u);
    EXPECT_FALSE(reader.inFlight());
    return delivered.empty() ? Delivery{} : delivered.back();
  }

  st::DockWorld world;
  NativeDockArtworkReader reader;
};

TEST(NativeArtwork, CapturesTheDocksItemsAndLiftsItsTilesOffThePlate) {
  Artwork t;
  // The layout is read before the capture and serves as the expected value for the process, the
  // frames and the items.
  const sim::SimDockLayout layout = t.world.dock().layout().value();
  const Delivery got = t.read();
  ASSERT_EQ(got.status, "current");
  ASSERT_TRUE(got.artwork);
  const NativeDockArtwork& artwork = *got.artwork;
  EXPECT_EQ(artwork.orientation, DockEdge::bottom);
  EXPECT_EQ(artwork.dockPID, layout.processIdentifier);
  // The Dock's window is its list: the 8-point margin is cut to it.
  EXPECT_EQ(artwork.sourceFrame, layout.listFrame.integral());
  // The expected items keep the layout's order, so the vector comparison checks the order as well
  // as the contents.
  std::vector<NativeDockArtworkItem> expected;
  for (const auto& item : layout.items) {
    if (item.role == "AXDockItem") expected.push_back({item.url, item.subrole, item.frame});
  }
  EXPECT_EQ(artwork.items, expected);
  ASSERT_TRUE(artwork.image);
  // One pixel per point is expected here. The frame is integral, so the conversion to int cuts
  // nothing off.
  EXPECT_EQ(artwork.image->width, int(artwork.sourceFrame.width()));
  EXPECT_EQ(artwork.image->height, int(artwork.sourceFrame.height()));

  // The simulated Dock's own drawing is the ground truth: its plate within one sample pixel, its
  // foreground wherever the plate covers the pixel and its neighbours fully.
  const sim::SimDockDrawing truth =
      t.capture().dockDrawing(artwork.sourceFrame, 1, artwork.image->width, artwork.image->height);
  ASSERT_TRUE(artwork.plateFrame);
  // The tolerance grows with the drawing but is at least one pixel: a longer side of 1280 gives
  // 1280 / 640 = 2, one of 320 gives 0.5 and is raised to 1.
  const double sample = std::max(1.0, std::max(truth.width, truth.height) / 640.0);
  EXPECT_NEAR(artwork.plateFrame->minX(), truth.plateFrame.minX(), sample);
  EXPECT_NEAR(artwork.plateFrame->minY(), truth.plateFrame.minY(), sample);
  EXPECT_NEAR(artwork.plateFrame->maxX(), truth.plateFrame.maxX(), sample);
  EXPECT_NEAR(artwork.plateFrame->maxY(), truth.plateFrame.maxY(), sample);
  // Rounded up so the neighbourhood spans the whole tolerance: a sample of 1.5 gives a margin of 2
  // and a block of 5 x 5 pixels around each one compared.
  const int margin = int(std::ceil(sample));
  int compared = 0, differing = 0;
  // Starting and stopping one margin inside the edge keeps y + dy and x + dx within the drawing,
  // so the coverage lookup needs no check of its own.
  for (int y = margin; y < truth.height - margin; ++y) {
    for (int x = margin; x < truth.width - margin; ++x) {
      // One neighbour that is not fully covered rules the pixel out and ends both loops, because
      // the plate's edge blends with what lies behind it.
      bool covered = true;
      for (int dy = -margin; dy <= margin && covered; ++dy)
        for (int dx = -margin; dx <= margin && covered; ++dx)
          covered = truth.coverage[std::size_t((y + dy) * truth.width + x + dx)] == 255;
      if (!covered) continue;
      ++compared;
      const std::size_t at = std::size_t(4 * (y * truth.width + x));
      // Counts colour channels, not pixels. A difference of 2 still passes as rounding, a
      // difference of 3 counts.
      for (int c = 0; c < 4; ++c)
        differing += std::abs(int(artwork.image->rgba[at + c]) - int(truth.foreground[at + c])) > 2;
    }
  }
  // Guards the next check: if hardly any pixel were compared, a count of zero differences would
  // prove nothing.
  EXPECT_GT(compared, truth.width * truth.height / 2);
  EXPECT_EQ(differing, 0);
}

// Each row breaks one thing, or several at once to show which refusal wins, and names the word the
// request must end with.
TEST(NativeArtwork, EveryFailureEndsWithItsWordAndNoArtwork) {
  struct Case {
    const char* what;
    // Either hook may be left empty. Changes made in the first are in place when the request is
    // judged; those in the second meet a request already accepted.
    std::function<void(Artwork&)> before;  // before the request
    std::function<void(Artwork&)> during;  // once accepted
    const char* status;
    // True for refusals delivered inside the call, false for failures found once the queued work
    // runs.
    bool atOnce = false;
  };
  const std::vector<Case> cases = {
      {"macOS 13, nothing granted", [](Artwork&) {}, {}, "requires-macos-14", true},
      {"not trusted",
       [](Artwork& t) { t.world.accessibility().setTrusted(false); },
       {},
       "accessibility-required",
       true},
      {"not trusted and no recording",
       [](Artwork& t) {
         // With both permissions missing the accessibility word is expected, which fixes the order
         // of the two checks.
         t.world.accessibility().setTrusted(false);
         t.capture().setAllowed(false);
       },
       {},
       "accessibility-required",
       true},
      {"no recording",
       [](Artwork& t) { t.capture().setAllowed(false); },
       {},
       "screen-recording-required",
       true},
      {"no Dock", [](Artwork& t) { t.world.dock().quit(); }, {}, "dock-unavailable", true},
      {"no Trash",
       [](Artwork& t) { t.world.relaunchDock([](auto& o) { o.showsTrash = false; }); },
       {},
       "native-geometry-unavailable"},
      {"no shareable content",
       [](Artwork& t) { t.capture().failNext(SimCaptureCall::shareableContent); },
       {},
       "native-capture-unavailable"},
      {"first screenshot",
       [](Artwork& t) { t.capture().failNext(SimCaptureCall::firstScreenshot); },
       {},
       "native-capture-unavailable"},
      {"second screenshot",
       [](Artwork& t) { t.capture().failNext(SimCaptureCall::secondScreenshot); },
       {},
       "native-capture-unavailable"},
      {"differing sizes",
       [](Artwork& t) { t.capture().setFaults({.whiteShotTaller = true}); },
       {},
       "native-capture-unavailable"},
      {"opaque plate without reduce transparency",
       [](Artwork& t) { t.capture().setFaults({.opaquePlate = true}); },
       {},
       "native-capture-unavailable"},
      {"no Dock window",
       [](Artwork& t) { t.capture().setFaults({.dockWindows = 0}); },
       {},
       "native-window-unavailable"},
      {"two Dock windows",
       [](Artwork& t) { t.capture().setFaults({.dockWindows = 2}); },
       {},
       "native-window-unavailable"},
      {"an icon added meanwhile",
       [](Artwork& t) {
         // The hook fires between the two screenshots, so the layout seen at the start no longer
         // holds. It refers to the fixture, which outlives the read.
         t.capture().setFaults({.afterFirstScreenshot = [&t] {
           t.world.dock().addHandoffItem({"Call", {}});
         }});
       },
       {},
       "native-layout-changing"},
      {"the Dock restarted meanwhile",
       [](Artwork& t) {
         // Both screenshots already exist at this point, so the expected word depends on the Dock
         // being looked at again after the second one.
         t.capture().setFaults({.afterSecondScreenshot = [&t] { t.world.dock().restart(); }});
       },
       {},
       "native-layout-changing"},
      {"recording withdrawn meanwhile",
       [](Artwork& t) {
         // The same missing permission has another word here than in the row that lacks it from
         // the start, because the request had already been accepted.
         t.capture().setFaults({.afterSecondScreenshot = [&t] { t.capture().setAllowed(false); }});
       },
       {},
       "access-unavailable"},
      {"trust withdrawn meanwhile",
       {},
       [](Artwork& t) { t.world.accessibility().setTrusted(false); },
       "access-unavailable"},
      {"invalidated meanwhile",
       {},
       [](Artwork& t) { t.reader.invalidateArtworkReads(); },
       "access-unavailable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::Scene scene = testing::badgeScene();
    // Wrapping one side in std::string compares the text; two plain char pointers would be
    // compared by address.
    scene.osVersion = {c.status == std::string("requires-macos-14") ? 13 : 14, 0, 0};
    // Both permissions go as well, so the expected word shows that the system version is checked
    // before either of them.
    if (scene.osVersion.majorVersion == 13) {
      scene.accessibilityTrusted = false;
      scene.screenRecordingAllowed = false;
    }
    // A new world for each row, so that no fault, withdrawn permission or missing Dock carries
    // over into the next.
    Artwork t(scene);
    if (c.before) c.before(t);
    // Read after the row's preparation and right before the request, so that a later difference
    // can come only from the request.
    const std::uint64_t generation = t.reader.generation();
    bool atOnce = false;
    const Delivery got = t.read(
        [&] {
          // Calling an empty std::function throws, and many rows have no second hook.
          if (c.during) c.during(t);
        },
        &atOnce);
    EXPECT_EQ(got.status, c.status);
    EXPECT_FALSE(got.artwork);
    EXPECT_EQ(atOnce, c.atOnce);
    // Early refusals never mark the reader busy nor move its generation.
    if (c.atOnce) {
      EXPECT_EQ(t.reader.generation(), generation);
    }
  }
}

// The same opaque plate is a failure in the table above; the display option is what turns it into
// a usable result without a plate frame.
TEST(NativeArtwork, UnderReduceTransparencyAnUnseparablePairGivesThePlainScreenshot) {
  Artwork t;
  t.capture().setFaults({.opaquePlate = true});
  t.world.mac->workspace().setDisplayOptions({.reduceTransparency = true});
  const Delivery got = t.read();
  ASSERT_EQ(got.status, "current");
  ASSERT_TRUE(got.artwork && got.artwork->image);
  EXPECT_FALSE(got.artwork->plateFrame);
  const Rect rect = got.artwork->sourceFrame;
  const sim::SimDockDrawing drawing = t.capture().dockDrawing(rect, 1, int(rect.width()), int(rect.height()));
  // No tolerance here: the image must equal the simulated composite byte for byte, as nothing has
  // been separated from it.
  EXPECT_EQ(got.artwork->image->rgba, sim::SimScreenCapture::composite(drawing, 0, true).rgba);
}

// Every half second the same Dock is captured again: an unchanged pair hands out the same image, and
// whatever changes is separated anew, as a reader that never saw the earlier pair separates it.
TEST(NativeArtwork, AnUnchangedPairGivesTheSameImageAndAChangedOneIsSeparatedAnew) {
  Artwork t;
  const Delivery first = t.read();
  const Delivery again = t.read();
  ASSERT_TRUE(first.artwork && again.artwork);
  // The image is held by a shared pointer, so this demands the very same object and not merely
  // equal pixels.
  EXPECT_EQ(again.artwork->image, first.artwork->image);

  const sim::SimDockLayout layout = t.world.dock().layout().value();
  // An application item with a URL is needed because the badge below is set by the path of that
  // URL.
  const auto app = std::find_if(layout.items.begin(), layout.items.end(), [](const sim::SimDockItem& item) {
    return item.url && item.subrole == "AXApplicationDockItem";
  });
  ASSERT_NE(app, layout.items.end());
  t.world.dock().setBadge(app->url->path(), sim::SimDockBadge::text("7"));
  const Delivery badged = t.read();
  ASSERT_TRUE(badged.artwork && badged.artwork->image);
  EXPECT_NE(badged.artwork->image->rgba, first.artwork->image->rgba);

  // An app that quits takes its running indicator away.
  sim::ProcessTable& processes = t.world.mac->processTable();
  const auto running = processes.runningApplications();
  // Looks for a running app that also has a tile, since ending one without a tile would leave the
  // picture as it was. The result points into the local list, so its record can still be used for
  // the relaunch.
  const auto pinned =
      std::find_if(running.begin(), running.end(), [&](const platform::RunningApplication& a) {
        return std::any_of(layout.items.begin(), layout.items.end(), [&](const sim::SimDockItem& item) {
          // The first test matters: two empty optionals compare equal, so an item without an
          // identifier could match an app without one.
          return item.bundleIdentifier && item.bundleIdentifier == a.bundleIdentifier;
        });
      });
  ASSERT_NE(pinned, running.end());
  processes.terminate(pinned->processIdentifier);
  const Delivery quit = t.read();
  ASSERT_TRUE(quit.artwork && quit.artwork->image);
  EXPECT_NE(quit.artwork->image->rgba, badged.artwork->image->rgba);
  processes.launch(*pinned);
  // The badge is still set and the app runs again, so the pixels must return to those of the
  // badged capture.
  EXPECT_EQ(t.read().artwork->image->rgba, badged.artwork->image->rgba);

  // A second reader on the same world has no earlier pair to lean on, so its result is what a full
  // separation gives.
  NativeDockArtworkReader fresh(t.world.services());
  std::optional<NativeDockArtwork> separated;
  fresh.readNativeArtwork(DockEdge::bottom, [&](std::optional<NativeDockArtwork> artwork,
                                                NativeArtworkStatus) { separated = std::move(artwork); });
  t.world.dispatch.runUntilIdle();
  ASSERT_TRUE(separated && separated->image);
  EXPECT_EQ(badged.artwork->image->rgba, separated->image->rgba);
  EXPECT_EQ(badged.artwork->plateFrame, separated->plateFrame);
}

// The overlapping request is dropped without any completion, and the invalidated one still gets
// exactly one.
TEST(NativeArtwork, ARequestInFlightDropsTheNextAndTheNextAfterItStartsAnew) {
  Artwork t;
  std::vector<NativeArtworkStatus> first;
  int second = 0;
  t.reader.readNativeArtwork(DockEdge::bottom, [&](auto, NativeArtworkStatus s) { first.push_back(s); });
  EXPECT_TRUE(t.reader.inFlight());
  t.reader.readNativeArtwork(DockEdge::bottom, [&](auto, NativeArtworkStatus) { ++second; });
  t.reader.invalidateArtworkReads();
  t.world.dispatch.runUntilIdle();
  // Comparing with a vector of one element checks the status and the number of completions
  // together.
  EXPECT_EQ(first, std::vector{NativeArtworkStatus::accessUnavailable});
  EXPECT_EQ(second, 0);
  EXPECT_EQ(t.read().status, "current");
  // Four screenshots are two pairs, one for each accepted request; the dropped request must add
  // none.
  EXPECT_EQ(t.capture().screenshotsTaken(), 4);
}

TEST(NativeArtwork, TheGeometryReadGivesEveryElementItsTimeoutAndKeepsOnlyItemsWithAFrame) {
  Artwork t;
  // The options are built by a lambda called on the spot. It starts from the current ones, so
  // whatever is not changed here is kept.
  t.world.dock().setOptions([&] {
    auto options = t.world.dock().options();
    options.decoyGroups = 3;
    options.customize = [](sim::SimAccessibilityTree& tree, const sim::SimDockLayout& layout) {
      // Finder loses its size; the first app's URL comes as a string.
      tree.setAttribute(layout.items[0].object, "AXSize", platform::AXValue(Size(0, 48)));
      // The geometry must turn the string back into an equal URL, which is checked below against
      // the layout's own.
      tree.setAttribute(layout.items[1].object, "AXURL",
                        platform::AXValue(layout.items[1].url->absoluteString()));
    };
    return options;
  }());
  t.world.relaunchDock([](auto&) {});
  // Taken after the relaunch, so that the process identifier and the frames belong to the Dock now
  // running.
  const sim::SimDockLayout layout = t.world.dock().layout().value();
  // Clears the record so the loop below sees just the calls made by the geometry read.
  t.world.accessibility().clearCalls();
  const auto geometry = readDockGeometry(layout.processIdentifier, t.world.services());
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->listFrame, layout.listFrame);
  // Every item of the list but Finder, whose size is empty.
  ASSERT_EQ(geometry->items.size() + 1, layout.items.size());
  // With Finder left out the indexes shift by one: the first item read is the second of the
  // layout.
  EXPECT_EQ(geometry->items[0].url, layout.items[1].url);
  EXPECT_EQ(geometry->items.back().subrole, "AXTrashDockItem");
  int reads = 0;
  for (const auto& call : t.world.accessibility().calls()) {
    if (call.kind != sim::SimAXCall::Kind::copyAttributeValue) continue;
    ++reads;
    EXPECT_DOUBLE_EQ(call.timeout, kNativeArtworkMessagingTimeout) << call.name << " of " << call.object;
  }
  // Makes sure the timeout check in the loop was applied to a good number of reads and did not
  // pass on an empty record.
  EXPECT_GT(reads, 20);
}

TEST(NativeArtwork, TheCaptureRectangleKeepsWithinItsLimits) {
  // Large enough to cut just the last case, so the others show the margin, the rounding and the
  // size limits alone.
  const Rect window(0, 0, 10000, 2000);
  struct Case {
    Rect list;
    std::optional<Rect> rect;
  };
  // In the first case the 8-point margin gives x from 92.4 to 408.4, rounded outwards to 92 and
  // 409, so 317 wide; y runs from 492 to 568, so 76 high.
  const std::vector<Case> cases = {
      {Rect(100.4, 500, 300, 60), Rect(92, 492, 317, 76)},
      {Rect(8, 8, 8193, 40), std::nullopt},            // 8193 points wide
      {Rect(8, 8, 8176, 228), Rect(0, 0, 8192, 244)},  // 1,998,848 square points
      {Rect(8, 8, 8176, 229), std::nullopt},           // 8192 x 245: 2,007,040
      {Rect(-8, 8, 1, 24), std::nullopt},              // cut to 1 x 40 by the window
  };
  for (const Case& c : cases) EXPECT_EQ(artworkCaptureRect(c.list, window), c.rect) << c.list.minX();
}

}  // namespace
}  // namespace velmora
