/*
 * Tables of cases fix the rules of dragging a pin: which entries may move, which operation a drop
 * takes, when hovering makes room for an insertion, and how GUIDs and URLs are read from ids and
 * stored tiles. The functions get what they need as arguments, so no drag has to be running and
 * the cases can be checked in any order. Only the URL test needs a simulated Mac, because a
 * bookmark has to be created and resolved through its file service.
 */
#include <gtest/gtest.h>

#include "model/DockPinDragSession.h"
#include "sim/SimTestSupport.h"

namespace velmora {
namespace {

using platform::DragOperation;
namespace pins = DockPinDragSession;

// Title, URL and bundle identifier are the same for each entry, which leaves the id and the kind
// as the only things that can decide a case.
DockEntry entry(std::string id, DockEntryKind kind) {
  return DockEntry{std::move(id), "Title", std::nullopt, std::nullopt, kind};
}

TEST(DockPinDragSession, MovablePins) {
  struct Case {
    DockEntry entry;
    bool expected;
  };
  // Both id and kind matter. A separator is fixed as "section-others" but movable as "app-7", and
  // a "native-window-" id is fixed for the kinds window and handoff but movable for app. Testing
  // the id prefix or the kind alone would get one of these pairs wrong.
  const Case cases[] = {
      {entry("finder", DockEntryKind::app), false},
      {entry("section-others", DockEntryKind::separator), false},
      {entry("section-recents", DockEntryKind::separator), false},
      {entry("trash", DockEntryKind::trash), false},
      {entry("other-9", DockEntryKind::trash), false},  // the kind decides, whatever the id
      {entry("managed-app-500", DockEntryKind::app), false},
      {entry("managed-other-2", DockEntryKind::folder), false},
      {entry("native-window-1B4E28BA-2FA1-11D2-883F-0016D3CCA427", DockEntryKind::window), false},
      {entry("native-window-6F9619FF-8B86-D011-B42D-00C04FC964FF", DockEntryKind::handoff), false},
      {entry("app-7", DockEntryKind::separator), true},  // a separator tile of the apps section
      {entry("app-8", DockEntryKind::spacer), true},
      {entry("other-3", DockEntryKind::folder), true},
      {entry("running-com.example.Editor", DockEntryKind::app), true},
      {entry("recent-4", DockEntryKind::app), true},
      {entry("native-window-0E984725-C51C-4BF4-9960-E1C80E27ABA0", DockEntryKind::app), true},
      {entry("Finder", DockEntryKind::app), true},  // only the exact id is Finder's
  };
  for (const auto& c : cases) EXPECT_EQ(pins::isMovablePin(c.entry), c.expected) << c.entry.id;
}

TEST(DockPinDragSession, PinDragOperation) {
  struct Case {
    DragOperation mask;
    bool fromTile;
    DragOperation expected;
  };
  // The source decides what is preferred. With move and copy both allowed, a tile of the bar is
  // moved while an item from outside is copied. Outside items never get move, so a mask of move
  // alone leaves them with none. Generic is the fallback, and link by itself is not accepted.
  const Case cases[] = {
      {DragOperation::move | DragOperation::copy, true, DragOperation::move},
      {DragOperation::move | DragOperation::copy, false, DragOperation::copy},
      {DragOperation::copy, true, DragOperation::copy},
      {DragOperation::move, false, DragOperation::none},
      {DragOperation::generic, true, DragOperation::generic},
      {DragOperation::generic | DragOperation::link, false, DragOperation::generic},
      {DragOperation::every, false, DragOperation::copy},
      {DragOperation::none, true, DragOperation::none},
      {DragOperation::link, true, DragOperation::none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pins::pinDragOperation(c.mask, c.fromTile), c.expected)
        << "mask " << static_cast<uint64_t>(c.mask) << (c.fromTile ? " from a tile" : " from outside");
  }
}

TEST(DockPinDragSession, HoverInsertsPin) {
  struct Case {
    DockEntryKind kind;
    bool pointerInCore;
    bool fromBarTile;
    bool expected;
  };
  // The core of a folder refuses insertion for outside items but allows it for a bar tile, so pins
  // can still be reordered across folders. The core of the Trash refuses both, and an app's core
  // refuses neither.
  const Case cases[] = {
      {DockEntryKind::folder, true, true, true},
      {DockEntryKind::folder, true, false, false},
      {DockEntryKind::trash, true, true, false},
      {DockEntryKind::trash, true, false, false},
      {DockEntryKind::app, true, false, true},
      {DockEntryKind::app, true, true, true},
      {DockEntryKind::separator, true, false, true},
      {DockEntryKind::trash, false, false, true},  // every tile's margin is an insertion zone
      {DockEntryKind::folder, false, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pins::hoverInsertsPin(c.kind, c.pointerInCore, c.fromBarTile), c.expected)
        << rawValue(c.kind) << (c.pointerInCore ? " core" : " margin")
        << (c.fromBarTile ? " bar tile" : " outside");
  }
}

TEST(DockPinDragSession, TileAndPinGUIDs) {
  EXPECT_EQ(pins::pinPasteboardType(), "local.tovan.Velmora.pin");

  struct TileCase {
    const char* what;
    std::optional<PlistValue> guid;
    std::optional<std::string> expected;
  };
  // Numbers and strings both become text, so 1 and "1" give the same result here, whereas entry
  // ids ignore a string GUID. 4294967295 is the largest 32-bit unsigned value and must not turn
  // into -1 on the way.
  const TileCase tileCases[] = {
      {"the number 1", PlistValue(1), "1"},
      {"the string 1", PlistValue("1"), "1"},
      {"a string that is no number", PlistValue("A7F3"), "A7F3"},
      {"the largest GUID", PlistValue(uint64_t{4294967295}), "4294967295"},
      {"a real", PlistValue(2.5), "2.5"},
      {"a date", PlistValue::date(700000000), std::nullopt},
      {"a list", PlistValue(PlistValue::Array{1}), std::nullopt},
      {"no GUID", std::nullopt, std::nullopt},
  };
  for (const auto& c : tileCases) {
    PlistValue::Dictionary tile{{"tile-type", "file-tile"}};
    // For the last case the key is left out entirely, which tests a missing GUID and not one with
    // an odd value.
    if (c.guid) tile.emplace("GUID", *c.guid);
    EXPECT_EQ(pins::tileGUID(tile), c.expected) << c.what;
  }

  struct PinCase {
    std::string id;
    DockPinSection section;
    std::optional<std::string> expected;
  };
  // The id must begin with the prefix of the given section, so "managed-app-500" fails although it
  // contains "app-". A bare "app-" gives an empty string, not nullopt: a result that is present
  // can still be empty.
  const PinCase pinCases[] = {
      {"other-3", DockPinSection::others, "3"},
      {"other-3", DockPinSection::apps, std::nullopt},
      {"app-", DockPinSection::apps, ""},
      {"app-1234", DockPinSection::apps, "1234"},
      {"managed-app-500", DockPinSection::apps, std::nullopt},
      {"recent-4", DockPinSection::apps, std::nullopt},
      {"App-4", DockPinSection::apps, std::nullopt},
  };
  for (const auto& c : pinCases) {
    EXPECT_EQ(pins::pinGUID(c.id, c.section), c.expected) << c.id << " in " << rawValue(c.section);
  }
}

TEST(DockPinDragSession, PinTileURL) {
  sim::testing::SimTestMac sim;
  platform::Files& files = sim.services().files;
  const Url safari = Url::fileURL("/Applications/Safari.app", true);
  auto bookmark = files.bookmarkData(safari);
  // The bookmark is dereferenced below, so the test has to stop here if none could be made.
  ASSERT_TRUE(bookmark);

  // There is no URL in this tile, so the expected address can only come from resolving the
  // bookmark.
  const PlistValue::Dictionary bookmarkOnly{{"book", PlistValue::data(*bookmark)}, {"file-label", "Safari"}};
  EXPECT_EQ(pins::pinTileURL({{"tile-data", bookmarkOnly}}, files), safari);

  const PlistValue::Dictionary webData{
      {"url", PlistValue::Dictionary{{"_CFURLString", "https://example.com/"}}}};
  EXPECT_EQ(pins::pinTileURL({{"tile-data", webData}}, files), Url::parse("https://example.com/"));

  // Three ways to have no location: no tile data, tile data that is text and not a dictionary, and
  // a dictionary with neither URL nor bookmark. The text is a valid file URL, yet it is not read
  // as one.
  EXPECT_EQ(pins::pinTileURL({{"tile-type", "file-tile"}}, files), std::nullopt);
  EXPECT_EQ(pins::pinTileURL({{"tile-data", "file:///Applications/Safari.app/"}}, files), std::nullopt);
  EXPECT_EQ(pins::pinTileURL({{"tile-data", PlistValue::Dictionary{{"file-label", "Safari"}}}}, files),
            std::nullopt);
}

}  // namespace
}  // namespace velmora
