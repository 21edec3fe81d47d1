/*
 * Checks how the app's own list of Dock entries is merged with the items the live Dock reports.
 * Items are matched to entries by URL key or, for windows, by frame; the result follows the Dock's
 * order, keeps the matched entries as they were and adds entries for usable items that matched
 * none. If an entry cannot be accounted for, the whole input comes back unchanged. The lookups for
 * paths, folders and bundle identifiers are passed in as functions, so no disk is involved.
 */
#include <gtest/gtest.h>

#include <map>

#include "live/NativeDockItemMerge.h"

namespace velmora {
namespace {

using K = DockEntryKind;

// Fixture lookups: "/Links/Alpha.app" is a link to Alpha; folders are the URLs marked as directories;
// only Gamma's bundle has an identifier.
NativeItemLookups lookups() {
  // Gives the key by which two URLs count as the same: the full string for a web address, the
  // standardized path for a file. Mapping the link here stands in for resolving it on disk.
  return {[](const Url& url) {
            if (!url.isFileURL()) return url.absoluteString();
            std::string path = url.standardized().path();
            return path == "/Links/Alpha.app" ? std::string("/Applications/Alpha.app") : path;
          },
          [](const Url& url) { return url.hasDirectoryPath(); },
          [](const Url& url) -> std::optional<std::string> {
            // Other bundles have no identifier, so an identifier in a merged entry comes either
            // from the composed entry or, for Gamma, from this lookup.
            if (url.path() == "/Applications/Gamma.app") return "local.test.gamma";
            return std::nullopt;
          }};
}

Url app(const std::string& name) {
  return Url::fileURL("/Applications/" + name + ".app", true);
}

// Shared by all tests in this file and never reset, so a token's number depends on which tests ran
// before. Expected values therefore use the item's token field, never a literal.
int nextToken = 0;
// By default items share one frame, which does no harm because apps, files and folders are matched
// by URL. Items for windows need a frame of their own.
NativeDockItem item(std::string subrole, std::optional<Url> url = std::nullopt, std::string title = "",
                    Rect frame = Rect(0, 0, 48, 48)) {
  return {"native-window-" + std::to_string(++nextToken), std::move(title), std::move(subrole),
          std::move(url), frame};
}
// Two calls with the same name give two items with different tokens. A test that needs the token
// later has to keep the item.
NativeDockItem appItem(const std::string& name) {
  return item("AXApplicationDockItem", app(name), name);
}
NativeDockItem separatorItem() {
  return item("AXSeparatorDockItem");
}
NativeDockItem trashItem() {
  return item("AXTrashDockItem", Url::fileURL("/Users/tester/.Trash", true), "Trash");
}

// The composed entries use ids such as app-1 and other-3, which differ from the native-window-
// tokens. An id in a result thus shows whether the entry was kept or made from a live item.
const DockEntry finder{"finder", "Finder", Url::fileURL("/System/Library/CoreServices/Finder.app", true),
                       "com.apple.finder", K::app};
const DockEntry alpha{"app-1", "Alpha", app("Alpha"), "local.test.alpha", K::app};
const DockEntry beta{"app-2", "Beta", app("Beta"), "local.test.beta", K::app};
const DockEntry others{kSectionOthersID, "", std::nullopt, std::nullopt, K::separator};
const DockEntry docs{"other-3", "Docs", Url::fileURL("/Users/tester/Docs", true), std::nullopt, K::folder};
const DockEntry trash{"trash", "Trash", Url::fileURL("/Users/tester/.Trash", true), std::nullopt, K::trash};

// Takes its URL from the entry, so the two match by construction.
NativeDockItem finderItem() {
  return item("AXApplicationDockItem", finder.url, "Finder");
}
NativeDockItem docsItem() {
  return item("AXFolderDockItem", docs.url, "Docs");
}

// Leaves out the windows by default; a test with a window entry has to pass the window too,
// because the frame is in the window and not in the entry.
std::vector<DockEntry> merge(const std::vector<DockEntry>& entries, const std::vector<NativeDockItem>& items,
                             const std::vector<NativeDockWindow>& windows = {}) {
  return mergeNativeDockItems(entries, windows, items, lookups());
}

// Reduces a result to its order and naming, for tests where the other fields are of no interest.
std::vector<std::string> ids(const std::vector<DockEntry>& entries) {
  std::vector<std::string> result;
  for (const auto& entry : entries) result.push_back(entry.id);
  return result;
}

TEST(MergeNativeDockItems, TheLiveOrderWinsAndItsSeparatorIsNamed) {
  // The composed order is Alpha, Beta; the Dock below has them the other way round.
  const std::vector<DockEntry> composed{finder, alpha, beta, others, docs, trash};
  const auto separator = separatorItem();
  // Beta before Alpha in the Dock; Alpha seen through a link.
  auto alphaItem = item("AXApplicationDockItem", Url::fileURL("/Links/Alpha.app", true), "Alpha");
  // The comparison covers whole entries: Alpha must come out with its own URL, not the link's, and
  // the live separator must become the composed section entry, not one named by its token.
  const auto merged =
      merge(composed, {finderItem(), appItem("Beta"), alphaItem, separator, docsItem(), trashItem()});
  EXPECT_EQ(merged, (std::vector<DockEntry>{finder, beta, alpha, others, docs, trash}));
}

TEST(MergeNativeDockItems, AnythingUnaccountedForGivesTheInputBack) {
  const std::vector<DockEntry> composed{finder, alpha, others, docs, trash};
  // Same URL under another id. A single Alpha item can account for one of the two entries, which
  // leaves the other without an item.
  DockEntry alphaCopy = alpha;
  alphaCopy.id = "running-local.test.alpha";
  // The frame starts at x = 10 while the window's item below is at x = 20, so the two do not meet
  // although the title is the same.
  const NativeDockWindow framed{"native-window-w", "Notes", std::nullopt, Rect(10, 10, 48, 48)};
  const NativeDockWindow frameless{"native-window-w", "Notes", std::nullopt, std::nullopt};
  // Serves the case without a frame as well, since both windows have the same token and so the
  // same entry id.
  const DockEntry windowed = windowEntry(framed);
  auto windowItem = item("AXMinimizedWindowDockItem", std::nullopt, "Notes", Rect(20, 10, 48, 48));
  struct Case {
    const char* name;
    std::vector<DockEntry> entries;
    std::vector<NativeDockItem> items;
    std::vector<NativeDockWindow> windows;
  };
  // Each case breaks one condition and leaves the rest of the Dock plausible, so a fallback can be
  // traced to that condition.
  const Case cases[] = {
      {"no live items", composed, {}, {}},
      {"no Trash among them", composed, {finderItem(), appItem("Alpha"), docsItem()}, {}},
      {"a pin the Dock no longer shows", composed, {finderItem(), docsItem(), trashItem()}, {}},
      {"two entries of one path, one item",
       {finder, alpha, alphaCopy, trash},
       {finderItem(), appItem("Alpha"), trashItem()},
       {}},
      {"a window whose frame moved",
       {finder, windowed, trash},
       {finderItem(), windowItem, trashItem()},
       {framed}},
      {"a window without a frame",
       {finder, windowed, trash},
       {finderItem(), windowItem, trashItem()},
       {frameless}},
  };
  // The result must equal the whole input, in its order. A partly merged list, say with the live
  // order but without the missing pin, would fail here.
  for (const auto& c : cases) EXPECT_EQ(merge(c.entries, c.items, c.windows), c.entries) << c.name;
}

TEST(MergeNativeDockItems, ItemsOnlyTheDockKnowsBecomeEntriesUnderTheirTokens) {
  const std::vector<DockEntry> composed{finder, alpha, others, docs, trash};
  const auto gamma = appItem("Gamma");
  // Carries Alpha's URL on purpose: matching by URL alone would take it for a second Alpha item
  // and not for an entry of its own.
  const auto handoff = item("AXHandoffDockItem", alpha.url, "Alpha from iPhone");
  const auto folder = item("AXFolderDockItem", Url::fileURL("/Users/tester/Downloads", true), "Downloads");
  const auto file = item("AXFileDockItem", Url::fileURL("/Users/tester/Report.pdf"), "Report");
  const auto web = item("AXURLDockItem", Url::parse("https://example.com/"), "Example");
  const auto spacer = item("AXSpacerDockItem");
  // This item and the next two leave no entry: a file without a URL, a window that no entry stands
  // for, and an application whose URL is not a file. They are skipped without spoiling the merge.
  const auto bare = item("AXFileDockItem");  // no URL
  const auto strayWindow = item("AXMinimizedWindowDockItem", std::nullopt, "Stray");
  const auto webApp = item("AXApplicationDockItem", Url::parse("https://example.com/app"), "Web app");

  // Fourteen items go in and eleven entries come out, the three skipped ones being the difference.
  // Unknown items stay where the Dock has them, so Gamma lands between Alpha and the separator.
  const auto merged =
      merge(composed, {finderItem(), appItem("Alpha"), gamma, handoff, webApp, separatorItem(), docsItem(),
                       folder, file, web, spacer, bare, strayWindow, trashItem()});
  const std::vector<DockEntry> expected{
      finder,
      alpha,
      {gamma.token, "Gamma", gamma.url, "local.test.gamma", K::app},
      // A Handoff item is its own entry even with a URL that a composed entry has.
      {handoff.token, "Alpha from iPhone", alpha.url, std::nullopt, K::handoff},
      others,
      docs,
      {folder.token, "Downloads", folder.url, std::nullopt, K::folder},
      {file.token, "Report", file.url, std::nullopt, K::file},
      {web.token, "Example", web.url, std::nullopt, K::url},
      {spacer.token, "", std::nullopt, std::nullopt, K::spacer},
      trash,
  };
  EXPECT_EQ(merged, expected);
}

TEST(MergeNativeDockItems, SeparatorsAreNamedByWhatFollowsThem) {
  // The recent entry has the URL of the Beta item, and that match is what marks the first
  // separator as the start of the recents.
  const DockEntry recent{"recent-0", "Beta", app("Beta"), "local.test.beta", K::app};
  const DockEntry recents{kSectionRecentsID, "", std::nullopt, std::nullopt, K::separator};
  const auto recentItem = appItem("Beta");
  const auto first = separatorItem();
  const auto second = separatorItem();
  const auto third = separatorItem();
  const auto spacer = item("AXSpacerDockItem");

  // The first separator precedes a recent app and gets the recents id, the second precedes Docs
  // and gets the others id. The third stands before the Trash when both section ids are used up,
  // so it keeps its token and no id appears twice.
  EXPECT_EQ(ids(merge({finder, alpha, recents, recent, others, docs, trash},
                      {finderItem(), appItem("Alpha"), first, recentItem, second, docsItem(), spacer, third,
                       trashItem()})),
            (std::vector<std::string>{"finder", "app-1", kSectionRecentsID, "recent-0", kSectionOthersID,
                                      "other-3", spacer.token, third.token, "trash"}));

  // With no recents, the separator in the same place is followed by Docs and becomes the others
  // section.
  EXPECT_EQ(ids(merge({finder, alpha, others, docs, trash},
                      {finderItem(), appItem("Alpha"), first, docsItem(), trashItem()})),
            (std::vector<std::string>{"finder", "app-1", kSectionOthersID, "other-3", "trash"}));

  // No separator in the Dock at all: one goes before the first item of the others side.
  EXPECT_EQ(ids(merge({finder, alpha, others, docs, trash},
                      {finderItem(), appItem("Alpha"), docsItem(), trashItem()})),
            (std::vector<std::string>{"finder", "app-1", kSectionOthersID, "other-3", "trash"}));
}

TEST(MergeNativeDockItems, AWindowEntryMatchesItsItemByFrame) {
  // The window's frame equals the item's frame exactly. The item's own token is different from the
  // window's, so the entry cannot have been found by id.
  const NativeDockWindow window{"native-window-w", "Notes", std::nullopt, Rect(20, 10, 48, 48)};
  const DockEntry windowed = windowEntry(window);
  const auto windowItem = item("AXMinimizedWindowDockItem", std::nullopt, "Notes", Rect(20, 10, 48, 48));
  // The separator is followed by a window here, which counts as the others side just as a folder
  // does.
  EXPECT_EQ(merge({finder, others, windowed, trash}, {finderItem(), separatorItem(), windowItem, trashItem()},
                  {window}),
            (std::vector<DockEntry>{finder, others, windowed, trash}));
}

}  // namespace
}  // namespace velmora
