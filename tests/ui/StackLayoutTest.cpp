/*
 * Checks the panel that shows a folder's contents, from its size to the order of its items.
 * layoutStack turns an item count, style, edge, anchor tile and area into a resolved style, a
 * panel frame and item frames, and stackArea supplies such an area from the anchor's screen. The
 * listing tests cover sorting, where ties and missing values fall back to a name comparison that
 * reads digits as numbers. Coordinates grow upwards, so the first item has the highest y.
 */
#include <gtest/gtest.h>

#include "ui/StackLayout.h"
#include "ui/StackListing.h"

namespace velmora {
namespace {

const Rect kArea(12, 12, 1416, 840);  // a 1440 x 900 display's visible frame less 24 points
const Rect kAnchor(700, 4, 48, 48);   // a tile on a bottom bar

// Height is the rows plus 92: 52 per fan item, 32 per list item, 94 per grid row. Nine items in 5
// columns make 2 rows, so 280. An empty fan would come to 92 but is 140, and tall stacks stop at
// the area's 840. Automatic turns from fan to grid between 8 and 9 items on the bottom edge, and
// is already a grid for 3 items at the sides.
TEST(StackLayout, SizesAndCountsTable) {
  struct Case {
    std::size_t items;
    DockStackStyle style;
    DockEdge edge;
    Rect area;
    DockStackStyle resolved;
    double width, height;
    int columns;
    // A fan shows at most 10 items and a grid here at most 2000. Once items are left out, the
    // button title gives the full count, as with 25 or 2001.
    std::size_t shown;
    const char* bottom;
  };
  // Too small for the grid's usual 560 points, so the panel takes the full 400 x 300. Inside the
  // margins 376 points remain, which fit 3 columns of 100.
  const Rect narrow(0, 0, 400, 300);
  const std::vector<Case> cases{
      {0, DockStackStyle::automatic, DockEdge::bottom, kArea, DockStackStyle::fan, 380, 140, 3, 0,
       "Open in Finder"},
      {8, DockStackStyle::automatic, DockEdge::bottom, kArea, DockStackStyle::fan, 380, 8 * 52 + 92, 3, 8,
       "Open in Finder"},
      {9, DockStackStyle::automatic, DockEdge::bottom, kArea, DockStackStyle::grid, 560, 2 * 94 + 92, 5, 9,
       "Open in Finder"},
      {3, DockStackStyle::automatic, DockEdge::left, kArea, DockStackStyle::grid, 560, 94 + 92, 5, 3,
       "Open in Finder"},
      {3, DockStackStyle::automatic, DockEdge::right, kArea, DockStackStyle::grid, 560, 94 + 92, 5, 3,
       "Open in Finder"},
      {25, DockStackStyle::fan, DockEdge::bottom, kArea, DockStackStyle::fan, 380, 10 * 52 + 92, 3, 10,
       "Show all 25 items in Finder"},
      {5, DockStackStyle::list, DockEdge::bottom, kArea, DockStackStyle::list, 340, 5 * 32 + 92, 3, 5,
       "Open in Finder"},
      {100, DockStackStyle::list, DockEdge::bottom, kArea, DockStackStyle::list, 340, 840, 3, 100,
       "Open in Finder"},
      {2000, DockStackStyle::grid, DockEdge::bottom, kArea, DockStackStyle::grid, 560, 840, 5, 2000,
       "Open in Finder"},
      {2001, DockStackStyle::grid, DockEdge::bottom, kArea, DockStackStyle::grid, 560, 840, 5, 2000,
       "Show all 2001 items in Finder"},
      {7, DockStackStyle::grid, DockEdge::bottom, narrow, DockStackStyle::grid, 400, 300, 3, 7,
       "Open in Finder"},
  };
  for (const Case& c : cases) {
    StackLayout layout = layoutStack(c.items, c.style, c.edge, kAnchor, c.area);
    SCOPED_TRACE(testing::Message() << c.items << " items, edge " << dockEdgeName(c.edge));
    EXPECT_EQ(layout.style, c.resolved);
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);
    EXPECT_EQ(layout.columns, c.columns);
    EXPECT_EQ(layout.shownCount, c.shown);
    EXPECT_EQ(layout.itemFrames.size(), c.shown);
    EXPECT_EQ(layout.bottomButtonTitle, c.bottom);
    // Margins are 12 at the sides, 46 below and 44 above, so the scroll view loses 24 in width and
    // 90 in height.
    EXPECT_EQ(layout.scrollFrame, Rect(12, 46, c.width - 24, c.height - 90));
    // The button ends at y = 38, which leaves 8 points below the scroll view.
    EXPECT_EQ(layout.bottomButtonFrame, Rect(16, 10, c.width - 32, 28));
  }
}

TEST(StackLayout, ItemFramesPerStyle) {
  // The rows need 188 points but the scroll view has 190. The document is stretched to 190, so the
  // rows hang from the top and the 2 spare points stay at the bottom.
  StackLayout grid = layoutStack(7, DockStackStyle::grid, DockEdge::bottom, kAnchor, kArea);
  // Two rows of 94 points in a document as tall as the scroll view (280 - 90 = 190).
  ASSERT_EQ(grid.documentHeight, 190);
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(grid.itemFrames[i], Rect(100.0 * double(i), 190 - 94, 96, 92));
  // The sixth item wraps to the first column of the second row, at y = 2.
  EXPECT_EQ(grid.itemFrames[5], Rect(0, 190 - 188, 96, 92));

  StackLayout fan = layoutStack(5, DockStackStyle::fan, DockEdge::bottom, kAnchor, kArea);
  // The indent grows with the square of the index: 0.55 times 0, 1, 4, 9 and 16.
  const double indents[] = {0, 0.55, 2.2, 4.95, 8.8};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(fan.itemFrames[i].minX(), indents[i], 1e-9);
    // The width shrinks by the indent, so the right edge stays at 356, the panel's 380 less its
    // margins.
    EXPECT_NEAR(fan.itemFrames[i].width(), 356 - indents[i], 1e-9);
    EXPECT_EQ(fan.itemFrames[i].minY(), fan.documentHeight - 52.0 * double(i + 1));
    EXPECT_EQ(fan.itemFrames[i].height(), 50);
  }

  StackLayout list = layoutStack(100, DockStackStyle::list, DockEdge::bottom, kAnchor, kArea);
  EXPECT_EQ(list.documentHeight, 3200) << "taller than the scroll view: it scrolls";
  // Rows are 32 apart and 30 high. The first starts at 3168 and the last at 0.
  EXPECT_EQ(list.itemFrames.front(), Rect(0, 3200 - 32, 316, 30));
  EXPECT_EQ(list.itemFrames.back(), Rect(0, 0, 316, 30));
}

// The panel is centred on the tile and stands 8 points off it, then is pushed back into the area.
// For kAnchor the centre is 724, so x is 554 and y is 52 + 8 = 60. The tile at 1380 would put the
// panel at 1234 to 1574, past the right edge at 1428, so it moves to 1088.
TEST(StackLayout, PlacementAgainstTheTileTable) {
  struct Case {
    DockEdge edge;
    Rect anchor;
    Point origin;
  };
  // A 3-item list: 340 x 188.
  const std::vector<Case> cases{
      {DockEdge::bottom, kAnchor, {724 - 170, 60}},
      {DockEdge::left, Rect(4, 400, 48, 48), {60, 424 - 94}},
      {DockEdge::right, Rect(1388, 400, 48, 48), {1388 - 340 - 8, 424 - 94}},
      {DockEdge::bottom, Rect(1380, 4, 48, 48), {1428 - 340, 60}},  // pushed left to the area's right edge
      {DockEdge::bottom, Rect(0, 4, 48, 48), {12, 60}},
      {DockEdge::left, Rect(4, 0, 48, 20), {60, 12}},
  };
  for (const Case& c : cases) {
    StackLayout layout = layoutStack(3, DockStackStyle::list, c.edge, c.anchor, kArea);
    EXPECT_EQ(layout.panelFrame, Rect(c.origin.x, c.origin.y, 340, 188))
        << dockEdgeName(c.edge) << " " << c.anchor.minX();
  }
}

TEST(StackLayout, AreaIsTheAnchorsScreen) {
  const std::vector<StackScreen> screens{
      {Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875)},
      {Rect(1440, 0, 1920, 1080), Rect(1440, 60, 1920, 1020)},
  };
  // The index passed last names the main screen. The anchor lies on the second screen, so that one
  // wins over main screen 0, and its visible frame loses 12 points on each side.
  EXPECT_EQ(stackArea(Rect(1500, 4, 48, 48), screens, 0), Rect(1452, 72, 1896, 996));
  EXPECT_EQ(stackArea(Rect(100, 4, 48, 48), screens, 1), Rect(12, 12, 1416, 851));
  EXPECT_EQ(stackArea(Rect(-500, -500, 48, 48), screens, 1), Rect(1452, 72, 1896, 996)) << "main screen";
  // With no screens at all, a fixed area is returned without the 12-point margin.
  EXPECT_EQ(stackArea(kAnchor, {}, std::nullopt), Rect(0, 0, 1024, 768));
}

StackItem item(const char* name, std::optional<double> date = std::nullopt,
               std::optional<std::string> kind = {}) {
  StackItem item{Url::fileURL(std::string("/Users/ann/Downloads/") + name), {}};
  // One date fills the three date fields, so the three date sorts must agree in the table.
  // DatesSortPerKey sets them apart.
  item.values.creationDate = date;
  item.values.contentModificationDate = date;
  item.values.addedToDirectoryDate = date;
  item.values.localizedTypeDescription = std::move(kind);
  return item;
}

std::vector<std::string> names(const std::vector<Url>& urls) {
  std::vector<std::string> names;
  for (const Url& url : urls) names.push_back(url.lastPathComponent());
  return names;
}

TEST(StackListing, SortTable) {
  const std::vector<StackItem> items{
      item("b.txt", 20, "Plain Text"),        item("Item 10.pdf", 30, "PDF document"),
      item("item 9.pdf", 30, "PDF document"), item("a.txt", std::nullopt, "Plain Text"),
      item("Zed", 10, std::nullopt),          item("c.txt", std::nullopt, "plain text"),
  };
  struct Case {
    DockStackSort sort;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {DockStackSort::name, {"a.txt", "b.txt", "c.txt", "item 9.pdf", "Item 10.pdf", "Zed"}},
      // Newest first; equal dates and the undated pair fall back to the name.
      {DockStackSort::added, {"item 9.pdf", "Item 10.pdf", "b.txt", "Zed", "a.txt", "c.txt"}},
      {DockStackSort::modified, {"item 9.pdf", "Item 10.pdf", "b.txt", "Zed", "a.txt", "c.txt"}},
      {DockStackSort::created, {"item 9.pdf", "Item 10.pdf", "b.txt", "Zed", "a.txt", "c.txt"}},
      // The missing kind sorts as empty; kinds ignore case, ties go by name.
      {DockStackSort::kind, {"Zed", "item 9.pdf", "Item 10.pdf", "a.txt", "b.txt", "c.txt"}},
  };
  for (const Case& c : cases) EXPECT_EQ(names(sortStackItems(items, c.sort)), c.expected) << rawValue(c.sort);
}

// The added and creation dates are given opposite orders, so a sort that reads the wrong field
// fails. No modification date is set, and "newer" comes before "older" by name.
TEST(StackListing, DatesSortPerKey) {
  StackItem older = item("older");
  StackItem newer = item("newer");
  older.values.addedToDirectoryDate = 5;
  newer.values.addedToDirectoryDate = 1;
  older.values.creationDate = 1;
  newer.values.creationDate = 5;
  EXPECT_TRUE(stackItemPrecedes(older, newer, DockStackSort::added));
  EXPECT_TRUE(stackItemPrecedes(newer, older, DockStackSort::created));
  EXPECT_TRUE(stackItemPrecedes(newer, older, DockStackSort::modified)) << "both missing: by name";
}

// Digit runs compare by value, so 2 comes before 10 and leading zeros don't count: "x007" equals
// "x7". Case is ignored, and a string sorts after its own prefix.
TEST(StackListing, NumbersCompareByValue) {
  EXPECT_LT(localizedStandardCompare("file2", "file10"), 0);
  EXPECT_LT(localizedStandardCompare("File 2", "file 10"), 0);
  EXPECT_EQ(localizedStandardCompare("ABC", "abc"), 0);
  EXPECT_GT(localizedStandardCompare("abc", "ab"), 0);
  EXPECT_EQ(localizedStandardCompare("x007", "x7"), 0);
}

}  // namespace
}  // namespace velmora
