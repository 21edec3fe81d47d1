/*
 * Checks where a dragged item would be pinned on a bar, and where the insertion line for it lies.
 * Bar holds a fixed row of entries and derives tile frames, the PinDropBar passed to
 * pinDropTarget, and pointer positions from one distance along the bar, so flipping its direction
 * moves them together. fromTile and fromOutside build the two sorts of drag, from a tile of the
 * bar or with files or a link from elsewhere. A result of nullopt is a refusal, while a target
 * without a destination means the end of its section.
 */
#include <gtest/gtest.h>

#include "ui/PinDropTarget.h"

namespace velmora {
namespace {

using Opt = std::optional<std::string>;

DockEntry entry(std::string id, DockEntryKind kind, std::optional<Url> url = std::nullopt) {
  return {std::move(id), "", std::move(url), std::nullopt, kind};
}

// The bar's entries and the expected targets share these constants, so a changed path stays in
// step on both sides.
const Url kAlpha = Url::fileURL("/Applications/Alpha.app", true);
const Url kDelta = Url::fileURL("/Applications/Delta.app", true);
const Url kFolder = Url::fileURL("/Users/tester/Projects", true);
const Url kFile = Url::fileURL("/Users/tester/notes.txt");

// A bottom bar: Finder, Alpha (app-1), a spacer (app-7), Beta (app-2), a running app, the divider
// (a handle, no tile), a folder (other-3), a file (other-4), a minimized window and the Trash; tiles
// 72 points wide from x = 8. The others side starts at 368 - 7 = 361.
struct Bar {
  // Tiles and drags hold pointers into this vector. Don't add or remove entries between building
  // them and calling pinDropTarget.
  std::vector<DockEntry> entries{
      entry("finder", DockEntryKind::app),
      entry("app-1", DockEntryKind::app, kAlpha),
      entry("app-7", DockEntryKind::spacer),
      entry("app-2", DockEntryKind::app, Url::fileURL("/Applications/Beta.app", true)),
      entry("running-local.test.delta", DockEntryKind::app, kDelta),
      entry("section-others", DockEntryKind::separator),
      entry("other-3", DockEntryKind::folder, kFolder),
      entry("other-4", DockEntryKind::file, kFile),
      entry("native-window-1", DockEntryKind::window),
      entry("trash", DockEntryKind::trash)};
  bool horizontal = true;

  std::vector<PinDropTile> tiles() const {
    std::vector<PinDropTile> result;
    // Frames along the bar: finder 8 to 80, app-1 80 to 152, app-7 152 to 224, app-2 224 to 296,
    // the running app 296 to 368, other-3 368 to 440, other-4 440 to 512, the window 512 to 584,
    // the Trash 584 to 656.
    double along = 8;
    for (const DockEntry& e : entries) {
      // The divider stays in entries but gets no tile and no width, so the folder starts at 368,
      // right where the running app ends.
      if (e.id == "section-others") continue;
      // A side bar stacks the same tiles from the top of a 664-point-high bar.
      Rect frame = horizontal ? Rect(along, 4, 72, 72) : Rect(4, 664 - along - 72, 72, 72);
      result.push_back({&e, frame});
      along += 72;
    }
    return result;
  }
  PinDropBar bar() const {
    return {entries, tiles(), horizontal, horizontal ? Size(664, 80) : Size(80, 664), 64, true};
  }
  // Returns nullptr for an unknown id, which fromTile would pass on as a drag without a source
  // tile.
  const DockEntry* find(std::string_view id) const {
    for (const auto& e : entries)
      if (e.id == id) return &e;
    return nullptr;
  }
  // A point `along` the bar, in its middle across.
  Point at(double along) const { return horizontal ? Point(along, 40) : Point(40, 664 - along); }
};

// Source entry and pin string name the same tile here. The refusal test breaks that match on
// purpose.
PinDrag fromTile(const Bar& bar, std::string_view id, double along) {
  PinDrag drag;
  drag.sourceEntry = bar.find(id);
  drag.pinString = std::string(id);
  drag.point = bar.at(along);
  return drag;
}

// Leaves sourceEntry and pinString at their defaults, which marks the drag as coming from outside
// the bar.
PinDrag fromOutside(const Bar& bar, std::vector<Url> files, Opt urlString, double along) {
  PinDrag drag;
  drag.fileURLs = std::move(files);
  drag.urlString = std::move(urlString);
  drag.point = bar.at(along);
  return drag;
}

// The half of a tile under the pointer picks the side: Alpha's middle is 116, so 100 inserts
// before app-1 and 130 before app-7. Folder and Trash also have a middle zone, where an outside
// file goes into the folder and a pin gets no target over the Trash.
TEST(PinDropTarget, PlacesDragsAmongThePinsOfTheirSide) {
  Bar bar;
  // The line starts 2 points before the tile it precedes: 80 - 2 = 78.
  const Rect beforeAlpha(78, 10, 2, 68);
  // With no pin following, the line sits 7 points before the start of the others side, 354, even
  // though the pointer is over the running app.
  const Rect endOfApps(361 - 7, 10, 2, 68);
  const Rect beforeTrash(582, 10, 2, 68);
  struct Case {
    const char* what;
    PinDrag drag;
    // Fields are the source tile's id, the URL, the id to insert before, the section and the line.
    // A drag from outside has no source id, and a spacer has no URL.
    std::optional<PinDropTarget> expected;
  } cases[] = {
      {"Beta over the first half of Alpha", fromTile(bar, "app-2", 100),
       PinDropTarget{"app-2", bar.find("app-2")->url, "app-1", DockPinSection::apps, beforeAlpha}},
      {"Alpha past the last app pin, over the running app", fromTile(bar, "app-1", 330),
       PinDropTarget{"app-1", kAlpha, std::nullopt, DockPinSection::apps, endOfApps}},
      {"a running app over Alpha's second half", fromTile(bar, "running-local.test.delta", 130),
       PinDropTarget{"running-local.test.delta", kDelta, "app-7", DockPinSection::apps,
                     Rect(150, 10, 2, 68)}},
      {"a spacer, which has no URL, on the app side", fromTile(bar, "app-7", 90),
       PinDropTarget{"app-7", std::nullopt, "app-1", DockPinSection::apps, beforeAlpha}},
      {"a spacer on the others side", fromTile(bar, "app-7", 450), std::nullopt},
      {"an app pin past the divider", fromTile(bar, "app-1", 450), std::nullopt},
      {"a folder pin on the app side", fromTile(bar, "other-3", 100), std::nullopt},
      {"a pin over the middle of the folder passes over it", fromTile(bar, "other-4", 390),
       PinDropTarget{"other-4", kFile, "other-3", DockPinSection::others, Rect(366, 10, 2, 68)}},
      {"a file from outside over the folder's middle goes into the folder",
       fromOutside(bar, {Url::fileURL("/Users/tester/a.txt")}, std::nullopt, 404), std::nullopt},
      {"a file from outside over the folder's margin",
       fromOutside(bar, {Url::fileURL("/Users/tester/a.txt")}, std::nullopt, 370),
       PinDropTarget{std::nullopt, Url::fileURL("/Users/tester/a.txt"), "other-3", DockPinSection::others,
                     Rect(366, 10, 2, 68)}},
      {"two files from outside",
       fromOutside(bar, {kFile, Url::fileURL("/Users/tester/b.txt")}, std::nullopt, 470), std::nullopt},
      {"a web link over the minimized window goes before the Trash",
       fromOutside(bar, {}, "https://example.org/", 540),
       PinDropTarget{std::nullopt, Url::parse("https://example.org/"), std::nullopt, DockPinSection::others,
                     beforeTrash}},
      {"nothing over the middle of the Trash", fromTile(bar, "other-4", 620), std::nullopt},
      {"the Trash's margin", fromTile(bar, "other-4", 586),
       PinDropTarget{"other-4", kFile, std::nullopt, DockPinSection::others, beforeTrash}},
      {"an app from outside", fromOutside(bar, {kDelta}, std::nullopt, 240),
       PinDropTarget{std::nullopt, kDelta, "app-2", DockPinSection::apps, Rect(222, 10, 2, 68)}},
      {"nothing to pin", fromOutside(bar, {}, std::nullopt, 240), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pinDropTarget(bar.bar(), c.drag), c.expected) << c.what;
}

TEST(PinDropTarget, RefusesDragsItCannotTrust) {
  Bar bar;
  // The tile is app-1 but the string names app-2, so the two disagree.
  PinDrag foreignString = fromTile(bar, "app-1", 100);
  foreignString.pinString = "app-2";
  // The dropped app would be accepted by itself. The pin string without a source tile is what
  // makes this drag fail.
  PinDrag stringWithoutTile = fromOutside(bar, {kDelta}, std::nullopt, 100);
  stringWithoutTile.pinString = "app-1";
  for (const PinDrag& drag : {foreignString, stringWithoutTile, fromTile(bar, "finder", 100),
                              fromTile(bar, "trash", 100), fromTile(bar, "native-window-1", 470)})
    EXPECT_EQ(pinDropTarget(bar.bar(), drag), std::nullopt);
  // The table accepts this same drag at 100, so the refusal here comes from the flag.
  PinDropBar noAction = bar.bar();
  noAction.hasPinAction = false;
  EXPECT_EQ(pinDropTarget(noAction, fromTile(bar, "app-2", 100)), std::nullopt);
}

TEST(PinDropTarget, ASideBarMeasuresFromTheTop) {
  Bar bar;
  bar.horizontal = false;
  // Alpha spans 80...152 from the top; its frame is y 512...584. Its upper half inserts before it.
  auto target = pinDropTarget(bar.bar(), fromTile(bar, "app-2", 100));
  ASSERT_TRUE(target);
  EXPECT_EQ(target->destinationID, Opt("app-1"));
  // The line starts 2 points above Alpha's top edge: 584 + 2 = 586.
  EXPECT_EQ(target->line, Rect(10, 586, 68, 2));
  target = pinDropTarget(bar.bar(), fromTile(bar, "app-1", 330));
  ASSERT_TRUE(target);
  EXPECT_EQ(target->destinationID, std::nullopt);
  // The same boundary as on the bottom bar, 361 - 7 = 354 from the top, gives y = 310.
  EXPECT_EQ(target->line, Rect(10, 664 - 361 + 7, 68, 2));
}

TEST(PinDropTarget, ABarWithoutTilesTakesAWebLinkAtItsStart) {
  std::vector<DockEntry> none;
  PinDropBar bar{none, {}, true, Size(16, 80), 64, true};
  PinDrag drag;
  drag.urlString = "https://example.org/";
  drag.point = Point(4, 40);
  // With no others-side tile the boundary is the bar's end, so only an app fits.
  EXPECT_EQ(pinDropTarget(bar, drag), std::nullopt);
  // The bar is 16 wide, so a pointer at 16 has reached the boundary and counts as the others side,
  // where a link fits. At 4 it was still on the app side.
  drag.point = Point(16, 40);
  EXPECT_EQ(pinDropTarget(bar, drag)->line, Rect(8, 10, 2, 68));
}

}  // namespace
}  // namespace velmora
