/*
 * Checks how windows keep their identity from one read of the Dock to the next and how they are
 * placed among the other entries. The table compares the elements of a read with those of the read
 * just before it: a match with exactly one keeps its token, anything else gets a new one.
 * `placeWindowEntries` then puts the resulting window entries into the Dock's list and leaves out
 * ids that occur more than once. The order of `assign` calls matters, since each call replaces
 * what the next is compared with.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "live/NativeDockWindow.h"
#include "live/NativeWindowIdentityTable.h"

namespace velmora {
namespace {

// A fixture element: `id` decides sameness, `hash` plays no part.
struct Element {
  int id;
  int hash = 7;
};
bool same(const Element& a, const Element& b) {
  return a.id == b.id;
}

// Keeps one table across calls, so successive `assign` calls act as successive reads, by default
// of the same Dock process.
struct Table {
  NativeWindowIdentityTable<Element> table;
  std::vector<std::string> assign(std::vector<Element> elements, int32_t process = 100) {
    return table.assignIdentityTokens(elements, process, same);
  }
};

TEST(NativeWindowIdentityTable, NewTokensAreDistinctUuidsAndFollowElementsNotPositions) {
  Table t;
  const auto first = t.assign({{1}, {2}, {3}});
  // "native-window-" and 8-4-4-4-12 hexadecimal digits.
  auto wellFormed = [](const std::string& token) {
    const std::string prefix = "native-window-";
    // The length check comes first so that the loop below stays in range: 14 characters of prefix
    // and 36 of UUID make 50.
    if (token.rfind(prefix, 0) != 0 || token.size() != prefix.size() + 36) return false;
    for (std::size_t i = 0; i < 36; ++i) {
      const char c = token[prefix.size() + i];
      // `?:` binds more loosely than `||`, so the four positions together choose the test: a dash
      // there, a hexadecimal digit elsewhere. The cast is needed because `isxdigit` is undefined
      // for negative values.
      if (i == 8 || i == 13 || i == 18 || i == 23 ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c)))
        return false;
    }
    return true;
  };
  for (const auto& token : first) EXPECT_TRUE(wellFormed(token)) << token;
  EXPECT_EQ(std::set(first.begin(), first.end()).size(), 3u);  // equal hashes do not matter

  // Element 3 now comes first and brings `first[2]` with it; tokens given by position would return
  // the old order.
  EXPECT_EQ(t.assign({{3}, {1}, {2}}), (std::vector{first[2], first[0], first[1]}));
  EXPECT_EQ(t.table.process, 100);
  EXPECT_EQ(t.table.current.size(), 3u);
}

TEST(NativeWindowIdentityTable, OnlyTheLastReadCounts) {
  Table t;
  const auto first = t.assign({{1}, {2}});
  EXPECT_EQ(t.assign({{2}}), std::vector{first[1]});
  const auto third = t.assign({{1}, {2}});
  EXPECT_NE(third[0], first[0]);  // 1 was missing from the read before: it cannot inherit its click target
  EXPECT_EQ(third[1], first[1]);
}

TEST(NativeWindowIdentityTable, AnotherProcessOrAResetShareNoToken) {
  Table t;
  const auto first = t.assign({{1}, {2}}, 100);
  // The same elements under another process number match nothing, as an element of one process
  // says nothing about those of another.
  const auto restarted = t.assign({{1}, {2}}, 101);
  for (const auto& token : restarted) EXPECT_EQ(std::count(first.begin(), first.end(), token), 0);

  t.table.resetIdentityTable();
  EXPECT_FALSE(t.table.process);
  EXPECT_TRUE(t.table.current.empty());
  // The process is 101 again, as before the reset, so only the reset can explain the new tokens.
  const auto afterReset = t.assign({{1}, {2}}, 101);
  for (const auto& token : afterReset) EXPECT_EQ(std::count(restarted.begin(), restarted.end(), token), 0);
}

TEST(NativeWindowIdentityTable, AnElementSeenTwiceBeforeIsAmbiguousAndGetsANewToken) {
  Table t;
  const auto first = t.assign({{1}, {2}});
  const auto twice = t.assign({{1}, {1}, {2}});
  // Both copies answer to the one previous element; placement then drops the shared id.
  EXPECT_EQ(twice, (std::vector{first[0], first[0], first[1]}));
  // The previous read holds element 1 twice, so there is no single predecessor to inherit from.
  // Element 2 had one and keeps its token.
  const auto next = t.assign({{1}, {2}});
  EXPECT_NE(next[0], first[0]);
  EXPECT_EQ(next[1], first[1]);
}

// Leaves the document and the bundle empty, since placement is tested on id and kind alone.
DockEntry entry(std::string id, DockEntryKind kind, std::string title = "") {
  return {std::move(id), std::move(title), std::nullopt, std::nullopt, kind};
}

TEST(PlaceWindowEntries, WindowsGoBeforeTheTrashInTheirOrderAndAmbiguousOnesStayOut) {
  using K = DockEntryKind;
  const DockEntry finder = entry("finder", K::app);
  const DockEntry others = entry("section-others", K::separator);
  const DockEntry trash = entry("trash", K::trash);
  // One title for both, to show that windows are told apart by id.
  const DockEntry one = entry("native-window-one", K::window, "Same title");
  const DockEntry two = entry("native-window-two", K::window, "Same title");
  // A window entry left in the list from an earlier placement. It has to go whether or not new
  // windows arrive.
  const DockEntry stale = entry("native-window-old", K::window);
  const DockEntry app = entry("app-1", K::app);
  struct Case {
    const char* name;
    std::vector<DockEntry> windows;
    std::vector<DockEntry> entries;
    std::vector<DockEntry> expected;
  };
  // In the duplicate case both copies of `one` vanish, not just the second, because a click on
  // either could not be tied to one window.
  const Case cases[] = {
      {"two windows of one title", {one, two}, {finder, others, trash}, {finder, others, one, two, trash}},
      {"no windows: the old ones go", {}, {finder, stale, others, trash}, {finder, others, trash}},
      {"a duplicated id is dropped", {one, one, two}, {finder, trash}, {finder, two, trash}},
      {"an app is never placed", {app}, {finder, stale, trash}, {finder, trash}},
      {"no Trash: at the end", {one}, {finder, stale}, {finder, one}},
  };
  for (const auto& c : cases) EXPECT_EQ(placeWindowEntries(c.windows, c.entries), c.expected) << c.name;
}

TEST(WindowEntry, CarriesTokenTitleAndDocumentAndNoBundle) {
  const NativeDockWindow window{"native-window-x", "Notes", Url::fileURL("/Users/tester/Notes.txt"),
                                Rect(1, 2, 3, 4)};
  // The window's frame has no counterpart in the entry; the empty field before the kind is the
  // bundle.
  EXPECT_EQ(windowEntry(window),
            (DockEntry{"native-window-x", "Notes", Url::fileURL("/Users/tester/Notes.txt"), std::nullopt,
                       DockEntryKind::window}));
  EXPECT_EQ(windowEntry({"native-window-y", "Untitled", std::nullopt, std::nullopt}).url, std::nullopt);
  // An empty Dock that was read has the same empty list and differs only in status, which is why a
  // first refresh reports a change.
  EXPECT_EQ(emptyWindowSnapshot(), (NativeDockWindowSnapshot{{}, NativeWindowStatus::notRead}));
}

}  // namespace
}  // namespace velmora
