/*
 * Runs DockStackController inside a simulated Mac whose disk root is backed by real host
 * directories, so tests change the folder with std::filesystem and read the result from the
 * stack's panel. A test fills the folder, opens the stack for a tile in a bar panel, and lets the
 * dispatch queue run until idle, because the listing arrives asynchronously and the panel stays
 * hidden until it does. Clicks, keys and drags then go through the simulated window server.
 * Outcomes are read from the panel's view tree, the workspace's open log, the window server's drop
 * records or, for the three styles, the pixels of a rendered display.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "graphics/PixelProbe.h"
#include "kit/KitTestMac.h"
#include "kit/RecordingView.h"
#include "sim/Compositor.h"
#include "ui/DockStackController.h"

namespace velmora {
namespace {

constexpr std::uint16_t kEscape = 53;

// A folder pin on a bar along the bottom of the main display, its folder on the disk root, and the
// Dock's tile data for it.
struct StackFixture : ::testing::Test {
  StackFixture() {
    folder = mac.sim.mac.homeFolder() + "/Stack";
    // The same folder has two names: `folder` is the path inside the simulated Mac, used for URLs
    // and resource values, and `host` is the real directory behind it, used for creating and
    // removing files.
    host = *mac.sim.root().hostPath(folder);
    std::filesystem::create_directories(host);
    bar = mac.panel(Rect(400, 200, 640, 64));  // clear of the Dock's own window
    bar->setContentView(std::make_shared<kit::View>(Rect(0, 0, 640, 64)));
    tile = std::make_shared<kit::View>(Rect(300, 8, 48, 48));
    bar->contentView()->addSubview(tile);
    // The id ends in F1, the GUID that preferences() gives its one tile record. Change both
    // together, or the stored style and sort no longer belong to this entry.
    entry =
        DockEntry{"other-F1", "Downloads", Url::fileURL(folder, true), std::nullopt, DockEntryKind::folder};
  }

  // The stream is a temporary that closes at the end of its statement, so the file exists before
  // its date added is set. The file's content is its own name, and without `added` no resource
  // value is touched.
  void write(const std::string& name, std::optional<double> added = std::nullopt) {
    std::ofstream(host / name) << name;
    if (added)
      mac.sim.mac.files().setResourceValues(folder + "/" + name, {std::nullopt, std::nullopt, added, {}});
  }

  // Builds the dictionary afresh on each call from `showas` and `arrangement`, so a test changes
  // the stored settings by assigning those fields before it opens the stack.
  std::optional<PlistValue::Dictionary> preferences() const {
    PlistValue::Dictionary data{{"showas", PlistValue(showas)}, {"arrangement", PlistValue(arrangement)}};
    PlistValue::Dictionary tile{{"GUID", PlistValue("F1")}, {"tile-data", PlistValue(data)}};
    return PlistValue::Dictionary{{"persistent-others", PlistValue(PlistValue::Array{PlistValue(tile)})}};
  }

  // showStack() merely requests the listing. Running the queue until idle delivers it, so after
  // this call the panel is on screen and holds its items.
  void open() {
    stacks.showStack(entry, *tile, DockEdge::bottom);
    mac.sim.dispatch.runUntilIdle();
  }

  // Titles come in depth-first order of the view tree, which lets tests compare the sort order.
  // Without a panel the list is empty too, so an empty result says nothing about whether the stack
  // is open; pair it with isVisible() or message().
  std::vector<std::string> shownItems() const {
    std::vector<std::string> names;
    if (!stacks.panel() || !stacks.panel()->contentView()) return names;
    collect(*stacks.panel()->contentView(), names);
    return names;
  }
  static void collect(const kit::View& view, std::vector<std::string>& names) {
    for (const auto& child : view.subviews()) {
      if (auto* button = dynamic_cast<const StackFileButton*>(child.get())) names.push_back(button->title());
      collect(*child, names);
    }
  }
  // Requires an open stack, as the panel is dereferenced unchecked. The message is told from other
  // labels by its wrapping; if several labels wrap, the last one visited wins, and if none does
  // the text is empty.
  std::string message() const {
    std::string text;
    find(*stacks.panel()->contentView(), text);
    return text;
  }
  static void find(const kit::View& view, std::string& text) {
    for (const auto& child : view.subviews()) {
      if (auto* label = dynamic_cast<const kit::Label*>(child.get()); label && label->wraps())
        text = label->text();
      find(*child, text);
    }
  }
  // The bar's origin (400, 200) plus the tile's (300, 8) gives (700, 208); half of 48 more each
  // way is (724, 232).
  Point tileCentre() const { return {724, 232}; }

  kit::testing::KitTestMac mac;
  std::string folder;
  std::filesystem::path host;
  std::shared_ptr<kit::Panel> bar;
  std::shared_ptr<kit::View> tile;
  DockEntry entry;
  // RendersEachStyle shows what the values select: 1 the fan, 2 a grid with five icons to a row, 3
  // the list.
  int showas = 3;
  int arrangement = 1;
  // Declared last so that it is destroyed first: it is built on `mac.app`, and its callback reads
  // the two settings above.
  DockStackController stacks{mac.app, [this] { return preferences(); }};
};

TEST_F(StackFixture, OpensWithTheFolderInItsStoredStyleAndSortAndFollowsChanges) {
  // The dates make newest-first order c, b, a, which differs from both the name order and the
  // order of writing, so neither can pass for it. The hidden file must not appear at all.
  write("b.txt", 10);
  write("a.txt", 5);
  write("c.txt", 20);
  write(".hidden");
  arrangement = 2;  // date added, newest first
  // Called directly instead of through open(), so that the state between the request and the first
  // listing can be checked: the stack already counts as visible while its panel is still hidden.
  stacks.showStack(entry, *tile, DockEdge::bottom);
  EXPECT_TRUE(stacks.isVisible());
  EXPECT_FALSE(stacks.panel()->isVisible()) << "shown once the first listing arrives";

  mac.sim.dispatch.runUntilIdle();
  ASSERT_TRUE(stacks.panel()->isVisible());
  EXPECT_TRUE(stacks.panel()->isKeyWindow());
  // Above the bars like a pop-up menu, on every space and beside full-screen apps, without a title.
  EXPECT_EQ(stacks.panel()->level(), 101);
  EXPECT_EQ(stacks.panel()->collectionBehavior(), 265u);
  EXPECT_EQ(stacks.panel()->styleMask(), 128u);
  EXPECT_EQ(stacks.panel()->accessibilityLabel(), "Downloads stack");
  EXPECT_EQ(shownItems(), (std::vector<std::string>{"c.txt", "b.txt", "a.txt"}));
  // The panel is centred on the tile at x 724 and has one 32-point row per item plus 92 points,
  // here 188. Its bottom at 264 is the bar's top edge, 8 points above the tile's top at 256.
  EXPECT_EQ(stacks.panel()->frame(), Rect(724 - 170, 264, 340, 3 * 32 + 92)) << "a list above the tile";

  write("d.txt", 30);
  // The folder watcher polls in simulated time. Advancing one interval lets it notice d.txt, and
  // the idle run after it delivers the new listing.
  mac.sim.dispatch.advance(sim::SimFiles::kWatchPollInterval);
  mac.sim.dispatch.runUntilIdle();
  EXPECT_EQ(shownItems(), (std::vector<std::string>{"d.txt", "c.txt", "b.txt", "a.txt"}));
  EXPECT_TRUE(stacks.isVisible()) << "a reload keeps it open";
}

TEST_F(StackFixture, ClosesOnEscapeAndOnClicksOutsideButNotInside) {
  write("a.txt");
  open();
  kit::testing::Log keys;
  // This view logs the keys that reach the panel's first responder. The letter q proves that keys
  // do get there, so the missing Escape in the log shows it was taken earlier.
  auto focus = std::make_shared<kit::testing::RecordingView>(keys, "focus", Rect(0, 0, 10, 10));
  focus->setAcceptsFirstResponder(true);
  stacks.panel()->contentView()->addSubview(focus);
  ASSERT_TRUE(stacks.panel()->makeFirstResponder(focus.get()));
  mac.server().keyDown(12, "q");
  EXPECT_TRUE(stacks.isVisible()) << "other keys pass";
  mac.server().click(
      {stacks.panel()->frame().minX() + 30, stacks.panel()->frame().maxY() - 25});  // its title
  EXPECT_TRUE(stacks.isVisible()) << "a click inside the stack";
  mac.server().keyDown(kEscape, "\x1b");
  EXPECT_FALSE(stacks.isVisible());
  EXPECT_EQ(keys, kit::testing::Log{"focus keyDown q"}) << "Escape is taken before the panel sees it";
  EXPECT_EQ(stacks.panel(), nullptr);
  // Closing must also end the folder watch, or each opened stack would leave a watcher behind.
  EXPECT_EQ(mac.sim.mac.files().folderWatcherCount(), 0u);

  open();
  mac.server().click({450, 230});  // the bar beside the tile
  EXPECT_FALSE(stacks.isVisible());

  open();
  // The point lies outside both the bar and the stack's panel, so closing here cannot depend on
  // one of these two windows receiving the click.
  mac.server().click({1600, 600});  // another application's part of the screen
  EXPECT_FALSE(stacks.isVisible());
}

// If a press on the own tile closed the stack as an outside click does, the toggle would then find
// it closed and open it again, and a second click could not close it.
TEST_F(StackFixture, AClickOnTheOwnTileIsLeftToTheShellsToggle) {
  write("a.txt");
  // The shell's toggle, as a click on the folder tile reaches it.
  struct ToggleView : kit::View {
    using kit::View::View;
    void mouseDown(const kit::Event&) override { toggle(); }
    // The stack's panel is the key window while it is open, so the tile in the bar has to accept a
    // first click for mouseDown() to reach it.
    bool acceptsFirstMouse(const kit::Event*) override { return true; }
    std::function<void()> toggle;
  };
  auto toggleTile = std::make_shared<ToggleView>(Rect(300, 8, 48, 48));
  toggleTile->toggle = [&] {
    if (stacks.isVisible()) {
      stacks.closeStack();
    } else {
      stacks.showStack(entry, *toggleTile, DockEdge::bottom);
    }
  };
  // The new tile takes the same frame as the one it replaces, so tileCentre() still hits it.
  tile->removeFromSuperview();
  bar->contentView()->addSubview(toggleTile);
  mac.server().click(tileCentre());
  EXPECT_TRUE(stacks.isVisible());
  mac.sim.dispatch.runUntilIdle();
  ASSERT_TRUE(stacks.isVisible());
  mac.server().click(tileCentre());
  EXPECT_FALSE(stacks.isVisible()) << "the second click closes the stack";
}

TEST_F(StackFixture, AStaleListingIsDropped) {
  write("a.txt");
  std::filesystem::create_directory(host / "Other");
  std::ofstream(host / "Other" / "z.txt") << "z";
  stacks.showStack(entry, *tile, DockEdge::bottom);
  DockEntry other{"other-F2", "Other", Url::fileURL(folder + "/Other", true), std::nullopt,
                  DockEntryKind::folder};
  stacks.showStack(other, *tile, DockEdge::bottom);  // before the first listing came back
  mac.sim.dispatch.runUntilIdle();
  // Had the first folder's listing been applied late, a.txt and the Other folder would show up
  // here.
  EXPECT_EQ(shownItems(), std::vector<std::string>{"z.txt"});
  EXPECT_EQ(stacks.entry(), other);

  stacks.reloadStack();
  stacks.reloadStack();
  // Both reloads are still pending when the file goes. Once the queue has run, the panel must show
  // the emptied folder and its message, not the earlier item.
  std::filesystem::remove(host / "Other" / "z.txt");
  mac.sim.dispatch.runUntilIdle();
  EXPECT_TRUE(shownItems().empty());
  EXPECT_EQ(message(), "This folder is empty.");
}

TEST_F(StackFixture, AFolderThatCannotBeListedShowsTheFileSystemsError) {
  // Each case opens a good folder, damages it with `spoil` and reloads, so the error has to
  // replace items that were already showing. The stack itself stays open.
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> spoil;
    Error expected;
  };
  const std::vector<Case> cases{
      {"gone",
       [](const auto& path) { std::filesystem::remove_all(path); },
       {"NSCocoaErrorDomain", 260, "The folder \u201cStack\u201d doesn\u2019t exist."}},
      {"unreadable",
       [](const auto& path) { std::filesystem::permissions(path, std::filesystem::perms::none); },
       {"NSCocoaErrorDomain", 257,
        "The file \u201cStack\u201d couldn\u2019t be opened because you don\u2019t have permission to view "
        "it."}},
      {"a file now",
       [](const auto& path) {
         // The path still exists but is no longer a directory, which gives the general code 256
         // instead of the 260 of a missing folder.
         std::filesystem::remove_all(path);
         std::ofstream(path) << "x";
       },
       {"NSCocoaErrorDomain", 256, "The file \u201cStack\u201d couldn\u2019t be opened."}},
  };
  for (const Case& c : cases) {
    std::filesystem::create_directories(host);
    write("a.txt");
    open();
    ASSERT_EQ(shownItems(), std::vector<std::string>{"a.txt"}) << c.what;
    c.spoil(host);
    stacks.reloadStack();
    mac.sim.dispatch.runUntilIdle();
    EXPECT_TRUE(stacks.isVisible()) << c.what;
    EXPECT_TRUE(shownItems().empty()) << c.what;
    EXPECT_EQ(message(), c.expected.description) << c.what;
    // The panel shows just the description, so the listing function is called directly to check
    // the error's domain and code as well.
    StackListingResult result = listStackFolder(mac.sim.mac.files(), *entry.url, {});
    auto* error = std::get_if<Error>(&result);
    ASSERT_NE(error, nullptr) << c.what;
    EXPECT_EQ(*error, c.expected) << c.what;
    stacks.closeStack();
    // Permissions come back before the removal, because a directory without them cannot be read to
    // be emptied. The error_code overload keeps the "gone" case, where no path is left, from
    // throwing.
    std::error_code ignored;
    std::filesystem::permissions(host, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(host);
  }
}

TEST_F(StackFixture, WhatOpensNothingAndWhatReportsOnce) {
  write("a.txt");
  open();
  DockEntry file = entry;
  file.kind = DockEntryKind::file;
  DockEntry noURL = entry;
  noURL.url.reset();
  // This view sits in no window, so it gives the stack no place on the screen to open beside.
  kit::View loose(Rect(0, 0, 10, 10));
  stacks.showStack(file, *tile, DockEdge::bottom);
  stacks.showStack(noURL, *tile, DockEdge::bottom);
  stacks.showStack(entry, loose, DockEdge::bottom);
  // The three refused calls leave the stack that was already open as it was. Of the two closes
  // that follow, the second finds nothing open and must do no harm.
  EXPECT_TRUE(stacks.isVisible());
  stacks.closeStack();
  stacks.closeStack();
  EXPECT_FALSE(stacks.isVisible());
}

TEST_F(StackFixture, ItemsOpenOrRevealAndTheStackCloses) {
  write("a.txt");
  open();
  // Holding the content view keeps the item's button alive while its own click closes the stack
  // that shows it.
  auto items = stacks.panel()->contentView();
  ASSERT_EQ(shownItems().size(), 1u);
  // performClick() carries no event, so the Command key has to be set on the window server. It is
  // cleared again below, as the second press must open the file instead of revealing it.
  mac.server().setModifierFlags(platform::ModifierFlag::command);
  // The first item is the first responder: press it as the keyboard would.
  auto* button = dynamic_cast<StackFileButton*>(stacks.panel()->firstResponder());
  ASSERT_NE(button, nullptr);
  button->performClick();
  EXPECT_FALSE(stacks.isVisible());
  mac.server().setModifierFlags(0);
  open();
  dynamic_cast<StackFileButton*>(stacks.panel()->firstResponder())->performClick();
  auto log = mac.sim.mac.workspace().openLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, sim::SimWorkspace::OpenRecord::Kind::revealInFinder);
  EXPECT_EQ(log[1].kind, sim::SimWorkspace::OpenRecord::Kind::open);
  (void)items;
}

// Pulled out of the stack, an item leaves as its URL: another app's window that would rather move
// gets a copy, and the press clicks nothing.
TEST_F(StackFixture, AnItemDraggedOutLeavesAsACopyOrLinkOfItsURL) {
  using platform::DragOperation;
  write("a.txt");
  open();
  sim::SimWindowServer& server = mac.server();
  // Foreign window bounds count y downwards from the top of the screen, while mouse points count
  // it upwards. The release at (150, height − 150) is therefore the middle of the 300 × 300
  // window.
  const double height = mac.sim.services().screens.screens().at(0).frame.height();
  const int editor = server.addForeignWindow(sim::SimWindow{
      .ownerPID = 4242, .ownerName = "Editor", .name = "Notes", .bounds = Rect(0, 0, 300, 300)});
  // The window prefers a move but also takes a copy. The item does not offer a move, so the
  // expected outcome is the copy.
  server.acceptDropsInForeignWindow(editor, {std::string(platform::pasteboardType::kFileURL)},
                                    {DragOperation::move, DragOperation::copy});
  auto* button = dynamic_cast<StackFileButton*>(stacks.panel()->firstResponder());
  ASSERT_NE(button, nullptr);
  const Rect inWindow = button->convertRectToView(button->bounds(), nullptr);
  const Rect onScreen = stacks.panel()->convertRectToScreen(inWindow);
  const Point start{onScreen.midX(), onScreen.minY() + 5};
  server.mouseDown(start);
  // Moving 20 points each way turns the press into a drag. This is asserted before the release, so
  // that a failure to start dragging is not mistaken for a refused drop.
  server.moveMouse({start.x + 20, start.y + 20});
  ASSERT_TRUE(server.isDragging());
  server.mouseUp({150, height - 150});

  const auto drops = server.foreignDrops();
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].operation, DragOperation::copy);
  EXPECT_EQ(drops[0].items.at(0).stringForType(platform::pasteboardType::kFileURL),
            Url::fileURL(folder + "/a.txt").absoluteString());
  EXPECT_TRUE(mac.sim.mac.workspace().openLog().empty());
}

// The icons drawn inside `area` (screen points, y up), top row first and left to right in a row: the
// blobs of saturated pixels, which the panel's grey plate and its dark text never are.
std::vector<Rect> iconBoxes(const graphics::Image& picture, const Rect& area) {
  const int left = static_cast<int>(area.minX());
  const int bottom = static_cast<int>(area.minY());
  const int width = static_cast<int>(area.width());
  const int height = static_cast<int>(area.height());
  // A grey has equal channels and a spread of 0, whatever its brightness; a pixel such as (200,
  // 40, 40) has a spread of 160 and counts.
  auto saturated = [&](int x, int y) {
    const graphics::Rgba8 p = graphics::testing::pixelAtPoint(picture, left + x, bottom + y);
    return std::max({p.red, p.green, p.blue}) - std::min({p.red, p.green, p.blue}) > 60;
  };
  std::vector<bool> seen(static_cast<std::size_t>(width * height));
  std::vector<Rect> boxes;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (seen[static_cast<std::size_t>(y * width + x)] || !saturated(x, y)) continue;
      int minX = x, maxX = x, minY = y, maxY = y;
      std::vector<std::pair<int, int>> todo{{x, y}};
      // Pixels are marked when they are queued, not when they are taken out, so none enters the
      // list twice. The same holds for the neighbours below.
      seen[static_cast<std::size_t>(y * width + x)] = true;
      while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        minX = std::min(minX, px), maxX = std::max(maxX, px), minY = std::min(minY, py),
        maxY = std::max(maxY, py);
        for (const auto& [nx, ny] :
             {std::pair(px + 1, py), std::pair(px - 1, py), std::pair(px, py + 1), std::pair(px, py - 1)}) {
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          const auto index = static_cast<std::size_t>(ny * width + nx);
          if (seen[index] || !saturated(nx, ny)) continue;
          seen[index] = true;
          todo.emplace_back(nx, ny);
        }
      }
      // The extremes are inclusive pixel positions, hence the + 1: a blob from x 3 to x 5 is 3
      // wide. Adding `left` and `bottom` turns them back into screen points.
      boxes.emplace_back(left + minX, bottom + minY, maxX - minX + 1, maxY - minY + 1);
    }
  }
  // The insides of the letters drawn on the icons are blobs of their own.
  std::erase_if(boxes, [&](const Rect& inner) {
    return std::any_of(boxes.begin(), boxes.end(),
                       [&](const Rect& outer) { return outer != inner && outer.contains(inner); });
  });
  std::sort(boxes.begin(), boxes.end(), [](const Rect& a, const Rect& b) {
    // Tops within 3 points count as one row and are ordered by x. This is a consistent order
    // because rows lie much further apart; the closest ones here, in the list, are 32 points
    // apart.
    if (std::abs(a.maxY() - b.maxY()) > 3) return a.maxY() > b.maxY();
    return a.minX() < b.minX();
  });
  return boxes;
}

// Each style rendered on the main display, and what it draws found in the picture: the icons, of the
// style's size, in its rows, with the fan's rows stepping right. With VELMORA_RENDER_DIR set the
// pictures are kept there.
TEST_F(StackFixture, RendersEachStyle) {
  // Numbers divisible by 3 become PDFs. With the Projects folder that makes 13 items, enough to
  // overfill the fan and leave the grid's last row short.
  for (int i = 1; i <= 12; ++i) write("Document " + std::to_string(i) + (i % 3 ? ".txt" : ".pdf"));
  std::filesystem::create_directory(host / "Projects");
  struct Look {
    int showas;
    std::vector<std::size_t> iconsPerRow;
    double iconSize;
    double rowHeight;
  };
  const std::vector<std::size_t> fanRows(10, 1);  // a fan shows 10 of the 13
  const std::vector<std::size_t> listRows(13, 1);
  for (const Look& look : {Look{1, fanRows, 40, 52}, Look{2, {5, 5, 3}, 54, 94}, Look{3, listRows, 24, 32}}) {
    SCOPED_TRACE(look.showas);
    showas = look.showas;
    open();
    ASSERT_TRUE(stacks.panel()->isVisible());
    // Pending drawing has to be done before the display is rendered, or the picture could lack the
    // icons.
    mac.app.displayWindowsIfNeeded();
    auto picture = sim::renderDisplay(mac.sim.mac, 0);
    ASSERT_TRUE(picture.has_value());
    if (const char* dir = std::getenv("VELMORA_RENDER_DIR")) {
      auto png = picture->encodePNG();
      ASSERT_TRUE(png);
      std::ofstream(std::filesystem::path(dir) / ("stack-style-" + std::to_string(look.showas) + ".png"),
                    std::ios::binary)
          .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }

    std::vector<std::vector<Rect>> rows;
    // The inset leaves out the panel's edge. Boxes arrive sorted by row, so comparing each top
    // with the first icon of the current row is enough to split them in one pass.
    for (const Rect& icon : iconBoxes(*picture, stacks.panel()->frame().insetBy(4, 4))) {
      if (rows.empty() || std::abs(rows.back().front().maxY() - icon.maxY()) > 3) rows.emplace_back();
      rows.back().push_back(icon);
    }
    std::vector<std::size_t> perRow;
    for (const auto& row : rows) perRow.push_back(row.size());
    ASSERT_EQ(perRow, look.iconsPerRow);
    const Rect first = rows[0][0];
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // Screen y points up, so lower rows have smaller tops: in the list, row 2 must lie 64 points
      // below row 0.
      EXPECT_NEAR(first.maxY() - rows[r][0].maxY(), look.rowHeight * static_cast<double>(r), 1) << r;
      // The fan's row i is indented by 0.55 i²; grid cells are 100 points apart.
      const double indent = look.showas == 1 ? 0.55 * static_cast<double>(r * r) : 0;
      // In the fan, row 3 starts 4.95 points to the right of row 0 and row 9 starts 44.55. The
      // tolerance of 1.5 allows for boxes measured in whole pixels.
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        const Rect& icon = rows[r][c];
        EXPECT_NEAR(icon.minX() - first.minX(), indent + 100 * static_cast<double>(c), 1.5) << r << "," << c;
        // The artwork need not fill its square, so a 40-point icon may measure anything above 28
        // and up to 40.
        EXPECT_GT(icon.width(), 0.7 * look.iconSize);
        EXPECT_LE(icon.width(), look.iconSize);
      }
    }
    stacks.closeStack();
  }
}

}  // namespace
}  // namespace velmora
