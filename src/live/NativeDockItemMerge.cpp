/*
 * Rebuilds the bar's entries in the order of the live Dock list, returning the composed list
 * untouched when the two cannot be reconciled. Each live item looks for composed entries not yet
 * claimed: exactly one match is copied over and its id group marked as used, and otherwise the
 * item may become a new entry of its own. Once the items are through, a composed entry other than
 * a separator or spacer that is still unclaimed discards the whole result. The separators are
 * named last, because their names depend on what follows them in the finished order.
 */
#include "live/NativeDockItemMerge.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>

#include "platform/Accessibility.h"

namespace velmora {

namespace ax = platform::ax;

namespace {

bool containsIgnoringCase(std::string_view text, std::string_view part) {
  // The casts matter: std::tolower is undefined for negative values, which a plain char can hold
  // for non-ASCII bytes.
  auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  return it != text.end();
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool isSeparatorOrSpacer(DockEntryKind kind) {
  return kind == DockEntryKind::separator || kind == DockEntryKind::spacer;
}

DockEntry namedSeparator(const char* id) {
  return DockEntry{id, "", std::nullopt, std::nullopt, DockEntryKind::separator};
}

// The entry a live item becomes when no composed entry speaks for it; nullopt when it yields nothing.
std::optional<DockEntry> newEntryForItem(const NativeDockItem& item, std::size_t candidates,
                                         const NativeItemLookups& lookups) {
  // Separators and spacers are settled before the URL test below, since they need no URL and keep
  // the live token as their id.
  const bool spacer = item.subrole == ax::kSpacerDockItem;
  if (spacer || item.subrole == ax::kSeparatorDockItem) {
    return DockEntry{item.token, "", std::nullopt, std::nullopt,
                     spacer ? DockEntryKind::spacer : DockEntryKind::separator};
  }
  // With two or more candidates nothing is created, so an ambiguous item cannot show up as an
  // extra entry beside the ones it resembles. A minimized window that matched nothing is left out
  // in the same way.
  if (!item.url || candidates > 1 || contains(item.subrole, "MinimizedWindow")) return std::nullopt;
  if (contains(item.subrole, "Application")) {
    if (!item.url->isFileURL()) return std::nullopt;
    return DockEntry{item.token, item.title, item.url, lookups.bundleIdentifier(*item.url),
                     DockEntryKind::app};
  }
  // What remains is sorted by its URL alone: an existing directory gives a folder, any other file
  // URL a file, and everything else a url entry.
  DockEntryKind kind = DockEntryKind::url;
  if (item.url->isFileURL())
    kind = lookups.namesDirectory(*item.url) ? DockEntryKind::folder : DockEntryKind::file;
  return DockEntry{item.token, item.title, item.url, std::nullopt, kind};
}

// The live separators take the section names by what follows them: before the first app after the
// pinned apps "section-recents", the first other one "section-others".
void nameSeparators(std::vector<DockEntry>& result) {
  bool recents = false;
  bool others = false;
  for (std::size_t i = 0; i < result.size(); ++i) {
    if (result[i].kind != DockEntryKind::separator) continue;
    // Spacers and further separators are skipped, so in "separator, spacer, app" the separator
    // still counts as standing before an app.
    auto next = std::find_if(result.begin() + static_cast<std::ptrdiff_t>(i) + 1, result.end(),
                             [](const DockEntry& entry) { return !isSeparatorOrSpacer(entry.kind); });
    const bool beforeApp = next != result.end() && next->kind == DockEntryKind::app;
    // For app, separator, app, separator, folder, trash, the first separator gets the recents id
    // and the second the others id. A separator that finds both names taken keeps its live token,
    // so neither section id is handed out twice.
    if (beforeApp && !recents) {
      result[i] = namedSeparator(kSectionRecentsID);
    } else if (!others) {
      result[i] = namedSeparator(kSectionOthersID);
      others = true;
    }
    if (beforeApp) recents = true;
  }
  const bool hasOthers = std::any_of(result.begin(), result.end(),
                                     [](const DockEntry& entry) { return entry.id == kSectionOthersID; });
  if (hasOthers) return;
  auto firstOther = std::find_if(result.begin(), result.end(), [](const DockEntry& entry) {
    switch (entry.kind) {
      case DockEntryKind::folder:
      case DockEntryKind::file:
      case DockEntryKind::url:
      case DockEntryKind::window:
      case DockEntryKind::trash:
        return true;
      default:
        return false;
    }
  });
  // Without such a separator one is inserted, so app, folder, trash becomes app, section-others,
  // folder, trash. This waits until the loop is over because inserting shifts the indexes it walks
  // by.
  if (firstOther != result.end()) result.insert(firstOther, namedSeparator(kSectionOthersID));
}

}  // namespace

std::vector<DockEntry> mergeNativeDockItems(const std::vector<DockEntry>& entries,
                                            const std::vector<NativeDockWindow>& windows,
                                            const std::vector<NativeDockItem>& items,
                                            const NativeItemLookups& lookups) {
  const bool hasTrash = std::any_of(items.begin(), items.end(), [](const NativeDockItem& item) {
    return item.subrole == ax::kTrashDockItem;
  });
  if (!hasTrash) return entries;

  // Keys are worked out once: each one may resolve links on disk.
  std::vector<std::optional<std::string>> entryKeys;
  entryKeys.reserve(entries.size());
  for (const DockEntry& entry : entries) {
    // Trash and window entries get no key because they are matched by subrole and by frame below,
    // which also spares their lookup. An entry without a URL has no key either and can match no
    // item by URL.
    const bool byURL = entry.url && entry.kind != DockEntryKind::trash && entry.kind != DockEntryKind::window;
    entryKeys.push_back(byURL ? std::optional(lookups.matchingKey(*entry.url)) : std::nullopt);
  }
  auto windowFrame = [&](const std::string& id) -> std::optional<Rect> {
    auto it = std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return w.id == id; });
    return it == windows.end() ? std::nullopt : it->frame;
  };

  // Entries that share an id are used together; each id is hashed once here, not for every item.
  std::vector<std::size_t> idGroups;
  idGroups.reserve(entries.size());
  {
    std::unordered_map<std::string_view, std::size_t> groupOfID;
    // Ids a, b, a give groups 0, 1, 0: the map's size is taken before the insertion, so a new id
    // gets the next free number and stays below entries.size(). The map's views point into
    // entries, which outlives it.
    for (const DockEntry& entry : entries)
      idGroups.push_back(groupOfID.try_emplace(entry.id, groupOfID.size()).first->second);
  }
  std::vector<bool> used(entries.size(), false);  // by id group

  std::vector<DockEntry> result;
  result.reserve(items.size() + 2);
  for (const NativeDockItem& item : items) {
    // Handoff items skip the matching, so one that carries the URL of a pinned app cannot claim
    // that app's entry.
    if (containsIgnoringCase(item.subrole, "handoff")) {
      result.push_back({item.token, item.title, item.url, std::nullopt, DockEntryKind::handoff});
      continue;
    }
    const std::optional<std::string> itemKey =
        item.url ? std::optional(lookups.matchingKey(*item.url)) : std::nullopt;
    std::size_t candidates = 0;
    std::size_t candidate = 0;
    // The scan goes on after a match because the count decides: one candidate is adopted, while
    // several leave all of them unclaimed.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const DockEntry& entry = entries[i];
      if (used[idGroups[i]]) continue;
      bool matches = false;
      if (entry.kind == DockEntryKind::trash) {
        matches = item.subrole == ax::kTrashDockItem;
      } else if (entry.kind == DockEntryKind::window) {
        if (item.subrole == ax::kMinimizedWindowDockItem) {
          auto frame = windowFrame(entry.id);
          // Frames must compare equal with no tolerance added here, so a window whose stored frame
          // differs from the live one stays unmatched and the merge falls back.
          matches = frame && *frame == item.frame;
        }
      } else {
        matches = itemKey && entryKeys[i] && *itemKey == *entryKeys[i];
      }
      if (matches && ++candidates == 1) candidate = i;
    }
    if (candidates == 1) {
      result.push_back(entries[candidate]);
      used[idGroups[candidate]] = true;
    } else if (auto created = newEntryForItem(item, candidates, lookups)) {
      result.push_back(std::move(*created));
    }
  }

  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Composed separators and spacers are exempt, as the live ones stand in for them. Claiming is
    // by id group, so one claimed entry also accounts for others with the same id.
    if (!isSeparatorOrSpacer(entries[i].kind) && !used[idGroups[i]]) return entries;
  }
  nameSeparators(result);
  return result;
}

}  // namespace velmora
