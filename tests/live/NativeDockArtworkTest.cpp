/*
 * Checks how captured Dock items are matched to the bar's entries and how tile pictures are cut
 * from the captured image. The artwork is built by hand with a pixel pattern that tells where a
 * cut came from, while file URLs are resolved on a simulated disk that holds a file and a link to
 * it. Matching a whole bar is all or nothing, whereas a tile picture is looked up for one entry at
 * a time. The last test checks that remembered paths follow a link when its target changes.
 */
#include <gtest/gtest.h>

#include "live/NativeDockArtwork.h"
#include "model/CanonicalPath.h"
#include "sim/SimTestSupport.h"

namespace velmora {
namespace {

const Url kFinder = Url::fileURL("/System/Library/CoreServices/Finder.app", true);
const Url kAlpha = Url::fileURL("/Applications/Alpha.app", true);
const Url kBeta = Url::fileURL("/Applications/Beta.app", true);
const Url kNotes = Url::fileURL("/Users/tester/Notes.txt");
const Url kNotesLink = Url::fileURL("/Users/tester/Links/Notes.txt");
const Url kTrash = Url::fileURL("/Users/tester/.Trash", true);

// The title stays empty and the bundle identifier unset, so a match has to rest on the id, the
// kind and the URL.
DockEntry entry(std::string id, DockEntryKind kind, std::optional<Url> url = std::nullopt) {
  return {std::move(id), "", std::move(url), std::nullopt, kind};
}

const DockEntry kFinderEntry = entry("finder", DockEntryKind::app, kFinder);
const DockEntry kAlphaEntry = entry("app-1", DockEntryKind::app, kAlpha);
const DockEntry kOthers = entry("section-others", DockEntryKind::separator);
const DockEntry kTrashEntry = entry("trash", DockEntryKind::trash, kTrash);

// All items share one row and size, so x alone tells them apart. Their top edge lies 10 points
// below the top of the frame that the artwork helper uses.
NativeDockArtworkItem item(std::optional<Url> url, std::string subrole, double x) {
  return {std::move(url), std::move(subrole), Rect(x, 1000, 64, 64)};
}

// A Dock at (90, 990, 500, 90) in an image of 1000 x 180 pixels whose pixel (x, y) has red x / 4 and
// green y, so a cut shows where it came from.
NativeDockArtwork artwork(std::vector<NativeDockArtworkItem> items) {
  // 1000 x 180 pixels for a frame of 500 x 90 points makes two pixels per point, which the tile
  // test relies on.
  auto image = std::make_shared<platform::CapturedImage>(platform::CapturedImage{1000, 180, {}});
  image->rgba.resize(std::size_t(4 * 1000 * 180), 0);
  for (int y = 0; y < 180; ++y) {
    for (int x = 0; x < 1000; ++x) {
      std::uint8_t* p = &image->rgba[std::size_t(4 * (y * 1000 + x))];
      // Dividing by 4 keeps red within a byte, as 999 / 4 is 249. Four neighbouring columns
      // therefore share one red value.
      p[0] = std::uint8_t(x / 4), p[1] = std::uint8_t(y), p[3] = 255;
    }
  }
  return {image, Rect(90, 990, 500, 90), std::move(items), DockEdge::bottom, 501, Rect(0, 0, 500, 90)};
}

// Gives each test a disk with a real file and a symbolic link to it, so that two different paths
// can name the same item.
struct Matching : ::testing::Test {
  Matching() {
    // Comes first because the file and the link are placed inside these directories.
    sim.root().createDirectories("/Users/tester/Links");
    sim.root().writeFileAtomically("/Users/tester/Notes.txt", std::vector<std::uint8_t>{'x'});
    sim.root().createSymlink("/Users/tester/Links/Notes.txt", "/Users/tester/Notes.txt");
  }
  std::optional<std::map<std::string, Rect>> match(const NativeDockArtwork& art,
                                                   const std::vector<DockEntry>& entries,
                                                   const std::vector<NativeDockWindow>& windows = {},
                                                   const std::vector<NativeDockItem>& items = {}) {
    return art.matchArtworkTiles(entries, windows, items, sim.services().files);
  }
  // Passes no windows and no Handoff items, so it suits entries that are found by their URL.
  bool hasTileImage(const NativeDockArtwork& art, const DockEntry& e) {
    return art.nativeTileImage(e, {}, {}, sim.services().files).has_value();
  }
  sim::testing::SimTestMac sim;
};

TEST_F(Matching, EveryEntryTakesExactlyOneItemOrNothingMatches) {
  // Its frame is at x = 340, the place of the item in the Handoff case; that item has no URL to go
  // by.
  const NativeDockItem handoffItem{"native-window-h", "Call", "AXApplicationDockItem", std::nullopt,
                                   Rect(340, 1000, 64, 64)};
  const NativeDockWindow framed{"native-window-w", "Notes", std::nullopt, Rect(420, 1000, 64, 64)};
  // Without a frame there is nothing to compare with the captured items, so its entry must fail to
  // match.
  const NativeDockWindow frameless{"native-window-v", "Other", std::nullopt, std::nullopt};
  const auto web = [](const char* address) { return Url::parse(address); };
  struct Case {
    const char* what;
    std::vector<NativeDockArtworkItem> items;
    std::vector<DockEntry> entries;
    // No value means the bar as a whole does not match. An empty list is a success in which no
    // entry needed a rectangle.
    std::optional<std::vector<std::string>> matched;  // ids with a rectangle; nothing: no match
  };
  // In the case of the minimized window both captured items lack a URL and share a subrole, so the
  // frame at x = 420 is what picks the first over the one at 500. The web addresses differ by a
  // final slash alone and must stay different.
  const std::vector<Case> cases = {
      {"separators have no rectangle",
       {item(kFinder, "AXApplicationDockItem", 100), item(kTrash, "AXTrashDockItem", 180)},
       {kFinderEntry, kOthers, kTrashEntry},
       std::vector<std::string>{"finder", "trash"}},
      {"an app the Dock does not show",
       {item(kFinder, "AXApplicationDockItem", 100), item(kTrash, "AXTrashDockItem", 180)},
       {kFinderEntry, kAlphaEntry, kTrashEntry},
       std::nullopt},
      {"an app the Dock shows twice",
       {item(kAlpha, "AXApplicationDockItem", 100), item(kAlpha, "AXApplicationDockItem", 180)},
       {kAlphaEntry},
       std::nullopt},
      {"the second entry of one URL finds its item taken",
       {item(kAlpha, "AXApplicationDockItem", 100)},
       {kAlphaEntry, entry("running-alpha", DockEntryKind::app, kAlpha)},
       std::nullopt},
      {"a file through a link finds the resolved path",
       {item(kNotes, "AXFileDockItem", 100)},
       {entry("other-1", DockEntryKind::file, kNotesLink)},
       std::vector<std::string>{"other-1"}},
      {"a web address by its absolute string only",
       {item(web("https://example.com"), "AXURLDockItem", 100)},
       {entry("other-2", DockEntryKind::url, web("https://example.com/"))},
       std::nullopt},
      {"a minimized window at its frame",
       {item(std::nullopt, "AXMinimizedWindowDockItem", 420),
        item(std::nullopt, "AXMinimizedWindowDockItem", 500)},
       {entry("native-window-w", DockEntryKind::window)},
       std::vector<std::string>{"native-window-w"}},
      {"a minimized window without a frame",
       {item(std::nullopt, "AXMinimizedWindowDockItem", 420)},
       {entry("native-window-v", DockEntryKind::window)},
       std::nullopt},
      {"a Handoff item at its frame, whatever its subrole",
       {item(std::nullopt, "AXApplicationDockItem", 340)},
       {entry("native-window-h", DockEntryKind::handoff)},
       std::vector<std::string>{"native-window-h"}},
      {"only separators and spacers",
       {},
       {kOthers, entry("spacer", DockEntryKind::spacer)},
       std::vector<std::string>{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same windows and Handoff item go to every case; entries with other ids are to match
    // without them.
    const auto got = match(artwork(c.items), c.entries, {framed, frameless}, {handoffItem});
    // Fatal, because the code below reads both values when the result has one.
    ASSERT_EQ(got.has_value(), c.matched.has_value());
    if (!got) continue;
    std::vector<std::string> ids;
    for (const auto& [id, rect] : *got) ids.push_back(id);
    // The ids are compared in sorted order, so a table row with several ids must list them sorted.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, *c.matched);
  }
}

TEST_F(Matching, RectanglesAreInTheCapturesBottomLeftPointsAndTilesAreCutAtTheImagesScale) {
  const NativeDockArtwork art =
      artwork({item(kFinder, "AXApplicationDockItem", 100), item(kBeta, "AXApplicationDockItem", 180),
               item(kTrash, "AXTrashDockItem", 260)});
  // The entries come in another order than the captured items, so a match by position would give
  // the Trash Beta's rectangle.
  const auto got = match(art, {kFinderEntry, kTrashEntry, entry("app-2", DockEntryKind::app, kBeta)});
  ASSERT_TRUE(got);
  // x is 100 - 90 = 10. The item ends at y = 1064 and the frame at 1080, so its bottom lies 16
  // points above the frame's bottom.
  EXPECT_EQ(got->at("finder"), Rect(10, 16, 64, 64));
  EXPECT_EQ(got->at("trash"), Rect(170, 16, 64, 64));

  const auto tile = art.nativeTileImage(kFinderEntry, {}, {}, sim.services().files);
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->size, Size(64, 64));
  // 64 points at two pixels per point are 128 pixels, while the size above stays in points.
  EXPECT_EQ(tile->pixels.width, 128);
  EXPECT_EQ(tile->pixels.height, 128);
  // Its top-left pixel is the image's (20, 20).
  EXPECT_EQ(tile->pixels.rgba[0], 20 / 4);
  // The tile starts 10 points right of and below the frame's corner, which is pixel (20, 20).
  // Green holds the row itself; a cut counted from the bottom would show another value.
  EXPECT_EQ(tile->pixels.rgba[1], 20);

  // Alpha is missing from the Dock, so the bar cannot match, yet every other tile has its picture;
  // a separator has none.
  EXPECT_FALSE(match(art, {kFinderEntry, kAlphaEntry, kTrashEntry}));
  // One entry missing from the Dock spoils the match of the bar but not the lookup of the others.
  EXPECT_TRUE(hasTileImage(art, kFinderEntry));
  EXPECT_TRUE(hasTileImage(art, kTrashEntry));
  EXPECT_FALSE(hasTileImage(art, kAlphaEntry));
  EXPECT_FALSE(hasTileImage(art, kOthers));
  // An app shown twice has no picture either.
  EXPECT_FALSE(hasTileImage(
      artwork({item(kAlpha, "AXApplicationDockItem", 100), item(kAlpha, "AXApplicationDockItem", 180)}),
      kAlphaEntry));
}

// The bars and the badge reader compare the same URLs on every tick; a path or key kept from an
// earlier tick must still be what resolving it now would give.
TEST_F(Matching, KeptPathsAndUrlKeysLastUntilTheDiskChanges) {
  platform::Files& files = sim.services().files;
  const Url link = Url::fileURL("/Users/tester/Links/Notes.txt");
  // One memo serves the whole test, so the second round meets whatever the first one left in it.
  CanonicalPathMemo paths;
  // The expected key is worked out by the free function from the target's own path, without the
  // memo.
  EXPECT_EQ(paths.urlComparisonKey(link, files),
            urlComparisonKey(Url::fileURL("/Users/tester/Notes.txt"), files));
  EXPECT_EQ(paths.canonicalPath(link, files), "/Users/tester/Notes.txt");

  // The link now points elsewhere: the next tick resolves it again.
  sim.root().writeFileAtomically("/Users/tester/Other.txt", std::vector<std::uint8_t>{'y'});
  // The link is removed and made again under the same path. The URL asked for stays the same and
  // only the disk differs, so a memo that went by the URL alone would still answer with the first
  // target.
  ASSERT_EQ(sim.root().removeItem("/Users/tester/Links/Notes.txt"), 0);
  sim.root().createSymlink("/Users/tester/Links/Notes.txt", "/Users/tester/Other.txt");
  EXPECT_EQ(paths.urlComparisonKey(link, files),
            urlComparisonKey(Url::fileURL("/Users/tester/Other.txt"), files));
  EXPECT_EQ(paths.canonicalPath(link, files), "/Users/tester/Other.txt");
}

}  // namespace
}  // namespace velmora
