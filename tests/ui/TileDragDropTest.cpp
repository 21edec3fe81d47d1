/*
 * The fixture puts a bar on the external screen of a simulated Mac, and the bar's callbacks append
 * what they are told to plain vectors. A test injects mouse moves, modifier keys and drags through
 * the simulated window server, then compares the server's answer, the tile's state, those vectors
 * and the files on the simulated disk. File transfers are looked at after the dispatch queue has
 * run, so finish() comes between a release and the disk checks. Time passes on the simulated
 * clock, which makes the spring delay exact to the hundredth of a second.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/PixelProbe.h"
#include "model/DockFileManagement.h"
#include "model/DockPinDragSession.h"
#include "sim/Compositor.h"
#include "sim/SimTestSupport.h"
#include "ui/VelmoraSurface.h"

// Drags injected on the simulated Mac over a real bar on the external display: files from the file
// manager onto the Downloads folder, the Trash and Preview, a browser's web address, pins pulled
// off the bar, and spring-loading on the virtual clock. With VELMORA_RENDER_DIR set, the display
// with a drag hovering the folder is written there as drag-hover/display-2.png.
namespace velmora {
namespace {

using platform::DragOperation;

// Index into the screen list and into the rendered displays. Fixed points such as {2000, 700}
// depend on where this display lies.
constexpr std::size_t kExternal = 1;
// The entry URLs and the fixture's paths are both built from this, so a drop on the folder tile
// lands in the directory the tests look into.
constexpr const char* kHome = "/Users/user";

// The IDs are what tile() and centre() look up, and the order matters: the pin test drops Safari
// just right of Finder's centre. The separator has neither a URL nor a bundle ID.
std::vector<DockEntry> entries() {
  return {DockEntry{"finder", "Finder", Url::fileURL("/System/Library/CoreServices/Finder.app", true),
                    "com.apple.finder", DockEntryKind::app},
          DockEntry{"app-1", "Safari", Url::fileURL("/Applications/Safari.app", true), "com.apple.Safari",
                    DockEntryKind::app},
          DockEntry{"app-2", "Preview", Url::fileURL("/System/Applications/Preview.app", true),
                    "com.apple.Preview", DockEntryKind::app},
          DockEntry{"section-others", "", std::nullopt, std::nullopt, DockEntryKind::separator},
          DockEntry{"other-9", "Downloads", Url::fileURL(std::string(kHome) + "/Downloads", true),
                    std::nullopt, DockEntryKind::folder},
          DockEntry{"trash", "Trash", Url::fileURL(std::string(kHome) + "/.Trash", true), std::nullopt,
                    DockEntryKind::trash}};
}

// One call of the pin action, without its URL and section. draggedID is empty when what was
// dropped is not a pin of this bar, such as an app from the file manager.
struct PinMove {
  std::optional<std::string> draggedID;
  std::optional<std::string> destinationID;
};

// Members are initialized in declaration order: application and server are built from sim, so sim
// must stay first. The surface uses the application and is declared after it, so it is also
// destroyed before it.
struct TileDrags : ::testing::Test {
  sim::testing::SimTestMac sim;
  kit::Application application{sim.services()};
  sim::SimWindowServer& server = sim.mac.windowServer();
  std::unique_ptr<VelmoraSurface> surface;
  std::string downloads = std::string(kHome) + "/Downloads";
  std::string desk = std::string(kHome) + "/Desktop";

  // One entry ID per spring, so the size counts how often a held tile sprang open.
  std::vector<std::string> springs;
  std::vector<std::string> opened;
  std::vector<std::vector<Url>> appDrops;
  std::vector<PinMove> pinMoves;
  // One element per completed file drop, where nullopt means success. An empty vector therefore
  // means that no transfer reported back, not that one went well.
  std::vector<std::optional<Error>> transfers;
  // Shared with the surface through the configuration, so a test can read from outside whether a
  // pin drag is under way.
  std::shared_ptr<InteractionHold> hold = std::make_shared<InteractionHold>();

  TileDrags() {
    sim.root().createDirectories(desk);
    SurfaceConfiguration configuration{.entries = entries(), .edge = DockEdge::bottom, .hold = hold};
    // Half of 64 is 32, which the highlight test relies on: a point 33 to the left of a tile's
    // centre lies just beside the icon.
    configuration.preferences.iconSize = 64;
    configuration.actions.openAction = [this](const DockEntry& entry) { opened.push_back(entry.id); };
    // Accepts whatever it is given, so a refusal seen in a test was decided before this call.
    configuration.actions.dropAction = [this](const DockEntry&, const std::vector<Url>& urls) {
      appDrops.push_back(urls);
      return true;
    };
    configuration.actions.pinAction = [this](const std::optional<std::string>& dragged,
                                             const std::optional<Url>&,
                                             const std::optional<std::string>& destination, DockPinSection) {
      pinMoves.push_back({dragged, destination});
    };
    configuration.actions.springAction = [this](const DockEntry& entry, kit::View&) {
      springs.push_back(entry.id);
    };
    // As the shell does it.
    configuration.actions.fileManagementAction = [this](const DockEntry& entry, const std::vector<Url>& urls,
                                                        DragOperation operation) {
      platform::Services& s = sim.services();
      // The result is returned to the tile at once, while the outcome of the transfer arrives
      // through the callback.
      return DockFileManagement::performFileDrop(
          urls, entry, operation, [this](std::optional<Error> error) { transfers.push_back(error); }, s.files,
          s.workspace, s.dispatch);
    };
    surface = std::make_unique<VelmoraSurface>(application, sim.services().screens.screens().at(kExternal),
                                               configuration);
    // The panel is off screen until the first visibility pass, and a pointer could not hit it. The
    // arguments mean not held open and not hidden by hand.
    surface->updateVisibility(false, false);
    application.displayWindowsIfNeeded();
  }

  // The lookup gives null for a separator or an unknown ID and is dereferenced here, so pass the
  // ID of a real tile, and do not call this once the surface has been reset.
  DockTileView& tile(const std::string& id) { return *surface->tileForEntryID(id); }
  // The middle of a tile on the screen.
  Point centre(const std::string& id) {
    DockTileView& view = tile(id);
    // A null target view converts to window coordinates; adding the panel's origin then gives the
    // screen point. It is worked out afresh on each call, so it follows the current layout.
    const Rect inWindow = view.convertRectToView(view.bounds(), nullptr);
    const Rect panel = surface->panel().frame();
    return {panel.minX() + inWindow.midX(), panel.minY() + inWindow.midY()};
  }
  // Returns a URL without the directory flag; a test that needs a bundle builds its own URL for
  // it.
  Url file(const std::string& path, std::string_view contents = "x") {
    sim.root().writeFileAtomically(path, std::vector<uint8_t>(contents.begin(), contents.end()));
    return Url::fileURL(path);
  }
  bool exists(const std::string& path) { return sim.root().itemExists(path); }
  // Files from the file manager carried from the desktop over a tile.
  void carryFiles(const std::vector<Url>& urls, const std::string& over) {
    // The drag starts away from the bar, so the move that follows is a real entry into the tile.
    server.beginForeignDrag(sim::SimWindowServer::fileManagerDrag(urls), {2000, 700});
    server.moveMouse(centre(over));
  }
  // Needed before looking at the result of a file drop. Drops on an app reach appDrops during the
  // release itself and need no wait.
  void finish() { sim.dispatch.runUntilIdle(); }
};

TEST_F(TileDrags, FilesOntoAFolderMoveOrCopyByOptionAndVolume) {
  const Url a = file(desk + "/a.txt");
  carryFiles({a}, "other-9");
  EXPECT_EQ(server.lastDragOperation(), DragOperation::move);
  EXPECT_TRUE(tile("other-9").hovered());
  server.setModifierFlags(platform::ModifierFlag::option);
  // The pointer stays where it is; this repeated move has the tile asked again with Option held.
  server.moveMouse(centre("other-9"));
  EXPECT_EQ(server.lastDragOperation(), DragOperation::copy);
  // The last hover answered copy, yet the release with Option up moves the file: the keys held at
  // the release decide.
  server.setModifierFlags(0);
  server.mouseUp(centre("other-9"));
  finish();
  EXPECT_EQ(server.lastDragEnd()->operation, DragOperation::move);
  EXPECT_FALSE(tile("other-9").hovered());
  EXPECT_FALSE(exists(desk + "/a.txt"));
  EXPECT_TRUE(exists(downloads + "/a.txt"));

  const Url b = file(desk + "/b.txt");
  carryFiles({b}, "other-9");
  // Option goes down after the last hover and no move follows, so the copy shows that the release
  // reads the modifiers itself.
  server.setModifierFlags(platform::ModifierFlag::option);
  server.mouseUp(centre("other-9"));
  // Option is up again before the queue runs. The operation was settled at the release, so the
  // file is still copied.
  server.setModifierFlags(0);
  finish();
  EXPECT_TRUE(exists(desk + "/b.txt"));
  EXPECT_TRUE(exists(downloads + "/b.txt"));

  sim.root().createDirectories("/Volumes/Stick");
  // Gives the stick a volume of its own. Across volumes the plain drag copies, where the same
  // gesture from the desktop moved the file.
  sim.mac.files().setVolumeOverride("/Volumes/Stick", "stick");
  const Url far = file("/Volumes/Stick/far.txt");
  carryFiles({far}, "other-9");
  EXPECT_EQ(server.lastDragOperation(), DragOperation::copy);
  server.mouseUp(centre("other-9"));
  finish();
  EXPECT_TRUE(exists("/Volumes/Stick/far.txt"));
  EXPECT_TRUE(exists(downloads + "/far.txt"));
  // Three drops were made, so exactly three completions are expected, each without an error.
  EXPECT_EQ(transfers, (std::vector<std::optional<Error>>(3, std::nullopt)));
}

TEST_F(TileDrags, FilesOntoTheTrashAreRecycledAndOntoAnAppGoToTheDropAction) {
  const Url old = file(desk + "/old.txt");
  carryFiles({old}, "trash");
  EXPECT_EQ(server.lastDragOperation(), DragOperation::move);
  server.mouseUp(centre("trash"));
  finish();
  EXPECT_TRUE(exists(std::string(kHome) + "/.Trash/old.txt"));
  EXPECT_FALSE(exists(desk + "/old.txt"));

  // The file holds the single byte x, so the tile's answer cannot rest on real picture data.
  const Url picture = file(desk + "/photo.png");
  carryFiles({picture}, "app-2");
  EXPECT_EQ(server.lastDragOperation(), DragOperation::copy);
  EXPECT_TRUE(tile("app-2").hovered());
  server.mouseUp(centre("app-2"));
  EXPECT_EQ(appDrops, (std::vector<std::vector<Url>>{{picture}}));

  // Safari opens no pictures: no highlight and the drop is refused.
  carryFiles({picture}, "app-1");
  EXPECT_EQ(server.lastDragOperation(), DragOperation::none);
  EXPECT_FALSE(tile("app-1").hovered());
  server.mouseUp(centre("app-1"));
  EXPECT_EQ(appDrops.size(), 1u);
  EXPECT_EQ(server.lastDragEnd()->operation, DragOperation::none);
}

// Whether an app opens the documents is asked once per pasteboard content while they hover, and
// afresh for the drop: a picture deleted meanwhile still shows as taken, but is refused.
TEST_F(TileDrags, DocumentsAreTestedOncePerContentWhileTheyHover) {
  const Url picture = file(desk + "/photo.png");
  carryFiles({picture}, "app-2");
  ASSERT_EQ(server.lastDragOperation(), DragOperation::copy);
  // The file goes while the drag hovers. The small move below stays on the tile with the same
  // pasteboard content, so the earlier answer still stands.
  ASSERT_TRUE(sim.root().remove(desk + "/photo.png"));
  server.moveMouse({centre("app-2").x + 3, centre("app-2").y});
  EXPECT_EQ(server.lastDragOperation(), DragOperation::copy);
  EXPECT_TRUE(tile("app-2").hovered());
  server.mouseUp(centre("app-2"));
  EXPECT_TRUE(appDrops.empty());
  EXPECT_EQ(server.lastDragEnd()->operation, DragOperation::none);

  // A new drag is new content: tested again.
  carryFiles({picture}, "app-2");
  EXPECT_EQ(server.lastDragOperation(), DragOperation::none);
  EXPECT_FALSE(tile("app-2").hovered());
  server.cancelDrag();
}

TEST_F(TileDrags, WhatNoTileTakes) {
  // A web address from the browser: no folder, Trash or app takes it.
  server.beginForeignDrag(sim::SimWindowServer::browserDrag(*Url::parse("https://example.com/")),
                          {2000, 700});
  for (const char* id : {"other-9", "trash", "app-2"}) {
    server.moveMouse(centre(id));
    EXPECT_EQ(server.lastDragOperation(), DragOperation::none) << id;
    EXPECT_FALSE(tile(id).hovered()) << id;
  }
  server.mouseUp(centre("other-9"));
  // A file already in the folder, and a copy-only source over the Trash.
  const Url inside = file(downloads + "/here.txt");
  // The file already lies in the folder it is dropped on, so there is nothing to move and the tile
  // refuses.
  carryFiles({inside}, "other-9");
  EXPECT_EQ(server.lastDragOperation(), DragOperation::none);
  server.mouseUp(centre("other-9"));
  finish();
  EXPECT_TRUE(exists(downloads + "/here.txt"));
  sim::SimWindowServer::ForeignDrag copyOnly = sim::SimWindowServer::fileManagerDrag({inside});
  // The Trash answers a file with move. A source that allows copy alone shares no operation with
  // it, so the result is none.
  copyOnly.mask = DragOperation::copy;
  server.beginForeignDrag(copyOnly, centre("trash"));
  EXPECT_EQ(server.lastDragOperation(), DragOperation::none);
  server.cancelDrag();
  // Covers both releases over the folder, the web address and the file already inside: neither
  // started a transfer.
  EXPECT_TRUE(transfers.empty());
}

TEST_F(TileDrags, AnAppFromTheFileManagerIsFiledIntoAFolderButOfferedAsAPinOverAnApp) {
  const std::string tool = desk + "/Tool.app";
  // Writing this file is also what brings the Tool.app directory into being.
  file(tool + "/Contents/Info.plist", "<plist/>");
  const Url bundle = Url::fileURL(tool, true);
  carryFiles({bundle}, "other-9");
  EXPECT_EQ(server.lastDragOperation(), DragOperation::move);
  EXPECT_TRUE(tile("other-9").hovered());
  // Over a folder the bundle is treated as a file to be moved, so the bar must not offer a place
  // for a pin.
  EXPECT_FALSE(surface->bar()->insertionLine());

  server.moveMouse(centre("app-1"));
  EXPECT_NE(server.lastDragOperation(), DragOperation::none);
  EXPECT_FALSE(tile("app-1").hovered());
  EXPECT_TRUE(surface->bar()->insertionLine()) << "the bar shows where the new pin would go";
  server.mouseUp(centre("app-1"));
  finish();
  ASSERT_EQ(pinMoves.size(), 1u);
  EXPECT_EQ(pinMoves[0].draggedID, std::nullopt);
  EXPECT_TRUE(appDrops.empty());
  // Pinning leaves the bundle itself on the desktop.
  EXPECT_TRUE(exists(tool));
}

TEST_F(TileDrags, AHeldFolderSpringsOpenOnceAndAgainAfterLeaving) {
  const Url a = file(desk + "/a.txt");
  carryFiles({a}, "other-9");
  sim.dispatch.advance(0.79);
  EXPECT_TRUE(springs.empty());
  // A move within the tile must not restart the delay: 0.79 + 0.02 = 0.81 seconds is past the 0.8
  // limit, while a restarted timer would have run for just 0.02.
  server.moveMouse(centre("other-9"));
  sim.dispatch.advance(0.02);
  EXPECT_EQ(springs, std::vector<std::string>{"other-9"});
  sim.dispatch.advance(2);
  EXPECT_EQ(springs.size(), 1u);

  server.moveMouse({2000, 700});
  server.moveMouse(centre("other-9"));
  // Exactly 0.8 seconds is enough after a fresh entry.
  sim.dispatch.advance(0.8);
  EXPECT_EQ(springs.size(), 2u);

  // The Trash never springs; leaving before the time is up, or Escape, stops it.
  server.moveMouse(centre("trash"));
  sim.dispatch.advance(2);
  server.moveMouse(centre("other-9"));
  // Half the delay has run when the drag is cancelled; the 2 seconds after that would be ample for
  // a timer left behind.
  sim.dispatch.advance(0.4);
  server.cancelDrag();
  sim.dispatch.advance(2);
  EXPECT_EQ(springs.size(), 2u);
  EXPECT_FALSE(tile("other-9").springPending());
  EXPECT_TRUE(exists(desk + "/a.txt"));
}

// The press stays a click until the pointer has gone 5 points; from then on it is a drag and the
// release opens nothing.
TEST_F(TileDrags, AReleaseOpensTheEntryOnlyUntilThePressBecameADrag) {
  const Point safari = centre("app-1");
  server.mouseDown(safari);
  server.moveMouse({safari.x + 4.9, safari.y});
  server.mouseUp({safari.x + 4.9, safari.y});
  EXPECT_FALSE(server.isDragging());
  EXPECT_EQ(opened, std::vector<std::string>{"app-1"});

  server.mouseDown(safari);
  // Exactly 5 points already counts as a drag. The release is still close to Safari's centre, yet
  // opened keeps the one entry from the click before.
  server.moveMouse({safari.x + 5, safari.y});
  ASSERT_TRUE(server.isDragging());
  server.mouseUp({safari.x + 5, safari.y});
  EXPECT_FALSE(server.isDragging());
  EXPECT_EQ(opened, std::vector<std::string>{"app-1"});
}

TEST_F(TileDrags, EscapeOrTheTileGoingAwayStopsAPendingSpring) {
  const Url a = file(desk + "/a.txt");
  carryFiles({a}, "other-9");
  ASSERT_TRUE(tile("other-9").springPending());
  tile("other-9").cancelOperation();  // Escape reaching the tile
  EXPECT_FALSE(tile("other-9").springPending());
  sim.dispatch.advance(2);
  EXPECT_TRUE(springs.empty());

  // A fresh entry arms it again; the bars are then rebuilt under the hovering files.
  server.moveMouse({2000, 700});
  server.moveMouse(centre("other-9"));
  ASSERT_TRUE(tile("other-9").springPending());
  // Destroys the tile while its spring is pending and the drag is still going on. The clock then
  // runs past the delay to show that nothing fires for the lost tile.
  surface.reset();
  sim.dispatch.advance(2);
  EXPECT_TRUE(springs.empty());
  server.cancelDrag();
}

TEST_F(TileDrags, APinPulledFivePointsStartsADragThatMovesItAlongTheBar) {
  const Point safari = centre("app-1");
  server.mouseDown(safari);
  server.moveMouse({safari.x + 4.9, safari.y});
  EXPECT_FALSE(server.isDragging());
  // The distance is measured straight from the press: √(3² + 4²) = 5. Neither axis alone reaches
  // 5, and the path travelled does not count.
  server.moveMouse({safari.x + 3, safari.y + 4});  // 5 points from the press
  ASSERT_TRUE(server.isDragging());
  EXPECT_TRUE(hold->pinDragActive());
  EXPECT_EQ(sim.dispatch.currentRunLoopMode(), platform::RunLoopMode::eventTracking);
  // The pasteboard carries the entry's ID under the bar's own type, which is how a drop on the bar
  // can tell its own pin from a foreign app.
  EXPECT_EQ(sim.services().dragPasteboard.stringForType(DockPinDragSession::pinPasteboardType()), "app-1");

  // Dropped in the margin between Finder and Safari: a move on the bar.
  const Point finder = centre("finder");
  server.moveMouse({finder.x + 30, finder.y});
  EXPECT_EQ(server.lastDragOperation(), DragOperation::move);
  server.mouseUp({finder.x + 30, finder.y});
  EXPECT_FALSE(server.isDragging());
  ASSERT_EQ(pinMoves.size(), 1u);
  EXPECT_EQ(pinMoves[0].draggedID, "app-1");
  EXPECT_FALSE(hold->pinDragActive());
  // The tile's drag flag, the hold, the run loop mode and the insertion line must all be back at
  // rest once the drag ends.
  EXPECT_FALSE(tile("app-1").startedPinDrag());
  EXPECT_EQ(sim.dispatch.currentRunLoopMode(), platform::RunLoopMode::defaultMode);
  EXPECT_FALSE(surface->bar()->insertionLine());

  // Finder and the Trash never come off the bar.
  for (const char* id : {"finder", "trash"}) {
    server.mouseDown(centre(id));
    // 20 points is four times the drag threshold, so the distance cannot be what keeps these two
    // in place.
    server.moveMouse({centre(id).x, centre(id).y + 20});
    EXPECT_FALSE(server.isDragging()) << id;
    server.mouseUp({centre(id).x, centre(id).y + 20});
  }
}

TEST_F(TileDrags, APinDraggedToAnotherApplicationIsOfferedAsACopyOfItsURL) {
  // A browser window on the external display that takes URLs and file URLs.
  const int browser = server.addForeignWindow(sim::SimWindow{
      .ownerPID = 4242, .ownerName = "Browser", .name = "Start", .bounds = Rect(1700, 100, 600, 400)});
  // The window would take a move as well, so the copy seen below comes from what the pin drag
  // offers outside the bar.
  server.acceptDropsInForeignWindow(
      browser, {std::string(platform::pasteboardType::kFileURL), std::string(platform::pasteboardType::kURL)},
      {DragOperation::move, DragOperation::copy});
  const Point preview = centre("app-2");
  server.mouseDown(preview);
  server.moveMouse({preview.x, preview.y + 10});
  ASSERT_TRUE(server.isDragging());
  // Here x 1900 lies between 1700 and 2300, and y 700 from the bottom is 982 − 700 = 282 from the
  // top, within 100 to 500.
  server.mouseUp({1900, 700});  // in the browser window: top-left y 100 to 500 of a 982-point display
  const auto drops = server.foreignDrops();
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].operation, DragOperation::copy);
  // The trailing slash comes from the entry's URL being made as a directory.
  EXPECT_EQ(drops[0].items[0].stringForType(platform::pasteboardType::kFileURL),
            "file:///System/Applications/Preview.app/");
  EXPECT_TRUE(pinMoves.empty());
  EXPECT_FALSE(hold->pinDragActive());

  // Let go over the desktop: nothing takes it, and the picture slides back.
  server.mouseDown(preview);
  server.moveMouse({preview.x, preview.y + 10});
  server.mouseUp({3000, 1200});
  EXPECT_EQ(server.lastDragEnd()->operation, DragOperation::none);
  EXPECT_EQ(server.foreignDrops().size(), 1u);
  EXPECT_TRUE(pinMoves.empty());
}

TEST_F(TileDrags, ADragHoveringAFolderHighlightsIt) {
  const Url a = file(desk + "/a.txt");
  const std::optional<graphics::Image> before = sim::renderDisplay(sim.mac, kExternal);
  carryFiles({a}, "other-9");
  // The hover has changed the tile's state; the windows must be drawn again before the second
  // picture is taken.
  application.displayWindowsIfNeeded();
  const std::optional<graphics::Image> during = sim::renderDisplay(sim.mac, kExternal);
  ASSERT_TRUE(before && during);
  if (const char* folder = std::getenv("VELMORA_RENDER_DIR")) {
    const std::string target = std::string(folder) + "/drag-hover";
    std::filesystem::create_directories(target);
    // The call returns an error or nothing, so nullopt means the pictures were written.
    EXPECT_EQ(sim::renderAllDisplays(sim.mac, target), std::nullopt);
  }
  // The highlight darkens the tile's left margin, beside the icon; the Trash's stays as it was.
  const Point screen = sim.services().screens.screens().at(kExternal).frame.origin;
  // Turns a tile's centre into a point relative to the display's origin, as the picture needs. The
  // 33 is half the 64-point icon plus one.
  auto corner = [&](const std::string& id) {
    const Point c = centre(id);
    return Point{c.x - screen.x - 33, c.y - screen.y};
  };
  const Point folderCorner = corner("other-9");
  const Point trashCorner = corner("trash");
  EXPECT_NE(graphics::testing::pixelAtPoint(*during, int(folderCorner.x), int(folderCorner.y)),
            graphics::testing::pixelAtPoint(*before, int(folderCorner.x), int(folderCorner.y)));
  // The unchanged Trash pixel shows that the folder's difference is its own highlight and not a
  // change across the whole bar.
  EXPECT_EQ(graphics::testing::pixelAtPoint(*during, int(trashCorner.x), int(trashCorner.y)),
            graphics::testing::pixelAtPoint(*before, int(trashCorner.x), int(trashCorner.y)));
  server.cancelDrag();
}

}  // namespace
}  // namespace velmora
